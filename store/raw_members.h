#pragma once
// The members of a JSON object as they stand in its text, without building a tree: a member's value
// can be taken byte for byte, whatever it holds.
#include <string_view>
#include <vector>

struct RawMember {
  std::string_view key;    // the name's string token, quotes and escapes included
  std::string_view value;  // the value's bytes, without the white space around it
};

// `object` must be one well-formed JSON object, as rawjson::firstValue finds it.
std::vector<RawMember> rawMembers(std::string_view object);
