// The platform interface on Windows: wide (UTF-16) calls only, known folders from the shell, Edge
// for the application browser, rundll32 and Explorer for the shell.
#include <winsock2.h>  // before windows.h, which would bring in the old winsock.h

#include <windows.h>

#include <bcrypt.h>  // uses the types that windows.h declares

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/platform.h"
#include "platform/syscalls.h"
#include "platform/win32_message.h"
#include "platform/win32_text.h"

namespace platform {

// The no-replace rename is MoveFileExW without MOVEFILE_REPLACE_EXISTING.
Syscalls syscalls = {
    .open = ::CreateFileW,
    .write = ::WriteFile,
    .sync = ::FlushFileBuffers,
    .close = ::CloseHandle,
    .rename = ::MoveFileExW,
    .renameNoReplace = ::MoveFileExW,
};

namespace {

// How long a replacing rename is tried again while another handle holds the file, and the longest
// pause between two tries.
constexpr auto kRenameRetries = std::chrono::seconds(2);
constexpr auto kLongestPause = std::chrono::milliseconds(50);

// A kernel handle that closes itself.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (valid()) ::CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  // Closes now; false when closing failed (for a written file: its last data may be lost).
  bool close() {
    HANDLE handle = handle_;
    handle_ = nullptr;
    return syscalls.close(handle) != 0;
  }

 private:
  HANDLE handle_;
};

Error failure(const char* call, const std::string& path, DWORD code = ::GetLastError()) {
  return {std::string(call) + " " + path + ": " + errorText(code)};
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// "C:", "C:\" and "\\server\share" have no parent to create.
bool isRootPath(const std::string& path) {
  if (path.size() <= 3 && path.size() >= 2 && path[1] == ':') return true;
  if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1]))
    return path.find_first_of("\\/", path.find_first_of("\\/", 2) + 1) == std::string::npos;
  return path.size() == 1 && isSeparator(path[0]);
}

Result<void> writeAll(HANDLE file, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 30));
    DWORD written = 0;
    if (!syscalls.write(file, bytes.data(), chunk, &written, nullptr))
      return failure("WriteFile", path);
    bytes.remove_prefix(written);
  }
  return {};
}

// Writes the bytes into the file just created or emptied, flushes them to the disk when `sync` is
// set, and closes it. A file that could not be written whole is removed again: half of it is
// worth nothing to the caller, and would lie beside the file it was to replace.
Result<void> fillNewFile(Handle& file, const std::string& path, std::string_view bytes, bool sync) {
  Result<void> written = writeAll(file.get(), bytes, path);
  if (written && sync && !syscalls.sync(file.get())) written = failure("FlushFileBuffers", path);
  if (!file.close() && written) written = failure("CloseHandle", path);
  if (!written) ::DeleteFileW(widen(path).c_str());
  return written;
}

HANDLE openForReading(const std::string& path) {
  return ::CreateFileW(widen(path).c_str(), GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Appends the open file's bytes to `out`; false on a read error.
bool readAll(HANDLE file, std::string& out) {
  LARGE_INTEGER size{};
  if (::GetFileSizeEx(file, &size))
    out.reserve(out.size() + static_cast<std::size_t>(size.QuadPart));
  char buf[1 << 16];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file, buf, sizeof buf, &got, nullptr)) return false;
    if (got == 0) return true;
    out.append(buf, got);
  }
}

std::string systemFolder() {
  wchar_t buf[MAX_PATH];
  UINT n = ::GetSystemDirectoryW(buf, MAX_PATH);
  return n > 0 && n < MAX_PATH ? narrow(std::wstring_view(buf, n)) : "C:\\Windows\\System32";
}

std::string windowsFolder() {
  wchar_t buf[MAX_PATH];
  UINT n = ::GetWindowsDirectoryW(buf, MAX_PATH);
  return n > 0 && n < MAX_PATH ? narrow(std::wstring_view(buf, n)) : "C:\\Windows";
}

// Starts argv; with `hidden`, its window is hidden and a console program gets no console. No
// handle is handed down: the started program must not keep the server's sockets. Returns the
// process handle, or nullptr when it could not be started.
HANDLE spawn(const std::vector<std::string>& argv, bool hidden) {
  if (argv.empty()) return nullptr;
  std::wstring program = widen(argv[0]);
  std::wstring line = commandLine(argv);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  DWORD flags = CREATE_UNICODE_ENVIRONMENT;
  if (hidden) {
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    flags |= CREATE_NO_WINDOW;
  }
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, flags, nullptr,
                        nullptr, &startup, &info))
    return nullptr;
  ::CloseHandle(info.hThread);
  return info.hProcess;
}

}  // namespace

// --- environment and known folders -----------------------------------------------------------

std::string env(const char* name) {
  std::wstring key = widen(name);
  DWORD size = ::GetEnvironmentVariableW(key.c_str(), nullptr, 0);
  if (size == 0) return "";
  std::wstring value(size, L'\0');
  DWORD length = ::GetEnvironmentVariableW(key.c_str(), value.data(), size);
  value.resize(length < size ? length : 0);
  return narrow(value);
}

std::string configBase() { return env("AppData"); }

std::string localBase() { return env("LocalAppData"); }

std::string tempDir() {
  wchar_t buf[MAX_PATH + 1];
  DWORD n = ::GetTempPathW(MAX_PATH + 1, buf);
  if (n == 0 || n > MAX_PATH) return "C:\\Windows\\Temp";
  std::string path = narrow(std::wstring_view(buf, n));
  if (path.size() > 3 && isSeparator(path.back())) path.pop_back();
  return path;
}

std::string homeDir() { return env("USERPROFILE"); }

std::string knownDocumentsDir() {
  using GetKnownFolder = HRESULT(WINAPI*)(REFGUID, DWORD, HANDLE, PWSTR*);
  using FreeTaskMemory = void(WINAPI*)(LPVOID);
  // Looked up at first use, so that the program starts without these libraries loaded.
  static const GetKnownFolder getKnownFolder = [] {
    HMODULE shell32 = ::LoadLibraryW(L"shell32.dll");
    return shell32 ? reinterpret_cast<GetKnownFolder>(
                         reinterpret_cast<void*>(::GetProcAddress(shell32, "SHGetKnownFolderPath")))
                   : nullptr;
  }();
  static const FreeTaskMemory freeTaskMemory = [] {
    HMODULE ole32 = ::LoadLibraryW(L"ole32.dll");
    return ole32 ? reinterpret_cast<FreeTaskMemory>(
                       reinterpret_cast<void*>(::GetProcAddress(ole32, "CoTaskMemFree")))
                 : nullptr;
  }();
  if (!getKnownFolder) return "";
  // FOLDERID_Documents
  static const GUID documents = {
      0xFDD39AD0, 0x238F, 0x46AF, {0xAD, 0xB4, 0x6C, 0x85, 0x48, 0x03, 0x69, 0xC7}};
  PWSTR path = nullptr;
  std::string result;
  if (getKnownFolder(documents, 0, nullptr, &path) == S_OK && path) {
    std::size_t length = 0;
    while (length < 32768 && path[length] != L'\0') ++length;
    result = narrow(std::wstring_view(path, length));
  }
  if (path && freeTaskMemory) freeTaskMemory(path);
  return result;
}

// --- paths -----------------------------------------------------------------------------------

std::string joinPath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (!out.empty() && !isSeparator(out.back())) out += '\\';
  out += name;
  return out;
}

std::string parentPath(std::string_view path) {
  auto slash = path.find_last_of("\\/");
  if (slash == std::string_view::npos) return ".";
  // The parent of "C:\x" is "C:\", not the drive-relative "C:".
  if (slash == 2 && path[1] == ':') return std::string(path.substr(0, 3));
  if (slash == 0) return std::string(path.substr(0, 1));
  return std::string(path.substr(0, slash));
}

PathStatus pathStatus(const std::string& path) {
  if (::GetFileAttributesW(widen(path).c_str()) != INVALID_FILE_ATTRIBUTES)
    return PathStatus::Exists;
  DWORD code = ::GetLastError();
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND ? PathStatus::Missing
                                                                      : PathStatus::Unknown;
}

// --- files -----------------------------------------------------------------------------------

std::optional<std::uint64_t> fileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(widen(path).c_str(), GetFileExInfoStandard, &data))
    return std::nullopt;
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

namespace {

bool stampOf(HANDLE file, FileStamp& stamp) {
  BY_HANDLE_FILE_INFORMATION info;
  FILE_BASIC_INFO times;
  if (!::GetFileInformationByHandle(file, &info) ||
      !::GetFileInformationByHandleEx(file, FileBasicInfo, &times, sizeof times))
    return false;
  auto wide = [](DWORD high, DWORD low) { return (static_cast<std::uint64_t>(high) << 32) | low; };
  stamp = {info.dwVolumeSerialNumber, wide(info.nFileIndexHigh, info.nFileIndexLow),
           wide(info.nFileSizeHigh, info.nFileSizeLow), times.LastWriteTime.QuadPart,
           times.ChangeTime.QuadPart};
  return true;
}

}  // namespace

std::optional<FileStamp> fileStamp(const std::string& path) {
  // Opened for its information alone, so that no reader or writer is kept out meanwhile.
  Handle file(::CreateFileW(widen(path).c_str(), FILE_READ_ATTRIBUTES,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  FileStamp stamp;
  if (!file.valid() || !stampOf(file.get(), stamp)) return std::nullopt;
  return stamp;
}

bool appendFile(const std::string& path, std::string& out, FileStamp* stamp) {
  Handle file(openForReading(path));
  if (!file.valid()) return false;
  if (stamp && !stampOf(file.get(), *stamp)) return false;
  std::size_t before = out.size();
  if (readAll(file.get(), out)) return true;
  out.resize(before);
  return false;
}

Result<void> writeFileSynced(const std::string& path, std::string_view bytes) {
  Handle file(syscalls.open(widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return failure("CreateFileW", path);
  return fillNewFile(file, path, bytes, true);
}

Result<void> createFileExclusive(const std::string& path, std::string_view bytes, bool& exists) {
  exists = false;
  Handle file(syscalls.open(widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    DWORD code = ::GetLastError();
    exists = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
    return failure("CreateFileW", path, code);
  }
  // This call made the file, so it alone may take a half-written one away again.
  return fillNewFile(file, path, bytes, false);
}

// A file that another handle holds open cannot be replaced until that handle is closed, even
// when it was opened to allow its deletion: a request reading the document, or a virus scanner
// looking at the new file. Such a refusal is tried again for a while before it counts.
Result<void> renameReplace(const std::string& from, const std::string& to) {
  std::wstring source = widen(from);
  std::wstring target = widen(to);
  auto giveUp = std::chrono::steady_clock::now() + kRenameRetries;
  for (auto pause = std::chrono::milliseconds(1);; pause = std::min(pause * 2, kLongestPause)) {
    if (syscalls.rename(source.c_str(), target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      return {};
    DWORD code = ::GetLastError();
    bool held = code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION ||
                code == ERROR_LOCK_VIOLATION;
    if (!held || std::chrono::steady_clock::now() >= giveUp)
      return failure("MoveFileExW", from, code);
    std::this_thread::sleep_for(pause);
  }
}

Result<void> renameNoReplace(const std::string& from, const std::string& to, bool& exists) {
  exists = false;
  if (syscalls.renameNoReplace(widen(from).c_str(), widen(to).c_str(), MOVEFILE_WRITE_THROUGH))
    return {};
  DWORD code = ::GetLastError();
  exists = code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS;
  return failure("MoveFileExW", from, code);
}

Result<void> removeFile(const std::string& path) {
  if (!::DeleteFileW(widen(path).c_str())) return failure("DeleteFileW", path);
  return {};
}

// --- folders ---------------------------------------------------------------------------------

Result<void> makeDirs(const std::string& path) {
  if (path.empty()) return {};
  DWORD attributes = ::GetFileAttributesW(widen(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return {};
    return failure("CreateDirectoryW", path, ERROR_DIRECTORY);
  }
  if (isRootPath(path)) return failure("CreateDirectoryW", path);
  std::string parent = parentPath(path);
  if (parent != path && parent != ".") {
    if (auto made = makeDirs(parent); !made) return made;
  }
  if (!::CreateDirectoryW(widen(path).c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
    return failure("CreateDirectoryW", path);
  return {};
}

std::vector<std::string> listFolder(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW entry;
  HANDLE find = ::FindFirstFileW(widen(joinPath(folder, "*")).c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") names.push_back(narrow(name));
  } while (::FindNextFileW(find, &entry));
  ::FindClose(find);
  return names;
}

// MOVEFILE_WRITE_THROUGH already waited for the rename to reach the disk.
Result<void> syncFolder(const std::string&) { return {}; }

// --- processes -------------------------------------------------------------------------------

// Edge runs sandboxed under an administrator as well; --no-sandbox is for browsers run as root.
bool isRoot() { return false; }

// Sockets are not counted against a limit of open files here; the server's own cap applies.
std::size_t raiseOpenFileLimit() { return 1 << 20; }

std::string findBrowser() {
  for (const char* variable : {"ProgramFiles(x86)", "ProgramFiles", "LocalAppData"}) {
    std::string base = env(variable);
    if (base.empty()) continue;
    std::string path = base;
    for (const char* part : {"Microsoft", "Edge", "Application", "msedge.exe"})
      path = joinPath(path, part);
    if (pathStatus(path) == PathStatus::Exists) return path;
  }
  return "";
}

bool startDetached(const std::vector<std::string>& argv, bool hidden) {
  HANDLE process = spawn(argv, hidden);
  if (!process) return false;
  ::CloseHandle(process);
  return true;
}

bool runHidden(const std::vector<std::string>& argv, std::chrono::milliseconds deadline) {
  Handle process(spawn(argv, true));
  if (!process.valid()) return false;
  if (::WaitForSingleObject(process.get(), static_cast<DWORD>(deadline.count())) != WAIT_OBJECT_0) {
    ::TerminateProcess(process.get(), 1);
    ::WaitForSingleObject(process.get(), 5000);
  }
  return true;
}

// --- the desktop shell -----------------------------------------------------------------------

// rundll32 and Explorer by their full paths: a bare name would be looked for in the program's own
// folder and the current folder first.
void openWithShell(const std::string& target) {
  startDetached({joinPath(systemFolder(), "rundll32.exe"), "url.dll,FileProtocolHandler", target},
                true);
}

void showInFolder(const std::string& path) {
  startDetached({joinPath(windowsFolder(), "explorer.exe"), "/select,", path}, false);
}

void messageBox(const std::string& title, const std::string& text) {
  static const MessageBoxWFunction show = loadMessageBoxW();
  if (!show) return;
  // MB_OK | MB_ICONINFORMATION | MB_RIGHT | MB_RTLREADING
  show(nullptr, widen(text).c_str(), widen(title).c_str(), 0x00180040);
}

// --- time ------------------------------------------------------------------------------------

std::string localDate() {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  char text[16];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", now.wYear, now.wMonth, now.wDay);
  return text;
}

// --- randomness ------------------------------------------------------------------------------

bool randomBytes(unsigned char* out, std::size_t count) {
  while (count > 0) {
    ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(count, 1 << 20));
    if (!BCRYPT_SUCCESS(::BCryptGenRandom(nullptr, out, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
      return false;
    out += chunk;
    count -= chunk;
  }
  return true;
}

// --- network ---------------------------------------------------------------------------------

void prepareListener(std::intptr_t nativeSocket) {
  // Never SO_REUSEADDR here: on Windows it lets a second socket bind a port that is in use, so two
  // instances would both listen on it. The exclusive use still lets a quitting instance's
  // connections in TIME_WAIT stand while the next one binds.
  BOOL on = TRUE;
  ::setsockopt(static_cast<SOCKET>(nativeSocket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE,
               reinterpret_cast<const char*>(&on), sizeof on);
}

// --- memory ----------------------------------------------------------------------------------

// The Windows heap gives large blocks back to the system on its own.
void returnLargeBlocks() {}

// The first writes fault the pages in themselves.
void faultIn(char*, std::size_t) {}

void preferLargePages(char*, std::size_t) {}

}  // namespace platform
