/*
 * read() looks for the end record in the last 22 bytes only, so one followed by an archive comment
 * is not found. From there it walks the central directory, taking method, sizes and CRC from each
 * directory entry and using the local header just to find where the data starts. Stored data is
 * copied and deflated data goes through inflateRaw. One bad entry discards the whole result.
 */
#pragma once
// Reads back a ZIP archive through its central directory, as a word processor would, and checks
// each entry's CRC. nullopt when anything is out of place.
#include <zlib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace unzip {

struct Entry {
  std::string name;
  std::string data;
};

// Starts at the highest byte, so 50 4B 01 02 reads as 0x02014b50. The caller must keep at + bytes
// inside s.
inline std::uint32_t le(const std::string& s, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
  return v;
}

inline std::optional<std::string> inflateRaw(const std::string& packed, std::size_t size) {
  std::string out(size, '\0');
  z_stream z{};
  // Negative window bits mean raw deflate: ZIP entries carry no zlib header or checksum.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return std::nullopt;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int rc = inflate(&z, Z_FINISH);
  // An empty entry gives zlib no room to write, so Z_BUF_ERROR passes there. Otherwise the stream
  // must end at exactly the declared size.
  bool whole = (rc == Z_STREAM_END || (size == 0 && rc == Z_BUF_ERROR)) && z.total_out == size;
  inflateEnd(&z);
  if (!whole) return std::nullopt;
  return out;
}

inline std::optional<std::vector<Entry>> read(const std::string& zip) {
  if (zip.size() < 22) return std::nullopt;
  std::size_t end = zip.size() - 22;
  if (le(zip, end, 4) != 0x06054b50u) return std::nullopt;
  std::size_t count = le(zip, end + 10, 2);
  std::size_t at = le(zip, end + 16, 4);
  std::vector<Entry> entries;
  for (std::size_t i = 0; i < count; ++i) {
    if (at + 46 > end || le(zip, at, 4) != 0x02014b50u) return std::nullopt;
    std::uint32_t method = le(zip, at + 10, 2), crc = le(zip, at + 16, 4);
    std::size_t packed = le(zip, at + 20, 4), size = le(zip, at + 24, 4);
    std::size_t nameLen = le(zip, at + 28, 2), extra = le(zip, at + 30, 2),
                comment = le(zip, at + 32, 2);
    std::size_t local = le(zip, at + 42, 4);
    Entry entry{zip.substr(at + 46, nameLen), ""};
    at += 46 + nameLen + extra + comment;
    if (local + 30 > zip.size() || le(zip, local, 4) != 0x04034b50u) return std::nullopt;
    // The local header's own name and extra lengths are used, since its extra field may differ
    // from the directory's.
    std::size_t dataAt = local + 30 + le(zip, local + 26, 2) + le(zip, local + 28, 2);
    if (dataAt + packed > zip.size()) return std::nullopt;
    std::string raw = zip.substr(dataAt, packed);
    if (method == 8) {
      auto out = inflateRaw(raw, size);
      if (!out) return std::nullopt;
      entry.data = std::move(*out);
    } else if (method == 0 && packed == size) {
      entry.data = std::move(raw);
    } else {
      return std::nullopt;
    }
    if (crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()),
              static_cast<uInt>(entry.data.size())) != crc)
      return std::nullopt;
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace unzip
