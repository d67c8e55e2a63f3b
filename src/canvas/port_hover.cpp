#include "canvas/port_hover.h"

#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QPainter>
#include <algorithm>

#include "canvas/view_gestures.h"
#include "edit/link_rules.h"

namespace ws::canvas {
namespace {

const QColor kRing(230, 120, 20);
const QColor kTagFill(255, 250, 220);
const QColor kTagBorder(150, 130, 80);
const QColor kTagText(30, 30, 30);
// The ring's distance outside the port ellipse, and the tag's from the ring, in scene units and
// pixels.
constexpr double kRingGap = 2.5;
constexpr double kTagGap = 6;
constexpr double kTagPadding = 4;

bool sameEnd(const ws::PortRef& port, const std::optional<ws::StackEndpoint>& stack,
             const ws::PortRef& ref, const std::optional<ws::StackEndpoint>& refStack) {
  if (stack || refStack) {
    return stack && refStack && !stack->Abstract && stack->StackID == refStack->StackID &&
           stack->MemberID == refStack->MemberID && stack->PortID == refStack->PortID;
  }
  return port.DeviceID == ref.DeviceID && port.PortID == ref.PortID;
}

// The far end of a link as a reader names it: the host, or the stack, and the port.
std::string farEnd(const ws::Diagram& d, const ws::PortRef& port,
                   const std::optional<ws::StackEndpoint>& stack) {
  std::string owner;
  if (stack) {
    const std::shared_ptr<ws::Stack> record = FindRecord(d.Stacks, stack->StackID);
    owner = record && !record->Name.empty() ? record->Name : stack->StackID;
  } else {
    const std::shared_ptr<ws::Device> device = FindRecord(d.Devices, port.DeviceID);
    owner = device && !device->Hostname.empty() ? device->Hostname : port.DeviceID;
  }
  const std::shared_ptr<ws::Port> record = edit::EndPort(d, port, stack);
  std::string name =
      record && !record->Name.empty() ? record->Name.str() : (stack ? stack->PortID : port.PortID);
  if (stack && stack->Abstract) name.clear();
  return name.empty() ? owner : owner + " " + name;
}

}  // namespace

std::optional<PortFacts> describePort(const ws::Diagram& d, const ConnectEndpoint& end,
                                      bool withFarEnds) {
  if (end.Abstract) return std::nullopt;
  ws::PortRef ref;
  std::optional<ws::StackEndpoint> stack;
  if (!end.StackID.empty()) {
    stack = ws::StackEndpoint{end.StackID, end.MemberID, end.PortID, false};
  } else {
    ref = {end.DeviceID, end.PortID};
  }
  const std::shared_ptr<ws::Port> port = edit::EndPort(d, ref, stack);
  if (!port) return std::nullopt;
  PortFacts facts{port->Name.empty() ? end.PortID : port->Name.str(), port->Kind, port->Speed, {}};
  if (withFarEnds && d.Links) {
    for (const auto& [id, link] : *d.Links) {
      if (!link) continue;
      if (sameEnd(link->PortA, link->StackA, ref, stack)) {
        facts.FarEnds.push_back(farEnd(d, link->PortB, link->StackB));
      } else if (sameEnd(link->PortB, link->StackB, ref, stack)) {
        facts.FarEnds.push_back(farEnd(d, link->PortA, link->StackA));
      }
    }
  }
  std::sort(facts.FarEnds.begin(), facts.FarEnds.end());
  return facts;
}

QString portTagText(const PortFacts& facts) {
  QString text = QString::fromStdString(facts.Name);
  if (!facts.Kind.empty()) text += QStringLiteral(" · ") + QString::fromStdString(facts.Kind);
  return text;
}

QString portToolTip(const PortFacts& facts) {
  QStringList lines{QString::fromStdString(facts.Name)};
  if (!facts.Kind.empty()) lines << QStringLiteral("Kind: ") + QString::fromStdString(facts.Kind);
  if (!facts.Speed.empty())
    lines << QStringLiteral("Speed: ") + QString::fromStdString(facts.Speed);
  for (const std::string& far : facts.FarEnds)
    lines << QStringLiteral("Linked to: ") + QString::fromStdString(far);
  if (facts.FarEnds.empty()) lines << QStringLiteral("Not linked");
  return lines.join('\n');
}

// The name tag: drawn in pixels, whatever the zoom, on the side of its anchor point that faces
// away from the device.
class PortHoverItem::Tag final : public QGraphicsItem {
 public:
  explicit Tag(QGraphicsItem* parent) : QGraphicsItem(parent) {
    setFlag(ItemIgnoresTransformations);
    setAcceptedMouseButtons(Qt::NoButton);
  }

  void Set(const QString& text, PortSide side) {
    prepareGeometryChange();
    text_ = text;
    const QFontMetricsF metrics{QFont()};
    const QSizeF size(metrics.horizontalAdvance(text) + 2 * kTagPadding,
                      metrics.height() + 2 * kTagPadding);
    switch (side) {
      case PortSide::Top:
        box_ = QRectF(QPointF(-size.width() / 2, -kTagGap - size.height()), size);
        break;
      case PortSide::Bottom:
        box_ = QRectF(QPointF(-size.width() / 2, kTagGap), size);
        break;
      case PortSide::Left:
        box_ = QRectF(QPointF(-kTagGap - size.width(), -size.height() / 2), size);
        break;
      case PortSide::Right:
        box_ = QRectF(QPointF(kTagGap, -size.height() / 2), size);
        break;
    }
  }

  QRectF boundingRect() const override { return box_.adjusted(-1, -1, 1, 1); }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override {
    painter->setPen(QPen(kTagBorder, 1));
    painter->setBrush(kTagFill);
    painter->drawRoundedRect(box_, 3, 3);
    painter->setPen(kTagText);
    painter->setFont(QFont());
    painter->drawText(box_, Qt::AlignCenter, text_);
  }

 private:
  QString text_;
  QRectF box_;
};

PortHoverItem::PortHoverItem() : tag_(new Tag(this)) {
  setAcceptedMouseButtons(Qt::NoButton);
  setAcceptHoverEvents(false);
  // Above every element of the drawing.
  setZValue(1e6);
}

void PortHoverItem::Show(const QRectF& ellipse, PortSide side, const QString& text) {
  prepareGeometryChange();
  ring_ = ellipse.adjusted(-kRingGap, -kRingGap, kRingGap, kRingGap);
  text_ = text;
  const QPointF centre = ring_.center();
  switch (side) {
    case PortSide::Top:
      tag_->setPos(centre.x(), ring_.top());
      break;
    case PortSide::Bottom:
      tag_->setPos(centre.x(), ring_.bottom());
      break;
    case PortSide::Left:
      tag_->setPos(ring_.left(), centre.y());
      break;
    case PortSide::Right:
      tag_->setPos(ring_.right(), centre.y());
      break;
  }
  tag_->Set(text, side);
  setVisible(true);
}

QRectF PortHoverItem::boundingRect() const { return ring_.adjusted(-2, -2, 2, 2); }

void PortHoverItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  QPen pen(kRing, 2);
  pen.setCosmetic(true);
  painter->setPen(pen);
  painter->setBrush(Qt::NoBrush);
  painter->drawEllipse(ring_);
}

}  // namespace ws::canvas
