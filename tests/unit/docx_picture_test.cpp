// Pictures in a Word document: the data addresses, their sizes, numbers and relationships.
#include <gtest/gtest.h>

#include <mutex>
#include <string>

#include "print/docx_picture.h"

namespace {

const std::string kPng = "data:image/png;base64,iVBORw0KGgo=";  // the PNG signature

// A width or height of 0 counts as not given, which leads to the default size.
DocRun picture(std::string img, std::int64_t w = 0, std::int64_t h = 0) {
  DocRun run;
  run.Img = std::move(img);
  run.W = w;
  run.H = h;
  return run;
}

// Each test holds the lock as makeDocx does, and starts from an empty list.
class DocxPictureTest : public testing::Test {
 protected:
  void SetUp() override { pictureList().clear(); }
  void TearDown() override { pictureList().clear(); }
  // Taken while the fixture is constructed, before SetUp, and released when it is destroyed, after
  // TearDown, so both clearings happen under the lock. A test body must not lock it again, since
  // std::mutex is not recursive.
  std::lock_guard<std::mutex> hold{documentLock()};
};

// The picture's number, 1 for the first, appears in both ids, in both names and in the
// relationship id img1, which has to match the one picRels writes. Sizes are in English Metric
// Units, 12700 to the point, so the default of 1016000 is 80 points.
TEST_F(DocxPictureTest, WholeDrawingOfOnePicture) {
  EXPECT_EQ(
      picXML(picture(kPng)),
      "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
      "<wp:extent cx=\"1016000\" cy=\"1016000\"/><wp:docPr id=\"1\" name=\"Picture 1\"/>"
      "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
      "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
      "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
      "<pic:nvPicPr><pic:cNvPr id=\"1\" name=\"pic1.png\"/><pic:cNvPicPr/></pic:nvPicPr>"
      "<pic:blipFill><a:blip r:embed=\"img1\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
      "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"1016000\" cy=\"1016000\"/></a:xfrm>"
      "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr>"
      "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>");
  ASSERT_EQ(pictureList().size(), 1u);
  EXPECT_EQ(pictureList()[0].ext, "png");
  // The stored data is the decoded bytes, 8 of them here, not the base64 text.
  EXPECT_EQ(pictureList()[0].data, "\x89PNG\r\n\x1A\n");
}

TEST_F(DocxPictureTest, Sizes) {
  struct Case {
    std::int64_t w, h;
    const char *cx, *cy;
  };
  // A width from 1 to 500 is used, otherwise 80. A height from 1 to 700 is used, otherwise the
  // width as already settled: {100, 701} gives 100 x 100 points, while {501, 701} gives 80 x 80.
  // The width therefore has to be decided first. The last case would overflow if the values were
  // multiplied before their range was checked.
  const Case cases[] = {
      {0, 0, "1016000", "1016000"},
      {600, 100, "1016000", "1270000"},
      {500, 700, "6350000", "8890000"},
      {501, 701, "1016000", "1016000"},
      {100, 0, "1270000", "1270000"},
      {100, 701, "1270000", "1270000"},
      {1, 1, "12700", "12700"},
      {-1, -1, "1016000", "1016000"},
      {INT64_MAX, INT64_MIN, "1016000", "1016000"},
  };
  for (const Case& c : cases) {
    const std::string xml = picXML(picture(kPng, c.w, c.h));
    const std::string extent =
        "cx=\"" + std::string(c.cx) + "\" cy=\"" + std::string(c.cy) + "\"/>";
    // The size is written twice, for the space kept in the line and for the picture's own shape,
    // and the two must agree.
    EXPECT_NE(xml.find("<wp:extent " + extent), std::string::npos)
        << c.w << "x" << c.h << ": " << xml;
    EXPECT_NE(xml.find("<a:ext " + extent), std::string::npos) << c.w << "x" << c.h;
  }
}

TEST_F(DocxPictureTest, DataAddresses) {
  struct Case {
    std::string img;
    const char* ext;  // nullptr: dropped
  };
  // The address must match exactly: the type is case-sensitive, "jpeg" is accepted where "jpg" is
  // not, and white space before, inside or after the data drops the picture. The base64 needs its
  // padding and must yield some bytes, so "====" is dropped although its length is a multiple of
  // four.
  const Case cases[] = {
      {kPng, "png"},
      {"data:image/jpeg;base64,/9j/4A==", "jpg"},
      {"data:image/gif;base64,R0lGODlh", nullptr},
      {"data:image/png;base64,iVBORw0KGgo", nullptr},  // padding left out
      {"data:image/PNG;base64,iVBORw0KGgo=", nullptr},
      {"data:image/jpg;base64,/9j/4A==", nullptr},
      {"data:image/png;base64,", nullptr},
      {"data:image/png;base64,====", nullptr},
      {"data:image/png;base64,iVBO\nRw0KGgo=", nullptr},
      {kPng + "\n", nullptr},
      {" " + kPng, nullptr},
      {"data:image/png,iVBORw0KGgo=", nullptr},
      {"iVBORw0KGgo=", nullptr},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so that an accepted picture is again number 1 and called pic1.
    pictureList().clear();
    const std::string xml = picXML(picture(c.img));
    if (c.ext) {
      ASSERT_EQ(pictureList().size(), 1u) << c.img;
      EXPECT_EQ(pictureList()[0].ext, c.ext) << c.img;
      EXPECT_NE(xml.find(std::string("name=\"pic1.") + c.ext + "\""), std::string::npos) << c.img;
    } else {
      EXPECT_EQ(xml, "") << c.img;
      EXPECT_TRUE(pictureList().empty()) << c.img;
    }
  }
}

// A number is the picture's place in the list, counted from 1. A dropped picture is not added and
// so leaves no gap: of the four tried here, the second and fourth become 1 and 2.
TEST_F(DocxPictureTest, OnlyGoodPicturesTakeNumbers) {
  EXPECT_EQ(picXML(picture("data:image/gif;base64,R0lGODlh")), "");
  EXPECT_NE(picXML(picture(kPng)).find("r:embed=\"img1\""), std::string::npos);
  EXPECT_EQ(picXML(picture("data:image/png;base64,iVBORw0KGgo")), "");
  const std::string second = picXML(picture("data:image/jpeg;base64,/9j/4A=="));
  for (const char* piece : {"<wp:docPr id=\"2\" name=\"Picture 2\"/>",
                            "<pic:cNvPr id=\"2\" name=\"pic2.jpg\"/>", "r:embed=\"img2\""}) {
    EXPECT_NE(second.find(piece), std::string::npos) << piece;
  }
  // The relationships are built from the list, so picRels has to be called after the pictures are
  // written and before the list is cleared. Its ids and file names repeat those used in the
  // drawings.
  EXPECT_EQ(
      picRels(),
      "<Relationship Id=\"img1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
      "relationships/image\" Target=\"media/pic1.png\"/>\n"
      "<Relationship Id=\"img2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
      "relationships/image\" Target=\"media/pic2.jpg\"/>\n");
  pictureList().clear();
  EXPECT_EQ(picRels(), "");
}

}  // namespace
