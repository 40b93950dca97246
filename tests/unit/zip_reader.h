#pragma once
// A small reader of the ZIP archives that print/zip.cpp writes, written from the format's
// application note rather than from the writer; zlib inflates the raw Deflate streams. It checks
// every header field on the way through gtest expectations.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "print/zip.h"

namespace zipreader {

inline std::uint32_t read16(const std::string& s, std::size_t at) {
  return static_cast<unsigned char>(s.at(at)) | static_cast<unsigned char>(s.at(at + 1)) << 8;
}

inline std::uint32_t read32(const std::string& s, std::size_t at) {
  return read16(s, at) | read16(s, at + 2) << 16;
}

inline std::string inflateRaw(const std::string& packed, std::size_t size) {
  std::string out(size, '\0');
  z_stream stream{};
  EXPECT_EQ(inflateInit2(&stream, -MAX_WBITS), Z_OK);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = static_cast<uInt>(packed.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
  EXPECT_EQ(stream.avail_in, 0u) << "bytes after the Deflate stream";
  EXPECT_EQ(stream.total_out, size);
  inflateEnd(&stream);
  return out;
}

struct ReadEntry {
  std::string name;
  std::string data;
};

// Reads the archive through its central directory and checks every header field on the way.
inline std::vector<ReadEntry> readZip(const std::string& zip) {
  std::vector<ReadEntry> entries;
  const std::size_t end = zip.size() - 22;  // no archive comment, so the end record is last
  EXPECT_EQ(read32(zip, end), 0x06054b50u);
  EXPECT_EQ(read16(zip, end + 20), 0u) << "comment length";
  const std::uint32_t count = read16(zip, end + 10);
  EXPECT_EQ(read16(zip, end + 8), count);
  const std::uint32_t centralSize = read32(zip, end + 12);
  std::size_t at = read32(zip, end + 16);
  EXPECT_EQ(at + centralSize, end);
  std::size_t expectedLocal = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    EXPECT_EQ(read32(zip, at), 0x02014b50u);
    EXPECT_EQ(read16(zip, at + 10), 8u) << "Deflate";
    EXPECT_EQ(read16(zip, at + 12), 0u) << "time";
    EXPECT_EQ(read16(zip, at + 14), 0u) << "date";
    const std::uint32_t crc = read32(zip, at + 16), packed = read32(zip, at + 20),
                        size = read32(zip, at + 24), nameLength = read16(zip, at + 28),
                        extra = read16(zip, at + 30), comment = read16(zip, at + 32),
                        local = read32(zip, at + 42);
    const std::string name = zip.substr(at + 46, nameLength);
    EXPECT_EQ(local, expectedLocal) << name << ": entries follow each other without gaps";
    // The local header repeats the central one's fields, from "version needed" to the extra length.
    EXPECT_EQ(read32(zip, local), 0x04034b50u);
    EXPECT_EQ(zip.substr(local + 4, 26), zip.substr(at + 6, 26)) << name;
    EXPECT_EQ(zip.substr(local + 30, nameLength), name);
    const std::string data = inflateRaw(zip.substr(local + 30 + nameLength, packed), size);
    EXPECT_EQ(crc, zipCrc32(data)) << name;
    entries.push_back({name, data});
    expectedLocal = local + 30 + nameLength + packed;
    at += 46 + nameLength + extra + comment;
  }
  EXPECT_EQ(expectedLocal, read32(zip, end + 16)) << "central directory right after the data";
  return entries;
}

}  // namespace zipreader
