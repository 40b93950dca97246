/*
 * Builds the two files' addresses, fetches them and decodes their JSON. getJSON turns a failed
 * fetch and a body without JSON into the same nullopt, and the decoders then work on the text it
 * returns.
 */
#include "site/site_files.h"

#include "platform/fetch.h"
#include "server/identity.h"

namespace {

std::string appsBase() {
  std::string site = siteURL();
  // Avoids a double slash before "apps" when the configured address ends in one.
  if (site.ends_with('/')) site.pop_back();
  return site + "/apps";
}

std::optional<std::vector<CentralAd>> objectForm(std::string_view file) {
  Fields fields(file);
  if (!fields.isRecord()) return std::nullopt;
  std::vector<CentralAd> list;
  bool ok = fields.items("ads", [&](std::string_view item) {
    auto record = decodeCentralAd(item);
    if (record) list.push_back(std::move(*record));
    // Tells items that this record failed. A list that fails is given up whole below, not shown in
    // part.
    return record.has_value();
  });
  if (!ok) return std::nullopt;
  return list;
}

}  // namespace

Fetcher siteFetcher() {
  return [](const std::string& address) -> std::optional<std::string> {
    // The news are made the same way whatever failed, so the reason goes no further.
    auto got = platform::fetch(address);
    if (!got) return std::nullopt;
    return std::move(*got);
  };
}

std::string versionFileURL() { return appsBase() + "/" + app().Short + "/version.json"; }
std::string adsFileURL() { return appsBase() + "/" + app().Short + "/ads.json"; }

std::string homePage() { return siteURL(); }

std::optional<std::string> getJSON(const Fetcher& fetch, const std::string& address) {
  auto body = fetch(address);
  if (!body) return std::nullopt;
  auto text = JsonText::first(*body);
  if (!text) return std::nullopt;
  // Copied into a string of its own, because `text` ends with this function.
  return std::string(text->value());
}

std::optional<SiteVersion> decodeVersionFile(std::string_view file) {
  Fields fields(file);
  SiteVersion out;
  bool ok = fields.isRecord() && fields.text("version", out.Version) &&
            fields.text("url", out.URL) && fields.text("notes", out.Notes);
  if (!ok) return std::nullopt;
  return out;
}

std::vector<CentralAd> decodeAdsFile(std::string_view file) {
  auto list = objectForm(file);
  if (list && !list->empty()) return std::move(*list);
  // A file of {"ads":[]} also comes here and decodes as one blank announcement, which currentAds
  // later drops for having neither title nor text.
  auto single = decodeCentralAd(file);
  if (!single) return {};
  return {std::move(*single)};
}
