#include "canvas/link_item.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QStyle>
#include <QStyleOptionGraphicsItem>
#include <algorithm>

#include "canvas/item_tags.h"
#include "canvas/text_util.h"

namespace ws::canvas {
namespace {

const QColor kLabelText(20, 20, 20);

// Whether two rectangles share a point, edges included: a straight line's box has no width.
bool overlaps(const QRectF& a, const QRectF& b) {
  return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() &&
         b.top() <= a.bottom();
}

// The part of the segment from a to b within the area, as fractions of it (Liang-Barsky); false
// when none is.
bool clipToArea(QPointF a, QPointF b, const QRectF& area, double& from, double& to) {
  from = 0;
  to = 1;
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  const double sides[4][2] = {{-dx, a.x() - area.left()},
                              {dx, area.right() - a.x()},
                              {-dy, a.y() - area.top()},
                              {dy, area.bottom() - a.y()}};
  for (const auto& [step, room] : sides) {
    if (step == 0) {
      if (room < 0) return false;
      continue;
    }
    const double t = room / step;
    if (step < 0) {
      from = std::max(from, t);
    } else {
      to = std::min(to, t);
    }
    if (from > to) return false;
  }
  return true;
}

// Whether the line passes within reach of the area. The reach covers the hit shape's half width,
// its miter joins and the flattening of its curves, so a "no" is certain.
bool passesNear(const QPainterPath& line, const QRectF& area) {
  constexpr double kReach = kLinkHitWidth + 2;
  const QRectF near = area.normalized().adjusted(-kReach, -kReach, kReach, kReach);
  if (!overlaps(line.controlPointRect(), near)) return false;
  double from = 0, to = 1;
  for (const QPolygonF& run : line.toSubpathPolygons()) {
    if (run.size() == 1 && near.contains(run.front())) return true;
    for (qsizetype i = 1; i < run.size(); ++i) {
      if (clipToArea(run[i - 1], run[i], near, from, to)) return true;
    }
  }
  return false;
}

// A curve longer than this is drawn on screen in pieces of about this size.
constexpr double kPieceSize = 512;

QRectF hullOf(QPointF p0, QPointF p1, QPointF p2, QPointF p3) {
  const auto [left, right] = std::minmax({p0.x(), p1.x(), p2.x(), p3.x()});
  const auto [top, bottom] = std::minmax({p0.y(), p1.y(), p2.y(), p3.y()});
  return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// The parts of a path that come near an area, as a path. Runs of parts start and end outside the
// area, so their caps never show in it. A long curve is cut into the same pieces whatever the area
// (halved at its middle, and again, down to a depth set by its size alone), so a piece is stroked
// alike in every repaint and scrolling shows no seams.
class NearParts {
 public:
  explicit NearParts(const QRectF& area) : area_(area) {}

  // A straight line is cheap to stroke at any length, and drawn whole it is stroked alike
  // whatever the area.
  void Line(QPointF from, QPointF to) {
    if (!overlaps(QRectF(from, to).normalized(), area_)) {
      open_ = false;
      return;
    }
    start(from);
    parts_.lineTo(to);
    open_ = true;
  }

  void Curve(QPointF p0, QPointF p1, QPointF p2, QPointF p3) {
    piece(p0, p1, p2, p3, depthFor(hullOf(p0, p1, p2, p3)));
  }

  void Break() { open_ = false; }
  const QPainterPath& Parts() const { return parts_; }

 private:
  void piece(QPointF p0, QPointF p1, QPointF p2, QPointF p3, int depth) {
    // The curve lies within the hull of its points.
    if (!overlaps(hullOf(p0, p1, p2, p3), area_)) {
      open_ = false;
      return;
    }
    if (depth == 0) {
      start(p0);
      parts_.cubicTo(p1, p2, p3);
      open_ = true;
      return;
    }
    // Both halves together are the same curve (de Casteljau).
    const QPointF a = (p0 + p1) / 2, b = (p1 + p2) / 2, c = (p2 + p3) / 2;
    const QPointF ab = (a + b) / 2, bc = (b + c) / 2, mid = (ab + bc) / 2;
    piece(p0, a, ab, mid, depth - 1);
    piece(mid, bc, c, p3, depth - 1);
  }

  // How often a curve of this extent is halved to make pieces of at most kPieceSize.
  static int depthFor(const QRectF& extent) {
    int depth = 0;
    for (double size = std::max(extent.width(), extent.height()); size > kPieceSize && depth < 16;
         size /= 2)
      ++depth;
    return depth;
  }

  void start(QPointF at) {
    if (!open_) parts_.moveTo(at);
  }

  QRectF area_;
  QPainterPath parts_;
  bool open_ = false;
};

QPainterPath nearParts(const QPainterPath& path, const QRectF& area) {
  NearParts parts(area);
  QPointF at;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element& e = path.elementAt(i);
    switch (e.type) {
      case QPainterPath::MoveToElement:
        parts.Break();
        at = e;
        break;
      case QPainterPath::LineToElement:
        parts.Line(at, e);
        at = e;
        break;
      case QPainterPath::CurveToElement:
        if (i + 2 < path.elementCount()) {
          const QPointF c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
          parts.Curve(at, e, c2, end);
          at = end;
          i += 2;
        }
        break;
      case QPainterPath::CurveToDataElement:
        break;
    }
  }
  return parts.Parts();
}

}  // namespace

QPainterPath LinkPathItem::shape() const {
  QPainterPathStroker stroker;
  stroker.setWidth(kLinkHitWidth);
  stroker.setCapStyle(Qt::RoundCap);
  return stroker.createStroke(path());
}

QRectF LinkPathItem::boundingRect() const {
  // A curve lies inside the hull of its control points; the hit shape and the pen reach at
  // most this far beyond it (a square cap sticks out diagonally). Measured here rather than
  // from the stroked shape, which the base class would build on every re-route.
  const double reach = std::max(kLinkHitWidth / 2, pen().widthF() * 0.75);
  return path().controlPointRect().adjusted(-reach, -reach, reach, reach);
}

void LinkPathItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
                         QWidget* widget) {
  // Drawn whole as the toolkit draws it: in exports, which draw everything; dashed, since the
  // pattern would start anew at each run; selected, for the toolkit's own marking; short; and
  // about a pixel wide, which the toolkit draws with a quick stroker of its own that is cheap at
  // any length and would not join the pieces seamlessly. Which way a link is drawn depends on the
  // link and the zoom alone, not on how much of it is in view, so that a repaint of part of the
  // view matches the rest.
  const QPainterPath& line = path();
  const QRectF box = line.controlPointRect();
  if (widget && std::max(box.width(), box.height()) > kPieceSize &&
      pen().style() == Qt::SolidLine && brush().style() == Qt::NoBrush &&
      !(option->state & QStyle::State_Selected)) {
    // Only a long link pays for the transform's inverse.
    const QTransform toDevice = painter->combinedTransform();
    const double pixels =
        pen().widthF() * std::max(std::abs(toDevice.m11()), std::abs(toDevice.m22()));
    bool invertible = false;
    const QTransform toItem = toDevice.inverted(&invertible);
    if (invertible && pixels > 1.5) {
      // What the painter reaches, in this item's units, with room for the pen's caps and joins.
      const double room = pen().widthF() * 2 + 2;
      const QRectF seen =
          toItem.mapRect(QRectF(painter->viewport())).adjusted(-room, -room, room, room);
      painter->setPen(pen());
      painter->setBrush(Qt::NoBrush);
      painter->drawPath(nearParts(line, seen));
      return;
    }
  }
  QGraphicsPathItem::paint(painter, option, widget);
}

bool LinkPathItem::contains(const QPointF& point) const {
  return passesNear(path(), QRectF(point, QSizeF(0, 0))) && QGraphicsPathItem::contains(point);
}

bool LinkPathItem::collidesWithPath(const QPainterPath& other, Qt::ItemSelectionMode mode) const {
  // Only a test against the shape is about the line; the others are about the box.
  if (mode == Qt::IntersectsItemShape && !other.isEmpty() &&
      !passesNear(path(), other.controlPointRect()))
    return false;
  return QGraphicsPathItem::collidesWithPath(other, mode);
}

QVariant LinkPathItem::itemChange(GraphicsItemChange change, const QVariant& value) {
  if (change == ItemSelectedChange && OnSelectedChange) OnSelectedChange(value.toBool());
  return QGraphicsPathItem::itemChange(change, value);
}

QPen linkPenForKind(std::string_view kind, const QColor& linkColor, double width) {
  QPen pen(linkColor);
  pen.setWidth(static_cast<int>(width));
  pen.setStyle(isLogicalKind(kind) ? Qt::DotLine : Qt::SolidLine);
  return pen;
}

std::optional<QColor> copyColor(const std::optional<QColor>& c) {
  if (!c) return std::nullopt;
  return QColor(c->red(), c->green(), c->blue());
}

std::shared_ptr<LinkItem> NewLinkItem(const ws::Link& link, std::shared_ptr<LinkEndpoint> a,
                                      std::shared_ptr<LinkEndpoint> b, QColor linkColor) {
  auto item = std::make_shared<LinkItem>();
  item->ID = link.ID;
  item->Kind = link.Kind;
  item->A = std::move(a);
  item->B = std::move(b);
  item->color = linkColor;

  item->Path = new LinkPathItem();
  item->Path->setPen(linkPenForKind(link.Kind, linkColor, kLinkWidth));
  item->Path->setZValue(-1);
  item->Path->setFlag(QGraphicsItem::ItemIsSelectable);
  setTags(item->Path, kTypeLink, link.ID);

  if (!link.Label.empty()) {
    item->Label = new LabelTextItem(QString::fromStdString(link.Label), item->Path);
    item->Label->setDefaultTextColor(kLabelText);
    item->Label->setZValue(1);
    item->updateLabelDefaultColor(item->Label->defaultTextColor());
  }

  // The path belongs to the scene and may outlive this record, so its handler holds it weakly.
  std::weak_ptr<LinkItem> weak = item;
  item->Path->OnSelectedChange = [weak](bool selected) {
    const std::shared_ptr<LinkItem> self = weak.lock();
    if (!self) return;
    self->Path->setPen(linkPenForKind(self->Kind, self->color.value_or(Qt::black),
                                      selected ? kSelectedLinkWidth : kLinkWidth));
    if (!self->Label) return;
    if (selected) {
      self->highlightLabel();
    } else {
      self->resetLabelColor();
    }
  };
  return item;
}

void LinkItem::UpdatePath(const labelSlot& slot, LayoutGrid* grid) {
  if (!A || !B || !A->EllipseItem() || !B->EllipseItem()) return;
  const LinkEndpoint& from = slot.Reversed ? *B : *A;
  const LinkEndpoint& to = slot.Reversed ? *A : *B;
  const QPointF p = anchorPoint(from.EllipseItem()->scenePos());
  const QPointF q = anchorPoint(to.EllipseItem()->scenePos());
  const LinkCurve curve = routeCurve(p, from.SideValue(), q, to.SideValue(), slot);
  routedSlot = slot;
  claimedLabel.reset();
  // Such a link has no place that could be drawn; it stays in the diagram, undrawn.
  if (!isFinite(curve)) {
    Path->setPath(QPainterPath());
    if (Label) Label->setVisible(false);
    return;
  }
  Path->setPath(linkPath(p, curve, q));
  if (!Label) return;

  const QSizeF size = Label->boundingRect().size();
  const LabelPlacement placement = placeLabel(curve, slot, size, grid);
  if (placement.Claimed && grid) claimedLabel = QRectF(placement.TopLeft, size);
  // The path item stays at the origin, so its child's position is a scene position.
  Label->setPos(placement.TopLeft);
  if (Label->rotation() != 0) Label->setRotation(0);
  Label->setVisible(true);
}

void LinkItem::updateLabelDefaultColor(std::optional<QColor> labelColor) {
  if (!Label) return;
  const QColor c = labelColor.value_or(kLabelText);
  labelDefaultColor = copyColor(c);
  Label->setDefaultTextColor(c);
}

void LinkItem::highlightLabel() {
  if (!Label) return;
  Label->setDefaultTextColor(color.value_or(Qt::black));
}

void LinkItem::resetLabelColor() {
  if (!Label) return;
  if (!labelDefaultColor) labelDefaultColor = kLabelText;
  Label->setDefaultTextColor(*labelDefaultColor);
}

}  // namespace ws::canvas
