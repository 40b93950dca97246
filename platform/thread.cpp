#include "platform/thread.h"

#include <thread>

namespace platform {
namespace {
ThreadStarter replacement;
}

void startThread(std::function<void()> work) {
  if (replacement) return replacement(std::move(work));
  std::thread(std::move(work)).detach();
}

void setThreadStarter(ThreadStarter starter) { replacement = std::move(starter); }

}  // namespace platform
