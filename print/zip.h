#pragma once
// A ZIP archive built in memory: every entry Deflate-compressed, no modification times, no
// archive comment and no data descriptors (the sizes are known before each header is written).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

// Data already compressed by a Deflater, with what the archive records of it.
struct PackedData {
  std::string packed;  // raw Deflate
  std::uint32_t crc = 0;
  std::uint64_t size = 0;  // before compression
};

struct ZipEntry {
  std::string name;
  std::string_view data;
  const PackedData* packed = nullptr;  // when set, the entry's data (and `data` is unused)
};

// Compresses data that comes in pieces, so that a large part (a document's body) never has to
// be whole in memory: only its compressed form is kept.
class Deflater {
 public:
  Deflater();
  ~Deflater();
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  void write(std::string_view piece);
  // The whole compressed data; nullopt when zlib failed at any point.
  std::optional<PackedData> finish();

 private:
  bool run(std::string_view piece, int flush);
  struct Stream;
  std::unique_ptr<Stream> stream_;
  PackedData out_;
  bool failed_ = false;
};

// The entries are written in the given order. The archive's bytes, or the system's own text of
// what failed.
Result<std::string> zipArchive(const std::vector<ZipEntry>& entries);

// The CRC-32 of the ZIP format (the one zlib computes).
// `seed`: the CRC of the data before, so that data in pieces gives the CRC of the whole.
std::uint32_t zipCrc32(std::string_view data, std::uint32_t seed = 0);
