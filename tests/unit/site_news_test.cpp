/*
 * Checks how makeNews joins the site's version file and announcements into one reply, how
 * withoutSeen thins it out, and how NewsCache holds on to it. FakeSite stands in for the network
 * and hands out its files through a SiteAccess, while the day and the cache's clock are set by the
 * tests. Replies are compared as whole JSON texts, so the order of members and the leaving out of
 * empty ones are checked too.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "server/identity.h"
#include "site/news_cache.h"

namespace {

// The files of this build's site (SITE_URL).
const std::string kVersion = siteURL() + "apps/plim/version.json";
const std::string kAds = siteURL() + "apps/plim/ads.json";

// The site's files by address; an address without a file fails. Records every address asked.
struct FakeSite {
  std::map<std::string, std::string> files;
  std::vector<std::string> asked;

  // The fetcher keeps a pointer to this object, so the FakeSite must stay in place as long as the
  // access is used. Files are looked up at each call, so a change made later is seen by the next
  // fetch; the day is copied and stays fixed.
  SiteAccess access(std::string today = "2024-05-01") {
    return SiteAccess{[this](const std::string& address) -> std::optional<std::string> {
                        asked.push_back(address);
                        auto it = files.find(address);
                        if (it == files.end()) return std::nullopt;
                        return it->second;
                      },
                      [today] { return today; }};
  }
};

std::string reply(const News& news) { return dumpJson(newsJson(news)); }

}  // namespace

TEST(MakeNews, AsksBothFilesOfTheSite) {
  FakeSite site;
  makeNews(site.access());
  // The order counts, version file first. The announcements are asked for even though the version
  // file failed.
  EXPECT_EQ(site.asked, (std::vector<std::string>{kVersion, kAds}));
}

TEST(MakeNews, VersionFileCases) {
  struct Case {
    const char* file;  // nullptr: the fetch fails
    std::string expected;
  };
  // Without an https address of its own, the new version points at the site's front page.
  auto home = [](std::string latest) {
    return R"({"latest":")" + latest + R"(","url":")" + siteURL() + R"(","newer":true,"ads":[]})";
  };
  // The values of newer rest on the program's own version: 1.0.1 must be newer and 1.0.0 must not,
  // so raising that version means changing these rows. A version that is a number, like 1.1
  // without quotes, refuses the whole file, and its good url and notes go with it. Text after the
  // first JSON value is passed over.
  const Case cases[] = {
      {R"({"version":"1.0.1","url":"https://dl.example/x","notes":"Fixes"})",
       R"({"latest":"1.0.1","url":"https://dl.example/x","notes":"Fixes","newer":true,"ads":[]})"},
      {R"({"version":"1.0.0","url":"https://dl.example/x"})",
       R"({"latest":"1.0.0","url":"https://dl.example/x","newer":false,"ads":[]})"},
      {R"({"version":"1.1","url":"HTTPS://dl.example/x"})", home("1.1")},
      {R"({"version":"1.1","url":"http://dl.example/x"})", home("1.1")},
      {R"({"Version":"2.0","extra":[1]} trailing junk)", home("2.0")},
      {nullptr, R"({"latest":"","url":"","newer":false,"ads":[],"error":true})"},
      {"not json", R"({"latest":"","url":"","newer":false,"ads":[],"error":true})"},
      {R"({"version":1.1,"url":"https://dl.example/x","notes":"n"})",
       R"({"latest":"","url":"","newer":false,"ads":[],"error":true})"},
      {R"(["1.1"])", R"({"latest":"","url":"","newer":false,"ads":[],"error":true})"},
  };
  for (const Case& c : cases) {
    FakeSite site;
    // A null file leaves the address out of the map, which makes the fetch fail.
    if (c.file) site.files[kVersion] = c.file;
    EXPECT_EQ(reply(makeNews(site.access())), c.expected) << (c.file ? c.file : "(no file)");
  }
}

TEST(MakeNews, AnnouncementsDoNotTouchTheVersionPart) {
  FakeSite site;
  site.files[kVersion] = R"({"version":"0.9","url":"https://dl.example/"})";
  site.files[kAds] = R"({"ads":[{"id":7,"title":"T","body":"B","link":"http://x/","label":"L"},
                                {"text":"gone","until":"2024-04-30"},
                                {"id":"u","text":"last day","until":"2024-05-01"}]})";
  // The number 7 becomes the text "7", the plain http link goes while its label stays, and of the
  // two dated records only the one ending on the given day is left.
  EXPECT_EQ(reply(makeNews(site.access("2024-05-01"))),
            R"({"latest":"0.9","url":"https://dl.example/","newer":false,"ads":[)"
            R"({"id":"7","title":"T","text":"B","label":"L"},)"
            R"({"id":"u","text":"last day","until":"2024-05-01"}]})");

  site.files[kAds] = "{broken";
  // A broken announcements file gives an empty list without the error member; in these tests that
  // member appears only when the version file fails.
  EXPECT_EQ(reply(makeNews(site.access())),
            R"({"latest":"0.9","url":"https://dl.example/","newer":false,"ads":[]})");
}

TEST(WithoutSeen, DropsOnlyThoseMarkedTrue) {
  News news;
  for (const char* id : {"a", "b", "c"}) news.Ads.push_back(NewsAd{id, "", "t", "", "", ""});
  // A mark of false keeps the announcement, and a mark for an id that is not in the list, like z,
  // changes nothing.
  News left = withoutSeen(news, {{"b", true}, {"c", false}, {"z", true}});
  ASSERT_EQ(left.Ads.size(), 2u);
  EXPECT_EQ(left.Ads[0].ID, "a");
  EXPECT_EQ(left.Ads[1].ID, "c");
  EXPECT_EQ(reply(withoutSeen(news, {{"a", true}, {"b", true}, {"c", true}})),
            R"({"latest":"","url":"","newer":false,"ads":[]})");
}

TEST(NewsCache, KeepsEveryResultForThirtyMinutes) {
  using namespace std::chrono;
  FakeSite site;  // no files: the failure is cached like a success
  // The clock function shares this time point with the test, so adding to it moves the cache's
  // clock without waiting.
  auto now = std::make_shared<steady_clock::time_point>(steady_clock::time_point{} + hours(5));
  NewsCache cache(site.access(), [now] { return *now; });

  EXPECT_TRUE(cache.fetchNews().Error);
  // Each real fetch asks two addresses, so the count grows by two per refresh and stands still
  // when the cache answers.
  EXPECT_EQ(site.asked.size(), 2u);

  site.files[kVersion] = R"({"version":"3.0","url":"https://dl.example/"})";
  *now += minutes(30) - nanoseconds(1);
  // One nanosecond short of thirty minutes the stored failure is still given, though the site now
  // has a good file.
  EXPECT_TRUE(cache.fetchNews().Error);
  EXPECT_EQ(site.asked.size(), 2u);

  *now += nanoseconds(1);
  // At exactly thirty minutes the result is too old and both files are asked for again.
  News fresh = cache.fetchNews();
  EXPECT_FALSE(fresh.Error);
  EXPECT_EQ(fresh.Latest, "3.0");
  EXPECT_EQ(site.asked.size(), 4u);

  *now += minutes(10);
  EXPECT_EQ(cache.fetchNews().Latest, "3.0");
  // The thirty minutes run anew from the refresh, so ten minutes later nothing is fetched.
  EXPECT_EQ(site.asked.size(), 4u);
}
