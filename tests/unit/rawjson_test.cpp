// The data document's JSON unit, checked against nlohmann/json as the oracle: what nlohmann reads
// as the first value of a text, firstValue must find with the same extent, and what nlohmann
// refuses, firstValue must refuse. Two differences are deliberate and tested on their own: escapes
// of lone UTF-16 surrogates (the grammar allows them, nlohmann refuses them) and numbers past the
// range of a double (the grammar allows them, nlohmann refuses them as an overflow).
#include "text/rawjson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::literals;
using rawjson::compact;
using rawjson::Extent;
using rawjson::firstValue;

// The input as it can be read in a failure message: control and non-ASCII bytes as \xHH.
std::string printable(std::string_view text) {
  constexpr std::size_t kShown = 160;
  std::string out;
  for (std::size_t i = 0; i < text.size() && i < kShown; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      out += static_cast<char>(c);
    } else {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  if (text.size() > kShown) out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

std::string describe(const std::optional<Extent>& extent) {
  if (!extent) return "refused";
  return "[" + std::to_string(extent->begin) + "," + std::to_string(extent->end) + ")";
}

// Records what the oracle needs beyond accept or refuse: whether the top-level value is a number
// (nlohmann then has read one byte past it) and why a text was refused. It also counts the spaces
// that the strings hold once decoded.
class OracleSax {
 public:
  bool topLevelNumber = false;
  int errorId = 0;
  std::string errorText;
  std::ptrdiff_t stringSpaces = 0;

  bool null() { return scalar(false); }
  bool boolean(bool) { return scalar(false); }
  bool number_integer(nlohmann::json::number_integer_t) { return scalar(true); }
  bool number_unsigned(nlohmann::json::number_unsigned_t) { return scalar(true); }
  bool number_float(nlohmann::json::number_float_t, const std::string&) { return scalar(true); }
  bool string(std::string& text) {
    stringSpaces += std::count(text.begin(), text.end(), ' ');
    return scalar(false);
  }
  bool binary(nlohmann::json::binary_t&) { return scalar(false); }
  bool start_object(std::size_t) { return open(); }
  bool key(std::string& text) {
    stringSpaces += std::count(text.begin(), text.end(), ' ');
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(); }
  bool end_array() { return close(); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    errorId = error.id;
    errorText = error.what();
    return false;
  }

 private:
  bool scalar(bool isNumber) {
    if (depth_ == 0) topLevelNumber = isNumber;
    return true;
  }
  bool open() {
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }
  int depth_ = 0;
};

struct Verdict {
  bool comparable = true;  // false for the two deliberate differences
  std::optional<Extent> extent;
  std::string reason;
};

std::string describe(const Verdict& verdict) {
  return verdict.comparable ? describe(verdict.extent) : "not comparable: " + verdict.reason;
}

// nlohmann's first value of the text, read from a stream so that the stream position shows where
// the value ended.
Verdict oracle(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) return {false, std::nullopt, "a byte order mark"};
  std::istringstream in{std::string(text)};
  OracleSax sax;
  const bool accepted =
      nlohmann::json::sax_parse(in, &sax, nlohmann::json::input_format_t::json, /*strict=*/false);
  if (!accepted) {
    const bool lonesurrogate = sax.errorText.find("surrogate U+") != std::string::npos;
    const bool overflow = sax.errorId == 406;
    return {!lonesurrogate && !overflow, std::nullopt, sax.errorText};
  }
  const bool readToEnd = in.eof();
  in.clear();
  auto end = static_cast<std::size_t>(in.tellg());
  if (sax.topLevelNumber && !readToEnd) --end;
  std::size_t begin = 0;
  while (begin < text.size() && std::string_view(" \t\r\n").find(text[begin]) != std::string::npos)
    ++begin;
  return {true, Extent{begin, end}, {}};
}

// The reader fed the text `step` bytes at a time, each time from a fresh copy of all the bytes so
// far, so that the buffer moves as a growing body's does.
std::optional<Extent> inPieces(std::string_view text, std::size_t step) {
  rawjson::FirstValueReader reader;
  for (std::size_t at = step; at < text.size(); at += step)
    reader.read(std::string(text.substr(0, at)));
  return reader.finish(std::string(text));
}

struct FirstValueCase {
  std::string_view text;
  std::optional<Extent> expected;
};

constexpr auto kRefused = std::nullopt;

TEST(RawJsonFirstValue, MatchesExpectedExtentAndOracle) {
  const std::vector<FirstValueCase> cases = {
      // Scalars and containers, whole texts.
      {"null", Extent{0, 4}},
      {"true", Extent{0, 4}},
      {"false", Extent{0, 5}},
      {"0", Extent{0, 1}},
      {"-0", Extent{0, 2}},
      {"123", Extent{0, 3}},
      {"-1.5e+10", Extent{0, 8}},
      {"1E5", Extent{0, 3}},
      {"0.0e-0", Extent{0, 6}},
      {"123456789012345678901234567890", Extent{0, 30}},
      {R"("")", Extent{0, 2}},
      {R"("abc")", Extent{0, 5}},
      {"[]", Extent{0, 2}},
      {"{}", Extent{0, 2}},
      {"[[]]", Extent{0, 4}},
      {R"({"a":[1,{"b":null}],"c":{}})", Extent{0, 27}},
      {R"({"a":1,"a":2})", Extent{0, 13}},
      // White space around and inside; only the value's own bytes count.
      {" \t\r\n[ 1 , 2 ]  ", Extent{4, 13}},
      {"{ \"a\" : [ ] , \"b\" :\n{ } }\n", Extent{0, 25}},
      // Anything after the first complete value is ignored.
      {"[1]garbage", Extent{0, 3}},
      {R"({"a":1}{)", Extent{0, 7}},
      {"[1] [2]", Extent{0, 3}},
      {"123 x", Extent{0, 3}},
      {"123abc", Extent{0, 3}},
      {"01", Extent{0, 1}},
      {"-01", Extent{0, 2}},
      {"1.5.3", Extent{0, 3}},
      {"truex", Extent{0, 4}},
      {"\"a\"\"b\"", Extent{0, 3}},
      {"null\0"sv, Extent{0, 4}},
      // Escapes and UTF-8 inside strings.
      {R"("\"\\\/\b\f\n\r\t\u00e9\uABCD")", Extent{0, 30}},
      {R"("\ud83d\ude00")", Extent{0, 14}},
      {"\"\xC3\xA9\"", Extent{0, 4}},
      {"\"\xE2\x82\xAC\"", Extent{0, 5}},
      {"\"\xF0\x9F\x98\x80\"", Extent{0, 6}},
      {"\"\xF4\x8F\xBF\xBF\"", Extent{0, 6}},
      {"\"\xEF\xBB\xBF\"", Extent{0, 5}},
      {"\"\xED\x9F\xBF\"", Extent{0, 5}},
      {"\"\xEE\x80\x80\"", Extent{0, 5}},
      {"\"\x7F\"", Extent{0, 3}},
      {"\"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D <b>&\"", Extent{0, 15}},
      // Incomplete texts.
      {"", kRefused},
      {"   ", kRefused},
      {"[", kRefused},
      {"[1", kRefused},
      {"[1,", kRefused},
      {R"({"a")", kRefused},
      {R"({"a":)", kRefused},
      {R"({"a":1)", kRefused},
      {R"("abc)", kRefused},
      {R"("abc\)", kRefused},
      {R"("\u12)", kRefused},
      {"tru", kRefused},
      {"-", kRefused},
      // Structure.
      {"[1,]", kRefused},
      {"[,1]", kRefused},
      {"[1 2]", kRefused},
      {"[1;2]", kRefused},
      {"[1}", kRefused},
      {R"({"a":1])", kRefused},
      {R"({"a"})", kRefused},
      {R"({"a":})", kRefused},
      {R"({"a":1,})", kRefused},
      {R"({"a" 1})", kRefused},
      {R"({"a"::1})", kRefused},
      {"{a:1}", kRefused},
      {"{1:1}", kRefused},
      {"{'a':1}", kRefused},
      {"]", kRefused},
      {"}", kRefused},
      {",", kRefused},
      {":", kRefused},
      {"x[1]", kRefused},
      {"/* c */ 1", kRefused},
      {"// c\n1", kRefused},
      {"\0"sv, kRefused},
      {"[\0]"sv, kRefused},
      {"\f1", kRefused},
      {"\xC2\xA0"
       "1",
       kRefused},
      {" \xEF\xBB\xBF[1]", kRefused},
      {"\xEF\xBB[1]", kRefused},
      // Numbers.
      {"+1", kRefused},
      {".5", kRefused},
      {"1.", kRefused},
      {"1.e5", kRefused},
      {"1e", kRefused},
      {"1e+", kRefused},
      {"-a", kRefused},
      {"[01]", kRefused},
      {"[-01]", kRefused},
      {"[00]", kRefused},
      {"[1.5.3]", kRefused},
      {"[0x10]", kRefused},
      {"[1e5e5]", kRefused},
      {"NaN", kRefused},
      {"Infinity", kRefused},
      {"-Infinity", kRefused},
      // Literals.
      {"True", kRefused},
      {"nul", kRefused},
      {"nulll", Extent{0, 4}},
      {"[nulll]", kRefused},
      {"[truefalse]", kRefused},
      // Escapes.
      {R"("\x41")", kRefused},
      {R"("\v")", kRefused},
      {R"("\a")", kRefused},
      {R"("\0")", kRefused},
      {R"("\U0041")", kRefused},
      {R"("\u12G4")", kRefused},
      {R"("\u 123")", kRefused},
      {R"("\')", kRefused},
      {R"("\)", kRefused},
      // Control characters must be escaped.
      {"\"\t\"", kRefused},
      {"\"\n\"", kRefused},
      {"\"\x01\"", kRefused},
      {"\"\x1F\"", kRefused},
      {"\"a\0b\""sv, kRefused},
      // Invalid UTF-8.
      {"\"\x80\"", kRefused},
      {"\"\xBF\"", kRefused},
      {"\"\xC0\xAF\"", kRefused},
      {"\"\xC1\xBF\"", kRefused},
      {"\"\xE0\x80\xAF\"", kRefused},
      {"\"\xE0\x9F\xBF\"", kRefused},
      {"\"\xED\xA0\x80\"", kRefused},
      {"\"\xED\xBF\xBF\"", kRefused},
      {"\"\xF0\x80\x80\xAF\"", kRefused},
      {"\"\xF0\x8F\xBF\xBF\"", kRefused},
      {"\"\xF4\x90\x80\x80\"", kRefused},
      {"\"\xF5\x80\x80\x80\"", kRefused},
      {"\"\xF8\x88\x80\x80\x80\"", kRefused},
      {"\"\xFE\"", kRefused},
      {"\"\xFF\"", kRefused},
      {"\"\xC3\"", kRefused},
      {"\"\xC3"
       "a\"",
       kRefused},
      {"\"\xE2\x82\"", kRefused},
      {"\"\xE2\x82"
       "a\"",
       kRefused},
      {"\"\xF0\x9F\x98\"", kRefused},
      {"\"\xF0\x9F\x98", kRefused},
      {"[\xC3\xA9]", kRefused},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(printable(row.text));
    EXPECT_EQ(describe(firstValue(row.text)), describe(row.expected));
    EXPECT_EQ(describe(oracle(row.text)), describe(row.expected));
    for (std::size_t step : {1, 2, 5})
      EXPECT_EQ(describe(inPieces(row.text, step)), describe(row.expected))
          << "in pieces of " << step;
  }
}

// JSON.stringify on the page writes half an emoji as a lone surrogate escape; refusing it would
// make every later save of that register fail.
TEST(RawJsonFirstValue, AcceptsLoneSurrogateEscapes) {
  const std::vector<std::string_view> cases = {
      R"("\ud83d")",
      R"("\udc00")",
      R"("\uDBFF")",
      R"("\ude00\ud83d")",
      R"("\ud83dx")",
      R"("\ud83d\u0041")",
      R"(["abc\ud83d",1])",
      R"({"\ud800":"\udfff"})",
      R"({"name":"\u05e9\ud83d","qty":1})",
  };
  for (const auto text : cases) {
    SCOPED_TRACE(printable(text));
    EXPECT_EQ(describe(firstValue(text)), describe(Extent{0, text.size()}));
    EXPECT_FALSE(oracle(text).comparable) << "the oracle accepts this one; move it to the table";
    EXPECT_EQ(compact(text), text);
  }
}

// A byte order mark is no white space of the grammar, so a text that starts with one holds no
// value, however it arrives; the library skips the mark.
TEST(RawJsonFirstValue, RefusesALeadingByteOrderMark) {
  for (const auto text : {"\xEF\xBB\xBF"sv, "\xEF\xBB\xBF{\"a\":1}"sv, "\xEF\xBB\xBF [1]"sv,
                          "\xEF\xBB\xBF\"\xEF\xBB\xBF\""sv}) {
    SCOPED_TRACE(printable(text));
    EXPECT_EQ(describe(firstValue(text)), "refused");
    EXPECT_FALSE(oracle(text).comparable);
    for (std::size_t step : {1, 2, 3, 4})
      EXPECT_EQ(describe(inPieces(text, step)), "refused") << "in pieces of " << step;
    rawjson::FirstValueReader reader;
    reader.read("");
    EXPECT_EQ(describe(reader.finish(text)), "refused") << "after an empty first piece";
  }
}

TEST(RawJsonFirstValue, AcceptsNumbersPastTheRangeOfADouble) {
  for (const auto text : {"1e400"sv, "[-1e99999]"sv,
                          "{\"t\":1"
                          "0000000000E+900}"sv}) {
    SCOPED_TRACE(printable(text));
    EXPECT_EQ(describe(firstValue(text)), describe(Extent{0, text.size()}));
    EXPECT_FALSE(oracle(text).comparable) << "the oracle accepts this one; move it to the table";
    EXPECT_EQ(compact(text), text);
  }
}

TEST(RawJsonFirstValue, DeepNestingNeedsNoRecursion) {
  constexpr std::size_t kDepth = 1'000'000;
  const std::string unclosed(kDepth, '[');
  EXPECT_EQ(describe(firstValue(unclosed)), "refused");
  EXPECT_EQ(describe(oracle(unclosed)), "refused");

  const std::string arrays = unclosed + std::string(kDepth, ']');
  EXPECT_EQ(describe(firstValue(arrays)), describe(Extent{0, arrays.size()}));
  EXPECT_EQ(compact(arrays), arrays);

  std::string members;
  for (std::size_t i = 0; i < kDepth; ++i) members += "{\"a\": ";
  members += "1" + std::string(kDepth, '}');
  EXPECT_EQ(describe(firstValue(members + " tail")), describe(Extent{0, members.size()}));

  std::string mismatched = unclosed;
  mismatched[kDepth / 2] = '{';
  mismatched += std::string(kDepth, ']');
  EXPECT_EQ(describe(firstValue(mismatched)), "refused");
}

// Valid documents that between them use every part of the grammar.
const std::vector<std::string> kSeeds = {
    R"({"products":[{"id":"p1","name":"קפה שחור","price":12.5,"stock":null,"color":"#ffcc00",)"
    R"("on":true}],"sales":[{"id":"s-1","t":1734567890123,"items":[{"p":"p1","name":"קפה)"
    R"( שחור","price":12.5,"qty":2}],"pay":"cash","total":25,"void":false}],"settings":)"
    R"({"title":"דוכן \"שלי\" <b>&","tags":["a\u00e9\n","😀","\ud83d\ude00"],)"
    R"("limits":[-0.5e-3,0,1E+2,-7,true,false,null,[],{}]}})",
    "{\n  \"a\" : [ 1 , 2.5 , -3e2 ] ,\r\n\t\"b\" : { \"c\" : \"x\\ty\" , \"d\" : [ ] }\n}",
    R"(["\"\\\/\b\f\n\r\t\u0041\u05D0", "€", "\u2028", "<>&", 0, -0.0, 10E-1])",
    "\"\xE2\x80\xA8 \xE2\x80\xA9 \xE2\x80\xA7 \xF4\x8F\xBF\xBF \x7F\"",
    R"([{"p":"p3","name":"מאפה גבינה","price":14.5,"qty":2},{"name":"€ 😀"}])",
    "-12.5e+3",
    "true",
    "  null  ",
};

// One random edit of a text, drawn to hit the grammar's edges: structural bytes, digits, escapes,
// UTF-8 lead and continuation bytes, control characters, cuts and repeats.
std::string mutate(std::string text, std::mt19937& random) {
  static constexpr std::string_view kBytes =
      "{}[]:,\"\\ \t\n\r0123456789-+.eEtrufalsnbu/x"
      "\x00\x01\x1f\x7f\x80\x8f\x90\x9f\xa0\xa8\xbf\xc0\xc2\xd7\xdf\xe0\xe2\xed\xef\xf0\xf4\xf5\xff"sv;
  auto pick = [&](std::size_t size) {
    return std::uniform_int_distribution<std::size_t>(0, size)(random);
  };
  const char byte = kBytes[pick(kBytes.size() - 1)];
  const std::size_t at = pick(text.size());
  switch (pick(5)) {
    case 0:
      if (at < text.size()) text[at] = byte;
      break;
    case 1:
      text.insert(at, 1, byte);
      break;
    case 2:
      if (at < text.size()) text.erase(at, 1);
      break;
    case 3:
      text.resize(at);
      break;
    case 4: {
      const std::size_t from = pick(text.size());
      text.insert(at, text.substr(from, pick(16)));
      break;
    }
    default:
      text += kBytes[pick(kBytes.size() - 1)];
      break;
  }
  return text;
}

void expectSameValueWhenCompacted(std::string_view value) {
  const std::string compacted = compact(value);
  const auto parsed = nlohmann::json::parse(value);
  EXPECT_EQ(nlohmann::json::parse(compacted), parsed);
  EXPECT_EQ(compact(compacted), compacted);
  for (const auto unsafe : {"<"sv, ">"sv, "&"sv, "\xE2\x80\xA8"sv, "\xE2\x80\xA9"sv})
    EXPECT_EQ(compacted.find(unsafe), std::string::npos);
  // Spaces may remain only inside strings, and no more of them than the strings hold. Tabs and
  // line ends can only be outside strings.
  OracleSax strings;
  nlohmann::json::sax_parse(value, &strings);
  EXPECT_LE(std::count(compacted.begin(), compacted.end(), ' '), strings.stringSpaces);
  EXPECT_EQ(compacted.find_first_of("\t\r\n"), std::string::npos);
}

TEST(RawJsonFirstValue, RandomEditsAgreeWithOracle) {
  constexpr int kRounds = 30'000;
  std::mt19937 random(20240611);
  int accepted = 0, refused = 0, notComparable = 0, mismatches = 0;
  for (int round = 0; round < kRounds && mismatches < 10; ++round) {
    std::string text = kSeeds[round % kSeeds.size()];
    const int edits = 1 + round % 3;
    for (int i = 0; i < edits; ++i) text = mutate(std::move(text), random);

    const Verdict expected = oracle(text);
    if (!expected.comparable) {
      ++notComparable;
      continue;
    }
    const auto found = firstValue(text);
    const std::size_t step = 1 + round % 7;
    EXPECT_EQ(describe(inPieces(text, step)), describe(found))
        << printable(text) << " in pieces of " << step;
    std::string fused = "{\"data\":";
    EXPECT_EQ(describe(rawjson::appendCompactValue(fused, text)), describe(found))
        << printable(text);
    EXPECT_EQ(fused, "{\"data\":" + (found ? compact(std::string_view(text).substr(
                                                 found->begin, found->end - found->begin))
                                           : ""))
        << printable(text);
    if (describe(found) != describe(expected)) {
      ++mismatches;
      ADD_FAILURE() << "round " << round << ": " << printable(text) << "\n  firstValue "
                    << describe(found) << ", oracle " << describe(expected) << " "
                    << expected.reason;
      continue;
    }
    if (!found) {
      ++refused;
      continue;
    }
    ++accepted;
    SCOPED_TRACE(printable(text));
    expectSameValueWhenCompacted(
        std::string_view(text).substr(found->begin, found->end - found->begin));
  }
  // The edits must keep reaching both sides of the grammar for the comparison to mean anything.
  EXPECT_GT(accepted, kRounds / 10);
  EXPECT_GT(refused, kRounds / 3);
  EXPECT_LT(notComparable, kRounds / 50);
}

// A token that spans many pieces is read once, not again from its start with every piece: a
// 40 MB string arriving in small reads would otherwise take minutes.
TEST(RawJsonFirstValue, ReadsALongTokenOnceWhateverThePieces) {
  constexpr std::size_t kLong = 1 << 22;
  std::string hebrew;
  while (hebrew.size() < kLong) hebrew += "\xD7\xA9\xD7\x9C \\u05d0";
  const std::vector<std::string> texts = {
      "\"" + std::string(kLong, 'a') + "\"",
      "\"" + hebrew + "\"",
      std::string(kLong, '7'),
      "-0." + std::string(kLong, '5') + "e+" + std::string(kLong, '1'),
      "[" + std::string(kLong, ' ') + "]",
  };
  for (const auto& text : texts) {
    rawjson::FirstValueReader reader;
    for (std::size_t at = 61; at < text.size(); at += 61) {
      reader.read(std::string_view(text).substr(0, at));
      ASSERT_FALSE(reader.settled()) << printable(text) << " at " << at;
    }
    EXPECT_EQ(describe(reader.finish(text)), describe(Extent{0, text.size()})) << printable(text);
  }
}

// A long text is read in parts on threads of their own, each part but the first a guess that is
// proven or thrown away: whatever the text holds where the parts meet, the outcome and the compact
// form are those of one pass.
TEST(RawJsonFirstValue, ReadsALongTextInPartsAsInOnePass) {
  // Elements with short arrays of their own, and strings that look like a place where parts meet.
  std::string spaced = "{ \"sales\" : [ ", compacted = R"({"sales":[)";
  for (int i = 0; compacted.size() < (12u << 20); ++i) {
    const bool gap = i % 100 == 0;
    if (i > 0) spaced += gap ? " , " : ",", compacted += ',';
    const std::string n = std::to_string(i);
    spaced += R"({"id":")" + n + R"(","items":[{"p":1},{"p":2}],"note":"a},{\"b\"},{<"})";
    if (gap) spaced += "\n";
    compacted += R"({"id":")" + n + R"(","items":[{"p":1},{"p":2}],"note":"a},{\"b\"},{\u003c"})";
  }
  spaced += R"( ] , "settings" : {"name":"דוכן"} } tail)";
  compacted += R"(],"settings":{"name":"דוכן"}})";
  const std::size_t valueEnd = spaced.size() - 5;

  std::string out = "kept";
  EXPECT_EQ(describe(rawjson::appendCompactValue(out, spaced)), describe(Extent{0, valueEnd}));
  EXPECT_TRUE(out == "kept" + compacted) << "the compact form differs";
  EXPECT_EQ(describe(firstValue(spaced)), describe(Extent{0, valueEnd}));
  // In place: the compact form replaces the spaced text, and a compact text stays as it is.
  for (const auto& stored : {spaced.substr(0, valueEnd), compacted}) {
    std::string reply = "{\"data\":" + stored;
    EXPECT_TRUE(rawjson::compactWholeInPlace(reply, 8));
    EXPECT_TRUE(reply == "{\"data\":" + compacted) << "the compact form differs in place";
  }

  // A fault in a part in the middle, and a text where every guess falls inside one long string.
  std::string broken = spaced;
  broken[broken.size() * 6 / 10] = '\x01';
  std::string oneString = "[\"";
  while (oneString.size() < (12u << 20)) oneString += "},{},{";
  oneString += "\"]";
  for (const auto& text : {broken, oneString}) {
    SCOPED_TRACE(printable(text));
    const auto expected = inPieces(text, 1 << 20);  // the last piece alone is read at the finish
    EXPECT_EQ(describe(firstValue(text)), describe(expected));
    out = "kept";
    EXPECT_EQ(describe(rawjson::appendCompactValue(out, text)), describe(expected));
    EXPECT_TRUE(out == (expected ? "kept" + text : "kept"));
  }
}

// A body cut off by the size cap arrives as a view into a longer buffer: the bytes past the view
// must not be read, even where they would complete the value.
TEST(RawJsonFirstValue, ReadsNothingPastTheEndOfTheView) {
  for (const auto& seed : kSeeds) {
    for (std::size_t cut = 0; cut < seed.size(); ++cut) {
      const std::string_view view = std::string_view(seed).substr(0, cut);
      const Verdict expected = oracle(view);
      if (!expected.comparable) continue;
      SCOPED_TRACE(printable(view));
      EXPECT_EQ(describe(firstValue(view)), describe(expected));
    }
  }
}

struct CompactCase {
  std::string_view json;
  std::string_view expected;
};

TEST(RawJsonCompact, DropsWhiteSpaceAndEscapesOnlyTheFive) {
  const std::vector<CompactCase> cases = {
      {" { \"a\" : [ 1 , 2 ] ,\r\n\t\"b\" : \"x y\" } ", R"({"a":[1,2],"b":"x y"})"},
      {"[\n]", "[]"},
      {"\"  a \\t b  \"", "\"  a \\t b  \""},
      {R"("</script><script>alert(1)</script>")",
       R"("\u003c/script\u003e\u003cscript\u003ealert(1)\u003c/script\u003e")"},
      {R"({"<&>":"&amp;"})", R"({"\u003c\u0026\u003e":"\u0026amp;"})"},
      {"\"a\xE2\x80\xA8"
       "b\xE2\x80\xA9"
       "c\"",
       R"("a\u2028b\u2029c")"},
      {"\"\xE2\x80\xA7\xE2\x80\xAA\xE2\x82\xAC\xE2\"",
       "\"\xE2\x80\xA7\xE2\x80\xAA\xE2\x82\xAC\xE2\""},
      {"\"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\"", "\"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D\""},
      // Escapes the text already has stay as they are, even of the five.
      {R"("\u003c\u003E\u0026\u2028\n\/\"\\<")", R"("\u003c\u003E\u0026\u2028\n\/\"\\\u003c")"},
      {R"("\"<\"")", R"("\"\u003c\"")"},
      {R"("\\")", R"("\\")"},
      {R"(["\\",  "<"])", R"(["\\","\u003c"])"},
      // Numbers stay byte for byte.
      {"[ 1.0E+02 , -0 , 1e400 , 0.10 , 12345678901234567890123 ]",
       "[1.0E+02,-0,1e400,0.10,12345678901234567890123]"},
      {"  -0.0  ", "-0.0"},
      {"true", "true"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(printable(row.json));
    EXPECT_EQ(compact(row.json), row.expected);
  }
}

TEST(RawJsonCompact, AppendsAfterWhatIsThere) {
  std::string out = R"({"data":)";
  rawjson::appendCompact(out, " [ \"<\" ] ");
  out += '}';
  EXPECT_EQ(out, R"({"data":["\u003c"]})");
}

// Checking and writing in one pass: the value's reply form when the text starts with one, and
// nothing at all when it does not, however much was written before the fault.
TEST(RawJsonCompact, ChecksAndWritesInOnePass) {
  const std::vector<CompactCase> cases = {
      {" { \"a\" : [ \"<&>\" , 1 ] } tail", R"({"a":["\u003c\u0026\u003e",1]})"},
      {"\xEF\xBB\xBF 12 ", ""},
      {"[\"\xE2\x80\xA9\"]]", R"(["\u2029"])"},
      {" [ \"<\" , 1 , ", ""},
      {"[\"<\", 01]", ""},
      {"\"<\xE2\x80\"", ""},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(printable(row.json));
    std::string out = "kept";
    const auto extent = rawjson::appendCompactValue(out, row.json);
    EXPECT_EQ(extent.has_value(), !row.expected.empty());
    EXPECT_EQ(out, "kept" + std::string(row.expected));
  }
}

TEST(RawJsonCompact, ReadsNothingPastTheEndOfTheView) {
  const std::string_view separator = "\"a\xE2\x80\xA8\"";
  EXPECT_EQ(compact(separator.substr(0, 4)), "\"a\xE2\x80"sv);
  EXPECT_EQ(compact(separator.substr(0, 5)), R"("a\u2028)"sv);
  EXPECT_EQ(compact(R"("\")"sv.substr(0, 2)), R"("\)"sv);
}

TEST(RawJsonCompact, KeepsTheValueOfEverySeed) {
  for (const auto& seed : kSeeds) {
    SCOPED_TRACE(printable(seed));
    const auto extent = firstValue(seed);
    ASSERT_TRUE(extent);
    expectSameValueWhenCompacted(
        std::string_view(seed).substr(extent->begin, extent->end - extent->begin));
  }
}

}  // namespace
