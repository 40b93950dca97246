#pragma once
// Paragraphs and runs of a Word document, for the body and its tables alike. The writers take
// whatever the JSON holds and never fail: values out of range take their defaults, and what
// cannot be written is left out.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "print/docx_doc.h"

// Word measures spacing and heights in twentieths of a point.
inline constexpr std::int64_t kTwipsPerPoint = 20;

// One paragraph. `style` may be empty; only the alignment "center" is written. Sizes and
// spacing are in points.
std::string paraXMLKeep(const std::vector<DocRun>& runs, std::string_view style,
                        std::string_view align, std::int64_t defaultSize, std::int64_t spaceAfter,
                        bool keep);

// A paragraph whose runs are written as they come: this start, runXML of each run, kParaEnd.
std::string paraStartXML(std::string_view style, std::string_view align, std::int64_t spaceAfter,
                         bool keep);
inline constexpr std::string_view kParaEnd = "</w:p>";

// One run of text, or of a picture (nothing for a picture that cannot be decoded). A picture goes
// to the picture list, so this runs only under documentLock().
std::string runXML(std::int64_t defaultSize, const DocRun& run);

// value × factor, held at the ends of the 64-bit range rather than wrapping.
std::int64_t scaledSaturating(std::int64_t value, std::int64_t factor);
