#pragma once
// What the program takes for granted of every runtime (platform/runtime.h), checked on each of them:
// the scripted one the command tests run on, and the real ones. A runtime's tests instantiate the suite
// with a driver of their own, which plays the user and watches the window:
//
//   struct Driver {
//     Runtime& runtime();
//     // Answers the next message box, whose buttons are buttons: presses the button that gives result,
//     // or closes the box without a button (closeBox).
//     void answerMessage(int buttons, int result);
//     // Types keys into the next input box's entry and confirms; nullopt cancels the box instead.
//     void answerInput(std::optional<std::string> keys);
//     // Confirms file, a full path, in the next file dialog; nullopt cancels it instead.
//     void answerFile(std::optional<std::string> file);
//     // Of the box answered last: its caption, and the entry or file name it offered when it opened.
//     std::string lastCaption();
//     std::string lastOffered();
//     // What the window has seen so far: the editor's text-changed events, a timer's ticks, the links
//     // handed to the desktop.
//     int textChanges();
//     int ticks(const std::string& timer);
//     std::vector<std::string> openedUrls();
//     // Runs the window's events (timers, background results) until done() or for milliseconds at
//     // most; returns done().
//     bool waitFor(const std::function<bool()>& done, int milliseconds = 10000);
//   };
//
// Texts are GBK bytes, so a file that includes this one compiles its literals to GBK.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/form.h"
#include "platform/runtime.h"
#include "testing/temporary_directory.h"

// A message box closed without a button, for Driver::answerMessage.
inline constexpr int closeBox = -1;

template <typename Driver>
class RuntimeContract : public TemporaryDirectoryTest {
 protected:
  // A file's path as the dialogs give it back: the system's own separators.
  static std::string sameSeparators(std::string path) {
    for (char& c : path)
      if (c == '\\') c = '/';
    return path;
  }

  Driver driver;
  Runtime& runtime = driver.runtime();
};

TYPED_TEST_SUITE_P(RuntimeContract);

TYPED_TEST_P(RuntimeContract, MessageBoxGivesTheButtonPressedAndCancelWhenClosed) {
  const struct {
    int buttons;
    int press;
    int result;
  } cases[] = {
      {MB_OK, ID_OK, ID_OK},
      {MB_OK, closeBox, ID_OK},
      {MB_OKCANCEL, ID_OK, ID_OK},
      {MB_OKCANCEL, ID_CANCEL, ID_CANCEL},
      {MB_OKCANCEL, closeBox, ID_CANCEL},
      {MB_YESNOCANCEL, ID_YES, ID_YES},
      {MB_YESNOCANCEL, ID_NO, ID_NO},
      {MB_YESNOCANCEL, ID_CANCEL, ID_CANCEL},
      {MB_YESNOCANCEL, closeBox, ID_CANCEL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "buttons " << c.buttons << ", pressed " << c.press);
    this->driver.answerMessage(c.buttons, c.press);
    EXPECT_EQ(this->runtime.messageBox("文本内容已改变 是否需要保存？", c.buttons, hintCaption), c.result);
    EXPECT_EQ(this->driver.lastCaption(), hintCaption);
  }
  this->driver.answerMessage(MB_OK, ID_OK);
  this->runtime.messageBox("x", MB_OK, "");
  EXPECT_EQ(this->driver.lastCaption(), defaultCaption);
}

// The integer mode drops typed keys other than digits and "-"; the entry is read as the password box
// reads it (base/entry.h). Cancel leaves the value alone.
TYPED_TEST_P(RuntimeContract, InputBoxReadsWhatTheModeLetsThroughAndCancelKeepsTheValue) {
  const struct {
    const char* initial;
    const char* keys;
    int mode;
    int32_t value;
  } cases[] = {
      {"", "12a b-3x", INPUT_INTEGER, 12},   // the entry "12-3"
      {"", "a1-2b3 x", INPUT_INTEGER, 1},    // "1-23"
      {"", "-12x3", INPUT_INTEGER, -123},    // "-123"
      {"", "4294967297", INPUT_INTEGER, 1},  // modulo 2^32
      {"", "abc", INPUT_INTEGER, 0},         // empty
      {"", " 12ab", 0, 12},                  // without the integer mode every key passes
      {"7", "", INPUT_INTEGER, 7},           // the entry starts with the text offered
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "typed \"" << c.keys << "\" after \"" << c.initial << "\"");
    int32_t value = 99;
    this->driver.answerInput(c.keys);
    EXPECT_TRUE(this->runtime.inputBox("请输入写入密码！", hintCaption, c.initial, value, c.mode));
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(this->driver.lastCaption(), hintCaption);
    EXPECT_EQ(this->driver.lastOffered(), c.initial);
  }
  int32_t value = 99;
  this->driver.answerInput(std::nullopt);
  EXPECT_FALSE(this->runtime.inputBox("x", hintCaption, "5", value, INPUT_INTEGER));
  EXPECT_EQ(value, 99);
}

// Each dialog keeps the name confirmed in it last: a cancel keeps it, and the next showing offers it.
TYPED_TEST_P(RuntimeContract, FileDialogsKeepTheirLastConfirmedNameAfterCancel) {
  const std::string chosen = this->path("chosen.txt");
  writeBytes(chosen, "x");
  Runtime& runtime = this->runtime;
  const auto nameOf = [&runtime](const char* dialog) {
    return RuntimeContract<TypeParam>::sameSeparators(runtime.dialogFileName(dialog));
  };

  this->driver.answerFile(std::nullopt);
  EXPECT_FALSE(runtime.showFileDialog(openDialogName));
  EXPECT_EQ(nameOf(openDialogName), "");

  this->driver.answerFile(chosen);
  EXPECT_TRUE(runtime.showFileDialog(openDialogName));
  EXPECT_EQ(nameOf(openDialogName), this->sameSeparators(chosen));

  this->driver.answerFile(std::nullopt);
  EXPECT_FALSE(runtime.showFileDialog(openDialogName));
  EXPECT_EQ(nameOf(openDialogName), this->sameSeparators(chosen));
  EXPECT_NE(this->driver.lastOffered().find("chosen.txt"), std::string::npos) << this->driver.lastOffered();

  // The save dialog's name is its own; a name confirmed without an extension takes "txt".
  EXPECT_EQ(nameOf(saveDialogName), "");
  this->driver.answerFile(this->path("new"));
  EXPECT_TRUE(runtime.showFileDialog(saveDialogName));
  EXPECT_EQ(nameOf(saveDialogName), this->sameSeparators(this->path("new.txt")));
  this->driver.answerFile(std::nullopt);
  EXPECT_FALSE(runtime.showFileDialog(saveDialogName));
  EXPECT_EQ(nameOf(saveDialogName), this->sameSeparators(this->path("new.txt")));
  EXPECT_EQ(nameOf(openDialogName), this->sameSeparators(chosen));
}

// Every byte string comes back from the editor up to its first zero byte, in either encoding of a
// document, and the window hears of the new text before setEditorText returns.
TYPED_TEST_P(RuntimeContract, EditorGivesBackItsTextAndTellsOfTheChangeAtOnce) {
  const std::string texts[] = {"星期五，晴。\r\nFriday €", "a\rb\nc\r\n\r\rd",
                               "\n\r\x81\x36\xA6\x35\x94\x39\xCA\x37\x80\xFF\xD6",
                               "\xE6\x98\x9F\xE6\x9C\x9F\r\n\xF0\x9F\x98\x80", ""};
  for (const TextEncoding encoding : {TextEncoding::gbk, TextEncoding::utf8}) {
    for (const std::string& text : texts) {
      const int before = this->driver.textChanges();
      this->runtime.setEditorText(text, encoding);
      EXPECT_GT(this->driver.textChanges(), before);
      EXPECT_EQ(this->runtime.editorText(encoding), text);
      EXPECT_EQ(this->runtime.editorEmpty(), text.empty());
    }
    this->runtime.setEditorText(std::string("A\0B", 3), encoding);
    EXPECT_EQ(this->runtime.editorText(encoding), "A");
  }
  // Random bytes as GBK only: read as UTF-8 they stack combining marks, on which Wine's text layout
  // crashes; the bridge's own tests cover every UTF-8 sequence.
  std::mt19937 random(4242);
  for (int round = 0; round < 300; ++round) {
    std::string bytes(random() % 60, '\0');
    for (char& b : bytes) b = char(1 + random() % 255);
    this->runtime.setEditorText(bytes, TextEncoding::gbk);
    ASSERT_EQ(this->runtime.editorText(TextEncoding::gbk), bytes) << "round " << round;
  }
}

// A timer ticks while its period is above 0; 0 or less stops it, and a name the form lacks is ignored.
TYPED_TEST_P(RuntimeContract, TimersTickUntilStopped) {
  TypeParam& driver = this->driver;
  this->runtime.setTimerPeriod(versionClockName, 20);
  this->runtime.setTimerPeriod(onlineCountClockName, 30);
  ASSERT_TRUE(driver.waitFor(
      [&driver] { return driver.ticks(versionClockName) >= 2 && driver.ticks(onlineCountClockName) >= 2; }));
  this->runtime.setTimerPeriod(versionClockName, 0);
  this->runtime.setTimerPeriod(onlineCountClockName, -3);
  this->runtime.setTimerPeriod("no such timer", 10);
  driver.waitFor([] { return false; }, 100);  // a tick already on its way may still arrive
  const int version = driver.ticks(versionClockName);
  const int online = driver.ticks(onlineCountClockName);
  driver.waitFor([] { return false; }, 200);
  EXPECT_EQ(driver.ticks(versionClockName), version);
  EXPECT_EQ(driver.ticks(onlineCountClockName), online);
  EXPECT_EQ(driver.ticks("no such timer"), 0);
}

// done gets work's result, or the empty text when work throws, on the window's thread and only once
// runInBackground has returned, as the window's next event.
TYPED_TEST_P(RuntimeContract, BackgroundWorkHandsDoneItsResultOrEmptyLater) {
  const struct {
    const char* name;
    std::function<std::string()> run;
    std::string result;
  } works[] = {
      {"returns its result", [] { return std::string("body"); }, "body"},
      {"runs out of memory", []() -> std::string { throw std::bad_alloc(); }, ""},
      {"throws another exception", []() -> std::string { throw std::runtime_error("broken page"); }, ""},
  };
  const std::thread::id windowThread = std::this_thread::get_id();
  for (const auto& work : works) {
    SCOPED_TRACE(work.name);
    std::optional<std::string> delivered;
    std::thread::id doneThread;
    bool returned = false;
    bool doneBeforeReturn = false;
    this->runtime.runInBackground(work.run, [&](std::string result) {
      doneBeforeReturn = !returned;
      doneThread = std::this_thread::get_id();
      delivered = std::move(result);
    });
    returned = true;
    ASSERT_TRUE(this->driver.waitFor([&delivered] { return delivered.has_value(); })) << "done never ran";
    EXPECT_EQ(*delivered, work.result);
    EXPECT_FALSE(doneBeforeReturn);
    EXPECT_EQ(doneThread, windowThread);
  }
}

// A link goes to the desktop's handler for its scheme.
TYPED_TEST_P(RuntimeContract, OpenUrlHandsTheLinkToTheDesktop) {
  const std::string link = "quorlin-test:message/?uin=800012345";
  this->runtime.openUrl(link);
  TypeParam& driver = this->driver;
  ASSERT_TRUE(driver.waitFor([&driver] { return !driver.openedUrls().empty(); }));
  EXPECT_EQ(driver.openedUrls(), std::vector<std::string>{link});
}

REGISTER_TYPED_TEST_SUITE_P(RuntimeContract, MessageBoxGivesTheButtonPressedAndCancelWhenClosed,
                            InputBoxReadsWhatTheModeLetsThroughAndCancelKeepsTheValue,
                            FileDialogsKeepTheirLastConfirmedNameAfterCancel,
                            EditorGivesBackItsTextAndTellsOfTheChangeAtOnce, TimersTickUntilStopped,
                            BackgroundWorkHandsDoneItsResultOrEmptyLater, OpenUrlHandsTheLinkToTheDesktop);
