#pragma once
// A ZIP archive built in memory: every entry Deflate-compressed, no modification times, no
// archive comment and no data descriptors (the sizes are known before each header is written).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ZipEntry {
  std::string name;
  std::string_view data;
};

// The archive's bytes, or an error text naming what failed (bytes then empty).
struct ZipResult {
  std::string bytes;
  std::string error;
  bool ok() const { return error.empty(); }
};

// The entries are written in the given order.
ZipResult zipArchive(const std::vector<ZipEntry>& entries);

// The CRC-32 of the ZIP format (the one zlib computes).
std::uint32_t zipCrc32(std::string_view data);
