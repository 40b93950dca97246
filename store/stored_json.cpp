#include "store/stored_json.h"

#include "platform/platform.h"
#include "server/rawjson.h"

namespace {

bool onlySpace(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

bool appendStoredJson(const std::string& path, std::string& out) {
  auto text = platform::readFile(path);
  if (!text) return false;
  auto value = rawjson::firstValue(*text);
  if (!value || !onlySpace(std::string_view(*text).substr(value->end))) return false;
  out.append(*text, value->begin, value->end - value->begin);
  return true;
}

std::optional<std::string> readStoredJson(const std::string& path) {
  std::string text;
  if (!appendStoredJson(path, text)) return std::nullopt;
  return text;
}

bool appendStoredReply(const std::string& path, std::string& out, const SendsAsIs& asIs) {
  const std::size_t before = out.size();
  // Read straight into the reply, and compacted there.
  platform::FileStamp stamp;
  if (!platform::appendFile(path, out, &stamp)) return false;
  if (asIs && asIs(stamp, std::string_view(out).substr(before))) return true;
  return rawjson::compactWholeInPlace(out, before);
}
