#pragma once
// JSON at the seams of the program. Replies are built as values of the JSON library (Json) and
// written with dumpJson. What comes from outside (request records, the site's files, the
// preferences file) is read from its text instead: checked once by the validating reader, then
// walked member by member, and only the members a record has are decoded. No tree is built, so
// a value costs no more than its own text however large or deep it is, and a member that the
// record does not have can never change the outcome. The data document itself never goes
// through this: see text/rawjson.h.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "text/rawjson.h"

// Members keep the order in which they were added, so a record is written in its field order.
using Json = nlohmann::ordered_json;

// Compact JSON text; invalid UTF-8 inside strings becomes U+FFFD.
std::string dumpJson(const Json& value);

// The first complete JSON value of a text, every byte in it that is not UTF-8 read as U+FFFD
// (valid text is not copied). Anything after the value is not read.
class JsonText {
 public:
  // nullopt when the text does not start with one complete JSON value. `found`: where the scanner
  // already found it, while the text arrived.
  static std::optional<JsonText> first(std::string_view text,
                                       std::optional<rawjson::Extent> found = std::nullopt);
  std::string_view value() const;
  // Nothing but white space follows the value.
  bool whole() const;

 private:
  std::string repaired_;  // the text with U+FFFD in place of bad bytes; empty when it had none
  std::string_view source_;
  std::size_t begin_ = 0, end_ = 0;
};

// Each function below takes the text of one valid JSON value, as JsonText gives it or as a walk
// over such a text hands it on.

// A string's text decoded; nullopt for a value of another type. An escape of half a surrogate
// pair, as the page's JSON.stringify writes for an emoji cut in two, becomes U+FFFD.
std::optional<std::string> jsonString(std::string_view value);
// An integer (no fraction or exponent) that fits in 64 bits.
std::optional<std::int64_t> jsonInteger(std::string_view value);
std::optional<bool> jsonBoolean(std::string_view value);
inline bool jsonNull(std::string_view value) { return value == "null"; }

// Calls `each` with the decoded name and the value's text of every member of an object, in
// order, until it returns false; false then, and for a value that is not an object.
bool forEachMember(std::string_view object,
                   const std::function<bool(std::string_view name, std::string_view value)>& each);
// The same for the items of an array.
bool forEachItem(std::string_view array, const std::function<bool(std::string_view item)>& each);

// Reads the members of a record from its JSON text. Names are matched without regard to letter
// case. An absent or null member leaves the field as it was and counts as read; every member of
// the name must have the field's type (or be null), and the last one that is not null counts.
class Fields {
 public:
  explicit Fields(std::string_view value) : value_(value) {}

  // An object, or null (an empty record). Anything else is the wrong type for a record.
  bool isRecord() const { return value_.starts_with('{') || jsonNull(value_); }
  // Calls `each` with the text of every member of the name that is not null, in order, until it
  // returns false; false then.
  bool each(std::string_view name, const std::function<bool(std::string_view)>& each) const;
  // The text of the last member of the name that is not null; nullopt when there is none.
  std::optional<std::string_view> find(std::string_view name) const;
  // The text of the last member of the name as it stands, null included.
  std::optional<std::string_view> raw(std::string_view name) const;

  bool text(std::string_view name, std::string& out) const;
  bool integer(std::string_view name, std::int64_t& out) const;
  bool boolean(std::string_view name, bool& out) const;
  bool texts(std::string_view name, std::vector<std::string>& out) const;
  // Calls `item` for every item of the array member of the name; an absent or null member has
  // none. False when the member is not an array or `item` returns false.
  bool items(std::string_view name, const std::function<bool(std::string_view)>& item) const;

 private:
  std::string_view value_;
};
