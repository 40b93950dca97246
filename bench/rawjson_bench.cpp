// Throughput of the data document's JSON unit on a register with 100,000 sales (about 34 MB, as
// the page writes it: compact, Hebrew names with emoji), next to a plain memcpy of the same bytes
// and to the JSON library's own validation. Run by hand: rawjson_bench [rounds]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "text/rawjson.h"

namespace {

constexpr int kSales = 100'000;

struct Product {
  const char* name;
  const char* price;
};

// Some names carry an emoji, as sellers like to give them: three- and four-byte sequences
// among the two-byte Hebrew letters.
constexpr Product kProducts[] = {
    {"קפה הפוך ☕", "12"},
    {"אספרסו כפול", "9.5"},
    {"מאפה גבינה", "14.5"},
    {"עוגת שוקולד 🍫", "18"},
    {"מיץ תפוזים סחוט 🍊", "15"},
    {"בקבוק מים", "6"},
    {"כריך חביתה", "24.9"},
    {"סלט ירקות 🥗", "29"},
    {"תה נענע", "8"},
    {"🥐 קרואסון חמאה ₪", "11.5"},
};
constexpr const char* kPays[] = {"cash", "card", "app", "cheque", "other"};

// A repeatable sequence, so every run measures the same document.
std::uint32_t nextRandom(std::uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

// An amount as the page's JSON.stringify writes it: 41, 41.5, 41.05.
std::string decimal(long long cents) {
  std::string text = std::to_string(cents / 100);
  if (cents % 100 == 0) return text;
  text += '.';
  text += static_cast<char>('0' + cents % 100 / 10);
  if (cents % 10 != 0) text += static_cast<char>('0' + cents % 10);
  return text;
}

void appendSale(std::string& out, int index, std::uint32_t& state) {
  const long long t = 1734567890123LL + index * 61'000LL;
  out += "{\"id\":\"s" + std::to_string(t) + "-" + std::to_string(nextRandom(state) % 10000) +
         "\",\"t\":" + std::to_string(t) + ",\"items\":[";
  const int items = 1 + static_cast<int>(nextRandom(state) % 7);
  long long totalCents = 0;
  for (int i = 0; i < items; ++i) {
    const std::size_t p = nextRandom(state) % std::size(kProducts);
    const int qty = 1 + static_cast<int>(nextRandom(state) % 3);
    if (i > 0) out += ',';
    out += "{\"p\":\"p" + std::to_string(p + 1) + "\",\"name\":\"" + kProducts[p].name +
           "\",\"price\":" + kProducts[p].price + ",\"qty\":" + std::to_string(qty) + "}";
    totalCents += static_cast<long long>(std::strtod(kProducts[p].price, nullptr) * 100) * qty;
  }
  out += "],\"pay\":\"" + std::string(kPays[nextRandom(state) % std::size(kPays)]) +
         "\",\"total\":" + decimal(totalCents) + "}";
}

std::string makeDocument(int sales) {
  std::string doc = "{\"products\":[";
  for (std::size_t p = 0; p < std::size(kProducts); ++p) {
    if (p > 0) doc += ',';
    doc += "{\"id\":\"p" + std::to_string(p + 1) + "\",\"name\":\"" + kProducts[p].name +
           "\",\"price\":" + kProducts[p].price + ",\"color\":\"#e0a030\",\"stock\":null}";
  }
  doc += "],\"sales\":[";
  std::uint32_t state = 42;
  for (int i = 0; i < sales; ++i) {
    if (i > 0) doc += ',';
    appendSale(doc, i, state);
  }
  doc += "],\"settings\":{\"title\":\"הדוכן שלי\",\"sound\":true,\"quick\":[20,50,100,200]}}";
  return doc;
}

// The best of `rounds` runs, in MB/s of the document's size (MB = 10^6 bytes).
double megabytesPerSecond(std::size_t bytes, int rounds, const std::function<void()>& run) {
  double best = 1e30;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count());
  }
  return static_cast<double>(bytes) / best / 1e6;
}

void report(const char* what, std::size_t bytes, double rate) {
  std::printf("%-42s %8.0f MB/s  %7.2f ms\n", what, rate, static_cast<double>(bytes) / rate / 1e3);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  const std::string doc = makeDocument(kSales);
  const std::size_t size = doc.size();
  std::printf("document: %d sales, %.1f MB, best of %d rounds\n", kSales, size / 1e6, rounds);

  const auto extent = rawjson::firstValue(doc);
  if (!extent || extent->end != size || rawjson::compact(doc) != doc) {
    std::fprintf(stderr, "the generated document is not read back whole\n");
    return 1;
  }

  volatile std::size_t sink = 0;
  std::string target(size, '\0');
  report("memcpy", size, megabytesPerSecond(size, rounds, [&] {
           std::memcpy(target.data(), doc.data(), size);
           sink = sink + static_cast<unsigned char>(target[size / 2]);
         }));
  report("firstValue", size,
         megabytesPerSecond(size, rounds, [&] { sink = sink + rawjson::firstValue(doc)->end; }));
  // Without the parts on threads of their own: the pass itself, unaffected by other load.
  report("firstValue, one thread", size, megabytesPerSecond(size, rounds, [&] {
           rawjson::FirstValueReader reader;
           reader.read(doc);
           sink = sink + reader.finish(doc)->end;
         }));
  report("appendCompact, new string", size, megabytesPerSecond(size, rounds, [&] {
           std::string out;
           rawjson::appendCompact(out, doc);
           sink = sink + out.size();
         }));
  std::string reused;
  report("appendCompact, reused string", size, megabytesPerSecond(size, rounds, [&] {
           reused.clear();
           rawjson::appendCompact(reused, doc);
           sink = sink + reused.size();
         }));
  // A document too short to be split into parts: the reply form's pass itself.
  const std::string small = makeDocument(kSales / 10);
  report("appendCompact, 10,000 sales, one thread", small.size(),
         megabytesPerSecond(small.size(), rounds * 10, [&] {
           reused.clear();
           rawjson::appendCompact(reused, small);
           sink = sink + reused.size();
         }));
  const std::string spaced = nlohmann::json::parse(doc).dump(1);
  report("appendCompact, indented input", spaced.size(),
         megabytesPerSecond(spaced.size(), rounds, [&] {
           reused.clear();
           rawjson::appendCompact(reused, spaced);
           sink = sink + reused.size();
         }));
  report("nlohmann::json::accept (reference)", size,
         megabytesPerSecond(size, std::min(rounds, 3),
                            [&] { sink = sink + nlohmann::json::accept(doc); }));
  return 0;
}
