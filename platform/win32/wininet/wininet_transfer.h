#pragma once
// One exchange with one server through the system's own WinInet: the root, connection and request
// handles that carry it, closed together. This header names no system type, so that the layer's own
// handles (platform/wininet.h, whose names are WinInet's) and the system's never meet in one source
// file: the calls to wininet.dll are all in wininet_transfer.cpp.
#include <cstdint>
#include <memory>
#include <string>

// Where and how one request goes. proxy: "host:port" of the proxy for this request, empty for a
// direct connection.
struct WinInetTarget {
  std::string agent;
  std::string proxy;
  std::string host;
  uint16_t port = 0;
  bool secure = false;
  std::string verb;
  std::string objectName;  // already percent-encoded: sent as it is
  std::string version;
  bool cookies = true;  // the process's cookie store of WinInet, sending and storing
};

class WinInetTransfer {
 public:
  // Opens the three handles; nothing is sent yet.
  explicit WinInetTransfer(const WinInetTarget& target);
  ~WinInetTransfer();
  WinInetTransfer(const WinInetTransfer&) = delete;
  WinInetTransfer& operator=(const WinInetTransfer&) = delete;

  // False when WinInet refused a handle; nothing else may then be called.
  explicit operator bool() const;

  // Sends the request with these header lines ("\r\n" between them) and body (none when null), letting
  // WinInet wait at most connectMs for the connection and receiveMs for each piece of the answer; true
  // once it has read what it takes for the response's headers. WinInet under Wine waits without end
  // for a TLS handshake that stalls, so the send is given up after connectMs + receiveMs at most; the
  // handshake is then left to end on its own, and nothing else may be called.
  bool send(const std::string& headers, const std::string* body, long connectMs, long receiveMs);
  // The response's status line and header lines, each ending in "\r\n", then an empty line, as WinInet
  // gives them; empty when it has none.
  std::string rawHeaders() const;
  // Up to size bytes of the body, waiting at most receiveMs: the count, 0 at its end, -1 on failure.
  long read(char* buffer, uint32_t size, long receiveMs);

 private:
  // The handles, closed when the last of this and a send given up on lets go of them.
  struct Handles;
  std::shared_ptr<Handles> handles_;
};

// The parts of an absolute http or https URL; false for another scheme or a URL WinInet cannot split.
struct WinInetUrl {
  bool secure = false;
  std::string host;
  uint16_t port = 0;
  std::string objectName;  // path and query
};
bool splitUrl(const std::string& url, WinInetUrl& parts);
// location read against base, as a browser would follow it: an absolute URL, "//host/…", "/path" or a
// relative path. Empty when WinInet cannot combine them.
std::string combineUrl(const std::string& base, const std::string& location);

// Has WinInet's cookie store forget the cookie of that name and path, set for domain (with a Domain
// attribute when domainWide).
void forgetCookie(const std::string& domain, const std::string& name, const std::string& path, bool domainWide,
                  bool httpOnly);
// Whether an HTTP date ("Thu, 01 Jan 1970 00:00:01 GMT") lies in the past; false for one WinInet
// cannot read.
bool isPastDate(const std::string& httpDate);
