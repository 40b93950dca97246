#pragma once
#include <chrono>

#include "server/http_server.h"

// The program's time limits. A test build shortens them, so that the black-box tests see in
// seconds what the program does over a minute.
struct Limits {
  std::chrono::milliseconds watchLook;   // how often the watchdog looks
  std::chrono::milliseconds watchIdle;   // how long without a request before the program ends
  std::chrono::milliseconds probeLimit;  // for asking whatever holds the port for its page
  std::chrono::milliseconds retryWait;   // between the tries for the port after a quit request
  ConnectionLimits connection;           // for a header, a body's pause, a handler and a reply
};
const Limits& limits();
