// A tool of the build machine: prints the GBK codec's tables, as iconv builds them there
// (platform/iconv), as the C++ source of gbkCodecTables() for the Windows build.
#include <cstdio>

#include "platform/gbk_codec.h"

namespace {

template <typename T, size_t n>
void printArray(const T (&values)[n]) {
  std::printf("{");
  for (size_t i = 0; i < n; ++i) std::printf("%s%lu,", i % 16 == 0 ? "\n" : "", static_cast<unsigned long>(values[i]));
  std::printf("},\n");
}

}  // namespace

int main() {
  const GbkCodecTables& t = gbkCodecTables();
  if (t.pairChar[0xD6D0] != 0x4E2D) return 1;  // no code page 936 here
  std::printf("// Made by gbk_tables_source from iconv's code page 936 and GB18030. Do not edit.\n");
  std::printf("#include \"platform/gbk_codec.h\"\n\nnamespace {\n\nconst GbkCodecTables tables = {\n");
  printArray(t.pairChar);
  printArray(t.fourChar);
  printArray(t.charBytes);
  std::printf("};\n\n}  // namespace\n\nconst GbkCodecTables& gbkCodecTables() { return tables; }\n");
  return std::ferror(stdout) ? 1 : 0;
}
