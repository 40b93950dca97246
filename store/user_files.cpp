#include "store/user_files.h"

#include "app/app.h"
#include "app/openers.h"
#include "server/ascii.h"
#include "store/body_value.h"
#include "store/folders.h"
#include "store/names.h"
#include "store/raw_members.h"

namespace {

struct BackupRequest {
  std::string name;
  std::optional<std::string_view> data;  // the member's bytes as they stood in the body
};

// Read member by member rather than as a tree: the document inside `data` is stored byte for byte,
// and it may hold escapes (a lone surrogate of a cut emoji) that a tree of decoded text cannot.
// Member names match without regard to case; the last match counts.
std::optional<BackupRequest> readBackupRequest(const Request& request) {
  auto value = bodyValue(request);
  if (!value) return std::nullopt;
  std::string_view body = *value;
  BackupRequest backup;
  if (body == "null") return backup;
  if (body.front() != '{') return std::nullopt;
  std::optional<std::string_view> name;
  for (const RawMember& member : rawMembers(body)) {
    auto key = parseJson(member.key);
    if (!key || !key->is_string()) continue;
    if (equalIgnoringCase(key->get_ref<const std::string&>(), "name")) name = member.value;
    if (equalIgnoringCase(key->get_ref<const std::string&>(), "data")) backup.data = member.value;
  }
  if (name && *name != "null") {
    auto text = parseJson(*name);
    if (!text || !text->is_string()) return std::nullopt;
    backup.name = text->get<std::string>();
  }
  return backup;
}

ApiResult savedAt(const std::optional<std::string>& path) {
  if (!path) return ApiResult::error(kSaveFailed);
  return ApiResult::value(Json{{"path", *path}});
}

}  // namespace

ApiResult apiBackupFile(const Request& request) {
  auto backup = readBackupRequest(request);
  if (!backup) return ApiResult::error(kBadBody);
  auto path = writeNewFile(outputDir(), safeName(backup->name, app().Title), app().Ext,
                           backup->data.value_or(std::string_view()));
  if (path) selectInFolder(*path);
  return savedAt(path);
}

ApiResult apiCsv(const Request& request) {
  std::string name, text;
  if (auto bad = readBody(
          request, [&](const Fields& f) { return f.text("name", name) && f.text("text", text); }))
    return ApiResult::error(*bad);
  auto path = writeNewFile(outputDir(), safeName(name, app().Title), ".csv", "\xEF\xBB\xBF" + text);
  if (path) openFile(*path);
  return savedAt(path);
}
