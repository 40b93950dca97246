/*
 * Follows announcements from JSON text to what is shown. decodeCentralAd turns one object into a
 * record or refuses it, decodeAdsFile does the same for a whole file, and ad and currentAds turn
 * records into NewsAd values, the latter also dropping what is out of date or says nothing. The
 * day is passed in as text, so no result depends on the clock.
 */
#include <gtest/gtest.h>

#include "site/ads.h"
#include "site/site_files.h"

namespace {

// A refused record fails the test but does not stop it: the empty record stands in, so the checks
// after it still have something to read.
CentralAd decoded(const char* json) {
  auto record = decodeCentralAd(json);
  EXPECT_TRUE(record) << json;
  return record.value_or(CentralAd{});
}

std::vector<CentralAd> adsFile(const char* json) { return decodeAdsFile(json); }

}  // namespace

TEST(Ads, FallBacksForTextAndCaption) {
  // Both members of each pair are present here, so this shows which one wins: body over text, and
  // linkText over label. The id also loses the spaces around it.
  NewsAd one = ad(decoded(R"({"id":" a1 ","title":"T","body":"B","text":"X","link":"https://l/",
                              "linkText":"Go","label":"L","until":"2030-01-01"})"));
  EXPECT_EQ(one.ID, "a1");
  EXPECT_EQ(one.Title, "T");
  EXPECT_EQ(one.Text, "B");
  EXPECT_EQ(one.Link, "https://l/");
  EXPECT_EQ(one.Label, "Go");
  EXPECT_EQ(one.Until, "2030-01-01");

  // Without body and linkText the second choices are taken, and member names match in any letter
  // case.
  NewsAd other = ad(decoded(R"({"TEXT":"X","Label":"L"})"));
  EXPECT_EQ(other.Text, "X");
  EXPECT_EQ(other.Label, "L");
  EXPECT_EQ(other.ID, "");
}

TEST(Ads, WrongMemberTypeIsNoRecord) {
  // In the last row the good TITLE does not make up for the bad title before it: one wrong type
  // refuses the whole record.
  for (const char* json : {R"({"title":5})", R"({"until":null,"link":["x"]})", "[]", R"("ad")",
                           R"({"title":5,"TITLE":"x"})"}) {
    EXPECT_FALSE(decodeCentralAd(json)) << json;
  }
  // The id may be any JSON value, null counts as absent, and members without a meaning are ignored
  // whatever they hold.
  EXPECT_TRUE(decodeCentralAd(R"({"id":{"any":1},"title":null,"extra":5})"));
}

TEST(Ads, UntilRunsThroughItsDay) {
  auto shown = currentAds({decoded(R"({"id":"yesterday","text":"a","until":"2024-03-09"})"),
                           decoded(R"({"id":"today","text":"b","until":"2024-03-10"})"),
                           decoded(R"({"id":"later","text":"c","until":"2024-12-01"})"),
                           decoded(R"({"id":"always","text":"d"})")},
                          "2024-03-10");
  // The last day itself still counts: on 2024-03-10 the record until 2024-03-09 is gone and the
  // one until 2024-03-10 stays. The order of the input is kept.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].ID, "today");
  EXPECT_EQ(shown[1].ID, "later");
  EXPECT_EQ(shown[2].ID, "always");
}

TEST(Ads, NothingToSayIsDroppedEvenWithALink) {
  auto shown = currentAds({decoded(R"({"id":"x","link":"https://l/","label":"Go"})"),
                           decoded(R"({"title":"Only a title"})")},
                          "2024-01-01");
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Title, "Only a title");
}

TEST(Ads, MissingIdBecomesTitleAndText) {
  auto shown = currentAds(
      {decoded(R"({"title":"Sale","body":"Half price"})"),
       decoded(R"({"id":null,"text":"no title"})"), decoded(R"({"id":"   ","title":"blank id"})")},
      "2024-01-01");
  ASSERT_EQ(shown.size(), 3u);
  // The id is built as title, bar, text, and the bar stays when one side is empty. An id that is
  // null or only spaces counts as missing.
  EXPECT_EQ(shown[0].ID, "Sale|Half price");
  EXPECT_EQ(shown[1].ID, "|no title");
  EXPECT_EQ(shown[2].ID, "blank id|");
}

TEST(Ads, OnlyHttpsLinksPassCaptionStays) {
  struct Case {
    const char* link;
    const char* kept;
  };
  const Case cases[] = {{"https://ok.example/a", "https://ok.example/a"},
                        {"http://plain.example/", ""},
                        {"HTTPS://upper.example/", ""},
                        {"javascript:alert(1)", ""},
                        {" https://space.example/", ""}};
  for (const Case& c : cases) {
    CentralAd site;
    site.Text = "t";
    site.Link = c.link;
    site.LinkText = "caption";
    auto shown = currentAds({site}, "2024-01-01");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Link, c.kept) << c.link;
    EXPECT_EQ(shown[0].Label, "caption") << c.link;
  }
}

TEST(AdsFile, ObjectFormOrOneRecord) {
  auto list = adsFile(R"({"ads":[{"id":1,"text":"a"},{"id":2,"text":"b"}]})");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].Text, "b");

  auto single = adsFile(R"({"id":"only","title":"One"})");
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0].Title, "One");

  // An empty or broken list falls back to the whole file as one record, which here says nothing.
  for (const char* json :
       {R"({"ads":[]})", R"({"ads":[{"text":"a"},{"text":7}]})", R"({"ads":{"text":"a"}})"}) {
    // One bad record, the 7 here, spoils the whole list. The file is then read as a single record
    // without title or text, which currentAds drops.
    EXPECT_TRUE(currentAds(adsFile(json), "2024-01-01").empty()) << json;
  }
  // A file that is neither form.
  EXPECT_TRUE(adsFile(R"([{"text":"a"}])").empty());
  // Here the fallback fails as well, since the file's own text has the wrong type, so not even an
  // empty record comes back.
  EXPECT_TRUE(adsFile(R"({"ads":[],"text":5})").empty());
}
