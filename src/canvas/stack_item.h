#pragma once

// A switch stack on the canvas: one movable box with a title, a band per member carrying the
// member device's ports, the stack's internal links along the bands, and an anchor that stands
// for the whole stack. A stack item is rebuilt, never updated in place.

#include <QColor>
#include <QGraphicsEllipseItem>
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

// The graphics items belong to Rect, and Rect to the scene it is added to.
struct StackItem {
  std::string ID;
  MovableRectItem* Rect = nullptr;
  QGraphicsTextItem* Title = nullptr;
  std::vector<QGraphicsRectItem*> MemberRects;
  std::vector<QGraphicsTextItem*> MemberLabels;
  std::map<std::string, QGraphicsRectItem*> MemberRectsByID;
  std::map<std::string, StackPortMap> MemberPorts;  // an entry per member, empty without device
  std::vector<QGraphicsPathItem*> StackLinks;
  std::vector<QGraphicsTextItem*> StackLabels;
  std::shared_ptr<StackPortItem> AbstractPort;
  double Width = 220;
  double MemberHeight = 70;
  double MemberSpacing = 12;
  Maybe<StringMap> LinkColors;

  void buildMembers(const ws::Stack& stack, const RecordMap<ws::Device>* devices);
  void buildStackLinks(const ws::Stack& stack);
  void buildAbstractAnchor();
  std::shared_ptr<StackPortItem> newPortItem(const std::string& stackID,
                                             const std::string& memberID, const std::string& portID,
                                             const std::string& name, const std::string& side,
                                             int64_t order);
};

// devices may be null (a diagram without devices); so may the colour map.
std::shared_ptr<StackItem> NewStackItem(const ws::Stack& stack,
                                        const RecordMap<ws::Device>* devices,
                                        const Maybe<StringMap>& stackLinkColors);

// The stack box's height for n members: the bands, the gaps between them, 24 above, 4 below.
double stackHeight(size_t memberCount, double memberHeight, double memberSpacing);

// Places the ports' ellipses across the border of one member band.
void layoutPortsOnMember(const StackPortMap& ports, QRectF band, double memberHeight);

QPen stackLinkPen(std::string_view kind, const Maybe<StringMap>& linkColors);
QColor colorFromMap(std::string_view kind, const Maybe<StringMap>& linkColors,
                    std::string_view fallback);
// Never fails: unreadable pairs count as 0, a text of the wrong length is grey.
QColor parseHexColorStack(std::string_view text);

}  // namespace ws::canvas
