#include "platform/textbridge.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>
#include <string_view>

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

  // Every text of up to six bytes from CR, LF and the pieces of characters around them, either way.
  const char alphabet[] = {'\r', '\n', 'a', '\x81', '\xD6', '\xD0', '\x30'};
  std::string bytes;
  const std::function<void()> every = [&] {
    for (const LineBreak lineBreak : {LineBreak::crLf, LineBreak::lf})
      ASSERT_EQ(hex(editorTextToGbk(gbkToEditorText(bytes, lineBreak), lineBreak)), hex(bytes));
    if (bytes.size() == 6) return;
    for (const char b : alphabet) {
      bytes.push_back(b);
      every();
      bytes.pop_back();
    }
  };
  every();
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
