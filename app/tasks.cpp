#include "app/tasks.h"

#include <exception>
#include <thread>

#include "platform/thread.h"

namespace {
// Three, so that a window can open while a quit waits out its moment, and both while the stored
// document is checked at start-up.
constexpr std::size_t kTaskThreads = 3;
}  // namespace

void runLater(std::function<void()> task, std::chrono::milliseconds delay) {
  static platform::Workers tasks(kTaskThreads);
  tasks.post([task = std::move(task), delay] {
    std::this_thread::sleep_for(delay);
    try {
      task();
    } catch (const std::exception&) {
      // Out of a resource: the window does not open, as when its program fails; the threads go on.
    }
  });
}
