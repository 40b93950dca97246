/*
 * Builds the parts of a Word package and zips them into one string. makeDocxAt does the work under
 * a lock: it empties the shared picture list, writes the body, which fills that list, and only
 * then writes the relationships and media entries that depend on it. The body is compressed piece
 * by piece as its blocks arrive, while the small parts are constants or plain strings. The other
 * entry points supply the current time or turn a list of blocks into the function that hands them
 * over one by one.
 */
#include "print/docx_package.h"

#include <cstdio>
#include <mutex>
#include <string_view>

#include "print/docx_body.h"
#include "print/docx_paragraph.h"
#include "print/docx_picture.h"
#include "print/docx_table.h"
#include "print/docx_text.h"
#include "server/identity.h"

namespace {

constexpr std::string_view kMaker = "Dralen";
constexpr std::string_view kCreditColor = "7A7A86";
// In points, for the footer's run and its paragraph alike.
constexpr std::int64_t kCreditSize = 9;

// Every part starts with this declaration and its line feed.
#define XML_DECLARATION "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"

// A part gets its type from its extension or from an override by name. Pictures rely on the png
// and jpg defaults, so another extension in the picture list would need its own line here, and a
// new XML part usually its own override.
constexpr std::string_view kContentTypes = XML_DECLARATION
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>\n"
    "<Default Extension=\"png\" ContentType=\"image/png\"/>\n"
    "<Default Extension=\"jpg\" ContentType=\"image/jpeg\"/>\n"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>\n"
    "<Override PartName=\"/word/styles.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>\n"
    "<Override PartName=\"/word/footer1.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\"/>\n"
    "<Override PartName=\"/docProps/core.xml\" "
    "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>\n"
    "</Types>";

// A reader finds the main document and the properties through these targets, so they must agree
// with the entry names in makeDocxAt.
constexpr std::string_view kPackageRels = XML_DECLARATION
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/>\n"
    "<Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
    "core-properties\" Target=\"docProps/core.xml\"/>\n"
    "</Relationships>";

// The picture relationships follow, then the end tag.
constexpr std::string_view kDocumentRelsStart = XML_DECLARATION
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
    "<Relationship Id=\"rStyles\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
    "Target=\"styles.xml\"/>\n"
    "<Relationship Id=\"rFoot\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/footer\" "
    "Target=\"footer1.xml\"/>\n";
constexpr std::string_view kDocumentRelsEnd = "</Relationships>";

// The prefixes are declared once for the fragments that follow; the footer reference at the end
// needs r, for example.
constexpr std::string_view kDocumentStart = XML_DECLARATION
    "<w:document"
    " xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\">"
    "<w:body>";

// An upright A4 page, margins of about 15 mm, the section right to left.
constexpr std::string_view kDocumentEnd =
    "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rFoot\"/>"
    "<w:pgSz w:w=\"11906\" w:h=\"16838\"/>"
    "<w:pgMar w:top=\"850\" w:right=\"850\" w:bottom=\"850\" w:left=\"850\" w:header=\"400\""
    " w:footer=\"400\" w:gutter=\"0\"/>"
    "<w:bidi/></w:sectPr></w:body></w:document>";

constexpr std::string_view kStyles = XML_DECLARATION
    "<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">\n"
    "<w:docDefaults>"
    "<w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Arial\" w:hAnsi=\"Arial\" w:cs=\"Arial\"/>"
    "<w:sz w:val=\"24\"/><w:szCs w:val=\"24\"/><w:lang w:val=\"he-IL\" w:bidi=\"he-IL\"/>"
    "</w:rPr></w:rPrDefault>"
    "<w:pPrDefault><w:pPr><w:bidi/><w:spacing w:after=\"120\" w:line=\"276\" w:lineRule=\"auto\"/>"
    "</w:pPr></w:pPrDefault>"
    "</w:docDefaults>\n"
    "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\">"
    "<w:name w:val=\"Normal\"/><w:pPr><w:bidi/></w:pPr>"
    "</w:style>\n"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading1\">"
    "<w:name w:val=\"heading 1\"/><w:basedOn w:val=\"Normal\"/><w:next "
    "w:val=\"Normal\"/><w:qFormat/>"
    "<w:pPr><w:keepNext/><w:bidi/><w:outlineLvl w:val=\"0\"/></w:pPr>"
    "<w:rPr><w:b/><w:bCs/><w:sz w:val=\"44\"/><w:szCs w:val=\"44\"/></w:rPr>"
    "</w:style>\n"
    "<w:style w:type=\"paragraph\" w:styleId=\"Heading2\">"
    "<w:name w:val=\"heading 2\"/><w:basedOn w:val=\"Normal\"/><w:next "
    "w:val=\"Normal\"/><w:qFormat/>"
    "<w:pPr><w:keepNext/><w:bidi/><w:spacing w:before=\"200\"/><w:outlineLvl w:val=\"1\"/></w:pPr>"
    "<w:rPr><w:b/><w:bCs/><w:sz w:val=\"30\"/><w:szCs w:val=\"30\"/></w:rPr>"
    "</w:style>\n"
    "</w:styles>";

constexpr std::string_view kFooterStart = XML_DECLARATION
    "<w:ftr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">";
constexpr std::string_view kFooterEnd = "</w:ftr>";

constexpr std::string_view kCoreStart = XML_DECLARATION
    "<cp:coreProperties"
    " xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\""
    " xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
    " xmlns:dcterms=\"http://purl.org/dc/terms/\""
    " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n";
constexpr std::string_view kCoreEnd = "</cp:coreProperties>";

#undef XML_DECLARATION

// The stamp goes in as it is, so it must already be in the W3CDTF form that utcStamp gives. It
// serves as both dates, since the document is written anew each time.
std::string coreXML(const std::string& title, const std::string& stamp) {
  const std::string creator = app().Title + " \u00B7 " + std::string(kMaker);
  std::string xml(kCoreStart);
  xml += "<dc:title>" + xmlText(title) + "</dc:title>";
  xml += "<dc:creator>" + xmlText(creator) + "</dc:creator>\n";
  xml += "<dcterms:created xsi:type=\"dcterms:W3CDTF\">" + stamp + "</dcterms:created>";
  xml += "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">" + stamp + "</dcterms:modified>\n";
  xml += kCoreEnd;
  return xml;
}

// An empty credit still yields a footer part, because the section and the relationships refer to
// it regardless.
std::string footerXML(const std::string& credit) {
  DocRun run;
  run.Text = credit;
  run.Color = kCreditColor;
  run.Size = kCreditSize;
  return std::string(kFooterStart) + paraXMLKeep({run}, "", "center", kCreditSize, 0, false) +
         std::string(kFooterEnd);
}

// Compressed as it is written: the body's XML can be many times the size of its JSON (an empty
// run is 3 bytes of JSON and some 150 of XML), and only its compressed form is kept.
std::optional<PackedData> documentXML(const DocBlocks& blocks) {
  Deflater xml;
  xml.write(kDocumentStart);
  blocks([&](const DocBlock& block, const DocRuns& more, const DocRows& rows) {
    // Rows come from the separate argument, as forEachBlock leaves block.Rows empty; blockXML,
    // which sees only the block, would find none.
    if (block.T == "table") {
      return writeTable(block, rows, [&](std::string_view piece) { xml.write(piece); });
    }
    auto paragraph = paragraphStyle(block);
    // Page breaks end up here, and so do unknown kinds, which add nothing.
    if (!paragraph) return xml.write(blockXML(block));
    // Start, runs and end are written apart, so a paragraph with very many runs is never held
    // whole.
    xml.write(paraStartXML(paragraph->style, block.Align, paragraph->space, paragraph->keep));
    // Runs may sit in the block or come through more. forEachBlock uses only the second way and
    // eachOf only the first, so no run is written twice.
    for (const DocRun& run : block.Runs) xml.write(runXML(paragraph->size, run));
    more([&](const DocRun& run) { xml.write(runXML(paragraph->size, run)); });
    xml.write(kParaEnd);
  });
  xml.write(kDocumentEnd);
  return xml.finish();
}

}  // namespace

// Splits the time into a calendar day and the time within it. 90061 seconds after the epoch are
// one day and 3661 seconds, which gives 1970-01-02T01:01:01Z. Rounding down rather than towards
// zero keeps the time of day from going negative before 1970.
std::string utcStamp(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  const auto seconds = floor<std::chrono::seconds>(time);
  const auto day = floor<days>(seconds);
  const year_month_day date{day};
  const hh_mm_ss clock{seconds - day};
  // A stamp with a four-digit year takes 20 characters and the terminator.
  char text[32];
  std::snprintf(text, sizeof text,
                "%04d-%02u-%02u"
                "T%02d:%02d:%02dZ",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
                static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

Result<std::string> makeDocxAt(const std::string& title, const std::string& credit,
                               const DocBlocks& blocks, std::chrono::system_clock::time_point now) {
  // Held until the archive is built, since another document would clear the picture list while
  // this one still reads it. The mutex is not recursive, so blocks must not call back into
  // makeDocx.
  std::lock_guard<std::mutex> hold(documentLock());
  auto& pictures = pictureList();
  // Pictures left from an earlier document would otherwise get relationships and media entries in
  // this one.
  pictures.clear();
  // Blocks that stop early go unnoticed here: the package is finished with what arrived, and the
  // caller has to know that and drop it.
  const std::optional<PackedData> document = documentXML(blocks);
  if (!document) return Error{"zip: deflate failed for word/document.xml"};
  const std::string footer = footerXML(credit);
  const std::string core = coreXML(title, utcStamp(now));
  const std::string documentRels =
      std::string(kDocumentRelsStart) + picRels() + std::string(kDocumentRelsEnd);

  // The body's entry has no plain text but points to the data already compressed, so document must
  // live until zipArchive returns.
  std::vector<ZipEntry> entries = {{"[Content_Types].xml", kContentTypes},
                                   {"_rels/.rels", kPackageRels},
                                   {"word/_rels/document.xml.rels", documentRels},
                                   {"word/document.xml", {}, &*document},
                                   {"word/styles.xml", kStyles},
                                   {"word/footer1.xml", footer},
                                   {"docProps/core.xml", core}};
  // Numbers start at 1: a jpg at index 0 becomes word/media/pic1.jpg. Names and order have to
  // agree with the targets from picRels.
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    entries.push_back(
        {"word/media/pic" + std::to_string(i + 1) + "." + pictures[i].ext, pictures[i].data});
  }
  return zipArchive(entries);
}

Result<std::string> makeDocx(const std::string& title, const std::string& credit,
                             const DocBlocks& blocks) {
  // The time reaches nothing but the two dates in docProps/core.xml.
  return makeDocxAt(title, credit, blocks, std::chrono::system_clock::now());
}

// The returned function keeps a reference, so the list must outlive it and a temporary must not be
// passed. The runs are already in each block, hence the empty second argument.
DocBlocks eachOf(const std::vector<DocBlock>& blocks) {
  return [&blocks](const auto& take) {
    for (const DocBlock& block : blocks)
      take(
          block, [](const auto&) {}, rowsOf(block.Rows));
  };
}

Result<std::string> makeDocx(const std::string& title, const std::string& credit,
                             const std::vector<DocBlock>& blocks) {
  // The reference inside eachOf holds here, because the list outlives the whole call.
  return makeDocx(title, credit, eachOf(blocks));
}
