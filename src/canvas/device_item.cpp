#include "canvas/device_item.h"

#include <QBrush>
#include <QImage>
#include <QPen>
#include <vector>

#include "assets/icons.h"
#include "canvas/item_tags.h"
#include "canvas/port_layout.h"

namespace ws::canvas {
namespace {

const QColor kDeviceBrush(240, 240, 240);
const QColor kDevicePen(80, 80, 80);
const QColor kDeviceLabelText(30, 30, 30);
const QColor kPortBrush(40, 120, 220);
const QColor kPortPen(20, 60, 130);

QGraphicsTextItem* newLabel(const std::string& text, QPointF pos, QGraphicsItem* parent) {
  // The constructor sets plain text: host names and addresses never render as markup.
  auto* label = new QGraphicsTextItem(QString::fromStdString(text), parent);
  label->setDefaultTextColor(kDeviceLabelText);
  label->setPos(pos);
  return label;
}

std::shared_ptr<PortItem> newDevicePort(const std::string& deviceID, const std::string& key,
                                        const ws::Port& port, QGraphicsItem* parent) {
  auto item = std::make_shared<PortItem>();
  item->ID = key;
  item->TemplateID = port.TemplateID;
  item->Name = port.Name;
  item->Kind = port.Kind;
  item->Side = port.Side;
  item->Order = port.Order;
  item->Ellipse = new QGraphicsEllipseItem(0, 0, kPortSize, kPortSize, parent);
  item->Ellipse->setBrush(kPortBrush);
  item->Ellipse->setPen(QPen(kPortPen));
  setTags(item->Ellipse, kTypePort, deviceID, key);
  return item;
}

}  // namespace

QVariant MovableRectItem::itemChange(GraphicsItemChange change, const QVariant& value) {
  if (change == ItemPositionHasChanged && OnMoved) OnMoved();
  return QGraphicsRectItem::itemChange(change, value);
}

void PortItem::AddLink() {
  ++LinkCount;
  if (Ellipse) Ellipse->setVisible(true);
}

std::string PortItem::DisplayName() const { return Name.empty() ? ID : Name; }

void PortItem::RemoveLink() {
  if (LinkCount > 0) --LinkCount;
  if (Ellipse) Ellipse->setVisible(LinkCount > 0);
}

void DeviceItem::UpdatePortLayout() {
  std::vector<PortPlacing> placing;
  std::vector<PortItem*> items;
  for (const auto& [key, port] : Ports) {
    placing.push_back({port->Side, port->Order});
    items.push_back(port.get());
  }
  const std::vector<QPointF> places =
      layoutPorts(placing, QRectF(0, 0, Width, Height), PortInset{6, 2});
  for (size_t i = 0; i < items.size(); ++i) items[i]->Ellipse->setPos(places[i]);
}

void DeviceItem::UpdatePortVisibility() {
  for (const auto& [key, port] : Ports) port->Ellipse->setVisible(ForceShow || port->LinkCount > 0);
}

std::shared_ptr<DeviceItem> newDeviceItem(const ws::Device& device,
                                          const std::optional<QPixmap>& icon) {
  auto item = std::make_shared<DeviceItem>();
  item->ID = device.ID;
  if (icon) {
    item->Width = icon->width();
    item->Height = icon->height();
  }

  item->Rect = new MovableRectItem(0, 0, item->Width, item->Height);
  item->Rect->setFlag(QGraphicsItem::ItemIsMovable);
  item->Rect->setFlag(QGraphicsItem::ItemIsSelectable);
  item->Rect->setFlag(QGraphicsItem::ItemSendsGeometryChanges);
  item->Rect->setBrush(kDeviceBrush);
  item->Rect->setPen(QPen(kDevicePen));
  setTags(item->Rect, kTypeDevice, device.ID);
  item->Rect->setPos(device.PosX, device.PosY);

  // Creation order is stacking order: ports are drawn above the icon.
  item->Label = newLabel(device.Hostname, {0, item->Height + 2}, item->Rect);
  item->MgmtLabel = newLabel(device.ManagementIP, {0, -16}, item->Rect);
  if (icon) item->Icon = new QGraphicsPixmapItem(*icon, item->Rect);
  if (device.Ports) {
    for (const auto& [key, port] : *device.Ports) {
      if (port) item->Ports[key] = newDevicePort(device.ID, key, *port, item->Rect);
    }
  }
  return item;
}

std::shared_ptr<DeviceItem> NewDeviceItem(const ws::Device& device) {
  std::optional<QPixmap> icon;
  if (!device.Icon.empty()) icon = loadDeviceIcon(device.Icon);
  return newDeviceItem(device, icon);
}

std::optional<QPixmap> loadDeviceIcon(std::string_view iconName) {
  const Result<std::string> bytes = ReadIcon(iconName);
  if (!bytes) return std::nullopt;
  return iconFromBytes(*bytes);
}

std::optional<QPixmap> iconFromBytes(const std::string& bytes) {
  if (bytes.empty()) return std::nullopt;
  QImage image = QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()),
                                  static_cast<int>(bytes.size()));
  if (image.isNull()) return std::nullopt;
  if (image.format() != QImage::Format_ARGB32_Premultiplied)
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPixmap pixmap = QPixmap::fromImage(image);
  if (pixmap.isNull()) return std::nullopt;
  if (pixmap.width() > 0 && pixmap.height() > 0 &&
      (pixmap.width() > kMaxIconSide || pixmap.height() > kMaxIconSide)) {
    const int side = static_cast<int>(kMaxIconSide);
    pixmap = pixmap.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  return pixmap;
}

}  // namespace ws::canvas
