// Linked into a test build of the program: the hand-overs to the server's threads that
// PLIM_LOSE_JOBS numbers (counted from 1, separated by commas) are lost on the way, without any
// error, as a thread that never runs loses them. With PLIM_LOSE_THREADS=1, so is every thread
// started through platform::startThread: it never runs.
#include <atomic>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "platform/platform.h"
#include "platform/thread.h"

namespace {

const bool installed = [] {
  std::set<long> lost;
  std::istringstream list(platform::env("PLIM_LOSE_JOBS"));
  for (std::string item; std::getline(list, item, ',');) lost.insert(std::atol(item.c_str()));
  platform::setJobLoser(
      [lost, count = std::make_shared<std::atomic<long>>(0)] { return lost.count(++*count) > 0; });
  if (platform::env("PLIM_LOSE_THREADS") == "1")
    platform::setThreadStarter([](std::function<void()>) {});
  return true;
}();

}  // namespace
