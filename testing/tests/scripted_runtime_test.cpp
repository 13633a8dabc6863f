// The scripted runtime keeps the runtimes' contract, so that the command tests on it say what the
// real window does. Its user is its queues; its time passes as the driver delivers results and ticks.
#include <map>

#include "testing/runtime_contract.h"
#include "testing/scripted_runtime.h"

namespace {

class ScriptedDriver {
 public:
  ScriptedDriver() {
    ui_.onTextChanged = [this] { ++textChanges_; };
    ui_.onTimer = [this](const std::string& timer) { ++ticks_[timer]; };
  }

  Runtime& runtime() { return ui_; }

  void answerMessage(int buttons, int result) {
    if (buttons == MB_OK) return;  // the user's only choice needs no answer
    ui_.answerMessage(result == closeBox ? ID_CANCEL : result);
  }
  void answerInput(std::optional<std::string> keys) { ui_.answerInput(std::move(keys)); }
  void answerFile(std::optional<std::string> file) { ui_.answerFile(std::move(file)); }
  std::string lastCaption() { return ui_.shown.empty() ? std::string() : ui_.shown.back().caption; }
  std::string lastOffered() { return ui_.shown.empty() ? std::string() : ui_.shown.back().offered; }

  int textChanges() { return textChanges_; }
  int ticks(const std::string& timer) { return ticks_[timer]; }
  std::vector<std::string> openedUrls() { return ui_.openedUrls; }

  // Each step of time delivers what background work has finished and ticks the running timers once.
  bool waitFor(const std::function<bool()>& done, int milliseconds = 10000) {
    for (int step = 0; step < milliseconds / 10 && !done(); ++step) {
      ui_.deliverBackgroundResults();
      ui_.tickTimers();
    }
    return done();
  }

 private:
  ScriptedRuntime ui_;
  int textChanges_ = 0;
  std::map<std::string, int> ticks_;
};

INSTANTIATE_TYPED_TEST_SUITE_P(Scripted, RuntimeContract, ScriptedDriver);

}  // namespace
