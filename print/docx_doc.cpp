#include "print/docx_doc.h"

#include <functional>
#include <string_view>

namespace {

// Calls `each` for every item of the array member `name`; an absent or null member has none.
bool eachItem(const Fields& fields, std::string_view name,
              const std::function<bool(const Json&)>& each) {
  const Json* list = fields.find(name);
  if (!list) return true;
  if (!list->is_array()) return false;
  for (const Json& item : *list) {
    if (!each(item)) return false;
  }
  return true;
}

// An array whose items are themselves arrays (or null, which is an empty one).
template <typename T>
bool decodeList(const Json& value, std::vector<T>& out,
                const std::function<bool(const Json&, T&)>& decodeItem) {
  if (value.is_null()) return true;
  if (!value.is_array()) return false;
  for (const Json& item : value) {
    if (!decodeItem(item, out.emplace_back())) return false;
  }
  return true;
}

bool decodeRun(const Json& value, DocRun& run) {
  Fields f(value);
  return f.isRecord() && f.text("text", run.Text) && f.text("img", run.Img) &&
         f.integer("w", run.W) && f.integer("h", run.H) && f.boolean("b", run.B) &&
         f.text("color", run.Color) && f.integer("size", run.Size);
}

bool decodeParagraph(const Json& value, DocParagraph& runs) {
  return decodeList<DocRun>(value, runs, decodeRun);
}

bool decodeCell(const Json& value, DocCell& cell) {
  Fields f(value);
  return f.isRecord() && f.text("shade", cell.Shade) && eachItem(f, "paras", [&](const Json& item) {
           return decodeParagraph(item, cell.Paras.emplace_back());
         });
}

bool decodeRow(const Json& value, std::vector<DocCell>& cells) {
  return decodeList<DocCell>(value, cells, decodeCell);
}

bool decodeWidth(const Json& item, std::vector<std::int64_t>& widths) {
  if (item.is_null()) {
    widths.push_back(0);
    return true;
  }
  auto n = asInteger(item);
  if (n) widths.push_back(*n);
  return n.has_value();
}

bool decodeBlock(const Json& value, DocBlock& block) {
  Fields f(value);
  return f.isRecord() && f.text("t", block.T) && f.text("align", block.Align) &&
         f.boolean("head", block.Head) && f.integer("height", block.Height) &&
         f.text("border", block.Border) && f.integer("space", block.Space) &&
         f.boolean("keep", block.Keep) && f.boolean("center", block.Center) &&
         eachItem(f, "runs",
                  [&](const Json& item) { return decodeRun(item, block.Runs.emplace_back()); }) &&
         eachItem(f, "rows",
                  [&](const Json& item) { return decodeRow(item, block.Rows.emplace_back()); }) &&
         eachItem(f, "widths", [&](const Json& item) { return decodeWidth(item, block.Widths); });
}

}  // namespace

bool decodeDoc(const Json& value, Doc& doc) {
  Fields f(value);
  return f.isRecord() && f.text("title", doc.Title) && f.text("credit", doc.Credit) &&
         eachItem(f, "blocks",
                  [&](const Json& item) { return decodeBlock(item, doc.Blocks.emplace_back()); });
}
