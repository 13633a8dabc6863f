// Documents in GBK and in UTF-8 through Open, Save, Encrypt, Decrypt and New, on the scripted runtime
// with real files. The editor's text is read back through the real text bridge (ScriptedRuntime).
#include "app/document.h"

#include <gmock/gmock.h>

#include <optional>

#include "app/cipher_commands.h"
#include "app/file_commands.h"
#include "app/tests/command_fixture.h"
#include "base/form.h"
#include "cipher/byte_cipher.h"
#include "platform/textbridge.h"

namespace {

using testing::ElementsAre;

const std::string nothingToSave = "message: 您好没有输入要保存的内容 / 提示";
const std::string mark = "\xEF\xBB\xBF";

// UTF-8 bytes: this file's narrow literals are GBK, like the program's.
std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

struct File {
  const char* name;
  std::string bytes;
  TextEncoding encoding;
  std::u16string shown;  // the editor's text, as the editor holds it: U+2029 breaks paragraphs
};

// UTF-8 when it starts with the mark, or is well-formed and holds more than ASCII; GBK else.
const File files[] = {
    {"utf8-crlf.txt", utf8(u8"中文\r\n第二行"), TextEncoding::utf8, u"中文\u2029第二行"},
    {"utf8-lf.txt", utf8(u8"中文\n第二行\n"), TextEncoding::utf8, u"中文\u2029第二行\u2029"},
    {"utf8-mark-crlf.txt", mark + utf8(u8"a\r\n€😀"), TextEncoding::utf8WithBom, u"a\u2029€😀"},
    {"utf8-mark-lf.txt", mark + utf8(u8"中\n"), TextEncoding::utf8WithBom, u"中\u2029"},
    {"utf8-mark-twice.txt", mark + mark + "x", TextEncoding::utf8WithBom, u"\uFEFFx"},
    {"utf8-mark-then-gbk.txt", mark + "\xD6\xD0", TextEncoding::utf8WithBom, u"\xDCD6\xDCD0"},  // kept as bytes
    {"ascii.txt", "plain\r\ntext", TextEncoding::gbk, u"plain\u2029text"},
    {"gbk-crlf.txt", "\xD6\xD0\xCE\xC4\r\n", TextEncoding::gbk, u"中文\u2029"},
    {"gbk-lf.txt", "\xD6\xD0\n\xCE\xC4", TextEncoding::gbk, u"中\u2029文"},
    {"gbk-liantong.txt", "\xC1\xAA\xCD\xA8", TextEncoding::gbk, u"联通"},  // C1 AA: an overlong form in UTF-8
    {"gbk-not-utf8.txt", "\xC4\xE3\xBA\xC3", TextEncoding::gbk, u"你好"},
    {"utf8-then-broken.txt", utf8(u8"中") + "\xFF", TextEncoding::gbk, u"涓\xDCAD\xDCFF"},      // GBK, garbled
    {"zero-byte.txt", utf8(u8"中") + std::string("\0\xFF\xFE", 3), TextEncoding::utf8, u"中"},  // ends at the zero
};

using Documents = CommandTest;

// Open and then Save without an edit writes the file's bytes back (up to a zero byte, where the text
// ends), in the encoding recognised.
TEST_F(Documents, OpenThenSaveGivesTheSameBytes) {
  for (const File& file : files) {
    SCOPED_TRACE(file.name);
    ASSERT_TRUE(writeWholeFile(path(file.name), file.bytes));
    ui.answerFile(path(file.name));
    openCommand();
    EXPECT_EQ(documentEncoding, file.encoding);
    EXPECT_EQ(ui.editorEncoding, file.encoding);
    EXPECT_EQ(bytesToEditorText(ui.editor, ui.editorEncoding, lineBreakOf(ui.editor)), file.shown);
    EXPECT_EQ(contentModified, 0);
    ui.answerFile(path(std::string(file.name) + ".saved"));
    ASSERT_TRUE(saveCommand());
    EXPECT_EQ(readWholeFile(path(std::string(file.name) + ".saved")), file.bytes.substr(0, file.bytes.find('\0')));
  }
}

// Nothing to save in an empty file, or in one of the byte-order mark alone: a new, GBK document.
TEST_F(Documents, EmptyFilesHoldNewDocuments) {
  for (const std::string& bytes : {std::string(), mark, std::string("\0\xEF\xBB\xBF", 4)}) {
    ASSERT_TRUE(writeWholeFile(path("empty.txt"), bytes));
    ui.shown.clear();
    ui.answerFile(path("empty.txt"));
    openCommand();
    EXPECT_EQ(documentEncoding, TextEncoding::gbk);
    EXPECT_TRUE(saveCommand());
    encryptCommand();
    EXPECT_THAT(boxes(), ElementsAre(std::string("file: ") + openDialogName + " / ", nothingToSave,
                                     "message: 没有输入欲加密的内容 / 提示"));
  }
}

// Encrypt enciphers the document's own bytes, so that Decrypt gives back the same document.
TEST_F(Documents, EncryptThenDecryptGivesTheSameDocument) {
  for (const File& file : files) {
    if (file.encoding == TextEncoding::gbk) continue;
    SCOPED_TRACE(file.name);
    const std::string text = file.bytes.substr(0, file.bytes.find('\0'));
    ASSERT_TRUE(writeWholeFile(path(file.name), file.bytes));
    ui.answerFile(path(file.name));
    openCommand();
    ui.answerInput("20261213");
    ui.answerFile(path(std::string(file.name) + ".enc"));
    encryptCommand();
    std::string deciphered = readWholeFile(path(std::string(file.name) + ".enc"));
    decipherBytes(deciphered, 20261213);
    EXPECT_EQ(deciphered, text);

    ui.answerMessage(ID_NO);
    newCommand();
    ui.answerFile(path(std::string(file.name) + ".enc"));
    ui.answerInput("20261213");
    decryptCommand();
    EXPECT_EQ(documentEncoding, file.encoding);
    EXPECT_EQ(bytesToEditorText(ui.editor, ui.editorEncoding, lineBreakOf(ui.editor)), file.shown);
    EXPECT_EQ(documentBytes(), text);
  }
}

// What the user types into a UTF-8 document is saved as UTF-8 (the mark kept); New, and an editor the
// user empties, start a GBK document again.
TEST_F(Documents, TypedTextKeepsTheEncodingUntilTheEditorIsEmptied) {
  ASSERT_TRUE(writeWholeFile(path("note.txt"), mark + utf8(u8"中")));
  ui.answerFile(path("note.txt"));
  openCommand();
  type(mark + utf8(u8"中文"));
  ui.answerFile(path("typed.txt"));
  saveCommand();
  EXPECT_EQ(readWholeFile(path("typed.txt")), mark + utf8(u8"中文"));

  type("");
  EXPECT_EQ(documentEncoding, TextEncoding::gbk);
  type(utf8(u8"中"));  // the character typed, in the UTF-8 bytes the editor was given
  ui.answerFile(path("retyped.txt"));
  saveCommand();
  EXPECT_EQ(readWholeFile(path("retyped.txt")), "\xD6\xD0");

  openDroppedFile(path("note.txt"));
  EXPECT_EQ(documentEncoding, TextEncoding::utf8WithBom);
  ui.answerMessage(ID_NO);
  newCommand();
  EXPECT_EQ(documentEncoding, TextEncoding::gbk);
  EXPECT_EQ(contentModified, 0);
}

}  // namespace
