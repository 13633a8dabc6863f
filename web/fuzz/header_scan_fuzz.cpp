// httpAccess's header scan over a header block of lines the fuzzer picks (status lines, Set-Cookie
// lines with and without attributes, Location lines and others, with spaces around the values): it
// gives each Set-Cookie line's name=value in order, the last Location's value or else what location
// held or the block, and, with cookies supplied, those cookies merged as mergeCookies merges them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "testing/fuzz_support.h"
#include "web/cookies.h"
#include "web/http_access.h"

namespace {

// A piece of a line without spaces, line breaks or (unless allowed) ";", and without the scan's
// markers.
std::string piece(FuzzedDataProvider& in, size_t maxBytes, bool semicolons) {
  std::string text = wholeCharacters(in, maxBytes, [semicolons](std::string_view c) {
    return c != " " && c != "\xA1\xA1" && c != "\r" && c != "\n" && (semicolons || c != ";");
  });
  if (text.find("Set-Cookie") != std::string::npos || text.find("Location:") != std::string::npos) return "x";
  return text;
}

std::string pad(FuzzedDataProvider& in) { return in.PickValueInArray({"", " ", "  ", "\xA1\xA1"}); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  HttpAccessArgs args;
  std::string expectedCookies;
  bool hasLocation = false;
  std::string expectedLocation;
  for (int n = in.ConsumeIntegralInRange(0, 12); n > 0; --n) {
    switch (in.ConsumeIntegralInRange(0, 4)) {
      case 0:
        args.rawHeaders +=
            "HTTP/1.1 " + std::to_string(in.ConsumeIntegralInRange(100, 599)) + " " + piece(in, 20, true);
        break;
      case 1: {
        const std::string item = piece(in, 20, false);
        args.rawHeaders += "Set-Cookie:" + pad(in) + item + pad(in) + ";" + pad(in) + piece(in, 20, true);
        expectedCookies += item + "; ";
        break;
      }
      case 2:  // no ";": the item is empty
        args.rawHeaders += "Set-Cookie:" + pad(in) + piece(in, 20, false);
        expectedCookies += "; ";
        break;
      case 3:
        hasLocation = true;
        expectedLocation = piece(in, 40, true);
        args.rawHeaders += "Location:" + pad(in) + expectedLocation + pad(in);
        break;
      default: {
        // Another header, whose name and value together must not make a marker.
        const std::string line = piece(in, 20, false) + ":" + pad(in) + piece(in, 20, true);
        const bool marker = line.find("Set-Cookie") != std::string::npos || line.find("Location:") != std::string::npos;
        args.rawHeaders += marker ? "X-Other: 1" : line;
      }
    }
    args.rawHeaders += "\r\n";
  }
  args.rawHeaders += in.ConsumeBool() ? "\r\n" : "";
  args.location = in.ConsumeBool() ? piece(in, 10, true) : "";
  if (!hasLocation) expectedLocation = args.location;
  if (expectedLocation.empty()) expectedLocation = args.rawHeaders;
  const bool supplied = in.ConsumeBool();
  if (supplied) args.cookies = piece(in, 40, true);
  std::string expectedJar = args.cookies.value_or("");
  std::string returned = expectedCookies;
  mergeCookies(expectedJar, returned);

  const std::string rawHeaders = args.rawHeaders;
  scanResponseHeaders(args);
  FUZZ_CHECK(args.rawHeaders == rawHeaders);
  FUZZ_CHECK(args.location == expectedLocation);
  if (supplied) {
    std::string unspaced = expectedCookies;  // the items hold no spaces, only their separators
    std::erase(unspaced, ' ');
    FUZZ_CHECK(args.returnedCookies == unspaced);
    FUZZ_CHECK(*args.cookies == expectedJar);
  } else {
    FUZZ_CHECK(args.returnedCookies == expectedCookies);
  }
  return 0;
}
