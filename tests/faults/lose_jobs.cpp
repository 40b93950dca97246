// Linked into a test build of the program: the hand-overs to the server's threads that
// PLIM_LOSE_JOBS numbers (counted from 1, separated by commas) are lost on the way, without any
// error, as a thread that never runs loses them.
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
  return true;
}();

}  // namespace
