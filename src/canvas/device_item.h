#pragma once

// A device on the canvas: a movable box (or the device's icon) with its host name below, its
// management address above and one small ellipse per port on its sides. Ports are the anchors
// that links attach to.

#include <QGraphicsEllipseItem>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsTextItem>
#include <QPixmap>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/item_tags.h"
#include "canvas/port_layout.h"
#include "canvas/sorted_map.h"
#include "model/diagram.h"

namespace ws::canvas {

// What a link is attached to: a device port or a stack port.
class LinkEndpoint {
 public:
  virtual ~LinkEndpoint() = default;
  // One more drawn link uses this anchor.
  virtual void AddLink() = 0;
  virtual std::string DisplayName() const = 0;
  // Links read the scene position of this ellipse.
  virtual QGraphicsEllipseItem* EllipseItem() const = 0;
  // One drawn link less uses this anchor.
  virtual void RemoveLink() = 0;
  // The side links leave and enter by; compared exactly, anything unknown counts as "right".
  virtual std::string SideValue() const = 0;
};

// A box that reports its own moves to the canvas scene it is in (Scene::BoxMoved), which decides
// what a move sets off: one listener for every box, as a large diagram has thousands of them.
class MovableRectItem : public QGraphicsRectItem {
 public:
  using QGraphicsRectItem::QGraphicsRectItem;

 protected:
  QVariant itemChange(GraphicsItemChange change, const QVariant& value) override;
};

// A device's box.
class DeviceBoxItem final : public MovableRectItem {
 public:
  enum { Type = kDeviceKind };
  using MovableRectItem::MovableRectItem;
  int type() const override { return Type; }
};

// A stack's box.
class StackBoxItem final : public MovableRectItem {
 public:
  enum { Type = kStackKind };
  using MovableRectItem::MovableRectItem;
  int type() const override { return Type; }
};

// A port's ellipse. Ports come by the tens of thousands and all have one size and pen, so their
// outline and bounds, which the toolkit would stroke once per item, are worked out once.
class PortEllipseItem : public QGraphicsEllipseItem {
 public:
  enum { Type = kPortKind };
  using QGraphicsEllipseItem::QGraphicsEllipseItem;
  int type() const override { return Type; }
  QRectF boundingRect() const override;
  QPainterPath shape() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};

// A label of a device (its host name or address) or of a link: plain text, laid out and drawn as
// a text item would draw it, but holding only its text and colour. A large diagram has tens of
// thousands of labels; one text document, shared by all, measures and draws them.
class LabelTextItem final : public QGraphicsItem {
 public:
  explicit LabelTextItem(const QString& text, QGraphicsItem* parent = nullptr);

  QString toPlainText() const { return text_; }
  void setPlainText(const QString& text);
  QColor defaultTextColor() const { return color_; }
  void setDefaultTextColor(const QColor& color);
  // The room around the text inside the bounds.
  static double documentMargin();

  QRectF boundingRect() const override { return bounds_; }
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  QString text_;
  QColor color_ = Qt::black;
  QRectF bounds_;
};

// Whether the item would come out smaller than a couple of pixels on a view: ports and labels are
// not drawn then (the view stays fast on a large drawing seen whole), and come back when zoomed
// in. Exports, which draw without a view, always draw them.
bool TooSmallToSee(const QGraphicsItem& item, const QPainter& painter, const QWidget* widget);
// Switches leaving out what is too small to see; on unless a benchmark compares.
void SetLevelOfDetail(bool on);
bool LevelOfDetail();

struct DeviceItem;

// A device port. Its ellipse is made only when something reaches for it: when a link attaches,
// when the device shows all its ports, or when it is asked for. A large diagram has tens of
// thousands of free ports that are never drawn.
struct PortItem final : LinkEndpoint {
  std::string ID;  // the port's key in the device's port map
  // The record drawn. Records are replaced, never written in place, so it stays as it was drawn;
  // the item keeps no copies of its texts (a large diagram has hundreds of thousands of ports).
  std::shared_ptr<const ws::Port> Record;
  int LinkCount = 0;
  DeviceItem* Owner = nullptr;  // the device the port belongs to
  QPointF Place;                // where the ellipse sits on the device box

  void AddLink() override;
  std::string DisplayName() const override;
  // The ellipse, made now when it was not yet: on the device box, at its place, shown when the
  // port has links or the device shows every port.
  QGraphicsEllipseItem* EllipseItem() const override;
  // The ellipse when it has been made, else null.
  QGraphicsEllipseItem* MadeEllipse() const { return ellipse_; }
  void RemoveLink() override;
  std::string SideValue() const override { return Record->Side; }

 private:
  mutable QGraphicsEllipseItem* ellipse_ = nullptr;  // owned by the device box
};

inline constexpr double kDeviceWidth = 140;
inline constexpr double kDeviceHeight = 70;
inline constexpr double kPortSize = 8;
// The least distance between neighbouring ports of a side: as much room between two ellipses
// as one takes, so that each can be told apart and aimed at.
inline constexpr double kPortPitch = 2 * kPortSize;
inline constexpr double kMaxIconSide = 256;

// The graphics items belong to Rect, and Rect to the scene it is added to; a DeviceItem that
// never reaches a scene leaves its Rect to the caller.
struct DeviceItem {
  std::string ID;
  std::string IconName;  // as the record names it
  DeviceBoxItem* Rect = nullptr;
  LabelTextItem* Label = nullptr;
  LabelTextItem* MgmtLabel = nullptr;
  QGraphicsPixmapItem* Icon = nullptr;
  SortedMap<std::string, std::shared_ptr<PortItem>> Ports;
  bool ForceShow = false;
  double Width = kDeviceWidth;
  double Height = kDeviceHeight;

  void UpdatePortLayout();
  void UpdatePortVisibility();
};

// Where each port of a device sits, in map order, for the port layout.
std::vector<PortPlacing> placingOf(const RecordMap<ws::Port>& ports);

// Builds the item from the record, its icon read from the built-in icon set. Neither placed
// in a scene nor laid out.
std::shared_ptr<DeviceItem> NewDeviceItem(const ws::Device& device);
// The same with an icon already loaded (none for the plain box).
std::shared_ptr<DeviceItem> newDeviceItem(const ws::Device& device,
                                          const std::optional<QPixmap>& icon);

// The icon as it is drawn, at most 256 by 256; none when it cannot be read or decoded.
std::optional<QPixmap> loadDeviceIcon(std::string_view iconName);
std::optional<QPixmap> iconFromBytes(const std::string& bytes);

}  // namespace ws::canvas
