// The connect tool: drawing links from anchor to anchor under the edit tool.

#include <QMouseEvent>
#include <QPainterPath>
#include <QPen>
#include <algorithm>

#include "canvas/device_item.h"
#include "canvas/item_tags.h"
#include "canvas/link_routing.h"
#include "canvas/scene.h"
#include "canvas/text_util.h"
#include "canvas/view.h"
#include "edit/editor.h"
#include "model/id.h"

namespace ws::canvas {
namespace {

const QColor kPreviewColor(120, 120, 120);
constexpr double kPreviewReach = 60;
// The centre of an 8 by 8 port ellipse, from its top-left corner.
const QPointF kPortCentre(4, 4);

}  // namespace

PreviewPathItem::~PreviewPathItem() {
  if (!owner_) return;
  owner_->previewPath = nullptr;
  owner_->connectEndpoint.reset();
}

bool isLogicalPortKind(std::string_view kind) {
  const std::string k = normalizedKind(kind);
  return k == "lag" || k == "logical" || k == "portchannel" || k == "port-channel";
}

// The anchor a tagged item stands for; none for anything that is not an anchor or whose scene
// item is gone.
std::optional<connectEndpoint> View::endpointAt(QGraphicsItem* item) const {
  if (!Scene || !item) return std::nullopt;
  const std::string type = itemType(item);
  if (type == kTypePort) {
    const auto [deviceID, portID] = portIDs(item);
    const std::shared_ptr<DeviceItem> device = findOr(Scene->Devices, deviceID);
    if (!device) return std::nullopt;
    std::shared_ptr<PortItem> port = findOr(device->Ports, portID);
    if (!port) return std::nullopt;
    return canvas::connectEndpoint{std::move(port), device->ID, portID, {}, {}, false};
  }
  if (type == kTypeStackPort) {
    const std::string stackID = itemID(item);
    const std::string memberID = itemMemberID(item);
    const std::string portID = itemPortID(item);
    const std::shared_ptr<StackItem> stack = findOr(Scene->Stacks, stackID);
    if (!stack) return std::nullopt;
    std::shared_ptr<StackPortItem> port = stack->memberPort(memberID, portID);
    if (!port) return std::nullopt;
    return canvas::connectEndpoint{std::move(port), {}, portID, stackID, memberID, false};
  }
  if (type == kTypeStackAbstract) {
    const std::string stackID = itemID(item);
    const std::shared_ptr<StackItem> stack = findOr(Scene->Stacks, stackID);
    if (!stack || !stack->AbstractPort) return std::nullopt;
    return canvas::connectEndpoint{stack->AbstractPort, {}, {}, stackID, {}, true};
  }
  return std::nullopt;
}

bool View::handleConnectPress(QMouseEvent* event) {
  const QPoint at = viewportPoint(event);
  // A link under the press is for the toolkit to select.
  if (itemType(itemAtPosWithFilter(at, false)) == kTypeLink) return false;
  QGraphicsItem* hit = itemAtPosWithFilter(at, true);
  if (!hit) {
    clearConnectState({});
    return false;
  }
  const std::string type = itemType(hit);
  if (type == kTypeDevice) {
    // The device's ports appear so that a link can be started from one of them.
    activeDevice = itemID(hit);
    updateConnectVisibility();
    return false;
  }
  std::optional<canvas::connectEndpoint> start = endpointAt(hit);
  if (!start) return false;
  if (start->Abstract) {
    activeDevice.clear();
  } else if (!start->DeviceID.empty()) {
    activeDevice = start->DeviceID;
  }
  std::shared_ptr<LinkEndpoint> anchor = start->Anchor;
  connectEndpoint = std::move(start);
  updateConnectVisibility();
  startPreview(anchor, event);
  return true;
}

bool View::anchorDrawn(const canvas::connectEndpoint& endpoint) const {
  if (!Scene || !endpoint.Anchor) return false;
  if (!endpoint.DeviceID.empty()) {
    const std::shared_ptr<DeviceItem> device = findOr(Scene->Devices, endpoint.DeviceID);
    return device && findOr(device->Ports, endpoint.PortID) == endpoint.Anchor;
  }
  const std::shared_ptr<StackItem> stack = findOr(Scene->Stacks, endpoint.StackID);
  if (!stack) return false;
  if (endpoint.Abstract) return stack->AbstractPort == endpoint.Anchor;
  const auto member = stack->MemberPorts.find(endpoint.MemberID);
  return member != stack->MemberPorts.end() &&
         findOr(member->second, endpoint.PortID) == endpoint.Anchor;
}

bool View::endConnectionIfStartGone() {
  if (!connectEndpoint || anchorDrawn(*connectEndpoint)) return false;
  clearConnectState({});
  return true;
}

bool View::handleConnectMove(QMouseEvent* event) {
  if (!connectEndpoint) return false;
  // The gesture goes on, but draws nothing more once its start is gone.
  if (endConnectionIfStartGone()) return true;
  QGraphicsItem* hit = itemAtEvent(event);
  const std::string type = itemType(hit);
  // Both a device body and one of its ports reveal that device's ports; key 1 is the device id.
  hoverDevice = type == kTypeDevice || type == kTypePort
                    ? itemID(hit)
                    : deviceWithinPortReach(mapToScene(viewportPoint(event)));
  updateConnectVisibility();
  updatePreview(event);
  return true;
}

bool View::handleConnectRelease(QMouseEvent* event) {
  if (!connectEndpoint) return false;
  if (endConnectionIfStartGone()) return true;
  const std::optional<canvas::connectEndpoint> end = endpointAt(itemAtEvent(event));
  std::string targetDevice;
  if (end) {
    targetDevice = end->DeviceID;
    createLinkFromEndpoints(connectEndpoint, end);
  }
  // The ports of the device the gesture ended on stay in view for the next link; after a miss,
  // those of the device it started from.
  const std::string keep = !targetDevice.empty()
                               ? targetDevice
                               : (connectEndpoint ? connectEndpoint->DeviceID : std::string());
  clearConnectState(keep);
  return true;
}

// The anchor is connectEndpoint's, which every update reads afresh.
void View::startPreview(const std::shared_ptr<LinkEndpoint>& /*anchor*/, QMouseEvent* event) {
  if (!previewPath && Scene) {
    auto* preview = new PreviewPathItem(this);
    QPen pen(kPreviewColor);
    pen.setStyle(Qt::DashLine);
    preview->setPen(pen);
    preview->setAcceptedMouseButtons(Qt::NoButton);
    Scene->QScene->addItem(preview);
    previewPath = preview;
  }
  updatePreview(event);
}

void View::updatePreview(QMouseEvent* event) {
  if (!previewPath || !connectEndpoint || !anchorDrawn(*connectEndpoint)) return;
  const LinkEndpoint& anchor = *connectEndpoint->Anchor;
  QGraphicsEllipseItem* ellipse = anchor.EllipseItem();
  if (!ellipse) return;
  const QPointF start = ellipse->scenePos() + kPortCentre;
  const QPointF end = mapToScene(viewportPoint(event));
  QPainterPath path(start);
  path.cubicTo(controlPoint(start, anchor.SideValue(), kPreviewReach),
               controlPoint(end, "right", kPreviewReach), end);
  previewPath->setPath(path);
}

void View::dropPreview() {
  if (!previewPath) return;
  PreviewPathItem* preview = previewPath;
  preview->release();
  previewPath = nullptr;
  delete preview;  // leaves the scene on the way
}

void View::clearConnectState(const std::string& deviceID) {
  dropPreview();
  hoverDevice.clear();
  connectEndpoint.reset();
  activeDevice = Tool == ToolEdit && !deviceID.empty() ? deviceID : std::string();
  updateConnectVisibility();
}

std::string View::deviceWithinPortReach(QPointF scenePoint) const {
  if (!Scene) return {};
  // Ports sit on the box's edges and stick out of it by less than their size; a hidden port is
  // not hit, yet the pointer that heads for where it will appear must reveal it. The scene's
  // index finds the boxes that near, topmost first.
  constexpr double kReach = kPortSize + 6;
  const QRectF near(scenePoint - QPointF(kReach, kReach), QSizeF(2 * kReach, 2 * kReach));
  for (QGraphicsItem* item : Scene->QScene->items(near))
    if (qgraphicsitem_cast<DeviceBoxItem*>(item)) return itemID(item);
  return {};
}

void View::updateConnectVisibility() {
  if (!Scene) return;
  for (const auto& [id, device] : Scene->Devices) {
    device->ForceShow = id == activeDevice || id == hoverDevice;
    device->UpdatePortVisibility();
  }
}

std::string View::portKindForEndpoint(const canvas::connectEndpoint& endpoint) const {
  const std::shared_ptr<ws::Diagram> d = diagram();
  if (!d || !d->Devices) return {};
  const auto kindOf = [&](const std::string& deviceID, const std::string& portID) {
    const std::shared_ptr<ws::Device> device = findOr(*d->Devices, deviceID);
    if (!device || !device->Ports) return std::string();
    const std::shared_ptr<ws::Port> port = findOr(*device->Ports, portID);
    return port ? port->Kind : std::string();
  };
  if (!endpoint.DeviceID.empty()) return kindOf(endpoint.DeviceID, endpoint.PortID);
  if (endpoint.StackID.empty() || endpoint.MemberID.empty() || endpoint.PortID.empty()) return {};
  if (!d->Stacks) return {};
  const std::shared_ptr<ws::Stack> stack = findOr(*d->Stacks, endpoint.StackID);
  if (!stack || !stack->Members) return {};
  const auto member =
      std::find_if(stack->Members->begin(), stack->Members->end(),
                   [&](const ws::StackMember& m) { return m.ID == endpoint.MemberID; });
  if (member == stack->Members->end()) return {};
  return kindOf(member->DeviceID, endpoint.PortID);
}

void View::createLinkFromEndpoints(const std::optional<canvas::connectEndpoint>& a,
                                   const std::optional<canvas::connectEndpoint>& b) {
  // A link whose ends are not both drawn could never be seen or deleted.
  if (!a || !b || !anchorDrawn(*a) || !anchorDrawn(*b)) return;
  const std::shared_ptr<ws::Diagram> d = diagram();
  if (!d || !Editor) return;

  auto link = std::make_shared<ws::Link>();
  link->ID = NewID();
  const bool logical =
      isLogicalPortKind(portKindForEndpoint(*a)) || isLogicalPortKind(portKindForEndpoint(*b));
  link->Kind = logical ? "logical" : "copper";
  const std::string nameA = a->Anchor->DisplayName();
  const std::string nameB = b->Anchor->DisplayName();
  if (!nameA.empty() && !nameB.empty()) link->Label = nameA + " -> " + nameB;
  if (!a->DeviceID.empty()) link->PortA = {a->DeviceID, a->PortID};
  if (!b->DeviceID.empty()) link->PortB = {b->DeviceID, b->PortID};
  if (!a->StackID.empty())
    link->StackA = ws::StackEndpoint{a->StackID, a->MemberID, a->PortID, a->Abstract};
  if (!b->StackID.empty())
    link->StackB = ws::StackEndpoint{b->StackID, b->MemberID, b->PortID, b->Abstract};

  Editor->Add("Add Link", {.Links = {link}});
}

}  // namespace ws::canvas
