// Why this unit exists: the data document (products, sales, settings) is the hot path of every
// sale. The page posts the whole document after each change; the server only has to check that it
// is one well-formed JSON value, store exactly its bytes, and later send it back compacted and
// escaped. General JSON libraries build a tree first and run 4 to 25 times slower than a plain
// write of the same bytes, which on a register with a season of sales is a few hundred
// milliseconds per save. One pass over the bytes is several times faster, so that pass is written
// here, and nothing else: structured values still go through the library (text/json.h).
//
// The pass is one state machine that can stop at any byte and go on when more bytes come, so that
// a body is checked while it arrives and the check is done when its last byte is in. It keeps its
// own stack of open containers instead of recursing, so a body nested a million levels deep is
// just a long body. The same pass can write the compact reply form as it goes: it copies the runs
// that need no change in bulk and writes only where white space goes or an escape comes in.
// Inside strings it looks at eight bytes at a time for the bytes that end a plain run.
#include "text/rawjson.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "text/rawjson_state.h"
#include "text/utf8.h"

namespace rawjson {

namespace {

using Byte = unsigned char;
using State = FirstValueReader::State;

static_assert(std::endian::native == std::endian::little,
              "the eight-byte scan takes the first byte of a word as its lowest");

constexpr bool isSpace(Byte c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
constexpr bool isDigit(Byte c) { return static_cast<unsigned>(c - '0') < 10u; }
constexpr bool isHex(Byte c) { return isDigit(c) || static_cast<unsigned>((c | 0x20) - 'a') < 6u; }

const Byte* bytesOf(std::string_view text) { return reinterpret_cast<const Byte*>(text.data()); }

const Byte* skipSpace(const Byte* p, const Byte* end) {
  while (p != end && isSpace(*p)) ++p;
  return p;
}

// How a byte inside a string is treated. kEscaped marks the three characters that the reply form
// writes as escapes.
enum StringByte : Byte { kPlain, kQuote, kBackslash, kControl, kUtf8, kEscaped };

constexpr std::array<Byte, 256> makeStringBytes(bool reply) {
  std::array<Byte, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = c < 0x20 ? kControl : c < 0x80 ? kPlain : kUtf8;
  table['"'] = kQuote;
  table['\\'] = kBackslash;
  if (reply) table['<'] = table['>'] = table['&'] = kEscaped;
  return table;
}
constexpr auto kStringBytes = makeStringBytes(false);
constexpr auto kReplyStringBytes = makeStringBytes(true);

// Eight bytes at a time: a mask with the high bit of each byte that ends a plain run. Only the
// lowest marked byte is sure to be one (the subtractions borrow upwards), and only it is used.
constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHighs = 0x8080808080808080u;
constexpr std::uint64_t zeroBytes(std::uint64_t w) { return (w - kOnes) & ~w & kHighs; }
constexpr std::uint64_t bytesEqual(std::uint64_t w, Byte c) { return zeroBytes(w ^ (kOnes * c)); }

// Eight bytes at a time too: a byte is a digit when it differs from '0' by at most 9; the addition
// marks every larger difference.
const Byte* skipDigits(const Byte* p, const Byte* end) {
  while (end - p >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    const std::uint64_t offset = w ^ (kOnes * '0');
    const std::uint64_t others = ((offset + kOnes * 0x76) | offset) & kHighs;
    if (others != 0) return p + std::countr_zero(others) / 8;
    p += 8;
  }
  while (p != end && isDigit(*p)) ++p;
  return p;
}

template <bool kReply>
std::uint64_t runEnds(const Byte* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  std::uint64_t ends = bytesEqual(w, '"') | bytesEqual(w, '\\') |
                       ((w - kOnes * 0x20) & ~w & kHighs)  // control characters
                       | (w & kHighs);                     // UTF-8
  if constexpr (kReply) ends |= bytesEqual(w, '<') | bytesEqual(w, '>') | bytesEqual(w, '&');
  return ends;
}

std::string_view replacementOf(Byte c) {
  return c == '<' ? "\\u003c" : c == '>' ? "\\u003e" : "\\u0026";
}

enum class Piece { Closed, More, Fault };

// Where the compact form stands: the first byte not written yet, and the output.
struct Writer {
  const Byte* copied;
  std::string* out;

  void writeUpTo(const Byte* p) {
    out->append(reinterpret_cast<const char*>(copied), static_cast<std::size_t>(p - copied));
  }
  void replace(const Byte* p, std::size_t length, std::string_view replacement) {
    writeUpTo(p);
    out->append(replacement);
    copied = p + length;
  }
};

// Reads a string's content from p (inside it) to just past its closing quote. More: the text ends
// first, and p is left at the start of the unfinished piece (a character or an escape).
template <bool kReply>
Piece readString(const Byte*& p, const Byte* const end, Writer& writer) {
  constexpr const auto& kinds = kReply ? kReplyStringBytes : kStringBytes;
  for (;;) {
    for (;;) {
      if (end - p < 8) {
        while (p != end && kinds[*p] == kPlain) ++p;
        if (p == end) return Piece::More;
        break;
      }
      const std::uint64_t ends = runEnds<kReply>(p);
      if (ends != 0) {
        p += std::countr_zero(ends) / 8;
        break;
      }
      p += 8;
    }
    // Tested in the order of how often they end a run; a quote most of all.
    const Byte c = *p;
    if (c == '"') {
      ++p;
      return Piece::Closed;
    }
    const Byte kind = kinds[c];
    if (kind == kUtf8) {
      // Hebrew text is a run of such sequences, each checked by the rules of text/utf8.h and
      // read here without going back to the scan.
      do {
        const std::size_t length =
            utf8Length({reinterpret_cast<const char*>(p), static_cast<std::size_t>(end - p)});
        if (length == kUtf8Cut) return Piece::More;
        if (length == 0) return Piece::Fault;
        // U+2028 and U+2029 are E2 80 A8 and E2 80 A9.
        if (kReply && length == 3 && p[0] == 0xE2 && p[1] == 0x80 && (p[2] == 0xA8 || p[2] == 0xA9))
          writer.replace(p, 3, p[2] == 0xA8 ? "\\u2028" : "\\u2029");
        p += length;
      } while (p != end && *p >= 0x80);
    } else if (kind == kBackslash) {
      // Any four hex digits are an escape, lone surrogates included.
      if (end - p < 2) return Piece::More;
      if (p[1] == 'u') {
        for (int i = 2; i < 6; ++i) {
          if (p + i == end) return Piece::More;
          if (!isHex(p[i])) return Piece::Fault;
        }
        p += 6;
      } else if (p[1] != '\0' && std::strchr("\"\\/bfnrt", p[1]) != nullptr) {
        p += 2;
      } else {
        return Piece::Fault;
      }
    } else if (kReply && kind == kEscaped) {
      writer.replace(p, 1, replacementOf(c));
      ++p;
    } else {
      return Piece::Fault;  // a control character, which must be escaped
    }
  }
}

bool isWordStart(std::string_view word, const Byte* p, const Byte* end) {
  return std::memcmp(p, word.data(), static_cast<std::size_t>(end - p)) == 0;
}

}  // namespace

// Each label reads one piece and jumps straight to the next; `state` names the label, for
// stopping where the text ends and going on from there at the next call.
template <bool kCompact>
void FirstValueReader::scan(std::string_view text, bool last, std::string* out) {
  const Byte* const base = bytesOf(text);
  const Byte* const end = base + text.size();
  const Byte* p = base + at_;
  Writer writer{base + copied_, out};
  State state = state_;
  std::string_view word;
  Piece piece;

  // White space between two tokens: the compact form leaves it out.
  auto skipGap = [&] {
    if (p == end || *p > ' ' || !isSpace(*p)) return;
    if constexpr (kCompact) writer.writeUpTo(p);
    p = skipSpace(p, end);
    writer.copied = p;
  };

  switch (state) {
    case State::Lead:
      goto lead;
    case State::Value:
      goto value;
    case State::ArrayFirst:
      goto arrayFirst;
    case State::ObjectFirst:
      goto objectFirst;
    case State::Name:
      goto name;
    case State::InName:
      goto inName;
    case State::Colon:
      goto colon;
    case State::InString:
      goto inString;
    case State::Minus:
      goto minus;
    case State::Zero:
      goto zero;
    case State::Integer:
      goto integer;
    case State::Dot:
      goto dot;
    case State::Fraction:
      goto fraction;
    case State::Exponent:
      goto exponent;
    case State::ExponentSign:
      goto exponentSign;
    case State::ExponentDigits:
      goto exponentDigits;
    case State::AfterValue:
      goto afterValue;
    case State::Done:
    case State::Failed:
      return;
  }

lead:
  state = State::Lead;
  p = skipSpace(p, end);
  if (p == end) goto more;
  begin_ = static_cast<std::size_t>(p - base);
  writer.copied = p;

value:
  state = State::Value;
  skipGap();
  if (p == end) goto more;
  if (*p == '"') {
    ++p;
    goto inString;
  }
  if (isDigit(*p)) {
    if (*p++ == '0') goto zero;
    goto integer;
  }
  if (*p == '{' || *p == '[') {
    open_.push_back(*p);
    if (*p++ == '{') goto objectFirst;
    goto arrayFirst;
  }
  if (*p == '-') {
    ++p;
    goto minus;
  }
  word = *p == 't' ? "true" : *p == 'f' ? "false" : *p == 'n' ? "null" : "";
  if (word.empty()) goto fail;
  if (static_cast<std::size_t>(end - p) < word.size()) {
    if (isWordStart(word, p, end)) goto more;
    goto fail;
  }
  if (std::memcmp(p, word.data(), word.size()) != 0) goto fail;
  p += word.size();
  goto afterValue;

arrayFirst:
  state = State::ArrayFirst;
  skipGap();
  if (p == end) goto more;
  if (*p != ']') goto value;
  ++p;
  open_.pop_back();
  goto afterValue;

objectFirst:
  state = State::ObjectFirst;
  skipGap();
  if (p == end) goto more;
  if (*p == '}') {
    ++p;
    open_.pop_back();
    goto afterValue;
  }
name:
  state = State::Name;
  skipGap();
  if (p == end) goto more;
  if (*p != '"') goto fail;
  ++p;
inName:
  state = State::InName;
  piece = readString<kCompact>(p, end, writer);
  if (piece != Piece::Closed) goto unfinished;
colon:
  state = State::Colon;
  skipGap();
  if (p == end) goto more;
  if (*p != ':') goto fail;
  ++p;
  goto value;

inString:
  state = State::InString;
  piece = readString<kCompact>(p, end, writer);
  if (piece != Piece::Closed) goto unfinished;
  goto afterValue;

minus:
  state = State::Minus;
  if (p == end) goto more;
  if (*p == '0') {
    ++p;
    goto zero;
  }
  if (!isDigit(*p)) goto fail;
integer:
  state = State::Integer;
  p = skipDigits(p, end);
  goto afterInteger;
zero:
  state = State::Zero;
afterInteger:
  if (p == end) goto numberEnd;
  if (*p == '.') {
    ++p;
    goto dot;
  }
  if ((*p | 0x20) == 'e') {
    ++p;
    goto exponent;
  }
  goto afterValue;
dot:
  state = State::Dot;
  if (p == end) goto numberEnd;
  if (!isDigit(*p)) goto fail;
fraction:
  state = State::Fraction;
  p = skipDigits(p, end);
  if (p == end) goto numberEnd;
  if ((*p | 0x20) == 'e') {
    ++p;
    goto exponent;
  }
  goto afterValue;
exponent:
  state = State::Exponent;
  if (p == end) goto numberEnd;
  if (*p == '+' || *p == '-') {
    ++p;
    goto exponentSign;
  }
  goto exponentFirstDigit;
exponentSign:
  state = State::ExponentSign;
exponentFirstDigit:
  if (p == end) goto numberEnd;
  if (!isDigit(*p)) goto fail;
exponentDigits:
  state = State::ExponentDigits;
  p = skipDigits(p, end);
  if (p == end) goto numberEnd;
  goto afterValue;

afterValue:
  state = State::AfterValue;
  if (open_.empty()) goto done;
  skipGap();
  if (p == end) goto more;
  if (*p == ',') {
    ++p;
    if (open_.back() == '[') goto value;
    goto name;
  }
  // The closing bracket of each opening one: ']' is '[' + 2 and '}' is '{' + 2.
  if (*p != open_.back() + 2) goto fail;
  ++p;
  open_.pop_back();
  goto afterValue;

unfinished:
  if (piece == Piece::Fault) goto fail;
  goto more;
numberEnd:
  // A number that reaches the end of the text so far may go on, unless no more text comes.
  if (!last) goto stop;
  if (state == State::Minus || state == State::Dot || state == State::Exponent ||
      state == State::ExponentSign)
    goto fail;
  if (!open_.empty()) goto fail;
done:
  // The compact form's last run is left to the caller, which may take it from elsewhere.
  state = State::Done;
  goto stop;
more:
  if (!last) goto stop;
fail:
  state = State::Failed;
stop:
  state_ = state;
  at_ = static_cast<std::size_t>(p - base);
  copied_ = static_cast<std::size_t>(writer.copied - base);
}

// The parts of a long text are read by the same pass (rawjson_parts.cpp).
template void FirstValueReader::scan<false>(std::string_view text, bool last, std::string* out);
template void FirstValueReader::scan<true>(std::string_view text, bool last, std::string* out);

void FirstValueReader::read(std::string_view text) {
  // A text that ends where the reading stands, or before, holds nothing new: starting there would
  // start past its end.
  if (text.size() <= at_) return;
  scan<false>(text, false, nullptr);
}

bool FirstValueReader::settled() const { return state_ == State::Done || state_ == State::Failed; }

std::optional<Extent> FirstValueReader::finish(std::string_view text) {
  if (!finishInParts<false>(text, nullptr)) scan<false>(text, true, nullptr);
  if (state_ != State::Done) return std::nullopt;
  return Extent{begin_, at_};
}

std::optional<Extent> FirstValueReader::finishCompact(std::string_view text, std::string& out) {
  if (!finishInParts<true>(text, &out)) scan<true>(text, true, &out);
  if (state_ != State::Done) return std::nullopt;
  out.append(text.substr(copied_, at_ - copied_));
  copied_ = at_;
  return Extent{begin_, at_};
}

std::optional<Extent> firstValue(std::string_view text) { return FirstValueReader().finish(text); }

bool compactWholeInPlace(std::string& text, std::size_t from) {
  const std::string_view value = std::string_view(text).substr(from);
  std::string changed;  // the compact form up to the last run, when it is not the value itself
  FirstValueReader reader;
  if (!reader.finishInParts<true>(value, &changed)) reader.scan<true>(value, true, &changed);
  const bool whole = reader.state_ == FirstValueReader::State::Done &&
                     value.find_first_not_of(" \t\r\n", reader.at_) == std::string_view::npos;
  if (!whole) {
    text.resize(from);
    return false;
  }
  if (changed.empty() && reader.copied_ == reader.begin_) {
    // The page's own documents are compact already: the value stays where it is.
    text.resize(from + reader.at_);
    text.erase(from, reader.begin_);
  } else {
    changed.append(value.substr(reader.copied_, reader.at_ - reader.copied_));
    text.resize(from);
    text += changed;
  }
  return true;
}

std::optional<Extent> appendCompactValue(std::string& out, std::string_view text) {
  const std::size_t before = out.size();
  out.reserve(before + text.size());
  auto extent = FirstValueReader().finishCompact(text, out);
  if (!extent) out.resize(before);
  return extent;
}

void appendCompact(std::string& out, std::string_view json) {
  out.reserve(out.size() + json.size());
  FirstValueReader reader;
  auto extent = reader.finishCompact(json, out);
  std::size_t rest = extent ? extent->end : reader.written();
  std::string_view tail = json.substr(rest);
  if (tail.find_first_not_of(" \t\r\n") != std::string_view::npos) out.append(tail);
}

std::string compact(std::string_view json) {
  std::string out;
  appendCompact(out, json);
  return out;
}

}  // namespace rawjson
