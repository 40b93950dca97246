#include "print/docx.h"

#include "print/docx_doc.h"
#include "print/docx_package.h"
#include "server/identity.h"
#include "store/folders.h"
#include "store/names.h"

namespace {

ApiResult save(const std::string& name, const Doc& head, std::string_view doc,
               const OpenPath& openFile) {
  // The blocks are read from the body's text one at a time as the package is written; one of the
  // wrong type makes the body unreadable, and the package is dropped.
  bool readable = true;
  Result<std::string> package = makeDocx(
      head.Title, head.Credit, [&](const auto& take) { readable = forEachBlock(doc, take); });
  if (!readable) return Error{kBadBody};
  if (!package) return Error{kDocxFailed};
  // Created exclusively under the first free name, so two saves at once never share a file.
  auto path = writeNewFile(outputDir(), safeName(name, app().Title), ".docx", *package);
  if (!path) return Error{kDocxFailed};
  openFile(*path);
  return Answer::value(Json{{"path", *path}});
}

}  // namespace

ApiHandler apiDocx(OpenPath openFile) {
  return [openFile = std::move(openFile)](const Request& request) -> ApiResult {
    std::optional<ApiResult> saved;
    // Saved while the body's text is at hand, which is only inside the decoding.
    auto read = readBody(request, [&](const Fields& f) {
      std::string name;
      Doc head;
      std::string_view docText = "null";
      bool ok = f.text("name", name) && f.each("doc", [&](std::string_view doc) {
        head = Doc();
        docText = doc;
        return decodeDocHead(doc, head);
      });
      if (ok) saved = save(name, head, docText, openFile);
      return ok;
    });
    if (!read) return read.error();
    return std::move(*saved);
  };
}
