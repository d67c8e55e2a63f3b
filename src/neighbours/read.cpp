#include "neighbours/read.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace ws::neighbours {

Result<NeighbourTable> ReadNeighbourText(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return Fail("not text");
  for (const auto reader : {ReadLldpd, ReadDeviceCli, ReadCableCsv}) {
    std::optional<Result<NeighbourTable>> read = reader(text);
    if (read) return std::move(*read);
  }
  return Fail("no known neighbour format");
}

Result<NeighbourTable> ReadNeighbourFile(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) return Fail(name + ": " + error.message());
  if (size > static_cast<uintmax_t>(kMaxNeighbourFileSize))
    return Fail(name + ": larger than 16 MiB");
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(name + ": cannot be opened");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Fail(name + ": cannot be read");
  Result<NeighbourTable> table = ReadNeighbourText(text);
  if (!table) return Fail(Error::Wrap(name + ": ", table.error()));
  return table;
}

std::string LocalDeviceName(const NeighbourTable& table, const std::string& givenName,
                            const std::string& path) {
  if (!givenName.empty()) return givenName;
  if (!table.LocalDevice.empty()) return table.LocalDevice;
  return std::filesystem::path(path).stem().string();
}

}  // namespace ws::neighbours
