#include "platform/textbridge.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string_view>
#include <utility>

#include "testing/every_text.h"

namespace {

TEST(TextBridge, KnownBytes) {
  struct Case {
    std::u16string text;
    std::string bytes;
  } cases[] = {
      {u"abc", "abc"},
      {u"提示", "\xCC\xE1\xCA\xBE"},
      {u"€", "\x80"},
      {u"a\u2029b", "a\r\nb"},  // the editor's line break is CR LF
      {u"a\u2028b", "a\nb"},    // a lone LF
      {u"a\xDC0D"
       u"b",
       "a\rb"},             // a lone CR
      {u"\xDCFF", "\xFF"},  // a byte that starts no character
      {u"\xDC81", "\x81"},  // a lead byte at the end
      {u"\xDC81"
       u"\u2029",
       "\x81\r\n"},                         // a lead byte before a line break
      {u"\U0001F600", "\x94\x39\xFC\x36"},  // outside code page 936: GB18030's four bytes
      {u"\U0001F40D", "\x94\x39\xCA\x37"},  // its low surrogate is U+DC0D
      {u"\U0002000D", "\x95\x32\x83\x39"},
      // The characters that the document takes for line breaks are escapes.
      {u"\xDD28", "\x81\x36\xA6\x35"},  // U+2028
      {u"\xDD29", "\x81\x36\xA6\x36"},  // U+2029
      {u"\xDDD0", "\x84\x30\xFA\x32"},  // U+FDD0
      {u"\xDDD1", "\x84\x30\xFA\x33"},  // U+FDD1
      // A private-use character without bytes of its own takes an unassigned four-byte sequence; an
      // ideograph whose GB18030 pair FE 51 code page 936 gives another character, its linear one.
      {u"\uE82C", "\xE7\x39\xB0\x32"},
      {u"\U00020087", "\x95\x32\x90\x31"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hex(editorTextToGbk(c.text)), hex(c.bytes));
    EXPECT_EQ(gbkToEditorText(c.bytes), c.text) << hex(c.bytes);
  }
  EXPECT_EQ(editorTextToGbk(u"a\nb"), "a\r\nb");
  EXPECT_EQ(editorTextToGbk(u"\xDC80\xDC10\xD800"), "???") << "lone surrogates that carry nothing";
}

// A document read from UTF-8 shows its characters; bytes that begin no character, the characters that
// the document breaks lines at and the line breaks go across as in GBK.
TEST(TextBridge, Utf8DocumentsKnownBytes) {
  struct Case {
    std::u16string text;
    std::string bytes;
  } cases[] = {
      {u"中文", "\xE4\xB8\xAD\xE6\x96\x87"},
      {u"€\U0001F600", "\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {u"a\u2029b\u2028c\xDC0D", "a\r\nb\nc\r"},
      {u"\xDD28\xDDD1", "\xE2\x80\xA8\xEF\xB7\x91"},  // U+2028 and U+FDD1, characters
      // Each byte of what is no character on its own; 0x80, the euro sign in GBK, too.
      {u"\xDC80", "\x80"},
      {u"\xDCE4\xDCB8", "\xE4\xB8"},
      {u"\xDCE4\xDCB8z", "\xE4\xB8z"},
      {u"\xDCC1\xDCAA", "\xC1\xAA"},            // overlong
      {u"\xDCED\xDCA0\xDC80", "\xED\xA0\x80"},  // a surrogate's bytes
      {u"\xDCF4\xDC90\xDC80\xDC80", "\xF4\x90\x80\x80"},
      {u"\xDCFF\u4E2D", "\xFF\xE4\xB8\xAD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hex(editorTextToBytes(c.text, TextEncoding::utf8)), hex(c.bytes));
    EXPECT_EQ(bytesToEditorText(c.bytes, TextEncoding::utf8), c.text) << hex(c.bytes);
  }
  EXPECT_EQ(editorTextToBytes(u"\xDC0A\xD800", TextEncoding::utf8), "??") << "lone surrogates that carry nothing";
  EXPECT_EQ(editorTextToBytes(u"中\n文", TextEncoding::utf8, LineBreak::lf), "\xE4\xB8\xAD\n\xE6\x96\x87");
  EXPECT_EQ(bytesToEditorText("\xE4\xB8\xAD\n\xE6\x96\x87", TextEncoding::utf8, LineBreak::lf), u"中\u2029文");

  // The byte-order mark shows as nothing and comes back; a second one is a character.
  const std::string mark = "\xEF\xBB\xBF";
  EXPECT_EQ(bytesToEditorText(mark + "a", TextEncoding::utf8WithBom), u"a");
  EXPECT_EQ(bytesToEditorText(mark + mark, TextEncoding::utf8WithBom), u"\uFEFF");
  EXPECT_EQ(bytesToEditorText(mark, TextEncoding::utf8), u"\uFEFF");
  EXPECT_EQ(editorTextToBytes(u"a", TextEncoding::utf8WithBom), mark + "a");
  EXPECT_EQ(editorTextToBytes(u"", TextEncoding::utf8WithBom), mark);
}

// A text whose lines end in LF alone takes LF for the editor's line break, and every CR is escaped, so
// that any bytes still come back.
TEST(TextBridge, TextsWithLfAloneTakeLfForTheLineBreak) {
  const struct {
    std::string_view bytes;
    LineBreak lineBreak;
  } texts[] = {
      {"", LineBreak::crLf},          {"abc", LineBreak::crLf},      {"a\r\nb", LineBreak::crLf},
      {"a\r\nb\nc", LineBreak::crLf}, {"a\nb\r\n", LineBreak::crLf}, {"a\rb", LineBreak::crLf},
      {"a\nb", LineBreak::lf},        {"\n", LineBreak::lf},         {"a\n\rb\r", LineBreak::lf},
  };
  for (const auto& text : texts) EXPECT_EQ(lineBreakOf(text.bytes), text.lineBreak) << hex(std::string(text.bytes));

  const struct {
    std::u16string text;
    std::string bytes;
  } cases[] = {
      {u"a\u2029b", "a\nb"},
      {u"a\xDC0D"
       u"b",
       "a\rb"},
      {u"a\xDC0D\u2029b", "a\r\nb"},  // a CR LF, should one come this way
      {u"\xDC81\u2029", "\x81\n"},
      {u"\xDD28\u2029", "\x81\x36\xA6\x35\n"},  // U+2028 the character, then a line break
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hex(editorTextToGbk(c.text, LineBreak::lf)), hex(c.bytes));
    EXPECT_EQ(gbkToEditorText(c.bytes, LineBreak::lf), c.text) << hex(c.bytes);
  }
  EXPECT_EQ(editorTextToGbk(u"a\u2028b\nc", LineBreak::lf), "a\nb\nc") << "every line break is LF";

  // Every text of up to six bytes from CR, LF and the pieces of characters around them, either way, in
  // GBK and in UTF-8.
  for (const auto& [encoding, alphabet] : {std::pair{TextEncoding::gbk, std::string_view("\r\na\x81\xD6\xD0\x30")},
                                           std::pair{TextEncoding::utf8, std::string_view("\r\na\xE4\xB8\x80\xF0")}}) {
    std::string bytes;
    const std::function<void()> every = [&] {
      for (const LineBreak lineBreak : {LineBreak::crLf, LineBreak::lf})
        ASSERT_EQ(hex(editorTextToBytes(bytesToEditorText(bytes, encoding, lineBreak), encoding, lineBreak)),
                  hex(bytes));
      if (bytes.size() == 6) return;
      for (const char b : alphabet) {
        bytes.push_back(b);
        every();
        bytes.pop_back();
      }
    };
    every();
  }
}

// Short texts of bytes and characters side by side, which the whole spaces below try one by one.
TEST(TextBridge, AnyBytesComeBackUnchanged) {
  std::mt19937 random(20261211);
  // Bytes drawn mostly from the ranges where GBK's two- and four-byte sequences live.
  const auto nextByte = [&random] {
    const int kind = int(random() % 4);
    if (kind == 0) return char(1 + random() % 0x7F);
    if (kind == 1) return char(0x30 + random() % 10);
    return char(0x80 + random() % 0x80);
  };
  for (int round = 0; round < 5000; ++round) {
    std::string bytes(random() % 40, '\0');
    for (char& b : bytes) b = nextByte();
    ASSERT_EQ(hex(editorTextToGbk(gbkToEditorText(bytes))), hex(bytes)) << "round " << round;
    ASSERT_EQ(hex(losslessUtf8ToGbk(gbkToLosslessUtf8(bytes))), hex(bytes)) << "round " << round;
    ASSERT_EQ(hex(editorTextToBytes(bytesToEditorText(bytes, TextEncoding::utf8), TextEncoding::utf8)), hex(bytes))
        << "round " << round;
  }
}

TEST(TextBridge, AnyUnicodeComesBackUnchanged) {
  std::mt19937 random(1211);
  const auto nextCharacter = [&random]() -> char32_t {
    for (;;) {
      const int kind = int(random() % 4);
      char32_t c = kind == 0   ? 0x20 + random() % 0x60
                   : kind == 1 ? 0x4E00 + random() % 0x5200  // CJK ideographs
                   : kind == 2 ? random() % 0x10000
                               : random() % 0x110000;
      const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
      // The editor holds no CR, LF or frame marks: it turns them into its own line breaks.
      const bool rewrittenByEditor = c == '\r' || c == '\n' || c == 0xFDD0 || c == 0xFDD1 || c == 0;
      if (!surrogate && !rewrittenByEditor) return c;
    }
  };
  for (int round = 0; round < 5000; ++round) {
    std::u32string text(random() % 30, U'\0');
    for (char32_t& c : text) c = nextCharacter();
    if (random() % 3 == 0) text.insert(text.begin() + random() % (text.size() + 1), char32_t(0x2029));
    const std::u16string editor = utf16(text);
    ASSERT_EQ(gbkToEditorText(editorTextToGbk(editor)), editor) << "round " << round;
    for (const TextEncoding encoding : {TextEncoding::utf8, TextEncoding::utf8WithBom})
      ASSERT_EQ(bytesToEditorText(editorTextToBytes(editor, encoding), encoding), editor) << "round " << round;
    ASSERT_EQ(gbkToLosslessUtf8(losslessUtf8ToGbk(utf8(text))), utf8(text)) << "round " << round;
  }
}

TEST(TextBridge, CodePage936CharactersHaveWindowsBytes) {
  // A sample of characters with the bytes that Windows gives them in code page 936.
  EXPECT_EQ(hex(editorTextToGbk(u"中文，。")), hex("\xD6\xD0\xCE\xC4\xA3\xAC\xA1\xA3"));
}

// The first sequence of everyTwoAndFourByteSequence() that roundTrip does not bring back on its own.
std::string firstFailing(const std::string& all, const std::function<std::string(const std::string&)>& roundTrip) {
  for (size_t offset = 0; offset < all.size();) {
    const std::string sequence = sequenceAt(all, offset);
    if (roundTrip(sequence) != sequence) return hex(sequence) + "-> " + hex(roundTrip(sequence));
  }
  return "none on its own";
}

TEST(TextBridge, EveryByteSequenceComesBack) {
  const std::string all = everyTwoAndFourByteSequence();
  const std::u16string editor = gbkToEditorText(all);
  EXPECT_EQ(editor.find_first_of(u"\r\n\uFDD0\uFDD1"), std::u16string::npos)
      << "the document would turn these into its line break";
  if (editorTextToGbk(editor) != all)
    ADD_FAILURE() << "through the editor: " << firstFailing(all, [](const std::string& bytes) {
      return editorTextToGbk(gbkToEditorText(bytes));
    });
  // A byte that starts no character passes into UTF-8 as itself, so it must never begin UTF-8 with the
  // bytes after it: every pair of a UTF-8 lead (C2 to F4) and a continuation byte is a character.
  for (int lead = 0xC2; lead <= 0xF4; ++lead) {
    for (int trail = 0x80; trail <= 0xBF; ++trail) {
      const std::string pair{char(lead), char(trail)};
      EXPECT_EQ(gbkToEditorText(pair).size(), 1u) << hex(pair);
    }
  }
  if (losslessUtf8ToGbk(gbkToLosslessUtf8(all)) != all)
    ADD_FAILURE() << "through UTF-8: " << firstFailing(all, [](const std::string& bytes) {
      return losslessUtf8ToGbk(gbkToLosslessUtf8(bytes));
    });

  // A UTF-8 document keeps them too, and every sequence of UTF-8's shape, well-formed or not.
  const auto throughUtf8Document = [](const std::string& bytes) {
    return editorTextToBytes(bytesToEditorText(bytes, TextEncoding::utf8), TextEncoding::utf8);
  };
  if (throughUtf8Document(all) != all) ADD_FAILURE() << "UTF-8 document: " << firstFailing(all, throughUtf8Document);
  const std::string shaped = everyUtf8ShapedSequence();
  EXPECT_EQ(throughUtf8Document(shaped), shaped);
  const std::string marked = "\xEF\xBB\xBF" + shaped;
  EXPECT_EQ(editorTextToBytes(bytesToEditorText(marked, TextEncoding::utf8WithBom), TextEncoding::utf8WithBom), marked);
}

// Each of those sequences as a whole file, read in the encoding recognised from it and written back in
// it, as Open and Save do: the same bytes every time. UTF-8 is recognised exactly for the well-formed
// characters of each length: 0x800 - 0x80 of two bytes, 0x10000 - 0x800 less the 2048 surrogates of
// three, and the 0x100000 of four. The files go across together, each followed by a space, by their
// encoding and line break: a space is part of no character, so each reads as it would alone.
TEST(TextBridge, EveryShortFileComesBackInTheEncodingItIsReadIn) {
  size_t utf8Files[5] = {};
  std::string together[2][2];  // UTF-8 or GBK, LF or CR LF
  const auto read = [&](const std::string& file) {
    const TextEncoding encoding = encodingOf(file);
    if (encoding != TextEncoding::gbk) ++utf8Files[file.size()];
    const LineBreak lineBreak = lineBreakOf(file);
    if (encoding == TextEncoding::utf8WithBom)  // the mark only at the start of a file
      EXPECT_EQ(editorTextToBytes(bytesToEditorText(file, encoding, lineBreak), encoding, lineBreak), file);
    else together[encoding == TextEncoding::gbk][lineBreak == LineBreak::crLf] += file + ' ';
  };
  const std::string all = everyTwoAndFourByteSequence();
  for (size_t offset = 0; offset < all.size();) read(sequenceAt(all, offset));
  const std::string shaped = everyUtf8ShapedSequence();
  for (size_t offset = 0; offset < shaped.size();) read(utf8ShapedAt(shaped, offset));
  EXPECT_EQ(utf8Files[2], 0x800u - 0x80);
  EXPECT_EQ(utf8Files[3], 0x10000u - 0x800 - 0x800);
  EXPECT_EQ(utf8Files[4], 0x100000u);

  for (const TextEncoding encoding : {TextEncoding::utf8, TextEncoding::gbk}) {
    for (const LineBreak lineBreak : {LineBreak::lf, LineBreak::crLf}) {
      const std::string& files = together[encoding == TextEncoding::gbk][lineBreak == LineBreak::crLf];
      EXPECT_TRUE(editorTextToBytes(bytesToEditorText(files, encoding, lineBreak), encoding, lineBreak) == files)
          << "encoding " << int(encoding) << ", line break " << int(lineBreak);
    }
  }
}

// The first character of all that roundTrip does not bring back on its own.
template <typename RoundTrip>
std::string firstFailing(const std::u32string& all, RoundTrip roundTrip) {
  for (const char32_t c : all) {
    if (roundTrip(std::u32string(1, c))) continue;
    char name[12];
    snprintf(name, sizeof name, "U+%04X", unsigned(c));
    return name;
  }
  return "none on its own";
}

TEST(TextBridge, EveryCharacterComesBack) {
  // The editor's document holds every character but these: it turns them into its line break.
  const std::u32string editorCharacters =
      everyCharacter([](char32_t c) { return c != '\r' && c != '\n' && c != 0xFDD0 && c != 0xFDD1; });
  const auto throughBytes = [](const std::u32string& characters) {
    const std::u16string text = utf16(characters);
    return gbkToEditorText(editorTextToGbk(text)) == text;
  };
  if (!throughBytes(editorCharacters)) ADD_FAILURE() << "editor: " << firstFailing(editorCharacters, throughBytes);

  const auto throughUtf8 = [](const std::u32string& characters) {
    const std::u16string text = utf16(characters);
    return bytesToEditorText(editorTextToBytes(text, TextEncoding::utf8), TextEncoding::utf8) == text;
  };
  if (!throughUtf8(editorCharacters))
    ADD_FAILURE() << "UTF-8 document: " << firstFailing(editorCharacters, throughUtf8);
  // There each character that is no line break has its standard UTF-8 bytes.
  const std::u32string shown =
      everyCharacter([](char32_t c) { return c != '\r' && c != '\n' && (c | 1) != 0x2029 && (c | 1) != 0xFDD1; });
  EXPECT_TRUE(editorTextToBytes(utf16(shown), TextEncoding::utf8) == utf8(shown));

  const std::u32string all = everyCharacter([](char32_t) { return true; });
  const auto throughGbk = [](const std::u32string& characters) {
    const std::string text = utf8(characters);
    return gbkToLosslessUtf8(losslessUtf8ToGbk(text)) == text;
  };
  if (!throughGbk(all)) ADD_FAILURE() << "UTF-8: " << firstFailing(all, throughGbk);
}

TEST(TextBridge, PathsAreUtf8OnDisk) {
  EXPECT_EQ(gbkToLosslessUtf8("/tmp/\xCE\xC4.txt"), "/tmp/文.txt");
  EXPECT_EQ(losslessUtf8ToGbk("/tmp/文.txt"), "/tmp/\xCE\xC4.txt");
  EXPECT_EQ(gbkToLosslessUtf8("/tmp/\x94\x39\xCA\x37.txt"), "/tmp/🐍.txt");
  EXPECT_EQ(losslessUtf8ToGbk(gbkToLosslessUtf8("/tmp/\xFF\x81")), "/tmp/\xFF\x81");
  EXPECT_EQ(gbkToLosslessUtf8("/tmp/\xFF\x81"), "/tmp/\xFF\x81") << "bytes that start no character pass through";
  EXPECT_EQ(gbkToLosslessUtf8("a\r\nb\rc\nd"), "a\r\nb\rc\nd");
  EXPECT_EQ(gbkToLosslessUtf8("\x81\x36\xA6\x35\x81\x36\xA6\x36"), "\u2028\u2029") << "characters, not line breaks";
  EXPECT_EQ(losslessUtf8ToGbk("\xF5\x80\x80"), "\xF5\x80\x80") << "bytes that start no UTF-8 character pass through";
}

}  // namespace
