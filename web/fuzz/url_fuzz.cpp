// A URL put together from a scheme (or none), a host of dot-separated labels, a port (or none) and a
// path comes apart into the same host, port and path; with domainOnly the host is its last two labels.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "testing/fuzz_support.h"
#include "web/url.h"

namespace {

std::string lowerBytes(std::string text) {
  for (char& c : text) c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string scheme = in.PickValueInArray({"", "http://", "https://", "HTTP://", "HttpS://"});
  std::vector<std::string> labels;
  std::string host;
  for (int n = in.ConsumeIntegralInRange(1, 5); n > 0; --n) {
    std::string label;
    for (int k = in.ConsumeIntegralInRange(1, 6); k > 0; --k) {
      label += in.PickValueInArray({'a', 'b', 'h', 't', 'p', 's', 'z', '0', '9', '-'});
    }
    host += (labels.empty() ? "" : ".") + label;
    labels.push_back(label);
  }
  const bool hasPort = in.ConsumeBool();
  const int port = in.ConsumeIntegralInRange(0, 65535);
  const std::string path = "/" + wholeCharacters(in, 64);
  const std::string url = scheme + host + (hasPort ? ":" + std::to_string(port) : "") + path;

  // The host is looked for in the whole URL, and "http://" in a URL without a scheme; such URLs are
  // read as the helpers' rules say, which are not the ones checked here.
  if (lowerBytes(url).find(host) != scheme.size()) return 0;
  if (scheme.empty() && lowerBytes(url).find("http://") != std::string::npos) return 0;

  FUZZ_CHECK(urlHost(url) == host);
  FUZZ_CHECK(urlHost(url, false, true) == host + (hasPort ? ":" + std::to_string(port) : ""));
  const std::string domain = labels.size() == 1 ? host : labels[labels.size() - 2] + "." + labels.back();
  FUZZ_CHECK(urlHost(url, true) == domain);
  FUZZ_CHECK(urlPath(url) == path);
  const int defaultPort = lowerBytes(url.substr(0, 5)) == "https" ? 443 : 80;
  FUZZ_CHECK(urlPort(url) == (hasPort ? port : defaultPort));
  return 0;
}
