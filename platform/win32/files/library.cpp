#include "platform/library.h"

#include <windows.h>

#include <map>

#include "platform/disk.h"
#include "platform/win32/codepages/wide.h"

namespace {

// The system's message for an error code, in GBK, without its line break.
std::string systemMessage(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message(text, length);
  LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
    message.pop_back();
  return "error " + std::to_string(error) + (message.empty() ? "" : ": " + wideToGbk(message));
}

}  // namespace

void* libraryFunction(const std::string& library, const std::string& function, std::string* error) {
  static std::map<std::string, HMODULE> loaded;  // stays loaded until the program ends
  HMODULE& module = loaded[library];
  if (!module) {
    // By full path first, so that nothing of the system's search order comes before the run
    // directory's copy.
    const std::string local = runDirectory() + "\\" + library;
    module = LoadLibraryW(gbkToWide(local).c_str());
    if (!module) {
      // The run directory's copy tells more about what went wrong than the system's search does.
      const std::string localError = local + ": " + systemMessage(GetLastError());
      module = LoadLibraryW(gbkToWide(library).c_str());
      if (!module) {
        if (error) *error = localError;
        return nullptr;
      }
    }
  }
  void* address = reinterpret_cast<void*>(GetProcAddress(module, function.c_str()));
  if (!address && error) *error = library + ": " + function + " not found";
  return address;
}
