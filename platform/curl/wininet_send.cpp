// HttpSendRequestA: one exchange of the WinInet-shaped layer, carried out by libcurl in steps: the
// target and the route there, the header list, the verb and body, and the follow-ups.
#include <algorithm>
#include <vector>

#include "platform/curl/curl_transfer.h"
#include "platform/internet_handle.h"
#include "platform/wininet.h"
#include "platform/wininet_request.h"

namespace {

bool isSecure(const InternetHandle& request) { return (request.flags & INTERNET_FLAG_SECURE) != 0; }

// The URL, the version, the route (direct or through the proxy the list names, never one of the
// environment's) and the user agent.
void setTarget(CURL* c, const InternetHandle& r) {
  const std::string scheme = isSecure(r) ? "https" : "http";
  const std::string host = r.host.find(':') != std::string::npos ? "[" + r.host + "]" : r.host;
  const std::string url = scheme + "://" + host + ":" + std::to_string(r.port) + encodeObjectName(r.objectName);
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(c, CURLOPT_HTTP_VERSION, r.version == "HTTP/1.0" ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
  const std::string proxy = r.accessType == INTERNET_OPEN_TYPE_PROXY ? proxyFor(r.proxyList, scheme) : "";
  curl_easy_setopt(c, CURLOPT_PROXY, proxy.c_str());
  curl_easy_setopt(c, CURLOPT_NOPROXY, "");
  if (!r.agent.empty()) curl_easy_setopt(c, CURLOPT_USERAGENT, r.agent.c_str());
}

// A caller's line "Name:" becomes curl's "Name;" so that it is sent empty rather than removed.
std::string curlHeaderLine(const std::string& line) {
  const size_t last = line.find_last_not_of(' ');
  if (last != std::string::npos && line[last] == ':') return line.substr(0, last) + ";";
  return line;
}

// The caller's lines, then what stands in for curl's own defaults unless the caller named them: no
// Accept, no form type for a body (only the caller names one), the no-cache pair for a reload, and no
// "Expect: 100-continue". False when memory runs out.
bool addHeaderList(CurlTransfer& transfer, const InternetHandle& r, const std::string& headerText, bool hasBody) {
  const std::vector<std::string> lines = headerLines(headerText);
  std::vector<std::string> list;
  for (const std::string& line : lines) list.push_back(curlHeaderLine(line));
  if (!namesHeader(lines, "Accept")) list.push_back("Accept:");
  if ((r.verb == "POST" || hasBody) && !namesHeader(lines, "Content-Type")) list.push_back("Content-Type:");
  if ((r.flags & INTERNET_FLAG_RELOAD) != 0) {
    if (!namesHeader(lines, "Pragma")) list.push_back("Pragma: no-cache");
    if (!namesHeader(lines, "Cache-Control")) list.push_back("Cache-Control: no-cache");
  }
  list.push_back("Expect:");
  return std::all_of(list.begin(), list.end(),
                     [&transfer](const std::string& line) { return transfer.addHeader(line); });
}

// POST, or GET with a body when there is one.
void setVerbAndBody(CURL* c, const InternetHandle& r, const std::string& body, bool hasBody) {
  if (r.verb == "POST") curl_easy_setopt(c, CURLOPT_POST, 1L);
  else if (hasBody) curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "GET");
  if (r.verb == "POST" || hasBody) {
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
  }
}

// Redirects, unless the flags keep them: at most maxRedirects, to https only from a secure request, to
// http (and https with INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS) from another.
void setFollowUps(CURL* c, const InternetHandle& r) {
  const bool follow = (r.flags & INTERNET_FLAG_NO_AUTO_REDIRECT) == 0;
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, maxRedirects);
  const bool toHttps = isSecure(r) || (r.flags & INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS) != 0;
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, isSecure(r) ? "https" : toHttps ? "http,https" : "http");
}

// Keeps the header block of the last response: every status line starts it afresh (a redirect, a
// "100 Continue", a proxy's CONNECT answer), and lines after its blank line are trailers.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto& request = *static_cast<InternetHandle*>(user);
  const size_t total = size * count;
  std::string line(data, total);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (startsWithNoCase(line, "Set-Cookie:")) request.setsCookies = true;
  if (line.compare(0, 5, "HTTP/") == 0) {
    request.headers.clear();
    request.headersComplete = false;
  } else if (request.headersComplete || request.headers.empty()) {
    return total;
  }
  request.headers += line + "\r\n";
  if (line.empty()) request.headersComplete = true;
  return total;
}

}  // namespace

bool HttpSendRequestA(HINTERNET request, const char* headers, uint32_t headersLength, const void* optional,
                      uint32_t optionalLength) {
  if (!isKind(request, InternetHandle::Kind::Request)) return false;
  InternetHandle& r = *request;
  const auto [headerText, body, hasBody] = startSend(r, headers, headersLength, optional, optionalLength);

  CurlTransfer transfer;
  if (!transfer || !addHeaderList(transfer, r, headerText, hasBody)) return false;
  CURL* c = transfer.easy();
  setTarget(c, r);
  setVerbAndBody(c, r, body, hasBody);
  setFollowUps(c, r);
  const bool storesCookies = (r.flags & INTERNET_FLAG_NO_COOKIES) == 0 && transfer.shareCookies();
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &r);
  transfer.keepBody(r.body, r.bodyLimit);

  const CURLcode result = transfer.perform();
  if (storesCookies && r.setsCookies) transfer.boundCookies();
  if (transfer.bodyRefused()) {
    r.headersComplete = false;
    r.body.clear();
  }
  if (!r.headersComplete) r.headers.clear();
  return result == CURLE_OK || r.headersComplete;
}
