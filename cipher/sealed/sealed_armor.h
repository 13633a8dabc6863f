#pragma once
// age's ASCII armour: strict PEM with the label "AGE ENCRYPTED FILE", padded base64 in lines of 64
// characters, the last one shorter. Read strictly (canonical base64, LF or CR LF line ends, only
// whitespace after the end line), written with LF.
#include <cstddef>
#include <string>
#include <string_view>

namespace sealed {

inline constexpr std::string_view armorBegin = "-----BEGIN AGE ENCRYPTED FILE-----";
inline constexpr std::string_view armorEnd = "-----END AGE ENCRYPTED FILE-----";

class ArmorWriter {
 public:
  // The first line.
  void start(std::string& out);
  void write(std::string_view bytes, std::string& out);
  // The rest of the bytes, padded, and the end line.
  void finish(std::string& out);

 private:
  // Whole groups of 3 bytes as base64, broken into lines.
  void emit(std::string_view groups, std::string& out);

  std::string carry_;  // up to 2 bytes not yet a whole group of 3
  size_t column_ = 0;
};

class ArmorReader {
 public:
  // Appends the bytes the next armoured text stands for; false once the armour is broken.
  bool write(std::string_view text, std::string& bytes);
  // Whether the armour ended properly.
  bool finish(std::string& bytes);

 private:
  bool line(std::string_view text, std::string& bytes);

  enum class Stage { begin, body, end, after } stage_ = Stage::begin;
  std::string line_;
};

}  // namespace sealed
