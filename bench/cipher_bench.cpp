// Cipher throughput of each variant against memcpy over a buffer of the same size. Every round times a
// memcpy right after its own work, so the ratio holds while the load on the machine varies. A plain
// program, so that it builds for Windows too (run there under Wine) with nothing but the cipher.
// Run a Release build: quorlin_cipher_bench
// GBps is the work's own rate, memcpy_GBps the copy's, ratio the first over the second (GB = 10^9 B).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "cipher/byte_cipher.h"

namespace {

using Clock = std::chrono::steady_clock;

// Keeps the compiler from dropping or merging writes to the bytes at p.
void touched(const void* p) { asm volatile("" : : "r"(p) : "memory"); }

// Rounds of the work, each followed by a memcpy of the same size, until the work has taken half a
// second (at least three rounds); prints one line.
template <typename Work>
void againstMemcpy(const char* name, size_t size, Work work) {
  std::string bytes(size, 'a');
  const std::string source(size, 'b');
  std::string target(size, '\0');
  double workSeconds = 0, copySeconds = 0;
  int rounds = 0;
  while (rounds < 3 || workSeconds < 0.5) {
    const Clock::time_point start = Clock::now();
    work(bytes.data(), size);
    touched(bytes.data());
    const Clock::time_point worked = Clock::now();
    std::memcpy(target.data(), source.data(), size);
    touched(target.data());
    const Clock::time_point copied = Clock::now();
    workSeconds += std::chrono::duration<double>(worked - start).count();
    copySeconds += std::chrono::duration<double>(copied - worked).count();
    ++rounds;
  }
  const double total = static_cast<double>(rounds) * static_cast<double>(size);
  std::printf("%-18s %8zu KiB %8.2f %12.2f %7.3f\n", name, size >> 10, total / workSeconds / 1e9,
              total / copySeconds / 1e9, copySeconds / workSeconds);
  std::fflush(stdout);
}

}  // namespace

int main() {
  std::printf("%-18s %12s %8s %12s %7s\n", "work", "size", "GBps", "memcpy_GBps", "ratio");
  for (const size_t size : {size_t{64} << 10, size_t{64} << 20}) {
    // The ceiling for any in-place pass: one add per byte, the least work that reads and writes each byte.
    againstMemcpy("inPlaceAdd", size, [](char* data, size_t n) {
      for (size_t i = 0; i < n; ++i) data[i] = static_cast<char>(data[i] + 1);
    });
    for (const CipherIsa isa : {CipherIsa::scalar, CipherIsa::sse41, CipherIsa::avx2, CipherIsa::avx512}) {
      const std::string isaName = cipherIsaName(isa);
      if (!cipherIsaAvailable(isa)) {
        std::printf("%-18s not available on this processor\n", ("encipher/" + isaName).c_str());
        continue;
      }
      againstMemcpy(("encipher/" + isaName).c_str(), size, [isa](char* data, size_t n) {
        Keystream keys(20240611);
        encipherChunkWith(isa, keys, data, n);
      });
      againstMemcpy(("decipher/" + isaName).c_str(), size, [isa](char* data, size_t n) {
        Keystream keys(20240611);
        decipherChunkWith(isa, keys, data, n);
      });
    }
  }
}
