#include "cipher/sealed/chunk_pool.h"

#include <algorithm>

namespace sealed {

namespace {

int threadCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cores, 1u, 4u));
}

}  // namespace

ChunkPool::ChunkPool() : threads_(threadCount()) {}

ChunkPool::~ChunkPool() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void ChunkPool::run(size_t count, const std::function<void(size_t, int)>& job) {
  if (count < 2 || threads_ < 2) {
    for (size_t chunk = 0; chunk < count; ++chunk) job(chunk, 0);
    return;
  }
  if (workers_.empty())
    for (int thread = 1; thread < threads_; ++thread) workers_.emplace_back([this, thread] { work(thread); });
  {
    std::lock_guard lock(mutex_);
    job_ = &job;
    count_ = count;
    next_ = 0;
    busy_ = threads_ - 1;
    ++round_;
  }
  wake_.notify_all();
  drain(0);
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return busy_ == 0; });
  job_ = nullptr;
}

void ChunkPool::drain(int thread) {
  for (;;) {
    size_t chunk;
    {
      std::lock_guard lock(mutex_);
      if (next_ >= count_) return;
      chunk = next_++;
    }
    (*job_)(chunk, thread);
  }
}

void ChunkPool::work(int thread) {
  size_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || round_ != seen; });
    if (stop_) return;
    seen = round_;
    lock.unlock();
    drain(thread);
    lock.lock();
    if (--busy_ == 0) done_.notify_one();
  }
}

void Batches::write(std::string_view bytes, const std::function<void(std::string_view)>& batch) {
  if (bytes.empty()) return;
  if (!pending_.empty()) {
    const size_t take = std::min(chunkSize_ - pending_.size(), bytes.size());
    pending_.append(bytes.substr(0, take));
    bytes.remove_prefix(take);
    if (bytes.empty()) return;
    batch(pending_);
    pending_.clear();
  }
  while (bytes.size() > chunkSize_) {
    const size_t size = std::min((bytes.size() - 1) / chunkSize_, maxChunks_) * chunkSize_;
    batch(bytes.substr(0, size));
    bytes.remove_prefix(size);
  }
  pending_.assign(bytes);
}

}  // namespace sealed
