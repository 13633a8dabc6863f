/*
 * Drives the wininet layer against a local TestHttpServer in the order a caller uses:
 * InternetOpenA, InternetConnectA, HttpOpenRequestA and HttpSendRequestA, then HttpQueryInfoA and
 * InternetReadFile on the request handle, and InternetCloseHandle on all three. The NetLayer
 * fixture owns the server and resets the layer's timeouts before each test, and openAndSend builds
 * the handle chain and sends one GET. The tests check bounded reads, the body cap, the header-size
 * protocol, refused options, redirects and their bound, and a cookie store kept across separate
 * internet handles. Most checks look at what the server received, through requests().
 */
#include "platform/wininet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>

#include "platform/wininet_testing.h"
#include "testing/test_http_server.h"

namespace {

// Each test gets a fresh server. setInternetTimeouts takes no handle, and SetUp calls it before
// every test, so a test that lowers the limits (StalledTlsHandshakeIsBoundedByTheLimits) leaves no
// change for the next one.
class NetLayer : public ::testing::Test {
 protected:
  void SetUp() override { setInternetTimeouts({2000, 5, 5000}); }

  // Sends one request to the test server; the caller closes the three handles it gets back.
  struct Opened {
    // Filled in this order by openAndSend. A field is nullptr when its open failed.
    HINTERNET internet, connection, request;
  };
  // flags go to HttpOpenRequestA, and headers go to HttpSendRequestA with their explicit length.
  // The send's result is not checked, so a test that expects the send to fail still gets the
  // handles back and can query them.
  Opened openAndSend(const std::string& object, uint32_t flags, const std::string& headers = "") {
    Opened o{};
    o.internet = InternetOpenA("Agent/1.0", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    o.connection = InternetConnectA(o.internet, "127.0.0.1", INTERNET_PORT(server.port()), nullptr, nullptr,
                                    INTERNET_SERVICE_HTTP, 0, 0);
    o.request = HttpOpenRequestA(o.connection, "GET", object.c_str(), nullptr, nullptr, nullptr, flags, 0);
    // EXPECT rather than ASSERT: gtest's fatal assertions need a function returning void, and this
    // one returns the handles.
    EXPECT_NE(o.request, nullptr);
    HttpSendRequestA(o.request, headers.data(), uint32_t(headers.size()), nullptr, 0);
    return o;
  }

  TestHttpServer server;
};

// A 36-character body read through a 7-byte buffer: no piece may exceed 7 bytes. After the body, a
// read still succeeds but sets count to 0, which is also how the loop ends.
TEST_F(NetLayer, ReadsInPiecesOfAtMostTheSizeAsked) {
  const std::string body = "0123456789abcdefghijklmnopqrstuvwxyz";
  server.reply("/body", {httpResponse("200 OK", body)});
  const Opened o = openAndSend("/body", INTERNET_FLAG_RELOAD);
  std::string read;
  char buffer[7];
  uint32_t count = 0;
  while (InternetReadFile(o.request, buffer, sizeof buffer, &count) && count > 0) {
    ASSERT_LE(count, sizeof buffer);
    read.append(buffer, count);
  }
  EXPECT_EQ(read, body);
  EXPECT_TRUE(InternetReadFile(o.request, buffer, sizeof buffer, &count));
  EXPECT_EQ(count, 0u);
  // Handles keep copies of what they need, so any closing order is safe.
  EXPECT_TRUE(InternetCloseHandle(o.internet));
  EXPECT_TRUE(InternetCloseHandle(o.request));
  EXPECT_TRUE(InternetCloseHandle(o.connection));
}

// The cap is set per request before the send. With the cap at 100000, the body's size, the send
// succeeds and the whole body reads. At 99999 the send fails, no headers are kept, and a read
// succeeds but yields 0 bytes.
TEST_F(NetLayer, BodyOverTheRequestsCapFailsTheSend) {
  const std::string body(100000, 'b');
  server.reply("/capped", {httpResponse("200 OK", body)});
  for (const uint64_t cap : {uint64_t(body.size()), uint64_t(body.size() - 1)}) {
    SCOPED_TRACE(cap);
    const bool within = cap == body.size();
    HINTERNET internet = InternetOpenA("a", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    HINTERNET connection = InternetConnectA(internet, "127.0.0.1", INTERNET_PORT(server.port()), nullptr, nullptr,
                                            INTERNET_SERVICE_HTTP, 0, 0);
    HINTERNET request = HttpOpenRequestA(connection, "GET", "/capped", nullptr, nullptr, nullptr, 0, 0);
    EXPECT_TRUE(setResponseBodyLimit(request, cap));
    EXPECT_EQ(HttpSendRequestA(request, nullptr, 0, nullptr, 0), within);
    uint32_t size = 0;
    // A null buffer, only to learn the size; a nonzero size means the headers were kept.
    HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &size, nullptr);
    EXPECT_EQ(size > 0, within) << "headers kept";
    // One byte larger than the body, so a read returning more than the body would show in count.
    std::string read(body.size() + 1, '\0');
    uint32_t count = 0;
    EXPECT_TRUE(InternetReadFile(request, read.data(), uint32_t(read.size()), &count));
    EXPECT_EQ(count, within ? body.size() : 0u);
    for (HINTERNET h : {request, connection, internet}) InternetCloseHandle(h);
  }
  // setResponseBodyLimit fails on a null handle.
  EXPECT_FALSE(setResponseBodyLimit(nullptr, 1));
}

// The size protocol. A null buffer, or one byte too small, fails and sets size to the text's
// length plus one for the zero. With that many bytes it succeeds, and size becomes the length
// without the zero. Here expected is 19 + 8 + 19 + 19 + 2 = 67 bytes, so 68 is asked and 67
// returned; the server adds Content-Length and Connection.
TEST_F(NetLayer, HeaderQueryReportsTheSizeNeeded) {
  server.reply("/h", {httpResponse("200 Fine", "x", "X-A: 1\r\n")});
  const Opened o = openAndSend("/h", 0);
  const std::string expected = "HTTP/1.1 200 Fine\r\nX-A: 1\r\nContent-Length: 1\r\nConnection: close\r\n\r\n";
  uint32_t size = 0;
  EXPECT_FALSE(HttpQueryInfoA(o.request, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &size, nullptr));
  EXPECT_EQ(size, expected.size() + 1);
  // Exactly the text's length but no room for the zero must still fail.
  std::string buffer(expected.size(), '#');
  size = uint32_t(buffer.size());
  EXPECT_FALSE(HttpQueryInfoA(o.request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer.data(), &size, nullptr));
  EXPECT_EQ(size, expected.size() + 1);
  buffer.assign(size, '#');
  EXPECT_TRUE(HttpQueryInfoA(o.request, HTTP_QUERY_RAW_HEADERS_CRLF, buffer.data(), &size, nullptr));
  EXPECT_EQ(size, expected.size());
  // The zero fills the last of the 68 bytes, so the buffer equals the text plus '\0'.
  EXPECT_EQ(buffer, expected + '\0');
  for (HINTERNET h : {o.request, o.connection, o.internet}) InternetCloseHandle(h);
}

// Bytes that the system's ANSI code page cannot read (UTF-8, a lone lead byte) in a response's head: the
// head (not 4 GiB of it) and the body still come whole. Those bytes may read differently on a Chinese
// Windows; GBK's own come back as they were.
TEST_F(NetLayer, HeadWithBytesTheCodePageCannotReadStillComesWhole) {
  server.reply("/h", {httpResponse("200 OK", "body", "X-Note: \xD6\xD0\xCE\xC4 \xE4\xB8\xAD \x80\xFF\x81\x30\r\n")});
  const Opened o = openAndSend("/h", INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_COOKIES);
  uint32_t size = 0;
  EXPECT_FALSE(HttpQueryInfoA(o.request, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &size, nullptr));
  // The head is a few dozen bytes. This bound stops the test before a buffer is made from a size
  // that is far off.
  ASSERT_LT(size, 200u);
  std::string headers(size, '#');
  EXPECT_TRUE(HttpQueryInfoA(o.request, HTTP_QUERY_RAW_HEADERS_CRLF, headers.data(), &size, nullptr));
  // Dropping the zero, so the text can be checked by its start and its end.
  headers.resize(size);
  EXPECT_EQ(headers.rfind("HTTP/1.1 200 OK\r\nX-Note: \xD6\xD0\xCE\xC4 ", 0), 0u) << headers;
  // 42 is the CR LF ending X-Note's line, plus the Content-Length and Connection lines (19 bytes
  // each), plus the blank line's 2.
  EXPECT_EQ(headers.substr(headers.size() - 42), "\r\nContent-Length: 4\r\nConnection: close\r\n\r\n");
  char body[16];
  uint32_t count = 0;
  EXPECT_TRUE(InternetReadFile(o.request, body, sizeof body, &count));
  EXPECT_EQ(std::string(body, count), "body");
  for (HINTERNET h : {o.request, o.connection, o.internet}) InternetCloseHandle(h);
}

// Nothing has been sent, so the read fails and resets count (it starts at 9 to show this), and the
// header query fails with size left at 0. The server must see no request at all from any of these
// calls.
TEST_F(NetLayer, FailsBeforeASendAndOnBadHandles) {
  HINTERNET internet = InternetOpenA("a", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
  HINTERNET connection = InternetConnectA(internet, "127.0.0.1", INTERNET_PORT(server.port()), nullptr, nullptr,
                                          INTERNET_SERVICE_HTTP, 0, 0);
  HINTERNET request = HttpOpenRequestA(connection, "GET", "/", nullptr, nullptr, nullptr, 0, 0);
  char buffer[4];
  uint32_t count = 9;
  EXPECT_FALSE(InternetReadFile(request, buffer, sizeof buffer, &count));
  EXPECT_EQ(count, 0u);
  uint32_t size = 0;
  EXPECT_FALSE(HttpQueryInfoA(request, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &size, nullptr));
  EXPECT_EQ(size, 0u);
  // An empty host, a request opened on an internet handle instead of a connection, and open type 7
  // each give nullptr.
  EXPECT_EQ(InternetConnectA(internet, "", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0), nullptr);
  EXPECT_EQ(HttpOpenRequestA(internet, "GET", "/", nullptr, nullptr, nullptr, 0, 0), nullptr);
  EXPECT_EQ(InternetOpenA("a", 7, nullptr, nullptr, 0), nullptr);
  // What the layer does not carry out it refuses: a bypass list, credentials, another verb, a referrer
  // and accept types.
  EXPECT_EQ(InternetOpenA("a", INTERNET_OPEN_TYPE_PROXY, "http=h:1", "<local>", 0), nullptr);
  EXPECT_EQ(InternetConnectA(internet, "127.0.0.1", 80, "user", nullptr, INTERNET_SERVICE_HTTP, 0, 0), nullptr);
  EXPECT_EQ(InternetConnectA(internet, "127.0.0.1", 80, nullptr, "secret", INTERNET_SERVICE_HTTP, 0, 0), nullptr);
  const char* const types[] = {"text/html", nullptr};
  EXPECT_EQ(HttpOpenRequestA(connection, "HEAD", "/", nullptr, nullptr, nullptr, 0, 0), nullptr);
  EXPECT_EQ(HttpOpenRequestA(connection, "GET", "/", nullptr, "http://referrer/", nullptr, 0, 0), nullptr);
  EXPECT_EQ(HttpOpenRequestA(connection, "GET", "/", nullptr, nullptr, types, 0, 0), nullptr);
  EXPECT_FALSE(InternetCloseHandle(nullptr));
  for (HINTERNET h : {request, connection, internet}) InternetCloseHandle(h);
  EXPECT_TRUE(server.requests().empty());
}

// Without the flag, the 301 to the https address is not followed, and the server sees only the
// first request. With it, every later connection must begin with byte 0x16, a TLS record, and
// never plain HTTP. The https address points at this plain server, so the handshake cannot finish,
// and the send's result is ignored.
TEST_F(NetLayer, RedirectsToHttpsOnlyWithTheFlag) {
  for (const uint32_t flags : {0u, INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS}) {
    SCOPED_TRACE(flags);
    // A server per case, so requests() counts only this case's connections.
    TestHttpServer local;
    const std::string secure = "https://127.0.0.1:" + std::to_string(local.port()) + "/tls";
    local.reply("/r", {httpResponse("301 Moved Permanently", "", "Location: " + secure + "\r\n")});
    HINTERNET internet = InternetOpenA("a", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    HINTERNET connection = InternetConnectA(internet, "127.0.0.1", INTERNET_PORT(local.port()), nullptr, nullptr,
                                            INTERNET_SERVICE_HTTP, 0, 0);
    HINTERNET request = HttpOpenRequestA(connection, "GET", "/r", nullptr, nullptr, nullptr, flags, 0);
    HttpSendRequestA(request, nullptr, 0, nullptr, 0);
    for (HINTERNET h : {request, connection, internet}) InternetCloseHandle(h);
    // Only TLS hellos follow the first request, not an HTTP request; WinInet tries the handshake twice.
    const std::vector<std::string> seen = local.requests();
    ASSERT_EQ(seen.size() > 1, flags != 0);
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i][0], '\x16');
  }
}

// A path that redirects to itself. The layer follows it maxRedirects times and then keeps the last
// 302 as the response, so the server sees 1 + maxRedirects requests.
TEST_F(NetLayer, FollowsRedirectsUpToTheBound) {
  server.reply("/loop", {httpResponse("302 Found", "", "Location: /loop\r\n")});
  const Opened o = openAndSend("/loop", 0);
  uint32_t size = 0;
  HttpQueryInfoA(o.request, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &size, nullptr);
  std::string headers(size, '\0');
  EXPECT_TRUE(HttpQueryInfoA(o.request, HTTP_QUERY_RAW_HEADERS_CRLF, headers.data(), &size, nullptr));
  EXPECT_EQ(headers.rfind("HTTP/1.1 302 Found\r\n", 0), 0u);  // the last redirect is the response
  for (HINTERNET h : {o.request, o.connection, o.internet}) InternetCloseHandle(h);
  EXPECT_EQ(server.requests().size(), size_t(1 + maxRedirects));
}

// For 301, 302 and 303 the follow-up to /done is a GET without the three-byte body a=1. For 307 it
// stays a POST and carries the body again.
TEST_F(NetLayer, RedirectedPostBecomesAGetBut307KeepsIt) {
  const std::pair<std::string, bool> cases[] = {{"301 Moved Permanently", false},
                                                {"302 Found", false},
                                                {"303 See Other", false},
                                                {"307 Temporary Redirect", true}};
  server.reply("/done", {httpResponse("200 OK", "done")});
  for (const auto& [status, keepsPost] : cases) {
    // Replaced on each case; requests().back() is then this case's follow-up, the last request
    // made.
    server.reply("/form", {httpResponse(status, "", "Location: /done\r\n")});
    HINTERNET internet = InternetOpenA("a", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    HINTERNET connection = InternetConnectA(internet, "127.0.0.1", INTERNET_PORT(server.port()), nullptr, nullptr,
                                            INTERNET_SERVICE_HTTP, 0, 0);
    HINTERNET request = HttpOpenRequestA(connection, "POST", "/form", nullptr, nullptr, nullptr, 0, 0);
    EXPECT_TRUE(HttpSendRequestA(request, nullptr, 0, "a=1", 3)) << status;
    for (HINTERNET h : {request, connection, internet}) InternetCloseHandle(h);
    const std::string followUp = server.requests().back();
    EXPECT_EQ(requestLine(followUp), (keepsPost ? "POST" : "GET") + std::string(" /done HTTP/1.1")) << status;
    EXPECT_EQ(requestBody(followUp), keepsPost ? "a=1" : "") << status;
  }
}

// Content-Length 2 with 16 more bytes on the wire: one 32-byte read returns only "lo", so reading
// stops at the stated length and not at the connection's end.
TEST_F(NetLayer, BodyEndsAtItsStatedLength) {
  server.reply("/long", {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nlonger than said"});
  const Opened o = openAndSend("/long", 0);
  char buffer[32];
  uint32_t count = 0;
  EXPECT_TRUE(InternetReadFile(o.request, buffer, sizeof buffer, &count));
  EXPECT_EQ(std::string(buffer, count), "lo");
  for (HINTERNET h : {o.request, o.connection, o.internet}) InternetCloseHandle(h);
}

TEST_F(NetLayer, StalledTlsHandshakeIsBoundedByTheLimits) {
  // Lowered for this test only; SetUp restores them for the next.
  setInternetTimeouts({500, 1, 1500});
  // The server accepts connections but never answers, so the secure request waits in the TLS
  // handshake. The opens and send together must return within four seconds, and the request has no
  // headers afterwards.
  server.holdEveryConnection();
  const auto start = std::chrono::steady_clock::now();
  const Opened o = openAndSend("/", INTERNET_FLAG_SECURE);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  uint32_t size = 0;
  EXPECT_FALSE(HttpQueryInfoA(o.request, HTTP_QUERY_RAW_HEADERS_CRLF, nullptr, &size, nullptr));
  for (HINTERNET h : {o.request, o.connection, o.internet}) InternetCloseHandle(h);
}

// The first answer sets store=1 for /store. Each request uses a new internet handle, yet the
// second carries the cookie, so the store outlives its handles. INTERNET_FLAG_NO_COOKIES on the
// third keeps it from being sent.
TEST_F(NetLayer, SharedCookieStoreAcrossRequests) {
  server.enqueue({httpResponse("200 OK", "", "Set-Cookie: store=1; Path=/store\r\n")});
  for (int i = 0; i < 2; ++i) {
    const Opened o = openAndSend("/store/page", INTERNET_FLAG_RELOAD);
    for (HINTERNET h : {o.request, o.connection, o.internet}) InternetCloseHandle(h);
  }
  const Opened o = openAndSend("/store/page", INTERNET_FLAG_NO_COOKIES);
  for (HINTERNET h : {o.request, o.connection, o.internet}) InternetCloseHandle(h);
  const std::vector<std::string> seen = server.requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(requestHeaders(seen[0]).find("Cookie:"), std::string::npos);
  EXPECT_NE(requestHeaders(seen[1]).find("\r\nCookie: store=1\r\n"), std::string::npos);
  EXPECT_EQ(requestHeaders(seen[2]).find("Cookie:"), std::string::npos);
}

// A hundred names, c0 to c99, ten per answer, every other one HttpOnly. The eleventh request must
// carry exactly c50 to c99, the newest fifty, so the oldest go and HttpOnly ones are still sent.
TEST_F(NetLayer, CookieStoreKeepsAHostsNewestFifty) {
  // Ten answers set ten new names each, as a counter page might on every tick.
  for (int answer = 0; answer < 10; ++answer) {
    std::string setCookies;
    for (int k = 0; k < 10; ++k) {
      setCookies += "Set-Cookie: c" + std::to_string(answer * 10 + k) + "=v; Path=/bound" +
                    (k % 2 == 0 ? "; HttpOnly" : "") + "\r\n";
    }
    server.enqueue({httpResponse("200 OK", "", setCookies)});
    const Opened o = openAndSend("/bound/page", INTERNET_FLAG_RELOAD);
    for (HINTERNET h : {o.request, o.connection, o.internet}) InternetCloseHandle(h);
  }
  const Opened o = openAndSend("/bound/page", INTERNET_FLAG_RELOAD);
  for (HINTERNET h : {o.request, o.connection, o.internet}) InternetCloseHandle(h);

  const std::string headers = requestHeaders(server.requests().back());
  const size_t at = headers.find("\r\nCookie: ");
  ASSERT_NE(at, std::string::npos) << headers;
  // at + 10 skips "\r\nCookie: ", which is 10 characters. Searching from at + 2 finds the CR LF
  // ending the Cookie line, not the one before it.
  std::string sent = headers.substr(at + 10, headers.find("\r\n", at + 2) - at - 10);
  std::set<std::string> names;
  // Splits "c50=v; c51=v; …" on "; " and keeps each name up to its '='. The last pair has no "; ",
  // so end is the string's size and the loop stops.
  for (size_t start = 0; start < sent.size();) {
    const size_t end = std::min(sent.find("; ", start), sent.size());
    names.insert(sent.substr(start, sent.find('=', start) - start));
    start = end + 2;
  }
  std::set<std::string> newest;
  for (int i = 50; i < 100; ++i) newest.insert(std::string("c").append(std::to_string(i)));
  EXPECT_EQ(names, newest);
}

TEST_F(NetLayer, RemovedCookiesLeaveRoomInTheBound) {
  // Fifty cookies, the ten newest removed again by an expiry in the past, then ten new: the fifty that
  // are left all stay, the oldest included.
  // Built by append: GCC 12's 32-bit build misreads "literal" + std::string&& as an overlapping copy.
  const auto cookie = [](int i, const char* rest) {
    return std::string("Set-Cookie: r").append(std::to_string(i)).append(rest);
  };
  std::string setCookies;
  for (int i = 0; i < 50; ++i) setCookies += cookie(i, "=v; Path=/room\r\n");
  std::string removals;
  for (int i = 40; i < 50; ++i) removals += cookie(i, "=; Path=/room; Expires=Thu, 01 Jan 1970 00:00:01 GMT\r\n");
  std::string newOnes;
  for (int i = 50; i < 60; ++i) newOnes += cookie(i, "=v; Path=/room\r\n");
  // Four requests: 50 sets, the removal of r40 to r49, ten new r50 to r59, then an empty answer.
  // The last request's Cookie line shows the store after all three changes.
  for (const std::string& lines : {setCookies, removals, newOnes, std::string()}) {
    server.enqueue({httpResponse("200 OK", "", lines)});
    const Opened o = openAndSend("/room/page", INTERNET_FLAG_RELOAD);
    for (HINTERNET h : {o.request, o.connection, o.internet}) InternetCloseHandle(h);
  }
  const std::string headers = requestHeaders(server.requests().back());
  std::set<std::string> names;
  // Each cookie name starts after a space, following "Cookie:" or "; ", and runs up to its '='.
  for (size_t at = headers.find(" r"); at != std::string::npos; at = headers.find(" r", at + 1)) {
    names.insert(headers.substr(at + 1, headers.find('=', at) - at - 1));
  }
  std::set<std::string> left;
  // Expected are r0 to r39 and r50 to r59, fifty names, with r0, the oldest, still present.
  for (int i = 0; i < 60; ++i) {
    if (i < 40 || i >= 50) left.insert(std::string("r").append(std::to_string(i)));
  }
  EXPECT_EQ(names, left) << headers;
}

}  // namespace
