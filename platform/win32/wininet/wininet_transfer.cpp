#include "platform/win32/wininet/wininet_transfer.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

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

struct WinInetTransfer::Handles {
  HINTERNET internet = nullptr;
  HINTERNET connection = nullptr;
  HINTERNET request = nullptr;

  // The send, on a thread of its own, and what it gave.
  std::mutex lock;
  std::condition_variable finished;
  bool done = false;
  bool sent = false;

  Handles() = default;
  Handles(const Handles&) = delete;
  Handles& operator=(const Handles&) = delete;
  ~Handles() {
    for (HINTERNET handle : {request, connection, internet}) {
      if (handle != nullptr) InternetCloseHandle(handle);
    }
  }
};

WinInetTransfer::WinInetTransfer(const WinInetTarget& target) : handles_(std::make_shared<Handles>()) {
  Handles& h = *handles_;
  const bool direct = target.proxy.empty();
  h.internet = InternetOpenA(orNull(target.agent), direct ? INTERNET_OPEN_TYPE_DIRECT : INTERNET_OPEN_TYPE_PROXY,
                             direct ? nullptr : target.proxy.c_str(), nullptr, 0);
  if (h.internet == nullptr) return;
  h.connection =
      InternetConnectA(h.internet, target.host.c_str(), target.port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
  if (h.connection == nullptr) return;
  h.request = HttpOpenRequestA(h.connection, target.verb.c_str(), target.objectName.c_str(), target.version.c_str(),
                               nullptr, nullptr, requestFlags(target), 0);
}

WinInetTransfer::~WinInetTransfer() = default;

WinInetTransfer::operator bool() const { return handles_->request != nullptr; }

bool WinInetTransfer::send(const std::string& headers, const std::string* body, long connectMs, long receiveMs) {
  const HINTERNET request = handles_->request;
  // WinInet under Wine takes its time limits from the request handle only, not from the root.
  setTimeout(request, INTERNET_OPTION_CONNECT_TIMEOUT, connectMs);
  setTimeout(request, INTERNET_OPTION_SEND_TIMEOUT, receiveMs);
  setTimeout(request, INTERNET_OPTION_RECEIVE_TIMEOUT, receiveMs);
  // The thread keeps the handles and its own copies of what it sends, in case it outlives the wait.
  try {
    std::thread([handles = handles_, headers, body = body != nullptr ? *body : std::string(),
                 withBody = body != nullptr] {
      void* const optional = withBody ? const_cast<char*>(body.data()) : nullptr;
      const bool sent = HttpSendRequestA(handles->request, orNull(headers), DWORD(headers.size()), optional,
                                         DWORD(body.size())) != FALSE;
      const std::lock_guard lock(handles->lock);
      handles->sent = sent;
      handles->done = true;
      handles->finished.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return false;  // no thread to be had
  }
  const long long waitMs = std::min<long long>(LONG_MAX, (long long)connectMs + receiveMs);
  std::unique_lock lock(handles_->lock);
  if (!handles_->finished.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return handles_->done; })) {
    return false;
  }
  return handles_->sent;
}

// WinInet keeps the head as UTF-16, read from the wire through the ANSI code page; it is turned back into
// that code page's bytes here. HttpQueryInfoA would do the same, but Wine's gets the length wrong when
// the two forms differ in length (code page 936 and bytes it cannot read): it cuts the head and reports
// 4 GiB.
std::string WinInetTransfer::rawHeaders() const {
  DWORD size = 0;
  HttpQueryInfoW(handles_->request, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &size, nullptr);
  if (size == 0 || GetLastError() != ERROR_INSUFFICIENT_BUFFER) return {};
  std::wstring wide(size / sizeof(wchar_t) + 1, L'\0');
  size = DWORD(wide.size() * sizeof(wchar_t));
  if (!HttpQueryInfoW(handles_->request, HTTP_QUERY_RAW_HEADERS_CRLF, wide.data(), &size, nullptr)) return {};
  wide.resize(std::min<size_t>(size / sizeof(wchar_t), wide.size() - 1));
  const int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string headers(size_t(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), int(wide.size()), headers.data(), length, nullptr, nullptr);
  return headers;
}

long WinInetTransfer::read(char* buffer, uint32_t size, long receiveMs) {
  setTimeout(handles_->request, INTERNET_OPTION_RECEIVE_TIMEOUT, receiveMs);
  DWORD count = 0;
  if (!InternetReadFile(handles_->request, buffer, size, &count)) return -1;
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
