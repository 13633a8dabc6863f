#pragma once
// What the streaming sealer and unsealer share: a batch of chunks spread over the cores, and the
// gathering of a stream into batches that holds back the last one.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace sealed {

// The calling thread and a few workers (started on the first batch worth it) run the same job over
// the chunks of one batch at a time.
class ChunkPool {
 public:
  ChunkPool();
  ~ChunkPool();
  ChunkPool(const ChunkPool&) = delete;
  ChunkPool& operator=(const ChunkPool&) = delete;

  // How many threads run a batch; job's second argument is below this, so that each thread can keep
  // its own cipher.
  int threads() const { return threads_; }
  // Calls job(chunk, thread) once for every chunk below count and returns when all have returned.
  void run(size_t count, const std::function<void(size_t, int)>& job);

 private:
  void drain(int thread);
  void work(int thread);

  const int threads_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void(size_t, int)>* job_ = nullptr;
  size_t count_ = 0, next_ = 0, round_ = 0;
  int busy_ = 0;
  bool stop_ = false;
};

// Cuts a stream into batches of whole chunks, each handed on only once a byte after it has come: the
// last chunk of a stream is sealed apart. Chunks wholly inside the bytes given are handed on in place,
// at most maxChunks at a time; only a chunk cut by the end of a piece is gathered by a copy.
class Batches {
 public:
  Batches(size_t chunkSize, size_t maxChunks) : chunkSize_(chunkSize), maxChunks_(maxChunks) {}
  void write(std::string_view bytes, const std::function<void(std::string_view)>& batch);
  // What is held back at the end: at most one chunk, empty only when nothing came.
  std::string_view rest() const { return pending_; }

 private:
  const size_t chunkSize_, maxChunks_;
  std::string pending_;
};

}  // namespace sealed
