#include "server/json_body.h"

#include <condition_variable>
#include <mutex>

#include "text/rawjson.h"

namespace {

// Below this the check is done on the connection's thread: a hand-over costs more than it saves.
constexpr std::size_t kFollowFrom = 1 << 20;
// A check reads this much at a time, so that a move of the buffer waits for one slice at most.
constexpr std::size_t kSlice = 1 << 18;

}  // namespace

struct JsonBodyWatch::Follow {
  // The reader, and how much of the body it has been given, belong to the connection's thread
  // until the first hand-over, then to the check that is reading (reading), and to ended() once
  // it has set ending and no check reads.
  rawjson::FirstValueReader reader;
  std::size_t given = 0;

  std::mutex lock;               // guards the members below
  std::condition_variable idle;  // reading went false
  std::string_view received;     // the bytes handed over; empty while the buffer moves
  bool pending = false;          // a check has been handed over and has not stopped yet
  bool reading = false;          // a check is reading a slice of received
  bool settled = false;          // more bytes cannot change the outcome
  bool broken = false;           // a check ran out of memory: the reader is not to be trusted
  bool ending = false;

  // One check: reads on while there is more, then stops. Runs on one of the workers.
  void check() {
    std::unique_lock held(lock);
    while (!ending && !settled && !broken && received.size() > given) {
      const std::string_view slice = received.substr(0, given + kSlice);
      reading = true;
      held.unlock();
      bool read = true;
      try {
        reader.read(slice);
      } catch (const std::exception&) {
        read = false;
      }
      held.lock();
      given = slice.size();
      broken = !read;
      settled = reader.settled();
      reading = false;
      idle.notify_all();
    }
    pending = false;
  }

  // Takes the view back and waits until no check reads it.
  void letGo(std::unique_lock<std::mutex>& held) {
    received = {};
    idle.wait(held, [&] { return !reading; });
  }
};

JsonBodyWatch::JsonBodyWatch(bool wanted, platform::Workers& workers)
    : wanted_(wanted), workers_(workers), follow_(std::make_shared<Follow>()) {}

JsonBodyWatch::~JsonBodyWatch() {
  std::unique_lock held(follow_->lock);
  follow_->ending = true;
  follow_->letGo(held);
}

void JsonBodyWatch::arrived(std::string_view received) {
  if (!wanted_) return;
  Follow& follow = *follow_;
  if (!handedOver_) {
    if (follow.reader.settled()) return;
    if (received.size() < kFollowFrom) {
      follow.reader.read(received);
      follow.given = received.size();
      return;
    }
    handedOver_ = true;
  }
  {
    std::lock_guard held(follow.lock);
    follow.received = received;
    if (follow.pending || follow.settled || follow.broken) return;
    follow.pending = true;
  }
  try {
    workers_.post([follow = follow_] { follow->check(); });
  } catch (const std::exception&) {
    // Not even room to hand it over: the next bytes try again, and the finish reads what is left.
    std::lock_guard held(follow.lock);
    follow.pending = false;
  }
}

void JsonBodyWatch::moving() {
  if (!handedOver_) return;
  std::unique_lock held(follow_->lock);
  follow_->letGo(held);
}

void JsonBodyWatch::ended(Request& req) {
  if (!wanted_) return;
  Follow& follow = *follow_;
  {
    std::unique_lock held(follow.lock);
    follow.ending = true;
    follow.letGo(held);
  }
  // A check still waiting for a thread, or one lost on its way, finds `ending` and reads nothing.
  // After a broken one the body is left to be read whole by the route.
  if (!follow.broken) req.bodyJson = {true, follow.reader.finish(req.body)};
}
