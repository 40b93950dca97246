#include "print/docx_doc.h"

#include <functional>
#include <string_view>

namespace {

using Item = std::string_view;  // the JSON text of one item

// An array whose items are themselves arrays (or null, which is an empty one).
template <typename T>
bool decodeList(Item value, std::vector<T>& out, const std::function<bool(Item, T&)>& decodeItem) {
  if (jsonNull(value)) return true;
  return forEachItem(value, [&](Item item) { return decodeItem(item, out.emplace_back()); });
}

bool decodeRun(Item value, DocRun& run) {
  Fields f(value);
  return f.isRecord() && f.text("text", run.Text) && f.text("img", run.Img) &&
         f.integer("w", run.W) && f.integer("h", run.H) && f.boolean("b", run.B) &&
         f.text("color", run.Color) && f.integer("size", run.Size);
}

bool decodeParagraph(Item value, DocParagraph& runs) {
  return decodeList<DocRun>(value, runs, decodeRun);
}

bool decodeCell(Item value, DocCell& cell) {
  Fields f(value);
  return f.isRecord() && f.text("shade", cell.Shade) && f.items("paras", [&](Item item) {
    return decodeParagraph(item, cell.Paras.emplace_back());
  });
}

bool decodeRow(Item value, std::vector<DocCell>& cells) {
  return decodeList<DocCell>(value, cells, decodeCell);
}

bool decodeWidth(Item item, std::vector<std::int64_t>& widths) {
  if (jsonNull(item)) {
    widths.push_back(0);
    return true;
  }
  auto n = jsonInteger(item);
  if (n) widths.push_back(*n);
  return n.has_value();
}

// Every member is checked; the runs are kept only `withRuns`.
bool decodeBlock(Item value, DocBlock& block, bool withRuns) {
  Fields f(value);
  auto run = [&](Item item) {
    DocRun one;
    if (!decodeRun(item, one)) return false;
    if (withRuns) block.Runs.push_back(std::move(one));
    return true;
  };
  return f.isRecord() && f.text("t", block.T) && f.text("align", block.Align) &&
         f.boolean("head", block.Head) && f.integer("height", block.Height) &&
         f.text("border", block.Border) && f.integer("space", block.Space) &&
         f.boolean("keep", block.Keep) && f.boolean("center", block.Center) &&
         f.items("runs", run) &&
         f.items("rows", [&](Item item) { return decodeRow(item, block.Rows.emplace_back()); }) &&
         f.items("widths", [&](Item item) { return decodeWidth(item, block.Widths); });
}

}  // namespace

bool forEachBlock(std::string_view value,
                  const std::function<void(const DocBlock&, const DocRuns&)>& take) {
  return Fields(value).items("blocks", [&](Item item) {
    DocBlock block;
    if (!decodeBlock(item, block, false)) return false;
    take(block, [&](const auto& each) {
      Fields(item).items("runs", [&](Item runItem) {
        DocRun run;
        if (decodeRun(runItem, run)) each(run);
        return true;
      });
    });
    return true;
  });
}

bool decodeDocHead(std::string_view value, Doc& doc) {
  Fields f(value);
  return f.isRecord() && f.text("title", doc.Title) && f.text("credit", doc.Credit) &&
         f.items("blocks", [](Item) { return true; });
}

bool decodeDoc(std::string_view value, Doc& doc) {
  return decodeDocHead(value, doc) &&
         forEachBlock(value, [&](const DocBlock& block, const DocRuns& runs) {
           doc.Blocks.push_back(block);
           runs([&](const DocRun& run) { doc.Blocks.back().Runs.push_back(run); });
         });
}
