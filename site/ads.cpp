/*
 * Decodes the site's announcements and picks those to show. decodeCentralAd gives up a record
 * whole on one bad member, ad() maps a record to the page's members, and currentAds filters and
 * completes the mapped copies, leaving its input untouched.
 */
#include "site/ads.h"

#include "site/ad_id.h"
#include "site/link.h"

std::optional<CentralAd> decodeCentralAd(std::string_view value) {
  Fields fields(value);
  if (!fields.isRecord()) return std::nullopt;
  CentralAd out;
  // Kept as raw JSON text, because the value may be of any kind; ad() turns it into a key.
  if (auto id = fields.find("id")) out.ID = *id;
  bool ok = fields.text("title", out.Title) && fields.text("body", out.Body) &&
            fields.text("text", out.Text) && fields.text("link", out.Link) &&
            fields.text("linkText", out.LinkText) && fields.text("label", out.Label) &&
            fields.text("until", out.Until);
  if (!ok) return std::nullopt;
  return out;
}

NewsAd ad(const CentralAd& site) {
  NewsAd out;
  out.ID = idText(site.ID);
  out.Title = site.Title;
  out.Until = site.Until;
  out.Text = site.Body.empty() ? site.Text : site.Body;
  out.Link = site.Link;
  out.Label = site.LinkText.empty() ? site.Label : site.LinkText;
  return out;
}

std::vector<NewsAd> currentAds(const std::vector<CentralAd>& site, std::string_view today) {
  std::vector<NewsAd> shown;
  for (const CentralAd& record : site) {
    NewsAd one = ad(record);
    if (one.Title.empty() && one.Text.empty()) continue;
    // Compared as text: the dates are YYYY-MM-DD, and an announcement runs through its last day.
    if (!one.Until.empty() && one.Until < today) continue;
    // Title and text stand in as the key, so rewording such an announcement makes it a new one.
    // The check above ensures that at least one is not empty.
    if (one.ID.empty()) one.ID = one.Title + "|" + one.Text;
    if (!one.Link.empty() && !isHttpsLink(one.Link)) one.Link.clear();
    shown.push_back(std::move(one));
  }
  return shown;
}
