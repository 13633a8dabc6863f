/*
 * Converts between GBK bytes and UTF-16 with code page 936 named outright. Each direction makes
 * two system calls: the first measures the result, the second fills it.
 */
#include "platform/win32/codepages/wide.h"

#include <windows.h>

std::wstring gbkToWide(std::string_view gbk) {
  if (gbk.empty()) return {};
  const int units = MultiByteToWideChar(936, 0, gbk.data(), int(gbk.size()), nullptr, 0);
  // A failed measuring call leaves units at 0, so the result is then empty.
  std::wstring wide(size_t(units), L'\0');
  if (units > 0) MultiByteToWideChar(936, 0, gbk.data(), int(gbk.size()), wide.data(), units);
  return wide;
}

std::string wideToGbk(std::wstring_view wide, bool* lossy) {
  if (lossy != nullptr) *lossy = false;
  if (wide.empty()) return {};
  BOOL defaulted = FALSE;
  const int size = WideCharToMultiByte(936, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, &defaulted);
  std::string gbk(size_t(size), '\0');
  if (size > 0) WideCharToMultiByte(936, 0, wide.data(), int(wide.size()), gbk.data(), size, nullptr, &defaulted);
  if (lossy != nullptr) *lossy = defaulted != FALSE;
  return gbk;
}
