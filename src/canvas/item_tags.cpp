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

// One shared text per type: a large diagram has tens of thousands of tagged items.
const QString& typeText(std::string_view type) {
  static const QString types[] = {toQString(kTypeDevice),        toQString(kTypePort),
                                  toQString(kTypeLink),          toQString(kTypeText),
                                  toQString(kTypeStack),         toQString(kTypeStackPort),
                                  toQString(kTypeStackAbstract), toQString(kTypeGroup)};
  for (const QString& known : types)
    if (known == QLatin1String(type.data(), static_cast<qsizetype>(type.size()))) return known;
  static thread_local QString other;
  other = toQString(type);
  return other;
}

}  // namespace

void setTags(QGraphicsItem* item, std::string_view type, const QString& id, const QString& portID,
             const QString& memberID) {
  item->setData(kTagType, typeText(type));
  item->setData(kTagID, id);
  if (!portID.isEmpty()) item->setData(kTagPort, portID);
  if (!memberID.isEmpty()) item->setData(kTagMember, memberID);
}

void setTags(QGraphicsItem* item, std::string_view type, const std::string& id,
             const std::string& portID, const std::string& memberID) {
  setTags(item, type, toQString(id), toQString(portID), toQString(memberID));
}

std::string itemType(const QGraphicsItem* item) { return tag(item, kTagType); }
std::string itemID(const QGraphicsItem* item) { return tag(item, kTagID); }
std::string itemPortID(const QGraphicsItem* item) { return tag(item, kTagPort); }
std::string itemMemberID(const QGraphicsItem* item) { return tag(item, kTagMember); }

std::pair<std::string, std::string> portIDs(const QGraphicsItem* item) {
  return {itemID(item), itemPortID(item)};
}

}  // namespace ws::canvas
