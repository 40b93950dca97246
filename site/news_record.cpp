/*
 * Turns a News into the reply's JSON and drops announcements the user has closed. withoutSeen
 * works on its own copy of the News, so the one a caller keeps stays complete.
 */
#include "site/news_record.h"

#include <algorithm>

namespace {

void putText(Json& out, const char* name, const std::string& value) {
  if (!value.empty()) out[name] = value;
}

Json adJson(const NewsAd& one) {
  Json out = Json::object();
  // The id and text are written even when empty, unlike the members that go through putText.
  out["id"] = one.ID;
  putText(out, "title", one.Title);
  out["text"] = one.Text;
  putText(out, "link", one.Link);
  putText(out, "label", one.Label);
  putText(out, "until", one.Until);
  return out;
}

}  // namespace

Json newsJson(const News& news) {
  Json out = Json::object();
  out["latest"] = news.Latest;
  out["url"] = news.URL;
  putText(out, "notes", news.Notes);
  out["newer"] = news.Newer;
  Json ads = Json::array();
  for (const NewsAd& one : news.Ads) ads.push_back(adJson(one));
  out["ads"] = std::move(ads);
  if (news.Error) out["error"] = true;
  return out;
}

News withoutSeen(News news, const std::map<std::string, bool>& seen) {
  std::erase_if(news.Ads, [&](const NewsAd& one) {
    auto it = seen.find(one.ID);
    // A key stored with false does not hide its announcement; only true does.
    return it != seen.end() && it->second;
  });
  return news;
}
