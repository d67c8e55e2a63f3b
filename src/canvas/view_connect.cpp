// The connect gesture: drawing links from anchor to anchor under the edit tool.

#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPen>
#include <algorithm>

#include "canvas/device_item.h"
#include "canvas/item_tags.h"
#include "canvas/link_routing.h"
#include "canvas/scene.h"
#include "canvas/text_util.h"
#include "canvas/view_gestures.h"
#include "edit/editor.h"
#include "edit/link_rules.h"
#include "model/id.h"

namespace ws::canvas {
namespace {

const QColor kPreviewColor(120, 120, 120);
constexpr double kPreviewReach = 60;
// The centre of an 8 by 8 port ellipse, from its top-left corner.
const QPointF kPortCentre(4, 4);

// Whether the scene still draws this very anchor under the endpoint's ids.
bool anchorDrawn(const Scene& scene, const ConnectEndpoint& endpoint) {
  if (!endpoint.Anchor) return false;
  if (!endpoint.DeviceID.empty()) {
    const std::shared_ptr<DeviceItem> device = findOr(scene.Devices, endpoint.DeviceID);
    return device && findOr(device->Ports, endpoint.PortID) == endpoint.Anchor;
  }
  const std::shared_ptr<StackItem> stack = findOr(scene.Stacks, endpoint.StackID);
  if (!stack) return false;
  if (endpoint.Abstract) return stack->AbstractPort == endpoint.Anchor;
  const auto member = stack->MemberPorts.find(endpoint.MemberID);
  return member != stack->MemberPorts.end() &&
         findOr(member->second, endpoint.PortID) == endpoint.Anchor;
}

}  // namespace

void AddLinkBetween(const Scene& scene, edit::Editor& editor, const ConnectEndpoint& a,
                    const ConnectEndpoint& b) {
  if (!anchorDrawn(scene, a) || !anchorDrawn(scene, b)) return;
  const std::shared_ptr<ws::Diagram> d = editor.Diagram();
  if (!d) return;

  auto link = std::make_shared<ws::Link>();
  link->ID = NewID();
  const std::string nameA = a.Anchor->DisplayName();
  const std::string nameB = b.Anchor->DisplayName();
  if (!nameA.empty() && !nameB.empty()) link->Label = nameA + " -> " + nameB;
  if (!a.DeviceID.empty()) link->PortA = {a.DeviceID, a.PortID};
  if (!b.DeviceID.empty()) link->PortB = {b.DeviceID, b.PortID};
  if (!a.StackID.empty())
    link->StackA = ws::StackEndpoint{a.StackID, a.MemberID, a.PortID, a.Abstract};
  if (!b.StackID.empty())
    link->StackB = ws::StackEndpoint{b.StackID, b.MemberID, b.PortID, b.Abstract};
  // Two optical modules make a fiber link, a port channel at either end a logical one.
  link->Kind = edit::LinkKindForPorts(edit::EndPortKind(*d, link->PortA, link->StackA),
                                      edit::EndPortKind(*d, link->PortB, link->StackB));

  editor.Add("Add Link", {.Links = {link}});
}

PreviewPathItem::~PreviewPathItem() {
  if (owner_) owner_->previewGone();
}

ConnectGesture::~ConnectGesture() { dropPreview(); }

const QGraphicsPathItem* ConnectGesture::Preview() const { return preview_; }

std::optional<ConnectEndpoint> ConnectGesture::endpointAt(QGraphicsItem* item) const {
  const canvas::Scene* s = scene();
  if (!s || !item) return std::nullopt;
  const std::string type = itemType(item);
  if (type == kTypePort) {
    const auto [deviceID, portID] = portIDs(item);
    const std::shared_ptr<DeviceItem> device = findOr(s->Devices, deviceID);
    if (!device) return std::nullopt;
    std::shared_ptr<PortItem> port = findOr(device->Ports, portID);
    if (!port) return std::nullopt;
    return ConnectEndpoint{std::move(port), device->ID, portID, {}, {}, false};
  }
  if (type == kTypeStackPort) {
    const std::string stackID = itemID(item);
    const std::string memberID = itemMemberID(item);
    const std::string portID = itemPortID(item);
    const std::shared_ptr<StackItem> stack = findOr(s->Stacks, stackID);
    if (!stack) return std::nullopt;
    std::shared_ptr<StackPortItem> port = stack->memberPort(memberID, portID);
    if (!port) return std::nullopt;
    return ConnectEndpoint{std::move(port), {}, portID, stackID, memberID, false};
  }
  if (type == kTypeStackAbstract) {
    const std::string stackID = itemID(item);
    const std::shared_ptr<StackItem> stack = findOr(s->Stacks, stackID);
    if (!stack || !stack->AbstractPort) return std::nullopt;
    return ConnectEndpoint{stack->AbstractPort, {}, {}, stackID, {}, true};
  }
  return std::nullopt;
}

bool ConnectGesture::press(QMouseEvent* event) {
  const QPoint at = viewportPoint(event);
  // A link under the press is for the toolkit to select.
  if (itemType(itemAt(at, false)) == kTypeLink) return false;
  QGraphicsItem* hit = itemAt(at, true);
  if (!hit) {
    clear({});
    return false;
  }
  if (itemType(hit) == kTypeDevice) {
    // The device's ports appear so that a link can be started from one of them.
    activeDevice_ = itemID(hit);
    updateVisibility();
    return false;
  }
  std::optional<ConnectEndpoint> start = endpointAt(hit);
  if (!start) return false;
  if (start->Abstract) {
    activeDevice_.clear();
  } else if (!start->DeviceID.empty()) {
    activeDevice_ = start->DeviceID;
  }
  start_ = std::move(start);
  updateVisibility();
  showPreview(event);
  event->accept();
  return true;
}

bool ConnectGesture::EndIfStartGone() {
  if (!start_ || (scene() && anchorDrawn(*scene(), *start_))) return false;
  clear({});
  return true;
}

bool ConnectGesture::move(QMouseEvent* event) {
  if (!start_) return false;
  // The gesture goes on, but draws nothing more once its start is gone.
  if (EndIfStartGone()) return true;
  hover(scenePoint(event), itemUnder(event));
  updatePreview(event);
  return true;
}

bool ConnectGesture::hover(QPointF scenePoint, QGraphicsItem* hit) {
  const std::string type = itemType(hit);
  // Both a device body and one of its ports reveal that device's ports; key 1 is the device id.
  hoverDevice_ =
      type == kTypeDevice || type == kTypePort ? itemID(hit) : deviceWithinPortReach(scenePoint);
  return updateVisibility();
}

bool ConnectGesture::release(QMouseEvent* event) {
  if (!start_) return false;
  if (EndIfStartGone()) return true;
  const std::optional<ConnectEndpoint> end = endpointAt(itemUnder(event));
  std::string targetDevice;
  if (end) {
    targetDevice = end->DeviceID;
    if (scene() && editor()) AddLinkBetween(*scene(), *editor(), *start_, *end);
  }
  // The ports of the device the gesture ended on stay in view for the next link; after a miss,
  // those of the device it started from.
  const std::string keep =
      !targetDevice.empty() ? targetDevice : (start_ ? start_->DeviceID : std::string());
  clear(keep);
  return true;
}

void ConnectGesture::showPreview(QMouseEvent* event) {
  if (!preview_ && scene()) {
    auto* preview = new PreviewPathItem(this);
    QPen pen(kPreviewColor);
    pen.setStyle(Qt::DashLine);
    preview->setPen(pen);
    preview->setAcceptedMouseButtons(Qt::NoButton);
    scene()->QScene->addItem(preview);
    preview_ = preview;
  }
  updatePreview(event);
}

void ConnectGesture::updatePreview(QMouseEvent* event) {
  if (!preview_ || !start_ || !scene() || !anchorDrawn(*scene(), *start_)) return;
  const LinkEndpoint& anchor = *start_->Anchor;
  QGraphicsEllipseItem* ellipse = anchor.EllipseItem();
  if (!ellipse) return;
  const QPointF start = ellipse->scenePos() + kPortCentre;
  const QPointF end = scenePoint(event);
  QPainterPath path(start);
  path.cubicTo(controlPoint(start, anchor.SideValue(), kPreviewReach),
               controlPoint(end, "right", kPreviewReach), end);
  preview_->setPath(path);
}

void ConnectGesture::dropPreview() {
  if (!preview_) return;
  PreviewPathItem* preview = preview_;
  preview->release();
  preview_ = nullptr;
  delete preview;  // leaves the scene on the way
}

void ConnectGesture::previewGone() {
  preview_ = nullptr;
  start_.reset();
}

void ConnectGesture::clear(const std::string& deviceID) {
  dropPreview();
  hoverDevice_.clear();
  start_.reset();
  activeDevice_ = tool() == ToolEdit && !deviceID.empty() ? deviceID : std::string();
  updateVisibility();
}

std::string ConnectGesture::deviceWithinPortReach(QPointF scenePoint) const {
  if (!scene()) return {};
  // Ports sit on the box's edges and stick out of it by less than their size; a hidden port is
  // not hit, yet the pointer that heads for where it will appear must reveal it. The scene's
  // index finds the boxes that near, topmost first.
  constexpr double kReach = kPortSize + 6;
  const QRectF near(scenePoint - QPointF(kReach, kReach), QSizeF(2 * kReach, 2 * kReach));
  for (QGraphicsItem* item : scene()->QScene->items(near))
    if (qgraphicsitem_cast<DeviceBoxItem*>(item)) return itemID(item);
  return {};
}

bool ConnectGesture::updateVisibility() {
  if (!scene()) return false;
  // Only the devices that come into view or leave it are touched: this runs on every move of
  // the pointer, over diagrams of thousands of devices.
  std::set<std::string> forced;
  for (const std::string* id : {&activeDevice_, &hoverDevice_})
    if (!id->empty()) forced.insert(*id);
  std::set<std::string> touched = forced;
  touched.insert(forced_.begin(), forced_.end());
  bool changed = false;
  for (const std::string& id : touched) {
    const std::shared_ptr<DeviceItem> device = findOr(scene()->Devices, id);
    if (!device) continue;
    const bool show = forced.contains(id);
    if (device->ForceShow == show) continue;
    device->ForceShow = show;
    device->UpdatePortVisibility();
    changed = true;
  }
  forced_ = std::move(forced);
  return changed;
}

}  // namespace ws::canvas
