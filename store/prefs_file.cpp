#include "store/prefs_file.h"

#include "text/json.h"

namespace {

// A `seen` object with any value that is not a boolean is of the wrong type as a whole.
bool readSeen(std::string_view value, std::map<std::string, bool>& out) {
  std::map<std::string, bool> seen;
  bool ok = forEachMember(value, [&](std::string_view id, std::string_view flag) {
    auto b = jsonBoolean(flag);
    if (b) seen[std::string(id)] = *b;
    return b.has_value();
  });
  if (ok) out = std::move(seen);
  return ok;
}

}  // namespace

Prefs parsePrefs(std::string_view text) {
  Prefs prefs;
  auto value = JsonText::first(text);
  // The whole file is one object; anything after it makes it unreadable.
  if (!value || !value->whole() || !value->value().starts_with('{')) return prefs;
  Fields fields(value->value());
  bool accepted = false;
  if (fields.boolean("accepted", accepted)) prefs.Accepted = accepted;
  if (auto seen = fields.find("seen")) readSeen(*seen, prefs.Seen);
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
