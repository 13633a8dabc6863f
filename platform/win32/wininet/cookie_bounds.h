#pragma once
// Bounds on the process's WinInet cookie store, the same as the curl backend keeps: at most 50 cookies a
// domain and 3000 in all, the longest held going first. WinInet under Wine keeps every cookie a site
// sets, so a site that sets new names on every request would make the store, and every request's
// Cookie line, grow for ever. The layer knows the cookies from the responses it reads; one set before
// this process started (WinInet keeps those with an expiry on disk) is not counted.
#include <cstdint>
#include <string>

// Takes note of the cookies that the response (its raw headers) to the request for objectName on host
// set or removed, and has WinInet forget the longest held beyond the bounds.
void boundCookies(const std::string& host, const std::string& objectName, const std::string& rawHeaders);
