#include "store/prefs_file.h"

#include "server/json.h"

namespace {

// A `seen` object with any value that is not a boolean is of the wrong type as a whole.
bool readSeen(const Json& value, std::map<std::string, bool>& out) {
  if (!value.is_object()) return false;
  std::map<std::string, bool> seen;
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (!it.value().is_boolean()) return false;
    seen[it.key()] = it.value().get<bool>();
  }
  out = std::move(seen);
  return true;
}

}  // namespace

Prefs parsePrefs(std::string_view text) {
  Prefs prefs;
  auto value = parseJson(text);
  if (!value || !value->is_object()) return prefs;
  Fields fields(*value);
  bool accepted = false;
  if (fields.boolean("accepted", accepted)) prefs.Accepted = accepted;
  if (const Json* seen = fields.find("seen")) readSeen(*seen, prefs.Seen);
  return prefs;
}

std::string prefsText(const Prefs& prefs) {
  std::string text = "{\n \"accepted\": ";
  text += prefs.Accepted ? "true" : "false";
  if (!prefs.Seen.empty()) {
    text += ",\n \"seen\": {";
    const char* separator = "\n  ";
    for (const auto& [id, seen] : prefs.Seen) {
      text += separator;
      text += dumpJson(Json(id));
      text += seen ? ": true" : ": false";
      separator = ",\n  ";
    }
    text += "\n }";
  }
  text += "\n}";
  return text;
}
