#pragma once
// What a request of the WinInet-shaped layer (platform/wininet.h) puts on the wire, whichever backend
// sends it: the object name as sent, the proxy the list names, and the caller's header lines.
#include <string>
#include <vector>

// The text with control, space and non-ASCII bytes percent-encoded.
std::string percentEncodeUnsafe(const std::string& text);
// The object name so encoded, with a "/" before it when it has none.
std::string encodeObjectName(const std::string& objectName);
// The proxy address the list names for scheme ("http" or "https"); empty for a direct connection.
std::string proxyFor(const std::string& proxyList, const std::string& scheme);
// The non-empty lines of a header text, whose lines end in "\r\n" (or "\n").
std::vector<std::string> headerLines(const std::string& headers);
// Whether one of the lines is a header called name (without regard to case).
bool namesHeader(const std::vector<std::string>& lines, const std::string& name);
// Whether text starts with prefix, without regard to ASCII case.
bool startsWithNoCase(const std::string& text, const std::string& prefix);
