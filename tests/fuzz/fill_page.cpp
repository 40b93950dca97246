// Page filling: whatever a print job's data and parts hold, they stay inside their script. The
// filled page has exactly the script ends and comment starts of the page filled with nothing.
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "server/assets.h"
#include "server/identity.h"
#include "server/page.h"
#include "tests/fuzz/check.h"
#include "text/rawjson.h"

namespace {

std::size_t count(std::string text, std::string_view what) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

const std::string& baseline() {
  static const std::string page = [] {
    App& a = appForStartup();
    a.PageHTML = assets::pageHtml;
    a.KitHTML = assets::kitHtml;
    a.CoreJS = assets::coreJs;
    return fillPage(a.KitHTML, std::nullopt, std::nullopt);
  }();
  return page;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* bytes, std::size_t size) {
  const std::string& empty = baseline();
  std::string_view text(reinterpret_cast<const char*>(bytes), size);
  // The data is a value as the reader found it; the parts are the lines after it, any bytes.
  auto extent = rawjson::firstValue(text);
  std::optional<std::string_view> data;
  std::optional<std::vector<std::string>> parts;
  if (extent) {
    data = text.substr(extent->begin, extent->end - extent->begin);
    std::string_view rest = text.substr(extent->end);
    if (!rest.empty()) {
      parts.emplace();
      for (std::size_t at = 0; at <= rest.size();) {
        std::size_t line = std::min(rest.find('\n', at), rest.size());
        parts->emplace_back(rest.substr(at, line - at));
        at = line + 1;
      }
    }
  }
  std::string page = fillPage(app().KitHTML, data, parts);
  for (std::string_view marker : {"</script", "<script", "<!--"}) {
    FUZZ_CHECK(count(page, marker) == count(empty, marker));
  }
  return 0;
}
