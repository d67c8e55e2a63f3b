#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "model/error.h"

namespace ws {

// Writes a ZIP archive to an open stream the way documents are laid out: every entry
// deflated at level 5, zero date and time fields, sizes and checksum in a data descriptor
// after the data, no directory entries and no archive comment. Only the plain format is
// written, never zip64: whatever it cannot hold is refused rather than written wrongly.
class ZipWriter {
 public:
  // The plain format's bounds. A size or offset of all ones is left out: readers take it as
  // "see the zip64 field", which this writer never makes.
  static constexpr uint64_t kMaxEntries = 0xFFFF;
  static constexpr uint64_t kMaxOffset = 0xFFFFFFFE;

  explicit ZipWriter(std::FILE* out) : out_(out) {}
  Status Add(std::string_view name, std::string_view data);
  // Writes the central directory and the end record.
  Status Finish();

 private:
  struct Entry {
    std::string name;
    uint16_t flags;
    uint32_t crc;
    uint32_t compressedSize;
    uint32_t size;
    uint32_t offset;
  };
  Status put(std::string_view bytes);
  // Deflates data straight to the stream; returns the compressed size.
  Result<uint64_t> deflateTo(std::string_view data, std::string_view name);

  std::FILE* out_;
  uint64_t offset_ = 0;
  std::vector<Entry> entries_;
};

}  // namespace ws
