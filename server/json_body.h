#pragma once
// Follows a request body while it arrives, for a route that reads the body as one JSON value, so
// that the check is mostly done when the last byte is in rather than starting then. A large body
// is checked on a thread of its own that trails the socket, and what is left when the last byte
// is in is read in parts at the same time (rawjson::FirstValueReader::finish). The route asks for
// it through its admission (Admission::checksJsonBody).
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string_view>
#include <thread>

#include "server/http.h"
#include "server/rawjson.h"

class JsonBodyWatch {
 public:
  explicit JsonBodyWatch(bool wanted) : wanted_(wanted) {}
  ~JsonBodyWatch();
  JsonBodyWatch(const JsonBodyWatch&) = delete;
  JsonBodyWatch& operator=(const JsonBodyWatch&) = delete;

  // `received` holds the body so far; it only grows. `stays`: its buffer will neither move nor go
  // away before ended(), so it may be read on another thread meanwhile.
  void arrived(std::string_view received, bool stays);
  // The body is complete, or cut at the cap: records where its value lies.
  void ended(Request& req);

 private:
  void follow();
  void stopFollowing();

  bool wanted_;
  rawjson::FirstValueReader reader_;  // the follower's alone while it runs
  std::thread follower_;
  std::mutex lock_;  // guards received_ and ending_
  std::condition_variable more_;
  std::string_view received_;
  bool ending_ = false;
};
