#include "store/data.h"

#include "app/app.h"
#include "platform/platform.h"
#include "store/backups.h"
#include "store/body_value.h"
#include "store/folders.h"
#include "store/prefs.h"
#include "store/prefs_file.h"
#include "store/safe_write.h"
#include "store/stored_json.h"
#include "store/user_files.h"

std::mutex& dataLock() {
  static std::mutex lock;
  return lock;
}

ApiResult apiState(const Request&) {
  Prefs prefs = loadPrefs();
  auto draft = readStoredJson(draftPath());

  // Built as text so that the stored documents pass through unparsed; the reply form compacts and
  // escapes the whole.
  std::string tail = ",\"docs\":" + dumpJson(Json(outputDir()));
  tail += ",\"draft\":";
  tail += draft ? *draft : "null";
  tail += ",\"folder\":" + dumpJson(Json(app().Folder));
  tail += ",\"prefs\":" + prefsText(prefs);
  tail += ",\"version\":" + dumpJson(Json(app().Version));
  tail += '}';

  std::string reply = "{\"data\":";
  std::string data = dataPath();
  // Room for the document too, which is read straight into the reply.
  reply.reserve(reply.size() + platform::fileSize(data).value_or(0) + 1 + tail.size());
  if (!appendStoredJson(data, reply)) reply += "null";
  reply += tail;
  return ApiResult::json(std::move(reply));
}

ApiResult apiData(const Request& request) {
  auto bytes = bodyValue(request);
  if (!bytes) return ApiResult::error(kBadBody);

  std::lock_guard held(dataLock());
  if (writeFileSafe(dataPath(), *bytes)) return ApiResult::error(kSaveFailed);
  keepDailyCopy(*bytes);
  return ApiResult::nothing();
}

ApiResult apiBackups(const Request&) {
  Json list = Json::array();
  for (const BackupEntry& entry : listBackups()) {
    list.push_back(Json{{"day", entry.day}, {"size", entry.size}});
  }
  return ApiResult::value(list);
}

ApiResult apiBackupRead(const Request& request) {
  std::string day;
  if (readBody(request, [&](const Fields& f) { return f.text("day", day); }))
    return ApiResult::error(kNotFound);
  if (!isDay(day)) return ApiResult::error(kNotFound);
  auto stored = readStoredJson(backupPath(day));
  if (!stored) return ApiResult::error(kNotFound);
  return ApiResult::json(std::move(*stored));
}
