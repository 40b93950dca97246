#pragma once
// The system calls that save files, behind one table of function pointers. posix.cpp and win32.cpp
// make these calls through the table only, so that a test can put a call of its own in an entry
// and make the n-th write, sync, rename or open fail the way a full or failing disk does.
//
// The entries have the same names on every system (open, write, sync, close, rename,
// renameNoReplace) and each system's own signatures behind them. POSIX has one more, link: the
// no-replace rename falls back to it where the file system has no such rename.
#include <type_traits>

#if defined(_WIN32)
#include <winsock2.h>  // before windows.h, which would bring in the old winsock.h

#include <windows.h>
#else
#include <sys/types.h>

#include <cerrno>
#endif

namespace platform {

#if defined(_WIN32)

// The code that GetLastError reports.
using SystemError = DWORD;
inline constexpr SystemError kDiskFull = ERROR_DISK_FULL;

struct Syscalls {
  HANDLE(WINAPI* open)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
  BOOL(WINAPI* write)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
  BOOL(WINAPI* sync)(HANDLE);
  BOOL(WINAPI* close)(HANDLE);
  BOOL(WINAPI* rename)(LPCWSTR, LPCWSTR, DWORD);
  BOOL(WINAPI* renameNoReplace)(LPCWSTR, LPCWSTR, DWORD);
};

// What an entry returns when it fails, with `error` for GetLastError.
template <typename Returned>
Returned failCall(SystemError error) {
  ::SetLastError(error);
  if constexpr (std::is_same_v<Returned, HANDLE>)
    return INVALID_HANDLE_VALUE;
  else
    return FALSE;
}

#else

// The value that errno takes.
using SystemError = int;
inline constexpr SystemError kDiskFull = ENOSPC;

struct Syscalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*write)(int fd, const void* bytes, size_t count);
  int (*sync)(int fd);
  int (*close)(int fd);
  int (*rename)(const char* from, const char* to);
  int (*renameNoReplace)(int fromFolder, const char* from, int toFolder, const char* to,
                         unsigned flags);
  int (*link)(const char* from, const char* to);
};

// What an entry returns when it fails, with `error` in errno.
template <typename Returned>
Returned failCall(SystemError error) {
  errno = error;
  return Returned(-1);
}

#endif

extern Syscalls syscalls;

// Tests: puts `replacement` in the entry for as long as it lives, and the entry as it was back
// afterwards. The entries are plain pointers: no other thread may save while one is replaced.
template <typename Function>
class ReplacedCall {
 public:
  ReplacedCall(Function& entry, std::type_identity_t<Function> replacement)
      : entry_(entry), original_(entry) {
    entry_ = replacement;
  }
  ~ReplacedCall() { entry_ = original_; }
  ReplacedCall(const ReplacedCall&) = delete;
  ReplacedCall& operator=(const ReplacedCall&) = delete;
  // The function the entry held before, for a replacement that passes calls on.
  Function original() const { return original_; }

 private:
  Function& entry_;
  Function original_;
};

}  // namespace platform
