#pragma once
// The maker's announcements: as the site writes them, and as the page is given them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/json.h"

// One announcement as the site gives it; missing members are empty.
struct CentralAd {
  std::string ID;  // the JSON text of any value; empty when absent or null
  std::string Title;
  std::string Body;
  std::string Text;  // the text when Body is empty
  std::string Link;
  std::string LinkText;
  std::string Label;  // the caption when LinkText is empty
  std::string Until;  // YYYY-MM-DD, the last day to show it; empty for no end
};

// One announcement as the page is given it.
struct NewsAd {
  std::string ID;  // the key under which the user's closing it is remembered
  std::string Title;
  std::string Text;
  std::string Link;  // https only
  std::string Label;
  std::string Until;
};

// nullopt when the value is neither an object nor null, or a member has the wrong type.
std::optional<CentralAd> decodeCentralAd(std::string_view value);
// The site's record in the page's terms, as it stands: no fall-backs, nothing dropped.
NewsAd ad(const CentralAd& site);
// The announcements to show on `today` (YYYY-MM-DD), in the site's order: those with something to
// say and not past their last day, each with an identifier and with only an https link.
std::vector<NewsAd> currentAds(const std::vector<CentralAd>& site, std::string_view today);
