#pragma once

// How names in a neighbour table are recognised in a diagram: a reported host name against the
// devices already drawn, a reported interface against a device's ports, and the role a new device
// gets from the capabilities its neighbour saw. Devices spell the same port differently (a CDP
// "Gi1/0/1" is the "GigabitEthernet1/0/1" of the configuration), so names are compared through one
// table of interface abbreviations rather than as text.

#include <cstddef>
#include <map>
#include <unordered_map>
#include <utility>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ws::neighbours {

// The key a reported host name is compared by: trimmed, a trailing CDP serial in parentheses
// ("sw3(FOC12345678)") dropped and ASCII lower-cased. The domain stays: "sw1.a.net" and
// "sw1.b.net" are two devices.
std::string DeviceKey(std::string_view reported);

// The host part of a key, up to its first ".": what a short name ("sw1") is matched against a
// full one ("sw1.corp.net") by. A key that is wholly an IPv4 address or a dotted MAC address
// ("0011.2233.4455") has no host part and comes back whole, as does one that starts with a dot.
std::string_view ShortDeviceKey(std::string_view key);

// The name a device created from a neighbour entry gets: trimmed and without the CDP serial, but
// otherwise as reported (case and domain kept).
std::string DisplayDeviceName(std::string_view reported);

// An interface name lower-cased with all white space removed, split before its first digit.
// Prefix keeps everything before that digit, hyphens included, so "port-channel10" gives
// {"port-channel", "10"} and the Junos "ge-0/0/1" gives {"ge-", "0/0/1"}. A name without digits
// is all prefix; one that starts with a digit ("1/1/1") is all tail.
struct InterfaceName {
  std::string Prefix;
  std::string Tail;
};
InterfaceName SplitInterface(std::string_view name);

// The long form, lower-cased, of an interface-type prefix the abbreviation table knows
// ("gi", "gig", "ge" and "gigabitethernet" all give "gigabitethernet"); any other prefix comes
// back lower-cased but otherwise as given.
std::string CanonicalPrefix(std::string_view prefix);

// Whether a reported interface and a port name denote the same interface. They do when they are
// equal ignoring case and white space, or when their tails are equal and non-empty and their
// prefixes agree: the same long form when the table knows both; when it knows only one, the
// other starts one of that entry's spellings ("Gigabit" for "Gi"); when it knows neither, one
// starts the other ("Se" for "Serial"). A prefix ending in "-" (Junos "ge-", "xe-", "et-") only
// agrees with itself. An empty name matches nothing.
bool InterfaceMatches(std::string_view reported, std::string_view portName);

// The port a reported interface names: Index set when one port is found, Ambiguous when several
// could be meant (never a guess), neither when none fits.
struct PortMatch {
  std::optional<size_t> Index;
  bool Ambiguous = false;
};
// A port equal to the reported name (ignoring case and white space) wins over abbreviation
// matches; two such equal ports are ambiguous, as are two abbreviation matches.
PortMatch MatchPort(std::string_view reported, const std::vector<std::string>& portNames);

// Whether a reported port id names no interface: empty, a MAC address in any notation
// ("3cec.ef12.3450", "3c:ec:ef:12:34:50", "3c-ec-ef-12-34-50", "3cecef123450"), a bare number
// (Junos sends its ifIndex, "519") or an IPv4 address.
bool NamesNoPort(std::string_view id);

// Whether a port description reads as an interface name ("ens1f0", "ge-0/0/10",
// "GigabitEthernet1/0/1", "GigabitEthernet 1/0/1") rather than free text ("Uplink to core") or
// another id.
bool LooksLikeInterface(std::string_view description);

// The remote port a neighbour entry names: its id when that is an interface name (idIsName says
// whether the id's subtype can be one at all), else its description when that reads as one, else
// the id (or the description when there is no id). The merge places no port by an id that names
// none.
std::string ChoosePort(std::string_view id, std::string_view description, bool idIsName = true);

// The index of a device's port names that MatchPort searches linearly: built once, grown as
// ports are added, and answering each reported name in time that does not grow with the number
// of ports. It gives exactly MatchPort's answer.
class PortIndex {
 public:
  // Adds the next port's name; its index is the number of names added before it.
  void Add(std::string_view name);
  PortMatch Match(std::string_view reported) const;
  size_t Size() const { return size_; }

 private:
  // Ports whose names share (tail, prefix), lower-cased and without white space.
  using Bucket = std::vector<size_t>;
  std::unordered_map<std::string, Bucket> exact_;                     // whole compact name
  std::map<std::pair<std::string, std::string>, Bucket> byTail_;      // every (tail, prefix)
  // (tail, prefix) of prefixes the abbreviation table does not know and that do not end in "-":
  // those that agree with any prefix they start or that starts them.
  std::map<std::pair<std::string, std::string>, Bucket> openByTail_;
  size_t size_ = 0;
};

// Limits on what one name may be: longer names are refused with their entry.
inline constexpr size_t kMaxNameBytes = 255;

// The code point that starts at text[at] and its length in bytes; a length of 0 when the bytes
// there are not UTF-8 (overlong forms, surrogates and values past U+10FFFF are not).
std::pair<char32_t, size_t> DecodeUtf8(std::string_view text, size_t at);

// A reported name as a diagram may hold it: control characters (C0, DEL, C1) and the
// bidirectional controls that reorder text (U+061C, U+200E, U+200F, U+202A-U+202E,
// U+2066-U+2069) dropped, bytes that are not UTF-8 made U+FFFD, white space at either end
// trimmed. With keepNewlines, line breaks stay (a system description) and tabs become spaces.
std::string CleanName(std::string_view reported, bool keepNewlines = false);

// Text for a terminal or a message: each control character and bidirectional control shown as
// \xNN per byte, so that a name can neither drive the terminal nor reorder the line. Line
// breaks stay.
std::string EscapeControls(std::string_view text);

// The role ("phone", "ap", "switch", "router", "host") that the reported LLDP/CDP capabilities
// suggest, compared case-insensitively; "" when none of them says.
std::string RoleForCapabilities(const std::vector<std::string>& capabilities);

}  // namespace ws::neighbours
