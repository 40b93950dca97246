#pragma once
// A Word document as the JSON of "/api/docx" describes it. Every member is optional: absent or
// null counts as empty, zero or false.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "server/json.h"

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

// Reads a `Doc` from the JSON text of one value (an object or null); false when a member has the
// wrong type.
bool decodeDoc(std::string_view value, Doc& doc);
// The same without its blocks, of which only the list is checked: `forEachBlock` reads them.
bool decodeDocHead(std::string_view value, Doc& doc);

// Hands each run of a paragraph, in order, to `take`.
using DocRuns = std::function<void(const std::function<void(const DocRun&)>& take)>;
// Hands every block of a document, in order, to `take`: a block, and the runs that come after
// those in its `Runs`. Blocks and runs can come one at a time, so that a document of millions of
// them never has to be in memory as a whole.
using DocBlocks =
    std::function<void(const std::function<void(const DocBlock&, const DocRuns&)>& take)>;

// Decodes the blocks of the `Doc` one at a time and hands each to `take`, its runs one at a time
// after it; false at the first block with a member of the wrong type (the blocks before it have
// been handed over then).
bool forEachBlock(std::string_view value,
                  const std::function<void(const DocBlock&, const DocRuns&)>& take);
