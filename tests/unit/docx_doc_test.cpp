// Reading a Doc from the JSON of "/api/docx".
#include <gtest/gtest.h>

#include <string>

#include "print/docx_doc.h"

namespace {

// The whole document with its blocks, kept, as the Word writer reads it one block at a time.
bool decodeDoc(std::string_view value, Doc& doc) {
  // The head is read first, and when it fails no block is visited.
  return decodeDocHead(value, doc) &&
         forEachBlock(value, [&](const DocBlock& block, const DocRuns& runs, const DocRows& rows) {
           // The block is copied before its runs and rows are pulled through the callbacks. The
           // reference stays valid because nothing else is added to doc.Blocks until this callback
           // returns.
           DocBlock& kept = doc.Blocks.emplace_back(block);
           runs([&](const DocRun& run) { kept.Runs.push_back(run); });
           rows.each([&](const DocCells& cells) {
             // The row is added before its cells are read, so a null or empty row still takes its
             // place. Cells and paragraphs below work the same way.
             auto& row = kept.Rows.emplace_back();
             cells([&](const std::string& shade, const DocParas& paras) {
               DocCell& cell = row.emplace_back();
               cell.Shade = shade;
               paras([&](const DocRuns& paragraph) {
                 DocParagraph& into = cell.Paras.emplace_back();
                 paragraph([&](const DocRun& run) { into.push_back(run); });
               });
             });
           });
         });
}

// Text that is not JSON also fails the running test, so a nullopt expected by
// WrongTypesFailTheWhole can't come from a typing slip in a case.
std::optional<Doc> decode(const std::string& text) {
  auto json = JsonText::first(text);
  EXPECT_TRUE(json.has_value()) << text;
  Doc doc;
  if (!json || !decodeDoc(json->value(), doc)) return std::nullopt;
  return doc;
}

// Member names match in any case ("TITLE", "Credit"), and members the reader doesn't know are
// skipped whatever they hold.
TEST(DocxDocTest, ReadsEveryField) {
  auto doc = decode(R"({"TITLE":"t","Credit":"c","blocks":[
    {"t":"p","runs":[{"text":"a","img":"i","w":1,"h":2,"b":true,"color":"ff0000","size":9}],
     "align":"center","space":3,"keep":true},
    {"t":"table","rows":[[{"paras":[[{"text":"x"}],[]],"shade":"eeeeee"}],[]],"head":true,
     "widths":[50,-1,9223372036854775807],"height":20,"border":"dashed","center":true,"keep":false},
    {"unknown":{"deep":[1,2.5,"x"]}}]})");
  ASSERT_TRUE(doc);
  EXPECT_EQ(doc->Title, "t");
  EXPECT_EQ(doc->Credit, "c");
  ASSERT_EQ(doc->Blocks.size(), 3u);
  const DocBlock& p = doc->Blocks[0];
  EXPECT_EQ(p.T, "p");
  EXPECT_EQ(p.Align, "center");
  EXPECT_EQ(p.Space, 3);
  EXPECT_TRUE(p.Keep);
  // A run delivered both inside the block and through the callback would make this 2.
  ASSERT_EQ(p.Runs.size(), 1u);
  const DocRun& r = p.Runs[0];
  EXPECT_EQ(std::tie(r.Text, r.Img, r.W, r.H, r.B, r.Color, r.Size),
            std::make_tuple("a", "i", 1, 2, true, "ff0000", 9));
  const DocBlock& t = doc->Blocks[1];
  ASSERT_EQ(t.Rows.size(), 2u);
  ASSERT_EQ(t.Rows[0].size(), 1u);
  EXPECT_EQ(t.Rows[0][0].Shade, "eeeeee");
  ASSERT_EQ(t.Rows[0][0].Paras.size(), 2u);
  EXPECT_EQ(t.Rows[0][0].Paras[0][0].Text, "x");
  EXPECT_TRUE(t.Rows[1].empty());
  // Widths arrive as written: decoding refuses neither a negative nor a huge one.
  EXPECT_EQ(t.Widths, (std::vector<std::int64_t>{50, -1, INT64_MAX}));
  EXPECT_EQ(std::tie(t.Head, t.Height, t.Border, t.Center, t.Keep),
            std::make_tuple(true, 20, "dashed", true, false));
  // An object with only unknown members still counts as a block, with an empty kind.
  EXPECT_EQ(doc->Blocks[2].T, "");
}

// null stands for the empty value at every level tried here: the document, a member, a block, a
// row, a cell and a number.
TEST(DocxDocTest, AbsentAndNullAreEmpty) {
  for (const char* text :
       {"{}", "null", R"({"title":null,"blocks":null})",
        R"({"blocks":[null,{"runs":null,"rows":[null,[null]],"widths":[null]}]})"}) {
    auto doc = decode(text);
    ASSERT_TRUE(doc) << text;
    EXPECT_EQ(doc->Title, "") << text;
  }
  auto doc = decode(R"({"blocks":[null,{"rows":[null,[null]],"widths":[null]}]})");
  // A null in an array keeps its place: two blocks, two rows, one cell in the second row, and a
  // width of 0.
  ASSERT_EQ(doc->Blocks.size(), 2u);
  EXPECT_EQ(doc->Blocks[1].Rows.size(), 2u);
  EXPECT_EQ(doc->Blocks[1].Rows[1].size(), 1u);
  EXPECT_EQ(doc->Blocks[1].Widths, std::vector<std::int64_t>{0});
}

// One wrong type at any depth refuses the document. Integers are judged by how they are written,
// so 1.0 and 1e2 fail although their values are whole, and 9223372036854775808 fails for being one
// past INT64_MAX.
TEST(DocxDocTest, WrongTypesFailTheWhole) {
  const char* cases[] = {
      "[]",
      "\"doc\"",
      R"({"title":1})",
      R"({"blocks":{}})",
      R"({"blocks":["p"]})",
      R"({"blocks":[{"t":1}]})",
      R"({"blocks":[{"space":1.5}]})",
      R"({"blocks":[{"space":1.0}]})",
      R"({"blocks":[{"space":1e2}]})",
      R"({"blocks":[{"space":"3"}]})",
      R"({"blocks":[{"height":9223372036854775808}]})",
      R"({"blocks":[{"height":-9223372036854775809}]})",
      R"({"blocks":[{"keep":1}]})",
      R"({"blocks":[{"widths":[1,"2"]}]})",
      R"({"blocks":[{"widths":[1.5]}]})",
      R"({"blocks":[{"runs":[{"size":12.5}]}]})",
      R"({"blocks":[{"runs":[{"b":"true"}]}]})",
      R"({"blocks":[{"runs":[[]]}]})",
      R"({"blocks":[{"rows":[{}]}]})",
      R"({"blocks":[{"rows":[[{"paras":[{}]}]]}]})",
      R"({"blocks":[{"rows":[[{"paras":[[{"w":"1"}]]}]]}]})",
      R"({"blocks":[{"rows":[[{"shade":5}]]}]})",
  };
  for (const char* text : cases) EXPECT_FALSE(decode(text)) << text;
  // Both ends of the 64-bit range are still accepted, so the two height cases above fail by
  // exactly one.
  EXPECT_TRUE(
      decode(R"({"blocks":[{"height":-9223372036854775808,"space":9223372036854775807}]})"));
}

// A table of millions of cells in a body of a few MiB must never be decoded whole: its block comes
// without rows, and the rows follow one at a time, each cell with its paragraphs and runs.
TEST(DocxDocTest, TableRowsComeOneAtATime) {
  auto json = JsonText::first(R"({"blocks":[{"t":"table","rows":[
    [{"shade":"aa","paras":[[{"text":"x"},{"text":"y"}],null,[]]},null],
    null,
    [{},{"paras":[[{"text":"z"}]]},{"PARAS":null}]]}]})");
  ASSERT_TRUE(json);
  // The trace writes "|" for a row, round brackets for a cell with its shade first, and square
  // brackets for a paragraph around its runs' text.
  std::string trace;
  std::size_t count = 0;
  std::size_t columns = 0;
  // Starts true so that the check below also fails if the callback never runs.
  bool rowsInBlock = true;
  ASSERT_TRUE(
      forEachBlock(json->value(), [&](const DocBlock& block, const DocRuns&, const DocRows& rows) {
        rowsInBlock = !block.Rows.empty();
        // Both numbers are read before each() is called: the row count and the column count are
        // known without visiting the rows.
        count = rows.count;
        columns = rows.columns;
        rows.each([&](const DocCells& cells) {
          trace += "|";
          cells([&](const std::string& shade, const DocParas& paras) {
            trace += "(" + shade;
            paras([&](const DocRuns& runs) {
              trace += "[";
              runs([&](const DocRun& run) { trace += run.Text; });
              trace += "]";
            });
            trace += ")";
          });
        });
      }));
  EXPECT_FALSE(rowsInBlock);
  // The null row counts. The rows hold 2, 0 and 3 cells, and columns is the widest of them.
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(columns, 3u);
  // In the first row, null and [] both give an empty paragraph and the null cell gives "()". The
  // null row leaves a bare "|". In the last row, {} and a null "PARAS" both give a cell with no
  // paragraphs.
  EXPECT_EQ(trace, "|(aa[xy][][])()||()([z])()");
}

}  // namespace
