#pragma once
// The file form of the preferences, apart from where the file lives and who may write it.
#include <string>
#include <string_view>

#include "store/prefs.h"

// Reads the preferences from the text of "prefs.json". Text that is not JSON gives the defaults;
// a member of the wrong type is skipped and the others still apply.
Prefs parsePrefs(std::string_view text);

// The file form: indented by one space per level, `seen` in byte order of its keys and left out
// when empty, no line break after the closing brace.
std::string prefsText(const Prefs& prefs);
