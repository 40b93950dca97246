// A long text in parts, read at the same time on threads of their own: a document of a season's
// sales is one long array of records, and the parts of it are found and proven here, at the finish
// (finishInParts) or while the text still arrives (partAt and join), while the one pass of
// rawjson.cpp reads each part. The states it proves them by: rawjson_state.h.
#include "text/rawjson.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "text/rawjson_state.h"

namespace rawjson {

FirstValueReader FirstValueReader::inArrayAt(std::size_t at) {
  FirstValueReader reader;
  reader.open_ = {'['};
  reader.state_ = State::Value;
  reader.at_ = reader.copied_ = at;
  return reader;
}

std::size_t FirstValueReader::partStart(std::string_view text, std::size_t from) {
  // An array that stays open this long is likely the long one that the text is made of, not a
  // short one inside each of its elements.
  constexpr std::size_t kTrial = 1 << 14;
  constexpr std::size_t kSearch = 1 << 20;
  for (std::size_t at = text.find("},{", from); at < from + kSearch && at != text.npos;
       at = text.find("},{", at + 1)) {
    FirstValueReader trial = inArrayAt(at + 2);
    trial.scan<false>(text.substr(0, std::min(text.size(), at + 2 + kTrial)), false, nullptr);
    if (trial.state_ != State::Done && trial.state_ != State::Failed) return at + 2;
  }
  return text.npos;
}

// The rest of a long text is read in parts at the same time. The first part is this reader's own,
// going on from where it stands. Each other part starts at an element of an array, just after
// "},", and is read as if in an array of its own: a guess, since those bytes can also stand inside
// a string or in another array. The guess of a part is proven when the part before it ends exactly
// there, in an array with nothing else of its own left open: the reading of the part then went
// exactly as one pass would have gone. The last part stops where its array closes, and this
// reader goes on from there to the end. When any proof fails (the text is broken, or a guess was
// wrong), this reader and `out` are left as they were, and false.
template <bool kCompact>
bool FirstValueReader::finishInParts(std::string_view text, std::string* out) {
  constexpr std::size_t kPartFrom = 2 << 20;
  if (state_ == State::Done || state_ == State::Failed) return false;
  const std::size_t from = at_;
  const std::size_t parts = std::min<std::size_t>(
      {8, std::thread::hardware_concurrency(), (text.size() - from) / kPartFrom});
  if (parts < 2) return false;
  std::vector<std::size_t> starts = {from};
  for (std::size_t k = 1; k < parts; ++k) {
    const std::size_t nominal = from + (text.size() - from) * k / parts;
    const std::size_t at = partStart(text, std::max(starts.back() + 1, nominal));
    if (at == text.npos) break;
    starts.push_back(at);
  }
  const std::size_t count = starts.size();
  if (count < 2) return false;

  const FirstValueReader saved = *this;
  const std::size_t before = kCompact ? out->size() : 0;
  std::vector<FirstValueReader> readers(count);  // the first part is this reader
  std::vector<std::string> outs(count);          // and writes straight to `out`
  auto readPart = [&](std::size_t k) {
    FirstValueReader& reader = k == 0 ? *this : readers[k];
    std::string* written = k == 0 ? out : &outs[k];
    if (k > 0) reader = inArrayAt(starts[k]);
    const bool isLast = k + 1 == count;
    // The last run of each part is left unwritten, to be copied straight from the text once the
    // parts are proven: a part without changes is then copied once, or not at all.
    reader.scan<kCompact>(isLast ? text : text.substr(0, starts[k + 1]), false, written);
  };
  // Each part but the first is read by whoever claims it first: a thread of its own, or this one
  // once the first part is read. A thread that was started but never runs (under wine it happens)
  // or that runs late then costs nothing, and only the parts a thread has claimed are waited for.
  // The claims outlive this call; a thread touches the parts only after its claim succeeded.
  struct Claims {
    std::mutex lock;
    std::condition_variable done;
    std::vector<bool> taken;
    std::size_t reading = 0;
  };
  auto claims = std::make_shared<Claims>();
  claims->taken.assign(count, false);
  auto claim = [](Claims& c, std::size_t k) {
    std::lock_guard held(c.lock);
    if (c.taken[k]) return false;
    c.taken[k] = true;
    ++c.reading;
    return true;
  };
  auto release = [](Claims& c) {
    std::lock_guard held(c.lock);
    --c.reading;
    c.done.notify_all();
  };
  for (std::size_t k = 1; k < count; ++k) {
    try {
      std::thread([claims, claim, release, &readPart, k] {
        if (!claim(*claims, k)) return;
        readPart(k);
        release(*claims);
      }).detach();
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the rest are read here
    }
  }
  readPart(0);
  for (std::size_t k = 1; k < count; ++k) {
    if (!claim(*claims, k)) continue;
    readPart(k);
    release(*claims);
  }
  {
    std::unique_lock held(claims->lock);
    claims->done.wait(held, [&] { return claims->reading == 0; });
  }

  if (!fitsWith(&readers[1], count - 1)) {
    *this = saved;
    if constexpr (kCompact) out->resize(before);
    return false;
  }
  const FirstValueReader& last = readers[count - 1];
  if constexpr (kCompact) {
    // With nothing written anywhere, the whole value so far stays one run not written yet.
    bool untouched = out->size() == before;
    for (std::size_t k = 1; k < count; ++k)
      untouched = untouched && outs[k].empty() && readers[k].copied_ == starts[k];
    if (!untouched) {
      out->append(text.substr(copied_, at_ - copied_));
      for (std::size_t k = 1; k < count; ++k) {
        *out += outs[k];
        out->append(text.substr(readers[k].copied_, readers[k].at_ - readers[k].copied_));
      }
      copied_ = last.at_;
    }
  }
  goOnAfter<kCompact>(text, last, out);
  return true;
}

// A part's guess holds when the pass reaches its start just inside an array, as the part's reader
// was started: from there the pass reads the part exactly as that reader did, for as long as the
// array stays open, whatever lies deeper in the pass's stack. A part that ends where the next one
// starts with only that array open leaves the pass in the same state again, and the last one
// closes the array.
bool FirstValueReader::fitsWith(const FirstValueReader* parts, std::size_t count) const {
  bool proven = count > 0 && state_ == State::Value && !open_.empty() && open_.back() == '[';
  for (std::size_t k = 0; k + 1 < count; ++k)
    proven = proven && parts[k].state_ == State::Value && parts[k].open_.size() == 1;
  return proven && parts[count - 1].state_ == State::Done;
}

template <bool kCompact>
void FirstValueReader::goOnAfter(std::string_view text, const FirstValueReader& last,
                                 std::string* out) {
  open_.pop_back();  // the array that the last part closed
  state_ = State::AfterValue;
  at_ = last.at_;
  scan<kCompact>(text, true, out);
}

std::optional<FirstValueReader> FirstValueReader::partAt(std::string_view text, std::size_t from) {
  const std::size_t at = partStart(text, from);
  if (at == text.npos) return std::nullopt;
  return inArrayAt(at);
}

bool FirstValueReader::join(std::string_view text, const std::vector<FirstValueReader>& parts,
                            const std::vector<std::size_t>& starts) {
  if (parts.empty() || starts.size() != parts.size() || at_ != starts[0]) return false;
  for (std::size_t k = 0; k + 1 < parts.size(); ++k)
    if (parts[k].at_ != starts[k + 1]) return false;
  if (!fitsWith(parts.data(), parts.size())) return false;
  goOnAfter<false>(text, parts.back(), nullptr);
  return true;
}

template bool FirstValueReader::finishInParts<false>(std::string_view text, std::string* out);
template bool FirstValueReader::finishInParts<true>(std::string_view text, std::string* out);

}  // namespace rawjson
