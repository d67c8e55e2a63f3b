#include "canvas/stack_item.h"

#include <QBrush>
#include <QPainterPath>
#include <algorithm>

#include "canvas/item_tags.h"
#include "canvas/port_layout.h"
#include "canvas/text_util.h"
#include "model/id.h"

namespace ws::canvas {
namespace {

const QColor kStackBrush(235, 235, 240);
const QColor kStackPen(80, 80, 90);
const QColor kTitleText(20, 20, 20);
const QColor kBandBrush(250, 250, 252);
const QColor kBandPen(120, 120, 130);
const QColor kMemberLabelText(30, 30, 30);
const QColor kStackLinkLabelText(40, 40, 40);
const QColor kStackPortBrush(60, 140, 220);
const QColor kStackPortPen(30, 70, 130);
const QColor kAnchorBrush(120, 120, 120);
const QColor kAnchorPen(80, 80, 80);
const QColor kUnreadableStackColor(120, 120, 120);

constexpr double kTitleSpace = 24;
constexpr double kBottomSpace = 4;
constexpr double kBandInset = 6;
constexpr double kStackPortSize = 7;
constexpr double kAnchorSize = 9;
constexpr std::string_view kStackLinkFallback = "#777777";

QGraphicsTextItem* newText(const std::string& text, QColor color, QPointF pos,
                           QGraphicsItem* parent) {
  auto* item = new QGraphicsTextItem(QString::fromStdString(text), parent);
  item->setDefaultTextColor(color);
  item->setPos(pos);
  return item;
}

std::string memberLabel(const ws::StackMember& member, const ws::Device* device) {
  if (device && !device->Hostname.empty()) return device->Hostname;
  if (member.MemberNo >= 1) {
    std::string label = "Member ";  // appended: GCC 12 misreports "text" + std::to_string(n)
    label += std::to_string(member.MemberNo);
    return label;
  }
  return "Member";
}

const ws::Device* findDevice(const RecordMap<ws::Device>* devices, const std::string& id) {
  if (!devices) return nullptr;
  const auto found = devices->find(id);
  return found == devices->end() ? nullptr : found->second.get();
}

// Where stack links meet a band: just inside its right edge, halfway down.
QPointF stackLinkEnd(const QGraphicsRectItem* band, double memberHeight) {
  const QRectF r = band->rect();
  return {r.left() + r.width() - kBandInset, r.top() + memberHeight / 2};
}

// Without links of its own, a stack is drawn as a chain in member order. The chain is only
// drawn; the record keeps its empty link list.
std::vector<ws::StackLink> linksToDraw(const ws::Stack& stack,
                                       const std::vector<const ws::StackMember*>& ordered) {
  if (stack.Links && !stack.Links->empty()) return *stack.Links;
  std::vector<ws::StackLink> chain;
  for (size_t i = 1; i < ordered.size(); ++i)
    chain.push_back({NewID(), ordered[i - 1]->ID, ordered[i]->ID, "stack", ""});
  return chain;
}

std::vector<const ws::StackMember*> membersInOrder(const ws::Stack& stack) {
  std::vector<const ws::StackMember*> ordered;
  if (stack.Members)
    for (const ws::StackMember& member : *stack.Members) ordered.push_back(&member);
  std::stable_sort(
      ordered.begin(), ordered.end(),
      [](const ws::StackMember* a, const ws::StackMember* b) { return a->PosIndex < b->PosIndex; });
  return ordered;
}

}  // namespace

std::string StackPortItem::DisplayName() const {
  if (!Name.empty()) return Name;
  if (!PortID.empty()) return PortID;
  return "Stack";
}

double stackHeight(size_t memberCount, double memberHeight, double memberSpacing) {
  const double n = static_cast<double>(memberCount);
  return memberHeight * n + memberSpacing * std::max(n - 1, 0.0) + kTitleSpace + kBottomSpace;
}

std::shared_ptr<StackItem> NewStackItem(const ws::Stack& stack,
                                        const RecordMap<ws::Device>* devices,
                                        const Maybe<StringMap>& stackLinkColors) {
  auto item = std::make_shared<StackItem>();
  item->ID = stack.ID;
  item->LinkColors = stackLinkColors;
  const size_t members = stack.Members ? stack.Members->size() : 0;

  item->Rect = new MovableRectItem(0, 0, item->Width,
                                   stackHeight(members, item->MemberHeight, item->MemberSpacing));
  item->Rect->setFlag(QGraphicsItem::ItemIsMovable);
  item->Rect->setFlag(QGraphicsItem::ItemIsSelectable);
  item->Rect->setFlag(QGraphicsItem::ItemSendsGeometryChanges);
  item->Rect->setBrush(kStackBrush);
  item->Rect->setPen(QPen(kStackPen));
  setTags(item->Rect, kTypeStack, stack.ID);
  item->Rect->setPos(stack.PosX, stack.PosY);

  // Children stack in creation order: bands, then the stack links above them, then the anchor.
  item->Title = newText(stack.Name, kTitleText, {6, 4}, item->Rect);
  item->buildMembers(stack, devices);
  item->buildStackLinks(stack);
  item->buildAbstractAnchor();
  return item;
}

void StackItem::buildMembers(const ws::Stack& stack, const RecordMap<ws::Device>* devices) {
  double top = kTitleSpace;
  for (const ws::StackMember* member : membersInOrder(stack)) {
    const ws::Device* device = findDevice(devices, member->DeviceID);

    auto* band = new QGraphicsRectItem(kBandInset, top, Width - 2 * kBandInset, MemberHeight, Rect);
    band->setBrush(kBandBrush);
    band->setPen(QPen(kBandPen));
    auto* label = newText(memberLabel(*member, device), kMemberLabelText, {10, top + 2}, Rect);
    MemberRects.push_back(band);
    MemberLabels.push_back(label);
    MemberRectsByID[member->ID] = band;

    StackPortMap ports;
    if (device && device->Ports) {
      for (const auto& [key, port] : *device->Ports) {
        if (port)
          ports[key] = newPortItem(ID, member->ID, key, port->Name, port->Side, port->Order);
      }
      layoutPortsOnMember(ports, band->rect(), MemberHeight);
    }
    MemberPorts[member->ID] = std::move(ports);
    top += MemberHeight + MemberSpacing;
  }
}

void StackItem::buildStackLinks(const ws::Stack& stack) {
  for (const ws::StackLink& link : linksToDraw(stack, membersInOrder(stack))) {
    const auto from = MemberRectsByID.find(link.From);
    const auto to = MemberRectsByID.find(link.To);
    if (from == MemberRectsByID.end() || to == MemberRectsByID.end()) continue;
    const QPointF a = stackLinkEnd(from->second, MemberHeight);
    const QPointF b = stackLinkEnd(to->second, MemberHeight);

    QPainterPath line(a);
    line.lineTo(b);
    auto* path = new QGraphicsPathItem(line, Rect);
    path->setPen(stackLinkPen(link.Kind, LinkColors));
    StackLinks.push_back(path);

    if (!link.Label.empty()) {
      const QPointF at = (a + b) / 2 - QPointF(10, 8);
      StackLabels.push_back(newText(link.Label, kStackLinkLabelText, at, Rect));
    }
  }
}

void StackItem::buildAbstractAnchor() {
  AbstractPort = std::make_shared<StackPortItem>();
  AbstractPort->StackID = ID;
  AbstractPort->Side = "right";
  AbstractPort->Ellipse = new QGraphicsEllipseItem(0, 0, kAnchorSize, kAnchorSize, Rect);
  AbstractPort->Ellipse->setBrush(kAnchorBrush);
  AbstractPort->Ellipse->setPen(QPen(kAnchorPen));
  AbstractPort->Ellipse->setPos(Width - 14, 4);
  setTags(AbstractPort->Ellipse, kTypeStackAbstract, ID);
}

std::shared_ptr<StackPortItem> StackItem::newPortItem(const std::string& stackID,
                                                      const std::string& memberID,
                                                      const std::string& portID,
                                                      const std::string& name,
                                                      const std::string& side, int64_t order) {
  auto port = std::make_shared<StackPortItem>();
  port->StackID = stackID;
  port->MemberID = memberID;
  port->PortID = portID;
  port->Name = name;
  port->Side = side;
  port->Order = order;
  port->Ellipse = new QGraphicsEllipseItem(0, 0, kStackPortSize, kStackPortSize, Rect);
  port->Ellipse->setBrush(kStackPortBrush);
  port->Ellipse->setPen(QPen(kStackPortPen));
  setTags(port->Ellipse, kTypeStackPort, stackID, portID, memberID);
  return port;
}

void layoutPortsOnMember(const StackPortMap& ports, QRectF band, double memberHeight) {
  std::vector<PortPlacing> placing;
  for (const auto& [key, port] : ports) placing.push_back({port->Side, port->Order});
  band.setHeight(memberHeight);
  const std::vector<QPointF> places = layoutPorts(placing, band, PortInset{5, 2});
  size_t i = 0;
  for (const auto& [key, port] : ports) port->Ellipse->setPos(places[i++]);
}

QPen stackLinkPen(std::string_view kind, const Maybe<StringMap>& linkColors) {
  QPen pen(colorFromMap(kind, linkColors, kStackLinkFallback));
  const std::string k = normalizedKind(kind);
  if (k == "stack") {
    pen.setStyle(Qt::DashLine);
    pen.setWidth(2);
  } else if (k == "ring") {
    pen.setStyle(Qt::SolidLine);
    pen.setWidth(2);
  } else if (k == "mesh") {
    pen.setStyle(Qt::DotLine);
    pen.setWidth(2);
  } else {
    pen.setStyle(Qt::DashLine);
  }
  return pen;
}

QColor colorFromMap(std::string_view kind, const Maybe<StringMap>& linkColors,
                    std::string_view fallback) {
  if (!linkColors) return parseHexColorStack(fallback);
  const auto entry = [&](const std::string& key) -> std::string {
    const auto found = linkColors->find(key);
    return found == linkColors->end() ? std::string() : found->second;
  };
  std::string text = entry(normalizedKind(kind));
  if (text.empty()) text = entry("line");
  if (text.empty()) text = std::string(fallback);
  return parseHexColorStack(text);
}

QColor parseHexColorStack(std::string_view text) {
  text = trimSpace(text);
  if (text.starts_with('#')) text.remove_prefix(1);
  if (text.size() != 6) return kUnreadableStackColor;
  const auto channel = [&](size_t at) { return hexByte(text.substr(at, 2)).value_or(0); };
  return QColor(channel(0), channel(2), channel(4));
}

}  // namespace ws::canvas
