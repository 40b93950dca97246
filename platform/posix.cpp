// The platform interface on Linux and other POSIX systems: XDG folders stand for the known folders,
// a Chromium-family browser on PATH for the application browser (posix_browser.cpp), xdg-open for
// the shell. Starting programs is posix_process.cpp's.
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>

#include "platform/platform.h"
#include "platform/posix_process.h"
#include "platform/syscalls.h"
#include "platform/thread.h"

namespace platform {

Syscalls syscalls = {
    // open(2) takes its mode as a variadic argument, which a pointer cannot pass on.
    .open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    .write = ::write,
    .sync = ::fsync,
    .close = ::close,
    .rename = ::rename,
    .renameNoReplace = ::renameat2,
    .link = ::link,
};

namespace {

Error failure(const char* call, const std::string& path) {
  return {std::string(call) + " " + path + ": " + std::strerror(errno)};
}

// A file descriptor that closes itself.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

Result<void> writeAll(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    ssize_t n = syscalls.write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return failure("write", path);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// Writes the bytes into the file that `fd` has just created or emptied, flushes them to the disk
// when `sync` is set, and closes it. A file that could not be written whole is removed again:
// half of it is worth nothing to the caller, and would lie beside the file it was to replace.
Result<void> fillNewFile(Fd& fd, const std::string& path, std::string_view bytes, bool sync) {
  Result<void> written = writeAll(fd.get(), bytes, path);
  if (written && sync && syscalls.sync(fd.get()) != 0) written = failure("fsync", path);
  // Closed even when close reports a failure: the descriptor is gone either way.
  if (written && syscalls.close(fd.release()) != 0) written = failure("close", path);
  if (!written) ::unlink(path.c_str());
  return written;
}

std::string orEmpty(const char* value) { return value ? value : ""; }

// The XDG_DOCUMENTS_DIR line of user-dirs.dirs, with $HOME expanded.
std::string documentsFromUserDirs() {
  std::string base = env("XDG_CONFIG_HOME");
  if (base.empty() && !homeDir().empty()) base = joinPath(homeDir(), ".config");
  if (base.empty()) return "";
  std::ifstream in(joinPath(base, "user-dirs.dirs"));
  std::string line;
  const std::string key = "XDG_DOCUMENTS_DIR=";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) value = homeDir() + value.substr(5);
    return value;
  }
  return "";
}

// file:// address of an absolute path, each byte outside the unreserved set percent-encoded.
std::string fileUri(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "file://";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

// --- environment and known folders -----------------------------------------------------------

std::string env(const char* name) { return orEmpty(std::getenv(name)); }

std::string configBase() {
  std::string xdg = env("XDG_CONFIG_HOME");
  if (!xdg.empty()) return xdg;
  return homeDir().empty() ? "" : joinPath(homeDir(), ".config");
}

std::string localBase() {
  std::string xdg = env("XDG_CACHE_HOME");
  if (!xdg.empty()) return xdg;
  return homeDir().empty() ? "" : joinPath(homeDir(), ".cache");
}

std::string tempDir() {
  std::string tmp = env("TMPDIR");
  return tmp.empty() ? "/tmp" : tmp;
}

std::string homeDir() { return env("HOME"); }

std::string knownDocumentsDir() {
  std::string xdg = env("XDG_DOCUMENTS_DIR");
  if (!xdg.empty()) return xdg;
  return documentsFromUserDirs();
}

// --- paths -----------------------------------------------------------------------------------

std::string joinPath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

std::string parentPath(std::string_view path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

PathStatus pathStatus(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) return PathStatus::Exists;
  return errno == ENOENT ? PathStatus::Missing : PathStatus::Unknown;
}

// --- files -----------------------------------------------------------------------------------

std::optional<std::uint64_t> fileSize(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

namespace {

FileStamp stampOf(const struct stat& st) {
  auto nanoseconds = [](const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
  };
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_size), nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

}  // namespace

std::optional<FileStamp> fileStamp(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return stampOf(st);
}

bool appendFile(const std::string& path, std::string& out, FileStamp* stamp) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return false;
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (stamp) *stamp = stampOf(st);
  const std::size_t before = out.size();
  // Straight into the string, in one read of the length the file has: a data document is tens of
  // megabytes. The byte more shows, by the next read, whether the file has grown since.
  out.resize(before + static_cast<std::size_t>(st.st_size) + 1);
  std::size_t filled = before;
  for (;;) {
    if (filled == out.size()) out.resize(out.size() + (1 << 16));
    ssize_t n = ::read(fd.get(), out.data() + filled, out.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      out.resize(before);
      return false;
    }
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  out.resize(filled);
  return true;
}

Result<void> writeFileSynced(const std::string& path, std::string_view bytes) {
  Fd fd(syscalls.open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (fd.get() < 0) return failure("open", path);
  return fillNewFile(fd, path, bytes, true);
}

Result<void> createFileExclusive(const std::string& path, std::string_view bytes, bool& exists) {
  exists = false;
  Fd fd(syscalls.open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (fd.get() < 0) {
    exists = errno == EEXIST;
    return failure("open", path);
  }
  // This call made the file, so it alone may take a half-written one away again.
  return fillNewFile(fd, path, bytes, false);
}

Result<void> renameReplace(const std::string& from, const std::string& to) {
  if (syscalls.rename(from.c_str(), to.c_str()) != 0) return failure("rename", from);
  return {};
}

Result<void> renameNoReplace(const std::string& from, const std::string& to, bool& exists) {
  exists = false;
  if (syscalls.renameNoReplace(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return {};
  if (errno == EEXIST) {
    exists = true;
    return failure("rename", from);
  }
  if (errno != EINVAL && errno != ENOSYS) return failure("rename", from);
  // A file system without the no-replace rename: a hard link refuses a taken name just as well.
  if (syscalls.link(from.c_str(), to.c_str()) != 0) {
    exists = errno == EEXIST;
    return failure("link", from);
  }
  ::unlink(from.c_str());
  return {};
}

Result<void> removeFile(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return failure("unlink", path);
  return {};
}

// --- folders ---------------------------------------------------------------------------------

Result<void> makeDirs(const std::string& path) {
  if (path.empty()) return {};
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    errno = ENOTDIR;
    return failure("mkdir", path);
  }
  std::string parent = parentPath(path);
  if (parent != path) {
    if (auto made = makeDirs(parent); !made) return made;
  }
  if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) return failure("mkdir", path);
  return {};
}

std::vector<std::string> listFolder(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return names;
  while (dirent* entry = ::readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return names;
}

Result<void> syncFolder(const std::string& folder) {
  Fd fd(syscalls.open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (fd.get() < 0) return failure("open", folder);
  if (syscalls.sync(fd.get()) != 0) return failure("fsync", folder);
  return {};
}

// --- the desktop shell -----------------------------------------------------------------------

void openWithShell(const std::string& target) { startDetached({"xdg-open", target}, true); }

void showInFolder(const std::string& path) {
  startThread([path] {
    if (!env("DBUS_SESSION_BUS_ADDRESS").empty()) {
      pid_t pid = spawn({"dbus-send", "--session", "--print-reply",
                         "--dest=org.freedesktop.FileManager1", "--type=method_call",
                         "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
                         "array:string:" + fileUri(path), "string:"});
      if (pid >= 0 && waitFor(pid, std::chrono::seconds(3)) == 0) return;
    }
    openWithShell(parentPath(path));
  });
}

void messageBox(const std::string& title, const std::string& text) {
  bool display = !env("DISPLAY").empty() || !env("WAYLAND_DISPLAY").empty();
  if (display && !findOnPath("zenity").empty()) {
    pid_t pid = spawn({"zenity", "--info", "--title=" + title, "--text=" + text});
    if (pid >= 0) {
      waitFor(pid, std::chrono::hours(24));
      return;
    }
  }
  std::cerr << title << ": " << text << std::endl;
}

// --- time ------------------------------------------------------------------------------------

std::string localDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday);
  return text;
}

// --- randomness ------------------------------------------------------------------------------

bool randomBytes(unsigned char* out, std::size_t count) {
  while (count > 0) {
    ssize_t n = ::getrandom(out, count, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    out += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

// --- network ---------------------------------------------------------------------------------

void prepareListener(std::intptr_t nativeSocket) {
  // Lets a new instance bind while the quitting one's connections sit in TIME_WAIT.
  int on = 1;
  ::setsockopt(static_cast<int>(nativeSocket), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}

// --- memory ----------------------------------------------------------------------------------

void returnLargeBlocks() {
#if defined(__GLIBC__)
  // Fixed thresholds: glibc would otherwise raise the first after each large block freed, and
  // keep megabyte bodies in the heaps of the threads that handled them. The second keeps a
  // little free room at the top of a heap, so that the compressor's state, made and freed for
  // every file of a package, does not go back and forth to the system each time.
  ::mallopt(M_MMAP_THRESHOLD, 256 * 1024);
  ::mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
#endif
}

namespace {

// Advice on the units of `unit` bytes that lie wholly inside the range: those at its ends may hold
// other blocks' bytes. Older kernels refuse some advice (EINVAL); it is only advice.
[[maybe_unused]] void adviseWithin(char* at, std::size_t size, std::uintptr_t unit, int advice) {
  const auto begin = (reinterpret_cast<std::uintptr_t>(at) + unit - 1) / unit * unit;
  const auto end = (reinterpret_cast<std::uintptr_t>(at) + size) / unit * unit;
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, advice);
}

}  // namespace

void faultIn(char* at, std::size_t size) {
#if defined(MADV_POPULATE_WRITE)
  // The pages at the ends are written soon anyway; where the advice is refused, the writes fault
  // the pages in themselves.
  adviseWithin(at, size, static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE)), MADV_POPULATE_WRITE);
#else
  (void)at;
  (void)size;
#endif
}

void preferLargePages(char* at, std::size_t size) {
#if defined(MADV_HUGEPAGE)
  // The kernel places a large page on its own alignment, 2 MiB on the machines this runs on.
  adviseWithin(at, size, std::uintptr_t{2} << 20, MADV_HUGEPAGE);
#else
  (void)at;
  (void)size;
#endif
}

}  // namespace platform
