// xmlText: whatever the bytes, the result stands as character data and as an attribute value in
// a document that an XML parser reads, and plain text comes back unchanged.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>
#include <string_view>

#include "print/docx_text.h"
#include "tests/fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string escaped = xmlText(text);
  std::string doc = "<t a=\"" + escaped + "\">" + escaped + "</t>";
  xmlDocPtr parsed =
      xmlReadMemory(doc.data(), static_cast<int>(doc.size()), "t.xml", "UTF-8",
                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
  FUZZ_CHECK(parsed != nullptr);
  bool plain = true;
  for (char c : text) plain = plain && c >= 0x20 && c < 0x7F;
  if (plain) {
    xmlChar* content = xmlNodeGetContent(xmlDocGetRootElement(parsed));
    xmlChar* attr = xmlGetProp(xmlDocGetRootElement(parsed), BAD_CAST "a");
    FUZZ_CHECK(text == reinterpret_cast<const char*>(content));
    FUZZ_CHECK(text == reinterpret_cast<const char*>(attr));
    xmlFree(content);
    xmlFree(attr);
  }
  xmlFreeDoc(parsed);
  return 0;
}
