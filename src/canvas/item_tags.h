#pragma once

// Scene items that stand for diagram elements carry string tags in their item data, so that
// the view, the main window and the dialogs can tell what was hit without knowing item classes.

#include <QGraphicsItem>
#include <QString>
#include <string>
#include <string_view>
#include <utility>

namespace ws::canvas {

// What each item class stands for, as its type(): items are told apart with qgraphicsitem_cast.
// The tags below stay for what reads them (exports, tests) and carry the ids.
enum ItemKind : int {
  kMemberPortsKind = QGraphicsItem::UserType + 1,
  kDeviceKind = QGraphicsItem::UserType + 10,
  kStackKind,
  kLinkKind,
  kTextKind,
  kGroupKind,
  kPortKind,
  kStackPortKind,
  kStackAnchorKind,
  kPortHoverKind,  // the mark of the port under the pointer, never part of the drawing
};

// Item data keys.
inline constexpr int kTagType = 0;
inline constexpr int kTagID = 1;
inline constexpr int kTagPort = 2;
inline constexpr int kTagMember = 3;

// The only type tags there are.
inline constexpr std::string_view kTypeDevice = "device";
inline constexpr std::string_view kTypePort = "port";
inline constexpr std::string_view kTypeLink = "link";
inline constexpr std::string_view kTypeText = "text";
inline constexpr std::string_view kTypeStack = "stack";
inline constexpr std::string_view kTypeStackPort = "stackport";
inline constexpr std::string_view kTypeStackAbstract = "stack-abstract";
inline constexpr std::string_view kTypeGroup = "group";

// Writes the type and owner id, and the port and member ids when they are non-empty.
void setTags(QGraphicsItem* item, std::string_view type, const std::string& id,
             const std::string& portID = {}, const std::string& memberID = {});
// The same with ids already converted: the many items of one owner share one copy of its id.
void setTags(QGraphicsItem* item, std::string_view type, const QString& id,
             const QString& portID = {}, const QString& memberID = {});

// Each answers an empty string for a missing item or a missing key.
std::string itemType(const QGraphicsItem* item);
std::string itemID(const QGraphicsItem* item);
std::string itemPortID(const QGraphicsItem* item);
std::string itemMemberID(const QGraphicsItem* item);
// The owner id and the port id together.
std::pair<std::string, std::string> portIDs(const QGraphicsItem* item);

}  // namespace ws::canvas
