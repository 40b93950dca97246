#pragma once
// The two files of the maker's site, their addresses, and reading them.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "site/ads.h"
#include "text/json.h"

// The body of a 200 reply to a GET of the address; nullopt on any failure. A seam, so that the
// news can be made from files that a test hands over.
using Fetcher = std::function<std::optional<std::string>(const std::string& address)>;
// The real site, through the platform's HTTP client.
Fetcher siteFetcher();

std::string versionFileURL();
std::string adsFileURL();
// Where a download is sent when the version file names no https address.
std::string homePage();

// The text of the first JSON value of the address's body; nullopt on any failure. A byte that is
// not UTF-8 reads as U+FFFD in the text it stands in, so the rest of the file still counts.
std::optional<std::string> getJSON(const Fetcher& fetch, const std::string& address);

struct SiteVersion {
  std::string Version;
  std::string URL;
  std::string Notes;
};

// nullopt when the file is not a record of texts.
std::optional<SiteVersion> decodeVersionFile(std::string_view file);
// The announcements in the file's order: its `ads` list, or, when that cannot be read or is
// empty, the whole file as one announcement; none when neither can be read.
std::vector<CentralAd> decodeAdsFile(std::string_view file);
