#include "platform/win32/wininet/wininet_transfer.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>

namespace {

const char* orNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

void setTimeout(HINTERNET handle, DWORD option, long milliseconds) {
  DWORD value = milliseconds > 0 ? DWORD(milliseconds) : 1;
  InternetSetOptionA(handle, option, &value, sizeof value);
}

// What the layer leaves to no one: WinInet's cache is neither read nor written (the layer keeps none),
// redirects are followed by the caller, one hop at a time, and no dialog or sign-in ever appears.
DWORD requestFlags(const WinInetTarget& target) {
  DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_AUTO_REDIRECT |
                INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_AUTH;
  if (target.secure) flags |= INTERNET_FLAG_SECURE;
  if (!target.cookies) flags |= INTERNET_FLAG_NO_COOKIES;
  return flags;
}

}  // namespace

WinInetTransfer::WinInetTransfer(const WinInetTarget& target) {
  const bool direct = target.proxy.empty();
  internet_ = InternetOpenA(orNull(target.agent), direct ? INTERNET_OPEN_TYPE_DIRECT : INTERNET_OPEN_TYPE_PROXY,
                            direct ? nullptr : target.proxy.c_str(), nullptr, 0);
  if (internet_ == nullptr) return;
  connection_ = InternetConnectA(internet_, target.host.c_str(), target.port, nullptr, nullptr,
                                 INTERNET_SERVICE_HTTP, 0, 0);
  if (connection_ == nullptr) return;
  request_ = HttpOpenRequestA(connection_, target.verb.c_str(), target.objectName.c_str(), target.version.c_str(),
                              nullptr, nullptr, requestFlags(target), 0);
}

WinInetTransfer::~WinInetTransfer() {
  for (void* handle : {request_, connection_, internet_}) {
    if (handle != nullptr) InternetCloseHandle(handle);
  }
}

bool WinInetTransfer::send(const std::string& headers, const std::string* body, long connectMs, long receiveMs) {
  // WinInet under Wine takes its time limits from the request handle only, not from the root.
  setTimeout(request_, INTERNET_OPTION_CONNECT_TIMEOUT, connectMs);
  setTimeout(request_, INTERNET_OPTION_SEND_TIMEOUT, receiveMs);
  setTimeout(request_, INTERNET_OPTION_RECEIVE_TIMEOUT, receiveMs);
  void* const optional = body != nullptr ? const_cast<char*>(body->data()) : nullptr;
  const DWORD optionalLength = body != nullptr ? DWORD(body->size()) : 0;
  return HttpSendRequestA(request_, orNull(headers), DWORD(headers.size()), optional, optionalLength) != FALSE;
}

std::string WinInetTransfer::rawHeaders() const {
  DWORD size = 0;
  HttpQueryInfoA(request_, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &size, nullptr);
  if (size == 0 || GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
  std::string headers(size, '\0');
  if (!HttpQueryInfoA(request_, HTTP_QUERY_RAW_HEADERS_CRLF, headers.data(), &size, nullptr)) return {};
  headers.resize(size);
  return headers;
}

long WinInetTransfer::read(char* buffer, uint32_t size, long receiveMs) {
  setTimeout(request_, INTERNET_OPTION_RECEIVE_TIMEOUT, receiveMs);
  DWORD count = 0;
  if (!InternetReadFile(request_, buffer, size, &count)) return -1;
  return long(count);
}

bool splitUrl(const std::string& url, WinInetUrl& parts) {
  URL_COMPONENTSA components{};
  components.dwStructSize = sizeof components;
  components.dwHostNameLength = 1;
  components.dwUrlPathLength = 1;
  components.dwExtraInfoLength = 1;
  if (!InternetCrackUrlA(url.c_str(), DWORD(url.size()), 0, &components)) return false;
  if (components.nScheme != INTERNET_SCHEME_HTTP && components.nScheme != INTERNET_SCHEME_HTTPS) return false;
  parts.secure = components.nScheme == INTERNET_SCHEME_HTTPS;
  parts.host.assign(components.lpszHostName, components.dwHostNameLength);
  parts.port = uint16_t(components.nPort);
  parts.objectName.assign(components.lpszUrlPath, components.dwUrlPathLength);
  parts.objectName.append(components.lpszExtraInfo, components.dwExtraInfoLength);
  // The fragment is the browser's, never the server's.
  parts.objectName.erase(std::min(parts.objectName.find('#'), parts.objectName.size()));
  return !parts.host.empty();
}

std::string combineUrl(const std::string& base, const std::string& location) {
  std::string combined(2048, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    DWORD size = DWORD(combined.size());
    if (InternetCombineUrlA(base.c_str(), location.c_str(), combined.data(), &size, ICU_NO_ENCODE)) {
      combined.resize(size);
      return combined;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
    combined.assign(size + 1, '\0');
  }
  return {};
}

void forgetCookie(const std::string& domain, const std::string& name, const std::string& path, bool domainWide,
                  bool httpOnly) {
  // An expiry in the past removes a cookie; an HttpOnly one only when the call says it may touch such.
  const std::string url = "http://" + domain + path;
  const std::string data =
      "; expires=Thu, 01 Jan 1970 00:00:01 GMT; path=" + path + (domainWide ? "; domain=" + domain : "");
  InternetSetCookieExA(url.c_str(), name.c_str(), data.c_str(), httpOnly ? INTERNET_COOKIE_HTTPONLY : 0, 0);
}

bool isPastDate(const std::string& httpDate) {
  SYSTEMTIME date{};
  if (!InternetTimeToSystemTimeA(httpDate.c_str(), &date, 0)) return false;
  FILETIME then{}, now{};
  if (!SystemTimeToFileTime(&date, &then)) return false;
  GetSystemTimeAsFileTime(&now);
  return CompareFileTime(&then, &now) < 0;
}
