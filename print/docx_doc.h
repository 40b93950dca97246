#pragma once
// A Word document as the JSON of "/api/docx" describes it. Every member is optional: absent or
// null counts as empty, zero or false.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "text/json.h"

// A piece of text with one formatting, or a picture (`Img`, a data address).
struct DocRun {
  std::string Text;
  std::string Img;
  std::int64_t W = 0;
  std::int64_t H = 0;
  bool B = false;
  std::string Color;
  std::int64_t Size = 0;
};

using DocParagraph = std::vector<DocRun>;

struct DocCell {
  std::vector<DocParagraph> Paras;
  std::string Shade;
};

struct DocBlock {
  std::string T;  // "p", "h1", "h2", "table" or "break"; anything else is left out
  std::vector<DocRun> Runs;
  std::string Align;
  std::vector<std::vector<DocCell>> Rows;
  bool Head = false;
  std::vector<std::int64_t> Widths;
  std::int64_t Height = 0;
  std::string Border;
  std::int64_t Space = 0;
  bool Keep = false;
  bool Center = false;
};

struct Doc {
  std::string Title;
  std::string Credit;
  std::vector<DocBlock> Blocks;
};

// Reads a `Doc` without its blocks from the JSON text of one value (an object or null), of which
// only the list is checked: `forEachBlock` reads them. False when a member has the wrong type.
bool decodeDocHead(std::string_view value, Doc& doc);

// Hands each run of a paragraph, in order, to `take`.
using DocRuns = std::function<void(const std::function<void(const DocRun&)>& take)>;
// Hands each paragraph of a cell, in order, to `take` as its runs.
using DocParas = std::function<void(const std::function<void(const DocRuns&)>& take)>;
// Hands each cell of a row, in order, to `take`: its shade and its paragraphs.
using DocCells =
    std::function<void(const std::function<void(const std::string& shade, const DocParas&)>& take)>;
// The rows of a table, handed to `take` one at a time with their cells one at a time, so that a
// table of millions of cells never has to be in memory as a whole. `count` and `columns` (the
// most cells in one row) are known before the first row, as the table's grid needs them.
struct DocRows {
  std::size_t count = 0;
  std::size_t columns = 0;
  std::function<void(const std::function<void(const DocCells&)>& take)> each;
};
// The rows of a list, one at a time.
DocRows rowsOf(const std::vector<std::vector<DocCell>>& rows);

// What `forEachBlock` hands over: a block, the runs that come after those in its `Runs`, and its
// rows, which stand in for its `Rows` (left empty by `forEachBlock`).
using DocBlockTake = std::function<void(const DocBlock&, const DocRuns&, const DocRows&)>;
// Hands every block of a document, in order, to `take`. Blocks, runs and rows can come one at a
// time, so that a document of millions of them never has to be in memory as a whole.
using DocBlocks = std::function<void(const DocBlockTake& take)>;

// Decodes the blocks of the `Doc` one at a time and hands each to `take`, its runs and rows one
// at a time after it; false at the first block with a member of the wrong type (the blocks
// before it have been handed over then).
bool forEachBlock(std::string_view value, const DocBlockTake& take);
