/*
 * Implements the scripted runtime. It registers itself as the current runtime for its lifetime,
 * restores the previous one afterwards and checks that every queued answer was used. Each box and
 * dialog adds an entry to shown and takes its answer from the front of its own queue. The editor
 * keeps raw bytes and reads them back through the text bridge. Background work runs at once, but
 * its done waits until deliverBackgroundResults; timers tick only on tickTimers.
 */
#include "testing/scripted_runtime.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/entry.h"
#include "base/form.h"
#include "platform/background_work.h"
#include "platform/textbridge.h"

namespace {

// Answers are used oldest first. On an empty queue, answer keeps the value the caller set, which
// serves as the default: ID_CANCEL, or nullopt.
template <typename T>
bool takeFirst(std::vector<T>& queue, T& answer) {
  if (queue.empty()) return false;
  answer = std::move(queue.front());
  queue.erase(queue.begin());
  return true;
}

// True only when a dot follows the last '/' with at least one character between them. "/d/new" and
// "/d/.profile" are false and get an extension appended; "/d/a.txt" is true.
bool hasExtension(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
}

}  // namespace

// The runtime it replaces is kept so the destructor can put it back, which lets nested runtimes
// unwind in reverse order.
ScriptedRuntime::ScriptedRuntime() : previous_(setRuntime(this)) {}

ScriptedRuntime::~ScriptedRuntime() {
  setRuntime(previous_);
  EXPECT_TRUE(messageAnswers_.empty()) << messageAnswers_.size() << " message box answer(s) left unused";
  EXPECT_TRUE(inputAnswers_.empty()) << inputAnswers_.size() << " input box answer(s) left unused";
  EXPECT_TRUE(fileAnswers_.empty()) << fileAnswers_.size() << " file dialog answer(s) left unused";
}

void ScriptedRuntime::answerMessage(int result) { messageAnswers_.push_back(result); }
void ScriptedRuntime::answerInput(std::optional<std::string> keys) { inputAnswers_.push_back(std::move(keys)); }
void ScriptedRuntime::answerFile(std::optional<std::string> path) { fileAnswers_.push_back(std::move(path)); }

int ScriptedRuntime::messageBox(const std::string& text, int buttons, const std::string& caption) {
  shown.push_back({"message", text, caption.empty() ? defaultCaption : caption, buttons, {}});
  // MB_UNASKED is masked off first, so an OK-only box with that flag still consumes no queued
  // answer.
  if ((buttons & ~MB_UNASKED) == MB_OK) return ID_OK;  // the user's only choice
  int answer = ID_CANCEL;
  if (!takeFirst(messageAnswers_, answer)) ADD_FAILURE() << "message box without a queued answer: " << text;
  return answer;
}

std::optional<std::string> ScriptedRuntime::nextInput(const std::string& prompt, const std::string& caption, int mode) {
  shown.push_back({"input", prompt, caption, mode, {}});
  std::optional<std::string> answer;
  if (!takeFirst(inputAnswers_, answer)) ADD_FAILURE() << "input box without a queued answer: " << prompt;
  return answer;
}

int64_t ScriptedRuntime::millisecondsSinceKey() { return sinceKey; }

bool ScriptedRuntime::inputBox(const std::string& prompt, const std::string& caption, const std::string& initial,
                               int32_t& value, int mode) {
  const std::optional<std::string> answer = nextInput(prompt, caption, mode);
  // nextInput has just appended this box's entry, so back() is it. inputText leaves offered empty.
  shown.back().offered = initial;
  if (!answer) return false;
  std::string entry = initial;
  // For example, initial "7" with keys "1a-2" in the integer mode gives the entry "71-2".
  for (const char key : *answer)
    if (mode != INPUT_INTEGER || (key >= '0' && key <= '9') || key == '-') entry += key;
  value = entryToInteger(entry);
  return true;
}

bool ScriptedRuntime::inputText(const std::string& prompt, const std::string& caption, std::string& text, int mode) {
  const std::optional<std::string> answer = nextInput(prompt, caption, mode);
  if (!answer) return false;
  text = *answer;
  return true;
}

bool ScriptedRuntime::showFileDialog(const std::string& dialog) {
  // The entry records the name offered before this answer. operator[] also stores an empty name
  // for a dialog never confirmed.
  shown.push_back({"file", dialog, {}, 0, fileNames[dialog]});
  std::optional<std::string> answer;
  if (!takeFirst(fileAnswers_, answer)) {
    ADD_FAILURE() << "file dialog without a queued answer: " << dialog;
    return false;
  }
  // A cancel leaves fileNames untouched, so the last confirmed name stays.
  if (!answer) return false;
  // The dialogs append their default extension to a name typed without one.
  const char* extension = dialog == sealedSaveDialogName ? ".age" : ".txt";
  // For example, "/tmp/new" becomes "/tmp/new.txt", while "/tmp/a.log" is kept as given.
  fileNames[dialog] = hasExtension(*answer) ? *answer : *answer + extension;
  return true;
}

std::string ScriptedRuntime::dialogFileName(const std::string& dialog) { return fileNames[dialog]; }

int ScriptedRuntime::clientWidth() { return windowClientWidth; }
int ScriptedRuntime::clientHeight() { return windowClientHeight; }

void ScriptedRuntime::setEditorSize(int width, int height) {
  editorWidth = std::clamp(width, 0, editorSizeLimit);
  editorHeight = std::clamp(height, 0, editorSizeLimit);
}

std::string ScriptedRuntime::editorText(TextEncoding encoding) {
  // The line break found in the stored bytes is used both to decode them and to encode the result.
  const LineBreak lineBreak = lineBreakOf(editor);
  return editorTextToBytes(bytesToEditorText(editor, editorEncoding, lineBreak), encoding, lineBreak);
}

void ScriptedRuntime::setEditorText(std::string text, TextEncoding encoding) {
  // Bytes from the first zero on are dropped: "A\0B" stores "A". Without a zero, npos keeps the
  // whole text.
  editor = text.substr(0, text.find('\0'));
  editorEncoding = encoding;
  // The handler runs before setEditorText returns.
  if (onTextChanged) onTextChanged();
}

bool ScriptedRuntime::editorEmpty() { return bytesToEditorText(editor, editorEncoding).empty(); }

void ScriptedRuntime::setTimerPeriod(const std::string& timer, int milliseconds) {
  if (timer != versionClockName && timer != onlineCountClockName) return;  // the form has no such timer
  // A negative period is stored as 0, which tickTimers treats as stopped. Unknown names are never
  // stored, so they never tick.
  timerPeriods[timer] = milliseconds < 0 ? 0 : milliseconds;
}

void ScriptedRuntime::setMenuCaption(const std::string& item, const std::string& caption) {
  menuCaptions[item] = caption;
}

void ScriptedRuntime::openUrl(const std::string& url) { openedUrls.push_back(url); }

void ScriptedRuntime::endProgram(int code) { endedWith = code; }

void ScriptedRuntime::runInBackground(std::function<std::string()> work, std::function<void(std::string)> done) {
  // work runs here, on the calling thread; only done is deferred.
  backgroundResults_.push_back(
      [done = std::move(done), result = resultOf(work)]() mutable { done(std::move(result)); });
}

void ScriptedRuntime::deliverBackgroundResults() {
  while (!backgroundResults_.empty()) {
    // The front is removed before done runs, so a done that starts more work appends to the queue
    // and is delivered in this same loop.
    const std::function<void()> deliver = std::move(backgroundResults_.front());
    backgroundResults_.erase(backgroundResults_.begin());
    deliver();
  }
}

void ScriptedRuntime::tickTimers() {
  // Names are collected first, so an onTimer that changes timerPeriods does not disturb the
  // iteration over the map.
  std::vector<std::string> running;
  for (const auto& [timer, period] : timerPeriods)
    if (period > 0) running.push_back(timer);
  for (const std::string& timer : running)
    if (onTimer) onTimer(timer);
}

void ScriptedRuntime::setBusy(bool isBusy) { busy = isBusy; }

void ScriptedRuntime::fatalError(const std::string& message) {
  fatal = message;
  ADD_FAILURE() << "fatal runtime error: " << message;
}
