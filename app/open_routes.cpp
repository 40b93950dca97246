/*
 * Passes folders, links and the site address to the system's openers; the handlers reply without
 * learning whether anything opened. Quitting is left to a delayed task.
 */
#include "app/open_routes.h"

#include <chrono>

#include "app/openers.h"
#include "app/tasks.h"
#include "platform/platform.h"
#include "server/identity.h"
#include "site/link.h"
#include "store/archive.h"
#include "store/folders.h"

namespace {
constexpr const char* kBadLink = "קישור לא תקין";
}

ApiResult apiFolder(const Request&) {
  openFile(outputDir());
  return Answer::nothing();
}

ApiResult apiArchiveFolder(const Request&) {
  std::string dir = archiveDir();
  platform::makeDirs(dir);  // a button that opens nothing would look broken
  openFile(dir);
  return Answer::nothing();
}

ApiResult apiLink(const Request& request) {
  struct {
    std::string URL;
  } link;
  if (auto read = readBody(request, [&](const Fields& f) { return f.text("url", link.URL); });
      !read)
    return read.error();
  // Must come before the opening: openBrowser and openFile end in the same shell call, so
  // unchecked text could open a local file.
  if (!isHttpsLink(link.URL)) return Error{kBadLink};
  openBrowser(link.URL);
  return Answer::nothing();
}

void goSite() { openBrowser(siteURL()); }

ApiHandler apiQuit(std::function<void()> quit) {
  return [quit = std::move(quit)](const Request&) {
    // The delay gives the reply time to leave before the process ends.
    runLater(quit, std::chrono::milliseconds(300));
    return Answer::nothing();
  };
}
