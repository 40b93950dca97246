#pragma once
// Comparing version texts such as "1.10.2".
#include <string_view>

// True when version a is newer than version b. Only the first three dot-separated parts count;
// each part's number is its leading ASCII digits (none gives 0: "beta", "+3", ""), a missing
// part is 0.
bool newerThan(std::string_view a, std::string_view b);
