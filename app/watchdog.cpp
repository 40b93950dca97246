#include "app/watchdog.h"

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

std::mutex lastSeenLock;
// Set at process initialisation: the time before serving already counts.
Clock::time_point lastSeen = Clock::now();

std::mutex busyLock;
int busyCount = 0;

constexpr auto kLook = std::chrono::seconds(5);
constexpr auto kIdle = std::chrono::seconds(45);

Clock::duration sinceLastSeen() {
  std::lock_guard lock(lastSeenLock);
  return Clock::now() - lastSeen;
}

}  // namespace

void seen() {
  std::lock_guard lock(lastSeenLock);
  lastSeen = Clock::now();
}

void setBusy(int change) {
  std::lock_guard lock(busyLock);
  busyCount += change;
}

bool busy() {
  std::lock_guard lock(busyLock);
  return busyCount > 0;
}

void watchWindows() {
  for (;;) {
    std::this_thread::sleep_for(kLook);
    // The last-seen lock is released before the busy lock is taken.
    if (sinceLastSeen() > kIdle && !busy()) std::_Exit(0);
  }
}
