// The time limits of one build, compiled once per executable like its identity.
#include "app/limits.h"

using namespace std::chrono_literals;

const Limits& limits() {
#ifdef PLIM_SHORT_LIMITS
  // tests/e2e/lib/harness.mjs (SHORT) reads these figures from here: `.name = <n>ms` or `<n>s`.
  static const Limits shortened{
      .watchLook = 250ms,
      .watchIdle = 5s,
      .probeLimit = 1s,
      .retryWait = 25ms,
      // A handler's answer: long enough for the PDF that outlasts the watchdog's idle time.
      .connection = {.header = 2s, .bodyPause = 3s, .reply = 3s, .handler = 12s},
  };
  return shortened;
#else
  static const Limits real{
      .watchLook = 5s,
      .watchIdle = 45s,
      .probeLimit = 3s,
      .retryWait = 250ms,
      // A handler's answer: two PDF runs of up to two minutes each, one waiting for the other.
      .connection = {.header = 10s, .bodyPause = 60s, .reply = 60s, .handler = 300s},
  };
  return real;
#endif
}
