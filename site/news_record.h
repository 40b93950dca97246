#pragma once
// The reply of "/api/news": the version check and the announcements to show.
#include <map>
#include <string>
#include <vector>

#include "site/ads.h"
#include "text/json.h"

struct News {
  std::string Latest;  // empty when the version file could not be read
  std::string URL;
  std::string Notes;
  bool Newer = false;
  std::vector<NewsAd> Ads;
  bool Error = false;  // the version file could not be read
};

// The reply form: optional members left out when empty, `error` only when true.
Json newsJson(const News& news);
// The news without the announcements that `seen` marks as closed.
News withoutSeen(News news, const std::map<std::string, bool>& seen);
