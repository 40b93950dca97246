/*
 * Checks how page templates are filled and sent. fillPage replaces the placeholders in stages, so
 * text put in by one stage can be filled by a later one, but inserted data and parts must be
 * escaped for the script they land in. The scripts and images come from the shared App, which the
 * fixture sets to short known values before each of its tests. dataURI and sendPage need none of
 * that state and are tested without the fixture.
 */
#include "server/page.h"

#include <gtest/gtest.h>

#include "server/assets.h"
#include "server/identity.h"
#include "server/token.h"

namespace {

class FillPage : public ::testing::Test {
 protected:
  void SetUp() override {
    App& a = appForStartup();
    // The placeholder inside the script shows whether a later stage reads what an earlier one
    // inserted.
    a.CoreJS = "CORE(__TITLE__)";
    a.EmblemPNG = "E";
    a.LogoPNG = "LO";
  }
  // The App outlives the test, so the script is cleared here; the two images stay set.
  void TearDown() override { appForStartup().CoreJS = {}; }
};

TEST_F(FillPage, FillsEveryStageAndScansInsertedTextOnlyInLaterStages) {
  std::string page = fillPage("[__CORE__][__TITLE__][__VERSION__][__APPID__][__LOGO__]",
                              std::nullopt, std::nullopt);
  // __TITLE__ inside the inserted Core script is filled by stage 3.
  EXPECT_EQ(page, "[CORE(Tavrelo)][Tavrelo][1.0.0][DralenPlim][data:image/png;base64,TE8=]");
}

TEST_F(FillPage, TheSharedMarkupGetsItsFooterAndTheBaseScriptTheToken) {
  std::string page = fillPage("__BASEHTML__|__BASEJS__", std::nullopt, std::nullopt);
  EXPECT_NE(page.find("<footer class=\"sig\">"), std::string::npos);
  EXPECT_NE(page.find("var TOKEN = \"" + sessionToken() + "\""), std::string::npos);
  // A double underscore left over would mean that some placeholder was not filled.
  EXPECT_EQ(page.find("__"), std::string::npos) << page;
}

// The footer, byte for byte: one line, the site's front page (this build's SITE_URL), the emblem,
// and the Hebrew texts with the gershayim (U+05F4) and the left arrow (U+2190).
TEST_F(FillPage, TheSignatureFooterIsExactlyItsOneLine) {
  const std::string footer =
      "<footer class=\"sig\"><a href=\"" + siteURL() +
      "\" target=\"_blank\" rel=\"noopener\" aria-label=\"נבנה על ידי Dralen. "
      "לכל התוכנות החינמיות\">"
      "<img src=\"data:image/png;base64,RQ==\" width=\"42\" height=\"42\" alt=\"\">"
      "<span><b>נבנה ע\u05F4י <em>Dralen</em></b>"
      "<small>לכל התוכנות החינמיות \u2190</small>"
      "</span></a></footer>\n";
  EXPECT_EQ(fillPage("__SIG__", std::nullopt, std::nullopt), footer);
  // The shared markup's last line is the footer's placeholder.
  std::string markup = fillPage("__BASEHTML__", std::nullopt, std::nullopt);
  // The two extra bytes are the line ends before and after the footer. Without this check a
  // shorter markup would make the unsigned subtraction below wrap, and substr would throw.
  ASSERT_GE(markup.size(), footer.size() + 2);
  EXPECT_EQ(markup.substr(markup.size() - footer.size() - 2, footer.size() + 2),
            "\n" + footer + "\n");
}

// A user's text may happen to spell a placeholder, and it has to reach the page as it was typed.
TEST_F(FillPage, InsertedDataIsNeverScannedAgain) {
  std::string page =
      fillPage("d=__DATA__;", std::string_view(R"({"a":"__TITLE__ __SIG__"})"), std::nullopt);
  EXPECT_EQ(page, R"(d={"a":"__TITLE__ __SIG__"};)");
}

// Both placeholders belong to the same stage, and a stage does not go over the text it has just
// inserted.
TEST_F(FillPage, AStageOnePlaceholderInsideStageOneTextStays) {
  appForStartup().CoreJS = "x__BASEJS__x";
  EXPECT_EQ(fillPage("__CORE__", std::nullopt, std::nullopt), "x__BASEJS__x");
}

// "</script>" inside a string would end the script element, so "<" is escaped, while ">" and "&"
// stay as they are. U+2028 and U+2029 are escaped because older JavaScript takes them for line
// ends inside a string.
TEST_F(FillPage, DataIsMadeSafeForAScriptElement) {
  struct Case {
    std::optional<std::string> data;
    std::string want;
  } cases[] = {
      {std::nullopt, "null"},
      {R"({"t":"</script><b>&"})", R"({"t":"\u003c/script>\u003cb>&"})"},
      {"\"a\xE2\x80\xA8"
       "b\xE2\x80\xA9"
       "c\"",
       R"("a\u2028b\u2029c")"},
      {"[]", "[]"},
  };
  for (const auto& c : cases) {
    auto data = c.data ? std::optional<std::string_view>(*c.data) : std::nullopt;
    EXPECT_EQ(fillPage("__DATA__", data, std::nullopt), c.want) << c.want;
  }
}

// No list and an empty list stay distinct, as null and []. Unlike the data above, the parts have
// ">" and "&" escaped too.
TEST_F(FillPage, PartsBecomeAJSONArrayOrNull) {
  EXPECT_EQ(fillPage("__PARTS__", std::nullopt, std::nullopt), "null");
  EXPECT_EQ(fillPage("__PARTS__", std::nullopt, std::vector<std::string>{}), "[]");
  EXPECT_EQ(fillPage("__PARTS__", std::nullopt, std::vector<std::string>{"a", "</script>&\""}),
            R"(["a","\u003c/script\u003e\u0026\""])");
}

// One, two and three bytes cover both lengths of padding and none. The last case splits into the
// six-bit values 62, 63, 62, 63, which are + and / in the standard alphabet and would differ in
// the URL one.
TEST(DataURI, IsStandardBase64WithPadding) {
  struct Case {
    std::string bytes, want;
  } cases[] = {
      {"", "data:image/png;base64,"},
      {"f", "data:image/png;base64,Zg=="},
      {"fo", "data:image/png;base64,Zm8="},
      {"foo", "data:image/png;base64,Zm9v"},
      {"\xFB\xFF\xBF", "data:image/png;base64,+/+/"},
  };
  for (const auto& c : cases) EXPECT_EQ(dataURI("image/png", c.bytes), c.want) << c.bytes;
}

TEST(SendPage, SetsThePageHeaders) {
  Reply reply = sendPage("<p>");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "<p>");
  std::vector<std::pair<std::string, std::string>> want = {
      {"Content-Type", "text/html; charset=utf-8"},
      {"Cache-Control", "no-store"},
      {"X-Frame-Options", "DENY"}};
  // The whole list is compared, so an added header or another order fails too.
  EXPECT_EQ(reply.headers, want);
}

}  // namespace
