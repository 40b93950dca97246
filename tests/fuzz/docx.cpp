// A Word document from any JSON: when the description decodes, the package unzips and every XML
// part of it is well-formed.
#include <libxml/parser.h>

#include <chrono>
#include <string>
#include <string_view>

#include "print/docx_doc.h"
#include "print/docx_package.h"
#include "tests/fuzz/check.h"
#include "tests/fuzz/unzip.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  auto value = JsonText::first(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!value) return 0;
  Doc doc;
  if (!decodeDocHead(value->value(), doc)) return 0;
  // As the route writes it: the blocks read one at a time from the text.
  Result<std::string> package = makeDocxAt(
      doc.Title, doc.Credit, [&](const auto& take) { forEachBlock(value->value(), take); },
      std::chrono::system_clock::time_point{});
  if (!package.ok()) return 0;
  auto entries = unzip::read(*package);
  FUZZ_CHECK(entries && !entries->empty());
  for (const auto& entry : *entries) {
    if (!entry.name.ends_with(".xml") && !entry.name.ends_with(".rels")) continue;
    xmlDocPtr parsed = xmlReadMemory(
        entry.data.data(), static_cast<int>(entry.data.size()), entry.name.c_str(), nullptr,
        XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    if (!parsed) std::fprintf(stderr, "not well-formed: %s\n", entry.name.c_str());
    FUZZ_CHECK(parsed != nullptr);
    xmlFreeDoc(parsed);
  }
  return 0;
}
