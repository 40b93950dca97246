#include "store/saved_data.h"

#include <mutex>
#include <optional>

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

}  // namespace

void rememberSaved(const std::string& path) {
  auto stamp = platform::fileStamp(path);
  std::lock_guard held(savedLock);
  if (stamp)
    lastSaved = Saved{path, *stamp, std::nullopt};
  else
    lastSaved.reset();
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
