#pragma once
// Follows a request body while it arrives, for a route that reads the body as one JSON value, so
// that the check is mostly done when the last byte is in rather than starting then. A large body
// is checked on a thread of its own that trails the socket, and what is left when the last byte
// is in is read in parts at the same time (rawjson::FirstValueReader::finish). The route asks for
// it through its admission (Admission::checksJsonBody).
//
// The follower reads only bytes that the connection has handed over under the lock, after the
// read that brought them completed, and never more than the last view it was handed; before the
// connection moves the buffer it takes that view back and waits until no slice of it is being read.
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string_view>
#include <thread>

#include "server/http.h"
#include "text/rawjson.h"

class JsonBodyWatch {
 public:
  explicit JsonBodyWatch(bool wanted) : wanted_(wanted) {}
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
  void follow();
  void stopFollowing();

  bool wanted_;
  // The reader, and how much of the body it has been given, belong to the connection's thread
  // until the follower starts and to the follower from then until it is joined.
  rawjson::FirstValueReader reader_;
  std::size_t given_ = 0;
  std::thread follower_;
  std::mutex lock_;               // guards received_, reading_ and ending_
  std::condition_variable more_;  // received_ grew, or ending_ was set
  std::condition_variable idle_;  // reading_ went false
  std::string_view received_;     // the bytes handed over; empty while the buffer moves
  bool reading_ = false;          // the follower is reading a slice of received_
  bool ending_ = false;
};
