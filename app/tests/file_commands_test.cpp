// Texts in this file are GBK bytes, like the program's.
#include "app/file_commands.h"

#include <gmock/gmock.h>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>

#include "app/cipher_commands.h"
#include "app/help_commands.h"
#include "app/tests/command_fixture.h"
#include "app/window_events.h"
#include "base/ascii.h"
#include "base/form.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

const std::string closePrompt = "message: 文本内容已改变 是否需要保存？ / 提示";
const std::string nothingToSave = "message: 您好没有输入要保存的内容 / 提示";
// As boxes() lists them: kind, text, a slash and the caption, which a save dialog's entry leaves
// empty.
const std::string saveDialog = std::string("file: ") + saveDialogName + " / ";

using SaveCommand = CommandTest;

// A name typed without an extension is saved with .txt, and the next save dialog offers that
// completed name.
TEST_F(SaveCommand, WritesTheTextAsGbkBytesUnderTheChosenName) {
  type("abc");
  ui.answerFile(path("note"));  // typed without an extension
  EXPECT_TRUE(saveCommand());
  EXPECT_EQ(readWholeFile(path("note.txt")), "abc");
  EXPECT_EQ(contentModified, 0);

  type("第一行\r\nline 2");
  ui.answerFile(path("two.txt"));
  saveCommand();
  EXPECT_EQ(readWholeFile(path("two.txt")), "\xB5\xDA\xD2\xBB\xD0\xD0\r\nline 2");
  EXPECT_THAT(boxes(), ElementsAre(saveDialog, saveDialog));
  EXPECT_EQ(ui.shown[1].offered, path("note.txt")) << "the dialog offers the name last confirmed";
}

// An empty editor shows only the note, returns true as if nothing were left to save, and leaves
// the flag as it was.
TEST_F(SaveCommand, EmptyEditorOnlySaysSo) {
  contentModified = 1;
  EXPECT_TRUE(saveCommand());
  EXPECT_THAT(boxes(), ElementsAre(nothingToSave));
  EXPECT_EQ(contentModified, 1);
}

// A cancelled dialog returns false, keeps the flag raised and writes no file.
TEST_F(SaveCommand, CancelledDialogWritesNothing) {
  type("abc");
  ui.answerFile(std::nullopt);
  EXPECT_FALSE(saveCommand());
  EXPECT_EQ(contentModified, 1);
  EXPECT_TRUE(names().empty());
}

// Two failures: a file its owner may only read, and a directory removed just before the save runs.
TEST_F(SaveCommand, FailedWriteIsReportedAndKeepsTheOldFile) {
  ASSERT_TRUE(writeWholeFile(path("locked.txt"), "old"));
  std::filesystem::permissions(path("locked.txt"), std::filesystem::perms::owner_read);
  std::filesystem::create_directory(path("gone"));
  struct Case {
    std::string name;
    std::string target;
    std::function<void()> before;
  } cases[] = {
      {"read-only file", path("locked.txt"), [] {}},
      {"vanished directory", path("gone/new.txt"), [this] { std::filesystem::remove(path("gone")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.shown.clear();
    type("new text");
    c.before();
    ui.answerFile(c.target);
    EXPECT_FALSE(saveCommand());
    // The save dialog, then one hint box that names the target and says it was not saved.
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[1].caption, hintCaption);
    EXPECT_THAT(ui.shown[1].text, HasSubstr(c.target));
    EXPECT_THAT(ui.shown[1].text, HasSubstr("没有保存"));
    EXPECT_EQ(contentModified, 1);
  }
  EXPECT_EQ(readWholeFile(path("locked.txt")), "old");
}

#ifndef _WIN32
TEST_F(SaveCommand, FullDiskIsReportedAndKeepsTheOldFile) {
  ASSERT_TRUE(writeWholeFile(path("big.txt"), "old"));
  type(std::string(100000, 'x'));
  ui.answerFile(path("big.txt"));
  // RLIMIT_FSIZE caps the size of files this process writes, so the 100000-byte save fails
  // part-way; SIGXFSZ, sent on passing the cap, is ignored so the write returns an error instead
  // of ending the process.
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit limited = saved;
  limited.rlim_cur = 4096;  // the write fails part-way, as on a full disk
  setrlimit(RLIMIT_FSIZE, &limited);
  const bool saved_ok = saveCommand();
  // Restored before any assertion, so a failing check cannot leave the cap on for later tests.
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_FALSE(saved_ok);
  EXPECT_EQ(readWholeFile(path("big.txt")), "old");
  EXPECT_EQ(contentModified, 1);
  ASSERT_EQ(ui.shown.size(), 2u);
  EXPECT_THAT(ui.shown[1].text, HasSubstr(path("big.txt")));
}
#endif

using OpenCommand = CommandTest;

// Loading stops at the first zero byte, and an empty file loads as an empty editor; both leave the
// flag clear.
TEST_F(OpenCommand, LoadsTheFileUpToItsFirstZeroByte) {
  ASSERT_TRUE(writeWholeFile(path("a.txt"), std::string("A\0B", 3)));
  ui.answerFile(path("a.txt"));
  openCommand();
  EXPECT_EQ(ui.editor, "A");
  EXPECT_EQ(contentModified, 0);

  ASSERT_TRUE(writeWholeFile(path("empty.txt"), ""));
  ui.answerFile(path("empty.txt"));
  openCommand();
  EXPECT_EQ(ui.editor, "");
  EXPECT_EQ(contentModified, 0);
}

// After No, a cancelled open dialog keeps the edited text and its flag.
TEST_F(OpenCommand, CancelChangesNothingAfterAnEarlierOpen) {
  ASSERT_TRUE(writeWholeFile(path("a.txt"), "first"));
  ui.answerFile(path("a.txt"));
  openCommand();
  type("edited");
  ui.answerMessage(ID_NO);  // do not save the changes
  ui.answerFile(std::nullopt);
  openCommand();
  EXPECT_EQ(ui.editor, "edited");
  EXPECT_EQ(contentModified, 1);
}

using NewCommand = CommandTest;

// New asks whenever the editor holds text, even unchanged: Cancel keeps everything, Yes saves
// through the dialog and keeps the text, and No empties the editor and clears the flag.
TEST_F(NewCommand, AsksWheneverTheEditorHoldsText) {
  newCommand();
  EXPECT_TRUE(ui.shown.empty()) << "an empty editor asks nothing";

  const std::string question = "message: 您的内容还没有保存，是否保存？ / 提示";
  // Set directly rather than typed, so the modified flag stays clear.
  ui.editor = "unchanged since loaded";
  ui.answerMessage(ID_CANCEL);
  newCommand();
  EXPECT_EQ(ui.editor, "unchanged since loaded");

  ui.answerMessage(ID_YES);
  ui.answerFile(path("kept.txt"));
  newCommand();
  EXPECT_EQ(ui.editor, "unchanged since loaded") << "Yes saves and keeps the text";
  EXPECT_EQ(readWholeFile(path("kept.txt")), "unchanged since loaded");

  type("more");
  ui.answerMessage(ID_NO);
  newCommand();
  EXPECT_EQ(ui.editor, "");
  EXPECT_EQ(contentModified, 0);
  // The empty editor at the start asked nothing; then the question for Cancel, the question and
  // save dialog for Yes, and the question for No.
  EXPECT_THAT(boxes(), ElementsAre(question, question, saveDialog, question));
}

using ExitAndClose = CommandTest;

// Unmodified text lets exit end with code 0 and close go on, with no box shown.
TEST_F(ExitAndClose, UnchangedTextEndsWithoutAQuestion) {
  ui.editor = "saved";
  exitCommand();
  EXPECT_EQ(ui.endedWith, 0);
  EXPECT_TRUE(confirmSaveOnClose());
  EXPECT_TRUE(ui.shown.empty());
}

// Every command that closes or replaces changed text asks first, and only "No" or a save that really
// happened lets it go on; Cancel, Esc or closing the box (all ID_CANCEL) keeps the text and its flag.
TEST_F(ExitAndClose, ChangedTextIsLostOnlyAfterNoOrASave) {
  struct Entry {
    const char* name;
    std::function<bool()> run;  // runs the command; true when it went on past the question
  };
  // run tells going on in each command's own way: close by its result, exit by having ended, open
  // and decrypt by the open dialog being the last box shown.
  const Entry entries[] = {
      {"close box or Esc", [] { return confirmSaveOnClose(); }},
      {"exit",
       [this] {
         exitCommand();
         return ui.endedWith.has_value();
       }},
      // Going on shows the open dialog, which is then cancelled, so the editor keeps its text.
      {"open",
       [this] {
         openCommand();
         return ui.shown.back().text == openDialogName;
       }},
      {"decrypt",
       [this] {
         decryptCommand();
         return ui.shown.back().text == openDialogName;
       }},
  };
  // Each answer with what follows: goesOn when the command proceeds, saved when saved.txt holds
  // the text and the flag is cleared; a save into a missing folder counts like a cancelled dialog.
  struct Answer {
    const char* name;
    int button;
    std::optional<std::string> saveAs;  // the save dialog's answer after Yes
    bool goesOn;
    bool saved;
  } answers[] = {
      {"yes and saved", ID_YES, "saved.txt", true, true},
      {"yes but the save dialog cancelled", ID_YES, std::nullopt, false, false},
      {"yes but the save failed", ID_YES, "no-such-folder/saved.txt", false, false},
      {"no", ID_NO, std::nullopt, true, false},
      {"cancel, Esc or the box closed", ID_CANCEL, std::nullopt, false, false},
  };
  for (const Entry& entry : entries) {
    for (const Answer& answer : answers) {
      SCOPED_TRACE(std::string(entry.name) + ", " + answer.name);
      // Removed each round so that an earlier row's save cannot make this row look saved.
      std::filesystem::remove(path("saved.txt"));
      type("unsaved text");
      ui.shown.clear();
      ui.endedWith.reset();
      ui.answerMessage(answer.button);
      // Yes brings the save dialog, answered with the row's name or cancelled.
      if (answer.button == ID_YES) ui.answerFile(answer.saveAs ? std::optional(path(*answer.saveAs)) : std::nullopt);
      const bool opens = entry.name == std::string("open") || entry.name == std::string("decrypt");
      // Where the command goes on, open and decrypt show their own dialog, cancelled so nothing is
      // loaded.
      if (answer.goesOn && opens) ui.answerFile(std::nullopt);

      EXPECT_EQ(entry.run(), answer.goesOn);
      EXPECT_EQ(ui.shown.front().text, "文本内容已改变 是否需要保存？");
      EXPECT_EQ(ui.shown.front().buttons, MB_YESNOCANCEL);
      EXPECT_EQ(ui.editor, "unsaved text");
      EXPECT_EQ(readWholeFile(path("saved.txt")), answer.saved ? "unsaved text" : "");
      EXPECT_EQ(contentModified, answer.saved ? 0 : 1);
    }
  }
}

// With an empty editor, Yes only shows the nothing-to-save note and the close goes on.
TEST_F(ExitAndClose, YesWithAnEmptyEditorHasNothingToSaveAndGoesOn) {
  type("");
  ui.answerMessage(ID_YES);
  EXPECT_TRUE(confirmSaveOnClose());
  EXPECT_THAT(boxes(), ElementsAre(closePrompt, nothingToSave));
}

using HelpCommands = CommandTest;

// About is one OK hint box of three CRLF-separated lines, naming 1.0, 1.1 and 1.2 in turn; Contact
// opens exactly one link.
TEST_F(HelpCommands, AboutAndContact) {
  aboutCommand();
  ASSERT_EQ(ui.shown.size(), 1u);
  EXPECT_EQ(ui.shown[0].caption, hintCaption);
  EXPECT_EQ(ui.shown[0].buttons, MB_OK);
  const std::string& about = ui.shown[0].text;
  const size_t first = about.find("\r\n");
  const size_t second = about.find("\r\n", first + 2);
  EXPECT_NE(second, std::string::npos);
  EXPECT_EQ(about.find("\r\n", second + 2), std::string::npos) << "three lines";
  EXPECT_THAT(about.substr(0, first), HasSubstr("1.0"));
  EXPECT_THAT(about.substr(first, second - first), HasSubstr("1.1"));
  EXPECT_THAT(about.substr(second), HasSubstr("1.2"));

  contactAuthorCommand();
  ASSERT_EQ(ui.openedUrls.size(), 1u);
  // GoogleTest's regular expressions differ between systems, so the number is checked by hand.
  const std::string prefix = "tencent://message/?uin=";
  const std::string& url = ui.openedUrls[0];
  EXPECT_EQ(url.substr(0, prefix.size()), prefix);
  // std::min keeps substr in range when the link is shorter than the prefix; the number is then
  // empty and the check fails.
  const std::string number = url.substr(std::min(url.size(), prefix.size()));
  EXPECT_TRUE(!number.empty() && std::all_of(number.begin(), number.end(), isDigit)) << url;
}

using WindowEvents = CommandTest;

// Created arms the online-count timer at 5000 ms and the version timer at 3000 ms; Resized gives
// the editor the whole client area, here 500 by 300.
TEST_F(WindowEvents, CreatedArmsTheTimersAndResizedFillsTheClientArea) {
  onWindowCreated();
  EXPECT_EQ(ui.timerPeriods[onlineCountClockName], 5000);
  EXPECT_EQ(ui.timerPeriods[versionClockName], 3000);

  ui.windowClientWidth = 500;
  ui.windowClientHeight = 300;
  onWindowResized();
  EXPECT_EQ(ui.editorWidth, 500);
  EXPECT_EQ(ui.editorHeight, 300);
}

}  // namespace
