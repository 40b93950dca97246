/*
 * Turns a run's data address into picture bytes and the drawing that shows them. picXML appends
 * the bytes to the shared list and names the drawing's target "img" plus the new position; picRels
 * later walks the same list to write relationships with those ids. It therefore has to run after
 * the last picXML call of the document and under the same hold of the lock. Neither function
 * empties the list, so numbering starts at 1 only when the list was empty before the body was
 * written.
 */
#include "print/docx_picture.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "text/base64.h"

namespace {

// A point is 1/72 inch and an inch is 914400 EMU, so the default width of 80 points is written as
// 1016000.
constexpr std::int64_t kEmuPerPoint = 12700;
constexpr std::int64_t kDefaultWidth = 80;

// `base64` points into the string that was parsed, so it is valid only while that string lives.
struct DataAddress {
  std::string_view ext;
  std::string_view base64;
};

// "data:image/(png|jpeg);base64," and at least one more character, none of them a line feed.
std::optional<DataAddress> parseDataAddress(std::string_view img) {
  static constexpr std::pair<std::string_view, std::string_view> kKinds[] = {
      {"data:image/png;base64,", "png"}, {"data:image/jpeg;base64,", "jpg"}};
  for (const auto& [prefix, ext] : kKinds) {
    // The match is exact, so "image/PNG" and "image/jpg" are refused.
    if (!img.starts_with(prefix)) continue;
    std::string_view rest = img.substr(prefix.size());
    if (rest.empty() || rest.find('\n') != std::string_view::npos) return std::nullopt;
    return DataAddress{ext, rest};
  }
  return std::nullopt;
}

std::int64_t inRange(std::int64_t value, std::int64_t high, std::int64_t otherwise) {
  return value >= 1 && value <= high ? value : otherwise;
}

}  // namespace

std::vector<DocPic>& pictureList() {
  static std::vector<DocPic> list;
  return list;
}

std::mutex& documentLock() {
  static std::mutex lock;
  return lock;
}

std::string picXML(const DocRun& run) {
  auto address = parseDataAddress(run.Img);
  if (!address) return {};
  auto data = decodeBase64(address->base64);
  // Every refusal returns before the list grows, so a bad picture takes no number and leaves no
  // gap.
  if (!data || data->empty()) return {};
  auto& list = pictureList();
  list.push_back({std::string(address->ext), std::move(*data)});
  const std::string n = std::to_string(list.size());
  // A width outside 1 to 500 becomes 80, and a height outside 1 to 700 takes the width already
  // settled: 600 × 0 gives 80 × 80, and 200 × 900 gives 200 × 200.
  const std::int64_t w = inRange(run.W, 500, kDefaultWidth);
  const std::int64_t h = inRange(run.H, 700, w);
  const std::string cx = std::to_string(w * kEmuPerPoint);
  const std::string cy = std::to_string(h * kEmuPerPoint);

  std::string xml;
  xml += "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">";
  xml += "<wp:extent cx=\"" + cx + "\" cy=\"" + cy + "\"/>";
  xml += "<wp:docPr id=\"" + n + "\" name=\"Picture " + n + "\"/>";
  xml += "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">";
  xml += "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">";
  xml += "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">";
  xml += "<pic:nvPicPr><pic:cNvPr id=\"" + n + "\" name=\"pic" + n + "." +
         std::string(address->ext) + "\"/><pic:cNvPicPr/></pic:nvPicPr>";
  xml += "<pic:blipFill><a:blip r:embed=\"img" + n +
         "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>";
  // The shape repeats the size of the inline extent, so both must come from the same cx and cy.
  xml += "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"" + cx + "\" cy=\"" + cy +
         "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr>";
  xml += "</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
  return xml;
}

std::string picRels() {
  std::string lines;
  const auto& list = pictureList();
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    // Id and file extension must agree with what picXML wrote for this position, or the drawing
    // points at nothing.
    lines += "<Relationship Id=\"img" + n +
             "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
             "image\" Target=\"media/pic" +
             n + "." + list[i].ext + "\"/>\n";
  }
  return lines;
}
