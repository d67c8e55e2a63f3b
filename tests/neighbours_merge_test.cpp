// Merging neighbour tables into a diagram: one link per cable, devices from templates, ports
// matched by their abbreviations or added, conflicts and links not seen reported, and a second
// import of the same data adding nothing. And the files refused before anything is merged.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "model/id.h"
#include "neighbours/merge.h"
#include "neighbours/port_names.h"
#include "neighbours/read.h"

namespace ws::neighbours {
namespace {

templates::Template Switch(const std::string& id, const std::string& model, int ports,
                           const std::string& prefix, const std::string& kind = "RJ45") {
  templates::Template t;
  t.ID = id;
  t.Vendor = "Cisco";
  t.Model = model;
  t.Category = "switch";
  auto& list = Ensure(t.Ports);
  for (int i = 1; i <= ports; ++i) {
    templates::Port p;
    p.ID = "p" + std::to_string(i);
    p.Name = prefix + std::to_string(i);
    p.Kind = kind;
    p.Side = "bottom";
    p.Order = i;
    list.push_back(p);
  }
  return t;
}

const std::vector<templates::Template>& Catalogue() {
  static const std::vector<templates::Template> catalogue = [] {
    std::vector<templates::Template> c;
    c.push_back(Switch("cisco-ws-c2960-8tc-l", "WS-C2960-8TC-L", 8, "GigabitEthernet0/"));
    c.push_back(Switch("cisco-c9300-24t", "C9300-24T", 24, "GigabitEthernet1/0/"));
    c.push_back(Switch("nexus-9372tx", "N9K-C9372TX", 4, "Ethernet1/", "SFP+"));
    templates::Template generic;
    generic.ID = "generic-device";
    generic.Vendor = "Generic";
    generic.Model = "Device";
    c.push_back(generic);
    return c;
  }();
  return catalogue;
}

std::shared_ptr<Device> FromTemplate(const templates::Template& t) {
  auto device = std::make_shared<Device>();
  device->ID = NewID();
  device->TemplateID = t.ID;
  auto& ports = Ensure(device->Ports);
  if (t.Ports) {
    for (const templates::Port& tp : *t.Ports) {
      auto p = std::make_shared<Port>();
      p->ID = NewID();
      p->Name = tp.Name;
      p->Kind = tp.Kind;
      p->Side = tp.Side;
      p->Order = tp.Order;
      ports[p->ID] = p;
    }
  }
  return device;
}

Neighbour Seen(const std::string& localPort, const std::string& remote,
               const std::string& remotePort, const std::string& platform = "",
               std::vector<std::string> caps = {}, const std::string& ip = "") {
  Neighbour n;
  n.LocalPort = localPort;
  n.RemoteDevice = remote;
  n.RemotePort = remotePort;
  n.RemotePlatform = platform;
  n.Capabilities = std::move(caps);
  n.RemoteManagementIP = ip;
  return n;
}

ImportInput From(const std::string& device, std::vector<Neighbour> neighbours) {
  return {device + ".txt", device, {Format::CiscoCdp, "", std::move(neighbours), {}}};
}

ImportPlan Plan(const Diagram& d, const std::vector<ImportInput>& inputs) {
  return PlanImport(d, inputs, Catalogue(), FromTemplate);
}

std::shared_ptr<Device> ByHost(const Diagram& d, const std::string& host) {
  if (d.Devices)
    for (const auto& [id, device] : *d.Devices)
      if (device->Hostname == host) return device;
  return nullptr;
}

// "host port - host port" for every link, sorted, each end in name order.
std::vector<std::string> Cables(const Diagram& d) {
  std::vector<std::string> out;
  if (!d.Links) return out;
  for (const auto& [id, link] : *d.Links) {
    const auto end = [&](const PortRef& r) {
      const auto device = d.Devices->at(r.DeviceID);
      return device->Hostname + " " + device->Ports->at(r.PortID)->Name;
    };
    std::string a = end(link->PortA), b = end(link->PortB);
    if (b < a) std::swap(a, b);
    out.push_back(a + " - " + b);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Both ends of one cable report it, in their own spellings: one link, on the template's ports.
TEST(PlanImport, TwoEndsOfOneCableMakeOneLink) {
  Diagram d;
  const std::vector<ImportInput> inputs = {
      From("access-1", {Seen("Gi0/1", "core-1.example.com(FOC123)", "Eth1/1", "cisco N9K-C9372TX",
                             {"Router", "Switch"}, "10.0.0.1")}),
      From("CORE-1", {Seen("Ethernet1/1", "access-1", "GigabitEthernet0/1", "cisco WS-C2960-8TC-L",
                           {"Switch", "IGMP"}, "10.0.0.21")}),
  };
  const ImportPlan plan = Plan(d, inputs);
  EXPECT_EQ(plan.Summary.DevicesAdded, 2);
  EXPECT_EQ(plan.Summary.LinksAdded, 1);
  EXPECT_EQ(plan.Summary.PortsAdded, 0);
  EXPECT_TRUE(plan.Summary.Conflicts.empty());
  ApplyPlan(d, plan);

  EXPECT_EQ(Cables(d), std::vector<std::string>{
                           "access-1 GigabitEthernet0/1 - core-1.example.com Ethernet1/1"});
  const auto core = ByHost(d, "core-1.example.com");
  const auto access = ByHost(d, "access-1");
  ASSERT_TRUE(core && access);
  EXPECT_EQ(core->TemplateID, "nexus-9372tx");
  EXPECT_EQ(core->Role, "switch");
  EXPECT_EQ(core->ManagementIP, "10.0.0.1");
  // The access switch reports first; its template comes from what the core says of it.
  EXPECT_EQ(access->TemplateID, "cisco-ws-c2960-8tc-l");
  EXPECT_EQ(access->Role, "switch");
  EXPECT_EQ(access->ManagementIP, "10.0.0.21");
  EXPECT_EQ(d.Links->begin()->second->Kind, "copper");
  EXPECT_NE(core->PosX, access->PosX) << "new devices do not pile up";
}

// Imported into a diagram that has the devices: they keep their records and places, a port they
// lack is added to a copy, and a second import of the same data adds and changes nothing.
TEST(PlanImport, AnExistingDiagramKeepsItsDevicesAndAReimportAddsNothing) {
  Diagram d;
  auto core = FromTemplate(Catalogue()[2]);
  core->Hostname = "core-1";
  core->PosX = 500;
  core->PosY = 40;
  Ensure(d.Devices)[core->ID] = core;
  const std::vector<ImportInput> inputs = {
      From("core-1", {Seen("Eth1/2", "access-7", "Gi1/0/24", "C9300-24T"),
                      Seen("Eth1/9", "access-8", "Gi1/0/1", "C9300-24T")}),
  };
  const ImportPlan first = Plan(d, inputs);
  EXPECT_EQ(first.Summary.DevicesAdded, 2);
  EXPECT_EQ(first.Summary.LinksAdded, 2);
  EXPECT_EQ(first.Summary.PortsAdded, 1) << "Eth1/9 is not among the template's four ports";
  ASSERT_EQ(first.ChangedDevices.size(), 1u);
  EXPECT_EQ(first.ChangedDevices[0]->ID, core->ID);
  EXPECT_EQ(core->Ports->size(), 4u) << "the diagram's own record is left alone";
  ApplyPlan(d, first);
  EXPECT_EQ(d.Devices->at(core->ID)->PosX, 500);
  EXPECT_EQ(d.Devices->at(core->ID)->Ports->size(), 5u);
  for (const auto& device : first.NewDevices) EXPECT_GT(device->PosX, 500 + 140);
  const std::vector<std::string> cables = Cables(d);
  EXPECT_EQ(cables, (std::vector<std::string>{"access-7 GigabitEthernet1/0/24 - core-1 Ethernet1/2",
                                              "access-8 GigabitEthernet1/0/1 - core-1 Eth1/9"}));

  const ImportPlan again = Plan(d, inputs);
  EXPECT_TRUE(again.NewDevices.empty());
  EXPECT_TRUE(again.ChangedDevices.empty());
  EXPECT_TRUE(again.NewLinks.empty());
  EXPECT_TRUE(again.Summary.Conflicts.empty());
  EXPECT_TRUE(again.Summary.NotSeen.empty());

  // One cable gone from the report: listed as not seen, never removed.
  const ImportPlan fewer = Plan(d, {From("core-1", {Seen("Eth1/2", "access-7", "Gi1/0/24")})});
  EXPECT_EQ(fewer.Summary.NotSeen,
            std::vector<std::string>{"core-1 Eth1/9 - access-8 GigabitEthernet1/0/1"});
  EXPECT_TRUE(fewer.NewLinks.empty());
}

// A says its Gi0/1 goes to B's Gi0/2; B says its Gi0/2 goes to C: one link, one conflict.
TEST(PlanImport, ReportsThatDisagreeAreConflictsNotSecondLinks) {
  Diagram d;
  const ImportPlan plan = Plan(d, {From("a", {Seen("Gi0/1", "b", "Gi0/2", "WS-C2960-8TC-L")}),
                                   From("b", {Seen("Gi0/2", "c", "Gi0/3", "WS-C2960-8TC-L")})});
  EXPECT_EQ(plan.Summary.LinksAdded, 1);
  ASSERT_EQ(plan.Summary.Conflicts.size(), 1u);
  EXPECT_EQ(plan.Summary.Conflicts[0],
            "b GigabitEthernet0/2: reported to c GigabitEthernet0/3, linked to a Gi0/1");
}

// Two members under one parent interface make a port channel as the dialog makes one: a
// channel port on each device listing its members, and a logical link between the two. Both
// ends reporting the bundle make it once; importing again adds and changes nothing.
TEST(PlanImport, MembersUnderOneParentBecomeAPortChannel) {
  const auto member = [](const std::string& local, const std::string& remote,
                         const std::string& remotePort, const std::string& parent) {
    Neighbour n = Seen(local, remote, remotePort);
    n.LocalParent = parent;
    return n;
  };
  const std::vector<ImportInput> inputs = {
      From("edge-1", {member("ge-0/0/0", "edge-2", "ge-0/0/4", "ae0"),
                      member("ge-0/0/1", "edge-2", "ge-0/0/5", "ae0")}),
      From("edge-2", {member("ge-0/0/4", "edge-1", "ge-0/0/0", "ae3"),
                      member("ge-0/0/5", "edge-1", "ge-0/0/1", "ae3")}),
  };
  Diagram d;
  const ImportPlan plan = Plan(d, inputs);
  EXPECT_EQ(plan.Summary.ChannelsAdded, 1);
  EXPECT_EQ(plan.Summary.LinksAdded, 3) << "two members and the channel";
  EXPECT_TRUE(plan.Summary.Conflicts.empty()) << plan.Summary.Conflicts.front();
  ApplyPlan(d, plan);

  const auto channelOf = [&](const std::string& host) -> std::shared_ptr<Port> {
    for (const auto& [key, port] : *ByHost(d, host)->Ports)
      if (port->Kind == "port-channel") return port;
    return nullptr;
  };
  const auto memberNames = [&](const std::string& host) {
    std::vector<std::string> names;
    for (const std::string& key : channelOf(host)->ChannelMembers)
      names.push_back(ByHost(d, host)->Ports->at(key)->Name);
    return names;
  };
  ASSERT_TRUE(channelOf("edge-1") && channelOf("edge-2"));
  EXPECT_EQ(channelOf("edge-1")->Name, "ae0");
  EXPECT_EQ(channelOf("edge-2")->Name, "ae3");
  EXPECT_EQ(memberNames("edge-1"), (std::vector<std::string>{"ge-0/0/0", "ge-0/0/1"}));
  EXPECT_EQ(memberNames("edge-2"), (std::vector<std::string>{"ge-0/0/4", "ge-0/0/5"}));
  size_t logical = 0;
  for (const auto& [id, link] : *d.Links) {
    if (link->Kind != "logical") continue;
    ++logical;
    EXPECT_EQ(link->Label, "ae0");
    const std::set<std::string> ends = {link->PortA.PortID, link->PortB.PortID};
    EXPECT_EQ(ends, (std::set<std::string>{channelOf("edge-1")->ID, channelOf("edge-2")->ID}));
  }
  EXPECT_EQ(logical, 1u);

  const ImportPlan again = Plan(d, inputs);
  EXPECT_TRUE(again.NewLinks.empty());
  EXPECT_TRUE(again.ChangedDevices.empty());
  EXPECT_EQ(again.Summary.ChannelsAdded, 0);

  // Reported by one end only, the far channel takes the dialog's default name.
  Diagram one;
  ApplyPlan(one, Plan(one, {inputs[0]}));
  std::vector<std::string> farChannels;
  for (const auto& [key, port] : *ByHost(one, "edge-2")->Ports)
    if (port->Kind == "port-channel") farChannels.push_back(port->Name);
  EXPECT_EQ(farChannels,
            std::vector<std::string>{"Port Channel " + ByHost(one, "edge-2")->ID.substr(0, 6)});
}

// LLDP's link-aggregation field names the far port's aggregate: links into one aggregate of one
// device become one channel. The near end's channel takes the number its own far end reports for
// it, else the far aggregate's; the same number towards two devices gives two channels.
TEST(PlanImport, LinksIntoOneReportedAggregateBecomeAPortChannel) {
  const auto member = [](const std::string& local, const std::string& remote,
                         const std::string& remotePort, const std::string& aggregate) {
    Neighbour n = Seen(local, remote, remotePort);
    n.RemoteAggregate = aggregate;
    return n;
  };
  const std::vector<ImportInput> inputs = {
      From("core-1",
           {member("Te1/1", "dist-1", "Eth1", "7"), member("Te1/2", "dist-1", "Eth2", "7"),
            member("Te1/3", "dist-2", "Eth1", "7"), Seen("Te1/4", "dist-2", "Eth2")}),
      From("dist-1",
           {member("Eth1", "core-1", "Te1/1", "3"), member("Eth2", "core-1", "Te1/2", "3")}),
  };
  Diagram d;
  const ImportPlan plan = Plan(d, inputs);
  EXPECT_TRUE(plan.Summary.Conflicts.empty()) << plan.Summary.Conflicts.front();
  EXPECT_EQ(plan.Summary.ChannelsAdded, 2);
  ApplyPlan(d, plan);
  // "host channel: members" for every channel port.
  std::vector<std::string> channels;
  for (const char* host : {"core-1", "dist-1", "dist-2"}) {
    const auto device = ByHost(d, host);
    for (const auto& [key, port] : *device->Ports) {
      if (port->Kind != "port-channel") continue;
      std::string line = std::string(host) + " " + port->Name + ":";
      for (const std::string& m : port->ChannelMembers) line += " " + device->Ports->at(m)->Name;
      channels.push_back(line);
    }
  }
  std::sort(channels.begin(), channels.end());
  EXPECT_EQ(channels, (std::vector<std::string>{
                          "core-1 Port Channel 3: Te1/1 Te1/2", "core-1 Port Channel 7: Te1/3",
                          "dist-1 Port Channel 7: Eth1 Eth2", "dist-2 Port Channel 7: Eth1"}));
  size_t logical = 0;
  for (const auto& [id, link] : *d.Links) logical += link->Kind == "logical";
  EXPECT_EQ(logical, 2u);

  const ImportPlan again = Plan(d, inputs);
  EXPECT_TRUE(again.NewLinks.empty());
  EXPECT_EQ(again.Summary.ChannelsAdded, 0);
}

TEST(PlanImport, EntriesWithoutALocalPortMakeTheDeviceOnly) {
  Diagram d;
  const ImportPlan plan = Plan(d, {From("r1", {Seen("", "sw9", "Gi0/4"), Seen("", "", "x")})});
  EXPECT_EQ(plan.Summary.NoLocalPort, 1);
  EXPECT_EQ(plan.Summary.DevicesAdded, 2);
  EXPECT_TRUE(plan.NewLinks.empty());
  EXPECT_NE(SummaryText(plan.Summary).find("Entries without a local port: 1"), std::string::npos);
}

// A name is compared whole: a short name joins the one full name it is the host part of, two
// domains stay two devices, and a short name that fits two is said so and kept apart.
TEST(PlanImport, HostNamesMergeAcrossDomainsOnlyWhenUnique) {
  const struct {
    const char* Name;
    std::vector<ImportInput> Inputs;
    std::vector<std::string> Cables;
    const char* Conflict;  // "" for none
  } cases[] = {
      {"a short and its one full name",
       {From("core", {Seen("Gi1", "access-1", "Gi0/1")}),
        From("access-1", {Seen("Gi0/1", "core.corp.net", "Gi1")})},
       {"access-1 Gi0/1 - core Gi1"},
       ""},
      {"two domains",
       {From("a.b", {Seen("Gi1", "a.c", "Gi2")})},
       {"a.b Gi1 - a.c Gi2"},
       ""},
      {"a short name that fits two",
       {From("sw1.site-a.net", {Seen("Gi1", "core", "Gi1")}),
        From("sw1.site-b.net", {Seen("Gi1", "core", "Gi2")}),
        From("core", {Seen("Gi3", "sw1", "Gi9")})},
       {"core Gi1 - sw1.site-a.net Gi1", "core Gi2 - sw1.site-b.net Gi1", "core Gi3 - sw1 Gi9"},
       "sw1: the short name fits sw1.site-a.net and sw1.site-b.net; kept as a device of its own"},
  };
  for (const auto& c : cases) {
    Diagram d;
    const ImportPlan plan = Plan(d, c.Inputs);
    ApplyPlan(d, plan);
    EXPECT_EQ(Cables(d), c.Cables) << c.Name;
    const std::vector<std::string> want =
        *c.Conflict ? std::vector<std::string>{c.Conflict} : std::vector<std::string>{};
    EXPECT_EQ(plan.Summary.Conflicts, want) << c.Name;
  }

  // A drawn device of another site keeps its own: the report's full name is a new device.
  Diagram drawn;
  auto other = FromTemplate(Catalogue()[3]);
  other->Hostname = "SW1.site-a.net";
  Ensure(drawn.Devices)[other->ID] = other;
  const ImportPlan plan = Plan(drawn, {From("core", {Seen("Gi1", "sw1.site-b.net", "Gi1")})});
  EXPECT_EQ(plan.Summary.DevicesAdded, 2);
  EXPECT_TRUE(plan.ChangedDevices.empty());
}

// A report of a port cabled to itself is a conflict, never a link; the entries a reader refused
// are listed, with their file, in the summary.
TEST(PlanImport, ASelfCableIsAConflictAndRefusedEntriesAreListed) {
  Diagram d;
  ImportInput input = From("sw1", {Seen("Gi1", "SW1", "GigabitEthernet1"), Seen("Gi2", "sw2", "Gi1")});
  input.Table.Refused.push_back("line 7: a port name longer than 255 bytes");
  const ImportPlan plan = Plan(d, {input});
  EXPECT_EQ(plan.Summary.LinksAdded, 1);
  EXPECT_EQ(plan.Summary.Conflicts, std::vector<std::string>{"sw1 Gi1: reported as cabled to itself"});
  const std::string text = SummaryText(plan.Summary);
  EXPECT_NE(text.find("Entries refused: 1\n  sw1.txt line 7: a port name longer than 255 bytes\n"),
            std::string::npos)
      << text;
  // A summary without refused entries keeps its usual lines.
  EXPECT_EQ(SummaryText(Plan(d, {From("sw1", {Seen("Gi2", "sw2", "Gi1")})}).Summary).find("refused"),
            std::string::npos);
}

// Each reader names the far port by its description when its id is a MAC or an ifIndex.
TEST(ReadNeighbourText, PortIdsThatNameNoPortGiveWayToTheDescription) {
  const struct {
    const char* Name;
    const char* Text;
    const char* Port;
  } cases[] = {
      {"Cisco LLDP, a Linux host's MAC",
       "Local Intf: Gi1/0/5\nChassis id: 3cec.ef12.3450\nPort id: 3cec.ef12.3450\n"
       "Port Description: ens1f0\nSystem Name: srv1\n",
       "ens1f0"},
      {"Cisco LLDP, a Junos ifIndex",
       "Local Intf: Te1/1/1\nChassis id: 0011.2233.4455\nPort id: 519\n"
       "Port Description: ge-0/0/10\nSystem Name: ex1\n",
       "ge-0/0/10"},
      {"Cisco LLDP, free text keeps the id",
       "Local Intf: Gi1/0/6\nChassis id: 1\nPort id: 3cec.ef12.3451\n"
       "Port Description: Uplink to core\nSystem Name: srv2\n",
       "3cec.ef12.3451"},
      {"Arista",
       "Interface Ethernet1 detected 1 LLDP neighbors:\n"
       "  Neighbor 3cec.ef12.3450/\"3cec.ef12.3450\", age 3 seconds\n"
       "  - Port ID     : \"3cec.ef12.3450\"\n  - Port Description: \"ens1f0\"\n"
       "  - System Name: \"srv1\"\n",
       "ens1f0"},
      {"lldpd key-value, a local id that is an ifIndex",
       "lldp.eth0.chassis.name=ex1\nlldp.eth0.port.local=519\nlldp.eth0.port.descr=ge-0/0/10\n",
       "ge-0/0/10"},
  };
  for (const auto& c : cases) {
    const Result<NeighbourTable> read = ReadNeighbourText(c.Text);
    ASSERT_TRUE(read) << c.Name << ": " << read.error().text();
    ASSERT_EQ(read->Neighbours.size(), 1u) << c.Name;
    EXPECT_EQ(read->Neighbours[0].RemotePort, c.Port) << c.Name;
  }
}

// A far port known only as a MAC is never made a port: the far device's own report places the
// cable, and without it the summary says what could not be placed.
TEST(PlanImport, AFarPortKnownOnlyAsAMacIsPlacedByTheFarDevicesOwnReport) {
  const ImportInput fromSwitch = From("sw1", {Seen("Gi1/0/5", "srv1", "3cec.ef12.3450")});
  const ImportInput fromServer = From("srv1", {Seen("ens1f0", "sw1", "GigabitEthernet1/0/5")});
  for (const auto& inputs : {std::vector<ImportInput>{fromSwitch, fromServer},
                             std::vector<ImportInput>{fromServer, fromSwitch}}) {
    Diagram d;
    const ImportPlan plan = Plan(d, inputs);
    ApplyPlan(d, plan);
    EXPECT_EQ(Cables(d), std::vector<std::string>{"srv1 ens1f0 - sw1 GigabitEthernet1/0/5"});
    EXPECT_TRUE(plan.Summary.NotPlaced.empty());
    EXPECT_TRUE(plan.Summary.Conflicts.empty());
  }
  Diagram d;
  const ImportPlan alone = Plan(d, {fromSwitch});
  ApplyPlan(d, alone);
  EXPECT_TRUE(Cables(d).empty());
  EXPECT_EQ(alone.Summary.NotPlaced,
            std::vector<std::string>{"sw1 Gi1/0/5 - srv1: the far port is known only as "
                                     "3cec.ef12.3450"});
  EXPECT_EQ(ByHost(d, "srv1")->Ports->size(), 0u) << "no port named by a MAC";
  EXPECT_NE(SummaryText(alone.Summary).find("Links not placed: 1\n  sw1 Gi1/0/5 - srv1"),
            std::string::npos);
}

// Limits are checked before anything is planned, each message naming the limit it passes.
TEST(CheckLimits, EntriesPerImportAndPerDevice) {
  const auto table = [](const std::string& local, size_t count, bool sameRemote) {
    std::vector<Neighbour> list(count);
    for (size_t i = 0; i < count; ++i) {
      list[i].LocalPort = "Gi" + std::to_string(i);
      list[i].RemoteDevice = sameRemote ? "hub" : "host-" + std::to_string(i);
      list[i].RemotePort = "eth0";
    }
    return From(local, std::move(list));
  };
  EXPECT_TRUE(CheckLimits({table("sw1", kMaxDeviceEntries, false)}));
  const struct {
    const char* Name;
    std::vector<ImportInput> Inputs;
    const char* Error;
  } cases[] = {
      {"one device reports too many",
       {table("sw1", kMaxDeviceEntries + 1, false)},
       "sw1: reports more than 10,000 neighbour entries, the most one device takes"},
      {"one device named too often",
       {table("sw1", kMaxDeviceEntries / 2, true), table("sw2", kMaxDeviceEntries / 2 + 1, true)},
       "hub: is named by more than 10,000 neighbour entries, the most one device takes"},
      {"too many in all",
       [&] {
         std::vector<ImportInput> many;
         for (size_t i = 0; i <= kMaxImportEntries / kMaxDeviceEntries; ++i)
           many.push_back(table("sw" + std::to_string(i), kMaxDeviceEntries, false));
         return many;
       }(),
       "more than 100,000 neighbour entries, the most one import takes"},
  };
  for (const auto& c : cases) {
    const Status status = CheckLimits(c.Inputs);
    ASSERT_FALSE(status) << c.Name;
    EXPECT_EQ(status.error().text(), c.Error) << c.Name;
  }
}

TEST(MatchTemplate, TheLongestModelTheReportNames) {
  struct Case {
    const char* platform;
    const char* id;  // "" for none
  };
  for (const Case& c :
       {Case{"cisco WS-C2960-8TC-L", "cisco-ws-c2960-8tc-l"}, Case{"N9K-C9372TX", "nexus-9372tx"},
        Case{"Cisco IOS Software, C9300 Software (C9300-24T), Version 17", "cisco-c9300-24t"},
        Case{"Arista Networks EOS", ""}, Case{"", ""}}) {
    const templates::Template* t = MatchTemplate(Catalogue(), c.platform);
    EXPECT_EQ(t ? t->ID : "", c.id) << c.platform;
  }
}

// Files are refused whole, with their name and reason, before any of them is applied.
TEST(ReadNeighbourFile, RefusesWhatIsNoNeighbourTable) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("ws-neighbour-files-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return (dir / name).string();
  };
  const std::string big = write("big.txt", "");
  std::filesystem::resize_file(big, kMaxNeighbourFileSize + 1);
  struct Case {
    std::string path;
    std::string error;
  };
  const Case cases[] = {
      {big, "big.txt: larger than 16 MiB"},
      {write("image.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)), "image.png: not text"},
      {write("notes.txt", "Rack 4 is full.\n"), "notes.txt: no known neighbour format"},
      {write("cut.csv", "side_a_device,side_a_name,side_b_device,side_b_name\nsw1,\"Gi0/1\n"),
       "cut.csv: Cable CSV: line 2: unterminated quote"},
      {(dir / "absent.txt").string(), "absent.txt: "},
  };
  for (const Case& c : cases) {
    const Result<NeighbourTable> read = ReadNeighbourFile(c.path);
    ASSERT_FALSE(read) << c.path;
    EXPECT_EQ(read.error().text().substr(0, c.error.size()), c.error);
  }
  // Exactly 16 MiB is still read.
  std::string csv = "side_a_device,side_a_name,side_b_device,side_b_name\na,1,b,2\n";
  csv.resize(static_cast<size_t>(kMaxNeighbourFileSize), '\n');
  const Result<NeighbourTable> full = ReadNeighbourFile(write("full.csv", csv));
  ASSERT_TRUE(full) << full.error().text();
  EXPECT_EQ(full->Neighbours.size(), 1u);
  std::filesystem::remove_all(dir);
}

// Text from anywhere: what yields no neighbour is an error whatever its format, wide encodings
// are read by their mark or named, over-long names are refused with their entry and control
// characters never reach a name.
TEST(ReadNeighbourText, HostileInputs) {
  const std::string csvHeader = "side_a_device,side_a_name,side_b_device,side_b_name\n";
  const std::string cdp = "Device ID: sw2\nInterface: Gi1/0/1,  Port ID (outgoing port): Gi0/1\n";
  const auto wide = [](std::string_view text, std::string_view mark, size_t unit, bool little) {
    std::string out(mark);
    for (const char c : text) {
      std::string code(unit, '\0');
      code[little ? 0 : unit - 1] = c;
      out += code;
    }
    return out;
  };
  std::string tooMany = csvHeader;
  for (size_t i = 0; i <= kMaxImportEntries; ++i) tooMany += "a,1,b" + std::to_string(i) + ",2\n";
  const std::string longName(kMaxNameBytes + 1, 'x');
  const struct {
    const char* Name;
    std::string Text;
    std::string Error;     // "" when the text is read
    size_t Neighbours = 0;  // when read
    std::vector<std::string> Refused = {};
  } cases[] = {
      {"XML with a DOCTYPE inside", "<lldp><!DOCTYPE x [<!ENTITY a \"b\">]><interface/></lldp>",
       "no neighbours found"},
      {"JSON with numbers and booleans as names",
       R"({"lldp":{"interface":[{"name":1,"chassis":{"name":true,"id":2},"port":{"id":3}}]}})",
       "no neighbours found"},
      {"a CSV with only its header", csvHeader, "no neighbours found"},
      {"Junos rows after a prompt line",
       "Local Interface    Parent Interface    Chassis Id          Port info          System Name\n"
       "admin@sw1> show lldp neighbors\n"
       "ge-0/0/0           -                   00:11:22:33:44:55   ge-0/0/1           sw2\n",
       "no neighbours found"},
      {"16 MiB of newlines", std::string(kMaxNeighbourFileSize, '\n'), "no known neighbour format"},
      {"UTF-16LE with its mark", wide(csvHeader + "a,1,b,2\n", "\xFF\xFE", 2, true), "", 1},
      {"UTF-16BE with its mark", wide(cdp, "\xFE\xFF", 2, false), "", 1},
      {"UTF-32LE with its mark", wide(cdp, std::string("\xFF\xFE\0\0", 4), 4, true), "", 1},
      {"UTF-16 without a mark", wide(cdp, "", 2, true), "UTF-16 text; save it as UTF-8"},
      {"UTF-32 without a mark", wide(cdp, "", 4, false), "UTF-32 text; save it as UTF-8"},
      {"a name too long", csvHeader + longName + ",1,b,2\na,1,b," + longName + "\na,2,b,3\n", "", 1,
       {"line 2: a device name longer than 255 bytes", "line 3: a port name longer than 255 bytes"}},
      {"only names too long", csvHeader + "a,1," + longName + ",2\n",
       "no neighbours found; 1 entry refused, line 2: a device name longer than 255 bytes"},
      {"a name of control characters", csvHeader + "a,1,\x1b\x07,2\na,2,b,3\n", "", 1,
       {"line 2: a device name of control characters only"}},
      {"one XML interface with a crowd of chassis",
       "<lldp><interface name=\"eth0\">" + [] {
         std::string crowd;
         for (size_t i = 0; i <= kMaxDeviceEntries; ++i) crowd += "<chassis/>";
         return crowd;
       }() + "</interface></lldp>",
       "lldpd XML: line 1: one interface lists more than 10,000 neighbours, the most one device "
       "takes"},
      {"more entries than an import takes", tooMany,
       "Cable CSV: line 100002: more than 100,000 neighbour entries, the most one import takes"},
  };
  for (const auto& c : cases) {
    const Result<NeighbourTable> read = ReadNeighbourText(c.Text);
    if (!c.Error.empty()) {
      ASSERT_FALSE(read) << c.Name;
      EXPECT_EQ(read.error().text().substr(0, c.Error.size()), c.Error) << c.Name;
      continue;
    }
    ASSERT_TRUE(read) << c.Name << ": " << read.error().text();
    EXPECT_EQ(read->Neighbours.size(), c.Neighbours) << c.Name;
    EXPECT_EQ(read->Refused, c.Refused) << c.Name;
  }

  // Control characters are dropped from every name: a title change, a screen clear, a
  // right-to-left mark.
  const Result<NeighbourTable> marked = ReadNeighbourText(
      "Device ID: \xE2\x80\x8Fsw2\x1b[2J\n"
      "Interface: Gi1/0/1\x9b,  Port ID (outgoing port): Gi0/1\xC2\x9B\n");
  ASSERT_TRUE(marked) << marked.error().text();
  ASSERT_EQ(marked->Neighbours.size(), 1u);
  EXPECT_EQ(marked->Neighbours[0].RemoteDevice, "sw2[2J");
  EXPECT_EQ(marked->Neighbours[0].LocalPort, "Gi1/0/1\xEF\xBF\xBD");
  EXPECT_EQ(marked->Neighbours[0].RemotePort, "Gi0/1");
}

}  // namespace
}  // namespace ws::neighbours
