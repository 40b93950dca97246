#include "store/saved_data.h"

#include <atomic>
#include <memory>
#include <optional>

#include "platform/platform.h"
#include "server/reply_form.h"

namespace {

struct Saved {
  std::string path;
  platform::FileStamp stamp;
  // Whether its bytes are in the reply form already: found out at its first reading.
  std::optional<bool> replyForm;
};

// Replaced whole, never changed in place: a save and any number of readings meet here without a
// lock of their own.
std::atomic<std::shared_ptr<const Saved>>& lastSaved() {
  static std::atomic<std::shared_ptr<const Saved>> saved;
  return saved;
}

}  // namespace

void rememberSaved(const std::string& path) {
  auto stamp = platform::fileStamp(path);
  lastSaved().store(stamp ? std::make_shared<const Saved>(Saved{path, *stamp, std::nullopt})
                          : nullptr);
}

bool isSavedInReplyForm(const std::string& path, const platform::FileStamp& stamp,
                        std::string_view bytes) {
  std::shared_ptr<const Saved> saved = lastSaved().load();
  if (!saved || saved->path != path || saved->stamp != stamp || bytes.size() != stamp.size)
    return false;
  if (saved->replyForm) return *saved->replyForm;
  const bool replyForm = rawjson::inReplyForm(bytes);
  auto known = std::make_shared<const Saved>(Saved{saved->path, saved->stamp, replyForm});
  // Unless a save came in between, whose file is another.
  lastSaved().compare_exchange_strong(saved, known);
  return replyForm;
}
