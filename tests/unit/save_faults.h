#pragma once
// Disk faults for the tests of the save functions, on every system: the n-th call of one entry of
// the system call table fails with a given error, the calls before and after it reach the system.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/platform.h"
#include "platform/syscalls.h"

// An empty folder of the running test's own under the temporary folder, with a Hebrew name.
inline std::string freshFolder() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string dir = platform::joinPath(
      platform::tempDir(),
      std::string("plim-faults-") + test->test_suite_name() + "-" + test->name() + "-תיקייה");
  EXPECT_TRUE(platform::makeDirs(dir).ok());
  for (const auto& name : platform::listFolder(dir))
    platform::removeFile(platform::joinPath(dir, name));
  return dir;
}

using Names = std::vector<std::string>;

inline Names filesIn(const std::string& dir) {
  Names names = platform::listFolder(dir);
  std::sort(names.begin(), names.end());
  return names;
}

template <auto Entry,
          typename Function = std::remove_reference_t<decltype(platform::syscalls.*Entry)>>
class FailingCall;

// While it lives, the entry counts the calls made inside `during`, and the `nth` of them
// (1 = the first) fails with `error`; every other call reaches the system. One at a time for an
// entry: the replacement keeps its count in static members.
template <auto Entry, typename Result, typename... Args>
class FailingCall<Entry, Result (*)(Args...)> {
 public:
  explicit FailingCall(int nth, platform::SystemError error = platform::kDiskFull)
      : replaced_(platform::syscalls.*Entry, &call) {
    real_ = replaced_.original();
    counting_ = false;
    calls_ = 0;
    nth_ = nth;
    error_ = error;
  }
  FailingCall(const FailingCall&) = delete;
  FailingCall& operator=(const FailingCall&) = delete;

  // Runs `save` with the calls counted, and returns what it returns. Setting files up before it
  // and reading them back after it reaches the system unharmed.
  template <typename Save>
  auto during(Save save) {
    struct Counting {
      Counting() { counting_ = true; }
      ~Counting() { counting_ = false; }
    } counting;
    return save();
  }

  // Whether the call to fail came: a save that ends first made fewer calls than `nth`.
  bool fired() const { return calls_ >= nth_; }

 private:
  static Result call(Args... args) {
    if (counting_ && ++calls_ == nth_) return platform::failCall<Result>(error_);
    return real_(args...);
  }

  platform::ReplacedCall<Result (*)(Args...)> replaced_;
  static inline Result (*real_)(Args...) = nullptr;
  static inline bool counting_ = false;
  static inline int calls_ = 0;
  static inline int nth_ = 0;
  static inline platform::SystemError error_ = 0;
};

// Runs `attempt` with the first call of the entry failing, then with the second, and so on, and
// once more with no call left to fail, which must then succeed throughout. `attempt(fault)` sets
// its files up, saves inside `fault.during`, and checks the outcome; `fault.fired()` tells it
// whether its call failed.
template <auto Entry, typename Attempt>
void failEachCallInTurn(const char* entry, Attempt attempt,
                        platform::SystemError error = platform::kDiskFull) {
  for (int nth = 1; nth < 100; ++nth) {
    SCOPED_TRACE(std::string(entry) + " call " + std::to_string(nth) + " fails");
    FailingCall<Entry> fault(nth, error);
    attempt(fault);
    if (!fault.fired() || ::testing::Test::HasFatalFailure()) return;
  }
  ADD_FAILURE() << "a save that never ends making " << entry << " calls";
}
