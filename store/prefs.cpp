/*
 * Changes the preferences by loading the whole file, altering one field and saving it all again.
 * Both handlers take a PrefsLock before the load and keep it until the save returns, so two
 * requests cannot undo each other's change. The PrefsLock parameters are never read; they only
 * make the caller hold the lock.
 */
#include "store/prefs.h"

#include "platform/platform.h"
#include "store/folders.h"
#include "store/prefs_file.h"
#include "store/safe_write.h"

namespace {

// Identifiers this long or longer are not recorded.
constexpr std::size_t kMaxIdBytes = 80;

std::mutex prefsMutex;

std::string prefsPath() { return platform::joinPath(configDir(), "prefs.json"); }

ApiResult saved(const Result<void>& written) {
  if (!written) return written.error();
  return Answer::nothing();
}

}  // namespace

PrefsLock::PrefsLock() : lock_(prefsMutex) {}

Prefs loadPrefs() {
  // The mutex is not recursive: code already holding a PrefsLock must call the other overload.
  PrefsLock held;
  return loadPrefs(held);
}

Prefs loadPrefs(const PrefsLock&) {
  auto text = platform::readFile(prefsPath());
  return text ? parsePrefs(*text) : Prefs{};
}

Result<void> savePrefs(const PrefsLock&, const Prefs& prefs) {
  return writeFileSafe(prefsPath(), prefsText(prefs));
}

ApiResult apiAccept(const Request&) {
  PrefsLock held;
  Prefs prefs = loadPrefs(held);
  prefs.Accepted = true;
  return saved(savePrefs(held, prefs));
}

ApiResult apiAdSeen(const Request& request) {
  std::string id;
  if (auto read = readBody(request, [&](const Fields& f) { return f.text("id", id); }); !read)
    return read.error();
  PrefsLock held;
  Prefs prefs = loadPrefs(held);
  if (!id.empty() && id.size() < kMaxIdBytes) prefs.Seen[id] = true;
  return saved(savePrefs(held, prefs));
}
