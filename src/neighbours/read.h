#pragma once

// Reading one file of neighbour data: the format is recognised from the content, never from the
// file's name; the reporting device is named by the caller, by a prompt line in the file, or by
// the file's name, in that order.

#include <cstdint>
#include <string>
#include <string_view>

#include "model/error.h"
#include "neighbours/neighbour_table.h"

namespace ws::neighbours {

// Larger files are refused unread: no device reports that many neighbours.
inline constexpr int64_t kMaxNeighbourFileSize = 16 * 1024 * 1024;

// The table in the text, in whichever format it is; an error when it is in none or cannot be
// read.
Result<NeighbourTable> ReadNeighbourText(std::string_view text);

// The same for a file; errors begin with the file's name.
Result<NeighbourTable> ReadNeighbourFile(const std::string& path);

// The reporting device: the given name, else the one the output names, else the file's name
// without its folder and extension.
std::string LocalDeviceName(const NeighbourTable& table, const std::string& givenName,
                            const std::string& path);

}  // namespace ws::neighbours
