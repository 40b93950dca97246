#include "server/json_body.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "text/rawjson.h"

namespace {

// Below this the check is done on the connection's thread: a hand-over costs more than it saves.
constexpr std::size_t kFollowFrom = 1 << 20;
// A check reads this much at a time, so that a move of the buffer waits for one slice at most.
constexpr std::size_t kSlice = 1 << 18;
// A large body arrives faster than one thread reads it: past its first part, a part of about this
// size starts wherever an element of a long array seems to start, and is read by a check of its
// own.
constexpr std::size_t kPart = 1 << 19;
// At most this many checks read at the same time, each a part of its own.
constexpr int kChecks = 6;

}  // namespace

struct JsonBodyWatch::Follow {
  // A part of the body and its reader: the first part from the first byte, the others from where
  // they were guessed to start (rawjson::FirstValueReader::partAt). A part ends where the next one
  // starts; the last one goes on to the end of what has arrived.
  struct Part {
    rawjson::FirstValueReader reader;
    std::size_t start = 0;
    std::size_t given = 0;  // how much of the body its reader has been given
    bool reading = false;   // a check is reading a slice of it
  };
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // The parts belong to the connection's thread until the first hand-over, then each reader to
  // the check reading it, and all of them to ended() once no check reads. A deque, so that a part
  // stays where it is while the connection adds others.
  std::deque<Part> parts = std::deque<Part>(1);

  std::mutex lock;               // guards the members below and the parts but their readers
  std::condition_variable idle;  // a check stopped reading a slice
  std::string_view received;     // the bytes handed over; empty while the buffer moves
  std::size_t partFrom = kPart;  // where the next part is looked for
  int checks = 0;                // checks handed over that have not stopped yet
  int readingNow = 0;            // checks reading a slice
  bool settled = false;          // more bytes cannot change the outcome
  bool broken = false;           // a check ran out of memory: the readers are not to be trusted
  bool ending = false;

  // How far part k can be read with the bytes handed over.
  std::size_t limitOf(std::size_t k) const {
    return std::min(k + 1 < parts.size() ? parts[k + 1].start : received.size(), received.size());
  }

  // No check is to read any more.
  bool stopped() const { return ending || settled || broken; }

  // Whether part k has bytes to read and nobody reading it. Its reader is not looked at while a
  // check reads with it.
  bool waits(std::size_t k) const {
    const Part& part = parts[k];
    return !part.reading && !part.reader.settled() && part.given < limitOf(k);
  }

  // The first part that waits; kNone when there is none or no check is to read.
  std::size_t unread() const {
    if (stopped()) return kNone;
    for (std::size_t k = 0; k < parts.size(); ++k)
      if (waits(k)) return k;
    return kNone;
  }

  // Starts the parts that the bytes handed over make room for, each about kPart long. A stretch
  // where no place for one is found is not looked at again.
  void addParts() {
    // Never where the last part's reader has been or may be reading now: its part ends there.
    const Part& last = parts.back();
    partFrom = std::max(partFrom, last.given + kSlice);
    while (!settled && received.size() >= partFrom + kPart) {
      auto reader = rawjson::FirstValueReader::partAt(received, partFrom);
      if (!reader) {
        partFrom += kPart;
        continue;
      }
      const std::size_t start = reader->position();
      parts.push_back(Part{*reader, start, start, false});
      partFrom = start + kPart;
    }
  }

  // One check: reads slices of the parts that nobody reads for as long as there are any. Runs on
  // the workers, and on the thread that ends the body.
  void check(std::unique_lock<std::mutex>& held) {
    for (std::size_t k; (k = unread()) != kNone;) {
      Part& part = parts[k];
      const std::string_view slice = received.substr(0, std::min(part.given + kSlice, limitOf(k)));
      part.reading = true;
      ++readingNow;
      held.unlock();
      bool read = true;
      try {
        part.reader.read(slice);
      } catch (const std::exception&) {
        read = false;
      }
      held.lock();
      part.given = slice.size();
      part.reading = false;
      --readingNow;
      broken = broken || !read;
      // Only the first part's reader tells the outcome; the others only guess.
      if (k == 0) settled = part.reader.settled();
      idle.notify_all();
    }
  }

  // Takes the view back and waits until no check reads it.
  void letGo(std::unique_lock<std::mutex>& held) {
    received = {};
    idle.wait(held, [&] { return readingNow == 0; });
  }

  // Once every part is read as far as it goes: the value the parts make together, or, when they
  // cannot be proven to fit, what the first part's reader finds reading on from where it stands.
  std::optional<rawjson::Extent> finish(std::string_view body) {
    rawjson::FirstValueReader& first = parts[0].reader;
    if (!first.settled() && parts.size() > 1) {
      std::vector<rawjson::FirstValueReader> rest;
      std::vector<std::size_t> starts;
      for (std::size_t k = 1; k < parts.size(); ++k) {
        rest.push_back(parts[k].reader);
        starts.push_back(parts[k].start);
      }
      first.join(body, rest, starts);
    }
    return first.finish(body);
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
    Follow::Part& first = follow.parts[0];
    if (first.reader.settled()) return;
    if (received.size() < kFollowFrom) {
      first.reader.read(received);
      first.given = received.size();
      return;
    }
    handedOver_ = true;
  }
  std::lock_guard held(follow.lock);
  follow.received = received;
  follow.addParts();
  handOver(follow);
}

// One check more for each part that waits for one, up to kChecks at the same time. Under the lock.
void JsonBodyWatch::handOver(Follow& follow) {
  if (follow.stopped()) return;
  int waiting = 0;
  for (std::size_t k = 0; k < follow.parts.size(); ++k) waiting += follow.waits(k);
  for (; waiting > 0 && follow.checks < kChecks; --waiting) {
    try {
      workers_.post([follow = follow_] {
        std::unique_lock held(follow->lock);
        follow->check(held);
        --follow->checks;
      });
    } catch (const std::exception&) {
      // Not even room to hand it over: the next bytes try again, and the end reads what is left.
      return;
    }
    ++follow.checks;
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
    // Every byte is in: the parts are read to their ends by the checks already reading and by
    // this thread, whichever comes first to each slice. A check still waiting for a thread, or one
    // lost on its way, then finds `ending` and reads nothing.
    follow.received = req.body;
    for (;;) {
      follow.check(held);
      if (follow.readingNow == 0 && follow.unread() == Follow::kNone) break;
      follow.idle.wait(held);
    }
    follow.ending = true;
    follow.received = {};
  }
  // After a broken one the body is left to be read whole by the route.
  if (!follow.broken) req.bodyJson = {true, follow.finish(req.body)};
}
