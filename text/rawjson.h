#pragma once
// The data document's own JSON unit: it finds and validates the first JSON value of a body, also
// while the body is still arriving, and writes JSON text compactly in the reply form. It never
// builds a tree, so numbers and escapes stay exactly as the page wrote them. Why it is not the
// JSON library: see rawjson.cpp.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rawjson {

struct Extent {
  std::size_t begin;
  std::size_t end;
};  // byte offsets [begin, end) in the text

// Finds the first complete JSON value of a text that may arrive piece by piece (RFC 8259 grammar,
// UTF-8 checked; leading white space skipped; anything after the value ignored). A byte order mark
// is no white space of the grammar, so a text that starts with one holds no value. Escapes of lone
// UTF-16 surrogates such as "\ud83d" are accepted: the grammar allows them and the page's
// JSON.stringify writes them. The rest of a long text is read in parts on threads of their own when
// the finish comes (rawjson_parts.cpp).
class FirstValueReader {
 public:
  // Reads on through `text`, which holds every byte given so far: the earlier ones unchanged,
  // though the buffer may have moved. What it has read is never read again, and nothing past the
  // end of `text` is ever read.
  void read(std::string_view text);
  // No more bytes come: the value, or nullopt when `text` does not start with one complete value.
  std::optional<Extent> finish(std::string_view text);
  // True once more bytes cannot change the outcome: the value is complete, or the text is broken.
  bool settled() const;

  // Validates the first value of the whole text and appends its compact form to `out` in the same
  // pass (see appendCompact). On a fault, `out` holds the compact form of the text before it.
  std::optional<Extent> finishCompact(std::string_view text, std::string& out);
  // After finishCompact: how much of the text it has written to `out`, in its compact form.
  std::size_t written() const { return copied_; }

  // Reading a long text in parts while it still arrives, each part by a reader of its own that may
  // run on another thread (server/json_body.cpp). A part starts where an element of an array seems
  // to start, at or after `from`; nullopt when no such place is found nearby. The guess is proven
  // by join().
  static std::optional<FirstValueReader> partAt(std::string_view text, std::size_t from);
  // The first byte not read yet; for a part that has not read anything, where it starts.
  std::size_t position() const { return at_; }
  // This reader has read the text up to starts[0], each of `parts` from starts[k] up to
  // starts[k + 1], the last one on to where its array closed. Goes on from there to the end of the
  // text as one pass over all of it would have gone, and true; false when the parts cannot be
  // proven to fit together, and nothing has changed then.
  bool join(std::string_view text, const std::vector<FirstValueReader>& parts,
            const std::vector<std::size_t>& starts);

  enum class State : unsigned char;

 private:
  template <bool kCompact>
  void scan(std::string_view text, bool last, std::string* out);
  // Reads the rest of a long text to its end in parts, on threads of their own; false when the
  // parts could not be proven to fit together, and nothing has changed then.
  template <bool kCompact>
  bool finishInParts(std::string_view text, std::string* out);
  friend bool compactWholeInPlace(std::string& text, std::size_t from);
  // Where a part can start at or after `from`; npos when no place is found nearby.
  static std::size_t partStart(std::string_view text, std::size_t from);
  // Whether `parts`, read after this reader as join() says, fit together as one pass.
  bool fitsWith(const FirstValueReader* parts, std::size_t count) const;
  // Once fitsWith(): the one pass goes on from where the last part's array closed.
  template <bool kCompact>
  void goOnAfter(std::string_view text, const FirstValueReader& last, std::string* out);
  // A reader that starts at `at` as if just inside an array.
  static FirstValueReader inArrayAt(std::size_t at);

  std::vector<unsigned char> open_;  // the containers entered and not yet closed: '[' or '{'
  std::size_t at_ = 0;               // the first byte not read yet
  std::size_t begin_ = 0;            // where the value starts
  std::size_t copied_ = 0;           // compact form: the first byte not written to `out` yet
  State state_{};
};

// The value that `text` holds from `from` on, in the compact form of appendCompact, in place of
// the stored text: when the value is compact already, as the page's own documents are, it stays
// where it is and nothing is copied. False, and `text` cut back to `from`, unless the text from
// there is exactly one valid value with white space around it.
bool compactWholeInPlace(std::string& text, std::size_t from);

// The first value of the whole text; nullopt when the text does not start with one.
std::optional<Extent> firstValue(std::string_view text);

// Appends the first value of `text` compactly to `out` and returns its extent: white space outside
// strings dropped, and inside strings < > & U+2028 U+2029 written as the escapes \u003c \u003e
// \u0026 \u2028 \u2029. Numbers and existing escapes stay byte for byte. Validating and writing
// are one pass, and unchanged runs are copied in bulk; a long text is split into parts that
// threads of their own read at the same time. When the text does not start with one valid value,
// nullopt, and `out` is as it was.
std::optional<Extent> appendCompactValue(std::string& out, std::string_view text);

// The same for text that is known to be one valid JSON value, with white space around it allowed.
// Text that is not comes out compacted up to the first fault and as it stands from there; nothing
// past its end is read.
void appendCompact(std::string& out, std::string_view json);
std::string compact(std::string_view json);

}  // namespace rawjson
