#pragma once
// Asking the maker's site afresh: both files, read into one reply.
#include <functional>
#include <string>

#include "site/news_record.h"
#include "site/site_files.h"

struct SiteAccess {
  Fetcher fetch;
  std::function<std::string()> today;  // the local date, YYYY-MM-DD
};

// Never fails: an unreadable version file sets Error, an unreadable announcements file leaves
// no announcements.
News makeNews(const SiteAccess& site);
