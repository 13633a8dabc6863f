#pragma once
// A runtime for tests: no display. The test queues what the user will do (the button of each message
// box, the keys typed into each input box, the file chosen in each dialog or a cancel), and the runtime
// records every box, prompt and dialog shown. A box that finds no queued answer, and an answer left
// unused when the runtime is destroyed, fail the running test; a message box with only OK needs none.
// Files are real: the commands read and write them through the disk functions. Time passes only when
// the test says so: background results and timer ticks arrive when it delivers them.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime.h"

class ScriptedRuntime : public Runtime {
 public:
  struct Shown {
    std::string kind;     // "message", "input" or "file"
    std::string text;     // message text, input prompt, or dialog name
    std::string caption;  // as shown: a message box without a caption shows defaultCaption
    int buttons = 0;      // message buttons or input mode
    std::string offered;  // the file name a dialog offered
  };

  ScriptedRuntime();
  ~ScriptedRuntime() override;

  void answerMessage(int result);  // closing the box is its Cancel
  // Keys typed after the entry's initial text; the integer mode drops those other than digits and "-".
  void answerInput(std::optional<std::string> keys);  // nullopt: Cancel; for inputText too
  void answerFile(std::optional<std::string> path);   // nullopt: Cancel

  // As the window's thread does when it runs its events again: runs done for each background work
  // started so far, in order (and for work that a done starts).
  void deliverBackgroundResults();
  // Every running timer ticks once.
  void tickTimers();

  // Event bindings the commands' window would have.
  std::function<void()> onTextChanged;
  std::function<void(const std::string& timer)> onTimer;

  std::vector<Shown> shown;
  // The editor's text as bytes in editorEncoding, as the commands gave it or as a test types it. It is
  // read back through the text bridge, as the real editors' text is: in the encoding asked for.
  std::string editor;
  TextEncoding editorEncoding = TextEncoding::gbk;
  int editorWidth = 0;
  int editorHeight = 0;
  int windowClientWidth = 766;
  int windowClientHeight = 460;
  std::optional<std::string> fatal;
  std::map<std::string, std::string> fileNames;
  std::map<std::string, int> timerPeriods;
  std::map<std::string, std::string> menuCaptions;
  std::vector<std::string> openedUrls;
  std::optional<int> endedWith;
  bool busy = false;
  int64_t sinceKey = 60000;  // what millisecondsSinceKey answers

  int messageBox(const std::string& text, int buttons, const std::string& caption) override;
  int64_t millisecondsSinceKey() override;
  bool inputBox(const std::string& prompt, const std::string& caption, const std::string& initial, int32_t& value,
                int mode) override;
  bool inputText(const std::string& prompt, const std::string& caption, std::string& text, int mode) override;
  bool showFileDialog(const std::string& dialog) override;
  std::string dialogFileName(const std::string& dialog) override;
  int clientWidth() override;
  int clientHeight() override;
  void setEditorSize(int width, int height) override;
  std::string editorText(TextEncoding encoding = TextEncoding::gbk) override;
  void setEditorText(std::string text, TextEncoding encoding = TextEncoding::gbk) override;
  bool editorEmpty() override;
  void setTimerPeriod(const std::string& timer, int milliseconds) override;
  void setMenuCaption(const std::string& item, const std::string& caption) override;
  void openUrl(const std::string& url) override;
  void endProgram(int code) override;
  // Records the message and fails the test instead of ending the process.
  void fatalError(const std::string& message) override;
  void runInBackground(std::function<std::string()> work, std::function<void(std::string)> done) override;
  void setBusy(bool busy) override;

 private:
  std::optional<std::string> nextInput(const std::string& prompt, const std::string& caption, int mode);
  std::vector<int> messageAnswers_;
  std::vector<std::optional<std::string>> inputAnswers_;
  std::vector<std::optional<std::string>> fileAnswers_;
  std::vector<std::function<void()>> backgroundResults_;
  Runtime* previous_;
};
