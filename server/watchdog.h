#pragma once
// The program ends itself when its pages stop talking to it: a while after the last request that
// passed the Host guard, unless a long operation (a PDF) is still running.
#include <chrono>
#include <functional>
#include <mutex>

class Watchdog {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // `idle`: how long without a request before the program may end. The time before the first
  // request counts from here.
  Watchdog(Clock now, std::chrono::milliseconds idle);

  void seen();               // a request passed the Host guard
  void setBusy(int change);  // +1 or -1 around a long operation
  bool busy() const;
  // The idle time has passed since the last request, and nothing holds the program.
  bool expired() const;

 private:
  Clock now_;
  std::chrono::milliseconds idle_;
  mutable std::mutex lock_;
  std::chrono::steady_clock::time_point lastSeen_;
  int busyCount_ = 0;
};

// Holds a watchdog off for its lifetime.
class BusyGuard {
 public:
  explicit BusyGuard(Watchdog& dog) : dog_(dog) { dog_.setBusy(+1); }
  ~BusyGuard() { dog_.setBusy(-1); }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;

 private:
  Watchdog& dog_;
};
