/*
 * Walks an object's text with one moving offset and cuts out keys and values as views, which stay
 * valid only while the caller's text does. If the syntax breaks off, the members gathered so far
 * are returned.
 */
#include "store/raw_members.h"

#include "server/rawjson.h"

namespace {

std::size_t skipSpace(std::string_view text, std::size_t at) {
  while (at < text.size() &&
         (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
    ++at;
  return at;
}

// The value starting at `at` (after white space); its extent in `text`.
std::string_view valueAt(std::string_view text, std::size_t& at) {
  auto extent = rawjson::firstValue(text.substr(at));
  if (!extent) {
    at = text.size();
    return {};
  }
  // The extent counts from `at`: with at = 5 and an extent of 1 to 4, the value is bytes 6 to 8
  // and `at` becomes 9.
  std::string_view value = text.substr(at + extent->begin, extent->end - extent->begin);
  at += extent->end;
  return value;
}

}  // namespace

std::vector<RawMember> rawMembers(std::string_view object) {
  std::vector<RawMember> members;
  std::size_t at = skipSpace(object, 0);
  if (at >= object.size() || object[at] != '{') return members;
  at = skipSpace(object, at + 1);
  while (at < object.size() && object[at] == '"') {
    RawMember member;
    member.key = valueAt(object, at);
    at = skipSpace(object, at);
    if (at >= object.size() || object[at] != ':') break;
    ++at;
    member.value = valueAt(object, at);
    // Even an empty JSON string has its two quotes, so an empty view means that no value was
    // found.
    if (member.value.empty()) break;
    members.push_back(member);
    at = skipSpace(object, at);
    if (at >= object.size() || object[at] != ',') break;
    at = skipSpace(object, at + 1);
  }
  return members;
}
