#include "store/data.h"

#include "platform/platform.h"
#include "server/identity.h"
#include "store/backups.h"
#include "store/body_value.h"
#include "store/folders.h"
#include "store/prefs.h"
#include "store/prefs_file.h"
#include "store/safe_write.h"
#include "store/saved_data.h"
#include "store/stored_json.h"
#include "text/rawjson.h"

std::mutex& dataLock() {
  static std::mutex lock;
  return lock;
}

std::string draftPath() { return platform::joinPath(configDir(), "draft.json"); }

ApiResult apiState(const Request&) {
  // A save or a draft under way lands before the register is read. A window that goes sends its
  // last ones as it goes, and the window that comes next (a reload, at once) asks for the register
  // while a slow disk may still be writing them: it would work on without them, and its next save
  // would write over them.
  { std::lock_guard landed(dataLock()); }
  Prefs prefs = loadPrefs();
  const std::string data = dataPath();
  const std::string draft = draftPath();

  // Written straight in the reply form, member by member, so that each stored document is checked,
  // compacted and escaped in one pass on its way into the reply, and the reply is never copied.
  std::string reply;
  reply.reserve(platform::fileSize(data).value_or(0) + platform::fileSize(draft).value_or(0) +
                (1 << 12));
  platform::preferLargePages(reply.data(), reply.capacity());
  auto member = [&](std::string_view name) {
    reply += reply.empty() ? "{\"" : ",\"";
    reply += name;
    reply += "\":";
  };
  auto stored = [&](const std::string& path) {
    if (!appendStoredReply(path, reply)) reply += "null";
  };
  member("data");
  if (!appendStoredReply(data, reply,
                         [&](const platform::FileStamp& stamp, std::string_view bytes) {
                           return isSavedInReplyForm(data, stamp, bytes);
                         }))
    reply += "null";
  member("docs");
  rawjson::appendCompact(reply, dumpJson(Json(outputDir())));
  member("draft");
  stored(draft);
  member("folder");
  rawjson::appendCompact(reply, dumpJson(Json(app().Folder)));
  member("prefs");
  rawjson::appendCompact(reply, prefsText(prefs));
  member("version");
  rawjson::appendCompact(reply, dumpJson(Json(app().Version)));
  reply += '}';
  return Answer::replyJson(std::move(reply));
}

ApiResult apiData(const Request& request) {
  auto bytes = bodyValue(request);
  if (!bytes) return Error{kBadBody};

  {
    std::lock_guard held(dataLock());
    if (!writeFileSafe(dataPath(), *bytes)) return Error{kSaveFailed};
    keepDailyCopy(*bytes);
  }
  // Outside the data lock, so that no path holds two locks. A save that came in between has
  // replaced the file meanwhile with a document it checked just as well.
  rememberSaved(dataPath());
  return Answer::nothing();
}

ApiResult apiBackups(const Request&) {
  Json list = Json::array();
  for (const BackupEntry& entry : listBackups()) {
    list.push_back(Json{{"day", entry.day}, {"size", entry.size}});
  }
  return Answer::value(list);
}

ApiResult apiBackupRead(const Request& request) {
  std::string day;
  if (!readBody(request, [&](const Fields& f) { return f.text("day", day); }))
    return Error{kNotFound};
  if (!isDay(day)) return Error{kNotFound};
  std::string reply;
  if (!appendStoredReply(backupPath(day), reply)) return Error{kNotFound};
  return Answer::replyJson(std::move(reply));
}

ApiResult apiDraft(const Request& request) {
  auto bytes = bodyValue(request);
  if (!bytes) return Error{kBadBody};
  // Two overlapping drafts would otherwise share one temporary file.
  std::lock_guard held(dataLock());
  // The system's text names the temporary file's full path: of no use to the seller.
  if (!writeFileSafe(draftPath(), *bytes)) return Error{kSaveFailed};
  return Answer::nothing();
}
