#include "neighbours/port_names.h"

#include <algorithm>
#include <array>

#include "model/text.h"

namespace ws::neighbours {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool IsAlnum(char c) { return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// CDP's device id carries the chassis serial in parentheses. Only an alphanumeric group with a
// digit is taken for one, so a name such as "lab (old)" is left alone, and a name that is nothing
// but the group keeps it rather than becoming empty.
std::string_view WithoutSerial(std::string_view name) {
  name = TrimSpace(name);
  if (!name.ends_with(')')) return name;
  const size_t open = name.rfind('(');
  if (open == std::string_view::npos || open + 2 >= name.size()) return name;
  const std::string_view serial = name.substr(open + 1, name.size() - open - 2);
  if (!std::ranges::all_of(serial, IsAlnum) || !std::ranges::any_of(serial, IsDigit)) return name;
  const std::string_view rest = TrimSpace(name.substr(0, open));
  return rest.empty() ? name : rest;
}

std::vector<std::string_view> DotGroups(std::string_view s) {
  std::vector<std::string_view> groups;
  size_t start = 0;
  for (size_t dot; (dot = s.find('.', start)) != std::string_view::npos; start = dot + 1) {
    groups.push_back(s.substr(start, dot - start));
  }
  groups.push_back(s.substr(start));
  return groups;
}

bool IsIPv4(std::string_view s) {
  const auto groups = DotGroups(s);
  return groups.size() == 4 && std::ranges::all_of(groups, [](std::string_view g) {
           if (g.empty() || g.size() > 3 || !std::ranges::all_of(g, IsDigit)) return false;
           int value = 0;
           for (char c : g) value = value * 10 + (c - '0');
           return value <= 255;
         });
}

// Cisco's way of writing a MAC address; LLDP neighbours without a system name are often known
// by their chassis MAC in this form.
bool IsDottedMac(std::string_view s) {
  const auto groups = DotGroups(s);
  return groups.size() == 3 && std::ranges::all_of(groups, [](std::string_view g) {
           return g.size() == 4 && std::ranges::all_of(g, IsHexDigit);
         });
}

std::string Compact(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    if (!IsSpace(c)) out += AsciiLower(c);
  }
  return out;
}

// Every spelling of an interface type that devices are known to use, with the long form it
// stands for. The long form is the name the platform itself prints in its configuration, which
// for 25 and 100 Gb/s on Cisco is the shortened "...GigE".
struct Spelling {
  std::string_view Name;
  std::string_view Long;
};
constexpr std::array kSpellings = {
    Spelling{"gigabitethernet", "gigabitethernet"},
    Spelling{"gi", "gigabitethernet"},
    Spelling{"gig", "gigabitethernet"},
    Spelling{"gige", "gigabitethernet"},
    Spelling{"ge", "gigabitethernet"},
    Spelling{"tengigabitethernet", "tengigabitethernet"},
    Spelling{"te", "tengigabitethernet"},
    Spelling{"ten", "tengigabitethernet"},
    Spelling{"tengig", "tengigabitethernet"},
    Spelling{"tengige", "tengigabitethernet"},
    Spelling{"twentyfivegige", "twentyfivegige"},
    Spelling{"twentyfivegigabitethernet", "twentyfivegige"},
    Spelling{"twe", "twentyfivegige"},
    Spelling{"fortygigabitethernet", "fortygigabitethernet"},
    Spelling{"fortygige", "fortygigabitethernet"},
    Spelling{"fortygig", "fortygigabitethernet"},
    Spelling{"fo", "fortygigabitethernet"},
    Spelling{"hundredgige", "hundredgige"},
    Spelling{"hundredgigabitethernet", "hundredgige"},
    Spelling{"hu", "hundredgige"},
    Spelling{"twogigabitethernet", "twogigabitethernet"},
    Spelling{"tw", "twogigabitethernet"},
    Spelling{"fivegigabitethernet", "fivegigabitethernet"},
    Spelling{"fi", "fivegigabitethernet"},
    Spelling{"fastethernet", "fastethernet"},
    Spelling{"fa", "fastethernet"},
    Spelling{"ethernet", "ethernet"},
    Spelling{"eth", "ethernet"},
    Spelling{"et", "ethernet"},
    Spelling{"port-channel", "port-channel"},
    Spelling{"portchannel", "port-channel"},
    Spelling{"po", "port-channel"},
    Spelling{"management", "management"},
    Spelling{"mgmt", "management"},
    Spelling{"ma", "management"},
    Spelling{"loopback", "loopback"},
    Spelling{"lo", "loopback"},
    Spelling{"vlan", "vlan"},
    Spelling{"vl", "vlan"},
    Spelling{"appgigabitethernet", "appgigabitethernet"},
    Spelling{"ap", "appgigabitethernet"},
};

std::optional<std::string_view> KnownLong(std::string_view lowerPrefix) {
  for (const Spelling& s : kSpellings) {
    if (s.Name == lowerPrefix) return s.Long;
  }
  return std::nullopt;
}

// An unknown prefix agrees with a known type when it starts any of that type's spellings, so a
// shortening the table lacks ("gigabit") still finds its long form, while "eth" never reaches
// "fastethernet" because only the spellings' beginnings count.
bool StartsSpellingOf(std::string_view unknown, std::string_view longForm) {
  return std::ranges::any_of(kSpellings, [&](const Spelling& s) {
    return s.Long == longForm && s.Name.starts_with(unknown);
  });
}

bool PrefixesAgree(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return false;
  // Junos names are type-fpc/pic/port; their types are not abbreviations of anything.
  if (a.ends_with('-') || b.ends_with('-')) return a == b;
  const auto longA = KnownLong(a);
  const auto longB = KnownLong(b);
  if (longA && longB) return *longA == *longB;
  if (longA) return StartsSpellingOf(b, *longA);
  if (longB) return StartsSpellingOf(a, *longB);
  return a.starts_with(b) || b.starts_with(a);
}

bool CompactMatches(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  if (a == b) return true;
  const InterfaceName sa = SplitInterface(a);
  const InterfaceName sb = SplitInterface(b);
  return !sa.Tail.empty() && sa.Tail == sb.Tail && PrefixesAgree(sa.Prefix, sb.Prefix);
}

}  // namespace

std::string DeviceKey(std::string_view reported) {
  std::string key = AsciiLower(WithoutSerial(reported));
  if (IsIPv4(key) || IsDottedMac(key)) return key;
  // A leading dot would leave no host name; such a name is compared whole.
  const size_t dot = key.find('.');
  if (dot != std::string::npos && dot > 0) key.resize(dot);
  return key;
}

std::string DisplayDeviceName(std::string_view reported) {
  return std::string(WithoutSerial(reported));
}

InterfaceName SplitInterface(std::string_view name) {
  const std::string compact = Compact(name);
  const size_t digit = std::ranges::find_if(compact, IsDigit) - compact.begin();
  return {compact.substr(0, digit), compact.substr(digit)};
}

std::string CanonicalPrefix(std::string_view prefix) {
  std::string lower = AsciiLower(prefix);
  if (const auto known = KnownLong(lower)) return std::string(*known);
  return lower;
}

bool InterfaceMatches(std::string_view reported, std::string_view portName) {
  return CompactMatches(Compact(reported), Compact(portName));
}

PortMatch MatchPort(std::string_view reported, const std::vector<std::string>& portNames) {
  const std::string wanted = Compact(reported);
  if (wanted.empty()) return {};
  // One pass for each tier: an exact name is trusted over any abbreviation, but only if it is
  // the only one.
  for (const bool exact : {true, false}) {
    PortMatch match;
    for (size_t i = 0; i < portNames.size(); ++i) {
      const std::string name = Compact(portNames[i]);
      if (exact ? name != wanted : !CompactMatches(wanted, name)) continue;
      if (match.Index) return {std::nullopt, true};
      match.Index = i;
    }
    if (match.Index) return match;
  }
  return {};
}

std::string RoleForCapabilities(const std::vector<std::string>& capabilities) {
  bool phone = false, ap = false, switching = false, routing = false, bridge = false, host = false;
  for (const std::string& reported : capabilities) {
    const std::string word = AsciiLower(TrimSpace(reported));
    phone |= word == "telephone" || word == "phone";
    ap |= word.starts_with("wlan");  // "WLAN", "Wlan", "WLAN access point"
    switching |= word == "switch";
    routing |= word == "router";
    bridge |= word.ends_with("bridge");  // "Bridge", "Trans-Bridge", "Source-Route-Bridge"
    host |= word == "host" || word == "station";
  }
  // Phones and access points bridge their own ports, so they report Bridge as well; the narrower
  // capability must decide. A layer-3 switch reports Router and Switch and is drawn as
  // a switch. A device that routes and only bridges is a router with switch ports.
  if (phone) return "phone";
  if (ap) return "ap";
  if (switching) return "switch";
  if (routing) return "router";
  if (bridge) return "switch";
  if (host) return "host";
  return "";
}

}  // namespace ws::neighbours
