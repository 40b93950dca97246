// The constants of one build. Compiled once per executable, so that a build of another version or
// site address shares everything else.
#include "server/identity.h"

#ifndef PLIM_VERSION
#error "PLIM_VERSION is set by the build"
#endif

App& appForStartup() {
  static App record{"DralenPlim", "plim", "Tavrelo", PLIM_VERSION, 47938, "Tavrelo",
                    ".plim",      {},     {},        {},           {},    {}};
  return record;
}

const App& app() { return appForStartup(); }

const std::string& siteURL() {
  static const std::string url = PLIM_SITE_URL;
  return url;
}
