#pragma once

// A switch stack on the canvas: one movable box with a title, a band per member carrying the
// member device's ports, the stack's internal links along the bands, and an anchor that stands
// for the whole stack. A stack item is rebuilt, never updated in place.
//
// A stack may repeat one device of many ports in many members, so a band draws its ports from a
// layout shared by every member of the same device, without an item per port. A port becomes an
// anchor of its own (a tagged ellipse item) only when a link or a gesture reaches for it.

#include <QColor>
#include <QGraphicsEllipseItem>
#include <QGraphicsItem>
#include <QGraphicsPathItem>
#include <QGraphicsRectItem>
#include <QGraphicsTextItem>
#include <QPen>
#include <QRectF>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/device_item.h"
#include "model/diagram.h"

namespace ws::canvas {

// The ellipse of a stack member's port made an anchor, and that of the whole-stack anchor.
class StackPortEllipseItem final : public QGraphicsEllipseItem {
 public:
  enum { Type = kStackPortKind };
  using QGraphicsEllipseItem::QGraphicsEllipseItem;
  int type() const override { return Type; }
};
class StackAnchorItem final : public QGraphicsEllipseItem {
 public:
  enum { Type = kStackAnchorKind };
  using QGraphicsEllipseItem::QGraphicsEllipseItem;
  int type() const override { return Type; }
};

// A member's port, or (without member and port) the whole-stack anchor. Stack ports keep no
// link count and are always visible.
struct StackPortItem final : LinkEndpoint {
  std::string StackID;
  std::string MemberID;
  std::string PortID;  // the port's key in the member device's port map
  std::string Name;
  std::string Side;
  int64_t Order = 0;
  QGraphicsEllipseItem* Ellipse = nullptr;  // owned by the stack box

  void AddLink() override {}
  std::string DisplayName() const override;
  QGraphicsEllipseItem* EllipseItem() const override { return Ellipse; }
  void RemoveLink() override {}
  std::string SideValue() const override { return Side; }
};

using StackPortMap = std::map<std::string, std::shared_ptr<StackPortItem>>;

// The ports of one member device across the border of a band, placed as if the band's top were
// at y = 0 of the stack box.
struct MemberPortLayout {
  struct Port {
    std::string Key;  // the port's key in the device's port map
    std::string Name;
    std::string Side;
    int64_t Order = 0;
    QPointF Place;  // the ellipse's top-left corner
  };
  std::vector<Port> Ports;  // ordered by key
  QRectF Bounds;            // of every ellipse with its outline

  const Port* find(std::string_view key) const;
  // The topmost port whose ellipse, outline included, meets the area; none when no port does.
  const Port* at(const QRectF& area) const;
};

// Draws every port of one member band from its shared layout. It takes no mouse buttons: what
// lies under it (the stack box) is what a press picks up; the view asks the stack for the port
// under the pointer instead.
class MemberPortsItem final : public QGraphicsItem {
 public:
  enum { Type = kMemberPortsKind };
  MemberPortsItem(std::string memberID, std::shared_ptr<const MemberPortLayout> layout,
                  QGraphicsItem* parent);

  const std::string MemberID;
  const std::shared_ptr<const MemberPortLayout> Layout;

  int type() const override { return Type; }
  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
};

// The graphics items belong to Rect, and Rect to the scene it is added to.
struct StackItem {
  std::string ID;
  StackBoxItem* Rect = nullptr;
  QGraphicsTextItem* Title = nullptr;
  std::vector<QGraphicsRectItem*> MemberRects;
  std::vector<QGraphicsTextItem*> MemberLabels;
  std::map<std::string, QGraphicsRectItem*> MemberRectsByID;
  // An entry per member (empty without a device), holding the ports made anchors so far.
  std::map<std::string, StackPortMap> MemberPorts;
  // The item drawing each member's ports; none for a member without a device or ports.
  std::map<std::string, MemberPortsItem*> MemberPortItems;
  std::vector<QGraphicsPathItem*> StackLinks;
  std::vector<QGraphicsTextItem*> StackLabels;
  std::shared_ptr<StackPortItem> AbstractPort;
  double Width = 220;
  double MemberHeight = 70;
  double MemberSpacing = 12;
  Maybe<StringMap> LinkColors;

  // Widens the bands (and the stack) and makes them taller where a member device's ports would
  // crowd a side; a stack of members with few ports keeps its size.
  void fitPorts(const ws::Stack& stack, const RecordMap<ws::Device>* devices);
  void buildMembers(const ws::Stack& stack, const RecordMap<ws::Device>* devices);
  void buildStackLinks(const ws::Stack& stack);
  void buildAbstractAnchor();
  std::shared_ptr<StackPortItem> newPortItem(const std::string& stackID,
                                             const std::string& memberID, const std::string& portID,
                                             const std::string& name, const std::string& side,
                                             int64_t order);

  // The anchor of a member's port, made on first use; none for an unknown member or port.
  std::shared_ptr<StackPortItem> memberPort(const std::string& memberID, const std::string& portID);
  // The anchor of the port of one of this stack's bands that meets a scene area; none when the
  // area misses every port of the band.
  std::shared_ptr<StackPortItem> memberPortAt(const MemberPortsItem& band, const QRectF& sceneArea);
};

// devices may be null (a diagram without devices); so may the colour map.
std::shared_ptr<StackItem> NewStackItem(const ws::Stack& stack,
                                        const RecordMap<ws::Device>* devices,
                                        const Maybe<StringMap>& stackLinkColors);

// The stack box's height for n members: the bands, the gaps between them, 24 above, 4 below.
double stackHeight(size_t memberCount, double memberHeight, double memberSpacing);

// Places a device's ports across the border of a member band, whose top is at 0.
std::shared_ptr<const MemberPortLayout> layoutPortsOnMember(const ws::Device& device,
                                                            const QRectF& band);

QPen stackLinkPen(std::string_view kind, const Maybe<StringMap>& linkColors);
QColor colorFromMap(std::string_view kind, const Maybe<StringMap>& linkColors,
                    std::string_view fallback);
// Never fails: unreadable pairs count as 0, a text of the wrong length is grey.
QColor parseHexColorStack(std::string_view text);

}  // namespace ws::canvas
