#include "server/json_body.h"

#include <system_error>

namespace {

// Below this the check is done on the connection's thread: a thread costs more than it saves.
constexpr std::size_t kFollowFrom = 1 << 20;

}  // namespace

JsonBodyWatch::~JsonBodyWatch() { stopFollowing(); }

void JsonBodyWatch::arrived(std::string_view received) {
  if (!wanted_) return;
  if (follower_.joinable()) {
    {
      std::lock_guard held(lock_);
      received_ = received;
    }
    more_.notify_one();
    return;
  }
  if (reader_.settled()) return;
  if (received.size() >= kFollowFrom) {
    received_ = received;
    try {
      // It goes on from what this thread has read: given_ passes to it with the start.
      follower_ = std::thread(&JsonBodyWatch::follow, this);
      return;
    } catch (const std::system_error&) {
      // No thread to be had: checked here instead.
    }
  }
  reader_.read(received);
  given_ = received.size();
}

void JsonBodyWatch::moving() {
  if (!follower_.joinable()) return;
  std::unique_lock held(lock_);
  received_ = {};
  idle_.wait(held, [&] { return !reading_; });
}

void JsonBodyWatch::follow() {
  // In slices, so that it stops soon once the body is in: the rest is then read in parts at once,
  // and so that a move of the buffer waits for one slice at most.
  constexpr std::size_t kSlice = 1 << 18;
  std::unique_lock held(lock_);
  for (;;) {
    more_.wait(held, [&] { return ending_ || received_.size() > given_; });
    if (ending_) return;
    const std::string_view slice = received_.substr(0, given_ + kSlice);
    reading_ = true;
    held.unlock();
    reader_.read(slice);
    given_ = slice.size();
    held.lock();
    reading_ = false;
    idle_.notify_one();
    if (reader_.settled()) return;
  }
}

void JsonBodyWatch::stopFollowing() {
  if (!follower_.joinable()) return;
  {
    std::lock_guard held(lock_);
    ending_ = true;
  }
  more_.notify_one();
  follower_.join();
}

void JsonBodyWatch::ended(Request& req) {
  if (!wanted_) return;
  stopFollowing();
  req.bodyJson = {true, reader_.finish(req.body)};
}
