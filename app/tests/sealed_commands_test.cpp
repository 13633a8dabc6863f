// Sealing the editor's text and opening sealed files, on the scripted runtime with real files. Texts
// here are GBK bytes, like the program's; passphrases reach the sealed format as UTF-8.
#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "app/cipher_commands.h"
#include "app/file_commands.h"
#include "app/tests/command_fixture.h"
#include "base/form.h"
#include "cipher/sealed/sealed.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

const std::string sealPrompt = "input: 请输入安全加密的口令！ / 提示";
const std::string againPrompt = "input: 请再输入一次口令！ / 提示";
const std::string openPrompt = "input: 请输入被加密文件的打开口令！ / 提示";
const std::string sealedDialog = std::string("file: ") + sealedSaveDialogName + " / ";
const std::string openDialog = std::string("file: ") + openDialogName + " / ";

// A text with a line break and characters of both widths, and a passphrase with Chinese in it.
const std::string text = "第一行\r\nsecond line 二";
const std::string passphrase = "口令 pass";
// The passphrase's UTF-8 bytes, as age reads them from a terminal.
std::string utf8(const char8_t* chars) { return reinterpret_cast<const char*>(chars); }
const std::string passphraseUtf8 = utf8(u8"口令 pass");

class SealedCommandTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    sealWorkFactor = 10;  // a fraction of a millisecond instead of a second
  }
  void TearDown() override {
    sealWorkFactor = defaultWorkFactor;
    CommandTest::TearDown();
  }

  // A command, and the background work's result handed back as the window's thread would.
  void seal() {
    sealCommand();
    ui.deliverBackgroundResults();
  }
  void decrypt() {
    decryptCommand();
    ui.deliverBackgroundResults();
  }

  // A sealed file of plain under the passphrase above, as another program would write it.
  std::string sealedFile(const std::string& name, const std::string& plain) {
    std::string file;
    EXPECT_EQ(sealBytes(plain, passphraseUtf8, file, 10), SealStatus::done);
    writeBytes(path(name), file);
    return path(name);
  }
};

using SealCommand = SealedCommandTest;

TEST_F(SealCommand, SealsTheTextUnderTheUtf8PassphraseIntoAnAgeFile) {
  type(text);
  ui.answerInput(passphrase);
  ui.answerInput(passphrase);
  ui.answerFile(path("notes"));  // typed without an extension
  seal();
  EXPECT_THAT(boxes(), ElementsAre(sealPrompt, againPrompt, sealedDialog));
  EXPECT_EQ(ui.shown[0].buttons, INPUT_MASKED);
  EXPECT_EQ(ui.shown[1].buttons, INPUT_MASKED);
  const std::string file = readBytes(path("notes.age"));
  ASSERT_TRUE(isSealed(file));
  std::string plain;
  ASSERT_EQ(unsealBytes(file, passphraseUtf8, plain), SealStatus::done);
  EXPECT_EQ(plain, text) << "the payload is what Save writes";
  EXPECT_EQ(ui.editor, text);
  EXPECT_EQ(contentModified, 0);
  EXPECT_FALSE(ui.busy);
  EXPECT_FALSE(commandRunning);
}

#ifndef _WIN32
// The age tool opens what the window seals, with the passphrase typed on its terminal: a pseudo-terminal
// from script(1), since age reads a passphrase from nowhere else.
TEST_F(SealCommand, AgeOpensTheFileWithTheSamePassphrase) {
  type(text);
  ui.answerInput(passphrase);
  ui.answerInput(passphrase);
  ui.answerFile(path("notes.age"));
  seal();
  writeBytes(path("typed"), passphraseUtf8 + "\n");
  const std::string age = "script -q -E never -ec 'age -d -o " + path("opened") + " " + path("notes.age") +
                          "' /dev/null < " + path("typed") + " > /dev/null";
  ASSERT_EQ(std::system(age.c_str()), 0);
  EXPECT_EQ(readBytes(path("opened")), text);
}
#endif

TEST_F(SealCommand, EmptyEditorOnlySaysSo) {
  seal();
  EXPECT_THAT(boxes(), ElementsAre("message: 没有输入欲加密的内容 / 提示"));
}

TEST_F(SealCommand, CancelsEmptyAndDifferentEntriesWriteNothing) {
  writeBytes(path("kept.age"), "earlier");
  const struct Case {
    std::optional<std::string> first, second;
    bool dialog;  // reached, and cancelled
    std::vector<std::string> shown;
  } cases[] = {
      {std::nullopt, {}, false, {sealPrompt}},
      {passphrase, std::nullopt, false, {sealPrompt, againPrompt}},
      {passphrase, passphrase, true, {sealPrompt, againPrompt, sealedDialog}},
      {"", {}, false, {sealPrompt, "message: 没有输入口令，内容没有加密 / 提示"}},
      {passphrase, "口令 pas", false, {sealPrompt, againPrompt, "message: 两次输入的口令不一致，内容没有加密 / 提示"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown.back());
    ui.shown.clear();
    ui.fileNames[sealedSaveDialogName] = path("kept.age");
    type(text);
    ui.answerInput(c.first);
    if (c.first && !c.first->empty()) ui.answerInput(c.second);
    if (c.dialog) ui.answerFile(std::nullopt);
    seal();
    EXPECT_EQ(boxes(), c.shown);
    EXPECT_EQ(readBytes(path("kept.age")), "earlier");
    EXPECT_EQ(contentModified, 1);
  }
  EXPECT_THAT(names(), ElementsAre("kept.age"));
}

TEST_F(SealCommand, FailedWriteIsReported) {
  std::filesystem::create_directory(path("gone"));
  type(text);
  ui.answerInput(passphrase);
  ui.answerInput(passphrase);
  std::filesystem::remove(path("gone"));
  ui.answerFile(path("gone/x.age"));
  seal();
  ASSERT_EQ(ui.shown.size(), 4u);
  EXPECT_EQ(ui.shown[3].caption, hintCaption);
  EXPECT_THAT(ui.shown[3].text, HasSubstr(path("gone/x.age")));
  EXPECT_EQ(contentModified, 1);
  EXPECT_FALSE(ui.busy);
}

// While scrypt runs the window is busy and a close request is refused without a question, so neither
// the text nor the file being written is lost; the work's end frees the window.
TEST_F(SealCommand, WindowIsBusyAndStaysOpenUntilTheWorkEnds) {
  type(text);
  ui.answerInput(passphrase);
  ui.answerInput(passphrase);
  ui.answerFile(path("notes.age"));
  sealCommand();
  EXPECT_TRUE(ui.busy);
  EXPECT_FALSE(confirmSaveOnClose());
  EXPECT_EQ(ui.shown.size(), 3u) << "no question while the work runs";
  ui.deliverBackgroundResults();
  EXPECT_FALSE(ui.busy);
  EXPECT_EQ(contentModified, 0);
  EXPECT_TRUE(isSealed(readBytes(path("notes.age"))));
  EXPECT_TRUE(confirmSaveOnClose());

  ui.answerMessage(ID_NO);  // the changed text is not saved first
  ui.answerFile(path("notes.age"));
  ui.answerInput(passphrase);
  type("changed");
  decryptCommand();
  EXPECT_TRUE(ui.busy);
  EXPECT_FALSE(confirmSaveOnClose());
  ui.deliverBackgroundResults();
  EXPECT_FALSE(ui.busy);
  EXPECT_EQ(ui.editor, text);
}

using DecryptSealedFile = SealedCommandTest;

TEST_F(DecryptSealedFile, AsksForThePassphraseOnceAndShowsTheText) {
  type("old");
  ui.answerMessage(ID_NO);
  ui.answerFile(sealedFile("notes.age", text));
  ui.answerInput(passphrase);
  decrypt();
  EXPECT_THAT(boxes(), ElementsAre("message: 文本内容已改变 是否需要保存？ / 提示", openDialog, openPrompt));
  EXPECT_EQ(ui.shown[2].buttons, INPUT_MASKED) << "the masked box, not the numeric password box";
  EXPECT_EQ(ui.editor, text);
  EXPECT_EQ(contentModified, 0);
  EXPECT_FALSE(ui.busy);

  ui.answerFile(sealedFile("empty.age", ""));
  ui.answerInput(passphrase);
  decrypt();
  EXPECT_EQ(ui.editor, "");
  EXPECT_EQ(contentModified, 0);

  std::string armored;
  ASSERT_EQ(sealBytes(text, passphraseUtf8, armored, 10, true), SealStatus::done);
  writeBytes(path("armored.age"), armored);
  ui.answerFile(path("armored.age"));
  ui.answerInput(passphrase);
  decrypt();
  EXPECT_EQ(ui.editor, text) << "an armoured file is sealed too";
}

TEST_F(DecryptSealedFile, FailuresSaySoAndChangeNothing) {
  std::string whole = readBytes(sealedFile("whole.age", text));
  std::string flipped = whole;
  flipped.back() ^= 1;
  writeBytes(path("flipped.age"), flipped);
  writeBytes(path("cut.age"), whole.substr(0, whole.size() - 5));
  writeBytes(path("appended.age"), whole + "x");
  const std::string damaged = "message: 文件已损坏或被改动过，无法解密 / 提示";
  const struct Case {
    std::string file;
    std::optional<std::string> entry;
    std::vector<std::string> shown;
  } cases[] = {
      {"whole.age", "口令 Pass", {openDialog, openPrompt, "message: 口令不对，无法解密 / 提示"}},
      {"whole.age", "", {openDialog, openPrompt, "message: 没有输入口令 / 提示"}},
      {"whole.age", std::nullopt, {openDialog, openPrompt}},
      {"flipped.age", passphrase, {openDialog, openPrompt, damaged}},
      {"cut.age", passphrase, {openDialog, openPrompt, damaged}},
      {"appended.age", passphrase, {openDialog, openPrompt, damaged}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " " + c.entry.value_or("(cancel)"));
    ui.shown.clear();
    type("kept");
    ui.answerMessage(ID_NO);
    ui.answerFile(path(c.file));
    ui.answerInput(c.entry);
    decrypt();
    std::vector<std::string> expected = {"message: 文本内容已改变 是否需要保存？ / 提示"};
    expected.insert(expected.end(), c.shown.begin(), c.shown.end());
    EXPECT_EQ(boxes(), expected);
    EXPECT_EQ(ui.editor, "kept");
    EXPECT_EQ(contentModified, 1);
    EXPECT_FALSE(ui.busy);
  }
}

}  // namespace
