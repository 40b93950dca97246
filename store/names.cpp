#include "store/names.h"

#include <cctype>
#include <vector>

#include "platform/hex.h"
#include "platform/platform.h"
#include "text/utf8.h"

namespace {

constexpr int kMaxCandidates = 10000;
constexpr std::size_t kMaxNameChars = 60;
// File systems take a name of at most 255 bytes (ext4) or UTF-16 units (NTFS; never more units
// than UTF-8 bytes). Behind the cleaned name come at most a number " (10000)", the extension and
// a temporary suffix (".part.pdf", or "." and 12 hex digits and ".part"): 31 bytes.
constexpr std::size_t kMaxNameBytes = 200;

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

// The names that Windows keeps for its devices, whatever the case, and whatever extension
// follows them: no file can be made under "CON.csv" or "nul". Superscript digits count as digits.
bool deviceName(const std::vector<Char>& chars) {
  std::string stem;
  for (const Char& c : chars) {
    if (c.code == '.') break;
    if (c.code == U'\u00B9' || c.code == U'\u00B2' || c.code == U'\u00B3')
      stem += '1';  // a digit like any other below
    else if (c.code < 0x80)
      stem += static_cast<char>(std::toupper(static_cast<unsigned char>(c.code)));
    else
      return false;
  }
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" ||
      stem == "CONOUT$")
    return true;
  return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
         stem[3] >= '0' && stem[3] <= '9';
}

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
  if (deviceName(chars)) chars.insert(chars.begin(), Char{U'_', "_"});
  if (chars.size() > kMaxNameChars) chars.resize(kMaxNameChars);

  // Cut between characters, never inside one.
  std::string out;
  for (const Char& c : chars) {
    if (out.size() + c.bytes.size() > kMaxNameBytes) break;
    out.append(c.bytes);
  }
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
