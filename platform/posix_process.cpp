// Processes on Linux and other POSIX systems: programs started from an argument vector in a
// session of their own, then waited for or reaped, and this process's own rights and limits.
#include "platform/posix_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <sstream>
#include <thread>

#include "platform/platform.h"
#include "platform/thread.h"

namespace platform {

namespace {

bool isExecutable(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Closes every descriptor from `first` on, except `keep`.
void closeFrom(int first, int keep) {
  if (keep > first) ::close_range(static_cast<unsigned>(first), static_cast<unsigned>(keep - 1), 0);
  ::close_range(static_cast<unsigned>(std::max(first, keep + 1)), ~0U, 0);
}

}  // namespace

pid_t spawn(const std::vector<std::string>& argv) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return -1;
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(report[0]);
    ::close(report[1]);
    return -1;
  }
  if (pid == 0) {
    ::setsid();
    int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    ::signal(SIGPIPE, SIG_DFL);
    // The listener and the connections must not live on in the started program: a browser window
    // would otherwise hold the port after the server has gone. Only the exec report stays open.
    closeFrom(3, report[1]);
    ::execvp(args[0], args.data());
    int err = errno;
    (void)!::write(report[1], &err, sizeof err);
    ::_exit(127);
  }
  ::close(report[1]);
  int err = 0;
  ssize_t n;
  do n = ::read(report[0], &err, sizeof err);
  while (n < 0 && errno == EINTR);
  ::close(report[0]);
  if (n > 0) {
    ::waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

std::optional<int> waitFor(pid_t pid, std::chrono::milliseconds deadline) {
  auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    int status = 0;
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (done < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() >= end) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  return std::nullopt;
}

std::string findOnPath(const std::string& program) {
  std::stringstream dirs(env("PATH"));
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;
    std::string candidate = joinPath(dir, program);
    if (isExecutable(candidate)) return candidate;
  }
  return "";
}

// --- processes -------------------------------------------------------------------------------

bool isRoot() { return ::geteuid() == 0; }

std::size_t raiseOpenFileLimit() {
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return 1024;
  if (files.rlim_cur < files.rlim_max) {
    rlimit raised = files;
    raised.rlim_cur = files.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) files = raised;
  }
  constexpr rlim_t kPlenty = 1 << 20;
  return static_cast<std::size_t>(
      files.rlim_cur == RLIM_INFINITY ? kPlenty : std::min(files.rlim_cur, kPlenty));
}

bool startDetached(const std::vector<std::string>& argv, bool /*hidden: no window to hide here*/) {
  pid_t pid = spawn(argv);
  if (pid < 0) return false;
  // Reaped on a thread of its own so that no zombie is left while the caller goes on.
  startThread([pid] { ::waitpid(pid, nullptr, 0); });
  return true;
}

bool runHidden(const std::vector<std::string>& argv, std::chrono::milliseconds deadline) {
  pid_t pid = spawn(argv);
  if (pid < 0) return false;
  waitFor(pid, deadline);
  return true;
}

}  // namespace platform
