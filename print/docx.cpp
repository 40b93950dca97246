#include "print/docx.h"

#include "app/app.h"
#include "app/openers.h"
#include "print/docx_doc.h"
#include "print/docx_package.h"
#include "store/folders.h"
#include "store/names.h"

namespace {

constexpr const char* kDocxFailed = "שמירת קובץ ה-Word לא הצליחה";

struct DocxRequest {
  std::string Name;
  Doc Document;
};

bool decodeRequest(const Fields& fields, DocxRequest& request) {
  if (!fields.text("name", request.Name)) return false;
  return fields.each("doc", [&](std::string_view doc) { return decodeDoc(doc, request.Document); });
}

}  // namespace

ApiResult apiDocx(const Request& request) {
  DocxRequest body;
  if (auto error = readBody(request, [&](const Fields& f) { return decodeRequest(f, body); })) {
    return ApiResult::error(*error);
  }
  const Doc& doc = body.Document;
  ZipResult package = makeDocx(doc.Title, doc.Credit, doc.Blocks);
  if (!package.ok()) return ApiResult::error(kDocxFailed);
  // Created exclusively under the first free name, so two saves at once never share a file.
  auto path = writeNewFile(outputDir(), safeName(body.Name, app().Title), ".docx", package.bytes);
  if (!path) return ApiResult::error(kDocxFailed);
  openFile(*path);
  return ApiResult::value(Json{{"path", *path}});
}
