/*
 * Reads JSON without building a tree: a scanner finds where a value begins and ends, and the
 * functions here pass around views of the text and decode only the pieces asked for.
 * JsonText::first picks the value out of the input; the walking functions expect values delimited
 * by the scanner and check little themselves. Fields looks members up by name on top of
 * forEachMember, ignoring ASCII letter case. The views stay valid only as long as the text behind
 * them.
 */
#include "text/json.h"

#include <charconv>

#include "platform/hex.h"
#include "text/ascii.h"
#include "text/rawjson.h"
#include "text/utf8.h"

namespace {

std::size_t skipSpace(std::string_view text, std::size_t at) {
  while (at < text.size() &&
         (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r'))
    ++at;
  return at;
}

// The value that starts at `at` (white space before it allowed); `at` moves past it. Read in one
// pass that stops at the value's end: what follows it in the container may be long, and reading
// that in parts (rawjson::firstValue) would cost far more than the value itself.
std::string_view valueAt(std::string_view text, std::size_t& at) {
  rawjson::FirstValueReader reader;
  reader.read(text.substr(at));
  // The extent counts from the start of the substring, not of the text, hence the additions of at
  // below.
  auto extent = reader.finish(text.substr(at));
  if (!extent) {
    // Moving to the end makes the caller's loop stop; the empty view tells it that no value was
    // found.
    at = text.size();
    return {};
  }
  std::string_view value = text.substr(at + extent->begin, extent->end - extent->begin);
  at += extent->end;
  return value;
}

int hexValue(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return -1;
  int value = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    int digit = platform::hexDigit(text[i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

char escaped(char c) {
  switch (c) {
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    default:
      return c;  // " \ /
  }
}

// Walks the items of an array or the members of an object; `each` gets the member's name token
// (empty for an array item) and the value.
bool walk(std::string_view container, char open,
          const std::function<bool(std::string_view, std::string_view)>& each) {
  std::size_t at = skipSpace(container, 0);
  if (at >= container.size() || container[at] != open) return false;
  at = skipSpace(container, at + 1);
  // In ASCII both closing brackets lie two places after their opening ones.
  if (at < container.size() && container[at] == open + 2) return true;  // ] or }
  while (at < container.size()) {
    std::string_view name;
    if (open == '{') {
      name = valueAt(container, at);
      at = skipSpace(container, at) + 1;  // the colon
    }
    std::string_view value = valueAt(container, at);
    // Even the shortest value has a character, so an empty view can only mean that valueAt failed.
    if (value.empty()) return false;
    if (!each(name, value)) return false;
    at = skipSpace(container, at);
    if (at >= container.size() || container[at] != ',') break;
    ++at;
  }
  return true;
}

}  // namespace

std::string dumpJson(const Json& value) {
  // Writes a single line and leaves non-ASCII text unescaped. The replace handler puts U+FFFD in
  // place of invalid UTF-8, for which dump would otherwise throw.
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<JsonText> JsonText::first(std::string_view text,
                                        std::optional<rawjson::Extent> found) {
  JsonText out;
  out.source_ = text;
  // The scanner checks the UTF-8 of what it reads, so valid text needs no pass of its own: only a
  // text it refuses is repaired and read again.
  auto extent = found ? found : rawjson::firstValue(text);
  if (!extent) {
    auto repaired = repairedUtf8(text);
    if (!repaired) return std::nullopt;
    out.repaired_ = std::move(*repaired);
    // From here the extent counts in repaired_, whose length can differ from the source's; value()
    // and whole() therefore choose between the two strings by the same test.
    extent = rawjson::firstValue(out.repaired_);
  }
  if (!extent) return std::nullopt;
  out.begin_ = extent->begin;
  out.end_ = extent->end;
  return out;
}

// After a repair the view points into this object's own string, so it must not be used once the
// object is moved or destroyed.
std::string_view JsonText::value() const {
  std::string_view all = repaired_.empty() ? source_ : std::string_view(repaired_);
  return all.substr(begin_, end_ - begin_);
}

bool JsonText::whole() const {
  std::string_view all = repaired_.empty() ? source_ : std::string_view(repaired_);
  // first() does not ask this itself; a caller that wants nothing but white space after the value
  // has to.
  return skipSpace(all, end_) == all.size();
}

std::optional<std::string> jsonString(std::string_view value) {
  // The value has to be one whole string token: the closing quote is cut off unseen, and the loop
  // relies on each backslash being followed by a complete escape.
  if (value.size() < 2 || value.front() != '"') return std::nullopt;
  std::string_view body = value.substr(1, value.size() - 2);
  std::string out;
  out.reserve(body.size());
  for (std::size_t i = 0; i < body.size();) {
    std::size_t slash = body.find('\\', i);
    // Copies the stretch up to the next backslash in one piece; npos as the count means the rest
    // of the body.
    out.append(body, i, slash == std::string_view::npos ? slash : slash - i);
    if (slash == std::string_view::npos) break;
    i = slash;
    if (body[i + 1] != 'u') {
      out += escaped(body[i + 1]);
      i += 2;
      continue;
    }
    char32_t unit = static_cast<char32_t>(hexValue(body, i + 2));
    i += 6;
    bool high = unit >= 0xD800 && unit <= 0xDBFF;
    // Looks ahead for the second half of a surrogate pair. If what follows is no low surrogate, i
    // stays where it is and that escape is decoded by itself in the next round.
    int low = high && body.substr(i, 2) == "\\u" ? hexValue(body, i + 2) : -1;
    if (low >= 0xDC00 && low <= 0xDFFF) {
      appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00));
      i += 6;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      // Half a pair is no character and has no valid UTF-8 form.
      out += kReplacementChar;
    } else {
      appendUtf8(out, unit);
    }
  }
  return out;
}

std::optional<std::int64_t> jsonInteger(std::string_view value) {
  std::int64_t n = 0;
  auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
  // from_chars stops at the first character that does not belong to an integer, so "1.0" and "1e3"
  // end early and are refused, as is a number outside 64 bits.
  if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
  return n;
}

std::optional<bool> jsonBoolean(std::string_view value) {
  if (value == "true") return true;
  if (value == "false") return false;
  return std::nullopt;
}

bool forEachMember(std::string_view object,
                   const std::function<bool(std::string_view, std::string_view)>& each) {
  return walk(object, '{', [&](std::string_view token, std::string_view value) {
    std::string_view name = token.substr(1, token.size() - 2);
    if (name.find('\\') == std::string_view::npos) return each(name, value);
    // The decoded name lives only until the callback returns, so the callback must not keep the
    // view it gets.
    std::string decoded = jsonString(token).value_or("");
    return each(decoded, value);
  });
}

bool forEachItem(std::string_view array, const std::function<bool(std::string_view)>& each) {
  return walk(array, '[', [&](std::string_view, std::string_view item) { return each(item); });
}

// Calls back for the members whose name matches and stops with false once the callback returns
// false. Members that are null are passed over, and a value that is no object has no members, so a
// missing field counts as success.
bool Fields::each(std::string_view name, const std::function<bool(std::string_view)>& each) const {
  if (!value_.starts_with('{')) return true;
  return forEachMember(value_, [&](std::string_view key, std::string_view value) {
    return !equalIgnoringCase(key, name) || jsonNull(value) || each(value);
  });
}

std::optional<std::string_view> Fields::find(std::string_view name) const {
  std::optional<std::string_view> found;
  each(name, [&](std::string_view value) {
    // Later matches overwrite earlier ones: in {"a":1,"A":2}, the name "a" finds 2.
    found = value;
    return true;
  });
  return found;
}

std::optional<std::string_view> Fields::raw(std::string_view name) const {
  std::optional<std::string_view> found;
  if (value_.starts_with('{')) {
    forEachMember(value_, [&](std::string_view key, std::string_view value) {
      // Unlike find, this keeps a null: for {"a":1,"a":null} it returns null where find returns 1.
      if (equalIgnoringCase(key, name)) found = value;
      return true;
    });
  }
  return found;
}

// False only for a value of the wrong type. If the member is missing or null the result is true
// and out keeps what it held, so a caller can set its default beforehand.
bool Fields::text(std::string_view name, std::string& out) const {
  return each(name, [&](std::string_view value) {
    auto text = jsonString(value);
    if (text) out = std::move(*text);
    return text.has_value();
  });
}

bool Fields::integer(std::string_view name, std::int64_t& out) const {
  return each(name, [&](std::string_view value) {
    auto n = jsonInteger(value);
    if (n) out = *n;
    return n.has_value();
  });
}

bool Fields::boolean(std::string_view name, bool& out) const {
  return each(name, [&](std::string_view value) {
    auto b = jsonBoolean(value);
    if (b) out = *b;
    return b.has_value();
  });
}

bool Fields::texts(std::string_view name, std::vector<std::string>& out) const {
  return each(name, [&](std::string_view value) {
    // Collected aside, so that a list with one item that is no string leaves out untouched.
    std::vector<std::string> list;
    bool ok = forEachItem(value, [&](std::string_view item) {
      auto text = jsonString(item);
      if (text) list.push_back(std::move(*text));
      return text.has_value();
    });
    if (ok) out = std::move(list);
    return ok;
  });
}

bool Fields::items(std::string_view name, const std::function<bool(std::string_view)>& item) const {
  // Walks only the last match, and only after every match has proved to be an array, so no item is
  // handed out when one of them is not.
  std::optional<std::string_view> last;
  bool arrays = each(name, [&](std::string_view value) {
    last = value;
    return value.starts_with('[');
  });
  return arrays && (!last || forEachItem(*last, item));
}
