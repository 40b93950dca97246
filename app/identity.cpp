// The constants of one build. Compiled once per executable, so that a build of another version or
// site address shares everything else.
#include "app/app.h"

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

const Limits& limits() {
  using std::chrono::milliseconds;
#ifdef PLIM_SHORT_LIMITS
  // tests/e2e/lib/harness.mjs (SHORT) holds the same figures.
  static const Limits shortened{milliseconds(250),
                                milliseconds(5000),
                                milliseconds(1000),
                                milliseconds(25),
                                {milliseconds(2000), milliseconds(3000), milliseconds(3000)}};
  return shortened;
#else
  static const Limits real{milliseconds(5000),
                           milliseconds(45000),
                           milliseconds(3000),
                           milliseconds(250),
                           {milliseconds(10000), milliseconds(60000), milliseconds(60000)}};
  return real;
#endif
}
