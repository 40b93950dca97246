#pragma once
// The HTTP server on the loopback interface. One thread does the input and output of every
// connection and the handlers run on a pool of threads of their own. A request's header, a pause
// within its body, the handler's answer and the writing of the reply are each limited in time, and
// bodies are capped.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "server/http.h"

// What the root handler makes of a request from its header alone, before any of the body is read.
struct Admission {
  std::optional<Reply> refusal;  // sent at once; the body is never read
  bool keepsBody = false;        // the body is read into the request; else it is read and dropped
  // With keepsBody: the body's first JSON value is looked for while the body arrives
  // (Request::bodyJson), so that the check is mostly done when the last byte is in.
  bool checksJsonBody = false;
};

struct RootHandler {
  // Runs on the thread that serves every connection, so it must be quick and never block.
  std::function<Admission(const Request&)> admit;
  // Runs on one of the server's own threads, once the body is in.
  std::function<Reply(const Request&)> serve;

  // Both steps, for a request that is already whole.
  Reply operator()(const Request& request) const {
    Admission admission = admit(request);
    return admission.refusal ? std::move(*admission.refusal) : serve(request);
  }
};

// Bodies are read up to this many bytes; a longer body is cut there (Request::bodyCut) and its
// connection closed after the reply.
inline constexpr std::size_t kBodyCap = 41943040;  // 40 MiB

// How long a connection may take over each step of an exchange. The program sets them at start-up
// (a test build shortens them); an idle connection between requests has no limit.
struct ConnectionLimits {
  std::chrono::milliseconds header;     // for a request's header, from its first byte
  std::chrono::milliseconds bodyPause;  // the longest pause within a body
  std::chrono::milliseconds reply;      // for writing a reply
  // For the handler's answer, from the hand-over: longer than any route takes on its own, so
  // that only a lost or stuck handler meets it, and its client gets 503.
  std::chrono::milliseconds handler;
};

class Listener {
 public:
  // Listens on 127.0.0.1 and the port (0: any free port); nullptr when the port cannot be had.
  static std::unique_ptr<Listener> open(int port);
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  int port() const;
  // Serves connections until accepting fails for good.
  void serve(const ConnectionLimits& limits, const RootHandler& handler);

 private:
  struct Impl;
  explicit Listener(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};
