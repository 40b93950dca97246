#pragma once
// The last news made, kept for 30 minutes, so that the site is asked at most that often. Its lock
// is held through the whole asking, so callers that come meanwhile wait and share the result.
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

#include "site/make_news.h"

inline constexpr std::chrono::minutes kNewsKeptFor{30};

class NewsCache {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  NewsCache(SiteAccess site, Clock now);
  NewsCache(const NewsCache&) = delete;
  NewsCache& operator=(const NewsCache&) = delete;

  // The cached news while it is younger than kNewsKeptFor, failures included; else fresh news.
  News fetchNews();

 private:
  SiteAccess site_;
  Clock now_;
  std::mutex lock_;
  std::optional<News> news_;
  std::chrono::steady_clock::time_point madeAt_;
};

// The process's cache over the real site.
News fetchNews();
