#include "store/names.h"

#include <vector>

#include "platform/hex.h"
#include "platform/platform.h"
#include "server/utf8.h"

namespace {

constexpr int kMaxCandidates = 10000;
constexpr std::size_t kMaxNameChars = 60;

// One character of UTF-8 text; a byte that starts no sequence stands for itself.
struct Char {
  char32_t code;
  std::string_view bytes;
};

std::vector<Char> decode(std::string_view text) {
  std::vector<Char> chars;
  for (std::size_t i = 0; i < text.size();) {
    char32_t code = 0;
    std::size_t len = decodeUtf8(text.substr(i), code, Utf8Check::FormOnly);
    if (len == 0) {
      len = 1;
      code = 0xFFFD;
    }
    chars.push_back({code, text.substr(i, len)});
    i += len;
  }
  return chars;
}

bool forbidden(char32_t c) {
  return c < 0x20 || c == '<' || c == '>' || c == ':' || c == '"' || c == '/' || c == '\\' ||
         c == '|' || c == '?' || c == '*';
}

const Char kSpace{U' ', " "};

}  // namespace

std::string safeName(std::string_view name, std::string_view fallback) {
  // Forbidden runs become one blank, and so does every run of white space; the ends are trimmed.
  std::vector<Char> chars;
  bool pendingSpace = false;
  for (const Char& c : decode(name)) {
    if (forbidden(c.code) || isUnicodeSpace(c.code)) {
      pendingSpace = true;
      continue;
    }
    if (pendingSpace && !chars.empty()) chars.push_back(kSpace);
    pendingSpace = false;
    chars.push_back(c);
  }
  while (!chars.empty() && (chars.back().code == '.' || chars.back().code == ' ')) chars.pop_back();
  if (chars.size() > kMaxNameChars) chars.resize(kMaxNameChars);

  std::string out;
  for (const Char& c : chars) out.append(c.bytes);
  return out.empty() ? std::string(fallback) : out;
}

namespace {

std::string candidate(const std::string& folder, const std::string& base, const std::string& ext,
                      int counter) {
  std::string name = counter < 2 ? base + ext : base + " (" + std::to_string(counter) + ")" + ext;
  return platform::joinPath(folder, name);
}

}  // namespace

std::optional<std::string> freePath(const std::string& folder, const std::string& base,
                                    const std::string& ext) {
  for (int counter = 1; counter <= kMaxCandidates; ++counter) {
    std::string path = candidate(folder, base, ext, counter);
    if (platform::pathStatus(path) == platform::PathStatus::Missing) return path;
  }
  return std::nullopt;
}

std::optional<std::string> writeNewFile(const std::string& folder, const std::string& base,
                                        const std::string& ext, std::string_view bytes) {
  // Written whole under a name of its own first, then given the free name in one step: a save cut
  // off by a crash leaves at most that temporary file, never half a file under a name the user
  // sees. The random part keeps two overlapping saves of one name off each other's file.
  std::optional<std::string> random = platform::randomHex(6);
  if (!random) return std::nullopt;
  std::string temporary = platform::joinPath(folder, base + ext + "." + *random + ".part");
  if (!platform::writeFileSynced(temporary, bytes)) {
    platform::removeFile(temporary);
    return std::nullopt;
  }
  for (int counter = 1; counter <= kMaxCandidates; ++counter) {
    std::string path = candidate(folder, base, ext, counter);
    if (platform::pathStatus(path) != platform::PathStatus::Missing) continue;
    bool taken = false;
    if (platform::renameNoReplace(temporary, path, taken)) {
      platform::syncFolder(folder);
      return path;
    }
    if (!taken) break;  // another save took the name in between
  }
  platform::removeFile(temporary);
  return std::nullopt;
}
