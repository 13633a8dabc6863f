#include "testing/test_http_server.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>

namespace {

// The few socket calls whose names or arguments differ between Winsock and POSIX.
#ifdef _WIN32
using SocketLength = int;
// Winsock raises no broken-pipe signal, so send takes no flag here; SD_SEND is its name for
// shutting the write side.
constexpr int noSignal = 0;
constexpr int sendSide = SD_SEND;

// WSAStartup runs once, on the first call, through a function-local static whose initialisation is
// thread-safe; later calls return the stored result.
bool startSockets() {
  static const bool started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}
intptr_t openSocket() { return intptr_t(::socket(AF_INET, SOCK_STREAM, 0)); }
intptr_t acceptOn(intptr_t listener) { return intptr_t(::accept(SOCKET(listener), nullptr, nullptr)); }
// Above zero when the socket can be read (or, for the listener, accepted), zero on timeout, below
// zero on error.
int pollIn(intptr_t socket, int milliseconds) {
  WSAPOLLFD waiting{SOCKET(socket), POLLIN, 0};
  return WSAPoll(&waiting, 1, milliseconds);
}
void closeSocket(intptr_t socket) { ::closesocket(SOCKET(socket)); }
#else
using SocketLength = socklen_t;
// MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising SIGPIPE, which
// would end the whole test process.
constexpr int noSignal = MSG_NOSIGNAL;
constexpr int sendSide = SHUT_WR;

bool startSockets() { return true; }
intptr_t openSocket() { return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }
intptr_t acceptOn(intptr_t listener) { return ::accept4(int(listener), nullptr, nullptr, SOCK_CLOEXEC); }
int pollIn(intptr_t socket, int milliseconds) {
  pollfd waiting{int(socket), POLLIN, 0};
  return ::poll(&waiting, 1, milliseconds);
}
void closeSocket(intptr_t socket) { ::close(int(socket)); }
#endif

constexpr int pollMs = 20;                    // how often waiting threads look at the stop flag
constexpr size_t maxRequestBytes = 64 << 20;  // a runaway client cannot fill the memory

// Index just past the blank line; e.g. "GET / HTTP/1.1\r\n\r\n" finds the blank line at 14 and
// gives 18. Gives npos while the blank line has not arrived.
size_t headEnd(const std::string& data) {
  const size_t blank = data.find("\r\n\r\n");
  return blank == std::string::npos ? std::string::npos : blank + 4;
}

// Header names are matched on a lowered copy, but the digits are parsed from the original at the
// same offset. 17 is the length of "\r\ncontent-length:", and strtoull skips the spaces after the
// colon. A missing header or one without digits gives 0.
size_t contentLength(const std::string& head) {
  std::string lower = head;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return char(std::tolower(c)); });
  const size_t at = lower.find("\r\ncontent-length:");
  if (at == std::string::npos) return 0;
  return size_t(std::strtoull(head.c_str() + at + 17, nullptr, 10));
}

// Request methods begin with a capital ASCII letter; any other first byte, such as that of a
// binary handshake, is treated as not HTTP.
bool startsLikeRequest(const std::string& data) { return !data.empty() && data[0] >= 'A' && data[0] <= 'Z'; }

// Pieces of at most 1 MiB keep each length within the int that send takes on Winsock. Stops
// quietly on the first error or closed peer.
void sendAll(intptr_t socket, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    const int piece = int(std::min<size_t>(bytes.size() - sent, 1 << 20));
    const auto n = ::send(socket, bytes.data() + sent, piece, noSignal);
    if (n <= 0) return;
    sent += size_t(n);
  }
}

}  // namespace

std::string httpResponse(const std::string& status, const std::string& body, const std::string& headers) {
  return "HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n\r\n" + body;
}

std::string requestLine(const std::string& request) { return request.substr(0, request.find("\r\n")); }

// "GET / HTTP/1.1\r\nA: 1\r\n\r\n" has lineEnd 14 and end 24, giving the 6 bytes from 16: "A:
// 1\r\n". With no headers, the length is 0.
std::string requestHeaders(const std::string& request) {
  const size_t lineEnd = request.find("\r\n");
  const size_t end = headEnd(request);
  if (lineEnd == std::string::npos || end == std::string::npos) return {};
  return request.substr(lineEnd + 2, end - 2 - (lineEnd + 2));
}

std::string requestBody(const std::string& request) {
  const size_t end = headEnd(request);
  return end == std::string::npos ? std::string() : request.substr(end);
}

// Port 0 lets the system pick a free port, which getsockname then reads back; any failure aborts.
TestHttpServer::TestHttpServer() {
  listener_ = startSockets() ? openSocket() : -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  SocketLength length = sizeof address;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 64) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::abort();  // a test without its server cannot mean anything
  }
  port_ = ntohs(address.sin_port);
  // The thread starts last, once listener_ is listening, because acceptLoop polls it.
  acceptor_ = std::thread([this] { acceptLoop(); });
}

TestHttpServer::~TestHttpServer() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stopped_.notify_all();
  acceptor_.join();
  // The acceptor has ended, so no connection thread is added any more.
  for (std::thread& connection : connections_) connection.join();
  // The listener closes only after every thread that polls it has ended.
  closeSocket(listener_);
}

std::string TestHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void TestHttpServer::reply(const std::string& target, const TestReply& reply) {
  const std::lock_guard lock(mutex_);
  replies_[target] = reply;
}

void TestHttpServer::enqueue(const TestReply& reply) {
  const std::lock_guard lock(mutex_);
  queue_.push_back(reply);
}

void TestHttpServer::holdEveryConnection() {
  const std::lock_guard lock(mutex_);
  holding_ = true;
}

std::vector<std::string> TestHttpServer::requests() const {
  const std::lock_guard lock(mutex_);
  return requests_;
}

// Each poll waits at most pollMs, so the stop flag is checked at least that often. Threads are
// added under the lock the destructor takes.
void TestHttpServer::acceptLoop() {
  for (;;) {
    {
      const std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    if (pollIn(listener_, pollMs) <= 0) continue;
    const intptr_t socket = acceptOn(listener_);
    if (socket < 0) continue;
    const std::lock_guard lock(mutex_);
    connections_.emplace_back([this, socket] { serve(socket); });
  }
}

// True when the whole wait passed without a stop, false as soon as stopping_ is set; with 0 it
// only reads the flag.
bool TestHttpServer::waitUnlessStopping(int milliseconds) {
  std::unique_lock lock(mutex_);
  return !stopped_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return stopping_; });
}

// The request is logged before a reply is chosen, so requests that get a 404 are logged too. A
// queued reply wins over any target. Otherwise the target lies between the request line's first
// two spaces: "POST /up HTTP/1.1" gives "/up".
TestReply TestHttpServer::answerFor(const std::string& request) {
  const std::lock_guard lock(mutex_);
  requests_.push_back(request);
  if (!queue_.empty()) {
    TestReply next = queue_.front();
    queue_.pop_front();
    return next;
  }
  const std::string line = requestLine(request);
  const size_t from = line.find(' ');
  const size_t to = line.find(' ', from + 1);
  const std::string target = from == std::string::npos ? std::string() : line.substr(from + 1, to - from - 1);
  const auto found = replies_.find(target);
  if (found != replies_.end()) return found->second;
  return {httpResponse("404 Not Found", "")};
}

void TestHttpServer::serve(intptr_t socket) {
  // The holding choice is read once, when this thread starts.
  bool holding = false;
  {
    const std::lock_guard lock(mutex_);
    holding = holding_;
  }
  if (holding) {
    while (waitUnlessStopping(pollMs)) {
    }
    closeSocket(socket);
    return;
  }
  std::string data;
  size_t wanted = std::string::npos;  // the whole request's size, once its head is in
  bool peerClosed = false;
  // Stops when the head and body are in, at the 64 MiB cap, when the data stops looking like a
  // request, or when the peer closes; a poll timeout only rechecks the stop flag.
  while (data.size() < wanted && data.size() < maxRequestBytes) {
    if (!data.empty() && !startsLikeRequest(data)) break;
    const int ready = pollIn(socket, pollMs);
    if (ready < 0) break;
    if (ready == 0) {
      if (!waitUnlessStopping(0)) break;
      continue;
    }
    char chunk[16384];
    const auto n = ::recv(socket, chunk, sizeof chunk, 0);
    if (n <= 0) {
      peerClosed = true;
      break;
    }
    data.append(chunk, size_t(n));
    // wanted is set once, when the blank line first appears: a 40-byte head with "Content-Length:
    // 5" gives 45.
    if (wanted == std::string::npos && headEnd(data) != std::string::npos) {
      wanted = headEnd(data) + contentLength(data.substr(0, headEnd(data)));
    }
  }
  const bool complete = wanted != std::string::npos && data.size() >= wanted;
  // Short input, input cut off by the peer, or input that does not look like a request is logged
  // raw and gets no answer.
  if (!complete || peerClosed || !startsLikeRequest(data)) {
    if (!data.empty()) {
      const std::lock_guard lock(mutex_);
      requests_.push_back(data);
    }
    closeSocket(socket);
    return;
  }
  const TestReply reply = answerFor(data);
  // A positive delayMs sends nothing if the server stops during the wait. closeAfter cuts raw:
  // with 10, only its first 10 bytes go out.
  if (reply.neverAnswer) {
    while (waitUnlessStopping(pollMs)) {
    }
  } else if (reply.delayMs <= 0 || waitUnlessStopping(reply.delayMs)) {
    sendAll(socket, reply.raw.substr(0, std::min(reply.closeAfter, reply.raw.size())));
  }
  ::shutdown(socket, sendSide);
  closeSocket(socket);
}
