/*
 * Builds the table that maps each path to its handler and wraps it in the guard. Handlers that
 * open windows or files are given their openers here, so the features do not choose them. Print
 * and customer windows start on the task threads, while requests that pass the guard report to the
 * watchdog through a callback.
 */
#include "app/routes.h"

#include "app/customer.h"
#include "app/open_routes.h"
#include "app/openers.h"
#include "app/tasks.h"
#include "app/watch.h"
#include "platform/platform.h"
#include "print/docx.h"
#include "print/jobs.h"
#include "print/pdf.h"
#include "server/envelope.h"
#include "server/identity.h"
#include "server/page.h"
#include "site/news_cache.h"
#include "store/archive.h"
#include "store/data.h"
#include "store/prefs.h"
#include "store/user_files.h"

namespace {

ApiResult ping(const Request&) { return Answer::nothing(); }

// The version check and the maker's announcements.
ApiResult apiNews(const Request&) {
  News news = fetchNews();
  // Filtered on every call, not in the cache: an announcement closed a moment ago must go now.
  Prefs prefs = loadPrefs();
  return Answer::value(newsJson(withoutSeen(std::move(news), prefs.Seen)));
}

// Runs once, while the table is built, so the profile path and switches are fixed from then on.
// The browser is passed as the function edgePath, not as a path already found. The "print" profile
// is separate from the "window" one that openApp uses, so a PDF run does not share a profile with
// an open window.
PdfTools pdfTools() {
  PdfBrowser browser{edgePath, platform::joinPath(localDir(), "print"), {}};
  addRootSwitches(browser.switches);
  return {std::move(browser), openFile, watchdog()};
}

void openPrintWindow(const std::string& address) {
  // The address is captured by value because the task runs after this function has returned.
  runLater([address] { openApp(address, 1000, 800, true); });
}
void openCustomerWindow(const std::string& address) {
  runLater([address] { openApp(address, 1024, 768, true); });
}

}  // namespace

RootHandler handler(std::function<void()> quit) {
  // Filled once and sent unchanged for every "/" request, so PageHTML must be set before this
  // runs; main does so before run().
  std::string registerPage = fillPage(app().PageHTML, std::nullopt, std::nullopt);
  RouteTable r;
  r["/"] = Route::page([registerPage](const Request& req) {
    if (req.path == "/") return sendPage(registerPage);
    return plainText(404, "404 page not found");
  });
  r["/kit"] = Route::page(serveKit);
  r["/customer"] = Route::page(serveCustomer);
  r["/api/ping"] = Route::api(ping);
  r["/api/state"] = Route::api(apiState);
  r["/api/accept"] = Route::api(apiAccept);
  r["/api/draft"] = Route::document(apiDraft);
  r["/api/data"] = Route::document(apiData);
  r["/api/backupfile"] = Route::document(apiBackupFile(selectInFolder));
  r["/api/csv"] = Route::api(apiCsv(openFile));
  r["/api/backups"] = Route::api(apiBackups);
  r["/api/backupread"] = Route::api(apiBackupRead);
  r["/api/print"] = Route::api(apiPrint(openPrintWindow));
  r["/api/customer"] = Route::api(apiCustomer(openCustomerWindow));
  r["/api/pdf"] = Route::api(apiPdf(pdfTools()), kPdfFailed);
  r["/api/docx"] = Route::api(apiDocx(openFile), kDocxFailed);
  r["/api/folder"] = Route::api(apiFolder);
  r["/api/link"] = Route::api(apiLink);
  r["/api/news"] = Route::api(apiNews);
  r["/api/adseen"] = Route::api(apiAdSeen);
  r["/api/archives"] = Route::api(apiArchives);
  r["/api/archiveread"] = Route::api(apiArchiveRead);
  r["/api/archivewrite"] = Route::document(apiArchiveWrite);
  r["/api/archivefolder"] = Route::api(apiArchiveFolder);
  r["/api/quit"] = Route::api(apiQuit(std::move(quit)));
  r["/gosite"] = Route::page([](const Request& req) {
    // This is a page route that acts on a plain request, so one coming from another site must be
    // refused before goSite runs. The 204 leaves the browser on its current page.
    if (fromAnotherSite(req)) return plainText(403, "forbidden");
    goSite();
    return emptyReply(204);
  });
  // Does nothing itself; keeping the program alive is the work of the callback below.
  r["/alive"] = Route::page([](const Request&) { return emptyReply(204); });
  // The idle time counted from the last such call is 45 seconds in a normal build and 5 in a
  // short-limits one.
  return guardRoutes(std::move(r), [] { watchdog().seen(); });
}
