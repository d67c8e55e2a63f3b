#include "neighbours/port_names.h"

#include <algorithm>
#include <array>
#include <set>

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

std::string DeviceKey(std::string_view reported) { return AsciiLower(WithoutSerial(reported)); }

std::string_view ShortDeviceKey(std::string_view key) {
  if (IsIPv4(key) || IsDottedMac(key)) return key;
  // A leading dot would leave no host name; such a name is compared whole.
  const size_t dot = key.find('.');
  if (dot != std::string_view::npos && dot > 0) return key.substr(0, dot);
  return key;
}

bool NamesNoPort(std::string_view id) {
  id = TrimSpace(id);
  if (id.empty() || IsIPv4(id) || std::ranges::all_of(id, IsDigit)) return true;
  std::string hex;
  for (const char c : id) {
    if (c == ':' || c == '-' || c == '.') continue;
    if (!IsHexDigit(c)) return false;
    hex += c;
  }
  // Twelve hex digits, bare or in the groups of two or four that MAC notations use.
  return hex.size() == 12 && (id.size() == 12 || id.size() == 14 || id.size() == 17);
}

bool LooksLikeInterface(std::string_view description) {
  description = TrimSpace(description);
  if (description.size() > 64 || NamesNoPort(description)) return false;
  bool letter = false, digit = false;
  for (size_t i = 0; i < description.size(); ++i) {
    const char c = description[i];
    letter |= IsAlnum(c) && !IsDigit(c);
    digit |= IsDigit(c);
    // One space may part a type from its number ("GigabitEthernet 1/0/1"); other blanks make
    // free text.
    if (IsSpace(c) && (c != ' ' || i + 1 >= description.size() || !IsDigit(description[i + 1]) ||
                       description.find(' ', i + 1) != std::string_view::npos))
      return false;
    if (c == '"' || c == '\'' || c == ',' || c == '(' || c == ')') return false;
  }
  return letter && digit && IsAlnum(description.front());
}

std::string ChoosePort(std::string_view id, std::string_view description, bool idIsName) {
  id = TrimSpace(id);
  description = TrimSpace(description);
  if (idIsName && !NamesNoPort(id)) return std::string(id);
  if (LooksLikeInterface(description)) return std::string(description);
  return std::string(id.empty() ? description : id);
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

void PortIndex::Add(std::string_view name) {
  const size_t index = size_++;
  const std::string compact = Compact(name);
  if (compact.empty()) return;  // an empty name matches nothing
  exact_[compact].push_back(index);
  InterfaceName split = SplitInterface(compact);
  if (split.Tail.empty() || split.Prefix.empty()) return;  // no abbreviation reaches it
  if (!KnownLong(split.Prefix) && !split.Prefix.ends_with('-'))
    openByTail_[{split.Tail, split.Prefix}].push_back(index);
  byTail_[{std::move(split.Tail), std::move(split.Prefix)}].push_back(index);
}

PortMatch PortIndex::Match(std::string_view reported) const {
  const std::string wanted = Compact(reported);
  if (wanted.empty()) return {};
  if (const auto exact = exact_.find(wanted); exact != exact_.end()) {
    if (exact->second.size() > 1) return {std::nullopt, true};
    return {exact->second.front(), false};
  }
  const InterfaceName split = SplitInterface(wanted);
  const std::string& tail = split.Tail;
  const std::string& prefix = split.Prefix;
  if (tail.empty() || prefix.empty()) return {};

  // The ports that agree, collected until a second one makes the answer ambiguous.
  PortMatch match;
  const auto take = [&](const Bucket& bucket) {
    for (const size_t i : bucket) {
      if (match.Index == i) continue;
      if (match.Index) {
        match = {std::nullopt, true};
        return;
      }
      match.Index = i;
    }
  };
  const auto takeKey = [&](std::string_view otherPrefix) {
    if (match.Ambiguous) return;
    const auto found = byTail_.find({tail, std::string(otherPrefix)});
    if (found != byTail_.end()) take(found->second);
  };
  // The spellings of one type, and with openPrefixes also every unknown prefix that begins one
  // of them (what a known reported prefix agrees with).
  const auto takeType = [&](std::string_view longForm, bool openPrefixes) {
    std::set<std::string_view> tried;
    for (const Spelling& s : kSpellings) {
      if (s.Long != longForm) continue;
      for (size_t n = 1; n <= s.Name.size(); ++n) {
        const std::string_view p = s.Name.substr(0, n);
        const bool known = KnownLong(p).has_value();
        if (n < s.Name.size() && (!openPrefixes || known || p.ends_with('-'))) continue;
        if (tried.insert(p).second) takeKey(p);
      }
    }
  };

  if (prefix.ends_with('-')) {
    takeKey(prefix);  // Junos types agree only with themselves
  } else if (const auto longForm = KnownLong(prefix)) {
    takeType(*longForm, true);
  } else {
    // An unknown prefix: the known types it begins a spelling of, the unknown prefixes it
    // starts, and the unknown prefixes that start it.
    std::set<std::string_view> types;
    for (const Spelling& s : kSpellings)
      if (s.Name.starts_with(prefix)) types.insert(s.Long);
    for (const std::string_view longForm : types) takeType(longForm, false);
    for (size_t n = 1; n < prefix.size() && !match.Ambiguous; ++n) {
      const std::string_view p = std::string_view(prefix).substr(0, n);
      if (!KnownLong(p) && !p.ends_with('-')) {
        const auto found = openByTail_.find({tail, std::string(p)});
        if (found != openByTail_.end()) take(found->second);
      }
    }
    for (auto it = openByTail_.lower_bound({tail, prefix});
         !match.Ambiguous && it != openByTail_.end() && it->first.first == tail &&
         it->first.second.starts_with(prefix);
         ++it) {
      take(it->second);
    }
  }
  return match;
}

std::pair<char32_t, size_t> DecodeUtf8(std::string_view s, size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b < 0x80) return {b, 1};
  size_t len = 0;
  char32_t cp = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3;
    cp = b & 0x0F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4;
    cp = b & 0x07;
  } else {
    return {0, 0};
  }
  if (i + len > s.size()) return {0, 0};
  for (size_t k = 1; k < len; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return {0, 0};
    cp = (cp << 6) | (c & 0x3F);
  }
  // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
  if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return {0, 0};
  return {cp, len};
}

namespace {

bool IsControl(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x061C || cp == 0x200E ||
         cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

}  // namespace

std::string CleanName(std::string_view reported, bool keepNewlines) {
  std::string out;
  out.reserve(reported.size());
  for (size_t i = 0; i < reported.size();) {
    const auto [cp, len] = DecodeUtf8(reported, i);
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    if (keepNewlines && cp == '\n') {
      out += '\n';
    } else if (keepNewlines && cp == '\t') {
      out += ' ';
    } else if (!IsControl(cp)) {
      out.append(reported.substr(i, len));
    }
    i += len;
  }
  return std::string(TrimSpace(out));
}

std::string EscapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto hex = [&](std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (const char c : bytes) {
      const auto b = static_cast<unsigned char>(c);
      out += "\\x";
      out += kDigits[b >> 4];
      out += kDigits[b & 0x0F];
    }
  };
  for (size_t i = 0; i < text.size();) {
    const auto [cp, len] = DecodeUtf8(text, i);
    if (len == 0) {
      hex(text.substr(i, 1));
      ++i;
      continue;
    }
    if (cp != '\n' && IsControl(cp)) {
      hex(text.substr(i, len));
    } else {
      out.append(text.substr(i, len));
    }
    i += len;
  }
  return out;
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
