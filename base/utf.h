#pragma once
// UTF-8 and UTF-16, one character at a time: the pieces that the text bridge and the code-page
// conversions share, and the rule that tells a text read as UTF-8 (encodingOf). Writers put a character
// at a pointer into room made ahead and return the end, as a string's append per character costs
// several times as much.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

// What a reader gives for bytes that start no character.
inline constexpr char32_t noCharacter = 0xFFFFFFFF;

constexpr bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
constexpr bool isHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool isLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The character of a high and a low surrogate.
constexpr char32_t fromSurrogates(char16_t high, char16_t low) {
  return 0x10000 + (char32_t(high - 0xD800) << 10) + (low - 0xDC00);
}

// Reads the UTF-8 character at the front of p, where left bytes (at least one) are: returns its length
// and sets c. Bytes that begin no well-formed sequence (overlong forms, surrogates and code points past
// U+10FFFF are none) set c to noCharacter, and the length is that of the longest start of a sequence
// there (Unicode's maximal subpart), at least 1. With more, bytes to come may still complete a
// sequence that left cuts: then 0.
inline size_t readUtf8(const unsigned char* p, size_t left, bool more, char32_t& c) {
  const unsigned char b = p[0];
  c = noCharacter;
  size_t length = 1;
  unsigned char low = 0x80;  // the second byte's range; the others take 80 to BF
  unsigned char high = 0xBF;
  if (b < 0x80) {
    c = b;
    return 1;
  } else if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return 1;
  }
  char32_t code = b & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    if (k == left) return more ? 0 : k;
    if (p[k] < (k == 1 ? low : 0x80) || p[k] > (k == 1 ? high : 0xBF)) return k;
    code = code << 6 | (p[k] & 0x3F);
  }
  c = code;
  return length;
}

// Writes c, a Unicode scalar value, as one to four bytes.
inline char* putUtf8(char32_t c, char* o) {
  if (c < 0x80) {
    *o++ = char(c);
  } else if (c < 0x800) {
    *o++ = char(0xC0 | c >> 6);
    *o++ = char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *o++ = char(0xE0 | c >> 12);
    *o++ = char(0x80 | (c >> 6 & 0x3F));
    *o++ = char(0x80 | (c & 0x3F));
  } else {
    *o++ = char(0xF0 | c >> 18);
    *o++ = char(0x80 | (c >> 12 & 0x3F));
    *o++ = char(0x80 | (c >> 6 & 0x3F));
    *o++ = char(0x80 | (c & 0x3F));
  }
  return o;
}

// Writes c as one code unit, or as a surrogate pair past U+FFFF.
inline char16_t* putUtf16(char32_t c, char16_t* o) {
  if (c < 0x10000) {
    *o++ = char16_t(c);
  } else {
    *o++ = char16_t(0xD800 + ((c - 0x10000) >> 10));
    *o++ = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
  }
  return o;
}

// UTF-16 code units as UTF-16LE bytes: two a unit, the low byte first.
inline std::string utf16LeBytes(std::u16string_view text) {
  std::string bytes(2 * text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    bytes[2 * i] = char(text[i] & 0xFF);
    bytes[2 * i + 1] = char(text[i] >> 8);
  }
  return bytes;
}

// How a text's bytes stand for its characters: GBK (code page 936), the program's own encoding, or
// UTF-8, with or without the byte-order mark at its start.
enum class TextEncoding { gbk, utf8, utf8WithBom };

inline constexpr std::string_view utf8ByteOrderMark = "\xEF\xBB\xBF";

// Checks bytes against the UTF-8 rule of encodingOf, from the start of a character: false at the first
// byte that begins no well-formed sequence (overlong forms, surrogates and code points past U+10FFFF
// begin none). Else true, with used the bytes checked, which are all of them but, with more, a last
// sequence that bytes to come may still complete; beyondAscii is set when a character beyond ASCII is
// among them.
inline bool scanUtf8(std::string_view bytes, bool more, size_t& used, bool& beyondAscii) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = 0;
  while (i < n) {
    // ASCII eight bytes at a time: a long English text or source file costs about a memory scan.
    if (n - i >= 8) {
      uint64_t eight;
      std::memcpy(&eight, p + i, 8);
      if ((eight & 0x8080808080808080u) == 0) {
        i += 8;
        continue;
      }
    }
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    char32_t c;
    const size_t length = readUtf8(p + i, n - i, more, c);
    if (length == 0) break;
    if (c == noCharacter) return false;
    beyondAscii = true;
    i += length;
  }
  used = i;
  return true;
}

// The encoding that bytes read from a file are taken in: UTF-8 with its mark when they start with the
// byte-order mark; UTF-8 when they are well-formed UTF-8 (no overlong form, no surrogate, nothing past
// U+10FFFF, no sequence cut at the end) and hold at least one character beyond ASCII; else GBK. Plain
// ASCII is GBK, as it reads the same either way.
inline TextEncoding encodingOf(std::string_view bytes) {
  if (bytes.starts_with(utf8ByteOrderMark)) return TextEncoding::utf8WithBom;
  size_t used = 0;
  bool beyondAscii = false;
  return scanUtf8(bytes, false, used, beyondAscii) && beyondAscii ? TextEncoding::utf8 : TextEncoding::gbk;
}

// encodingOf's rule over bytes that come in pieces, for a text too long to hold: feed the pieces in
// order, then ask encodingOfScan with atEnd. Before the end it tells what is known already: the mark
// and a byte that is not UTF-8 decide at once.
struct EncodingScan {
  std::string head;  // the first bytes, until they show whether the mark is there
  std::string cut;   // a last sequence that the piece before cut
  bool bom = false;
  bool invalid = false;
  bool beyondAscii = false;
};

inline void feedEncodingScan(EncodingScan& scan, std::string_view bytes) {
  if (scan.bom || scan.invalid || bytes.empty()) return;
  if (scan.head.size() < utf8ByteOrderMark.size()) {
    scan.head += bytes.substr(0, utf8ByteOrderMark.size() - scan.head.size());
    if (scan.head == utf8ByteOrderMark) {
      scan.bom = true;
      return;
    }
  }
  size_t used = 0;
  if (!scan.cut.empty()) {
    // At most three bytes wait; with the next three they make a whole sequence or a broken one.
    std::string joined = scan.cut;
    joined += bytes.substr(0, 3);
    const size_t before = scan.cut.size();
    scan.cut.clear();
    if (!scanUtf8(joined, true, used, scan.beyondAscii)) {
      scan.invalid = true;
      return;
    }
    if (used < before) {  // still cut: the piece was shorter than the rest of the sequence
      scan.cut = joined.substr(used);
      return;
    }
    bytes.remove_prefix(used - before);
  }
  if (!scanUtf8(bytes, true, used, scan.beyondAscii)) {
    scan.invalid = true;
    return;
  }
  scan.cut = bytes.substr(used);
}

// The encoding of the bytes fed so far, at the end or once it is known (the mark, or a byte that is not
// UTF-8); std::nullopt while they are well-formed UTF-8 so far and more may come.
inline std::optional<TextEncoding> encodingOfScan(const EncodingScan& scan, bool atEnd) {
  if (scan.bom) return TextEncoding::utf8WithBom;
  if (scan.invalid || (atEnd && !scan.cut.empty())) return TextEncoding::gbk;
  if (!atEnd) return std::nullopt;
  return scan.beyondAscii ? TextEncoding::utf8 : TextEncoding::gbk;
}
