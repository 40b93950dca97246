#include "server/json.h"

#include <limits>

#include "server/rawjson.h"

namespace {

bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<Json> parseJson(std::string_view text) {
  Json value = Json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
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
    if (sameName(it.key(), name)) found = &it.value();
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
