#include "server/watchdog.h"

Watchdog::Watchdog(Clock now, std::chrono::milliseconds idle)
    : now_(std::move(now)), idle_(idle), lastSeen_(now_()) {}

void Watchdog::seen() {
  auto now = now_();
  std::lock_guard lock(lock_);
  lastSeen_ = now;
}

void Watchdog::setBusy(int change) {
  std::lock_guard lock(lock_);
  busyCount_ += change;
}

bool Watchdog::busy() const {
  std::lock_guard lock(lock_);
  return busyCount_ > 0;
}

bool Watchdog::expired() const {
  auto now = now_();
  std::lock_guard lock(lock_);
  return now - lastSeen_ > idle_ && busyCount_ == 0;
}
