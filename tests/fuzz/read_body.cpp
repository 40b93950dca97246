// Request bodies into the request records: a record of every field kind through readBody, and the
// print request, whose data member is kept as raw bytes and must still be one whole value.
#include <cstdint>
#include <string>
#include <vector>

#include "print/job_request.h"
#include "server/api.h"
#include "tests/fuzz/check.h"
#include "text/rawjson.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
  if (size == 0) return 0;
  Request request;
  request.bodyCut = data[0] & 1;
  request.body.assign(reinterpret_cast<const char*>(data) + 1, size - 1);

  std::string text;
  std::int64_t integer = 0;
  bool flag = false;
  std::vector<std::string> texts;
  auto read = readBody(request, [&](const Fields& f) {
    return f.text("name", text) && f.integer("size", integer) && f.boolean("b", flag) &&
           f.texts("parts", texts);
  });
  if (read) {
    auto value = JsonText::first(request.body);
    FUZZ_CHECK(value && (value->value().front() == '{' || value->value() == "null"));
  }

  for (bool withName : {false, true}) {
    auto job = readJobRequest(request, withName);
    if (!job) continue;
    FUZZ_CHECK(withName || job->name.empty());
    if (job->data.empty()) continue;
    auto extent = rawjson::firstValue(job->data);
    FUZZ_CHECK(extent && extent->begin == 0 && extent->end == job->data.size());
  }
  return 0;
}
