/*
 * Fetches a URL's body with one GET through the shared exchange; an unusable URL, a failed
 * exchange or a body cut short all give an empty string.
 */
#include "platform/http_get.h"

#include "platform/internet_handle.h"
#include "platform/win32/wininet/exchange.h"
#include "platform/win32/wininet/wininet_transfer.h"
#include "platform/wininet.h"
#include "platform/wininet_request.h"

std::string httpGet(const std::string& url, size_t bodyLimit) {
  WinInetUrl parts;
  if (!splitUrl(percentEncodeUnsafe(url), parts)) return {};
  InternetHandle request;
  request.kind = InternetHandle::Kind::Request;
  request.agent = httpGetAgent;
  request.host = parts.host;
  request.port = parts.port;
  request.verb = "GET";
  request.objectName = parts.objectName;
  request.version = "HTTP/1.0";
  // NO_COOKIES stops cookies being sent or noted; the redirect flag lets plain http follow
  // redirects to https, while https never falls back to http.
  request.flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_COOKIES |
                  (parts.secure ? INTERNET_FLAG_SECURE : INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS);
  // A body past this cap fails the exchange, so the result is empty.
  request.bodyLimit = bodyLimit;
  bool bodyWhole = false;
  // WinInet sends no Accept line of its own; the browser engine sent this one.
  if (!runExchange(request, "Accept: */*", "", false, bodyWhole) || !bodyWhole) return {};
  return request.body;
}
