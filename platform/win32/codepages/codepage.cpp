#include "platform/codepage.h"

// codepage.h's names for the code pages are constants; windows.h's are macros of the same values.
#include <windows.h>

#include <cstring>

namespace {

bool known(unsigned codePage) { return codePage == CP_UTF8 || codePage == CP_GBK; }

// UTF-16 as the system's calls type it.
const wchar_t* asWide(const char16_t* units) { return reinterpret_cast<const wchar_t*>(units); }
wchar_t* asWide(char16_t* units) { return reinterpret_cast<wchar_t*>(units); }

}  // namespace

std::u16string codePageToWide(unsigned codePage, std::string_view bytes) {
  if (!known(codePage) || bytes.empty()) return {};
  const int units =
      ::MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), static_cast<wchar_t*>(nullptr), 0);
  std::u16string wide(size_t(units), u'\0');
  if (units > 0) ::MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), asWide(wide.data()), units);
  return wide;
}

std::string wideToCodePage(unsigned codePage, std::u16string_view wide, const char* defaultChar, bool* usedDefault) {
  if (usedDefault != nullptr) *usedDefault = false;
  if (!known(codePage) || wide.empty()) return {};
  // UTF-8 encodes every character: the system refuses a default character there.
  if (codePage == CP_UTF8) {
    defaultChar = nullptr;
    usedDefault = nullptr;
  }
  const int size =
      WideCharToMultiByte(codePage, 0, wide.data(), int(wide.size()), nullptr, 0, defaultChar, usedDefault);
  std::string bytes(size_t(size), '\0');
  if (size > 0)
    WideCharToMultiByte(codePage, 0, wide.data(), int(wide.size()), bytes.data(), size, defaultChar, usedDefault);
  return bytes;
}

// The system's calls take no flags from us: codepage.h's flags have no effect, and the system refuses
// some of them for UTF-8.
int MultiByteToWideChar(unsigned codePage, uint32_t, const char* multiByte, int byteCount, char16_t* wide,
                        int wideCapacity) {
  if (multiByte == nullptr || byteCount == 0 || byteCount < -1 || wideCapacity < 0 || !known(codePage)) return 0;
  if (wideCapacity > 0 && wide == nullptr) return 0;
  return ::MultiByteToWideChar(codePage, 0, multiByte, byteCount, asWide(wide), wideCapacity);
}

int WideCharToMultiByte(unsigned codePage, uint32_t, const char16_t* wide, int wideCount, char* multiByte,
                        int byteCapacity, const char* defaultChar, bool* usedDefault) {
  if (wide == nullptr || wideCount == 0 || wideCount < -1 || byteCapacity < 0 || !known(codePage)) return 0;
  if (byteCapacity > 0 && multiByte == nullptr) return 0;
  // Windows refuses a default character for UTF-8, which encodes every character; Wine ignores it.
  if (codePage == CP_UTF8 && (defaultChar != nullptr || usedDefault != nullptr)) return 0;
  BOOL defaulted = FALSE;
  // No best fit ("a" for U+00AA): a character 936 lacks takes the default character, as codepage.h says.
  const DWORD noBestFit = codePage == CP_GBK ? WC_NO_BEST_FIT_CHARS : 0;
  const int result = ::WideCharToMultiByte(codePage, noBestFit, asWide(wide), wideCount, multiByte, byteCapacity,
                                           defaultChar, usedDefault != nullptr ? &defaulted : nullptr);
  if (usedDefault != nullptr) *usedDefault = defaulted != FALSE;
  return result;
}
