#pragma once
// One exchange of the WinInet-shaped layer over the system's WinInet, shared by HttpSendRequestA and the
// runtime's HTTP GET.
#include <string>

#include "platform/internet_handle.h"

// Sends request (its target, verb, version, flags and cap) with the header lines in headerText and,
// when withBody, body; follows redirects unless the flags keep them, and keeps the final response in
// request. True when a response's headers arrived in full. bodyWhole tells whether the body came as
// long as the response said and within the time limits.
bool runExchange(InternetHandle& request, const std::string& headerText, const std::string& body, bool withBody,
                 bool& bodyWhole);
