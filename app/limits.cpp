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
      .connection = {.header = 2s, .bodyPause = 3s, .reply = 3s},
  };
  return shortened;
#else
  static const Limits real{
      .watchLook = 5s,
      .watchIdle = 45s,
      .probeLimit = 3s,
      .retryWait = 250ms,
      .connection = {.header = 10s, .bodyPause = 60s, .reply = 60s},
  };
  return real;
#endif
}
