#pragma once
// What the fuzz targets share: a check that ends the run when an invariant fails (libFuzzer then keeps
// the input that broke it), and texts of whole GBK characters made from the fuzzer's bytes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

// Not assert(): the fuzz build defines NDEBUG, and these checks are the point of the run.
#define FUZZ_CHECK(condition)                                                      \
  do {                                                                             \
    if (!(condition)) {                                                            \
      std::fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                \
    }                                                                              \
  } while (0)

// A text of whole characters, from at most maxBytes of the provider: a byte below 0x80 stands for
// itself, and one at or above leads a two-byte character whose trail (0x40 to 0xFE) the next byte
// gives, so that no ASCII byte of the text is read as the tail of a character and none of the text's
// own is cut. Characters (one or two bytes) that allowed refuses are left out.
template <class Allowed>
std::string wholeCharacters(FuzzedDataProvider& in, size_t maxBytes, Allowed allowed) {
  const std::string raw = in.ConsumeRandomLengthString(maxBytes);
  std::string text;
  for (size_t i = 0; i < raw.size(); ++i) {
    std::string character(1, raw[i]);
    if (static_cast<unsigned char>(raw[i]) >= 0x80) {
      if (++i == raw.size()) break;
      character += char(0x40 + static_cast<unsigned char>(raw[i]) % 0xBF);
    }
    if (allowed(std::string_view(character))) text += character;
  }
  return text;
}

inline std::string wholeCharacters(FuzzedDataProvider& in, size_t maxBytes) {
  return wholeCharacters(in, maxBytes, [](std::string_view) { return true; });
}
