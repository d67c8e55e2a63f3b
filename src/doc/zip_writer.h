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
// after the data, no directory entries and no archive comment.
class ZipWriter {
 public:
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
  Status put(const std::string& bytes);

  std::FILE* out_;
  uint64_t offset_ = 0;
  std::vector<Entry> entries_;
};

}  // namespace ws
