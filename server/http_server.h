#pragma once
// The HTTP server on the loopback interface: one thread per connection, a 10 s limit on receiving a
// request's header and no other time-out, request bodies capped.
#include <cstddef>
#include <functional>
#include <memory>

#include "server/http.h"

using RootHandler = std::function<Reply(const Request&)>;
// Tells from a request's header whether its route wants the body's first JSON value found while
// the body arrives (Request::bodyJson), so that the check is done when the last byte is in.
using JsonBodyFilter = std::function<bool(const Request& head)>;

// Bodies are read up to this many bytes; a longer body is cut there (Request::bodyCut) and its
// connection closed after the reply.
inline constexpr std::size_t kBodyCap = 41943040;  // 40 MiB

class Listener {
 public:
  // Listens on 127.0.0.1 and the port (0: any free port); nullptr when the port cannot be had.
  static std::unique_ptr<Listener> open(int port);
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  int port() const;
  // Serves connections, each on a thread of its own, until accepting fails.
  void serve(const RootHandler& handler, const JsonBodyFilter& checkJsonBody = {});

 private:
  struct Impl;
  explicit Listener(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};
