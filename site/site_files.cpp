#include "site/site_files.h"

#include "app/app.h"
#include "platform/fetch.h"

namespace {

std::string appsBase() {
  std::string site = siteURL();
  if (site.ends_with('/')) site.pop_back();
  return site + "/apps";
}

std::optional<std::vector<CentralAd>> objectForm(const Json& file) {
  Fields fields(file);
  if (!fields.isRecord()) return std::nullopt;
  std::vector<CentralAd> list;
  if (const Json* ads = fields.find("ads")) {
    if (!ads->is_array()) return std::nullopt;
    for (const Json& item : *ads) {
      auto record = decodeCentralAd(item);
      if (!record) return std::nullopt;
      list.push_back(std::move(*record));
    }
  }
  return list;
}

}  // namespace

Fetcher siteFetcher() {
  return [](const std::string& address) -> std::optional<std::string> {
    platform::Fetched got = platform::fetch(address);
    if (got.failure) return std::nullopt;
    return std::move(got.body);
  };
}

std::string versionFileURL() { return appsBase() + "/" + app().Short + "/version.json"; }
std::string adsFileURL() { return appsBase() + "/" + app().Short + "/ads.json"; }

std::string homePage() { return siteURL(); }

std::optional<Json> getJSON(const Fetcher& fetch, const std::string& address) {
  auto body = fetch(address);
  if (!body) return std::nullopt;
  return parseFirstJson(*body);
}

std::optional<SiteVersion> decodeVersionFile(const Json& file) {
  Fields fields(file);
  SiteVersion out;
  bool ok = fields.isRecord() && fields.text("version", out.Version) &&
            fields.text("url", out.URL) && fields.text("notes", out.Notes);
  if (!ok) return std::nullopt;
  return out;
}

std::vector<CentralAd> decodeAdsFile(const Json& file) {
  auto list = objectForm(file);
  if (list && !list->empty()) return std::move(*list);
  auto single = decodeCentralAd(file);
  if (!single) return {};
  return {std::move(*single)};
}
