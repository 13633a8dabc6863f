#include "platform/background_work.h"

#include <new>
#include <utility>

BackgroundWork::BackgroundWork(PostToGuiThread post) : post_(std::move(post)) {}

BackgroundWork::~BackgroundWork() {
  joinFinished();
  for (Worker& worker : workers_) worker.thread.detach();
}

void BackgroundWork::run(std::function<std::string()> work, std::function<void(std::string)> done) {
  joinFinished();
  auto finished = std::make_shared<std::atomic<bool>>(false);
  // The thread holds its own copy of post, so a delivery still on its way needs nothing of this object.
  std::thread thread([post = post_, work = std::move(work), done = std::move(done), finished]() mutable {
    std::string result = resultOf(work);
    try {
      post([done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
    } catch (const std::bad_alloc&) {
      // No memory even to hand the result over: the window goes on without it, as after a lost request.
    }
    *finished = true;
  });
  workers_.push_back({std::move(thread), std::move(finished)});
}

void BackgroundWork::joinFinished() {
  std::erase_if(workers_, [](Worker& worker) {
    if (!*worker.finished) return false;
    worker.thread.join();
    return true;
  });
}

std::string resultOf(const std::function<std::string()>& work) {
  try {
    return work();
  } catch (...) {
    return {};
  }
}
