#include "platform/thread.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform {
namespace {

// Function-local, so that a test build may set them from a static initialiser of its own.
ThreadStarter& replacedStarter() {
  static ThreadStarter starter;
  return starter;
}

std::function<bool()>& jobLoser() {
  static std::function<bool()> loses;
  return loses;
}

// A worker looks at the queue this often even without a signal: a wake-up lost on the way costs
// a moment, never a job.
constexpr auto kLook = std::chrono::milliseconds(500);

}  // namespace

void startThread(std::function<void()> work) {
  if (replacedStarter()) return replacedStarter()(std::move(work));
  std::thread(std::move(work)).detach();
}

void setThreadStarter(ThreadStarter starter) { replacedStarter() = std::move(starter); }

void setJobLoser(std::function<bool()> loses) { jobLoser() = std::move(loses); }

struct Workers::Queue {
  std::mutex lock;  // guards jobs and closed
  std::condition_variable waiting;
  std::deque<std::function<void()>> jobs;
  bool closed = false;

  void run() {
    std::unique_lock held(lock);
    for (;;) {
      waiting.wait_for(held, kLook, [&] { return closed || !jobs.empty(); });
      if (closed) return;
      if (jobs.empty()) continue;
      std::function<void()> job = std::move(jobs.front());
      jobs.pop_front();
      held.unlock();
      job();
      // The job's captures go before the lock is taken again: they may own what takes it.
      job = nullptr;
      held.lock();
    }
  }
};

Workers::Workers(std::size_t count) : queue_(std::make_shared<Queue>()) {
  for (std::size_t i = 0; i < std::max<std::size_t>(count, 1); ++i) {
    try {
      // Each thread holds the queue, so that it outlives the pool for as long as a job runs.
      std::thread([queue = queue_] { queue->run(); }).detach();
    } catch (const std::system_error&) {
      break;
    }
  }
}

Workers::~Workers() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard held(queue_->lock);
    queue_->closed = true;
    dropped.swap(queue_->jobs);
  }
  queue_->waiting.notify_all();
}

void Workers::post(std::function<void()> job) {
  if (jobLoser() && jobLoser()()) return;
  {
    std::lock_guard held(queue_->lock);
    queue_->jobs.push_back(std::move(job));
  }
  queue_->waiting.notify_one();
}

}  // namespace platform
