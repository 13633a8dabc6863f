// The console and the environment of quorlin-cipher on Windows: what the user types reaches scrypt as
// UTF-8, as on Linux.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "cipher/cli/cli_input.h"
#include "cipher/cli/cli_passphrase.h"

namespace {

// Converts size UTF-16 units to UTF-8 in two calls: the first, with no buffer, returns the byte
// count, and the second fills a string of that length; an empty or failed conversion (bytes ≤ 0)
// gives an empty string.
std::string utf8Of(const wchar_t* text, int size) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
  std::string out(size_t(bytes > 0 ? bytes : 0), '\0');
  if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, text, size, out.data(), bytes, nullptr, nullptr);
  return out;
}

}  // namespace

// The name is widened byte by byte, which keeps ASCII names as they are; the value is read as
// UTF-16 and returned as UTF-8, so characters outside the ANSI code page come through.
std::optional<std::string> environmentText(const char* name) {
  std::wstring wideName(name, name + std::strlen(name));
  const wchar_t* value = _wgetenv(wideName.c_str());
  if (!value) return std::nullopt;
  return utf8Of(value, int(std::wcslen(value)));
}

// Opens the console itself rather than the standard handles, so the prompt reaches the user even
// when standard input or output is redirected.
bool promptOnTerminal(const char* prompt, std::string& line) {
  const HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr);
  if (input == INVALID_HANDLE_VALUE) return false;
  const HANDLE output = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  DWORD mode = 0;
  const bool console = GetConsoleMode(input, &mode);
  // Line input makes ReadConsoleW return once Enter is pressed; echo off hides the passphrase as
  // it is typed.
  if (console) SetConsoleMode(input, (mode | ENABLE_LINE_INPUT) & ~DWORD(ENABLE_ECHO_INPUT));
  DWORD done = 0;
  if (output != INVALID_HANDLE_VALUE) WriteConsoleA(output, prompt, DWORD(std::strlen(prompt)), &done, nullptr);
  std::wstring typed;
  wchar_t buffer[256];
  // When input is not a console, nothing is read and false is returned.
  bool ok = console;
  while (ok) {
    DWORD read = 0;
    if (!ReadConsoleW(input, buffer, 256, &read, nullptr) || read == 0) break;
    typed.append(buffer, read);
    // Reads up to 256 units at a time until a newline arrives or more than firstLineLimit units
    // are in.
    if (typed.find(L'\n') != std::wstring::npos || typed.size() > firstLineLimit) break;
  }
  if (console) SetConsoleMode(input, mode);
  if (output != INVALID_HANDLE_VALUE) {
    // With echo off, the Enter was not shown, so the line is ended here.
    WriteConsoleA(output, "\r\n", 2, &done, nullptr);
    CloseHandle(output);
  }
  CloseHandle(input);
  // Cuts at the first CR or LF, dropping the "\r\n" that line input ends with: "abc\r\n" becomes
  // "abc".
  const size_t end = typed.find_first_of(L"\r\n");
  if (end != std::wstring::npos) typed.resize(end);
  line = utf8Of(typed.data(), int(typed.size()));
  return ok;
}
