// Port channels on the scene: a logical link is drawn in place of the physical links it
// bundles, which stay hidden unless a logical link that bundles them is hovered.

#include <algorithm>
#include <functional>

#include "canvas/scene.h"
#include "canvas/text_util.h"
#include "model/text.h"

namespace ws::canvas {
namespace {

// A channel port names at most this many member ports; later entries are ignored.
constexpr size_t kMaxChannelMembers = 16;

bool contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// The two channel ports of a logical link with the member ports each lists.
struct ChannelEnds {
  const std::string& deviceA;
  const std::string& deviceB;
  std::vector<std::string> sideA, sideB;

  bool empty() const { return sideA.empty() || sideB.empty(); }

  // Whether a link joins a member port of one end to a member port of the other.
  bool bundles(const ws::Link& link) const {
    if (isLogicalKind(link.Kind)) return false;
    const ws::PortRef& a = link.PortA;
    const ws::PortRef& b = link.PortB;
    if (a.DeviceID.empty() || a.PortID.empty() || b.DeviceID.empty() || b.PortID.empty())
      return false;
    if (a.DeviceID == deviceA && b.DeviceID == deviceB)
      return contains(sideA, a.PortID) && contains(sideB, b.PortID);
    if (a.DeviceID == deviceB && b.DeviceID == deviceA)
      return contains(sideB, a.PortID) && contains(sideA, b.PortID);
    return false;
  }
};

using PortKey = std::pair<std::string_view, std::string_view>;  // device id, port id

struct PortKeyHash {
  size_t operator()(const PortKey& key) const {
    const std::hash<std::string_view> hash;
    return hash(key.first) * 31 + hash(key.second);
  }
};

}  // namespace

struct Scene::ChannelIndex {
  // Every link record under each of its two ends; views into the records, which outlive this.
  std::unordered_map<PortKey, std::vector<const ws::Link*>, PortKeyHash> linksAtPort;
  // The member list found for each pair of channel ports.
  std::unordered_map<std::string, std::shared_ptr<const MemberLinks>> channels;

  explicit ChannelIndex(const RecordMap<ws::Link>& links) {
    for (const auto& [id, link] : links) {
      if (!link) continue;
      linksAtPort[{link->PortA.DeviceID, link->PortA.PortID}].push_back(link.get());
      if (link->PortB.DeviceID != link->PortA.DeviceID || link->PortB.PortID != link->PortA.PortID)
        linksAtPort[{link->PortB.DeviceID, link->PortB.PortID}].push_back(link.get());
    }
  }

  // The same answer as a walk over every record, from the links at side A's member ports only:
  // every member has one end there.
  std::vector<std::string> memberLinks(const ChannelEnds& ends) const {
    std::vector<const ws::Link*> found;
    for (const std::string& port : ends.sideA) {
      const auto at = linksAtPort.find({ends.deviceA, port});
      if (at == linksAtPort.end()) continue;
      for (const ws::Link* link : at->second)
        if (ends.bundles(*link)) found.push_back(link);
    }
    std::sort(found.begin(), found.end(),
              [](const ws::Link* a, const ws::Link* b) { return a->ID < b->ID; });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::vector<std::string> ids;
    ids.reserve(found.size());
    for (const ws::Link* link : found) ids.push_back(link->ID);
    return ids;
  }
};

std::vector<std::string> Scene::portChannelMembers(const std::string& deviceID,
                                                   const std::string& portID) const {
  if (!Diagram || !Diagram->Devices) return {};
  const auto device = Diagram->Devices->find(deviceID);
  if (device == Diagram->Devices->end() || !device->second || !device->second->Ports) return {};
  const auto port = device->second->Ports->find(portID);
  if (port == device->second->Ports->end() || !port->second) return {};

  const std::vector<std::string>& listed = port->second->ChannelMembers;
  std::vector<std::string> members;
  for (size_t i = 0; i < listed.size() && i < kMaxChannelMembers; ++i) {
    std::string member(TrimSpace(listed[i]));
    if (!member.empty() && !contains(members, member)) members.push_back(std::move(member));
  }
  return members;
}

std::vector<std::string> Scene::logicalMemberLinks(const ws::Link& logicalLink) const {
  const ChannelEnds ends{logicalLink.PortA.DeviceID, logicalLink.PortB.DeviceID,
                         portChannelMembers(logicalLink.PortA.DeviceID, logicalLink.PortA.PortID),
                         portChannelMembers(logicalLink.PortB.DeviceID, logicalLink.PortB.PortID)};
  if (ends.empty() || !Diagram || !Diagram->Links) return {};
  std::vector<std::string> members;
  for (const auto& [id, link] : *Diagram->Links)
    if (link && ends.bundles(*link)) members.push_back(link->ID);
  return members;
}

std::shared_ptr<const Scene::MemberLinks> Scene::channelMemberLinks(const ws::Link& logicalLink) {
  const auto entries = [this](const std::vector<std::string>& ids) {
    auto list = std::make_shared<MemberLinks>();
    list->reserve(ids.size());
    for (const std::string& id : ids) list->push_back(&*memberToLogical.try_emplace(id).first);
    return list;
  };
  if (!bulkAdding_ || !Diagram || !Diagram->Links) return entries(logicalMemberLinks(logicalLink));

  if (!bulkChannels_) bulkChannels_ = std::make_shared<ChannelIndex>(*Diagram->Links);
  const ws::PortRef& a = logicalLink.PortA;
  const ws::PortRef& b = logicalLink.PortB;
  std::string key = a.DeviceID;
  for (const std::string* part : {&a.PortID, &b.DeviceID, &b.PortID}) {
    key += '\0';
    key += *part;
  }
  std::shared_ptr<const MemberLinks>& known = bulkChannels_->channels[key];
  if (!known) {
    const ChannelEnds ends{a.DeviceID, b.DeviceID, portChannelMembers(a.DeviceID, a.PortID),
                           portChannelMembers(b.DeviceID, b.PortID)};
    known = entries(ends.empty() ? std::vector<std::string>() : bulkChannels_->memberLinks(ends));
  }
  return known;
}

void Scene::registerLogicalLink(const ws::Link& logicalLink) {
  // Registered twice, it would count twice.
  if (logicalMembers.contains(logicalLink.ID)) unregisterLogicalLinkID(logicalLink.ID);
  std::shared_ptr<const MemberLinks> members = channelMemberLinks(logicalLink);
  if (members->empty()) return;
  logicalMembers[logicalLink.ID] = members;
  for (MemberLink* member : *members) {
    // Only the first channel to bundle a link hides it; the others change nothing it shows.
    if (++member->second.owners == 1) showMemberLink(member->first, member->second);
  }
}

void Scene::unregisterLogicalLinkID(const std::string& logicalLinkID) {
  // Member lists found during a bulk add may point at entries that go now.
  if (bulkChannels_) bulkChannels_->channels.clear();
  const auto found = logicalMembers.find(logicalLinkID);
  const auto hover = logicalHover.find(logicalLinkID);
  const bool wasHovered = hover != logicalHover.end() && hover->second;
  if (found != logicalMembers.end()) {
    for (MemberLink* member : *found->second) {
      ChannelMembership& membership = member->second;
      --membership.owners;
      if (wasHovered) --membership.hovered;
      // Shown unless another channel still bundles it, and no hovered one does.
      if (membership.owners > 0) {
        showMemberLink(member->first, membership);
      } else {
        // No channel bundles it any more: shown, and forgotten.
        const std::string id = member->first;
        showMemberLink(id, ChannelMembership());
        memberToLogical.erase(id);
      }
    }
  }
  logicalHover.erase(logicalLinkID);
  logicalMembers.erase(logicalLinkID);
}

void Scene::showMemberLink(const std::string& linkID, const ChannelMembership& membership) {
  const auto item = Links.find(linkID);
  if (item == Links.end()) return;
  item->second->Path->setVisible(membership.owners <= 0 || membership.hovered > 0);
}

void Scene::updateMemberLinkVisibility(const std::string& linkID) {
  const auto membership = memberToLogical.find(linkID);
  showMemberLink(linkID,
                 membership == memberToLogical.end() ? ChannelMembership() : membership->second);
}

void Scene::SetLogicalLinkHover(const std::string& logicalLinkID, bool hovered) {
  const auto members = logicalMembers.find(logicalLinkID);
  if (members == logicalMembers.end()) return;
  const auto recorded = logicalHover.find(logicalLinkID);
  const bool was = recorded != logicalHover.end() && recorded->second;
  if (was == hovered) return;
  logicalHover[logicalLinkID] = hovered;
  for (MemberLink* member : *members->second) {
    ChannelMembership& membership = member->second;
    membership.hovered += hovered ? 1 : -1;
    // Only the first hovered channel shows a member and only the last one hides it again.
    if (membership.hovered == (hovered ? 1 : 0)) showMemberLink(member->first, membership);
  }
}

}  // namespace ws::canvas
