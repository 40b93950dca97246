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
  ZipResult package = makeDocx(head.Title, head.Credit,
                               [&](const auto& take) { readable = forEachBlock(doc, take); });
  if (!readable) return ApiResult::error(kBadBody);
  if (!package.ok()) return ApiResult::error(kDocxFailed);
  // Created exclusively under the first free name, so two saves at once never share a file.
  auto path = writeNewFile(outputDir(), safeName(name, app().Title), ".docx", package.bytes);
  if (!path) return ApiResult::error(kDocxFailed);
  openFile(*path);
  return ApiResult::value(Json{{"path", *path}});
}

}  // namespace

ApiHandler apiDocx(OpenPath openFile) {
  return [openFile = std::move(openFile)](const Request& request) {
    std::optional<ApiResult> saved;
    // Saved while the body's text is at hand, which is only inside the decoding.
    auto error = readBody(request, [&](const Fields& f) {
      std::string name;
      Doc head;
      bool ok = f.text("name", name) && f.each("doc", [&](std::string_view doc) {
        head = Doc();
        return decodeDocHead(doc, head);
      });
      if (ok) saved = save(name, head, f.find("doc").value_or("null"), openFile);
      return ok;
    });
    if (error) return ApiResult::error(*error);
    return std::move(*saved);
  };
}
