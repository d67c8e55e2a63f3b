#include "neighbours/read.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "neighbours/port_names.h"

namespace ws::neighbours {
namespace {

enum class Wide { None, Utf16Le, Utf16Be, Utf32Le, Utf32Be };

// The wide encoding a byte order mark at the start names.
Wide WideByMark(std::string_view text) {
  if (text.starts_with(std::string_view("\xFF\xFE\0\0", 4))) return Wide::Utf32Le;
  if (text.starts_with(std::string_view("\0\0\xFE\xFF", 4))) return Wide::Utf32Be;
  if (text.starts_with("\xFF\xFE")) return Wide::Utf16Le;
  if (text.starts_with("\xFE\xFF")) return Wide::Utf16Be;
  return Wide::None;
}

// Without a mark, the pattern of zero bytes in its first characters gives a wide text away:
// ASCII in UTF-16 has every other byte zero, in UTF-32 three bytes in four.
Wide WideByZeros(std::string_view text) {
  const size_t n = std::min<size_t>(text.size(), 256) / 4 * 4;
  if (n < 4) return Wide::None;
  size_t zeros[4] = {};
  for (size_t i = 0; i < n; ++i) zeros[i % 4] += text[i] == '\0';
  const size_t quarter = n / 4;
  const auto mostly = [&](size_t count) { return count * 4 >= quarter * 3; };
  const auto rarely = [&](size_t count) { return count * 4 <= quarter; };
  if (rarely(zeros[0]) && mostly(zeros[1]) && mostly(zeros[2]) && mostly(zeros[3]))
    return Wide::Utf32Le;
  if (mostly(zeros[0]) && mostly(zeros[1]) && mostly(zeros[2]) && rarely(zeros[3]))
    return Wide::Utf32Be;
  if (rarely(zeros[0]) && rarely(zeros[2]) && mostly(zeros[1]) && mostly(zeros[3]))
    return Wide::Utf16Le;
  if (mostly(zeros[0]) && mostly(zeros[2]) && rarely(zeros[1]) && rarely(zeros[3]))
    return Wide::Utf16Be;
  return Wide::None;
}

std::string_view WideName(Wide wide) {
  return wide == Wide::Utf16Le || wide == Wide::Utf16Be ? "UTF-16" : "UTF-32";
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The text after its mark as UTF-8; a character that is not one (a lone surrogate, a value past
// U+10FFFF, a cut unit at the end) becomes U+FFFD, as broken UTF-8 does elsewhere.
std::string ToUtf8(std::string_view text, Wide wide) {
  const bool utf16 = wide == Wide::Utf16Le || wide == Wide::Utf16Be;
  const bool little = wide == Wide::Utf16Le || wide == Wide::Utf32Le;
  const size_t unit = utf16 ? 2 : 4;
  text.remove_prefix(unit);  // the mark
  const auto read = [&](size_t at) {
    char32_t value = 0;
    for (size_t k = 0; k < unit; ++k) {
      const auto byte = static_cast<unsigned char>(text[at + (little ? unit - 1 - k : k)]);
      value = (value << 8) | byte;
    }
    return value;
  };
  constexpr char32_t kReplacement = 0xFFFD;
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  for (; i + unit <= text.size(); i += unit) {
    char32_t cp = read(i);
    if (utf16 && cp >= 0xD800 && cp <= 0xDBFF && i + 2 * unit <= text.size()) {
      const char32_t low = read(i + unit);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        i += unit;
      }
    }
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
    AppendUtf8(out, cp);
  }
  if (i < text.size()) AppendUtf8(out, kReplacement);
  return out;
}

// Where an entry was, for the summary: its line, or its place in a format without lines.
std::string Where(const Neighbour& n, size_t index) {
  return n.Line > 0 ? "line " + std::to_string(n.Line) : "entry " + std::to_string(index + 1);
}

// Names as a diagram may hold them (control characters dropped), and each entry whose name is
// longer than a name may be, or holds nothing but control characters, moved to the refused.
void CleanTable(NeighbourTable& table) {
  table.LocalDevice = CleanName(table.LocalDevice);
  if (table.LocalDevice.size() > kMaxNameBytes) table.LocalDevice.clear();  // the file's name
  size_t kept = 0;
  for (size_t i = 0; i < table.Neighbours.size(); ++i) {
    Neighbour& n = table.Neighbours[i];
    const bool named = !n.RemoteDevice.empty();
    const bool namedLocal = !n.LocalDevice.empty();
    for (std::string* name : {&n.LocalDevice, &n.LocalPort, &n.LocalParent, &n.RemoteDevice,
                              &n.RemotePort, &n.RemoteAggregate, &n.RemoteManagementIP}) {
      *name = CleanName(*name);
    }
    for (std::string& capability : n.Capabilities) capability = CleanName(capability);
    n.RemotePlatform = CleanName(n.RemotePlatform, /*keepNewlines=*/true);
    if (n.RemoteManagementIP.size() > kMaxNameBytes) n.RemoteManagementIP.clear();

    std::string why;
    const std::pair<const std::string*, const char*> names[] = {
        {&n.LocalDevice, "device name"}, {&n.LocalPort, "port name"},
        {&n.LocalParent, "parent interface name"}, {&n.RemoteDevice, "device name"},
        {&n.RemotePort, "port name"}, {&n.RemoteAggregate, "aggregate id"}};
    for (const auto& [name, what] : names) {
      if (name->size() > kMaxNameBytes) {
        why = std::string("a ") + what + " longer than " + std::to_string(kMaxNameBytes) + " bytes";
        break;
      }
    }
    if (why.empty() && ((named && n.RemoteDevice.empty()) || (namedLocal && n.LocalDevice.empty())))
      why = "a device name of control characters only";
    if (!why.empty()) {
      table.Refused.push_back(Where(n, i) + ": " + why);
      continue;
    }
    if (kept != i) table.Neighbours[kept] = std::move(n);
    ++kept;
  }
  table.Neighbours.resize(kept);
}

}  // namespace

Result<NeighbourTable> ReadNeighbourText(std::string_view text) {
  std::string converted;
  if (const Wide wide = WideByMark(text); wide != Wide::None) {
    converted = ToUtf8(text, wide);
    text = converted;
  }
  if (text.find('\0') != std::string_view::npos) {
    if (const Wide wide = WideByZeros(text); wide != Wide::None)
      return Fail(std::string(WideName(wide)) + " text; save it as UTF-8");
    return Fail("not text");
  }
  for (const auto reader : {ReadLldpd, ReadDeviceCli, ReadCableCsv}) {
    std::optional<Result<NeighbourTable>> read = reader(text);
    if (!read) continue;
    if (!*read) return std::move(*read);
    CleanTable(**read);
    // A table that yields nothing would replace a drawing with an empty one.
    if ((*read)->Neighbours.empty()) {
      const std::vector<std::string>& refused = (*read)->Refused;
      if (refused.empty()) return Fail("no neighbours found");
      return Fail("no neighbours found; " + std::to_string(refused.size()) +
                  (refused.size() == 1 ? " entry" : " entries") + " refused, " + refused.front());
    }
    return std::move(*read);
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
  // Read in one piece into a buffer of the file's size: no growth by doubling.
  std::string text(static_cast<size_t>(size), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  if (in.bad()) return Fail(name + ": cannot be read");
  Result<NeighbourTable> table = ReadNeighbourText(text);
  if (!table) return Fail(Error::Wrap(name + ": ", table.error()));
  return table;
}

std::string LocalDeviceName(const NeighbourTable& table, const std::string& givenName,
                            const std::string& path) {
  if (const std::string given = CleanName(givenName); !given.empty()) return given;
  if (!table.LocalDevice.empty()) return table.LocalDevice;
  return CleanName(std::filesystem::path(path).stem().string());
}

}  // namespace ws::neighbours
