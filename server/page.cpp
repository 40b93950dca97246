#include "server/page.h"

#include <array>
#include <utility>

#include "server/assets.h"
#include "server/identity.h"
#include "server/token.h"
#include "text/base64.h"
#include "text/json.h"
#include "text/rawjson.h"

namespace {

using Placeholder = std::pair<std::string_view, std::string_view>;

// One pass over the text: at each position the placeholders are tried in their order, and the
// scan goes on right after an inserted value.
template <std::size_t N>
std::string replaceOnce(std::string_view text, const std::array<Placeholder, N>& placeholders) {
  std::string out;
  out.reserve(text.size());
  std::size_t done = 0;
  for (std::size_t at = text.find("__"); at != std::string_view::npos; at = text.find("__", at)) {
    bool replaced = false;
    for (const auto& [name, value] : placeholders) {
      if (text.compare(at, name.size(), name) == 0) {
        out.append(text, done, at - done);
        out.append(value);
        at += name.size();
        done = at;
        replaced = true;
        break;
      }
    }
    if (!replaced) ++at;
  }
  out.append(text, done);
  return out;
}

std::string partsJSON(const std::optional<std::vector<std::string>>& parts) {
  if (!parts) return "null";
  Json list = Json::array();
  for (const auto& part : *parts) list.push_back(part);
  return rawjson::compact(dumpJson(list));
}

}  // namespace

std::string scriptSafe(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  for (std::size_t i = 0; i < json.size(); ++i) {
    char c = json[i];
    if (c == '<') {
      out += "\\u003c";
    } else if (c == '\xE2' && i + 2 < json.size() && json[i + 1] == '\x80' &&
               (json[i + 2] == '\xA8' || json[i + 2] == '\xA9')) {
      out += json[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::string fillPage(std::string_view pageTemplate, std::optional<std::string_view> data,
                     const std::optional<std::vector<std::string>>& parts) {
  const App& a = app();
  std::string page = replaceOnce<4>(pageTemplate, {{{"__BASEHTML__", assets::baseHtml},
                                                    {"__BASECSS__", assets::baseCss},
                                                    {"__BASEJS__", assets::baseJs},
                                                    {"__CORE__", a.CoreJS}}});
  page = replaceOnce<1>(page, {{{"__SIG__", assets::sigHtml}}});

  std::string emblem = dataURI("image/png", a.EmblemPNG);
  std::string logo = dataURI("image/png", a.LogoPNG);
  std::string safeData = data ? scriptSafe(*data) : "null";
  std::string safeParts = scriptSafe(partsJSON(parts));
  return replaceOnce<8>(page, {{{"__TOKEN__", sessionToken()},
                                {"__EMBLEM__", emblem},
                                {"__LOGO__", logo},
                                {"__TITLE__", a.Title},
                                {"__VERSION__", a.Version},
                                {"__APPID__", a.ID},
                                {"__DATA__", safeData},
                                {"__PARTS__", safeParts}}});
}

std::string dataURI(std::string_view mimeType, std::string_view bytes) {
  return "data:" + std::string(mimeType) + ";base64," + encodeBase64(bytes);
}

Reply sendPage(std::string page) {
  Reply reply;
  reply.set("Content-Type", "text/html; charset=utf-8");
  reply.set("Cache-Control", "no-store");
  reply.set("X-Frame-Options", "DENY");
  reply.body = std::move(page);
  return reply;
}
