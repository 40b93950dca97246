/*
 * Makes two request handlers that write content from the body to a new file in the output folder.
 * The callback given at creation is moved into the handler and runs only after a successful write.
 * The answer carries the path actually used, which may differ from the requested name.
 */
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
  auto read = readBody(request, [&](const Fields& f) {
    if (auto data = f.raw("data")) backup.data = *data;
    return f.text("name", backup.name);
  });
  if (!read) return std::nullopt;
  return backup;
}

ApiResult savedAt(const std::optional<std::string>& path) {
  if (!path) return Error{kSaveFailed};
  return Answer::value(Json{{"path", *path}});
}

}  // namespace

ApiHandler apiBackupFile(OpenPath selectInFolder) {
  return [selectInFolder = std::move(selectInFolder)](const Request& request) -> ApiResult {
    auto backup = readBackupRequest(request);
    if (!backup) return Error{kBadBody};
    auto path =
        writeNewFile(outputDir(), safeName(backup->name, app().Title), app().Ext, backup->data);
    if (path) selectInFolder(*path);
    return savedAt(path);
  };
}

ApiHandler apiCsv(OpenPath openFile) {
  return [openFile = std::move(openFile)](const Request& request) -> ApiResult {
    std::string name, text;
    if (auto read = readBody(
            request, [&](const Fields& f) { return f.text("name", name) && f.text("text", text); });
        !read)
      return read.error();
    // The leading UTF-8 byte order mark tells spreadsheet programs the encoding; without it some
    // misread non-ASCII letters.
    auto path =
        writeNewFile(outputDir(), safeName(name, app().Title), ".csv", "\xEF\xBB\xBF" + text);
    // If "Shop.csv" was already there, this path ends in "Shop (2).csv", so the new file is
    // opened.
    if (path) openFile(*path);
    return savedAt(path);
  };
}
