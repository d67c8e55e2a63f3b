#include "neighbours/merge.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "edit/link_rules.h"
#include "model/id.h"
#include "model/text.h"
#include "neighbours/port_names.h"

namespace ws::neighbours {
namespace {

using PortKey = std::pair<std::string, std::string>;  // device id, port key

// Letters and digits only, lower-cased: "WS-C2960-8TC-L" and "ws c2960 8tc l" compare equal.
std::string squeezed(std::string_view text) {
  std::string out;
  for (const char c : text)
    if (std::isalnum(static_cast<unsigned char>(c)))
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string portLabel(const ws::Port& port, const std::string& key) {
  return port.Name.empty() ? key : port.Name.str();
}

// A device's place in the plan: the diagram's record, a changed copy of it, or a new one.
struct WorkDevice {
  std::shared_ptr<ws::Device> Record;
  bool New = false;
  bool Changed = false;
  // Its ports by name, built when a report first names one of them, and the port key of each
  // entry of the index.
  std::optional<PortIndex> Ports;
  std::vector<std::string> PortKeys;
  // Its channel ports by name (trimmed, lower-cased), built when a bundle first needs them.
  std::optional<std::map<std::string, std::string>> Channels;
};

// Which device a reported host name means. A name is compared whole, domain and all; a short
// name ("sw1") means the one full name ("sw1.corp.net") it is the host part of, when exactly one
// is in use, and stays a device of its own when several are. Two devices the diagram already
// holds apart (a short and a full name) stay apart.
class HostNames {
 public:
  void Add(std::string_view reported, bool drawn) {
    const std::string key = DeviceKey(reported);
    if (key.empty()) return;
    if (drawn) drawn_.insert(key);
    const std::string_view host = ShortDeviceKey(key);
    if (host.size() != key.size()) fulls_[std::string(host)].insert(key);
  }

  // The key of the device the name means. An ambiguous short name is noted once in conflicts,
  // when given.
  std::string Key(std::string_view reported, std::vector<std::string>* conflicts) {
    const std::string key = DeviceKey(reported);
    if (key.empty() || ShortDeviceKey(key).size() != key.size()) return key;
    const auto found = fulls_.find(key);
    if (found == fulls_.end()) return key;
    const std::set<std::string>& fulls = found->second;
    if (fulls.size() == 1) {
      const std::string& full = *fulls.begin();
      return drawn_.contains(key) && drawn_.contains(full) ? key : full;
    }
    if (conflicts && noted_.insert(key).second) {
      std::string names;
      size_t listed = 0;
      for (const std::string& full : fulls) {
        if (listed == 3) {
          names += " and " + std::to_string(fulls.size() - listed) + " more";
          break;
        }
        names += (listed == 0 ? "" : listed + 1 == fulls.size() ? " and " : ", ") + full;
        ++listed;
      }
      conflicts->push_back(DisplayDeviceName(reported) + ": the short name fits " + names +
                           "; kept as a device of its own");
    }
    return key;
  }

 private:
  std::map<std::string, std::set<std::string>> fulls_;  // host part -> full keys in use
  std::set<std::string> drawn_;                         // keys of the diagram's devices
  std::set<std::string> noted_;                         // ambiguous short names reported
};

class Planner {
 public:
  Planner(const ws::Diagram& diagram, const std::vector<templates::Template>& catalogue,
          const DeviceMaker& makeDevice, const std::vector<ImportInput>& inputs)
      : diagram_(diagram), catalogue_(catalogue), makeDevice_(makeDevice) {
    if (diagram.Devices)
      for (const auto& [id, device] : *diagram.Devices)
        if (device) names_.Add(device->Hostname, true);
    for (const ImportInput& input : inputs) {
      names_.Add(input.LocalDevice, false);
      for (const Neighbour& n : input.Table.Neighbours) {
        names_.Add(n.LocalDevice, false);
        names_.Add(n.RemoteDevice, false);
      }
    }
    if (diagram.Devices) {
      for (const auto& [id, device] : *diagram.Devices) {
        if (!device) continue;
        const std::string key = names_.Key(device->Hostname, nullptr);
        if (key.empty() || devices_.contains(key)) continue;
        devices_[key].Record = device;
        keyOf_[device->ID] = key;
      }
    }
    if (diagram.Links) {
      for (const auto& [id, link] : *diagram.Links) {
        if (!link || link->StackA || link->StackB) continue;
        const PortKey a{link->PortA.DeviceID, link->PortA.PortID};
        const PortKey b{link->PortB.DeviceID, link->PortB.PortID};
        far_[a] = b;
        far_[b] = a;
        linkAt_[a] = id;
        linkAt_[b] = id;
      }
    }
  }

  // What the neighbours of every input say about each device, so that a device that reports
  // before any neighbour reports it still gets the template its neighbours name.
  void Learn(const std::vector<ImportInput>& inputs) {
    for (const ImportInput& input : inputs) {
      for (const Neighbour& n : input.Table.Neighbours) {
        Facts& facts = facts_[names_.Key(n.RemoteDevice, nullptr)];
        if (facts.Platform.empty()) facts.Platform = n.RemotePlatform;
        if (facts.ManagementIP.empty()) facts.ManagementIP = n.RemoteManagementIP;
        if (facts.Capabilities.empty()) facts.Capabilities = n.Capabilities;
      }
    }
  }

  void Add(const ImportInput& input) {
    for (const std::string& refused : input.Table.Refused)
      plan_.Summary.Refused.push_back(input.FileName + " " + refused);
    for (const Neighbour& n : input.Table.Neighbours) {
      const std::string localName = n.LocalDevice.empty() ? input.LocalDevice : n.LocalDevice;
      WorkDevice* local = device(localName);
      WorkDevice* remote = device(n.RemoteDevice);
      if (!local || !remote) continue;
      reporting_.insert(local->Record->ID);
      if (n.LocalPort.empty()) {
        ++plan_.Summary.NoLocalPort;
        continue;
      }
      if (n.RemotePort.empty()) continue;
      if (NamesNoPort(n.RemotePort)) {
        // A MAC or an ifIndex is no port of the far device: placed once every report is in,
        // when the far device's own report (or the drawing) names the port of this cable.
        unnamed_.push_back({local, remote, n.LocalPort, n.RemotePort});
        continue;
      }
      const std::optional<std::string> a = port(*local, n.LocalPort);
      const std::optional<std::string> b = port(*remote, n.RemotePort);
      if (!a || !b || !cable(*local, *a, *remote, *b)) continue;
      const std::string& localID = local->Record->ID;
      if (n.LocalParent.empty()) {
        if (!n.RemoteAggregate.empty()) {
          // The far port's aggregate names the far end's channel; the near end's is named in
          // Finish, once every file has said what it knows of its own aggregates.
          parentOf_.emplace(PortKey{remote->Record->ID, *b}, "Port Channel " + n.RemoteAggregate);
          auto& members = aggregates_[{localID, remote->Record->ID, n.RemoteAggregate}];
          if (members.empty())
            aggregateOrder_.push_back({localID, remote->Record->ID, n.RemoteAggregate});
          members.push_back({*a, {remote->Record->ID, *b}});
        }
        continue;
      }
      parentOf_[{localID, *a}] = n.LocalParent;
      ownParent_.insert({localID, *a});
      auto& members = bundles_[{localID, n.LocalParent}];
      if (members.empty()) bundleOrder_.push_back({localID, n.LocalParent});
      members.push_back({*a, {remote->Record->ID, *b}});
    }
  }

  ImportPlan Finish() {
    placeUnnamed();
    nameAggregates();
    // In the order reported, so that the first report of a channel names its link.
    for (const auto& owner : bundleOrder_) bundle(owner.first, owner.second, bundles_.at(owner));
    noteNotSeen();
    place();
    for (auto& [key, work] : devices_) {
      if (work.New) plan_.NewDevices.push_back(work.Record);
      if (work.Changed) plan_.ChangedDevices.push_back(work.Record);
    }
    plan_.Summary.DevicesAdded = static_cast<int>(plan_.NewDevices.size());
    plan_.Summary.LinksAdded = static_cast<int>(plan_.NewLinks.size());
    return std::move(plan_);
  }

 private:
  WorkDevice* device(const std::string& reported) {
    const std::string key = names_.Key(reported, &plan_.Summary.Conflicts);
    if (key.empty()) return nullptr;
    const Facts& facts = facts_[key];
    auto found = devices_.find(key);
    if (found == devices_.end()) {
      WorkDevice work;
      work.Record = newDevice(reported, facts.Platform, facts.Capabilities);
      work.New = true;
      found = devices_.emplace(key, std::move(work)).first;
      order_.push_back(key);
      keyOf_[found->second.Record->ID] = key;
    }
    WorkDevice& work = found->second;
    if (work.Record->ManagementIP.empty() && !facts.ManagementIP.empty())
      editable(work).ManagementIP = facts.ManagementIP;
    return &work;
  }

  std::shared_ptr<ws::Device> newDevice(const std::string& reported, const std::string& platform,
                                        const std::vector<std::string>& caps) {
    const templates::Template* t = MatchTemplate(catalogue_, platform);
    if (!t) {
      const auto generic = std::find_if(catalogue_.begin(), catalogue_.end(),
                                        [](const auto& c) { return c.ID == "generic-device"; });
      if (generic != catalogue_.end()) t = &*generic;
    }
    std::shared_ptr<ws::Device> device;
    if (t && makeDevice_) device = makeDevice_(*t);
    if (!device) {
      device = std::make_shared<ws::Device>();
      device->ID = NewID();
    }
    device->Hostname = DisplayDeviceName(reported);
    device->Role = RoleForCapabilities(caps);
    return device;
  }

  // The record to change: a device of the diagram is copied once, so that the diagram keeps its
  // own record until the plan is applied.
  ws::Device& editable(WorkDevice& work) {
    if (!work.New && !work.Changed) {
      work.Record = std::make_shared<ws::Device>(*work.Record);
      work.Changed = true;
    }
    return *work.Record;
  }

  static PortIndex& portIndex(WorkDevice& work) {
    if (!work.Ports) {
      work.Ports.emplace();
      work.PortKeys.clear();
      if (work.Record->Ports) {
        for (const auto& [key, p] : *work.Record->Ports) {
          if (!p) continue;
          work.Ports->Add(portLabel(*p, key));
          work.PortKeys.push_back(key);
        }
      }
    }
    return *work.Ports;
  }

  std::optional<std::string> port(WorkDevice& work, const std::string& reported) {
    const PortMatch match = portIndex(work).Match(reported);
    if (match.Index) return work.PortKeys[*match.Index];
    if (match.Ambiguous) {
      plan_.Summary.Conflicts.push_back(work.Record->Hostname + " " + reported +
                                        ": the name fits more than one port");
      return std::nullopt;
    }
    ws::Device& device = editable(work);
    auto added = std::make_shared<ws::Port>();
    added->ID = NewID();
    added->Name = reported;
    added->Side = "bottom";
    added->Order = static_cast<int64_t>(device.Ports ? device.Ports->size() : 0) + 1;
    Ensure(device.Ports)[added->ID] = added;
    work.Ports->Add(reported);
    work.PortKeys.push_back(added->ID);
    ++plan_.Summary.PortsAdded;
    return added->ID;
  }

  std::string describe(const PortKey& end) const {
    const std::shared_ptr<ws::Device> device = recordOf(end.first);
    if (!device) return end.first + " " + end.second;
    std::string name = end.second;
    if (device->Ports)
      if (const auto p = device->Ports->find(end.second); p != device->Ports->end() && p->second)
        name = portLabel(*p->second, end.second);
    return device->Hostname + " " + name;
  }

  std::shared_ptr<ws::Device> recordOf(const std::string& id) const {
    if (const auto key = keyOf_.find(id); key != keyOf_.end())
      return devices_.at(key->second).Record;
    return FindRecord(diagram_.Devices, id);
  }

  // One link per cable: the second report of a cable finds it made; a report that disagrees
  // with the cable a port already has is a conflict.
  bool cable(WorkDevice& local, const std::string& localPort, WorkDevice& remote,
             const std::string& remotePort) {
    const PortKey a{local.Record->ID, localPort};
    const PortKey b{remote.Record->ID, remotePort};
    if (a == b) {
      plan_.Summary.Conflicts.push_back(describe(a) + ": reported as cabled to itself");
      return false;
    }
    const auto farA = far_.find(a);
    const auto farB = far_.find(b);
    if (farA != far_.end() && farA->second == b) {
      if (const auto link = linkAt_.find(a); link != linkAt_.end()) seen_.insert(link->second);
      return true;
    }
    const auto clash = farA != far_.end() ? farA : farB;
    if (clash != far_.end()) {
      const PortKey& mine = farA != far_.end() ? a : b;
      plan_.Summary.Conflicts.push_back(describe(mine) + ": reported to " +
                                        describe(mine == a ? b : a) + ", linked to " +
                                        describe(clash->second));
      return false;
    }
    auto link = std::make_shared<ws::Link>();
    link->ID = NewID();
    link->PortA = {a.first, a.second};
    link->PortB = {b.first, b.second};
    const std::shared_ptr<ws::Port> pa = local.Record->Ports->at(a.second);
    const std::shared_ptr<ws::Port> pb = remote.Record->Ports->at(b.second);
    link->Kind = edit::LinkKindForPorts(pa->Kind, pb->Kind);
    link->Label = portLabel(*pa, a.second) + " -> " + portLabel(*pb, b.second);
    far_[a] = b;
    far_[b] = a;
    plan_.NewLinks.push_back(std::move(link));
    return true;
  }

  // Entries whose far port was reported only by an id that names no interface: the cable is the
  // one the near port already has to that device, else it is listed as not placed. A port is
  // never made of a MAC address or an ifIndex.
  void placeUnnamed() {
    for (const Unnamed& u : unnamed_) {
      const std::optional<std::string> near = port(*u.Local, u.LocalPort);
      if (!near) continue;  // a conflict already says why
      const PortKey end{u.Local->Record->ID, *near};
      const auto far = far_.find(end);
      if (far != far_.end() && far->second.first == u.Remote->Record->ID) {
        if (const auto link = linkAt_.find(end); link != linkAt_.end()) seen_.insert(link->second);
        continue;
      }
      plan_.Summary.NotPlaced.push_back(describe(end) + " - " + u.Remote->Record->Hostname +
                                        ": the far port is known only as " + u.RemotePort);
    }
  }

  // Links whose far ports share one reported aggregate become a bundle of the near device. Its
  // channel takes the name the far end's own report gives these ports' aggregate, else the far
  // aggregate's (the two ends of a channel often share their number), made unique on the device.
  // Ports a report already puts under a parent interface stay in that bundle.
  void nameAggregates() {
    for (const Aggregate& key : aggregateOrder_) {
      const auto& members = aggregates_.at(key);
      const std::string& localID = std::get<0>(key);
      bool claimed = false;
      for (const auto& member : members)
        claimed = claimed || ownParent_.contains({localID, member.first});
      if (claimed) continue;
      std::string name = "Port Channel " + std::get<2>(key);
      if (const auto named = parentOf_.find({localID, members.front().first});
          named != parentOf_.end())
        name = named->second;
      // The suffixes tried before on this device are taken: go on from the last.
      int& n = nextSuffix_[{localID, std::get<2>(key)}];
      n = std::max(n, 2);
      for (; bundles_.contains({localID, name}); ++n)
        name = "Port Channel " + std::get<2>(key) + "-" + std::to_string(n);
      for (const auto& member : members) parentOf_[{localID, member.first}] = name;
      bundles_[{localID, name}] = members;
      bundleOrder_.push_back({localID, name});
    }
  }

  // Members reported under one parent interface become a port channel as the port-channel
  // dialog makes one: a "port-channel" port on each device listing its member ports, and a
  // logical link between the two. The far end's channel takes the parent its own report names,
  // else the dialog's default name.
  void bundle(const std::string& deviceID, const std::string& parent,
              const std::vector<std::pair<std::string, PortKey>>& members) {
    const std::string farID = members.front().second.first;
    for (const auto& [local, far] : members) {
      if (far.first == farID) continue;
      plan_.Summary.Conflicts.push_back(describe({deviceID, local}) + ": " + parent +
                                        " has members on more than one device");
      return;
    }
    std::vector<std::string> near, farPorts;
    std::string farParent;
    for (const auto& [local, far] : members) {
      near.push_back(local);
      farPorts.push_back(far.second);
      if (const auto named = parentOf_.find(far); named != parentOf_.end())
        farParent = named->second;
    }
    WorkDevice& a = devices_.at(keyOf_.at(deviceID));
    WorkDevice& b = devices_.at(keyOf_.at(farID));
    if (farParent.empty()) farParent = "Port Channel " + farID.substr(0, 6);
    // Imported before: nothing to add, and the devices are left as they are.
    const std::optional<std::string> oldA = findChannel(a, parent, near);
    const std::optional<std::string> oldB = findChannel(b, farParent, farPorts);
    if (oldA && oldB) {
      const auto linked = far_.find({deviceID, *oldA});
      if (linked != far_.end() && linked->second == PortKey{farID, *oldB}) {
        if (const auto link = linkAt_.find({deviceID, *oldA}); link != linkAt_.end())
          seen_.insert(link->second);
        return;
      }
    }
    const PortKey channelA{deviceID, channelPort(a, parent, near)};
    const PortKey channelB{farID, channelPort(b, farParent, farPorts)};
    if (const auto linked = far_.find(channelA); linked != far_.end()) {
      if (const auto link = linkAt_.find(channelA); link != linkAt_.end())
        seen_.insert(link->second);
      return;  // the channel's link is there already, or the far end's report made it
    }
    auto link = std::make_shared<ws::Link>();
    link->ID = NewID();
    link->PortA = {channelA.first, channelA.second};
    link->PortB = {channelB.first, channelB.second};
    link->Kind = "logical";
    link->Label = parent;
    far_[channelA] = channelB;
    far_[channelB] = channelA;
    plan_.NewLinks.push_back(std::move(link));
    ++plan_.Summary.ChannelsAdded;
  }

  static std::string channelKey(std::string_view name) { return AsciiLower(TrimSpace(name)); }

  // The device's channel ports by name; the first of a name counts.
  static std::map<std::string, std::string>& channels(WorkDevice& work) {
    if (!work.Channels) {
      work.Channels.emplace();
      if (work.Record->Ports)
        for (const auto& [key, port] : *work.Record->Ports)
          if (port && edit::IsLogicalPortKind(port->Kind))
            work.Channels->emplace(channelKey(port->Name), key);
    }
    return *work.Channels;
  }

  // The device's channel port of that name when it already lists every member.
  static std::optional<std::string> findChannel(WorkDevice& work, const std::string& name,
                                                const std::vector<std::string>& members) {
    const auto& byName = channels(work);
    const auto found = byName.find(channelKey(name));
    if (found == byName.end()) return std::nullopt;
    const std::shared_ptr<ws::Port> port = FindRecord(work.Record->Ports, found->second);
    if (!port) return std::nullopt;
    for (const std::string& member : members)
      if (std::find(port->ChannelMembers.begin(), port->ChannelMembers.end(), member) ==
          port->ChannelMembers.end())
        return std::nullopt;
    return found->second;
  }

  // The device's channel port of that name, made when missing, listing the members (at most 16,
  // as the dialog takes).
  std::string channelPort(WorkDevice& work, const std::string& name,
                          const std::vector<std::string>& members) {
    std::map<std::string, std::string>& byName = channels(work);
    ws::Device& device = editable(work);
    RecordMap<ws::Port>& ports = Ensure(device.Ports);
    std::shared_ptr<ws::Port> port;
    if (const auto found = byName.find(channelKey(name)); found != byName.end()) {
      if (const auto held = ports.find(found->second); held != ports.end() && held->second) {
        held->second = std::make_shared<ws::Port>(*held->second);  // the diagram keeps its own
        port = held->second;
      }
    }
    if (!port) {
      port = std::make_shared<ws::Port>();
      port->ID = NewID();
      port->Name = name;
      port->Kind = "port-channel";
      port->Side = "top";
      port->Order = static_cast<int64_t>(ports.size()) + 1;
      ports[port->ID] = port;
      byName.emplace(channelKey(name), port->ID);
      work.Ports.reset();  // the next look-up by name sees the new port
    }
    for (const std::string& member : members) {
      if (port->ChannelMembers.size() >= 16) break;
      if (std::find(port->ChannelMembers.begin(), port->ChannelMembers.end(), member) ==
          port->ChannelMembers.end())
        port->ChannelMembers.push_back(member);
    }
    return port->ID;
  }

  void noteNotSeen() {
    if (!diagram_.Links) return;
    for (const auto& [id, link] : *diagram_.Links) {
      if (!link || link->StackA || link->StackB || seen_.contains(id)) continue;
      if (!reporting_.contains(link->PortA.DeviceID) && !reporting_.contains(link->PortB.DeviceID))
        continue;
      plan_.Summary.NotSeen.push_back(describe({link->PortA.DeviceID, link->PortA.PortID}) + " - " +
                                      describe({link->PortB.DeviceID, link->PortB.PortID}));
    }
  }

  // New devices go on rows beside the drawing, in the order they were first reported, each as
  // wide as its most crowded side needs.
  void place() {
    double right = 0, top = 0;
    bool any = false;
    if (diagram_.Devices) {
      for (const auto& [id, device] : *diagram_.Devices) {
        if (!device) continue;
        right = any ? std::max(right, device->PosX + estimatedWidth(*device))
                    : device->PosX + estimatedWidth(*device);
        top = any ? std::min(top, device->PosY) : device->PosY;
        any = true;
      }
    }
    constexpr double kGap = 120, kRowHeight = 240;
    // About as many rows as columns, so that the new devices make a block, not a long line.
    const auto perRow =
        static_cast<size_t>(std::ceil(std::sqrt(static_cast<double>(order_.size()))));
    const double left = any ? right + 2 * kGap : 0;
    double x = left, y = top;
    size_t inRow = 0;
    for (const std::string& key : order_) {
      ws::Device& device = *devices_.at(key).Record;
      const double width = estimatedWidth(device);
      if (inRow == perRow) {
        x = left;
        y += kRowHeight;
        inRow = 0;
      }
      ++inRow;
      device.PosX = x;
      device.PosY = y;
      x += width + kGap;
    }
  }

  // How wide the canvas draws the device: its ports 16 apart along the busiest long side.
  static double estimatedWidth(const ws::Device& device) {
    size_t top = 0, bottom = 0;
    if (device.Ports) {
      for (const auto& [key, port] : *device.Ports) {
        if (!port) continue;
        top += port->Side == "top";
        bottom += port->Side == "bottom";
      }
    }
    return std::max(140.0, 16.0 * static_cast<double>(std::max(top, bottom) + 1));
  }

  struct Facts {
    std::string Platform;
    std::string ManagementIP;
    std::vector<std::string> Capabilities;
  };

  const ws::Diagram& diagram_;
  const std::vector<templates::Template>& catalogue_;
  HostNames names_;
  std::map<std::string, Facts> facts_;  // by DeviceKey
  const DeviceMaker& makeDevice_;
  std::map<std::string, WorkDevice> devices_;  // by DeviceKey
  std::vector<std::string> order_;             // keys of new devices, first report first
  std::map<PortKey, PortKey> far_;             // each linked port's far end
  std::map<PortKey, std::string> linkAt_;      // the diagram's link at each linked port
  std::set<std::string> seen_;                 // links of the diagram a report confirmed
  std::set<std::string> reporting_;            // ids of the devices that reported
  std::map<std::string, std::string> keyOf_;   // device id -> DeviceKey
  std::map<PortKey, std::string> parentOf_;    // member port -> its reported parent
  // (device id, parent) -> each member: its port, and the far end of its cable
  std::map<std::pair<std::string, std::string>, std::vector<std::pair<std::string, PortKey>>>
      bundles_;
  std::vector<std::pair<std::string, std::string>> bundleOrder_;  // bundles' keys, first first
  std::set<PortKey> ownParent_;  // ports whose own device's report names their parent
  // Near device, far device, far aggregate id: the near ports and the far ports they reach.
  using Aggregate = std::tuple<std::string, std::string, std::string>;
  std::map<Aggregate, std::vector<std::pair<std::string, PortKey>>> aggregates_;
  std::vector<Aggregate> aggregateOrder_;
  // Entries whose far port id names no interface, in the order reported.
  struct Unnamed {
    WorkDevice* Local;
    WorkDevice* Remote;
    std::string LocalPort;
    std::string RemotePort;
  };
  std::vector<Unnamed> unnamed_;
  // (device id, far aggregate id) -> the next suffix to try for a channel name taken twice
  std::map<std::pair<std::string, std::string>, int> nextSuffix_;
  ImportPlan plan_;
};

}  // namespace

const templates::Template* MatchTemplate(const std::vector<templates::Template>& catalogue,
                                         const std::string& platform) {
  const std::string reported = squeezed(platform);
  if (reported.empty()) return nullptr;
  const templates::Template* best = nullptr;
  size_t bestLength = 0;
  for (const templates::Template& t : catalogue) {
    // A model name of a few characters ("AP") would match half of every description.
    for (const std::string* name : {&t.Model, &t.ID}) {
      const std::string wanted = squeezed(*name);
      if (wanted.size() < 4 || wanted.size() <= bestLength) continue;
      if (reported.find(wanted) == std::string::npos) continue;
      best = &t;
      bestLength = wanted.size();
    }
  }
  return best;
}

Status CheckLimits(const std::vector<ImportInput>& inputs) {
  size_t total = 0;
  std::unordered_map<std::string, size_t> reports, named;  // by device key
  const auto device = [](const std::string& name, const char* what) {
    return Fail(EscapeControls(DisplayDeviceName(name)) + ": " + what + " more than " +
                CountText(kMaxDeviceEntries) + " neighbour entries, the most one device takes");
  };
  for (const ImportInput& input : inputs) {
    total += input.Table.Neighbours.size();
    if (total > kMaxImportEntries) return Fail(TooManyEntries());
    for (const Neighbour& n : input.Table.Neighbours) {
      const std::string& local = n.LocalDevice.empty() ? input.LocalDevice : n.LocalDevice;
      if (++reports[DeviceKey(local)] > kMaxDeviceEntries) return device(local, "reports");
      if (++named[DeviceKey(n.RemoteDevice)] > kMaxDeviceEntries)
        return device(n.RemoteDevice, "is named by");
    }
  }
  return {};
}

ImportPlan PlanImport(const ws::Diagram& diagram, const std::vector<ImportInput>& inputs,
                      const std::vector<templates::Template>& catalogue,
                      const DeviceMaker& makeDevice) {
  Planner planner(diagram, catalogue, makeDevice, inputs);
  planner.Learn(inputs);
  for (const ImportInput& input : inputs) planner.Add(input);
  return planner.Finish();
}

void ApplyPlan(ws::Diagram& diagram, const ImportPlan& plan) {
  for (const auto& device : plan.NewDevices) Ensure(diagram.Devices)[device->ID] = device;
  for (const auto& device : plan.ChangedDevices) Ensure(diagram.Devices)[device->ID] = device;
  for (const auto& link : plan.NewLinks) Ensure(diagram.Links)[link->ID] = link;
}

std::string SummaryText(const ImportSummary& s) {
  std::string text;
  const auto line = [&](const char* what, int n) {
    text += what;
    text += ": " + std::to_string(n) + "\n";
  };
  line("Devices added", s.DevicesAdded);
  line("Links added", s.LinksAdded);
  line("Ports added to devices", s.PortsAdded);
  line("Port channels added", s.ChannelsAdded);
  line("Entries without a local port", s.NoLocalPort);
  const auto list = [&](const std::vector<std::string>& items) {
    for (const std::string& item : items) text += "  " + EscapeControls(item) + "\n";
  };
  line("Conflicts", static_cast<int>(s.Conflicts.size()));
  list(s.Conflicts);
  line("Links not seen", static_cast<int>(s.NotSeen.size()));
  list(s.NotSeen);
  if (!s.NotPlaced.empty()) {
    line("Links not placed", static_cast<int>(s.NotPlaced.size()));
    list(s.NotPlaced);
  }
  if (!s.Refused.empty()) {
    line("Entries refused", static_cast<int>(s.Refused.size()));
    list(s.Refused);
  }
  return text;
}

}  // namespace ws::neighbours
