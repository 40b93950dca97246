#include "store/saved_data.h"

#include <mutex>
#include <optional>

#include "platform/platform.h"
#include "text/reply_form.h"

namespace {

struct Saved {
  std::string path;
  platform::FileStamp stamp;
  // Whether its bytes are in the reply form already: found out at its first reading.
  std::optional<bool> replyForm;
};

// A save and any number of readings meet here: each holds the lock only to copy or replace the
// record, never while it reads a file or checks its bytes.
struct LastSaved {
  std::mutex lock;
  std::optional<Saved> saved;
};

LastSaved& lastSaved() {
  static LastSaved last;
  return last;
}

}  // namespace

void rememberSaved(const std::string& path) {
  auto stamp = platform::fileStamp(path);
  LastSaved& last = lastSaved();
  std::lock_guard held(last.lock);
  if (stamp)
    last.saved = Saved{path, *stamp, std::nullopt};
  else
    last.saved.reset();
}

bool isSavedInReplyForm(const std::string& path, const platform::FileStamp& stamp,
                        std::string_view bytes) {
  LastSaved& last = lastSaved();
  std::optional<Saved> saved;
  {
    std::lock_guard held(last.lock);
    saved = last.saved;
  }
  if (!saved || saved->path != path || saved->stamp != stamp || bytes.size() != stamp.size)
    return false;
  if (saved->replyForm) return *saved->replyForm;
  const bool replyForm = rawjson::inReplyForm(bytes);
  std::lock_guard held(last.lock);
  // Unless a save came in between, whose file is another.
  if (last.saved && last.saved->path == path && last.saved->stamp == stamp)
    last.saved->replyForm = replyForm;
  return replyForm;
}
