#include "print/job_request.h"

#include <string_view>

#include "server/ascii.h"
#include "server/json.h"
#include "server/rawjson.h"
#include "store/raw_members.h"

namespace {

// The record's members by name; the last match of each counts.
struct Members {
  std::optional<std::string_view> name, data, parts;
};

Members membersOf(std::string_view object) {
  Members found;
  for (const RawMember& member : rawMembers(object)) {
    auto key = parseJson(member.key);
    // A name the JSON library cannot decode (a lone surrogate) is none of the record's.
    if (!key || !key->is_string()) continue;
    const auto& text = key->get_ref<const std::string&>();
    if (equalIgnoringCase(text, "name")) found.name = member.value;
    if (equalIgnoringCase(text, "data")) found.data = member.value;
    if (equalIgnoringCase(text, "parts")) found.parts = member.value;
  }
  return found;
}

bool readName(std::string_view value, std::string& out) {
  auto json = parseJson(value);
  if (!json || !(json->is_string() || json->is_null())) return false;
  if (json->is_string()) out = json->get<std::string>();
  return true;
}

bool readParts(std::string_view value, std::optional<std::vector<std::string>>& out) {
  auto json = parseJson(value);
  if (!json || !(json->is_array() || json->is_null())) return false;
  if (json->is_null()) return true;
  std::vector<std::string> list;
  for (const auto& item : *json) {
    if (!item.is_string()) return false;
    list.push_back(item.get<std::string>());
  }
  out = std::move(list);
  return true;
}

}  // namespace

std::optional<JobRequest> readJobRequest(const Request& request, bool withName) {
  auto extent = rawjson::firstValue(request.body);
  if (!extent) return std::nullopt;
  std::string_view body(request.body.data() + extent->begin, extent->end - extent->begin);
  JobRequest job;
  if (body == "null") return job;
  if (body.front() != '{') return std::nullopt;
  Members members = membersOf(body);
  if (withName && members.name && !readName(*members.name, job.name)) return std::nullopt;
  if (members.parts && !readParts(*members.parts, job.parts)) return std::nullopt;
  if (members.data && *members.data != "null") job.data = *members.data;
  return job;
}
