// The sealed library's streams against age and cat on the same file, run alternately: the wall time of
// sealing and opening file to file, as ratios to age (with an X25519 identity, so no terminal is
// needed; its key costs nothing next to our scrypt of work factor 10) and to cat, and the peak memory
// of each run. Then sealing in memory against memcpy. Build Release first (cmake --preset bench;
// cmake --build --preset bench --target quorlin_seal_bench); the figures of other builds mean little.
//
//   quorlin_seal_bench [--size MiB] [--rounds N] [--dir FOLDER]
//
// Goals: sealing and opening in at most half of age's time (both cores against its one), as a stream
// (standard input to standard output) within 1.5 times cat, and a peak under 16 MiB. Medians over the rounds; a first
// round, not counted, brings the files into the page cache. On a machine busy with other work the wall times swing with
// the load.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cipher/sealed/sealed_stream.h"

namespace {

constexpr int workFactor = 10;
constexpr std::string_view passphrase = "bench passphrase";

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Writes on a thread of its own what the stream gives, one buffer while the next is filled.
class Writer {
 public:
  explicit Writer(int fd) : fd_(fd), thread_([this] { run(); }) {}
  ~Writer() { finish(); }
  // Hands full on to be written and gives back an empty buffer.
  void put(std::string& full) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    std::swap(full, next_);
    full.clear();
    busy_ = true;
    changed_.notify_all();
  }
  bool finish() {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !busy_; });
      done_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
    return ok_;
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return busy_ || done_; });
      if (!busy_) return;
      lock.unlock();
      ok_ = writeAll(fd_, next_) && ok_;
      lock.lock();
      busy_ = false;
      changed_.notify_all();
    }
  }

  const int fd_;
  std::string next_;
  bool busy_ = false, done_ = false, ok_ = true;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
};

// The child's work: seal or open in to out in pieces of 1 MiB, as a streaming tool would, reading and
// sealing on one thread while another writes.
int stream(bool seal, const char* inPath, const char* outPath) {
  const int in = ::open(inPath, O_RDONLY), out = ::open(outPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (in < 0 || out < 0) return 3;
  std::string piece(1 << 20, '\0'), result;
  Sealer sealer;
  Unsealer unsealer(passphrase);
  if (seal && sealer.start(passphrase, result, workFactor) != SealStatus::done) return 4;
  Writer writer(out);
  for (;;) {
    // Whole pieces, also from a pipe (which gives 64 KiB a read), so that each holds chunks for every core.
    size_t filled = 0;
    for (ssize_t n = 1; filled < piece.size() && n > 0; filled += static_cast<size_t>(n)) {
      n = ::read(in, piece.data() + filled, piece.size() - filled);
      if (n < 0) return 3;
    }
    if (filled == 0) break;
    const std::string_view bytes(piece.data(), filled);
    if (seal) sealer.write(bytes, result);
    else if (unsealer.write(bytes, result) != SealStatus::done) return 5;
    if (!result.empty()) writer.put(result);
  }
  if (seal) sealer.finish(result);
  else if (unsealer.finish(result) != SealStatus::done) return 5;
  writer.put(result);
  return writer.finish() && ::close(out) == 0 ? 0 : 3;
}

struct Run {
  double seconds = 0, cpu = 0;  // wall time; processor time, user and system, of all threads
  long peakKiB = 0;
};

// Runs a shell command line (a pipeline fails when any of its commands does) in the work folder: its
// wall time, processor time and peak resident memory.
Run timed(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execl("/bin/bash", "bash", "-o", "pipefail", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  Run run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakKiB = usage.ru_maxrss;
  run.cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "failed: %s\n", command.c_str());
    std::exit(1);
  }
  return run;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Sealing in memory against memcpy, over the same bytes.
void inMemory(size_t size) {
  std::string plain(size, 'q'), copy(size, '\0'), file;
  file.reserve(size + size / 4096 + 4096);
  std::vector<double> sealTimes, copyTimes;
  for (int round = 0; round < 3; ++round) {
    auto start = std::chrono::steady_clock::now();
    std::memcpy(copy.data(), plain.data(), size);
    copyTimes.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    file.clear();
    Sealer sealer;
    if (sealer.start(passphrase, file, 1) != SealStatus::done) std::exit(1);
    start = std::chrono::steady_clock::now();
    sealer.write(plain, file);
    sealer.finish(file);
    sealTimes.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::printf("in memory, %zu MiB: seal %.3f s (%.2f GB/s), memcpy %.3f s: %.1fx memcpy\n", size >> 20,
              median(sealTimes), size / median(sealTimes) / 1e9, median(copyTimes),
              median(sealTimes) / median(copyTimes));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && (std::strcmp(argv[1], "--seal") == 0 || std::strcmp(argv[1], "--open") == 0))
    return stream(argv[1][2] == 's', argv[2], argv[3]);
  size_t sizeMiB = 1024;
  int rounds = 3;
  std::string dir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--size") sizeMiB = std::stoul(argv[i + 1]);
    if (option == "--rounds") rounds = std::stoi(argv[i + 1]);
    if (option == "--dir") dir = argv[i + 1];
  }
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  std::string work = dir + "/seal-bench.XXXXXX";
  if (!mkdtemp(work.data())) return 1;
  std::filesystem::current_path(work);

  // Bytes no compressor or cache trick makes cheaper.
  {
    std::string block(1 << 20, '\0');
    uint64_t state = 0x9e3779b97f4a7c15u;
    const int out = ::open("plain", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    for (size_t mib = 0; mib < sizeMiB; ++mib) {
      for (size_t i = 0; i < block.size(); i += 8) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        std::memcpy(&block[i], &state, 8);
      }
      writeAll(out, block);
    }
    ::close(out);
  }
  timed("age-keygen -o key 2>/dev/null && age-keygen -y key >recipient");
  timed("age -R recipient -o theirs.age plain && " + self + " --seal plain ours.age");

  // File to file, cat copies inside the kernel (copy_file_range); a stream through pipes cannot, so the
  // streams are set against cat in the same place of the same pipeline.
  const std::string pipeSeal = "cat plain | " + self + " --seal /dev/stdin /dev/stdout | cat >out";
  const std::string pipeOpen = "cat ours.age | " + self + " --open /dev/stdin /dev/stdout | cat >out";
  const std::map<std::string, std::string> commands = {
      {"cat", "cat plain >out"},
      {"cat-sealed", "cat ours.age >out"},
      {"age-seal", "age -R recipient -o out plain"},
      {"age-open", "age -d -i key -o out theirs.age"},
      {"seal", self + " --seal plain out"},
      {"open", self + " --open ours.age out"},
      {"cat-pipe", "cat plain | cat | cat >out"},
      {"seal-pipe", pipeSeal},
      {"cat-pipe-sealed", "cat ours.age | cat | cat >out"},
      {"open-pipe", pipeOpen},
  };
  const char* order[] = {"cat",      "seal",     "age-seal",  "cat-sealed",      "open",
                         "age-open", "cat-pipe", "seal-pipe", "cat-pipe-sealed", "open-pipe"};
  std::map<std::string, std::vector<double>> times, cpus;
  std::map<std::string, long> peaks;
  for (int round = -1; round < rounds; ++round) {
    for (const char* name : order) {
      std::filesystem::remove("out");
      const Run run = timed(commands.at(name));
      if (round < 0) continue;
      times[name].push_back(run.seconds);
      cpus[name].push_back(run.cpu);
      peaks[name] = std::max(peaks[name], run.peakKiB);
    }
  }
  std::printf("%zu MiB, work factor %d, %d rounds, medians of the wall time:\n", sizeMiB, workFactor, rounds);
  for (const char* name : order)
    std::printf("  %-11s %7.3f s  (processor %6.3f s)  peak %6.1f MiB\n", name, median(times[name]), median(cpus[name]),
                peaks[name] / 1024.0);
  const double seal = median(times["seal"]), open = median(times["open"]);
  std::printf(
      "seal: %.2fx age (goal <= 0.5), %.2fx cat file to file, %.2fx cat as a stream (goal <= 1.5), "
      "peak %.1f MiB (goal < 16)\n",
      seal / median(times["age-seal"]), seal / median(times["cat"]),
      median(times["seal-pipe"]) / median(times["cat-pipe"]), peaks["seal"] / 1024.0);
  std::printf(
      "open: %.2fx age (goal <= 0.5), %.2fx cat file to file, %.2fx cat as a stream (goal <= 1.5), "
      "peak %.1f MiB (goal < 16)\n",
      open / median(times["age-open"]), open / median(times["cat-sealed"]),
      median(times["open-pipe"]) / median(times["cat-pipe-sealed"]), peaks["open"] / 1024.0);
  std::filesystem::current_path(dir);
  std::filesystem::remove_all(work);
  inMemory(std::min<size_t>(sizeMiB, 256) << 20);
  return 0;
}
