#include "doc/zip_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "json/utf8.h"

namespace ws {
namespace {

constexpr uint16_t kVersion20 = 20;
constexpr uint16_t kFlagDataDescriptor = 0x0008;
constexpr uint16_t kFlagUTF8 = 0x0800;
constexpr uint16_t kMethodDeflate = 8;
constexpr int kLevel = 5;

void le16(std::string& b, uint16_t v) {
  b += static_cast<char>(v & 0xff);
  b += static_cast<char>(v >> 8);
}

void le32(std::string& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xff);
}

// Names are written as they were read. Only a name that is UTF-8 is flagged so: readers refuse
// a flagged name that is not, and names from ZIP tools that write CP437 are not.
bool flagUTF8(std::string_view s) {
  const bool ascii = std::all_of(s.begin(), s.end(), [](unsigned char c) { return c < 0x80; });
  return !ascii && json::IsValidUtf8(s);
}

}  // namespace

Status ZipWriter::put(std::string_view bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size()) {
    return Fail(std::string("write: ") + std::strerror(errno));
  }
  offset_ += bytes.size();
  return {};
}

Result<uint64_t> ZipWriter::deflateTo(std::string_view data, std::string_view name) {
  z_stream zs{};
  if (deflateInit2(&zs, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return Fail("zip: deflate init failed");
  }
  // zlib counts in 32 bits, so large data is fed in pieces; the output goes out as it comes,
  // never held whole.
  constexpr size_t kPiece = 1 << 20;
  char buf[1 << 16];
  size_t fed = 0;
  uint64_t packed = 0;
  Status s;
  int rc = Z_OK;
  while (s && rc != Z_STREAM_END) {
    if (zs.avail_in == 0 && fed < data.size()) {
      const size_t n = std::min(kPiece, data.size() - fed);
      zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + fed));
      zs.avail_in = static_cast<uInt>(n);
      fed += n;
    }
    zs.next_out = reinterpret_cast<Bytef*>(buf);
    zs.avail_out = sizeof buf;
    rc = deflate(&zs, fed == data.size() ? Z_FINISH : Z_NO_FLUSH);
    if (rc == Z_STREAM_ERROR) {
      s = Fail("zip: deflate failed");
      break;
    }
    const size_t out = sizeof buf - zs.avail_out;
    packed += out;
    if (packed > kMaxOffset) s = Fail("zip: entry too large: " + std::string(name));
    if (s) s = put(std::string_view(buf, out));
  }
  deflateEnd(&zs);
  if (!s) return Fail(s.error());
  return packed;
}

Status ZipWriter::Add(std::string_view name, std::string_view data) {
  if (entries_.size() >= kMaxEntries) return Fail("zip: too many entries");
  if (name.size() > 0xFFFF) return Fail("zip: entry name too long: " + std::string(name));
  if (data.size() > kMaxOffset) return Fail("zip: entry too large: " + std::string(name));
  if (offset_ > kMaxOffset) return Fail("zip: archive too large");
  Entry e{std::string(name),
          static_cast<uint16_t>(kFlagDataDescriptor | (flagUTF8(name) ? kFlagUTF8 : 0)),
          0,
          0,
          static_cast<uint32_t>(data.size()),
          static_cast<uint32_t>(offset_)};
  for (size_t done = 0; done < data.size();) {
    const size_t n = std::min<size_t>(data.size() - done, 1u << 30);
    e.crc = static_cast<uint32_t>(
        crc32(e.crc, reinterpret_cast<const Bytef*>(data.data() + done), static_cast<uInt>(n)));
    done += n;
  }

  std::string header;
  le32(header, 0x04034b50);
  le16(header, kVersion20);
  le16(header, e.flags);
  le16(header, kMethodDeflate);
  le16(header, 0);  // time
  le16(header, 0);  // date
  le32(header, 0);  // checksum and sizes follow the data
  le32(header, 0);
  le32(header, 0);
  le16(header, static_cast<uint16_t>(e.name.size()));
  le16(header, 0);
  header += e.name;
  if (auto s = put(header); !s) return s;
  auto packed = deflateTo(data, name);
  if (!packed) return Fail(packed.error());
  e.compressedSize = static_cast<uint32_t>(*packed);

  std::string descriptor;
  le32(descriptor, 0x08074b50);
  le32(descriptor, e.crc);
  le32(descriptor, e.compressedSize);
  le32(descriptor, e.size);
  if (auto s = put(descriptor); !s) return s;
  entries_.push_back(std::move(e));
  return {};
}

Status ZipWriter::Finish() {
  const uint64_t start = offset_;
  if (start > kMaxOffset) return Fail("zip: archive too large");
  std::string dir;
  for (const Entry& e : entries_) {
    le32(dir, 0x02014b50);
    le16(dir, kVersion20);  // made by
    le16(dir, kVersion20);  // needed
    le16(dir, e.flags);
    le16(dir, kMethodDeflate);
    le16(dir, 0);
    le16(dir, 0);
    le32(dir, e.crc);
    le32(dir, e.compressedSize);
    le32(dir, e.size);
    le16(dir, static_cast<uint16_t>(e.name.size()));
    le16(dir, 0);  // extra
    le16(dir, 0);  // comment
    le16(dir, 0);  // disk
    le16(dir, 0);  // internal attributes
    le32(dir, 0);  // external attributes
    le32(dir, e.offset);
    dir += e.name;
  }
  if (dir.size() > kMaxOffset - start) return Fail("zip: archive too large");
  if (auto s = put(dir); !s) return s;
  std::string end;
  le32(end, 0x06054b50);
  le16(end, 0);
  le16(end, 0);
  le16(end, static_cast<uint16_t>(entries_.size()));
  le16(end, static_cast<uint16_t>(entries_.size()));
  le32(end, static_cast<uint32_t>(offset_ - start));
  le32(end, static_cast<uint32_t>(start));
  le16(end, 0);
  return put(end);
}

}  // namespace ws
