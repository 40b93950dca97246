#include "print/docx_doc.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace {

using Item = std::string_view;  // the JSON text of one item

bool decodeRun(Item value, DocRun& run) {
  Fields f(value);
  return f.isRecord() && f.text("text", run.Text) && f.text("img", run.Img) &&
         f.integer("w", run.W) && f.integer("h", run.H) && f.boolean("b", run.B) &&
         f.text("color", run.Color) && f.integer("size", run.Size);
}

using RunTake = std::function<void(const DocRun&)>;

// The runs of one paragraph, decoded one at a time; false at one of the wrong type.
bool eachRun(Item paragraph, const RunTake& take) {
  if (jsonNull(paragraph)) return true;
  return forEachItem(paragraph, [&](Item item) {
    DocRun run;
    if (!decodeRun(item, run)) return false;
    take(run);
    return true;
  });
}

bool eachCell(Item row, const std::function<bool(Item)>& cell) {
  return jsonNull(row) || forEachItem(row, cell);
}

// Checks every row of a table, keeping nothing but how many rows there are and the most cells
// in one.
bool checkRows(const Fields& f, DocRows& rows) {
  return f.items("rows", [&](Item row) {
    ++rows.count;
    std::size_t cells = 0;
    bool ok = eachCell(row, [&](Item cell) {
      ++cells;
      Fields c(cell);
      std::string shade;
      return c.isRecord() && c.text("shade", shade) && c.items("paras", [](Item paragraph) {
        return eachRun(paragraph, [](const DocRun&) {});
      });
    });
    rows.columns = std::max(rows.columns, cells);
    return ok;
  });
}

// Reads the rows of a block already checked by checkRows again, one at a time.
void readRows(Item block, const std::function<void(const DocCells&)>& take) {
  Fields(block).items("rows", [&](Item row) {
    take([row](const auto& takeCell) {
      eachCell(row, [&](Item cell) {
        Fields c(cell);
        std::string shade;
        c.text("shade", shade);
        takeCell(shade, [c](const auto& takeParagraph) {
          c.items("paras", [&](Item paragraph) {
            takeParagraph([paragraph](const RunTake& run) { eachRun(paragraph, run); });
            return true;
          });
        });
        return true;
      });
    });
    return true;
  });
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

// Every member is checked; the runs and rows are left to be read again one at a time, and of the
// rows only their number and the most cells in one are kept.
bool decodeBlock(Item value, DocBlock& block, DocRows& rows) {
  Fields f(value);
  auto run = [&](Item item) {
    DocRun one;
    return decodeRun(item, one);
  };
  return f.isRecord() && f.text("t", block.T) && f.text("align", block.Align) &&
         f.boolean("head", block.Head) && f.integer("height", block.Height) &&
         f.text("border", block.Border) && f.integer("space", block.Space) &&
         f.boolean("keep", block.Keep) && f.boolean("center", block.Center) &&
         f.items("runs", run) && checkRows(f, rows) &&
         f.items("widths", [&](Item item) { return decodeWidth(item, block.Widths); });
}

}  // namespace

DocRows rowsOf(const std::vector<std::vector<DocCell>>& rows) {
  DocRows out{rows.size(), 0, [&rows](const auto& take) {
                for (const auto& row : rows) {
                  take([&row](const auto& takeCell) {
                    for (const DocCell& cell : row) {
                      takeCell(cell.Shade, [&cell](const auto& takeParagraph) {
                        for (const DocParagraph& runs : cell.Paras) {
                          takeParagraph([&runs](const RunTake& run) {
                            for (const DocRun& one : runs) run(one);
                          });
                        }
                      });
                    }
                  });
                }
              }};
  for (const auto& row : rows) out.columns = std::max(out.columns, row.size());
  return out;
}

bool forEachBlock(std::string_view value, const DocBlockTake& take) {
  return Fields(value).items("blocks", [&](Item item) {
    DocBlock block;
    DocRows rows;
    if (!decodeBlock(item, block, rows)) return false;
    rows.each = [item](const auto& takeRow) { readRows(item, takeRow); };
    take(
        block,
        [&](const auto& each) {
          Fields(item).items("runs", [&](Item runItem) {
            DocRun run;
            if (decodeRun(runItem, run)) each(run);
            return true;
          });
        },
        rows);
    return true;
  });
}

bool decodeDocHead(std::string_view value, Doc& doc) {
  Fields f(value);
  return f.isRecord() && f.text("title", doc.Title) && f.text("credit", doc.Credit) &&
         f.each("blocks", [](std::string_view blocks) { return blocks.starts_with('['); });
}
