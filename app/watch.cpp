#include "app/watch.h"

#include <cstdlib>
#include <thread>

#include "app/limits.h"

namespace {
// Made at process initialisation: the time before serving already counts.
Watchdog programWatchdog(std::chrono::steady_clock::now, limits().watchIdle);
}  // namespace

Watchdog& watchdog() { return programWatchdog; }

void watchWindows() {
  for (;;) {
    std::this_thread::sleep_for(limits().watchLook);
    if (programWatchdog.expired()) std::_Exit(0);
  }
}
