#include "server/json.h"

#include <limits>

#include "server/ascii.h"
#include "server/rawjson.h"

namespace {

int hexValue(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return -1;
  int value = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    char c = text[i];
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

// The page's JSON.stringify writes half of a surrogate pair as an escape of its own (a name cut in
// the middle of an emoji). The grammar allows it, the library refuses it; it stands for a character
// that cannot be shown, so it becomes U+FFFD.
std::string replaceLoneSurrogates(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    int unit = text[i + 1] == 'u' ? hexValue(text, i + 2) : -1;
    bool high = unit >= 0xD800 && unit <= 0xDBFF;
    bool paired = high && i + 8 <= text.size() && text.compare(i + 6, 2, "\\u") == 0 &&
                  hexValue(text, i + 8) >= 0xDC00 && hexValue(text, i + 8) <= 0xDFFF;
    std::size_t length = paired ? 12 : unit >= 0 ? 6 : 2;
    if (unit >= 0xD800 && unit <= 0xDFFF && !paired) {
      out += "\\ufffd";
    } else {
      out.append(text, i, length);
    }
    i += length - 1;
  }
  return out;
}

// The library recurses over a tree in places (an object's members are copied, not moved, when the
// object grows; a value is written out recursively), so a value nested deep enough overflows the
// stack of the connection's thread and ends the process. No record, preferences file or site file
// comes near this depth, and the data document never passes through the library.
constexpr std::size_t kMaxDepth = 512;

bool nestedTooDeep(std::string_view text) {
  std::size_t depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxDepth) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

Json parseOrDiscard(std::string_view text) {
  return Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
}

}  // namespace

std::optional<Json> parseJson(std::string_view text) {
  if (nestedTooDeep(text)) return std::nullopt;
  Json value = parseOrDiscard(text);
  if (value.is_discarded() && text.find("\\u") != std::string_view::npos)
    value = parseOrDiscard(replaceLoneSurrogates(text));
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::optional<Json> parseFirstJson(std::string_view text) {
  auto extent = rawjson::firstValue(text);
  if (!extent) return std::nullopt;
  return parseJson(text.substr(extent->begin, extent->end - extent->begin));
}

std::string dumpJson(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

const Json* Fields::find(std::string_view name) const {
  if (!value_.is_object()) return nullptr;
  const Json* found = nullptr;
  for (auto it = value_.begin(); it != value_.end(); ++it) {
    if (equalIgnoringCase(it.key(), name)) found = &it.value();
  }
  return found && !found->is_null() ? found : nullptr;
}

bool Fields::text(std::string_view name, std::string& out) const {
  const Json* v = find(name);
  if (!v) return true;
  if (!v->is_string()) return false;
  out = v->get<std::string>();
  return true;
}

bool Fields::integer(std::string_view name, std::int64_t& out) const {
  const Json* v = find(name);
  if (!v) return true;
  auto n = asInteger(*v);
  if (!n) return false;
  out = *n;
  return true;
}

bool Fields::boolean(std::string_view name, bool& out) const {
  const Json* v = find(name);
  if (!v) return true;
  if (!v->is_boolean()) return false;
  out = v->get<bool>();
  return true;
}

bool Fields::texts(std::string_view name, std::vector<std::string>& out) const {
  const Json* v = find(name);
  if (!v) return true;
  if (!v->is_array()) return false;
  std::vector<std::string> list;
  for (const auto& item : *v) {
    if (!item.is_string()) return false;
    list.push_back(item.get<std::string>());
  }
  out = std::move(list);
  return true;
}

std::optional<std::int64_t> asInteger(const Json& value) {
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    auto u = value.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
      return std::nullopt;
    return static_cast<std::int64_t>(u);
  }
  return std::nullopt;
}
