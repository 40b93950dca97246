#pragma once
// The operating system, behind one interface. posix*.cpp and win32*.cpp implement it; the build
// picks one. Nothing outside platform/ asks which system it runs on.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace platform {

// Every failure's message here is the system's own text: the failing call, the path and the
// system's reason.

// --- environment and known folders -----------------------------------------------------------

// The value of an environment variable; empty when it is unset.
std::string env(const char* name);
// The user's configuration folder base; empty when the system cannot tell.
std::string configBase();
// The user's local (cache) folder base; empty when the system cannot tell.
std::string localBase();
// The system's temporary folder.
std::string tempDir();
// The user's home folder; empty when unknown.
std::string homeDir();
// The user's Documents folder as the system's own look-up names it; empty when it cannot tell.
std::string knownDocumentsDir();

// --- paths -----------------------------------------------------------------------------------

std::string joinPath(std::string_view folder, std::string_view name);
std::string parentPath(std::string_view path);

enum class PathStatus { Missing, Exists, Unknown };
// Missing only when the system says the path does not exist; Unknown for any other failure.
PathStatus pathStatus(const std::string& path);

// --- files -----------------------------------------------------------------------------------

// The size of the file in bytes; nullopt when its information cannot be read.
std::optional<std::uint64_t> fileSize(const std::string& path);
// What tells one content of a file from another without reading it: which file it is, its size,
// when it was last written and when its information last changed, to the finest step the system
// keeps. A program can set the time of writing back; the time of change it cannot.
struct FileStamp {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  std::uint64_t size = 0;
  std::int64_t written = 0;
  std::int64_t changed = 0;
  bool operator==(const FileStamp&) const = default;
};
// The stamp of the file; nullopt when its information cannot be read.
std::optional<FileStamp> fileStamp(const std::string& path);
// The whole file; nullopt when it cannot be read.
std::optional<std::string> readFile(const std::string& path);
// Appends the whole file to `out`, so that a large file can be read straight into a reply that
// has room for it; false when it cannot be read, and `out` is then as it was. With `stamp`, also
// the stamp of the file that was read, taken from the same opening.
bool appendFile(const std::string& path, std::string& out, FileStamp* stamp = nullptr);
// Writes the bytes to a new or truncated file (mode 0644) and flushes them to the disk; a file it
// could not write whole is removed again.
Result<void> writeFileSynced(const std::string& path, std::string_view bytes);
// Creates the file only when no file has the name yet, and writes the bytes; a file it made but
// could not write whole is removed again. `exists` is set when the name was taken.
Result<void> createFileExclusive(const std::string& path, std::string_view bytes, bool& exists);
// Renames over an existing file.
Result<void> renameReplace(const std::string& from, const std::string& to);
// Renames the file only when no file has the new name yet; `exists` is set when the name was
// taken, and nothing was renamed then.
Result<void> renameNoReplace(const std::string& from, const std::string& to, bool& exists);
Result<void> removeFile(const std::string& path);

// --- folders ---------------------------------------------------------------------------------

// Creates the folder and its missing parents (mode 0755).
Result<void> makeDirs(const std::string& path);
// The names (not paths) of the entries of a folder; empty when it cannot be read.
std::vector<std::string> listFolder(const std::string& folder);
// Makes a completed rename in the folder durable (a no-op where the system does it itself).
Result<void> syncFolder(const std::string& folder);

// --- processes -------------------------------------------------------------------------------

// True when the process runs with administrator rights (root).
bool isRoot();
// Raises the process's limit of open files as far as the system lets it, and returns the limit
// (a large number where there is none), so that the server can tell how many connections it can
// hold.
std::size_t raiseOpenFileLimit();
// The Chromium-family browser to use for application windows and PDF printing; empty when none.
std::string findBrowser();
// Starts a program from an argument vector (argv[0] is the program), without a shell, detached and
// not waited for. Returns false when it could not be started.
bool startDetached(const std::vector<std::string>& argv, bool hidden);
// Starts a program with its window hidden and waits for it at most `deadline`; a program still
// running then is killed. Returns false when it could not be started.
bool runHidden(const std::vector<std::string>& argv, std::chrono::milliseconds deadline);

// --- the desktop shell -----------------------------------------------------------------------

// Hands an address, file or folder to the system's default handler.
void openWithShell(const std::string& target);
// Shows the file selected in the system's file manager.
void showInFolder(const std::string& path);
// A blocking message to the user, right to left.
void messageBox(const std::string& title, const std::string& text);

// --- time ------------------------------------------------------------------------------------

// Today's date on the computer's local calendar, as YYYY-MM-DD.
std::string localDate();

// --- randomness ------------------------------------------------------------------------------

// Bytes from the system's cryptographic random source; false when it failed.
bool randomBytes(unsigned char* out, std::size_t count);

// --- network ---------------------------------------------------------------------------------

// Prepares a listening socket before it is bound: the address must be taken over at once from an
// instance that just quit, but never shared with another socket that listens on it.
void prepareListener(std::intptr_t nativeSocket);

// --- memory ----------------------------------------------------------------------------------

// Makes large blocks of memory (request bodies, documents) go back to the system as soon as they
// are freed, so that the process shrinks again after a burst of requests.
void returnLargeBlocks();

// Has the system give the pages of the range their memory now, as a first write into them would,
// without changing a byte. Called on another thread ahead of the writes into a large new block, it
// takes their page faults off the writing thread. May do nothing, and fails silently: it is advice.
void faultIn(char* at, std::size_t size);

// Asks for the range's memory in large pages, before anything is written into it: a block of tens
// of megabytes then takes a few page faults instead of thousands, and goes back to the system as
// quickly. Advice as well: may do nothing.
void preferLargePages(char* at, std::size_t size);

}  // namespace platform
