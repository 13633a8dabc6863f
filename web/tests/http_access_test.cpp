/*
 * Drives httpAccess against a local TestHttpServer and checks three things: the raw requests the
 * server recorded, what the WinInet layer was asked to open (lastOpenedRequest), and what came
 * back in the body and HttpAccessArgs. The server's replies are set up before each call and its
 * recorded requests are read afterwards. Several tests reuse one server, so they look at
 * requests().back() or at the last two requests. SetUp gives the layer short timeouts before each
 * test, so failing connections end quickly; tests that expect no usable answer shorten them
 * further.
 */
#include "web/http_access.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/wininet.h"
#include "platform/wininet_testing.h"
#include "testing/test_http_server.h"

namespace {

// The Content-Type that httpAccess adds to extraHeaders on every request, GET included.
const std::string formType = "Content-Type: application/x-www-form-urlencoded";

class HttpAccess : public ::testing::Test {
 protected:
  // Runs before every test, so the timeouts changed inside one test do not carry over to the next.
  void SetUp() override { setInternetTimeouts({2000, 5, 5000}); }

  // The Host value the server receives: the loopback address with the server's port.
  std::string host() const { return "127.0.0.1:" + std::to_string(server.port()); }

  TestHttpServer server;
};

TEST_F(HttpAccess, PlainGetSendsTheDefaultHeaders) {
  server.reply("/page?q=1", {httpResponse("200 OK", "hello")});
  const std::string url = server.url("/page?q=1");
  HttpAccessArgs args;
  EXPECT_EQ(httpAccess(url, args), "hello");

  // The defaults added to an empty extraHeaders, in this order: Referer (the url itself), Accept,
  // Accept-Language and Content-Type. The whole text is written back into args.extraHeaders.
  const std::string headers = "Referer: " + url + "\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n" + formType;
  EXPECT_EQ(args.extraHeaders, headers);
  const std::vector<std::string> seen = server.requests();
  ASSERT_EQ(seen.size(), 1u);
  // User-Agent is sent by the layer itself, not as an extra header. The no-cache lines come after
  // the extra headers.
  EXPECT_EQ(seen[0], "GET /page?q=1 HTTP/1.1\r\nHost: " + host() + "\r\nUser-Agent: " + defaultUserAgent + "\r\n" +
                         headers + "\r\nPragma: no-cache\r\nCache-Control: no-cache\r\n\r\n");

  const InternetRequestRecord last = lastOpenedRequest();
  EXPECT_EQ(last.accessType, INTERNET_OPEN_TYPE_DIRECT);
  // A plain http url gets RELOAD, IGNORE_REDIRECT_TO_HTTPS and NEED_FILE. The https test below
  // swaps the middle flag for SECURE.
  EXPECT_EQ(last.flags, INTERNET_FLAG_RELOAD | INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS | INTERNET_FLAG_NEED_FILE);
  EXPECT_EQ(last.verb, "GET");
  EXPECT_EQ(last.version, "HTTP/1.1");
  EXPECT_EQ(last.objectName, "/page?q=1");
  EXPECT_EQ(last.port, server.port());

  EXPECT_EQ(args.rawHeaders, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\n");
  // scanResponseHeaders found no Location line, so location holds a copy of the whole header
  // block.
  EXPECT_EQ(args.location, args.rawHeaders);  // no Location line
  EXPECT_EQ(args.returnedCookies, "");
  // method 0 sends no body, so postBytes is not filled from postText.
  EXPECT_EQ(args.postBytes, "");

  // The url-only overload gives the same body as the call with arguments.
  EXPECT_EQ(httpAccess(url), "hello");
}

TEST_F(HttpAccess, HttpsFlagsAndPort) {
  // Shorter limits than SetUp's, because every request here fails in the TLS handshake against a
  // plain HTTP server.
  setInternetTimeouts({1000, 1, 2000});
  const std::string withPort = "https://" + host() + "/x";
  // The server only speaks plain HTTP, so the request fails and the empty body comes back.
  EXPECT_EQ(httpAccess(withPort), "");
  EXPECT_EQ(lastOpenedRequest().flags, INTERNET_FLAG_RELOAD | INTERNET_FLAG_SECURE | INTERNET_FLAG_NEED_FILE);
  EXPECT_EQ(lastOpenedRequest().port, server.port());
  // TLS hellos only (WinInet tries the handshake twice), never the request in the clear.
  ASSERT_FALSE(server.requests().empty());
  // 0x16 is the first byte of a TLS handshake record.
  for (const std::string& seen : server.requests()) EXPECT_EQ(seen[0], '\x16');

  // The scheme is matched without case, and an https url without a port is opened on 443.
  EXPECT_EQ(httpAccess("HTTPS://127.0.0.1/x"), "");
  EXPECT_EQ(lastOpenedRequest().flags, INTERNET_FLAG_RELOAD | INTERNET_FLAG_SECURE | INTERNET_FLAG_NEED_FILE);
  EXPECT_EQ(lastOpenedRequest().port, 443);
}

TEST_F(HttpAccess, UserAgentFromExtraHeaders) {
  struct Case {
    std::string extraHeaders, headersAfter;
  };
  const std::string url = server.url("/ua");
  // A User-Agent line in extraHeaders becomes the layer's agent and stays first among the extra
  // headers. Accept is added only when the caller gave none; Referer, Accept-Language and
  // Content-Type are always appended.
  const Case cases[] = {
      {"User-Agent: Agent/1.0\r\nAccept: text/html",
       "User-Agent: Agent/1.0\r\nAccept: text/html\r\nReferer: " + url + "\r\nAccept-Language: zh-cn\r\n" + formType},
      {"User-Agent: Agent/1.0",
       "User-Agent: Agent/1.0\r\nReferer: " + url + "\r\nAccept: */*\r\nAccept-Language: zh-cn\r\n" + formType},
  };
  for (const Case& c : cases) {
    HttpAccessArgs args;
    args.extraHeaders = c.extraHeaders;
    httpAccess(url, args);
    EXPECT_EQ(lastOpenedRequest().agent, "Agent/1.0");
    EXPECT_EQ(args.extraHeaders, c.headersAfter);
    const std::string sent = requestHeaders(server.requests().back());
    EXPECT_NE(sent.find("\r\n" + c.headersAfter + "\r\n"), std::string::npos) << sent;
    // The agent must be sent once, not both by the layer and again as an extra header.
    EXPECT_EQ(sent.find("User-Agent:"), sent.rfind("User-Agent:"));  // one agent line
  }
}

TEST_F(HttpAccess, MethodsAndBodies) {
  struct Case {
    int method;
    std::string postText, postBytes;
    std::string verb, body;
  };
  // method 1 is POST; method 2 stays GET yet still sends a body. A non-empty postBytes wins over
  // postText, NUL bytes included. method 0 sends neither.
  const Case cases[] = {
      {1, "a=1", "", "POST", "a=1"}, {1, "ignored", std::string("x\0y", 3), "POST", std::string("x\0y", 3)},
      {2, "q=2", "", "GET", "q=2"},  {1, "", "", "POST", ""},
      {0, "unsent", "", "GET", ""},
  };
  for (const Case& c : cases) {
    HttpAccessArgs args;
    args.method = c.method;
    args.postText = c.postText;
    args.postBytes = c.postBytes;
    httpAccess(server.url("/form"), args);
    const std::string raw = server.requests().back();
    EXPECT_EQ(requestLine(raw), c.verb + " /form HTTP/1.1");
    EXPECT_EQ(requestBody(raw), c.body);
    if (c.method != 0) {
      // Every non-zero method sends Content-Length, 0 for an empty POST, and postBytes ends up
      // holding the body that was sent.
      EXPECT_NE(raw.find("\r\nContent-Length: " + std::to_string(c.body.size()) + "\r\n"), std::string::npos) << raw;
      EXPECT_EQ(args.postBytes, c.body);
    }
    // One Content-Type line only: the request gains no second one for its body.
    EXPECT_EQ(raw.find(formType), raw.rfind(formType));  // only the routine's own Content-Type
  }
}

TEST_F(HttpAccess, CollectsSetCookieItems) {
  // The path keeps these cookies of the process's store away from other requests.
  server.reply("/collect/page",
               {httpResponse("200 OK", "", "Set-Cookie: sid=42; path=/collect\r\nSet-Cookie: lang=en\r\n")});
  HttpAccessArgs args;
  httpAccess(server.url("/collect/page"), args);
  // Store mode: each Set-Cookie line adds its item plus "; ". The expected text is what the
  // parsing gives for these two lines.
  EXPECT_EQ(args.returnedCookies, "sid=42; ; ");
  EXPECT_FALSE(args.cookies.has_value());
  // Without supplied cookies, the cookies field stays unset and the layer's own store is used: no
  // NO_COOKIES flag.
  EXPECT_EQ(lastOpenedRequest().flags & INTERNET_FLAG_NO_COOKIES, 0u);
}

TEST_F(HttpAccess, CookieModeMergesIntoTheSuppliedText) {
  server.reply("/jar", {httpResponse("200 OK", "", "Set-Cookie: sid=42; path=/\r\nSet-Cookie: c=deleted; path=/\r\n")});
  HttpAccessArgs args;
  args.cookies = "a=1; sid=1; c=3";
  httpAccess(server.url("/jar"), args);
  // The supplied text is sent unchanged as the Cookie header, and NO_COOKIES turns the layer's
  // store off.
  EXPECT_NE(server.requests().back().find("\r\nCookie: a=1; sid=1; c=3\r\n"), std::string::npos);
  EXPECT_EQ(lastOpenedRequest().flags & INTERNET_FLAG_NO_COOKIES, INTERNET_FLAG_NO_COOKIES);
  // The merge puts the response's items first and replaces sid's old value. It drops c, whose new
  // value is "deleted", and keeps a.
  EXPECT_EQ(args.cookies, "sid=42; a=1");
  // In cookie mode the returned items come back without spaces, unlike the store mode above.
  EXPECT_EQ(args.returnedCookies, "sid=42;c=deleted;");

  // A supplied empty text is still cookie mode, and nothing was stored by the request above.
  HttpAccessArgs empty;
  empty.cookies = "";
  httpAccess(server.url("/jar"), empty);
  // An empty supplied text sends no Cookie header, but the merge still yields the response's sid
  // alone.
  EXPECT_EQ(server.requests().back().find("Cookie:"), std::string::npos);
  EXPECT_EQ(empty.cookies, "sid=42");
  // A plain call after the cookie-mode requests still sends no Cookie, so nothing went into the
  // layer's store.
  httpAccess(server.url("/jar"));
  EXPECT_EQ(server.requests().back().find("Cookie:"), std::string::npos);
}

TEST_F(HttpAccess, FollowsA301WithTheLocationPlusThePath) {
  struct Case {
    std::string locationPath, followUpTarget;
  };
  // The follow-up target is the Location plus the original path. An empty Location path gives
  // "/a/b.php?x=1"; a Location ending in "/" gives the doubled slash.
  const Case cases[] = {
      {"", "/a/b.php?x=1"},
      {"/", "//a/b.php?x=1"},
  };
  for (const Case& c : cases) {
    server.enqueue({httpResponse("301 Moved Permanently", "", "Location: " + server.url(c.locationPath) + "\r\n")});
    server.enqueue({httpResponse("200 OK", "done")});
    HttpAccessArgs args;
    // noRedirect = 1 keeps the layer from following the 301, so httpAccess makes its own
    // follow-up.
    args.noRedirect = 1;
    EXPECT_EQ(httpAccess(server.url("/a/b.php?x=1"), args), "done");
    const std::vector<std::string> seen = server.requests();
    // Both cases share the server, so this case's pair is always the last two requests.
    ASSERT_EQ(seen.size() % 2, 0u);
    const std::string& first = seen[seen.size() - 2];
    const std::string& followUp = seen.back();
    EXPECT_EQ(requestLine(first), "GET /a/b.php?x=1 HTTP/1.1");
    EXPECT_EQ(requestLine(followUp), "GET " + c.followUpTarget + " HTTP/1.1");
    // The follow-up keeps the first call's headers, its Referer included.
    EXPECT_NE(followUp.find("\r\nReferer: " + server.url("/a/b.php?x=1") + "\r\n"), std::string::npos);
    // After the follow-up, the header block is that of the 200, which has no Location, so location
    // is again a copy of rawHeaders.
    EXPECT_EQ(args.location, args.rawHeaders);
    EXPECT_EQ(args.rawHeaders.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
  }
}

TEST_F(HttpAccess, EndlessMovesStopAfterTheBound) {
  server.reply("/loop", {httpResponse("301 Moved Permanently", "moved", "Location: " + server.url("") + "\r\n")});
  HttpAccessArgs args;
  args.noRedirect = 1;
  EXPECT_EQ(httpAccess(server.url("/loop"), args), "");
  // Location "" plus the path "/loop" leads back to "/loop", so each answer is another 301. One
  // request plus maxFollowUps follow-ups are made, then the empty body is returned instead of
  // "moved".
  EXPECT_EQ(server.requests().size(), size_t(1 + maxFollowUps));
}

TEST_F(HttpAccess, RelativeLocationLeadsNowhere) {
  server.reply("/old", {httpResponse("301 Moved Permanently", "", "Location: /new\r\n")});
  HttpAccessArgs args;
  args.noRedirect = 1;
  EXPECT_EQ(httpAccess(server.url("/old"), args), "");
  // A Location holding only a path makes no follow-up request.
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(HttpAccess, RedirectsByTheLayerAndByTheRoutine) {
  struct Case {
    std::string status;
    int noRedirect;
    size_t requests;
    std::string body;
  };
  const Case cases[] = {
      {"302 Found", 0, 2, "final"},              // the layer follows
      {"301 Moved Permanently", 0, 2, "final"},  // the layer follows; the routine sees the 200
      {"302 Found", 1, 1, "first"},              // not a 301: the routine does not follow
      {"301 Moved Permanently", 1, 2, "final"},  // the routine's own follow-up
  };
  for (const Case& c : cases) {
    // A fresh server for each case, so the request count covers this case alone.
    TestHttpServer local;
    // The routine's follow-up asks for Location + path: "/final" + "/start".
    local.reply("/start", {httpResponse(c.status, "first", "Location: " + local.url("/final") + "\r\n")});
    local.reply("/final", {httpResponse("200 OK", "final")});
    local.reply("/final/start", {httpResponse("200 OK", "final")});
    HttpAccessArgs args;
    args.noRedirect = c.noRedirect;
    EXPECT_EQ(httpAccess(local.url("/start"), args), c.body) << c.status << " " << c.noRedirect;
    EXPECT_EQ(local.requests().size(), c.requests) << c.status << " " << c.noRedirect;
  }
}

TEST_F(HttpAccess, StatusMarkerDecidesTheFollowUp) {
  // Only an "HTTP/1.1 301" status line, in any letter case, starts the follow-up. Any other line
  // returns the first answer's one-byte body "m".
  const std::pair<std::string, bool> cases[] = {
      {"HTTP/1.1 301 Moved Permanently", true},
      {"HTTP/1.1 301 moved permanently", true},  // the markers are compared without case
      {"HTTP/1.0 301 Moved Permanently", false},
      {"HTTP/1.1 302 Moved Temporarily", false},
  };
  // The follow-up asks for "/next" plus the path "/s".
  server.reply("/next/s", {httpResponse("200 OK", "followed")});
  for (const auto& [statusLine, followed] : cases) {
    server.reply("/s", {statusLine + "\r\nLocation: " + server.url("/next") + "\r\nContent-Length: 1\r\n\r\nm"});
    HttpAccessArgs args;
    args.noRedirect = 1;
    EXPECT_EQ(httpAccess(server.url("/s"), args), followed ? "followed" : "m") << statusLine;
  }
}

TEST_F(HttpAccess, CharsetMarkerInTheFirst499BytesOrTheHeaders) {
  const std::string utf8 = "\xE4\xB8\xAD\xE6\x96\x87";  // 中文
  const std::string gbk = "\xD6\xD0\xCE\xC4";
  struct Case {
    int markerAt;
    std::string headers;
    bool converted;
  };
  // markerAt is the 1-based byte where "charset=utf-8" starts in the body: 499 is below 500, 500
  // is not. In the headers only the lower-case spelling triggers the conversion.
  const Case cases[] = {
      {499, "", true},
      {500, "", false},
      {500, "Content-Type: text/html; charset=utf-8\r\n", true},
      {500, "Content-Type: text/html; charset=UTF-8\r\n", false},
  };
  for (const Case& c : cases) {
    // For markerAt 499 the body is the 6 UTF-8 bytes, 492 "x" and the marker, which starts at byte
    // 499. Only the leading 6 bytes change when converted.
    const std::string rest = std::string(size_t(c.markerAt - 1) - utf8.size(), 'x') + "charset=utf-8";
    server.reply("/cs", {httpResponse("200 OK", utf8 + rest, c.headers)});
    EXPECT_EQ(httpAccess(server.url("/cs")), (c.converted ? gbk : utf8) + rest) << c.markerAt << " " << c.headers;
  }
}

TEST_F(HttpAccess, ThroughAProxy) {
  // The server stands in for the proxy; the target itself is never contacted.
  const std::string url = "http://127.0.0.1:1/p?q=1";
  // The reply is keyed by the absolute url, because a proxy receives the full url as the request
  // target.
  server.reply(url, {httpResponse("200 OK", "via proxy")});
  HttpAccessArgs args;
  args.proxy = host();
  EXPECT_EQ(httpAccess(url, args), "via proxy");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(requestLine(server.requests()[0]), "GET " + url + " HTTP/1.1");
  EXPECT_EQ(lastOpenedRequest().accessType, INTERNET_OPEN_TYPE_PROXY);
  EXPECT_EQ(lastOpenedRequest().proxy, "http=" + host());

  // A supplied empty proxy names no address: the request goes direct.
  server.reply("/direct", {httpResponse("200 OK", "direct")});
  HttpAccessArgs empty;
  empty.proxy = "";
  EXPECT_EQ(httpAccess(server.url("/direct"), empty), "direct");
  // The proxy text is still built as "http=" followed by the empty value.
  EXPECT_EQ(lastOpenedRequest().proxy, "http=");
}

TEST_F(HttpAccess, ServerClosingEarly) {
  // "/cut" promises 100 bytes and sends 5; "/halfhead" stops inside a header name.
  server.reply("/cut", {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nshort"});
  server.reply("/nothing", {"HTTP/1.1 200 OK\r\n", 0, false, 0});
  server.reply("/halfhead", {"HTTP/1.1 200 OK\r\nContent-Le"});

  HttpAccessArgs cut;
  // A cut body still returns the bytes that arrived, with the complete header block.
  EXPECT_EQ(httpAccess(server.url("/cut"), cut), "short");
  EXPECT_EQ(cut.rawHeaders, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
  for (const std::string path : {"/nothing", "/halfhead"}) {
    HttpAccessArgs args;
    EXPECT_EQ(httpAccess(server.url(path), args), "") << path;
#ifdef _WIN32
    // WinInet (under Wine) may take a head that ends with the connection for a whole one, without the
    // cut line; the layer cannot tell them apart.
    const std::string head = args.rawHeaders.empty() ? "" : "HTTP/1.1 200 OK\r\n\r\n";
#else
    const std::string head;
#endif
    EXPECT_EQ(args.rawHeaders, head) << path;
    EXPECT_EQ(args.location, head) << path;
  }
}

TEST_F(HttpAccess, ServerThatNeverAnswersIsBoundedByTheLayer) {
  setInternetTimeouts({1000, 30, 500});
  server.reply("/silent", {"", 0, true});
  const auto start = std::chrono::steady_clock::now();
  HttpAccessArgs args;
  EXPECT_EQ(httpAccess(server.url("/silent"), args), "");
  // The layer's shortened timeouts end the call well within 5 seconds, with no retry and no
  // headers.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(args.rawHeaders, "");
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(HttpAccess, LargeBodyAndLongHeaders) {
  // A 3 MiB body (3 << 20 bytes) of values i * 131 mod 251, NUL bytes included. It must come back
  // byte for byte, not cut at a NUL.
  std::string body(3 << 20, '\0');
  for (size_t i = 0; i < body.size(); ++i) body[i] = char(i * 131 % 251);
  // Long, but within the 4096 bytes a line that WinInet under Wine keeps (it cuts longer ones).
  const std::string longLine = "X-Long: " + std::string(4000, 'a');
  server.reply("/big", {httpResponse("200 OK", body, longLine + "\r\nLocation: http://elsewhere.invalid/x\r\n")});
  HttpAccessArgs args;
  EXPECT_EQ(httpAccess(server.url("/big"), args), body);
  EXPECT_NE(args.rawHeaders.find("\r\n" + longLine + "\r\n"), std::string::npos);
  EXPECT_EQ(args.rawHeaders.substr(args.rawHeaders.size() - 4), "\r\n\r\n");
  // A Location line is reported in location even when the status is not a 301.
  EXPECT_EQ(args.location, "http://elsewhere.invalid/x");
}

TEST_F(HttpAccess, RunsOnWorkerThreads) {
  server.reply("/t", {httpResponse("200 OK", "ok", "Set-Cookie: t=1; Path=/t\r\n")});
  std::vector<std::string> results(4);
  std::vector<std::thread> workers;
  for (std::string& result : results) {
    // Four threads each make five calls, 20 requests in all. The Set-Cookie reply goes into the
    // layer's store from every thread.
    workers.emplace_back([&] {
      for (int i = 0; i < 5; ++i) result += httpAccess(server.url("/t"));
    });
  }
  for (std::thread& worker : workers) worker.join();
  for (const std::string& result : results) EXPECT_EQ(result, "okokokokok");
  EXPECT_EQ(server.requests().size(), 20u);
}

}  // namespace
