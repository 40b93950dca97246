#include "store/body_value.h"

#include "text/rawjson.h"

std::optional<std::string_view> bodyValue(const Request& request) {
  auto extent =
      request.bodyJson.checked ? request.bodyJson.value : rawjson::firstValue(request.body);
  if (!extent) return std::nullopt;
  std::string_view value(request.body.data() + extent->begin, extent->end - extent->begin);
  // Every other kind of value ends in a delimiter or a letter that no further byte can change.
  char last = value.back();
  bool mayGoOn =
      request.bodyCut && extent->end == request.body.size() && last >= '0' && last <= '9';
  if (mayGoOn) return std::nullopt;
  return value;
}
