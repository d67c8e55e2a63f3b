/*
 * Checks how a port or device name reported by a neighbour is cut up, cleaned and matched against
 * the ports a diagram holds. The tests climb from splitting one name into prefix and tail, through
 * expanding the prefix and comparing two names, to picking one port from a list, first by linear
 * search and then by an index held to the same answers. The rest covers device keys, control
 * characters in reported text, the choice between a port id and its description, and device roles.
 * Tests walk tables with EXPECT checks, so a failing row prints its input and the remaining rows
 * still run.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "neighbours/port_names.h"

namespace ws::neighbours {
namespace {

struct InterfaceCase {
  // Reported and Port are only labels for the two sides; both orders are asserted, so a new row
  // needs to be written one way round only.
  const char* Reported;
  const char* Port;
  bool Match;
};

// Each row is checked in both directions: a neighbour may report the long form and the diagram
// hold the abbreviation, or the other way round.
const InterfaceCase kInterfaceCases[] = {
    // Every spelling of the table against its long form.
    {"Gi1/0/1", "GigabitEthernet1/0/1", true},
    {"Gig1/0/1", "GigabitEthernet1/0/1", true},
    {"GigE1/0/1", "GigabitEthernet1/0/1", true},
    {"Ge1/0/1", "GigabitEthernet1/0/1", true},
    {"Gi1/0/1", "Gig1/0/1", true},
    {"Te1/1/1", "TenGigabitEthernet1/1/1", true},
    {"Ten1/1/1", "TenGigabitEthernet1/1/1", true},
    {"Tengig1/1/1", "TenGigabitEthernet1/1/1", true},
    {"TenGigE0/0/0/1", "Te0/0/0/1", true},
    {"Twe1/0/1", "TwentyFiveGigE1/0/1", true},
    {"TwentyFiveGigabitEthernet1/0/1", "TwentyFiveGigE1/0/1", true},
    {"Twe1/0/1", "TwentyFiveGigabitEthernet1/0/1", true},
    {"Fo1/0/49", "FortyGigabitEthernet1/0/49", true},
    {"Fortygig1/0/49", "FortyGigabitEthernet1/0/49", true},
    {"FortyGigE0/0/0/1", "Fo0/0/0/1", true},
    {"Hu1/0/49", "HundredGigE1/0/49", true},
    {"HundredGigabitEthernet1/0/49", "HundredGigE1/0/49", true},
    {"Tw1/0/1", "TwoGigabitEthernet1/0/1", true},
    {"Fi1/0/1", "FiveGigabitEthernet1/0/1", true},
    {"Fa0/1", "FastEthernet0/1", true},
    {"Eth1/49", "Ethernet1/49", true},
    {"Et1", "Ethernet1", true},
    {"eth0", "Et0", true},
    {"Po10", "Port-channel10", true},
    {"Port-Channel10", "port-channel10", true},
    {"PortChannel10", "Po10", true},
    {"mgmt0", "Management0", true},
    {"Ma1", "Management1", true},
    {"Mgmt0", "Ma0", true},
    {"Lo0", "Loopback0", true},
    {"Vl10", "Vlan10", true},
    {"Ap1/0/1", "AppGigabitEthernet1/0/1", true},
    // Look-alike types that differ by a letter or share a word.
    {"Gi1/0/1", "TwoGigabitEthernet1/0/1", false},
    {"Gi1/0/1", "TenGigabitEthernet1/0/1", false},
    {"Gi1/0/1", "AppGigabitEthernet1/0/1", false},
    {"Eth1/1", "FastEthernet1/1", false},
    {"Fo1/1", "Fi1/1", false},
    {"Fo1/1", "Fa1/1", false},
    {"Fo1/1", "FiveGigabitEthernet1/1", false},
    {"Fi1/1", "FastEthernet1/1", false},
    {"Tw1/0/1", "Twe1/0/1", false},
    {"Tw1/0/1", "Te1/0/1", false},
    {"Twe1/0/1", "Te1/0/1", false},
    {"Tw1/0/1", "TwentyFiveGigE1/0/1", false},
    {"Te1/0/1", "TwoGigabitEthernet1/0/1", false},
    {"Hu1/0/1", "FortyGigabitEthernet1/0/1", false},
    {"Ma0", "Gi0", false},
    // The same type with another number.
    {"Gi1/0/1", "GigabitEthernet1/0/10", false},
    {"Po1", "Port-channel10", false},
    {"Gi0/1.100", "GigabitEthernet0/1.100", true},
    {"Gi0/1.100", "GigabitEthernet0/1", false},
    // Case and spaces.
    {"GIGABITETHERNET1/0/1", "gi1/0/1", true},
    {"GigabitEthernet 1/0/1", "Gi1/0/1", true},
    {" Ethernet1/1 ", "eth 1/1", true},
    {"MGMT", "mgmt", true},
    // Shortenings the table lacks still find their type, but only from its start.
    {"Gigabit1/0/1", "Gi1/0/1", true},
    {"Twen1/0/1", "TwentyFiveGigE1/0/1", true},
    {"Twen1/0/1", "TwoGigabitEthernet1/0/1", false},
    {"ernet1/1", "Ethernet1/1", false},
    {"Se0/0/0", "Serial0/0/0", true},
    {"Tu1", "Tunnel1", true},
    {"Tu1", "Serial1", false},
    // Names without a type, or without a number.
    {"1/1/1", "1/1/1", true},
    {"1/1/1", "Gi1/1/1", false},
    {"mgmt", "Management", false},
    {"swp1", "swp1", true},
    // Junos names compare as written.
    {"ge-0/0/1", "ge-0/0/1", true},
    {"GE-0/0/1", "ge-0/0/1", true},
    {"ge-0/0/1", "GigabitEthernet0/0/1", false},
    {"ge-0/0/1", "Ge0/0/1", false},
    {"g-0/0/1", "ge-0/0/1", false},
    {"xe-0/0/1", "ge-0/0/1", false},
    {"xe-0/0/1", "TenGigabitEthernet0/0/1", false},
    {"et-0/0/1", "Ethernet0/0/1", false},
    {"et-0/0/1", "et-0/0/1", true},
    {"ae0", "ae0", true},
    {"ae0", "ae1", false},
    {"ae0", "Ethernet0", false},
    // Empty names match nothing, not even each other.
    {"", "", false},
    {"  ", "", false},
    {"", "Gi1/0/1", false},
};

// A match needs equal numbers and types that agree: Gi1/0/1 fits GigabitEthernet1/0/1 but not
// GigabitEthernet1/0/10, and Gi0/1.100 does not fit GigabitEthernet0/1. An abbreviation is
// expanded only when a number follows, so "mgmt" equals "MGMT" but not "Management". Tw stands for
// TwoGigabitEthernet alone, though TwentyFiveGigE starts with the same letters.
TEST(InterfaceMatches, Table) {
  for (const InterfaceCase& c : kInterfaceCases) {
    EXPECT_EQ(InterfaceMatches(c.Reported, c.Port), c.Match) << c.Reported << " / " << c.Port;
    // The swapped call catches a comparison that would expand or shorten only one of its
    // arguments.
    EXPECT_EQ(InterfaceMatches(c.Port, c.Reported), c.Match) << c.Port << " / " << c.Reported;
  }
}

// The cut falls before the first digit: "Gi0/1.100" gives "gi" and "0/1.100", so the subinterface
// stays in the tail. The prefix comes out in lower case and without spaces. A Junos hyphen stays
// with the prefix, which keeps "ge-" distinct from the abbreviation "ge". Either half may be
// empty, as for "1/1/1" or "mgmt".
TEST(SplitInterface, PrefixAndTail) {
  const struct {
    const char* Name;
    const char* Prefix;
    const char* Tail;
  } cases[] = {
      {"GigabitEthernet1/0/1", "gigabitethernet", "1/0/1"},
      {"Eth1/49", "eth", "1/49"},
      {"Po10", "po", "10"},
      {"Port-channel 10", "port-channel", "10"},
      {"ge-0/0/1.0", "ge-", "0/0/1.0"},
      {"Gi0/1.100", "gi", "0/1.100"},
      {"mgmt", "mgmt", ""},
      {"1/1/1", "", "1/1/1"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    const InterfaceName split = SplitInterface(c.Name);
    EXPECT_EQ(split.Prefix, c.Prefix) << c.Name;
    EXPECT_EQ(split.Tail, c.Tail) << c.Name;
  }
}

// Case is ignored on input and the result is in lower case, so two canonical prefixes can be
// compared directly. "twe" and "tw" must reach different types even though one begins with the
// other. A prefix without a known long form, such as "serial" or the Junos "ge-", comes back as it
// is instead of failing.
TEST(CanonicalPrefix, KnownAndUnknown) {
  const struct {
    const char* Prefix;
    const char* Canonical;
  } cases[] = {
      {"gi", "gigabitethernet"},
      {"Gig", "gigabitethernet"},
      {"gigabitethernet", "gigabitethernet"},
      {"te", "tengigabitethernet"},
      {"twe", "twentyfivegige"},
      {"tw", "twogigabitethernet"},
      {"fo", "fortygigabitethernet"},
      {"fi", "fivegigabitethernet"},
      {"fa", "fastethernet"},
      {"mgmt", "management"},
      {"Port-Channel", "port-channel"},
      {"ge-", "ge-"},
      {"serial", "serial"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CanonicalPrefix(c.Prefix), c.Canonical) << c.Prefix;
}

// Matching works in tiers: a port spelled as reported, apart from case and spaces, beats one that
// merely abbreviates to the same interface. Within a tier the port must be unique. "T1/0/1" fits
// both Te1/0/1 and Tw1/0/1, so it yields no index and sets Ambiguous.
TEST(MatchPort, Table) {
  const struct {
    const char* Name;
    const char* Reported;
    std::vector<std::string> Ports;
    // Zero-based position in Ports, empty both when nothing matches and when several do; Ambiguous
    // tells these two apart.
    std::optional<size_t> Index;
    // Set for two exact spellings as well as for two abbreviations. An empty reported name leaves
    // it false, even with an unnamed port in the list.
    bool Ambiguous;
  } cases[] = {
      // Both ports match by abbreviation, but one is spelled as reported.
      {"exact wins", "gi1/0/1", {"GigabitEthernet1/0/1", "Gi1/0/1"}, 1, false},
      {"exact ignores spaces", "Gi 1/0/1", {"GigabitEthernet1/0/1", "gi1/0/1"}, 1, false},
      {"unique abbreviation",
       "Gi1/0/2",
       {"GigabitEthernet1/0/1", "GigabitEthernet1/0/2", "TwoGigabitEthernet1/0/2"},
       1,
       false},
      {"two abbreviations", "Gi1/0/1", {"GigabitEthernet1/0/1", "Gig1/0/1"}, std::nullopt, true},
      {"two shortenings", "T1/0/1", {"Te1/0/1", "Tw1/0/1"}, std::nullopt, true},
      {"two exact", "Gi1/0/1", {"GI1/0/1", "gi1/0/1"}, std::nullopt, true},
      {"none", "Gi1/0/3", {"GigabitEthernet1/0/1", "Te1/0/3"}, std::nullopt, false},
      {"no ports", "Gi1/0/1", {}, std::nullopt, false},
      {"empty reported", "", {"", "Gi1/0/1"}, std::nullopt, false},
  };
  for (const auto& c : cases) {
    const PortMatch match = MatchPort(c.Reported, c.Ports);
    EXPECT_EQ(match.Index, c.Index) << c.Name;
    EXPECT_EQ(match.Ambiguous, c.Ambiguous) << c.Name;
  }
}

// A trailing bracketed serial and outer spaces are dropped from both key and display name, but
// only the key is put in lower case. "lab (old)" keeps its brackets, and so does a name that is
// nothing but the bracketed part.
TEST(DeviceNames, KeyAndDisplay) {
  const struct {
    const char* Reported;
    const char* Key;
    const char* Short;
    const char* Display;
  } cases[] = {
      {"SW1.example.com", "sw1.example.com", "sw1", "SW1.example.com"},
      {"core-sw1", "core-sw1", "core-sw1", "core-sw1"},
      {"sw3(FOC12345678)", "sw3", "sw3", "sw3"},
      {"  Dist-1.lab.example.net(FOC1234X0YZ)  ", "dist-1.lab.example.net", "dist-1",
       "Dist-1.lab.example.net"},
      {"sw4 (FOC12345678)", "sw4", "sw4", "sw4"},
      {"10.0.0.1", "10.0.0.1", "10.0.0.1", "10.0.0.1"},
      {"10.0.0.256", "10.0.0.256", "10", "10.0.0.256"},
      {"10.0.0", "10.0.0", "10", "10.0.0"},
      {"0011.22AA.bbcc", "0011.22aa.bbcc", "0011.22aa.bbcc", "0011.22AA.bbcc"},
      {"lab (old)", "lab (old)", "lab (old)", "lab (old)"},
      {"(FOC12345678)", "(foc12345678)", "(foc12345678)", "(FOC12345678)"},
      {".local", ".local", ".local", ".local"},
      {"   ", "", "", ""},
  };
  for (const auto& c : cases) {
    // ShortDeviceKey is fed the finished key, not the reported text, so the serial and capitals
    // are already gone when it looks for the dot.
    const std::string key = DeviceKey(c.Reported);
    EXPECT_EQ(key, c.Key) << c.Reported;
    EXPECT_EQ(ShortDeviceKey(key), c.Short) << c.Reported;
    EXPECT_EQ(DisplayDeviceName(c.Reported), c.Display) << c.Reported;
  }
}

// The index answers as the linear search does, for every pair of a crowd of spellings that
// share tails: known and unknown prefixes, Junos types, shortenings of shortenings, no prefix.
TEST(PortIndex, AnswersAsMatchPortDoes) {
  const std::vector<std::string> prefixes = {
      "GigabitEthernet", "Gi", "gig", "G", "Gigabit", "Te", "Ten", "T", "TwentyFiveGigE", "Tw",
      "twe", "Fo", "Fa", "F", "Eth", "Et", "E", "Ethernet", "Port-Channel", "Po", "port-",
      "ge-", "xe-", "Serial", "Se", "S", "Ser", "ens", "en", "eno", "x", "", "mgmt", "Ma"};
  // "1/0/1" is the start of "1/0/10", so an index that compared tails by their beginning would be
  // caught here.
  const std::vector<std::string> tails = {"1/0/1", "0", "1/0/10"};
  std::vector<std::string> names;
  for (const std::string& p : prefixes)
    for (const std::string& t : tails) names.push_back(p + t);
  names.push_back("Gi 1/0/1");  // the same port as "Gi1/0/1", spelled apart
  names.push_back("eth0");      // no tail in common with anything but itself
  names.push_back("");          // a port without a name
  // Every port list made of a window of the names, so that each tier meets one, two or none.
  for (size_t start = 0; start < names.size(); start += 7) {
    // The lengths give a lone port, small and large lists, and everything from start onward. The
    // end is clipped to the size of names, and start lies below it, so ports always holds at least
    // one element for front().
    for (const size_t length : {size_t{1}, size_t{5}, size_t{40}, names.size()}) {
      const std::vector<std::string> ports(
          names.begin() + static_cast<std::ptrdiff_t>(start),
          names.begin() + static_cast<std::ptrdiff_t>(std::min(names.size(), start + length)));
      // A fresh index for each window, since ports added for an earlier one would otherwise still
      // answer.
      PortIndex index;
      // Ports go in by list order, because Match is expected to return the same position that
      // MatchPort finds in the vector.
      for (const std::string& p : ports) index.Add(p);
      for (const std::string& reported : names) {
        const PortMatch want = MatchPort(reported, ports);
        const PortMatch got = index.Match(reported);
        EXPECT_EQ(got.Index, want.Index) << reported << " among " << ports.size() << " from "
                                         << ports.front();
        EXPECT_EQ(got.Ambiguous, want.Ambiguous) << reported << " among " << ports.size()
                                                 << " from " << ports.front();
      }
    }
  }
}

// CleanName removes control and direction characters, trims the ends and turns a byte that is not
// valid UTF-8 into U+FFFD. Only the escape byte goes, not the sequence after it, so "\x1b[2J"
// leaves "[2J". EscapeControls loses nothing: it writes such bytes as \x and two capital hex
// digits, and keeps outer spaces. Valid UTF-8 letters like ü pass through both.
TEST(ReportedText, CleanNameAndEscapeControls) {
  const struct {
    // Some literals below are split in two because a hex escape takes in all hex digits that
    // follow: "\xAE3" would be read as one escape, not as a byte and the digit 3.
    std::string Reported;
    std::string Clean;
    std::string Escaped;
  } cases[] = {
      {"sw1", "sw1", "sw1"},
      {"\x1b]0;owned\x07sw1", "]0;ownedsw1", "\\x1B]0;owned\\x07sw1"},
      {"\x1b[2J\x1b[Hcore", "[2J[Hcore", "\\x1B[2J\\x1B[Hcore"},
      {"\xE2\x80\x8Fsw2", "sw2", "\\xE2\\x80\\x8Fsw2"},           // right-to-left mark
      {"sw\xE2\x80\xAE" "3", "sw3", "sw\\xE2\\x80\\xAE3"},           // right-to-left override
      {"a\xE2\x81\xA6" "b", "ab", "a\\xE2\\x81\\xA6b"},              // isolate
      {"a\xC2\x85" "b\x7F", "ab", "a\\xC2\\x85b\\x7F"},              // C1 NEL and DEL
      {"caf\xE9", "caf\xEF\xBF\xBD", "caf\\xE9"},                 // Latin-1, not UTF-8
      {"  Gi1/0/1\t", "Gi1/0/1", "  Gi1/0/1\\x09"},
      {"Zürich-sw1", "Zürich-sw1", "Zürich-sw1"},
      {"\x01\x02", "", "\\x01\\x02"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CleanName(c.Reported), c.Clean) << c.Reported;
    EXPECT_EQ(EscapeControls(c.Reported), c.Escaped) << c.Reported;
  }
  // A description keeps its lines.
  EXPECT_EQ(CleanName("Cisco IOS\r\nVersion 17\t(x)", true), "Cisco IOS\nVersion 17 (x)");
  // Unlike the tab in the table, which becomes \x09, a newline is left alone.
  EXPECT_EQ(EscapeControls("one\ntwo"), "one\ntwo");
}

// A MAC, an ifIndex or an address names no port; a description names one only when it reads as
// an interface name, and the id stays the last resort.
TEST(ReportedPorts, IdsThatNameNoPortAndDescriptionsThatDo) {
  const struct {
    const char* Id;
    const char* Description;
    // True for MAC addresses in dotted, colon, hyphen or bare form, plain numbers, IPv4 addresses
    // and an empty id. "fa0" is false although its characters are all hex digits, since it is too
    // short for a MAC and is not a plain number.
    bool NoPort;
    // An id that names a port wins whatever the description says. Otherwise "519" gives way to
    // "ge-0/0/10", but stays when the description is empty or is itself a MAC.
    const char* Chosen;
  } cases[] = {
      {"3cec.ef12.3450", "ens1f0", true, "ens1f0"},
      {"3c:ec:ef:12:34:50", "ens1f0", true, "ens1f0"},
      {"3C-EC-EF-12-34-50", "ens1f0", true, "ens1f0"},
      {"3cecef123450", "eth0", true, "eth0"},
      {"519", "ge-0/0/10", true, "ge-0/0/10"},
      {"10.0.0.5", "GigabitEthernet 1/0/1", true, "GigabitEthernet 1/0/1"},
      {"3cec.ef12.3450", "Uplink to core", true, "3cec.ef12.3450"},
      {"519", "", true, "519"},
      {"519", "3c:ec:ef:12:34:50", true, "519"},
      {"", "Gi0/1", true, "Gi0/1"},
      {"Gi0/1", "ens1f0", false, "Gi0/1"},
      {"eth0", "", false, "eth0"},
      {"fa0", "", false, "fa0"},
      {"ge-0/0/1", "port 1 (server)", false, "ge-0/0/1"},
      {"1", "Port 1", true, "Port 1"},  // a phone's or an AP's port
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NamesNoPort(c.Id), c.NoPort) << c.Id;
    EXPECT_EQ(ChoosePort(c.Id, c.Description), c.Chosen) << c.Id << " / " << c.Description;
  }
  // Near misses: words after the number, a number without a type, a type without a number, and
  // stray quotes or commas.
  for (const char* text : {"Port 1 of 2", "to leaf1", "1/0/1", "eth", "\"eth0\"", "x,1"})
    EXPECT_FALSE(LooksLikeInterface(text)) << text;
  // An id whose subtype is no name (an alias) gives way to a description that is one.
  EXPECT_EQ(ChoosePort("uplink-7", "Ethernet7", false), "Ethernet7");
}

// The outcome depends on rank, not on list order. WLAN and phone capabilities outrank Bridge, and
// an explicit Switch outranks Router, but Router outranks Bridge: a router that also bridges stays
// "router", while Bridge alone means "switch". Case and outer spaces are ignored, and a list with
// nothing recognised gives an empty role.
TEST(RoleForCapabilities, Priority) {
  const struct {
    std::vector<std::string> Capabilities;
    const char* Role;
  } cases[] = {
      {{"Bridge", "WLAN"}, "ap"},
      {{"Bridge", "WLAN access point"}, "ap"},
      {{"Wlan"}, "ap"},
      {{"Bridge", "Telephone"}, "phone"},
      {{"Host", "Phone"}, "phone"},
      {{"Router", "Switch"}, "switch"},
      {{"Router", "Bridge"}, "router"},
      {{"router"}, "router"},
      {{"Bridge"}, "switch"},
      {{"Trans-Bridge"}, "switch"},
      {{"Source-Route-Bridge", "IGMP"}, "switch"},
      {{"Switch", "IGMP"}, "switch"},
      {{"Host"}, "host"},
      {{"Station"}, "host"},
      {{" SWITCH "}, "switch"},
      {{"IGMP", "Repeater"}, ""},
      {{}, ""},
  };
  for (const auto& c : cases) {
    // Built only to label a failure, as the capability list has no single string to print.
    std::string joined;
    for (const std::string& cap : c.Capabilities) joined += cap + ",";
    EXPECT_EQ(RoleForCapabilities(c.Capabilities), c.Role) << joined;
  }
}

}  // namespace
}  // namespace ws::neighbours
