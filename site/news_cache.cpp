/*
 * Makes the news on the first call and again once the kept copy is too old, handing out copies.
 */
#include "site/news_cache.h"

#include "platform/platform.h"

NewsCache::NewsCache(SiteAccess site, Clock now) : site_(std::move(site)), now_(std::move(now)) {}

News NewsCache::fetchNews() {
  std::lock_guard<std::mutex> held(lock_);
  if (news_ && now_() - madeAt_ < kNewsKeptFor) return *news_;
  news_ = makeNews(site_);
  // Read after the fetch, so time spent waiting for the site does not shorten the keeping.
  madeAt_ = now_();
  return *news_;
}

News fetchNews() {
  static NewsCache cache(SiteAccess{siteFetcher(), platform::localDate},
                         [] { return std::chrono::steady_clock::now(); });
  return cache.fetchNews();
}
