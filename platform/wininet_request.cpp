/*
 * Turns a request's stored settings into what goes on the wire. splitAny breaks proxy lists and
 * header text into non-empty pieces, proxyFor picks the list's entry for a scheme,
 * encodeObjectName percent-encodes the path, and namesHeader tells whether the caller supplied a
 * given header.
 */
#include "platform/wininet_request.h"

#include <algorithm>

#include "base/ascii.h"

namespace {

// Runs of separators yield no empty items, and the loop goes up to text.size() so a last item with
// no separator after it is kept: "a;;b;" gives "a" and "b".
std::vector<std::string> splitAny(const std::string& text, const char* separators) {
  std::vector<std::string> items;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find_first_of(separators, start), text.size());
    if (end > start) items.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return items;
}

}  // namespace

bool startsWithNoCase(const std::string& text, const std::string& prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (lowerAscii(text[i]) != lowerAscii(prefix[i])) return false;
  }
  return true;
}

std::string percentEncodeUnsafe(const std::string& text) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    // Space and DEL count as unsafe, but "%" is not encoded, so escapes already in the text pass
    // through: "a b%2F" becomes "a%20b%2F".
    if (b <= 0x20 || b >= 0x7F) {
      out += '%';
      out += hex[b >> 4];
      out += hex[b & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

std::string encodeObjectName(const std::string& objectName) {
  std::string encoded = percentEncodeUnsafe(objectName);
  // An empty name becomes "/".
  if (encoded.empty() || encoded[0] != '/') encoded.insert(0, 1, '/');
  return encoded;
}

std::string proxyFor(const std::string& proxyList, const std::string& scheme) {
  for (const std::string& entry : splitAny(proxyList, " ;")) {
    const size_t equals = entry.find('=');
    // The first entry without "=" serves every scheme, even ahead of a later scheme entry: with
    // "p:1 https=q:2" and "https", the result is "p:1". An entry like "https=" yields an empty
    // address, which means a direct connection.
    if (equals == std::string::npos) return entry;
    if (entry.compare(0, equals, scheme) == 0) return entry.substr(equals + 1);
  }
  return {};
}

std::vector<std::string> headerLines(const std::string& headers) { return splitAny(headers, "\r\n"); }

bool namesHeader(const std::vector<std::string>& lines, const std::string& name) {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    return startsWithNoCase(line, name) && line.size() > name.size() && line[name.size()] == ':';
  });
}
