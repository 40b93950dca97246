#pragma once
// Follows a request body while it arrives, for a route that reads the body as one JSON value, so
// that the check is mostly done when the last byte is in rather than starting then. A large body
// is checked on the server's threads as it trails the socket: each time bytes come while no check
// is pending, one is handed over, and it reads on slice by slice for as long as there is more.
// What is left when the last byte is in is read in parts at the same time
// (rawjson::FirstValueReader::finish). The route asks for it through its admission
// (Admission::checksJsonBody).
//
// The check reads only bytes that the connection has handed over under the lock, after the read
// that brought them completed, and never more than the last view it was handed; before the
// connection moves the buffer it takes that view back and waits until no slice of it is being read.
// A check handed over that never runs costs nothing but its share of the work: the finish reads
// on from wherever the last slice stopped.
#include <cstddef>
#include <memory>
#include <string_view>

#include "platform/thread.h"
#include "server/http.h"
#include "text/rawjson.h"

class JsonBodyWatch {
 public:
  // `workers`: where the checks of a large body run; they may outlive the watch.
  JsonBodyWatch(bool wanted, platform::Workers& workers);
  ~JsonBodyWatch();
  JsonBodyWatch(const JsonBodyWatch&) = delete;
  JsonBodyWatch& operator=(const JsonBodyWatch&) = delete;

  // `received` holds the body so far, every byte of it in: each call hands over at least the
  // bytes of the one before. The buffer stays where it is until moving() or ended().
  void arrived(std::string_view received);
  // The buffer handed to arrived() is about to move: returns once nothing reads it any more.
  void moving();
  // The body is complete, or cut at the cap: records where its value lies.
  void ended(Request& req);

 private:
  struct Follow;  // shared with the checks handed over

  bool wanted_;
  platform::Workers& workers_;
  std::shared_ptr<Follow> follow_;
  bool handedOver_ = false;  // the reader belongs to the checks from then until ended()
};
