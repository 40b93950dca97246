#pragma once
// Follows a request body while it arrives, for a route that reads the body as one JSON value, so
// that the check is mostly done when the last byte is in rather than starting then. A large body
// arrives faster than one thread reads it, so it is read in parts as it trails the socket: past
// the first one, a part starts wherever an element of a long array seems to start, and each part
// is read by a check of its own on the server's threads. When the last byte is in, what the checks
// have left is read, and the parts are proven to fit together as one pass over the whole body
// would have read it; when they cannot be, the first part's reader reads on alone
// (rawjson::FirstValueReader::join and finish). The route asks for it through its admission
// (Admission::checksJsonBody).
//
// A check reads only bytes that the connection has handed over under the lock, after the read
// that brought them completed, and never more than the last view it was handed; before the
// connection moves the buffer it takes that view back and waits until no slice of it is being read.
// A check handed over that never runs costs nothing but its share of the work: the end reads on
// from wherever the last slices stopped.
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
  void handOver(Follow& follow);

  bool wanted_;
  platform::Workers& workers_;
  std::shared_ptr<Follow> follow_;
  bool handedOver_ = false;  // the reader belongs to the checks from then until ended()
};
