#pragma once
// The print-job table: what the print page and the PDF renderer show, kept in memory for two hours.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

using JobClock = std::chrono::steady_clock;

// A job's id: the only thing that guards its page, which needs no token. 20 lower-case
// hexadecimal digits from 10 bytes of the cryptographic random source; nullopt when that source
// failed.
std::optional<std::string> newID();

struct Job {
  std::string Data;                               // the request's "data" bytes; empty when absent
  std::optional<std::vector<std::string>> Parts;  // no list when absent
  JobClock::time_point Made;
};

// A stored job is never changed, so a copy handed out shares its bytes with the table and stays
// valid after the job has been removed.
using JobCopy = std::shared_ptr<const Job>;

class JobTable {
 public:
  static constexpr auto kLifetime = std::chrono::seconds(7200);
  // Jobs hold whole data documents of up to 40 MiB each; past this total the oldest go first.
  static constexpr std::size_t kMaxBytes = std::size_t{256} << 20;

  explicit JobTable(std::function<JobClock::time_point()> now = JobClock::now,
                    std::size_t maxBytes = kMaxBytes);

  // Removes the jobs older than the lifetime, stores the new one under a fresh id and, when the
  // jobs' data then passes the cap, removes the oldest others. nullopt when no id could be drawn.
  std::optional<std::string> addJob(std::string data,
                                    std::optional<std::vector<std::string>> parts);
  // nullptr when no job has the id. Never removes a job, whatever its age.
  JobCopy getJob(const std::string& id) const;

 private:
  struct Stored {
    JobCopy job;
    std::uint64_t order;  // insertion order, which is also the order of age
    std::size_t bytes;
  };
  void pruneAged(JobClock::time_point now);
  void pruneOversize(const std::string& keep);

  std::function<JobClock::time_point()> now_;
  std::size_t maxBytes_;
  mutable std::mutex lock_;  // the job lock: one look-up, or one pruning and insertion
  std::map<std::string, Stored> jobs_;
  std::size_t totalBytes_ = 0;
  std::uint64_t nextOrder_ = 0;
};
