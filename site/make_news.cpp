/*
 * Fetches the version file, then the announcements file, into one News. Each read fills its own
 * members, so a failure in one leaves the other's result standing.
 */
#include "site/make_news.h"

#include "server/identity.h"
#include "site/link.h"
#include "site/version.h"

namespace {

void readVersion(const SiteAccess& site, News& news) {
  auto file = getJSON(site.fetch, versionFileURL());
  auto version = file ? decodeVersionFile(*file) : std::nullopt;
  if (!version) {
    // Latest and URL stay empty and Newer stays false.
    news.Error = true;
    return;
  }
  news.Latest = version->Version;
  news.Notes = version->Notes;
  // Any other scheme is swapped for the home page, so the version is still reported.
  news.URL = isHttpsLink(version->URL) ? version->URL : homePage();
  news.Newer = newerThan(version->Version, app().Version);
}

void readAds(const SiteAccess& site, News& news) {
  auto file = getJSON(site.fetch, adsFileURL());
  if (!file) return;
  news.Ads = currentAds(decodeAdsFile(*file), site.today());
}

}  // namespace

News makeNews(const SiteAccess& site) {
  News news;
  readVersion(site, news);
  readAds(site, news);
  return news;
}
