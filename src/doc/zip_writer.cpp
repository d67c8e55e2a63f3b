#include "doc/zip_writer.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>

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

bool isASCII(std::string_view s) {
  for (unsigned char c : s) {
    if (c >= 0x80) return false;
  }
  return true;
}

Result<std::string> deflateRaw(std::string_view data) {
  z_stream zs{};
  if (deflateInit2(&zs, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return Fail("zip: deflate init failed");
  }
  std::string out;
  out.resize(deflateBound(&zs, data.size()));
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  zs.avail_in = static_cast<uInt>(data.size());
  zs.next_out = reinterpret_cast<Bytef*>(out.data());
  zs.avail_out = static_cast<uInt>(out.size());
  const int rc = deflate(&zs, Z_FINISH);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) return Fail("zip: deflate failed");
  return out;
}

}  // namespace

Status ZipWriter::put(const std::string& bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size()) {
    return Fail(std::string("write: ") + std::strerror(errno));
  }
  offset_ += bytes.size();
  return {};
}

Status ZipWriter::Add(std::string_view name, std::string_view data) {
  if (data.size() > 0xFFFFFFFFull || offset_ > 0xFFFFFFFFull) {
    return Fail("zip: entry too large: " + std::string(name));
  }
  auto packed = deflateRaw(data);
  if (!packed) return Fail(packed.error());
  Entry e{std::string(name),
          static_cast<uint16_t>(kFlagDataDescriptor | (isASCII(name) ? 0 : kFlagUTF8)),
          static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()),
                                      static_cast<uInt>(data.size()))),
          static_cast<uint32_t>(packed->size()),
          static_cast<uint32_t>(data.size()),
          static_cast<uint32_t>(offset_)};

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
  if (auto s = put(*packed); !s) return s;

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
