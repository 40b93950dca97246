#include "print/pdf.h"

#include <chrono>
#include <mutex>
#include <vector>

#include "platform/platform.h"
#include "print/job_request.h"
#include "print/jobs.h"
#include "print/pdf_file.h"
#include "server/identity.h"
#include "store/folders.h"
#include "store/names.h"

namespace {

constexpr const char* kNeedsEdge =
    "לשמירה כ-PDF צריך את הדפדפן Edge שמגיע עם ווינדוס. אפשר להשתמש ב\"הדפסה\" ולבחור שם "
    "\"Microsoft Print to PDF\".";

constexpr auto kDeadline = std::chrono::seconds(120);
constexpr std::uint64_t kMinBytes = 500;

// Overlapping runs would share one browser profile, whose databases then lock each other, and
// would pick the same free name. Taken before, and released after, every other lock.
std::mutex pdfRunLock;

std::vector<std::string> browserArgs(const PdfBrowser& tools, const std::string& browser,
                                     const std::string& address, const std::string& part) {
  std::vector<std::string> argv = {browser,
                                   "--headless=new",
                                   "--disable-gpu",
                                   "--no-first-run",
                                   "--no-pdf-header-footer",
                                   "--user-data-dir=" + tools.profile,
                                   "--run-all-compositor-stages-before-draw",
                                   "--virtual-time-budget=8000",
                                   "--print-to-pdf=" + part,
                                   address};
  argv.insert(argv.end(), tools.switches.begin(), tools.switches.end());
  return argv;
}

}  // namespace

Result<std::string> printPDF(const PdfBrowser& tools, const std::string& address,
                             const std::string& finalPath) {
  std::string browser = tools.find();
  if (browser.empty()) return Error{kNeedsEdge};
  std::string part = partPath(finalPath);
  // A run cut off by the program's end, or a failed rename, can leave this name behind; a browser
  // that then writes nothing must not have the old report taken for its own.
  platform::removeFile(part);
  // Neither the exit status nor a failed start tells anything: the file alone decides.
  platform::runHidden(browserArgs(tools, browser, address, part), kDeadline);
  auto size = platform::fileSize(part);
  if (!size || *size < kMinBytes) {
    platform::removeFile(part);
    return Error{kPdfFailed};
  }
  return claimName(part, finalPath);
}

ApiHandler apiPdf(PdfTools tools) {
  return [tools = std::move(tools)](const Request& request) -> ApiResult {
    auto job = readJobRequest(request, true);
    if (!job) return Error{kBadBody};
    BusyGuard busy(tools.watchdog);
    auto id = addJob(std::move(job->data), std::move(job->parts));
    if (!id) return Error{kPdfFailed};

    Result<std::string> saved = Error{kPdfFailed};
    {
      std::lock_guard run(pdfRunLock);
      std::string folder = outputDir();
      auto finalPath = freePath(folder, safeName(job->name, app().Title), ".pdf");
      if (finalPath) saved = printPDF(tools.browser, kitAddress(*id, false), *finalPath);
    }
    if (!saved) return saved.error();
    tools.openFile(*saved);
    return Answer::value(Json{{"path", *saved}});
  };
}
