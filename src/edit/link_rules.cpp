#include "edit/link_rules.h"

#include "model/text.h"

namespace ws::edit {
namespace {

std::shared_ptr<ws::Port> findPort(const ws::Diagram& d, const std::string& deviceID,
                                   const std::string& portID) {
  const std::shared_ptr<ws::Device> device = FindRecord(d.Devices, deviceID);
  return device ? FindRecord(device->Ports, portID) : nullptr;
}

bool endDrawable(const ws::Diagram& d, const ws::PortRef& port,
                 const std::optional<ws::StackEndpoint>& stack) {
  if (stack) {
    const std::shared_ptr<ws::Stack> record = FindRecord(d.Stacks, stack->StackID);
    if (!record) return false;
    if (stack->Abstract) return true;
    if (!record->Members) return false;
    for (const ws::StackMember& member : *record->Members)
      if (member.ID == stack->MemberID)
        return findPort(d, member.DeviceID, stack->PortID) != nullptr;
    return false;
  }
  if (port.DeviceID.empty() || port.PortID.empty()) return false;
  return findPort(d, port.DeviceID, port.PortID) != nullptr;
}

}  // namespace

bool LinkEndsOnDevice(const ws::Link& link, const std::string& deviceID) {
  return (!link.StackA && link.PortA.DeviceID == deviceID) ||
         (!link.StackB && link.PortB.DeviceID == deviceID);
}

std::string EndpointLabel(const ws::Diagram& d, const ws::PortRef& end,
                          const std::optional<ws::StackEndpoint>& stack) {
  if (stack) {
    const std::shared_ptr<ws::Stack> record = FindRecord(d.Stacks, stack->StackID);
    if (record && record->Ports) {
      for (const ws::StackPort& port : *record->Ports)
        if (port.ID == stack->PortID) return port.Name.empty() ? port.ID : port.Name;
    }
    return stack->PortID;
  }
  if (end.DeviceID.empty() || end.PortID.empty()) return {};
  const std::shared_ptr<ws::Port> port = findPort(d, end.DeviceID, end.PortID);
  if (!port) return end.PortID;
  if (!port->Name.empty()) return port->Name;
  if (!port->ID.empty()) return port->ID;
  return end.PortID;
}

bool LinkDrawable(const ws::Diagram& d, const ws::Link& link) {
  return endDrawable(d, link.PortA, link.StackA) && endDrawable(d, link.PortB, link.StackB);
}

std::string DefaultLinkLabel(const ws::Diagram& d, const ws::Link& link) {
  if (!link.Label.empty() || !LinkDrawable(d, link)) return {};
  const std::string a = EndpointLabel(d, link.PortA, link.StackA);
  const std::string b = EndpointLabel(d, link.PortB, link.StackB);
  if (a.empty() || b.empty()) return {};
  return a + " -> " + b;
}

void FillLinkLabels(ws::Diagram& d) {
  if (!d.Links) return;
  for (const auto& [id, link] : *d.Links)
    if (link && link->Label.empty()) link->Label = DefaultLinkLabel(d, *link);
}

std::shared_ptr<ws::Port> EndPort(const ws::Diagram& d, const ws::PortRef& end,
                                  const std::optional<ws::StackEndpoint>& stack) {
  if (!stack) return findPort(d, end.DeviceID, end.PortID);
  if (stack->Abstract) return nullptr;
  const std::shared_ptr<ws::Stack> record = FindRecord(d.Stacks, stack->StackID);
  if (!record || !record->Members) return nullptr;
  for (const ws::StackMember& member : *record->Members)
    if (member.ID == stack->MemberID) return findPort(d, member.DeviceID, stack->PortID);
  return nullptr;
}

std::string EndPortKind(const ws::Diagram& d, const ws::PortRef& end,
                        const std::optional<ws::StackEndpoint>& stack) {
  const std::shared_ptr<ws::Port> port = EndPort(d, end, stack);
  return port ? port->Kind.str() : std::string();
}

bool IsLogicalPortKind(std::string_view kind) {
  const std::string k = AsciiLower(TrimSpace(kind));
  return k == "lag" || k == "logical" || k == "portchannel" || k == "port-channel";
}

bool IsOpticalPortKind(std::string_view kind) {
  const std::string k = AsciiLower(TrimSpace(kind));
  return k.starts_with("sfp") || k.starts_with("qsfp");
}

std::string LinkKindForPorts(std::string_view kindA, std::string_view kindB) {
  if (IsLogicalPortKind(kindA) || IsLogicalPortKind(kindB)) return "logical";
  if (IsOpticalPortKind(kindA) && IsOpticalPortKind(kindB)) return "fiber";
  return "copper";
}

bool PortMediaDiffer(std::string_view kindA, std::string_view kindB) {
  if (TrimSpace(kindA).empty() || TrimSpace(kindB).empty()) return false;
  if (IsLogicalPortKind(kindA) || IsLogicalPortKind(kindB)) return false;
  return IsOpticalPortKind(kindA) != IsOpticalPortKind(kindB);
}

}  // namespace ws::edit
