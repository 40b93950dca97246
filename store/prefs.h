#pragma once
// The preferences: terms accepted, announcements closed. They live in "prefs.json" and are
// guarded by one process-wide lock, so that a change is one read-modify-write.
#include <mutex>

#include "platform/platform.h"
#include "server/api.h"
#include "store/prefs_file.h"

// Proof that the caller holds the preferences lock, for the span of a load, change and save.
class PrefsLock {
 public:
  PrefsLock();
  PrefsLock(const PrefsLock&) = delete;
  PrefsLock& operator=(const PrefsLock&) = delete;

 private:
  std::unique_lock<std::mutex> lock_;
};

// The preferences as "prefs.json" holds them, defaults where it is missing or broken. Takes the
// preferences lock for the load. Never fails.
Prefs loadPrefs();
// The same, for a caller that already holds the lock.
Prefs loadPrefs(const PrefsLock& held);
// Writes "prefs.json" safely; the write's failure, with the system's own text.
Result<void> savePrefs(const PrefsLock& held, const Prefs& prefs);

// Both fail with the system's own text of a failed write; the page ignores them.
ApiResult apiAccept(const Request& request);
ApiResult apiAdSeen(const Request& request);
