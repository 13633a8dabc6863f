#include "platform/win32/wininet/cookie_bounds.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "base/ascii.h"
#include "platform/win32/wininet/wininet_transfer.h"
#include "platform/wininet_request.h"

namespace {

constexpr size_t cookiesPerDomain = 50;
constexpr size_t cookiesInAll = 3000;

// What tells one cookie from another in the store.
struct StoredCookie {
  std::string name, path;
  bool domainWide = false;  // set with a Domain attribute
  bool httpOnly = false;
  bool operator==(const StoredCookie& other) const { return name == other.name && path == other.path; }
};

std::mutex storeLock;
// Each domain's cookies in the order they were first set.
std::map<std::string, std::deque<StoredCookie>> byDomain;
size_t total = 0;

std::string lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), lowerAscii);
  return text;
}

std::string trimmed(const std::string& text) {
  const size_t from = text.find_first_not_of(' ');
  if (from == std::string::npos) return {};
  return text.substr(from, text.find_last_not_of(' ') + 1 - from);
}

// The path a cookie without a Path attribute gets: the request's up to its last "/".
std::string defaultPath(const std::string& objectName) {
  const std::string path = objectName.substr(0, objectName.find('?'));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? "/" : path.substr(0, slash);
}

struct SetCookie {
  std::string domain;
  StoredCookie cookie;
  bool removes = false;  // an expiry in the past or a Max-Age of 0 or less
};

// One Set-Cookie value: name=value, then attributes separated by ";".
SetCookie parseSetCookie(const std::string& value, const std::string& host, const std::string& objectName) {
  SetCookie parsed;
  parsed.domain = lowered(host);
  parsed.cookie.path = defaultPath(objectName);
  size_t start = 0;
  for (bool first = true; start <= value.size(); first = false) {
    const size_t end = std::min(value.find(';', start), value.size());
    const std::string item = trimmed(value.substr(start, end - start));
    start = end + 1;
    const size_t equals = item.find('=');
    if (first) {
      parsed.cookie.name = trimmed(item.substr(0, equals));
      continue;
    }
    const std::string key = lowered(trimmed(item.substr(0, equals)));
    const std::string attribute = equals == std::string::npos ? "" : trimmed(item.substr(equals + 1));
    if (key == "path" && !attribute.empty() && attribute[0] == '/') parsed.cookie.path = attribute;
    if (key == "domain" && !attribute.empty()) {
      parsed.domain = lowered(attribute[0] == '.' ? attribute.substr(1) : attribute);
      parsed.cookie.domainWide = true;
    }
    if (key == "httponly") parsed.cookie.httpOnly = true;
    if (key == "max-age" && std::atol(attribute.c_str()) <= 0) parsed.removes = true;
    if (key == "expires" && isPastDate(attribute)) parsed.removes = true;
  }
  return parsed;
}

// Notes one Set-Cookie; a cookie set again keeps its place. Under storeLock.
void note(const SetCookie& set) {
  std::deque<StoredCookie>& cookies = byDomain[set.domain];
  const auto found = std::find(cookies.begin(), cookies.end(), set.cookie);
  if (set.removes) {
    if (found != cookies.end()) {
      cookies.erase(found);
      --total;
    }
  } else if (found == cookies.end()) {
    cookies.push_back(set.cookie);
    ++total;
  }
}

// The longest held cookies beyond the bounds, taken out of the notes. Under storeLock.
std::vector<std::pair<std::string, StoredCookie>> takeExcess() {
  std::vector<std::pair<std::string, StoredCookie>> excess;
  for (auto& [domain, cookies] : byDomain) {
    for (; cookies.size() > cookiesPerDomain; --total) {
      excess.emplace_back(domain, cookies.front());
      cookies.pop_front();
    }
  }
  for (; total > cookiesInAll; --total) {
    auto& [domain, cookies] = *std::max_element(byDomain.begin(), byDomain.end(), [](const auto& a, const auto& b) {
      return a.second.size() < b.second.size();
    });
    excess.emplace_back(domain, cookies.front());
    cookies.pop_front();
  }
  return excess;
}

}  // namespace

void boundCookies(const std::string& host, const std::string& objectName, const std::string& rawHeaders) {
  std::vector<std::pair<std::string, StoredCookie>> excess;
  {
    const std::lock_guard lock(storeLock);
    for (const std::string& line : headerLines(rawHeaders)) {
      if (!namesHeader({line}, "Set-Cookie")) continue;
      note(parseSetCookie(line.substr(11), host, objectName));
    }
    excess = takeExcess();
  }
  for (const auto& [domain, cookie] : excess) {
    forgetCookie(domain, cookie.name, cookie.path, cookie.domainWide, cookie.httpOnly);
  }
}
