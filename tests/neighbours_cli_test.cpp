// The readers of device command output (Cisco CDP and LLDP, Arista and Junos LLDP) and of cable
// CSV lists, each on small hand-written outputs of the kinds devices print.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "neighbours/neighbour_table.h"

namespace ws::neighbours {
namespace {

using Reader = std::optional<Result<NeighbourTable>> (*)(std::string_view);

// Copies the stretch before each match, then the replacement, and moves on past the match. The
// search runs over the input and not the output, so a replacement may contain what it replaces, as
// a line feed turned into blanks and a CRLF does. from must not be empty: it would match at the
// same place forever.
std::string Replace(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  size_t start = 0;
  for (size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, start)) {
    out.append(text.substr(start, at - start)).append(to);
    start = at + from.size();
  }
  // The rest after the last match, or the whole text when there was none; it is empty when a match
  // ended the text.
  out.append(text.substr(start));
  return out;
}

// Compares field by field, so a failure shows which field of which neighbour differs. Order
// counts: the readers must give neighbours in the order of the text.
void ExpectNeighbours(const std::vector<Neighbour>& got, const std::vector<Neighbour>& want) {
  // Ends this helper, and not the calling test, when the counts differ, so the loop cannot index
  // past the shorter list.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("neighbour " + std::to_string(i));
    // Expected rows of device output leave this at its default, since the name stands on the
    // table; cable rows carry their own.
    EXPECT_EQ(got[i].LocalDevice, want[i].LocalDevice);
    EXPECT_EQ(got[i].LocalPort, want[i].LocalPort);
    EXPECT_EQ(got[i].LocalParent, want[i].LocalParent);
    EXPECT_EQ(got[i].RemoteDevice, want[i].RemoteDevice);
    EXPECT_EQ(got[i].RemotePort, want[i].RemotePort);
    EXPECT_EQ(got[i].RemotePlatform, want[i].RemotePlatform);
    EXPECT_EQ(got[i].RemoteManagementIP, want[i].RemoteManagementIP);
    EXPECT_EQ(got[i].Capabilities, want[i].Capabilities);
    EXPECT_EQ(got[i].Line, want[i].Line);
  }
}

// ---- Fixtures
// ------------------------------------------------------------------------------------

// IOS: the version text carries colons of its own; the phone lists an IPv6 address before its
// IPv4 one and a capability of three words.
constexpr std::string_view kIosCdp = R"(core-sw1#show cdp neighbors detail
-------------------------
Device ID: sw2.example.com
Entry address(es): 
  IP address: 10.0.0.2
Platform: cisco WS-C2960-8TC-L,  Capabilities: Switch IGMP 
Interface: GigabitEthernet1/0/1,  Port ID (outgoing port): GigabitEthernet0/1
Holdtime : 147 sec

Version :
Cisco IOS Software, C2960 Software (C2960-LANBASEK9-M), Version 15.0(2)SE11, RELEASE SOFTWARE (fc3)
Technical Support: http://www.cisco.com/techsupport
Compiled Sat 19-Aug-17 09:34 by prod_rel_team

advertisement version: 2
Native VLAN: 1
Duplex: full
Management address(es): 
  IP address: 10.0.0.2

-------------------------
Device ID: SEP001122334455
Entry address(es): 
  IPv6 address: 2001:DB8::20  (global unicast)
  IP address: 10.0.5.20
Platform: Cisco IP Phone 7965,  Capabilities: Host Phone Two-port Mac Relay 
Interface: GigabitEthernet1/0/5,  Port ID (outgoing port): Port 1
Holdtime : 130 sec

Version :
SCCP45.9-4-2SR1S

advertisement version: 2
Duplex: full


Total cdp entries displayed : 2
)";

constexpr std::string_view kNxosCdp = R"(leaf1# show cdp neighbors detail
----------------------------------------
Device ID:spine1(FOC12345678)
System Name: spine1

Interface address(es):
    IPv4 Address: 10.1.1.1
Platform: N9K-C9372TX, Capabilities: Router Switch IGMP Filtering Supports-STP-Dispute
Interface: Ethernet1/49, Port ID (outgoing port): Ethernet1/1
Holdtime: 170 sec

Version:
Cisco Nexus Operating System (NX-OS) Software, Version 9.3(8)

Advertisement Version: 2

Native VLAN: 1
Duplex: full

MTU: 9216
Mgmt address(es):
    IPv4 Address: 192.168.100.11
)";

// Some NX-OS releases print no separators: each entry starts at its Device ID.
constexpr std::string_view kNxosCdpUnseparated = R"(Device ID:leaf2(FDO2345ABCD)
System Name: leaf2
Interface address(es):
    IPv4 Address: 10.1.1.2
Platform: N9K-C93180YC-EX, Capabilities: Router Switch
Interface: Ethernet1/50, Port ID (outgoing port): Ethernet1/49
Holdtime: 161 sec

Device ID:edge-fw
Interface address(es):
    IPv4 Address: 10.1.9.1
Platform: FPR-2130, Capabilities: Router
Interface: mgmt0, Port ID (outgoing port): Management1/1
Holdtime: 140 sec
)";

// IOS LLDP: the system description runs over several lines up to a blank line.
constexpr std::string_view kIosLldp = R"(------------------------------------------------
Local Intf: Gi1/0/1
Chassis id: 0011.2233.4455
Port id: Gi0/1
Port Description: GigabitEthernet0/1
System Name: sw2.example.com

System Description: 
Cisco IOS Software, C2960 Software (C2960-LANBASEK9-M), Version 15.0(2)SE11
Technical Support: http://www.cisco.com/techsupport
Compiled Sat 19-Aug-17 09:34 by prod_rel_team

Time remaining: 98 seconds
System Capabilities: B,R
Enabled Capabilities: B
Management Addresses:
    IP: 10.0.0.2
Auto Negotiation - supported, enabled
Physical media capabilities:
    1000baseT(FD)
Media Attachment Unit type: 30
Vlan ID: 1

------------------------------------------------
Total entries displayed: 1
)";

// Older IOS names no local interface; the second neighbour advertises no system name.
constexpr std::string_view kOldIosLldp = R"(------------------------------------------------
Chassis id: 10.0.0.9
Port id: 1
Port Description: Port 1
System Name: ap-lobby

System Description: 
AP firmware 8.2

Time remaining: 110 seconds
System Capabilities: B,W
Enabled Capabilities: W
Management Addresses:
    IPV6: 2001:db8::9
    IP: 10.0.0.9

------------------------------------------------
Chassis id: 0050.56aa.bb01
Port id: 0050.56aa.bb01
Port Description - not advertised
System Name - not advertised
System Description - not advertised

Time remaining: 101 seconds
System Capabilities - not advertised
Enabled Capabilities - not advertised
Management Addresses - not advertised
)";

// NX-OS LLDP: a legend and a column header first, no separators, and the description runs
// straight into the next field.
constexpr std::string_view kNxosLldp = R"(leaf1# show lldp neighbors detail
Capability codes:
  (R) Router, (B) Bridge, (T) Telephone, (C) DOCSIS Cable Device
  (W) WLAN Access Point, (P) Repeater, (S) Station, (O) Other
Device ID            Local Intf      Hold-time  Capability  Port ID  

Chassis id: 00aa.bbcc.0001
Port id: Ethernet1/1
Local Port id: Eth1/49
Port Description: to leaf1
System Name: spine1
System Description: Cisco Nexus Operating System (NX-OS) Software 9.3(8)
TAC support: http://www.cisco.com/tac
Time remaining: 104 seconds
System Capabilities: B, R
Enabled Capabilities: B, R
Management Address: 192.168.100.11
Management Address IPV6: not advertised
Vlan ID: not advertised

Chassis id: 00aa.bbcc.0002
Port id: Ethernet1/1
Local Port id: Eth1/50
System Name: spine2
System Description: Cisco Nexus Operating System (NX-OS) Software 9.3(8)
Time remaining: 99 seconds
System Capabilities: B, R
Enabled Capabilities: R
Management Address: 192.168.100.12
Vlan ID: not advertised


Total entries displayed: 2
)";

// EOS: quoted values, an interface without neighbours, a Link Aggregation section with a
// "Port ID" of its own, and a Cisco neighbour whose description holds a line break.
constexpr std::string_view kEosLldp = R"(spine1>show lldp neighbors detail
Interface Ethernet1 detected 1 LLDP neighbors:

  Neighbor 001c.7300.0001/"Ethernet49/1", age 12 seconds
  Discovered 2 days, 3:04:05 ago; Last changed 2 days, 3:04:05 ago
  - Chassis ID type: MAC address (4)
    Chassis ID     : 001c.7300.0001
  - Port ID type: Interface name (5)
    Port ID     : "Ethernet49/1"
  - Time To Live: 120 seconds
  - Port Description: "to spine1"
  - System Name: "leaf1.example.com"
  - System Description: "Arista Networks EOS version 4.28.3M running on an Arista Networks DCS-7050SX3-48YC8"
  - System Capabilities : Bridge, Router
    Enabled Capabilities: Bridge, Router
  - Management Address Subtype: IPv6 (2)
    Management Address        : fd00::11
  - Management Address Subtype: IPv4 (1)
    Management Address        : 10.0.0.11
    Interface Number Subtype  : ifIndex (2)
    Interface Number          : 999001
  - IEEE802.1/IEEE802.3 Link Aggregation
    Link Aggregation Status: Capable, Disabled (1)
    Port ID                : 0

Interface Ethernet2 detected 0 LLDP neighbors:

Interface Ethernet3 detected 1 LLDP neighbors:

  Neighbor 0011.2233.4455/"Gi0/1", age 20 seconds
  - Chassis ID type: MAC address (4)
    Chassis ID     : 0011.2233.4455
  - Port ID type: Interface name (5)
    Port ID     : "Gi0/1"
  - System Name: "sw2.example.com"
  - System Description: "Cisco IOS Software, C2960 Software, Version 15.0(2)SE11
Technical Support: http://www.cisco.com/techsupport"
  - System Capabilities : Bridge, Router
    Enabled Capabilities: Bridge
)";

// Junos: Port info may hold spaces; "-" is no parent interface.
constexpr std::string_view kJunosLldp = R"({master:0}
netops@core-sw1> show lldp neighbors 
Local Interface    Parent Interface    Chassis Id          Port info          System Name
ge-0/0/0           ae0                 00:11:22:33:44:55   ge-0/0/1           sw2.example.com
xe-0/1/0           -                   00:11:22:33:44:66   uplink to core 1   core-rtr1

{master:0}
netops@core-sw1> 
)";

// Older Junos has no Parent Interface column; a neighbour without a system name is known by its
// chassis id.
constexpr std::string_view kOldJunosLldp =
    R"(Local Interface    Chassis Id          Port info          System Name
ge-0/0/10          00:11:22:33:44:77   517                
ge-0/0/11          00:11:22:33:44:88   eth0               nas1
)";

// ---- Device output ------------------------------------------------------------------------------

struct CliCase {
  const char* name;
  // A view of a constant with static storage, so copying a case or dropping the list of cases
  // leaves it valid.
  std::string_view text;
  Format kind;
  std::string local_device;
  // In the order the output lists them, with interfaces that have no neighbour left out, such as
  // Ethernet2 of the EosLldp case.
  std::vector<Neighbour> neighbours;
};

// A neighbour as a device reports it; the table's own local device is implied.
Neighbour Seen(std::string local_port, std::string remote_device, std::string remote_port,
               std::string platform, std::string ip, std::vector<std::string> capabilities,
               int line) {
  Neighbour n;
  n.LocalPort = std::move(local_port);
  n.RemoteDevice = std::move(remote_device);
  n.RemotePort = std::move(remote_port);
  n.RemotePlatform = std::move(platform);
  n.RemoteManagementIP = std::move(ip);
  n.Capabilities = std::move(capabilities);
  n.Line = line;
  return n;
}

// Wraps a call of Seen in the list of cases. In kJunosLldp the row of ge-0/0/0 belongs to ae0,
// while the row with a dash goes unwrapped and so expects no parent.
Neighbour InParent(Neighbour n, std::string parent) {
  n.LocalParent = std::move(parent);
  return n;
}

std::vector<CliCase> CliCases() {
  // The expected rows carry the choices the readers make. LLDP capabilities come from the Enabled
  // line: kIosLldp has B,R as system and B as enabled, and gives Bridge. An IPv4 address is taken
  // even if an IPv6 one comes first. A bare port number gives way to its description, so port id 1
  // becomes Port 1, while Gi0/1 is kept over GigabitEthernet0/1. Without a system name the chassis
  // id names the neighbour, and fields marked not advertised come out empty. An LLDP system
  // description, its lines joined by line feeds, serves as the platform.
  return {
      {"IosCdp",
       kIosCdp,
       Format::CiscoCdp,
       "core-sw1",
       {Seen("GigabitEthernet1/0/1", "sw2.example.com", "GigabitEthernet0/1",
             "cisco WS-C2960-8TC-L", "10.0.0.2", {"Switch", "IGMP"}, 3),
        Seen("GigabitEthernet1/0/5", "SEP001122334455", "Port 1", "Cisco IP Phone 7965",
             "10.0.5.20", {"Host", "Phone", "Two-port Mac Relay"}, 22)}},
      {"NxosCdp",
       kNxosCdp,
       Format::CiscoCdp,
       "leaf1",
       {Seen("Ethernet1/49", "spine1(FOC12345678)", "Ethernet1/1", "N9K-C9372TX", "10.1.1.1",
             {"Router", "Switch", "IGMP Filtering", "Supports-STP-Dispute"}, 3)}},
      {"NxosCdpUnseparated",
       kNxosCdpUnseparated,
       Format::CiscoCdp,
       "",
       {Seen("Ethernet1/50", "leaf2(FDO2345ABCD)", "Ethernet1/49", "N9K-C93180YC-EX", "10.1.1.2",
             {"Router", "Switch"}, 1),
        Seen("mgmt0", "edge-fw", "Management1/1", "FPR-2130", "10.1.9.1", {"Router"}, 9)}},
      {"IosLldp",
       kIosLldp,
       Format::CiscoLldp,
       "",
       {Seen("Gi1/0/1", "sw2.example.com", "Gi0/1",
             "Cisco IOS Software, C2960 Software (C2960-LANBASEK9-M), Version 15.0(2)SE11\n"
             "Technical Support: http://www.cisco.com/techsupport\n"
             "Compiled Sat 19-Aug-17 09:34 by prod_rel_team",
             "10.0.0.2", {"Bridge"}, 2)}},
      {"OldIosLldpWithoutLocalIntf",
       kOldIosLldp,
       Format::CiscoLldp,
       "",
       {Seen("", "ap-lobby", "Port 1", "AP firmware 8.2", "10.0.0.9", {"WLAN"}, 2),
        Seen("", "0050.56aa.bb01", "0050.56aa.bb01", "", "", {}, 18)}},
      {"NxosLldp",
       kNxosLldp,
       Format::CiscoLldp,
       "leaf1",
       {Seen("Eth1/49", "spine1", "Ethernet1/1",
             "Cisco Nexus Operating System (NX-OS) Software 9.3(8)\n"
             "TAC support: http://www.cisco.com/tac",
             "192.168.100.11", {"Bridge", "Router"}, 7),
        Seen("Eth1/50", "spine2", "Ethernet1/1",
             "Cisco Nexus Operating System (NX-OS) Software 9.3(8)", "192.168.100.12", {"Router"},
             21)}},
      {"EosLldp",
       kEosLldp,
       Format::AristaLldp,
       "spine1",
       {Seen("Ethernet1", "leaf1.example.com", "Ethernet49/1",
             "Arista Networks EOS version 4.28.3M running on an Arista Networks DCS-7050SX3-48YC8",
             "10.0.0.11", {"Bridge", "Router"}, 4),
        Seen("Ethernet3", "sw2.example.com", "Gi0/1",
             "Cisco IOS Software, C2960 Software, Version 15.0(2)SE11\n"
             "Technical Support: http://www.cisco.com/techsupport",
             "", {"Bridge"}, 30)}},
      {"JunosLldp",
       kJunosLldp,
       Format::JuniperLldp,
       "core-sw1",
       {InParent(Seen("ge-0/0/0", "sw2.example.com", "ge-0/0/1", "", "", {}, 4), "ae0"),
        Seen("xe-0/1/0", "core-rtr1", "uplink to core 1", "", "", {}, 5)}},
      {"OldJunosLldp",
       kOldJunosLldp,
       Format::JuniperLldp,
       "",
       {Seen("ge-0/0/10", "00:11:22:33:44:77", "517", "", "", {}, 2),
        Seen("ge-0/0/11", "nas1", "eth0", "", "", {}, 3)}},
  };
}

// Every output is read the same as pasted from a Windows terminal: CRLF line ends after trailing
// blanks and tabs.
TEST(DeviceCliTest, ReadsEachFormatAsPastedAndWithCrlfAndTrailingBlanks) {
  for (const CliCase& c : CliCases()) {
    for (const bool windows : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (windows ? " (CRLF)" : ""));
      // Puts a blank, a tab and a carriage return before each line feed. The number of lines stays
      // the same, so one expected table serves both passes, and a system description over several
      // lines must lose the extra characters inside it too.
      const std::string text = windows ? Replace(c.text, "\n", " \t\r\n") : std::string(c.text);
      const auto table = ReadDeviceCli(text);
      // Two layers: an empty optional says the text is of no format this reader knows, and the
      // result inside holds either the table or an error. Both are asserted before the table is
      // opened, as the checks below dereference them.
      ASSERT_TRUE(table.has_value());
      ASSERT_TRUE(table->has_value()) << table->error().text();
      EXPECT_EQ((*table)->Kind, c.kind);
      EXPECT_EQ((*table)->LocalDevice, c.local_device);
      ExpectNeighbours((*table)->Neighbours, c.neighbours);
    }
  }
}

// Each prompt style names the local device; output without a prompt names none.
TEST(DeviceCliTest, NamesTheLocalDeviceFromThePromptLine) {
  // One complete entry that names no local device, so the name can come only from the prompt put
  // before it.
  constexpr std::string_view kBlock = R"(-------------------------
Device ID: sw2
Platform: cisco WS-C2960-8TC-L,  Capabilities: Switch
Interface: Gi1/0/1,  Port ID (outgoing port): Gi0/1
)";
  const struct {
    std::string_view prompt;
    std::string name;
  } cases[] = {
      {"core-sw1#show cdp neighbors detail\n", "core-sw1"},
      {"core-sw1>show cdp neighbors detail\n", "core-sw1"},
      {"core-sw1# show cdp neighbors detail\n", "core-sw1"},
      {"dist-1.example.net(config)#do show cdp neighbors detail\n", "dist-1.example.net"},
      {"admin@edge.example.net> show lldp neighbors\n", "edge.example.net"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.prompt));
    // The joined text is a temporary gone after this statement, so the checks that follow rely on
    // the table keeping nothing that points into it.
    const auto table = ReadDeviceCli(std::string(c.prompt) + std::string(kBlock));
    ASSERT_TRUE(table.has_value() && table->has_value());
    EXPECT_EQ((*table)->LocalDevice, c.name);
    ASSERT_EQ((*table)->Neighbours.size(), 1u);
    EXPECT_EQ((*table)->Neighbours[0].RemoteDevice, "sw2");
  }
}

// ---- Cable CSV
// -----------------------------------------------------------------------------------

struct CsvCase {
  const char* name;
  std::string_view text;
  std::vector<Neighbour> neighbours;
};

// Side A becomes the local end and side B the remote one. The columns read here say nothing of
// platform, address or capabilities, so these are expected empty.
Neighbour Cable(std::string a_device, std::string a_port, std::string b_device, std::string b_port,
                int line) {
  Neighbour n = Seen(std::move(a_port), std::move(b_device), std::move(b_port), "", "", {}, line);
  // A cable list has no single device of its own, so the local name goes on each neighbour, in
  // contrast to device output.
  n.LocalDevice = std::move(a_device);
  return n;
}

TEST(CableCsvTest, ReadsEachRowAsACable) {
  const CsvCase cases[] = {
      // A spreadsheet export: BOM, CRLF, columns in any order and case, other columns, quoting.
      {"SpreadsheetExport",
       "\xEF\xBB\xBFid,Side_B_Device, side_b_name ,side_a_device,side_a_name,label\r\n"
       "1,\"core, rack 4\",xe-0/0/1,sw1,Gi1/0/1,\"cable \"\"A\"\"\"\r\n"
       "\r\n"
       "2,sw3,\"Gi1/0/2\",sw1, Gi1/0/2 ,\r\n",
       {Cable("sw1", "Gi1/0/1", "core, rack 4", "xe-0/0/1", 2),
        Cable("sw1", "Gi1/0/2", "sw3", "Gi1/0/2", 4)}},
      // A quoted note over two lines: the next row still gets its own line number; a row of
      // empty cells, as spreadsheets leave at the end, is no cable.
      {"QuotedLineBreak",
       "side_a_device,side_a_name,note,side_b_device,side_b_name\n"
       "sw1,Gi1/0/1,\"patched\nby night\",sw2,Gi0/1\n"
       "sw1,Gi1/0/2,,sw2,Gi0/2\n"
       ",,,,\n",
       {Cable("sw1", "Gi1/0/1", "sw2", "Gi0/1", 2), Cable("sw1", "Gi1/0/2", "sw2", "Gi0/2", 4)}},
  };
  for (const CsvCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto table = ReadCableCsv(c.text);
    ASSERT_TRUE(table.has_value());
    ASSERT_TRUE(table->has_value()) << table->error().text();
    EXPECT_EQ((*table)->Kind, Format::CableCsv);
    EXPECT_EQ((*table)->LocalDevice, "");
    ExpectNeighbours((*table)->Neighbours, c.neighbours);
  }
}

// ---- Recognition and damage
// ----------------------------------------------------------------------

TEST(NeighbourReadersTest, LeaveOtherFormatsToOtherReaders) {
  // Near misses of the known formats. Several hold words a reader looks for, but in the wrong
  // place: Device ID inside a JSON string, in the middle of a sentence, or as a heading of a
  // summary table. Neither reader may claim the other's text, nor text that is empty.
  const struct {
    const char* name;
    Reader reader;
    std::string_view text;
  } cases[] = {
      {"EmptyCli", ReadDeviceCli, ""},
      {"EmptyCsv", ReadCableCsv, ""},
      {"BlankCsv", ReadCableCsv, "\n  \n"},
      {"LldpdJson", ReadDeviceCli,
       R"({"lldp": {"interface": {"eth0": {"via": "LLDP", "chassis": {"sw2": {"descr": "Device ID: no"}}}}}})"},
      {"LldpdKeyValue", ReadDeviceCli,
       "lldp.eth0.via=LLDP\nlldp.eth0.chassis.name=sw2\nlldp.eth0.port.ifname=Gi0/1\n"},
      {"LldpdXml", ReadDeviceCli,
       "<?xml version=\"1.0\"?>\n<lldp label=\"LLDP neighbors\">\n<interface name=\"eth0\">\n"},
      {"Prose", ReadDeviceCli,
       "Each switch reports its neighbours. The Device ID: line names the neighbour.\n"},
      // The summary table of "show lldp neighbors" has no detail to read.
      {"IosLldpSummary", ReadDeviceCli,
       "Device ID           Local Intf     Hold-time  Capability      Port ID\n"
       "sw2                 Gi1/0/1        120        B               Gi0/1\n"},
      {"CsvToCli", ReadDeviceCli, "side_a_device,side_a_name,side_b_device,side_b_name\n"},
      {"CliToCsv", ReadCableCsv, kIosCdp},
      {"SemicolonCsv", ReadCableCsv, "side_a_device;side_a_name;side_b_device;side_b_name\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An error would fail this check too, since it counts as a value: the text must be passed over
    // and not reported as damaged.
    EXPECT_FALSE(c.reader(c.text).has_value());
  }
}

TEST(NeighbourReadersTest, NameTheLineOfABlockThatCannotBeRead) {
  const struct {
    const char* name;
    Reader reader;
    // Owns its text, unlike the views in the other tables, because the row of 1001 commas is
    // joined at run time and a view of that temporary would dangle.
    std::string text;
    std::string message;
  } cases[] = {
      {"CdpEntryWithoutDeviceId", ReadDeviceCli,
       R"(-------------------------
Device ID: sw2
Interface: Gi1/0/1,  Port ID (outgoing port): Gi0/1
-------------------------

Entry address(es): 
  IP address: 10.0.0.3
Platform: cisco WS-C2960-8TC-L,  Capabilities: Switch
Interface: Gi1/0/2,  Port ID (outgoing port): Gi0/1
)",
       "Cisco CDP: line 6: no Device ID"},
      {"CdpEmptyDeviceId", ReadDeviceCli, "Device ID: \nInterface: Gi1/0/1,  Port ID: Gi0/1\n",
       "Cisco CDP: line 1: no Device ID"},
      {"CdpEntryWithoutInterface", ReadDeviceCli,
       "Device ID:sw2(FOC1)\nPlatform: N9K-C9372TX, Capabilities: Switch\n\n"
       "Device ID:sw3(FOC2)\nInterface: Ethernet1/2, Port ID (outgoing port): Ethernet1/1\n",
       "Cisco CDP: line 1: no Interface"},
      {"LldpEntryWithoutIdentity", ReadDeviceCli,
       R"(------------------------------------------------
Local Intf: Gi1/0/1
Chassis id: 0011.2233.4455
Port id: Gi0/1
------------------------------------------------
Local Intf: Gi1/0/2
Port id: Gi0/2
Time remaining: 98 seconds
)",
       "Cisco LLDP: line 6: no System Name or Chassis id"},
      {"LldpEntryWithoutPort", ReadDeviceCli,
       "Chassis id: 00aa.bbcc.0001\nLocal Port id: Eth1/1\nSystem Name: spine1\n",
       "Cisco LLDP: line 1: no Port id"},
      {"EosSectionCutShort", ReadDeviceCli,
       R"(Interface Ethernet1 detected 2 LLDP neighbors:

  Neighbor 001c.7300.0001/"Ethernet1", age 3 seconds
  - System Name: "leaf1"
)",
       "Arista LLDP: line 1: Ethernet1 announces 2 neighbours, 1 found"},
      {"EosNeighbourBeforeAnyInterface", ReadDeviceCli,
       R"(
  Neighbor 001c.7300.0001/"Ethernet1", age 3 seconds
Interface Ethernet2 detected 0 LLDP neighbors:
)",
       "Arista LLDP: line 2: a Neighbor line before any Interface line"},
      {"JunosRowWithoutNeighbour", ReadDeviceCli,
       "Local Interface    Parent Interface    Chassis Id          Port info          System Name\n"
       "ge-0/0/0           ae0                 00:11:22:33:44:55   ge-0/0/1           sw2\n"
       "ge-0/0/2           -\n",
       "Juniper LLDP: line 3: no System Name or Chassis Id"},
      {"JunosRowWithoutLocalInterface", ReadDeviceCli,
       "Local Interface    Parent Interface    Chassis Id          Port info          System Name\n"
       "                                       00:11:22:33:44:55   ge-0/0/1           sw2\n",
       "Juniper LLDP: line 2: no Local Interface"},
      {"CsvShortRow", ReadCableCsv,
       "side_a_device,side_a_name,side_b_device,side_b_name,label\nsw1,1,sw2,2,a\n\nsw1,2,sw2\n",
       "Cable CSV: line 4: 3 fields, the header has 5"},
      {"CsvUnterminatedQuote", ReadCableCsv,
       "side_a_device,side_a_name,side_b_device,side_b_name\nsw1,1,sw2,2\nsw1,\"2,sw2,3\nsw1,3\n",
       "Cable CSV: line 3: unterminated quote"},
      {"CsvMissingAColumn", ReadCableCsv,
       "side_a_device,side_a_name,side_b_device,port\nsw1,1,sw2,2\n",
       "Cable CSV: line 1: no column side_b_name"},
      {"CsvMissingColumns", ReadCableCsv, "\nSide_A_Device,device_b\nsw1,sw2\n",
       "Cable CSV: line 2: no column side_a_name, side_b_device, side_b_name"},
      {"CsvRowOfCommas", ReadCableCsv,
       "side_a_device,side_a_name,side_b_device,side_b_name\n" + std::string(1001, ','),
       "Cable CSV: line 2: more than 1000 fields"},
      {"CsvCableWithOneEnd", ReadCableCsv,
       "side_a_device,side_a_name,side_b_device,side_b_name\nsw1,1,,\n",
       "Cable CSV: line 2: no side_b_device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto table = c.reader(c.text);
    ASSERT_TRUE(table.has_value());
    ASSERT_FALSE(table->has_value());
    EXPECT_EQ(table->error().text(), c.message);
  }
}

// Output cut anywhere (a paste that stopped short) is read or refused, never misread past its
// end: whatever neighbours come back start on a line the text has.
TEST(NeighbourReadersTest, ReadOutputCutAtAnyByte) {
  std::vector<std::string_view> texts;
  // The views stay valid after the temporary list of cases is gone, since they point at constants.
  for (const CliCase& c : CliCases()) texts.push_back(c.text);
  // Quoted cells and a doubled quote let the cut fall inside a quoted field and between the two
  // quotes of a pair.
  texts.push_back(
      "side_a_device,side_a_name,side_b_device,side_b_name\n\"sw1\",\"Gi1\",sw2,\"Gi\"\"2\"\n");
  for (const std::string_view text : texts) {
    // Starts at the empty text and includes the full one. Each length is read from the beginning
    // again, so the work grows at least with the square of the text's length, a reason to keep
    // fixtures small.
    for (size_t size = 0; size <= text.size(); ++size) {
      const std::string_view cut = text.substr(0, size);
      // Counts the last line even without a line feed: a cut with two line feeds has up to three
      // lines, so 3 is the highest number allowed.
      const int lines = static_cast<int>(std::count(cut.begin(), cut.end(), '\n')) + 1;
      for (const Reader reader : {ReadDeviceCli, ReadCableCsv}) {
        const auto table = reader(cut);
        // Not recognised and refused are both fine for a cut text; only a table that was read has
        // neighbours to check.
        if (!table || !*table) continue;
        for (const Neighbour& n : (*table)->Neighbours) {
          // ASSERT ends the test at the first bad cut and prints it; going on could repeat the
          // same failure for a great many lengths.
          ASSERT_GE(n.Line, 1) << cut;
          ASSERT_LE(n.Line, lines) << cut;
          ASSERT_FALSE(n.RemoteDevice.empty()) << cut;
        }
      }
    }
  }
}

}  // namespace
}  // namespace ws::neighbours
