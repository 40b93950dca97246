#include "server/api.h"

std::optional<std::string> readBody(const Request& request,
                                    const std::function<bool(const Fields&)>& decode) {
  // A value that ends within the cap is read even when the body went on past it.
  auto text = JsonText::first(request.body);
  if (!text) return kBadBody;
  Fields fields(text->value());
  if (!fields.isRecord() || !decode(fields)) return kBadBody;
  return std::nullopt;
}
