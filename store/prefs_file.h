#pragma once
// The file form of the preferences, apart from where the file lives and who may write it.
#include <map>
#include <string>
#include <string_view>

struct Prefs {
  bool Accepted = false;
  std::map<std::string, bool> Seen;  // announcement identifiers the user has closed
};

// Reads the preferences from the text of "prefs.json". Text that is not JSON gives the defaults;
// a member of the wrong type is skipped and the others still apply.
Prefs parsePrefs(std::string_view text);

// The file form: indented by one space per level, `seen` in byte order of its keys and left out
// when empty, no line break after the closing brace.
std::string prefsText(const Prefs& prefs);
