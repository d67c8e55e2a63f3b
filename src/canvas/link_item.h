#pragma once

// A drawn link: a selectable cubic curve between two anchors with an optional label. Where the
// curve and the label go is computed by link_routing; this item only applies the answers.

#include <QColor>
#include <QGraphicsPathItem>
#include <QGraphicsTextItem>
#include <QPen>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "canvas/device_item.h"
#include "canvas/link_routing.h"
#include "model/diagram.h"

namespace ws::canvas {

// A curve that can be picked up a little beside its centre line and reports selection changes.
class LinkPathItem : public QGraphicsPathItem {
 public:
  enum { Type = kLinkKind };
  int type() const override { return Type; }
  using QGraphicsPathItem::QGraphicsPathItem;
  std::function<void(bool selected)> OnSelectedChange;

  QPainterPath shape() const override;
  QRectF boundingRect() const override;
  // Both answer "no" at once where the line passes nowhere near, without stroking it: a long
  // link's box covers much of a large diagram, and every look-up under the pointer asks it.
  bool contains(const QPointF& point) const override;
  bool collidesWithPath(const QPainterPath& other, Qt::ItemSelectionMode mode) const override;
  // On screen only the stretch of a long line near the view is stroked: a link across a large
  // diagram would otherwise be stroked whole, thousands of pixels, for every repaint.
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 protected:
  QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
};

inline constexpr int kLinkWidth = 2;
inline constexpr int kSelectedLinkWidth = 4;
inline constexpr double kLinkHitWidth = 6;

// The graphics items belong to Path, and Path to the scene it is added to.
struct LinkItem {
  std::string ID;
  std::string Kind;  // as the record had it, not normalised
  LinkPathItem* Path = nullptr;
  LabelTextItem* Label = nullptr;  // child of Path; none when the record had no label
  std::shared_ptr<LinkEndpoint> A;
  std::shared_ptr<LinkEndpoint> B;
  std::optional<QColor> color;
  std::optional<QColor> labelDefaultColor;
  // The devices or stacks the link joins, named as grouping names them ("device:<id>"), and
  // the key of its group of parallel links; the ends of a link never change.
  std::string OwnerA, OwnerB;
  std::string GroupKey;
  // What the last routing decided: the slot it was given and the label cells it claimed, so that
  // the links of one dragged device can be routed again without touching the others.
  labelSlot routedSlot = loneLinkSlot();
  std::optional<QRectF> claimedLabel;

  // Re-routes the curve between the anchors' current places and finds its label a free spot.
  void UpdatePath(const labelSlot& slot, LayoutGrid* grid);

  void updateLabelDefaultColor(std::optional<QColor> labelColor);
  void highlightLabel();
  void resetLabelColor();
};

// Builds the item; it is neither placed in a scene nor routed.
std::shared_ptr<LinkItem> NewLinkItem(const ws::Link& link, std::shared_ptr<LinkEndpoint> a,
                                      std::shared_ptr<LinkEndpoint> b, QColor linkColor);

QPen linkPenForKind(std::string_view kind, const QColor& linkColor, double width);

// An opaque copy.
std::optional<QColor> copyColor(const std::optional<QColor>& c);

}  // namespace ws::canvas
