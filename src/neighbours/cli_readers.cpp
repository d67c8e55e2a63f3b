// Readers of the neighbour tables network devices print at their command line: Cisco CDP and LLDP
// (IOS, IOS-XE, NX-OS), Arista EOS LLDP and Junos LLDP. The text is usually pasted from a terminal
// session, so prompt lines, pager leftovers, CRLF line ends and trailing blanks are expected.
// Everything is plain string scanning, linear in the size of the text: files are untrusted.

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/text.h"
#include "neighbours/neighbour_table.h"
#include "neighbours/port_names.h"

namespace ws::neighbours {
namespace {

constexpr size_t npos = std::string_view::npos;

struct TextLine {
  std::string_view text;  // valid until the next line is read
  int number = 0;         // 1-based
};

// A session captured without "terminal length 0" carries " --More-- " followed by the backspaces
// and blanks the pager wrote to erase it, glued to the front of the next line of output.
bool HasPager(std::string_view line) {
  return line.find("--More--") != npos || line.find('\b') != npos;
}

void WithoutPager(std::string_view line, std::string& out) {
  out.assign(line);
  const size_t more = out.find("--More--");
  if (more != std::string::npos) {
    size_t end = more + 8;
    while (end < out.size() && (out[end] == ' ' || out[end] == '\b')) ++end;
    out.erase(more, end - more);
  }
  std::erase(out, '\b');
}

// The lines of a text one at a time, as views into it: a file of millions of short lines costs
// no more than the file. Only a line with pager leftovers is copied, into the reader's own
// buffer.
class LineSource {
 public:
  explicit LineSource(std::string_view text) : text_(text) {}

  bool Next(TextLine& line) {
    if (pos_ >= text_.size()) return false;
    size_t end = text_.find('\n', pos_);
    if (end == npos) end = text_.size();
    std::string_view view = text_.substr(pos_, end - pos_);
    while (!view.empty() && view.back() == '\r') view.remove_suffix(1);
    pos_ = end + 1;
    line.number = ++number_;
    if (HasPager(view)) {
      WithoutPager(view, buffer_);
      view = buffer_;
    }
    line.text = view;
    return true;
  }

  // Where the next line starts, to come back to after reading ahead.
  struct Mark {
    size_t pos;
    int number;
  };
  Mark Here() const { return {pos_, number_}; }
  void Back(Mark mark) {
    pos_ = mark.pos;
    number_ = mark.number;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
  int number_ = 0;
  std::string buffer_;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (AsciiLower(s[i]) != AsciiLower(prefix[i])) return false;
  }
  return true;
}

size_t FindNoCase(std::string_view s, std::string_view needle) {
  if (needle.empty() || s.size() < needle.size()) return npos;
  for (size_t i = 0; i + needle.size() <= s.size(); ++i) {
    if (StartsWithNoCase(s.substr(i), needle)) return i;
  }
  return npos;
}

bool IsSeparator(std::string_view line) {
  line = TrimSpace(line);
  return line.size() >= 5 && line.find_first_not_of('-') == npos;
}

// "key : value" with the key trimmed and in lower case; no colon gives an empty key.
struct Field {
  std::string key;
  std::string_view value;
};

Field SplitField(std::string_view line) {
  line = TrimSpace(line);
  const size_t colon = line.find(':');
  if (colon == npos) return {{}, line};
  return {AsciiLower(TrimSpace(line.substr(0, colon))), TrimSpace(line.substr(colon + 1))};
}

bool NotAdvertised(std::string_view value) {
  return FindNoCase(value, "not advertised") != npos || TrimSpace(value) == "-";
}

// The device name of a prompt line: "core-sw1#show ...", "core-sw1> show ...", "leaf1(config)#",
// and Junos's "user@core-sw1> show ...". Anything else is none.
std::optional<std::string_view> PromptName(std::string_view line) {
  line = TrimSpace(line);
  size_t i = 0;
  while (i < line.size() && (IsAlpha(line[i]) || IsDigit(line[i]) || line[i] == '-' ||
                             line[i] == '_' || line[i] == '.' || line[i] == '@')) {
    ++i;
  }
  std::string_view name = line.substr(0, i);
  if (i < line.size() && line[i] == '(') {  // a configuration mode: "sw1(config-if)#"
    const size_t close = line.find(')', i);
    if (close == npos) return std::nullopt;
    i = close + 1;
  }
  if (i >= line.size() || (line[i] != '#' && line[i] != '>')) return std::nullopt;
  const std::string_view command = TrimSpace(line.substr(i + 1));
  if (!command.empty() && !IsAlpha(command.front())) return std::nullopt;
  if (const size_t at = name.rfind('@'); at != npos) name = name.substr(at + 1);
  if (std::none_of(name.begin(), name.end(), [](char c) { return IsAlpha(c) || IsDigit(c); })) {
    return std::nullopt;
  }
  return name;
}

bool IsIPv4(std::string_view s) {
  int parts = 0;
  size_t i = 0;
  while (true) {
    size_t digits = 0;
    int value = 0;
    while (i < s.size() && IsDigit(s[i]) && digits < 4) {
      value = value * 10 + (s[i] - '0');
      ++i;
      ++digits;
    }
    if (digits == 0 || digits > 3 || value > 255) return false;
    ++parts;
    if (i == s.size()) return parts == 4;
    if (s[i] != '.' || parts == 4) return false;
    ++i;
  }
}

bool IsIPv6(std::string_view s) {
  if (std::count(s.begin(), s.end(), ':') < 2) return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return IsHex(c) || c == ':' || c == '.'; });
}

// Devices list IPv6 and link-local addresses next to the IPv4 one, in no fixed order; the
// diagram wants the IPv4 one when there is one.
class Addresses {
 public:
  void Add(std::string_view value) {
    value = TrimSpace(value);
    std::string_view token = value.substr(0, std::min(value.find_first_of(" \t,"), value.size()));
    if (IsIPv4(token)) {
      if (first_v4_.empty()) first_v4_ = token;
    } else if (!IsIPv6(token)) {
      return;
    }
    if (first_.empty()) first_ = token;
  }
  std::string Best() const { return first_v4_.empty() ? first_ : first_v4_; }

 private:
  std::string first_v4_;
  std::string first_;
};

std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (IsBlank(s[i]) || s[i] == '\r')) ++i;
    const size_t start = i;
    while (i < s.size() && !IsBlank(s[i]) && s[i] != '\r') ++i;
    if (i > start) words.push_back(s.substr(start, i - start));
  }
  return words;
}

// CDP spells its capabilities out, one word each except for these.
std::vector<std::string> CdpCapabilities(std::string_view value) {
  static constexpr std::array<std::string_view, 2> kPhrases = {"Two-port Mac Relay",
                                                               "IGMP Filtering"};
  const std::vector<std::string_view> words = Words(value);
  std::vector<std::string> out;
  for (size_t i = 0; i < words.size();) {
    size_t taken = 1;
    for (const std::string_view phrase : kPhrases) {
      const std::vector<std::string_view> wanted = Words(phrase);
      if (i + wanted.size() <= words.size() &&
          std::equal(wanted.begin(), wanted.end(),
                     words.begin() + static_cast<std::ptrdiff_t>(i))) {
        taken = wanted.size();
        break;
      }
    }
    std::string capability(words[i]);
    for (size_t k = 1; k < taken; ++k) capability.append(" ").append(words[i + k]);
    out.push_back(std::move(capability));
    i += taken;
  }
  return out;
}

// Cisco LLDP abbreviates capabilities to letters: "B,R" or "B, R".
std::vector<std::string> LldpCapabilityLetters(std::string_view value) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kLetters = {{
      {"B", "Bridge"},
      {"R", "Router"},
      {"T", "Telephone"},
      {"W", "WLAN"},
      {"S", "Station"},
      {"C", "DOCSIS"},
      {"O", "Other"},
      {"P", "Repeater"},
  }};
  std::vector<std::string> out;
  if (NotAdvertised(value)) return out;
  std::string spaced(value);
  std::replace(spaced.begin(), spaced.end(), ',', ' ');
  for (const std::string_view letter : Words(spaced)) {
    const auto known = std::find_if(kLetters.begin(), kLetters.end(),
                                    [&](const auto& entry) { return entry.first == letter; });
    out.emplace_back(known != kLetters.end() ? known->second : letter);
  }
  return out;
}

std::vector<std::string> CommaList(std::string_view value) {
  std::vector<std::string> out;
  if (NotAdvertised(value)) return out;
  while (!value.empty()) {
    const size_t comma = std::min(value.find(','), value.size());
    const std::string_view item = TrimSpace(value.substr(0, comma));
    if (!item.empty()) out.emplace_back(item);
    value = comma < value.size() ? value.substr(comma + 1) : std::string_view();
  }
  return out;
}

std::string_view Unquote(std::string_view value) {
  value = TrimSpace(value);
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

std::unexpected<Error> LineError(Format kind, int line, std::string_view what) {
  return Fail(std::string(FormatName(kind)) + ": line " + std::to_string(line) + ": " +
              std::string(what));
}

// Adds an entry to the table, or refuses it, naming its line, when the table is full.
Status Push(NeighbourTable& table, Neighbour&& n) {
  if (table.Neighbours.size() >= kMaxImportEntries)
    return LineError(table.Kind, n.Line, TooManyEntries());
  table.Neighbours.push_back(std::move(n));
  return {};
}

void AddLine(std::string& text, std::string_view line) {
  if (!text.empty()) text += '\n';
  text += line;
}

// Arista's "Interface Ethernet1 detected 1 LLDP neighbors:".
struct AristaInterface {
  std::string_view name;
  int count = 0;
};

std::optional<AristaInterface> ParseAristaInterface(std::string_view line) {
  line = TrimSpace(line);
  constexpr std::string_view kInterface = "Interface ";
  constexpr std::string_view kDetected = " detected ";
  if (!line.starts_with(kInterface)) return std::nullopt;
  const size_t detected = line.find(kDetected);
  if (detected == npos) return std::nullopt;
  AristaInterface out;
  out.name = TrimSpace(line.substr(kInterface.size(), detected - kInterface.size()));
  const std::string_view rest = line.substr(detected + kDetected.size());
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), out.count);
  if (out.name.empty() || ec != std::errc() || out.count < 0) return std::nullopt;
  if (!rest.substr(static_cast<size_t>(end - rest.data())).starts_with(" LLDP neighbor")) {
    return std::nullopt;
  }
  return out;
}

// The columns of Junos's table, where its header line puts them.
enum class JunosColumnId { LocalInterface, ParentInterface, ChassisId, PortInfo, SystemName };

struct JunosColumn {
  JunosColumnId id;
  size_t start;
};

std::string ExpandTabs(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (char c : line) {
    if (c == '\t') {
      out.append(8 - out.size() % 8, ' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::optional<std::vector<JunosColumn>> JunosHeader(std::string_view line) {
  if (FindNoCase(line, "local interface") == npos) return std::nullopt;  // most lines stop here
  const std::string lower = AsciiLower(ExpandTabs(line));
  std::vector<JunosColumn> columns;
  const auto add = [&](JunosColumnId id, std::string_view title) {
    const size_t at = lower.find(title);
    if (at != npos) columns.push_back({id, at});
    return at != npos;
  };
  if (!add(JunosColumnId::LocalInterface, "local interface") ||
      !add(JunosColumnId::ChassisId, "chassis id") ||
      !(add(JunosColumnId::PortInfo, "port info") || add(JunosColumnId::PortInfo, "port id")) ||
      !add(JunosColumnId::SystemName, "system name")) {
    return std::nullopt;
  }
  add(JunosColumnId::ParentInterface, "parent interface");
  std::sort(columns.begin(), columns.end(),
            [](const JunosColumn& a, const JunosColumn& b) { return a.start < b.start; });
  return columns;
}

std::optional<Format> Recognise(std::string_view text) {
  LineSource lines(text);
  for (TextLine line; lines.Next(line);) {
    const std::string_view t = TrimSpace(line.text);
    if (t.starts_with("Device ID:")) return Format::CiscoCdp;
    if (t.starts_with("Local Intf:") || t.starts_with("Chassis id:") ||
        t.starts_with("Local Port id:")) {
      return Format::CiscoLldp;
    }
    if (ParseAristaInterface(t)) return Format::AristaLldp;
    if (JunosHeader(line.text)) return Format::JuniperLldp;
  }
  return std::nullopt;
}

// ---- Cisco CDP ----------------------------------------------------------------------------------

// The fields a CDP entry is made of; a "block" holding none of them is a trailer or noise.
bool IsCdpKey(std::string_view key) {
  static constexpr std::array<std::string_view, 17> kKeys = {
      // clang-format off
      "device id", "entry address(es)", "platform", "capabilities", "interface", "holdtime",
      "version", "advertisement version", "management address(es)", "mgmt address(es)",
      "interface address(es)", "system name", "native vlan", "duplex", "ip address",
      "ipv4 address", "ipv6 address",
      // clang-format on
  };
  return std::find(kKeys.begin(), kKeys.end(), key) != kKeys.end();
}

struct CdpBlock {
  int first_line = 0;
  bool any_field = false;
  bool has_device = false;
  bool has_interface = false;
  Neighbour neighbour;
  Addresses addresses;
};

class CdpReader {
 public:
  explicit CdpReader(NeighbourTable& table) : table_(table) {}

  Status Read(std::string_view text) {
    LineSource lines(text);
    for (TextLine line; lines.Next(line);) {
      if (PromptName(line.text)) continue;
      if (IsSeparator(line.text)) {
        if (auto done = Finish(); !done) return done;
        block_.emplace();
        continue;
      }
      const Field field = SplitField(line.text);
      if (field.key == "device id" && (!block_ || block_->has_device)) {
        // NX-OS may print no separators at all: each entry then starts at its Device ID.
        if (auto done = Finish(); !done) return done;
        block_.emplace();
      }
      if (!block_) continue;  // a preamble before the first entry
      if (block_->first_line == 0 && !TrimSpace(line.text).empty()) {
        block_->first_line = line.number;
      }
      Take(field);
    }
    return Finish();
  }

 private:
  void Take(const Field& field) {
    if (!IsCdpKey(field.key)) return;
    CdpBlock& b = *block_;
    Neighbour& n = b.neighbour;
    b.any_field = true;
    if (field.key == "device id") {
      b.has_device = true;
      n.RemoteDevice = field.value;
    } else if (field.key == "platform") {
      // "cisco WS-C2960-8TC-L,  Capabilities: Switch IGMP"
      std::string_view platform = field.value;
      const size_t caps = FindNoCase(platform, "Capabilities:");
      if (caps != npos) {
        n.Capabilities = CdpCapabilities(platform.substr(caps + 13));
        platform = platform.substr(0, caps);
      }
      platform = TrimSpace(platform);
      if (platform.ends_with(',')) platform = TrimSpace(platform.substr(0, platform.size() - 1));
      n.RemotePlatform = platform;
    } else if (field.key == "capabilities") {
      n.Capabilities = CdpCapabilities(field.value);
    } else if (field.key == "interface") {
      // "GigabitEthernet1/0/1,  Port ID (outgoing port): GigabitEthernet0/1"
      b.has_interface = true;
      std::string_view local = field.value;
      const size_t port = FindNoCase(local, "Port ID");
      if (port != npos) {
        const size_t colon = local.find(':', port);
        if (colon != npos) n.RemotePort = TrimSpace(local.substr(colon + 1));
        local = local.substr(0, port);
      }
      local = TrimSpace(local);
      if (local.ends_with(',')) local = TrimSpace(local.substr(0, local.size() - 1));
      n.LocalPort = local;
    } else if (field.key == "ip address" || field.key == "ipv4 address" ||
               field.key == "ipv6 address") {
      b.addresses.Add(field.value);
    }
  }

  Status Finish() {
    if (!block_) return {};
    CdpBlock b = std::move(*block_);
    block_.reset();
    if (!b.any_field) return {};  // a trailer such as "Total cdp entries displayed : 2"
    if (!b.has_device || b.neighbour.RemoteDevice.empty()) {
      return LineError(Format::CiscoCdp, b.first_line, "no Device ID");
    }
    if (!b.has_interface || b.neighbour.LocalPort.empty()) {
      return LineError(Format::CiscoCdp, b.first_line, "no Interface");
    }
    b.neighbour.RemoteManagementIP = b.addresses.Best();
    b.neighbour.Line = b.first_line;
    return Push(table_, std::move(b.neighbour));
  }

  NeighbourTable& table_;
  std::optional<CdpBlock> block_;
};

// ---- Cisco LLDP ---------------------------------------------------------------------------------

// The fields an LLDP entry is made of. They also end a system description, which NX-OS does not
// follow with a blank line.
bool IsLldpKey(std::string_view key) {
  static constexpr std::array<std::string_view, 20> kKeys = {
      // clang-format off
      "local intf", "local port id", "chassis id", "port id", "port description", "system name",
      "system description", "time remaining", "system capabilities", "enabled capabilities",
      "management addresses", "management address", "management address ipv6",
      "management address ipv4", "ip", "ipv4", "ipv6", "auto negotiation", "vlan id",
      "peer source mac",
      // clang-format on
  };
  return std::find(kKeys.begin(), kKeys.end(), key) != kKeys.end();
}

struct LldpBlock {
  int first_line = 0;
  bool any_field = false;
  bool has_chassis = false;
  bool has_port = false;
  std::string chassis;
  std::string system_name;
  std::string port_description;
  std::string description;  // its lines joined by line breaks, as the neighbour sent them
  Neighbour neighbour;
  Addresses addresses;
};

class LldpReader {
 public:
  explicit LldpReader(NeighbourTable& table) : table_(table) {}

  Status Read(std::string_view text) {
    LineSource lines(text);
    for (TextLine line; lines.Next(line);) {
      if (PromptName(line.text)) continue;
      if (IsSeparator(line.text)) {
        if (auto done = Finish(); !done) return done;
        block_.emplace();
        in_description_ = false;
        continue;
      }
      const Field field = SplitField(line.text);
      if (in_description_) {
        // The description runs to a blank line (IOS) or to the next field (NX-OS).
        const std::string_view text = TrimSpace(line.text);
        if (text.empty()) {
          in_description_ = false;
          continue;
        }
        if (!IsLldpKey(field.key)) {
          AddLine(block_->description, text);
          continue;
        }
        in_description_ = false;
      }
      // An entry starts at its first field when no separators divide them: "Local Intf" on IOS,
      // "Chassis id" on NX-OS and on IOS releases that name no local interface.
      const bool starts = (field.key == "local intf" && (!block_ || block_->any_field)) ||
                          (field.key == "chassis id" && (!block_ || block_->has_chassis));
      if (starts) {
        if (auto done = Finish(); !done) return done;
        block_.emplace();
      }
      if (!block_) continue;
      if (block_->first_line == 0 && !TrimSpace(line.text).empty()) {
        block_->first_line = line.number;
      }
      Take(field);
    }
    return Finish();
  }

 private:
  void Take(const Field& field) {
    if (!IsLldpKey(field.key)) return;
    LldpBlock& b = *block_;
    Neighbour& n = b.neighbour;
    const std::string& key = field.key;
    b.any_field = true;
    if (key == "local intf" || key == "local port id") {
      n.LocalPort = field.value;
    } else if (key == "chassis id") {
      b.has_chassis = true;
      b.chassis = field.value;
    } else if (key == "port id") {
      b.has_port = true;
      n.RemotePort = field.value;
    } else if (key == "port description") {
      if (!NotAdvertised(field.value)) b.port_description = field.value;
    } else if (key == "system name") {
      if (!NotAdvertised(field.value)) b.system_name = field.value;
    } else if (key == "system description") {
      in_description_ = true;
      if (!field.value.empty() && !NotAdvertised(field.value)) {
        AddLine(b.description, field.value);
      }
    } else if (key == "enabled capabilities") {
      n.Capabilities = LldpCapabilityLetters(field.value);
    } else if (key == "management address" || key == "management address ipv4" ||
               key == "management address ipv6" || key == "ip" || key == "ipv4" || key == "ipv6") {
      b.addresses.Add(field.value);
    }
  }

  Status Finish() {
    if (!block_) return {};
    LldpBlock b = std::move(*block_);
    block_.reset();
    in_description_ = false;
    if (!b.any_field) return {};  // "Total entries displayed: 2" after the last separator
    Neighbour& n = b.neighbour;
    n.RemoteDevice = !b.system_name.empty() ? b.system_name : b.chassis;
    if (n.RemoteDevice.empty()) {
      return LineError(Format::CiscoLldp, b.first_line, "no System Name or Chassis id");
    }
    if (!b.has_port || n.RemotePort.empty()) {
      return LineError(Format::CiscoLldp, b.first_line, "no Port id");
    }
    n.RemotePort = ChoosePort(n.RemotePort, b.port_description);
    n.RemotePlatform = std::move(b.description);
    n.RemoteManagementIP = b.addresses.Best();
    n.Line = b.first_line;
    return Push(table_, std::move(n));
  }

  NeighbourTable& table_;
  std::optional<LldpBlock> block_;
  bool in_description_ = false;
};

// ---- Arista EOS LLDP ----------------------------------------------------------------------------

struct AristaBlock {
  int first_line = 0;
  std::string chassis;  // from the Neighbor line, then the Chassis ID field
  std::string port;
  bool has_chassis_field = false;
  bool has_port_field = false;
  std::string port_description;
  std::string system_name;
  Neighbour neighbour;
  Addresses addresses;
};

class AristaReader {
 public:
  AristaReader(NeighbourTable& table, std::string_view text) : table_(table), lines_(text) {}

  Status Read() {
    for (TextLine line; lines_.Next(line);) {
      const std::string_view text = TrimSpace(line.text);
      if (PromptName(text)) continue;
      if (const auto next = ParseAristaInterface(text)) {
        if (auto done = FinishInterface(); !done) return done;
        interface_ = std::string(next->name);
        announced_ = next->count;
        found_ = 0;
        interface_line_ = line.number;
        continue;
      }
      if (text.starts_with("Neighbor ")) {
        if (!interface_) {
          return LineError(Format::AristaLldp, line.number,
                           "a Neighbor line before any Interface line");
        }
        if (auto done = FinishNeighbour(); !done) return done;
        StartNeighbour(text, line.number);
        continue;
      }
      if (!block_) continue;
      std::string_view entry = text;
      if (entry.starts_with("- ")) entry = TrimSpace(entry.substr(2));
      Field field = SplitField(entry);
      std::string value = Value(field.value);
      Take(field.key, value);
    }
    return FinishInterface();
  }

 private:
  // A quoted value may span lines when the neighbour's text holds line breaks; the line that
  // ends it (the next field or entry) is left to be read again.
  std::string Value(std::string_view first) {
    std::string value(first);
    if (!first.starts_with('"') || (first.size() >= 2 && first.ends_with('"'))) {
      return std::string(Unquote(value));
    }
    for (TextLine line;;) {
      const LineSource::Mark before = lines_.Here();
      if (!lines_.Next(line)) break;
      const std::string_view text = TrimSpace(line.text);
      if (text.starts_with("- ") || text.starts_with("Neighbor ") || ParseAristaInterface(text)) {
        lines_.Back(before);
        break;
      }
      value.append("\n").append(text);
      if (text.ends_with('"')) break;
    }
    return std::string(Unquote(value));
  }

  void StartNeighbour(std::string_view text, int number) {
    block_.emplace();
    block_->first_line = number;
    ++found_;
    // Neighbor 0050.5600.0001/"Ethernet2", age 12 seconds
    std::string_view id = TrimSpace(text.substr(9));
    const size_t age = id.rfind(", age");
    if (age != npos) id = id.substr(0, age);
    size_t slash = npos;
    if (id.starts_with('"')) {
      const size_t close = id.find('"', 1);
      if (close != npos) slash = id.find('/', close);
    } else {
      slash = id.find('/');
    }
    if (slash == npos) {
      block_->chassis = Unquote(id);
    } else {
      block_->chassis = Unquote(id.substr(0, slash));
      block_->port = Unquote(id.substr(slash + 1));
    }
  }

  void Take(const std::string& key, const std::string& value) {
    AristaBlock& b = *block_;
    Neighbour& n = b.neighbour;
    // Later sections reuse some names (Link Aggregation has a "Port ID"): the first one counts.
    if (key == "chassis id" && !b.has_chassis_field) {
      b.has_chassis_field = true;
      if (!value.empty()) b.chassis = value;
    } else if (key == "port id" && !b.has_port_field) {
      b.has_port_field = true;
      if (!value.empty()) b.port = value;
    } else if (key == "port description") {
      b.port_description = value;
    } else if (key == "system name") {
      b.system_name = value;
    } else if (key == "system description") {
      n.RemotePlatform = value;
    } else if (key == "enabled capabilities") {
      n.Capabilities = CommaList(value);
    } else if (key == "management address") {
      b.addresses.Add(value);
    }
  }

  Status FinishNeighbour() {
    if (!block_) return {};
    AristaBlock b = std::move(*block_);
    block_.reset();
    Neighbour& n = b.neighbour;
    n.LocalPort = interface_.value_or(std::string());
    n.RemoteDevice = !b.system_name.empty() ? b.system_name : b.chassis;
    n.RemotePort = b.port;
    if (n.RemoteDevice.empty()) {
      return LineError(Format::AristaLldp, b.first_line, "no System Name or Chassis ID");
    }
    if (n.RemotePort.empty()) return LineError(Format::AristaLldp, b.first_line, "no Port ID");
    n.RemotePort = ChoosePort(n.RemotePort, b.port_description);
    n.RemoteManagementIP = b.addresses.Best();
    n.Line = b.first_line;
    return Push(table_, std::move(n));
  }

  // A section holding fewer entries than its header announces was cut short.
  Status FinishInterface() {
    if (auto done = FinishNeighbour(); !done) return done;
    if (interface_ && found_ != announced_) {
      return LineError(Format::AristaLldp, interface_line_,
                       *interface_ + " announces " + std::to_string(announced_) + " neighbours, " +
                           std::to_string(found_) + " found");
    }
    return {};
  }

  NeighbourTable& table_;
  LineSource lines_;
  std::optional<std::string> interface_;
  int announced_ = 0;
  int found_ = 0;
  int interface_line_ = 0;
  std::optional<AristaBlock> block_;
};

// ---- Junos LLDP ---------------------------------------------------------------------------------

// Values may hold spaces (a port description as Port info), so a row is cut where the header puts
// each column; a value that overflows its column pushes the next one right, which still starts
// at or after its own column.
Status ReadJunos(std::string_view text, NeighbourTable& table) {
  std::optional<std::vector<JunosColumn>> columns;
  LineSource lines(text);
  for (TextLine line; lines.Next(line);) {
    if (auto header = JunosHeader(line.text)) {
      columns = std::move(header);
      continue;
    }
    const std::string_view trimmed = TrimSpace(line.text);
    if (trimmed.empty() || PromptName(trimmed) || trimmed.starts_with('{')) {
      columns.reset();  // the table ends; "{master:0}" precedes a prompt on a chassis cluster
      continue;
    }
    if (!columns) continue;

    const std::string row = ExpandTabs(line.text);
    std::array<std::string_view, 5> values{};
    std::array<size_t, 5> begin{};
    std::array<size_t, 5> end{};
    begin.fill(npos);
    size_t i = 0;
    while (i < row.size()) {
      while (i < row.size() && (row[i] == ' ' || row[i] == '\r' || row[i] == '\v')) ++i;
      const size_t start = i;
      while (i < row.size() && row[i] != ' ' && row[i] != '\r' && row[i] != '\v') ++i;
      if (i == start) break;
      size_t c = 0;
      while (c + 1 < columns->size() && (*columns)[c + 1].start <= start) ++c;
      const auto id = static_cast<size_t>((*columns)[c].id);
      if (begin[id] == npos) begin[id] = start;
      end[id] = i;
    }
    for (size_t id = 0; id < values.size(); ++id) {
      if (begin[id] != npos)
        values[id] = std::string_view(row).substr(begin[id], end[id] - begin[id]);
    }
    const auto value = [&](JunosColumnId id) { return values[static_cast<size_t>(id)]; };

    Neighbour n;
    n.LocalPort = value(JunosColumnId::LocalInterface);
    const std::string_view parent = value(JunosColumnId::ParentInterface);
    if (parent != "-") n.LocalParent = parent;
    n.RemoteDevice = value(JunosColumnId::SystemName);
    if (n.RemoteDevice.empty()) n.RemoteDevice = value(JunosColumnId::ChassisId);
    n.RemotePort = value(JunosColumnId::PortInfo);
    n.Line = line.number;
    if (n.LocalPort.empty()) return LineError(table.Kind, line.number, "no Local Interface");
    if (n.RemoteDevice.empty()) {
      return LineError(table.Kind, line.number, "no System Name or Chassis Id");
    }
    if (n.RemotePort.empty()) return LineError(table.Kind, line.number, "no Port info");
    if (auto pushed = Push(table, std::move(n)); !pushed) return pushed;
  }
  return {};
}

}  // namespace

std::optional<Result<NeighbourTable>> ReadDeviceCli(std::string_view text) {
  const std::optional<Format> kind = Recognise(text);
  if (!kind) return std::nullopt;

  NeighbourTable table;
  table.Kind = *kind;
  LineSource lines(text);
  for (TextLine line; lines.Next(line);) {
    if (const auto name = PromptName(line.text)) {
      table.LocalDevice = *name;
      break;
    }
  }

  Status status;
  switch (*kind) {
    case Format::CiscoCdp:
      status = CdpReader(table).Read(text);
      break;
    case Format::CiscoLldp:
      status = LldpReader(table).Read(text);
      break;
    case Format::AristaLldp:
      status = AristaReader(table, text).Read();
      break;
    case Format::JuniperLldp:
      status = ReadJunos(text, table);
      break;
    default:
      return std::nullopt;
  }
  if (!status) return Result<NeighbourTable>(std::unexpected(status.error()));
  return Result<NeighbourTable>(std::move(table));
}

}  // namespace ws::neighbours
