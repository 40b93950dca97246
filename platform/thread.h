#pragma once
// Threads that run on their own. Every such thread of the program starts here, so that a test can
// make starting one fail the way the system does when it has no thread to give.
#include <functional>

namespace platform {

// Runs `work` on a new thread that nobody waits for. Throws std::system_error when no thread can
// be started.
void startThread(std::function<void()> work);

// Tests only: replaces the way a thread is started; an empty function restores the real one.
using ThreadStarter = std::function<void(std::function<void()>)>;
void setThreadStarter(ThreadStarter starter);

}  // namespace platform
