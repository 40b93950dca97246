// Preloaded into the program by the fault tests (LD_PRELOAD): makes one file call fail, or slow,
// and stands in for the random source. Set through the environment:
//   FAULT_CALL      write, fsync or rename (rename covers renameat2 and link, the no-replace forms)
//   FAULT_PATH      only calls on a path holding this text count
//   FAULT_AT        the n-th counted call fails (1 = the first); later ones succeed again
//   FAULT_ERRNO     the error it fails with (default ENOSPC)
//   FAULT_DELAY_MS  every counted write first sleeps this long (no failure unless FAULT_AT is set)
//   RANDOM_LOG      getrandom hands out the bytes 0, 1, 2, ... in turn and appends a line
//                   "offset count" per call to this file
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/random.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>

namespace {

const char* setting(const char* name) {
  const char* value = getenv(name);
  return value && *value ? value : nullptr;
}

std::atomic<long> counted{0};

bool concerns(const char* call, const char* path) {
  const char* wanted = setting("FAULT_CALL");
  const char* part = setting("FAULT_PATH");
  if (!wanted || strcmp(wanted, call) != 0) return false;
  return !part || (path && strstr(path, part));
}

std::string pathOf(int fd) {
  char link[64], target[4096];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

// True when this counted call is the one to fail; errno is then set.
bool failsNow() {
  const char* at = setting("FAULT_AT");
  long n = ++counted;
  if (!at || n != atol(at)) return false;
  const char* code = setting("FAULT_ERRNO");
  errno = code ? atoi(code) : ENOSPC;
  return true;
}

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void* buf, size_t count) {
  static auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
  if (setting("FAULT_CALL") && concerns("write", pathOf(fd).c_str())) {
    if (const char* delay = setting("FAULT_DELAY_MS"))
      usleep(static_cast<useconds_t>(atol(delay) * 1000));
    if (failsNow()) return -1;
  }
  return real(fd, buf, count);
}

int fsync(int fd) {
  static auto real = next<int (*)(int)>("fsync");
  if (setting("FAULT_CALL") && concerns("fsync", pathOf(fd).c_str()) && failsNow()) return -1;
  return real(fd);
}

int rename(const char* from, const char* to) {
  static auto real = next<int (*)(const char*, const char*)>("rename");
  if ((concerns("rename", from) || concerns("rename", to)) && failsNow()) return -1;
  return real(from, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  static auto real = next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  if ((concerns("rename", from) || concerns("rename", to)) && failsNow()) return -1;
  return real(fromDir, from, toDir, to, flags);
}

int link(const char* from, const char* to) {
  static auto real = next<int (*)(const char*, const char*)>("link");
  if ((concerns("rename", from) || concerns("rename", to)) && failsNow()) return -1;
  return real(from, to);
}

ssize_t getrandom(void* buf, size_t count, unsigned flags) {
  static auto real = next<ssize_t (*)(void*, size_t, unsigned)>("getrandom");
  const char* log = setting("RANDOM_LOG");
  if (!log) return real(buf, count, flags);
  static std::mutex lock;
  static unsigned long offset = 0;
  std::lock_guard held(lock);
  for (size_t i = 0; i < count; ++i)
    static_cast<unsigned char*>(buf)[i] = static_cast<unsigned char>(offset + i);
  if (FILE* f = fopen(log, "a")) {
    fprintf(f, "%lu %zu\n", offset, count);
    fclose(f);
  }
  offset += count;
  return static_cast<ssize_t>(count);
}

}  // extern "C"
