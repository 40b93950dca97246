#pragma once
// The seam to the JSON library for structured values (request records, preferences, the site's
// files, Word documents). Library exceptions stop here. The data document itself never goes
// through this: see server/rawjson.h.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// Members keep the order in which they were added, so a record is written in its field order.
using Json = nlohmann::ordered_json;

// One JSON value that fills the whole text; nullopt when the text is anything else, or nested more
// than 512 arrays and objects deep.
std::optional<Json> parseJson(std::string_view text);
// The first complete JSON value of the text; anything after it is not read.
std::optional<Json> parseFirstJson(std::string_view text);
// Compact JSON text; invalid UTF-8 inside strings becomes U+FFFD.
std::string dumpJson(const Json& value);

// Reads the members of a record from a JSON object. Names are matched without regard to letter
// case; when several members match, the last one counts. An absent or null member leaves the
// field as it was and counts as read; a member of another type is an error (false).
class Fields {
 public:
  explicit Fields(const Json& value) : value_(value) {}

  // An object, or null (an empty record). Anything else is the wrong type for a record.
  bool isRecord() const { return value_.is_object() || value_.is_null(); }
  // The member's value, or nullptr when it is absent or null.
  const Json* find(std::string_view name) const;

  bool text(std::string_view name, std::string& out) const;
  bool integer(std::string_view name, std::int64_t& out) const;
  bool boolean(std::string_view name, bool& out) const;
  bool texts(std::string_view name, std::vector<std::string>& out) const;

 private:
  const Json& value_;
};

// A JSON integer (no fraction or exponent) that fits in 64 bits.
std::optional<std::int64_t> asInteger(const Json& value);
