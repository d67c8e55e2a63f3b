#include "canvas/item_tags.h"

#include <QGraphicsItem>
#include <QString>
#include <QVariant>

namespace ws::canvas {
namespace {

std::string tag(const QGraphicsItem* item, int key) {
  if (!item) return {};
  return item->data(key).toString().toStdString();
}

QString toQString(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

void setTags(QGraphicsItem* item, std::string_view type, const std::string& id,
             const std::string& portID, const std::string& memberID) {
  item->setData(kTagType, toQString(type));
  item->setData(kTagID, toQString(id));
  if (!portID.empty()) item->setData(kTagPort, toQString(portID));
  if (!memberID.empty()) item->setData(kTagMember, toQString(memberID));
}

std::string itemType(const QGraphicsItem* item) { return tag(item, kTagType); }
std::string itemID(const QGraphicsItem* item) { return tag(item, kTagID); }
std::string itemPortID(const QGraphicsItem* item) { return tag(item, kTagPort); }
std::string itemMemberID(const QGraphicsItem* item) { return tag(item, kTagMember); }

std::pair<std::string, std::string> portIDs(const QGraphicsItem* item) {
  return {itemID(item), itemPortID(item)};
}

}  // namespace ws::canvas
