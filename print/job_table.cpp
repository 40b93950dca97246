/*
 * Keeps jobs in a map by id, bounded by age and by total size. Pruning happens only in addJob,
 * which clears out aged jobs first and makes room after the insertion. totalBytes_ must stay the
 * sum of the stored `bytes`, so each removal subtracts its share.
 */
#include "print/job_table.h"

#include "platform/hex.h"

std::optional<std::string> newID() { return platform::randomHex(10); }

namespace {

std::size_t sizeOf(const Job& job) {
  std::size_t bytes = job.Data.size();
  if (job.Parts)
    for (const auto& part : *job.Parts) bytes += part.size();
  return bytes;
}

}  // namespace

JobTable::JobTable(std::function<JobClock::time_point()> now, std::size_t maxBytes)
    : now_(std::move(now)), maxBytes_(maxBytes) {}

std::optional<std::string> JobTable::addJob(std::string data,
                                            std::optional<std::vector<std::string>> parts) {
  std::lock_guard hold(lock_);
  JobClock::time_point now = now_();
  pruneAged(now);
  auto id = newID();
  if (!id) return std::nullopt;
  auto job = std::make_shared<const Job>(Job{std::move(data), std::move(parts), now});
  // Measured on the stored job, since the parameters have been moved from by now.
  std::size_t bytes = sizeOf(*job);
  // 80 random bits do not repeat; the look-up only keeps the byte count right if they did.
  if (auto taken = jobs_.find(*id); taken != jobs_.end()) totalBytes_ -= taken->second.bytes;
  jobs_[*id] = Stored{std::move(job), nextOrder_++, bytes};
  totalBytes_ += bytes;
  pruneOversize(*id);
  return id;
}

JobCopy JobTable::getJob(const std::string& id) const {
  std::lock_guard hold(lock_);
  auto found = jobs_.find(id);
  return found == jobs_.end() ? nullptr : found->second.job;
}

void JobTable::pruneAged(JobClock::time_point now) {
  for (auto it = jobs_.begin(); it != jobs_.end();) {
    // A job of exactly 7200 seconds stays.
    if (now - it->second.job->Made > kLifetime) {
      totalBytes_ -= it->second.bytes;
      it = jobs_.erase(it);
    } else {
      ++it;
    }
  }
}

void JobTable::pruneOversize(const std::string& keep) {
  // The new job stays even if it alone passes the cap. With more than one job left, `oldest` is
  // always found. Cap 100, jobs of 60 and 30, a new one of 50: removing the 60 leaves 80.
  while (totalBytes_ > maxBytes_ && jobs_.size() > 1) {
    auto oldest = jobs_.end();
    for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
      if (it->first == keep) continue;
      if (oldest == jobs_.end() || it->second.order < oldest->second.order) oldest = it;
    }
    totalBytes_ -= oldest->second.bytes;
    jobs_.erase(oldest);
  }
}
