// The time limits of one build, compiled once per executable like its identity.
#include "app/limits.h"

const Limits& limits() {
  using std::chrono::milliseconds;
#ifdef PLIM_SHORT_LIMITS
  // tests/e2e/lib/harness.mjs (SHORT) holds the same figures.
  static const Limits shortened{milliseconds(250), milliseconds(5000), milliseconds(1000),
                                milliseconds(25)};
  return shortened;
#else
  static const Limits real{milliseconds(5000), milliseconds(45000), milliseconds(3000),
                           milliseconds(250)};
  return real;
#endif
}
