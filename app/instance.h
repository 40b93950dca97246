#pragma once
// Taking the program's address: a second start of the same version only opens a window on the
// running one, a start of another version replaces it.
#include <string>
#include <string_view>

struct Probe {
  bool ours = false;
  std::string version;
  std::string token;
};

// What a page shows of the program that serves it (the three patterns of the probe).
Probe readProbe(std::string_view page);
// Asks whatever listens on the address for its page and reads it.
Probe running(const std::string& address);
void askToQuit(const std::string& address, const std::string& token);
void openMain();
// The listen sequence, then serving; returns only when this process is to end.
void run();
