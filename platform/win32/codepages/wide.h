#pragma once
// The edge between the program's GBK texts and the W functions of Win32: code page 936 both ways,
// explicitly, whatever the system's ANSI code page is. wchar_t is UTF-16 here.
#include <string>
#include <string_view>

std::wstring gbkToWide(std::string_view gbk);
// A character that code page 936 lacks becomes "?", and sets *lossy when given.
std::string wideToGbk(std::wstring_view wide, bool* lossy = nullptr);
