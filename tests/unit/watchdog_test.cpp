/*
 * Drives a Watchdog with a clock moved by hand, so that hours of idle time pass without any
 * sleeping. A test moves the time point forward and asks the dog whether it has expired; seen()
 * restarts the idle time, and an open BusyGuard holds the answer at false.
 */
#include "server/watchdog.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace std::chrono_literals;

struct FakeClock {
  std::chrono::steady_clock::time_point at{};
  Watchdog::Clock clock() {
    // The lambda keeps this, so the FakeClock has to outlive the Watchdog that reads it.
    return [this] { return at; };
  }
};

TEST(Watchdog, ExpiresOnlyAfterTheIdleTimeSinceTheLastRequest) {
  FakeClock t;
  Watchdog dog(t.clock(), 45ms);
  t.at += 45ms;
  EXPECT_FALSE(dog.expired()) << "the limit itself is not past it";
  t.at += 1ms;
  EXPECT_TRUE(dog.expired()) << "the time before the first request counts";
  dog.seen();
  t.at += 45ms;
  EXPECT_FALSE(dog.expired());
  t.at += 1ms;
  EXPECT_TRUE(dog.expired());
}

TEST(Watchdog, BusyHoldsItOffAndEveryWayOutReleasesIt) {
  FakeClock t;
  Watchdog dog(t.clock(), 45ms);
  {
    BusyGuard outer(dog);
    {
      BusyGuard inner(dog);
      t.at += 1h;
      EXPECT_TRUE(dog.busy());
      EXPECT_FALSE(dog.expired());
    }
    EXPECT_FALSE(dog.expired()) << "one of two operations still runs";
  }
  EXPECT_TRUE(dog.expired()) << "the time while busy counts as idle once it ends";

  try {
    // Unwinding destroys the guard before the handler is entered.
    BusyGuard failing(dog);
    throw std::runtime_error("an operation that fails half way");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(dog.busy());
  EXPECT_TRUE(dog.expired());
}

}  // namespace
