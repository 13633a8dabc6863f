#pragma once
// Work that a runtime runs off its GUI thread for runInBackground: one thread each, the result handed
// back to the GUI thread through the runtime's own way of posting there, and the threads kept until
// they have finished.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Queues deliver to run later on the GUI thread (never before it returns, never on the calling thread).
// A runtime drops a delivery it cannot queue, and one that arrives once the program is ending.
using PostToGuiThread = std::function<void(std::function<void()> deliver)>;

class BackgroundWork {
 public:
  explicit BackgroundWork(PostToGuiThread post);
  // Waits for the threads whose work has finished; work still running (a request that hangs) is left
  // to end with the process.
  ~BackgroundWork();
  BackgroundWork(const BackgroundWork&) = delete;
  BackgroundWork& operator=(const BackgroundWork&) = delete;

  // Runs work on a thread of its own, then posts done(result) to the GUI thread. Work that throws
  // gives done the empty result; with no memory even to hand the result over, done does not run, as
  // after a lost request.
  void run(std::function<std::string()> work, std::function<void(std::string)> done);

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  void joinFinished();

  PostToGuiThread post_;
  std::vector<Worker> workers_;
};

// What a runtime's runInBackground hands to done: the result of work, or the empty text when work
// throws, so that background work never takes the program down.
std::string resultOf(const std::function<std::string()>& work);
