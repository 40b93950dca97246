#pragma once
// Threads that run on their own. Every such thread of the program starts here, so that a test can
// make starting one fail the way the system does when it has no thread to give.
#include <cstddef>
#include <functional>
#include <memory>

namespace platform {

// Runs `work` on a new thread that nobody waits for. Throws std::system_error when no thread can
// be started.
void startThread(std::function<void()> work);

// Tests only: replaces the way a thread is started; an empty function restores the real one.
using ThreadStarter = std::function<void(std::function<void()>)>;
void setThreadStarter(ThreadStarter starter);

// A fixed number of threads, started once, that run the jobs handed to them one after another in
// the order they came. A thread started for each job costs a start every time, and a start can be
// lost: under wine a detached thread now and then never runs, without any error.
class Workers {
 public:
  // Starts `count` threads (at least one); those that cannot be started are done without. They
  // end once the pool is gone and the job they run has ended; queued jobs are then dropped.
  explicit Workers(std::size_t count);
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // Queues the job for the first free thread.
  void post(std::function<void()> job);

 private:
  struct Queue;
  std::shared_ptr<Queue> queue_;
};

// Tests only: asked at every hand-over (Workers::post) whether to lose the job there, as a thread
// that never runs loses it; an empty function restores the real hand-over. Set before any pool is
// made.
void setJobLoser(std::function<bool()> loses);

}  // namespace platform
