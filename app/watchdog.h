#pragma once
// The program ends itself when its pages stop talking to it.

void seen();               // a request passed the Host guard
void setBusy(int change);  // +1 or -1 around a long operation (a PDF)
bool busy();
[[noreturn]] void watchWindows();  // the watchdog loop; ends the process

// Holds the watchdog off for its lifetime.
class BusyGuard {
 public:
  BusyGuard() { setBusy(+1); }
  ~BusyGuard() { setBusy(-1); }
  BusyGuard(const BusyGuard&) = delete;
  BusyGuard& operator=(const BusyGuard&) = delete;
};
