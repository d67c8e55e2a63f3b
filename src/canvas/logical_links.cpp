// Port channels on the scene: a logical link is drawn in place of the physical links it
// bundles, which stay hidden unless a logical link that bundles them is hovered.

#include <algorithm>

#include "canvas/scene.h"
#include "canvas/text_util.h"

namespace ws::canvas {
namespace {

// A channel port names at most this many member ports; later entries are ignored.
constexpr size_t kMaxChannelMembers = 16;

bool contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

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
    std::string member(trimSpace(listed[i]));
    if (!member.empty() && !contains(members, member)) members.push_back(std::move(member));
  }
  return members;
}

std::vector<std::string> Scene::logicalMemberLinks(const ws::Link& logicalLink) const {
  const std::vector<std::string> sideA =
      portChannelMembers(logicalLink.PortA.DeviceID, logicalLink.PortA.PortID);
  const std::vector<std::string> sideB =
      portChannelMembers(logicalLink.PortB.DeviceID, logicalLink.PortB.PortID);
  if (sideA.empty() || sideB.empty() || !Diagram || !Diagram->Links) return {};

  const std::string& deviceA = logicalLink.PortA.DeviceID;
  const std::string& deviceB = logicalLink.PortB.DeviceID;
  std::vector<std::string> members;
  for (const auto& [id, link] : *Diagram->Links) {
    if (!link || isLogicalKind(link->Kind)) continue;
    const ws::PortRef& a = link->PortA;
    const ws::PortRef& b = link->PortB;
    if (a.DeviceID.empty() || a.PortID.empty() || b.DeviceID.empty() || b.PortID.empty()) continue;
    bool member = false;
    if (a.DeviceID == deviceA && b.DeviceID == deviceB) {
      member = contains(sideA, a.PortID) && contains(sideB, b.PortID);
    } else if (a.DeviceID == deviceB && b.DeviceID == deviceA) {
      member = contains(sideB, a.PortID) && contains(sideA, b.PortID);
    }
    if (member) members.push_back(link->ID);
  }
  return members;
}

void Scene::registerLogicalLink(const ws::Link& logicalLink) {
  std::vector<std::string> members = logicalMemberLinks(logicalLink);
  if (members.empty()) return;
  logicalMembers[logicalLink.ID] = members;
  const auto hover = logicalHover.find(logicalLink.ID);
  const bool hovered = hover != logicalHover.end() && hover->second;
  for (const std::string& member : members) {
    if (memberToLogical[member].insert(logicalLink.ID).second && hovered) countHover(member, 1);
    updateMemberLinkVisibility(member);
  }
}

void Scene::unregisterLogicalLink(const ws::Link& logicalLink) {
  unregisterLogicalLinkID(logicalLink.ID);
}

void Scene::unregisterLogicalLinkID(const std::string& logicalLinkID) {
  const auto found = logicalMembers.find(logicalLinkID);
  const auto hover = logicalHover.find(logicalLinkID);
  const bool wasHovered = hover != logicalHover.end() && hover->second;
  if (found != logicalMembers.end()) {
    for (const std::string& member : found->second) {
      const auto owners = memberToLogical.find(member);
      if (owners != memberToLogical.end() && owners->second.erase(logicalLinkID) != 0 &&
          wasHovered) {
        countHover(member, -1);
      }
      if (owners != memberToLogical.end() && owners->second.empty()) memberToLogical.erase(owners);
      updateMemberLinkVisibility(member);
    }
  }
  logicalHover.erase(logicalLinkID);
  logicalMembers.erase(logicalLinkID);
}

void Scene::updateMemberLinkVisibility(const std::string& linkID) {
  const auto item = Links.find(linkID);
  if (item == Links.end()) return;
  const auto owners = memberToLogical.find(linkID);
  bool visible = true;
  if (owners != memberToLogical.end() && !owners->second.empty()) {
    const auto hovered = hoveredOwners.find(linkID);
    visible = hovered != hoveredOwners.end() && hovered->second > 0;
  }
  item->second->Path->setVisible(visible);
}

void Scene::SetLogicalLinkHover(const std::string& logicalLinkID, bool hovered) {
  const auto members = logicalMembers.find(logicalLinkID);
  if (members == logicalMembers.end()) return;
  const auto recorded = logicalHover.find(logicalLinkID);
  const bool was = recorded != logicalHover.end() && recorded->second;
  if (was == hovered) return;
  logicalHover[logicalLinkID] = hovered;
  for (const std::string& member : members->second) {
    countHover(member, hovered ? 1 : -1);
    updateMemberLinkVisibility(member);
  }
}

void Scene::countHover(const std::string& memberLinkID, int change) {
  int& count = hoveredOwners[memberLinkID];
  count += change;
  if (count <= 0) hoveredOwners.erase(memberLinkID);
}

}  // namespace ws::canvas
