#include "store/saved_data.h"

#include <cstdint>
#include <mutex>
#include <optional>

#include "text/rawjson.h"
#include "text/reply_form.h"

namespace {

struct Saved {
  std::string path;
  platform::FileStamp stamp;
  // Whether its bytes are in the reply form already: found out at its first reading.
  std::optional<bool> replyForm;
};

// Held only to copy or change the record, never with another lock: a save takes it after it has
// let go of the data lock.
std::mutex savedLock;
std::optional<Saved> lastSaved;
// Counts the saves remembered, so that a check ahead can tell that none came while it read.
std::uint64_t saves = 0;

}  // namespace

void rememberSaved(const std::string& path) {
  auto stamp = platform::fileStamp(path);
  std::lock_guard held(savedLock);
  ++saves;
  if (stamp)
    lastSaved = Saved{path, *stamp, std::nullopt};
  else
    lastSaved.reset();
}

void checkStoredAhead(const std::string& path) {
  std::uint64_t savesBefore;
  {
    std::lock_guard held(savedLock);
    savesBefore = saves;
  }
  std::string bytes;
  // In large pages, as the reply's will be: the first reply then gets pages that the system has
  // made ready once already, which on a virtual machine is several times quicker.
  bytes.reserve(platform::fileSize(path).value_or(0) + 1);
  platform::preferLargePages(bytes.data(), bytes.capacity());
  platform::FileStamp stamp;
  if (!platform::appendFile(path, bytes, &stamp)) return;
  // The whole file one value, with nothing around it, as a save writes it.
  const auto value = rawjson::firstValue(bytes);
  if (!value || value->begin != 0 || value->end != bytes.size() || !rawjson::inReplyForm(bytes))
    return;
  std::lock_guard held(savedLock);
  // A save that came meanwhile is remembered already, and its file is the newer one.
  if (saves == savesBefore) lastSaved = Saved{path, stamp, true};
}

bool isSavedInReplyForm(const std::string& path, const platform::FileStamp& stamp,
                        std::string_view bytes) {
  std::optional<bool> known;
  {
    std::lock_guard held(savedLock);
    if (!lastSaved || lastSaved->path != path || lastSaved->stamp != stamp ||
        bytes.size() != stamp.size)
      return false;
    known = lastSaved->replyForm;
  }
  if (known) return *known;
  const bool replyForm = rawjson::inReplyForm(bytes);
  std::lock_guard held(savedLock);
  // Unless a save came in between, whose file is another.
  if (lastSaved && lastSaved->path == path && lastSaved->stamp == stamp)
    lastSaved->replyForm = replyForm;
  return replyForm;
}
