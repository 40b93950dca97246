#pragma once
// The program's own watchdog, with the build's limits.
#include "server/watchdog.h"

// Its time runs from process initialisation: the time before serving already counts.
Watchdog& watchdog();
[[noreturn]] void watchWindows();  // looks every so often; ends the process once it has expired
