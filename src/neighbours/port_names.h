#pragma once

// How names in a neighbour table are recognised in a diagram: a reported host name against the
// devices already drawn, a reported interface against a device's ports, and the role a new device
// gets from the capabilities its neighbour saw. Devices spell the same port differently (a CDP
// "Gi1/0/1" is the "GigabitEthernet1/0/1" of the configuration), so names are compared through one
// table of interface abbreviations rather than as text.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ws::neighbours {

// The key a reported host name is compared by: trimmed, a trailing CDP serial in parentheses
// ("sw3(FOC12345678)") dropped, ASCII lower-cased and the domain dropped from the first ".".
// A name that is wholly an IPv4 address or a dotted MAC address ("0011.2233.4455") stays whole,
// since cutting it at a dot would make unrelated devices share a key.
std::string DeviceKey(std::string_view reported);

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

// The role ("phone", "ap", "switch", "router", "host") that the reported LLDP/CDP capabilities
// suggest, compared case-insensitively; "" when none of them says.
std::string RoleForCapabilities(const std::vector<std::string>& capabilities);

}  // namespace ws::neighbours
