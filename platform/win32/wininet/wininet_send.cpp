// HttpSendRequestA over the system's WinInet. Each hop is one real request; the redirects are followed
// here, not by WinInet, which under Wine follows them without end and to https whatever the flags say.
// The body is read whole into the handle, under the cap and the time limits, as the curl backend does.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <new>
#include <optional>
#include <vector>

#include "platform/internet_handle.h"
#include "platform/win32/wininet/cookie_bounds.h"
#include "platform/win32/wininet/exchange.h"
#include "platform/win32/wininet/wininet_transfer.h"
#include "platform/wininet.h"
#include "platform/wininet_request.h"

namespace {

using Clock = std::chrono::steady_clock;

// What remains of the process's time limits for one exchange.
class Deadline {
 public:
  Deadline() : limits_(internetTimeouts()), end_(Clock::now() + std::chrono::milliseconds(limits_.totalMs)) {}

  bool passed() const { return limits_.totalMs > 0 && Clock::now() >= end_; }
  // The longest wait for a connection, and for each piece of the answer: the limit (none given: curl's
  // 300 s for a connection, no end for the answer), cut to the time left.
  long connectMs() const { return cut(limits_.connectMs > 0 ? limits_.connectMs : 300000); }
  long stallMs() const { return cut(limits_.stallSeconds > 0 ? limits_.stallSeconds * 1000 : LONG_MAX); }

 private:
  long cut(long limitMs) const {
    if (limits_.totalMs <= 0) return limitMs;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now()).count();
    return std::max(1L, std::min(limitMs, long(left)));
  }

  InternetTimeouts limits_;
  Clock::time_point end_;
};

bool isSecure(const InternetHandle& request) { return (request.flags & INTERNET_FLAG_SECURE) != 0; }

// The caller's lines, then the no-cache pair for a reload unless the caller named them: WinInet under
// Wine sends neither for INTERNET_FLAG_RELOAD.
std::string requestHeaders(const InternetHandle& r, const std::string& headerText) {
  const std::vector<std::string> lines = headerLines(headerText);
  std::vector<std::string> list = lines;
  if ((r.flags & INTERNET_FLAG_RELOAD) != 0) {
    if (!namesHeader(lines, "Pragma")) list.push_back("Pragma: no-cache");
    if (!namesHeader(lines, "Cache-Control")) list.push_back("Cache-Control: no-cache");
  }
  std::string joined;
  for (const std::string& line : list) joined += (joined.empty() ? "" : "\r\n") + line;
  return joined;
}

int statusOf(const std::string& rawHeaders) {
  const size_t space = rawHeaders.find(' ');
  return space == std::string::npos ? 0 : std::atoi(rawHeaders.c_str() + space + 1);
}

// The value of the first header line called name, without the spaces around it.
std::string headerValueOf(const std::string& rawHeaders, const std::string& name) {
  for (const std::string& line : headerLines(rawHeaders)) {
    if (!namesHeader({line}, name)) continue;
    const size_t from = line.find_first_not_of(' ', name.size() + 1);
    const size_t to = line.find_last_not_of(' ');
    return from == std::string::npos ? std::string() : line.substr(from, to + 1 - from);
  }
  return {};
}

bool isRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string urlOf(const WinInetUrl& at) {
  const std::string host = at.host.find(':') != std::string::npos ? "[" + at.host + "]" : at.host;
  return (at.secure ? "https://" : "http://") + host + ":" + std::to_string(at.port) + at.objectName;
}

// Where a redirect of the response at leads, when the flags let it be followed there.
std::optional<WinInetUrl> redirectTarget(const InternetHandle& r, const WinInetUrl& at, const std::string& rawHeaders) {
  const std::string location = headerValueOf(rawHeaders, "Location");
  if (location.empty()) return std::nullopt;
  WinInetUrl next;
  if (!splitUrl(combineUrl(urlOf(at), percentEncodeUnsafe(location)), next)) return std::nullopt;
  const bool toHttps = isSecure(r) || (r.flags & INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS) != 0;
  if (next.secure ? !toHttps : isSecure(r)) return std::nullopt;
  next.objectName = encodeObjectName(next.objectName);
  return next;
}

// Reads the body into r.body, no further than the length the headers give: WinInet under Wine hands
// out whatever follows until the connection closes. False when the body would grow past the cap or
// memory runs out; whole tells whether it came as long as the headers said, within the time limits.
bool readBody(WinInetTransfer& transfer, InternetHandle& r, const Deadline& deadline, bool& whole) {
  const std::string lengthText = headerValueOf(r.headers, "Content-Length");
  const uint64_t length = lengthText.empty() ? UINT64_MAX : std::strtoull(lengthText.c_str(), nullptr, 10);
  if (length != UINT64_MAX && length > r.bodyLimit) return false;
  std::vector<char> buffer(64 << 10);
  bool ended = false;
  while (!ended && r.body.size() < length && !deadline.passed()) {
    const long count = transfer.read(buffer.data(), uint32_t(buffer.size()), deadline.stallMs());
    if (count < 0) break;
    ended = count == 0;
    const size_t kept = size_t(std::min<uint64_t>(uint64_t(count), length - r.body.size()));
    if (kept > r.bodyLimit - r.body.size()) return false;
    try {
      r.body.append(buffer.data(), kept);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  whole = length == UINT64_MAX ? ended : r.body.size() == length;
  return true;
}

}  // namespace

bool runExchange(InternetHandle& r, const std::string& headerText, const std::string& body, bool withBody,
                 bool& bodyWhole) {
  bodyWhole = false;
  const Deadline deadline;
  const std::string headers = requestHeaders(r, headerText);
  const bool follow = (r.flags & INTERNET_FLAG_NO_AUTO_REDIRECT) == 0;
  WinInetUrl at{isSecure(r), r.host, r.port, encodeObjectName(r.objectName)};
  std::string verb = r.verb;
  for (long hop = 0; !deadline.passed(); ++hop) {
    const std::string proxy =
        r.accessType == INTERNET_OPEN_TYPE_PROXY ? proxyFor(r.proxyList, at.secure ? "https" : "http") : "";
    WinInetTransfer transfer({r.agent, proxy, at.host, at.port, at.secure, verb, at.objectName, r.version,
                              (r.flags & INTERNET_FLAG_NO_COOKIES) == 0});
    if (!transfer || !transfer.send(headers, withBody ? &body : nullptr, deadline.connectMs(), deadline.stallMs()))
      break;
    // WinInet under Wine reports a connection closed without an answer as sent, with no status line.
    const std::string raw = transfer.rawHeaders();
    if (raw.compare(0, 5, "HTTP/") != 0) break;
    r.headers = raw;
    r.headersComplete = true;
    if ((r.flags & INTERNET_FLAG_NO_COOKIES) == 0) boundCookies(at.host, at.objectName, raw);
    const int status = statusOf(raw);
    if (follow && isRedirect(status) && hop < maxRedirects) {
      if (const std::optional<WinInetUrl> next = redirectTarget(r, at, raw)) {
        at = *next;
        if (status != 307 && status != 308 && verb == "POST") {
          verb = "GET";
          withBody = false;
        }
        continue;
      }
    }
    if (!readBody(transfer, r, deadline, bodyWhole)) {
      r.headersComplete = false;
      r.headers.clear();
      r.body.clear();
      bodyWhole = false;
    }
    return r.headersComplete;
  }
  return r.headersComplete;
}

bool HttpSendRequestA(HINTERNET request, const char* headers, uint32_t headersLength, const void* optional,
                      uint32_t optionalLength) {
  if (!isKind(request, InternetHandle::Kind::Request)) return false;
  InternetHandle& r = *request;
  const auto [headerText, body, hasBody] = startSend(r, headers, headersLength, optional, optionalLength);
  bool bodyWhole = false;
  return runExchange(r, headerText, body, r.verb == "POST" || hasBody, bodyWhole);
}
