#include "store/stored_json.h"

#include "platform/platform.h"
#include "server/rawjson.h"

namespace {

bool onlySpace(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

bool appendStoredJson(const std::string& path, std::string& out) {
  std::size_t before = out.size();
  if (!platform::appendFile(path, out)) return false;
  std::string_view text = std::string_view(out).substr(before);
  auto value = rawjson::firstValue(text);
  if (!value || !onlySpace(text.substr(value->end))) {
    out.resize(before);
    return false;
  }
  out.resize(before + value->end);
  out.erase(before, value->begin);  // white space or a byte order mark before the value
  return true;
}

std::optional<std::string> readStoredJson(const std::string& path) {
  std::string text;
  if (!appendStoredJson(path, text)) return std::nullopt;
  return text;
}
