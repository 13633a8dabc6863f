// The WinInet-shaped layer's handles (platform/wininet.h) and all it does but the send, which each
// backend carries out in its own way; and the process's time limits.
#include "platform/wininet.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/internet_handle.h"
#include "platform/wininet_testing.h"

namespace {

// HttpOpenRequestA overwrites lastRequest for each new request, and lastOpenedRequest copies it
// out. Requests may be opened on any thread, so both sides take this lock.
std::mutex recordLock;
InternetRequestRecord lastRequest;

// Holds InternetTimeouts' defaults until setInternetTimeouts replaces them. Readers copy the whole
// struct under the lock, so they never see a half-written set of limits.
std::mutex timeoutsLock;
InternetTimeouts timeouts;

// Null and "" are treated alike. Stored fields then never hold a null, and checks such as "no user
// name" accept either form.
std::string orEmpty(const char* text) { return text == nullptr ? std::string() : std::string(text); }
bool isEmpty(const char* text) { return text == nullptr || text[0] == '\0'; }

}  // namespace

HINTERNET InternetOpenA(const char* agent, uint32_t accessType, const char* proxy, const char* proxyBypass, uint32_t) {
  // Validation comes before allocation. The unique_ptr frees the handle if an assignment throws,
  // and release() hands ownership to the caller.
  if (accessType != INTERNET_OPEN_TYPE_DIRECT && accessType != INTERNET_OPEN_TYPE_PROXY) return nullptr;
  if (!isEmpty(proxyBypass)) return nullptr;
  auto internet = std::make_unique<InternetHandle>();
  internet->kind = InternetHandle::Kind::Internet;
  internet->agent = orEmpty(agent);
  internet->accessType = accessType;
  // A direct root keeps no proxy list, even when one is passed.
  if (accessType == INTERNET_OPEN_TYPE_PROXY) internet->proxyList = orEmpty(proxy);
  return internet.release();
}

HINTERNET InternetConnectA(HINTERNET internet, const char* serverName, INTERNET_PORT port, const char* userName,
                           const char* password, uint32_t service, uint32_t, uintptr_t) {
  if (!isKind(internet, InternetHandle::Kind::Internet) || isEmpty(serverName) || service != INTERNET_SERVICE_HTTP ||
      !isEmpty(userName) || !isEmpty(password)) {
    return nullptr;
  }
  // The connection starts as a copy of the root, carrying its agent, access type and proxy list.
  // Only kind, host and port change, so the root may be closed first.
  auto connection = std::make_unique<InternetHandle>(*internet);
  connection->kind = InternetHandle::Kind::Connection;
  connection->host = serverName;
  connection->port = port;
  return connection.release();
}

HINTERNET HttpOpenRequestA(HINTERNET connection, const char* verb, const char* objectName, const char* version,
                           const char* referrer, const char* const* acceptTypes, uint32_t flags, uintptr_t) {
  // A null or empty verb means GET. The comparison is case-sensitive, so "get" is refused.
  const std::string method = isEmpty(verb) ? "GET" : verb;
  // acceptTypes is refused only when it holds at least one entry; a null pointer or a list that
  // begins with null passes.
  if (!isKind(connection, InternetHandle::Kind::Connection) || (method != "GET" && method != "POST") ||
      !isEmpty(referrer) || (acceptTypes != nullptr && acceptTypes[0] != nullptr)) {
    return nullptr;
  }
  auto request = std::make_unique<InternetHandle>(*connection);
  request->kind = InternetHandle::Kind::Request;
  request->verb = method;
  request->objectName = orEmpty(objectName);
  // Any other non-empty version string is stored unchecked.
  request->version = isEmpty(version) ? "HTTP/1.1" : version;
  request->flags = flags;
  {
    // The record is taken after defaults are applied, so a null verb is recorded as "GET".
    const std::lock_guard lock(recordLock);
    lastRequest = {request->agent, request->accessType, request->proxyList, request->host, request->port,
                   request->verb,  request->objectName, request->version,   request->flags};
  }
  return request.release();
}

bool setResponseBodyLimit(HINTERNET request, uint64_t limit) {
  // Calling again replaces the previous cap.
  if (!isKind(request, InternetHandle::Kind::Request)) return false;
  request->bodyLimit = limit;
  return true;
}

bool InternetReadFile(HINTERNET request, void* buffer, uint32_t bytesToRead, uint32_t* bytesRead) {
  // Zeroed first, so a failed call also reports 0 bytes.
  if (bytesRead != nullptr) *bytesRead = 0;
  if (!isKind(request, InternetHandle::Kind::Request) || !request->sent || bytesRead == nullptr ||
      (buffer == nullptr && bytesToRead > 0)) {
    return false;
  }
  // readPosition only grows by count, and startSend resets it together with the body, so the
  // subtraction cannot wrap. For example, with a 10-byte body at position 8 and 4 bytes asked, 2
  // are copied, and the next call returns 0 to mark the end.
  const size_t count = std::min<size_t>(bytesToRead, request->body.size() - request->readPosition);
  if (count > 0) std::memcpy(buffer, request->body.data() + request->readPosition, count);
  request->readPosition += count;
  *bytesRead = uint32_t(count);
  return true;
}

bool HttpQueryInfoA(HINTERNET request, uint32_t infoLevel, void* buffer, uint32_t* bufferLength, uint32_t*) {
  // A send whose headers never arrived in full leaves headersComplete false, so *bufferLength
  // stays unchanged.
  if (!isKind(request, InternetHandle::Kind::Request) || infoLevel != HTTP_QUERY_RAW_HEADERS_CRLF ||
      bufferLength == nullptr || !request->headersComplete) {
    return false;
  }
  const std::string& headers = request->headers;
  // The zero byte is counted. 100 bytes of headers need 101: a buffer of 100 fails and sets 101,
  // and a retry with 101 copies 101 bytes and reports 100.
  if (buffer == nullptr || *bufferLength < headers.size() + 1) {
    *bufferLength = uint32_t(headers.size() + 1);
    return false;
  }
  std::memcpy(buffer, headers.c_str(), headers.size() + 1);
  *bufferLength = uint32_t(headers.size());
  return true;
}

bool InternetCloseHandle(HINTERNET handle) {
  // Any non-null handle is deleted whatever its kind, so each handle must be closed exactly once.
  if (handle == nullptr) return false;
  delete handle;
  return true;
}

InternetRequestRecord lastOpenedRequest() {
  const std::lock_guard lock(recordLock);
  return lastRequest;
}

void setInternetTimeouts(const InternetTimeouts& limits) {
  const std::lock_guard lock(timeoutsLock);
  timeouts = limits;
}

InternetTimeouts internetTimeouts() {
  const std::lock_guard lock(timeoutsLock);
  return timeouts;
}

SendArguments startSend(InternetHandle& r, const char* headers, uint32_t headersLength, const void* optional,
                        uint32_t optionalLength) {
  // Clears the previous response so a repeated send cannot mix old and new data. Because sent is
  // set first, InternetReadFile works after a failed send and reads an empty body.
  r.sent = true;
  r.setsCookies = false;
  r.headersComplete = false;
  r.headers.clear();
  r.body.clear();
  r.readPosition = 0;
  SendArguments arguments;
  if (headers != nullptr)
    arguments.headers = headersLength == uint32_t(-1) ? std::string(headers) : std::string(headers, headersLength);
  if (optional != nullptr) arguments.body.assign(static_cast<const char*>(optional), optionalLength);
  // A non-null body of length zero counts as no body.
  arguments.hasBody = optional != nullptr && optionalLength > 0;
  return arguments;
}
