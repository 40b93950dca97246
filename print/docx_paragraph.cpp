/*
 * Builds paragraph XML by joining strings: the start tag with its properties, then the runs in
 * order, then the end tag. paraXMLKeep does this in one call when all the runs are at hand, while
 * writeTable calls the same pieces itself to pass them on one by one. A run with a picture goes to
 * picXML, which appends to a shared list, so the order of runXML calls also sets the picture
 * numbers.
 */
#include "print/docx_paragraph.h"

#include <limits>

#include "print/docx_picture.h"
#include "print/docx_text.h"

namespace {

constexpr std::int64_t kMaxRunSize = 96;

std::string attr(std::string_view name, std::int64_t value) {
  std::string out = " ";
  out += name;
  out += "=\"";
  out += std::to_string(value);
  out += '"';
  return out;
}

// A raw line feed would show as a space in Word, so the text is cut there: "a\n\nb" gives a,
// break, an empty text, break, b. Empty text still gives one empty element.
void appendTexts(std::string& xml, std::string_view text) {
  for (std::size_t start = 0;;) {
    std::size_t end = text.find('\n', start);
    xml += "<w:t xml:space=\"preserve\">";
    appendXmlText(xml, text.substr(start, end == std::string_view::npos ? end : end - start));
    xml += "</w:t>";
    if (end == std::string_view::npos) return;
    xml += "<w:br/>";
    start = end + 1;
  }
}

}  // namespace

std::int64_t scaledSaturating(std::int64_t value, std::int64_t factor) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // Dividing first keeps the check itself from overflowing. `factor` must be above zero: with 20,
  // any value over kMax / 20 returns kMax.
  if (value > kMax / factor) return kMax;
  if (value < kMin / factor) return kMin;
  return value * factor;
}

std::string paraXMLKeep(const std::vector<DocRun>& runs, std::string_view style,
                        std::string_view align, std::int64_t defaultSize, std::int64_t spaceAfter,
                        bool keep) {
  std::string xml = paraStartXML(style, align, spaceAfter, keep);
  for (const DocRun& run : runs) xml += runXML(defaultSize, run);
  xml += kParaEnd;
  return xml;
}

std::string paraStartXML(std::string_view style, std::string_view align, std::int64_t spaceAfter,
                         bool keep) {
  std::string xml = "<w:p><w:pPr>";
  if (!style.empty()) xml += "<w:pStyle w:val=\"" + std::string(style) + "\"/>";
  // The schema fixes the order of these properties: style, keepNext, bidi, spacing, jc.
  if (keep) xml += "<w:keepNext/>";
  xml += "<w:bidi/>";
  xml += "<w:spacing w:before=\"0\"" +
         attr("w:after", scaledSaturating(spaceAfter, kTwipsPerPoint)) + "/>";
  if (align == "center") xml += "<w:jc w:val=\"center\"/>";
  xml += "</w:pPr>";
  return xml;
}

std::string runXML(std::int64_t defaultSize, const DocRun& run) {
  if (!run.Img.empty()) return picXML(run);
  // 1 and 96 are accepted, 0 and 97 take the default, which is not checked itself.
  std::int64_t size = run.Size >= 1 && run.Size <= kMaxRunSize ? run.Size : defaultSize;
  std::string xml = "<w:r><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:cs=\"Arial\"/>";
  if (run.B) xml += "<w:b/><w:bCs/>";
  if (isHexColor(run.Color)) xml += "<w:color w:val=\"" + run.Color + "\"/>";
  // Word counts font sizes in half points, so 11 is written as 22; szCs is the size used for
  // right-to-left text.
  xml += "<w:sz" + attr("w:val", size * 2) + "/><w:szCs" + attr("w:val", size * 2) + "/>";
  xml += "<w:rtl/></w:rPr>";
  appendTexts(xml, run.Text);
  xml += "</w:r>";
  return xml;
}
