#include "print/zip.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint16_t kVersion = 20;  // 2.0: Deflate
constexpr std::uint16_t kDeflate = 8;
// Without the ZIP64 extension every size and offset has to fit in 32 bits, the count in 16.
constexpr std::uint64_t kMaxSize = std::numeric_limits<std::uint32_t>::max() - 1;
constexpr std::size_t kMaxEntries = std::numeric_limits<std::uint16_t>::max() - 1;
constexpr std::size_t kMaxName = std::numeric_limits<std::uint16_t>::max();
// zlib counts its buffers in 32-bit units, so large contents go through in slices.
constexpr std::size_t kSlice = 1 << 30;

void put16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>(v >> 8);
}

void put32(std::string& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v & 0xFFFF));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}

struct Written {
  std::uint32_t crc;
  std::uint32_t packed;
  std::uint32_t size;
  std::uint32_t offset;
};

// The fields that the local and the central header share, from "version needed" to the name's
// length (the extra field is always empty).
void putCommon(std::string& out, const ZipEntry& entry, const Written& w) {
  put16(out, kVersion);
  put16(out, 0);  // flags: the names are plain ASCII
  put16(out, kDeflate);
  put16(out, 0);  // modification time
  put16(out, 0);  // modification date
  put32(out, w.crc);
  put32(out, w.packed);
  put32(out, w.size);
  put16(out, static_cast<std::uint16_t>(entry.name.size()));
  put16(out, 0);
}

void putCentral(std::string& out, const ZipEntry& entry, const Written& w) {
  put32(out, kCentralSignature);
  put16(out, kVersion);  // made by: MS-DOS attributes, version 2.0
  putCommon(out, entry, w);
  put16(out, 0);  // comment length
  put16(out, 0);  // disk number
  put16(out, 0);  // internal attributes
  put32(out, 0);  // external attributes
  put32(out, w.offset);
  out += entry.name;
}

Error failure(std::string text) { return {std::move(text)}; }

std::optional<PackedData> deflateWhole(std::string_view data) {
  Deflater deflater;
  deflater.write(data);
  return deflater.finish();
}

}  // namespace

// A raw Deflate stream (no zlib header or trailer), as ZIP stores it.
struct Deflater::Stream {
  z_stream z{};
  bool open = false;
};

Deflater::Deflater() : stream_(std::make_unique<Stream>()) {
  stream_->open = deflateInit2(&stream_->z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                               Z_DEFAULT_STRATEGY) == Z_OK;
  failed_ = !stream_->open;
  out_.crc = static_cast<std::uint32_t>(crc32(0L, Z_NULL, 0));
}

Deflater::~Deflater() {
  if (stream_->open) deflateEnd(&stream_->z);
}

void Deflater::write(std::string_view piece) {
  if (failed_ || piece.empty()) return;
  out_.crc = zipCrc32(piece, out_.crc);
  out_.size += piece.size();
  failed_ = !run(piece, Z_NO_FLUSH);
}

std::optional<PackedData> Deflater::finish() {
  if (failed_ || !run({}, Z_FINISH)) return std::nullopt;
  failed_ = true;  // the stream is spent
  return std::move(out_);
}

bool Deflater::run(std::string_view piece, int flush) {
  z_stream& z = stream_->z;
  unsigned char buffer[1 << 16];
  std::size_t done = 0;
  for (;;) {
    if (z.avail_in == 0 && done < piece.size()) {
      std::size_t slice = std::min(kSlice, piece.size() - done);
      // zlib does not write through next_in; its type only predates const.
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data() + done));
      z.avail_in = static_cast<uInt>(slice);
      done += slice;
    }
    z.next_out = buffer;
    z.avail_out = sizeof buffer;
    const bool last = done == piece.size();
    int status = deflate(&z, last ? flush : Z_NO_FLUSH);
    out_.packed.append(reinterpret_cast<char*>(buffer), sizeof buffer - z.avail_out);
    if (status == Z_STREAM_END) return true;
    if (status != Z_OK && status != Z_BUF_ERROR) return false;
    // Everything given is in and zlib has room to spare: it needs nothing more for now.
    if (last && z.avail_in == 0 && z.avail_out != 0 && flush == Z_NO_FLUSH) return true;
  }
}

std::uint32_t zipCrc32(std::string_view data, std::uint32_t seed) {
  uLong crc = seed;
  for (std::size_t done = 0; done < data.size();) {
    std::size_t slice = std::min(kSlice, data.size() - done);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data() + done), static_cast<uInt>(slice));
    done += slice;
  }
  return static_cast<std::uint32_t>(crc);
}

Result<std::string> zipArchive(const std::vector<ZipEntry>& entries) {
  if (entries.size() > kMaxEntries) return failure("zip: too many entries");
  std::string out;
  std::vector<Written> written;
  written.reserve(entries.size());
  for (const ZipEntry& entry : entries) {
    if (entry.name.empty() || entry.name.size() > kMaxName) {
      return failure("zip: bad entry name '" + entry.name.substr(0, 80) + "'");
    }
    std::optional<PackedData> own;
    if (!entry.packed) own = deflateWhole(entry.data);
    const PackedData* packed = entry.packed ? entry.packed : own ? &*own : nullptr;
    if (!packed) return failure("zip: deflate failed for " + entry.name);
    if (packed->size > kMaxSize || packed->packed.size() > kMaxSize || out.size() > kMaxSize) {
      return failure("zip: archive too large at " + entry.name);
    }
    Written w{packed->crc, static_cast<std::uint32_t>(packed->packed.size()),
              static_cast<std::uint32_t>(packed->size), static_cast<std::uint32_t>(out.size())};
    put32(out, kLocalSignature);
    putCommon(out, entry, w);
    out += entry.name;
    out += packed->packed;
    written.push_back(w);
  }
  std::size_t centralStart = out.size();
  for (std::size_t i = 0; i < entries.size(); ++i) putCentral(out, entries[i], written[i]);
  std::size_t centralSize = out.size() - centralStart;
  if (centralStart > kMaxSize || centralSize > kMaxSize) return failure("zip: archive too large");

  put32(out, kEndSignature);
  put16(out, 0);  // this disk
  put16(out, 0);  // the disk where the central directory starts
  put16(out, static_cast<std::uint16_t>(entries.size()));
  put16(out, static_cast<std::uint16_t>(entries.size()));
  put32(out, static_cast<std::uint32_t>(centralSize));
  put32(out, static_cast<std::uint32_t>(centralStart));
  put16(out, 0);  // comment length
  return out;
}
