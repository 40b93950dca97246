#pragma once
// The program's own short tasks that no reply waits for: opening a window, the end that follows
// the reply to a quit request. They run on a few threads started once, at start-up, rather than
// on a thread started for each: under wine a thread started under load may never run, and a quit
// that never comes would leave the next start of the program without its address.
#include <chrono>
#include <functional>

// Runs `task` on one of those threads once `delay` has passed. The first call starts them.
void runLater(std::function<void()> task, std::chrono::milliseconds delay = {});
