#include "site/news.h"

#include "site/news_cache.h"
#include "store/prefs.h"

ApiResult apiNews(const Request&) {
  News news = fetchNews();
  // Filtered on every call, not in the cache: an announcement closed a moment ago must go now.
  Prefs prefs = loadPrefs();
  return ApiResult::value(newsJson(withoutSeen(std::move(news), prefs.Seen)));
}
