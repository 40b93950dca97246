#include "store/user_files.h"

#include "server/identity.h"
#include "store/folders.h"
#include "store/names.h"

namespace {

struct BackupRequest {
  std::string name;
  std::string data;  // the member's text as it stood in the body, null included
};

std::optional<BackupRequest> readBackupRequest(const Request& request) {
  BackupRequest backup;
  auto bad = readBody(request, [&](const Fields& f) {
    if (auto data = f.raw("data")) backup.data = *data;
    return f.text("name", backup.name);
  });
  if (bad) return std::nullopt;
  return backup;
}

ApiResult savedAt(const std::optional<std::string>& path) {
  if (!path) return ApiResult::error(kSaveFailed);
  return ApiResult::value(Json{{"path", *path}});
}

}  // namespace

ApiHandler apiBackupFile(OpenPath selectInFolder) {
  return [selectInFolder = std::move(selectInFolder)](const Request& request) {
    auto backup = readBackupRequest(request);
    if (!backup) return ApiResult::error(kBadBody);
    auto path =
        writeNewFile(outputDir(), safeName(backup->name, app().Title), app().Ext, backup->data);
    if (path) selectInFolder(*path);
    return savedAt(path);
  };
}

ApiHandler apiCsv(OpenPath openFile) {
  return [openFile = std::move(openFile)](const Request& request) {
    std::string name, text;
    if (auto bad = readBody(
            request, [&](const Fields& f) { return f.text("name", name) && f.text("text", text); }))
      return ApiResult::error(*bad);
    auto path =
        writeNewFile(outputDir(), safeName(name, app().Title), ".csv", "\xEF\xBB\xBF" + text);
    if (path) openFile(*path);
    return savedAt(path);
  };
}
