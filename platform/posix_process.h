#pragma once
// Starting programs on Linux and other POSIX systems, for the parts of the platform that start one
// (posix_process.cpp implements them). Linux builds only.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// Starts argv in a new session with its standard streams on /dev/null. Returns the child's pid, or
// -1 when the program could not be started (the exec's failure comes back through a pipe).
pid_t spawn(const std::vector<std::string>& argv);
// Waits for the child until the deadline; a child still running then is killed with its session.
// Returns the exit status, or nullopt when it had to be killed.
std::optional<int> waitFor(pid_t pid, std::chrono::milliseconds deadline);
// The first executable file of the name in the folders of PATH; empty when there is none.
std::string findOnPath(const std::string& program);

}  // namespace platform
