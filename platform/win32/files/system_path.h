#pragma once
// A GBK path as the W file calls take it. A path too long for the classic limit (MAX_PATH, less
// room for a file name in a folder) becomes its full "\\?\" form, which the calls take up to 32,767
// characters whatever the system's long-path setting; shorter paths pass as they are, so that the
// system reads them as before (relative names, device names such as NUL).
#include <string>
#include <string_view>

std::wstring systemPath(std::string_view gbkPath);
