#pragma once

// A group: a titled area drawn behind every other element (a building, a rack row, a zone). Its
// title bar is where it is picked up; the rest of it lets clicks through to the canvas, so that
// selecting and drawing inside a group work as they do outside it. Selected, it shows eight
// handles that resize it.

#include <QColor>
#include <QGraphicsItem>
#include <QPainterPath>
#include <QRectF>

#include "canvas/item_tags.h"
#include "model/diagram.h"

namespace ws::canvas {

class InlineTextItem;

inline constexpr double kGroupMinSize = 40;
inline constexpr double kGroupTitleHeight = 24;
inline constexpr double kGroupZ = -10;  // below links (-1) and everything else

// Where a group record is drawn: at a finite place within reach of the canvas, at least
// kGroupMinSize each way. A sound record is drawn exactly as it stands.
QRectF GroupDrawnRect(const ws::Group& group);

// The eight resize handles, clockwise from the top-left corner.
enum GroupHandle : int {
  HandleNone = -1,
  HandleTopLeft,
  HandleTop,
  HandleTopRight,
  HandleRight,
  HandleBottomRight,
  HandleBottom,
  HandleBottomLeft,
  HandleLeft,
};

// `start` with the side or corner of `handle` moved to `to`, the opposite side staying put and
// neither side shrinking below kGroupMinSize.
QRectF ResizedGroupRect(const QRectF& start, int handle, QPointF to);

class GroupItem : public QGraphicsItem {
 public:
  enum { Type = kGroupKind };
  int type() const override { return Type; }
  explicit GroupItem(const ws::Group& group);

  InlineTextItem* Title;  // a child: moves and goes with the group

  // Takes place, size and title from the record.
  void Update(const ws::Group& group);
  // The area in scene coordinates.
  QRectF Rect() const;
  void SetRect(const QRectF& sceneRect);
  // A handle of a selected group under the scene point.
  int HandleAt(QPointF scenePoint) const;
  bool InTitleBar(QPointF scenePoint) const;
  // Whether the edit tool is on: the cursor then shows what a press would do.
  void SetEditable(bool editable);
  void SetColors(const QColor& fill, const QColor& border, const QColor& text);

  QRectF boundingRect() const override;
  QPainterPath shape() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 protected:
  QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
  void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;

 private:
  QRectF handleRect(int handle) const;  // local coordinates
  QRectF titleBar() const;
  void placeTitle();

  QSizeF size_;
  QPainterPath outline_;    // the rounded area, in local coordinates
  QPainterPath titleFill_;  // the part of it under the title bar
  QColor fill_ = QColor(90, 140, 220, 28);
  QColor border_ = QColor(90, 110, 140);
  bool editable_ = false;
};

}  // namespace ws::canvas
