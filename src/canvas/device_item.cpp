#include "canvas/device_item.h"

#include <QAbstractTextDocumentLayout>
#include <QBrush>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointer>
#include <QStyleOptionGraphicsItem>
#include <QTextDocument>
#include <QTextOption>
#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "assets/icons.h"
#include "canvas/grid.h"
#include "canvas/item_tags.h"
#include "canvas/port_layout.h"
#include "canvas/scene.h"

namespace ws::canvas {
namespace {

const QColor kDeviceBrush(240, 240, 240);
const QColor kDevicePen(80, 80, 80);
const QColor kDeviceLabelText(30, 30, 30);
const QColor kPortBrush(40, 120, 220);
// A port without a link is hollow, so that free ports stand out among used ones.
const QColor kFreePortBrush(255, 255, 255);
const QColor kPortPen(20, 60, 130);

// Shared by every port: copies of a pen or brush share one instance until changed.
const QPen& portPen() {
  static const QPen pen(kPortPen);
  return pen;
}
const QBrush& portBrush(bool linked) {
  static const QBrush used(kPortBrush);
  static const QBrush free(kFreePortBrush);
  return linked ? used : free;
}

// The outline of an ellipse of the given rectangle and pen, as the toolkit makes it, kept for
// the last rectangle and pen asked for (the same for every port).
struct OutlineCache {
  QRectF rect;
  QPen pen;
  QPainterPath shape;
  QRectF bounds;
};

const OutlineCache& outlineOf(const QGraphicsEllipseItem& item) {
  static thread_local std::optional<OutlineCache> cache;
  if (!cache || cache->rect != item.rect() || cache->pen != item.pen()) {
    QGraphicsEllipseItem probe(item.rect());
    probe.setPen(item.pen());
    probe.setStartAngle(item.startAngle());
    probe.setSpanAngle(item.spanAngle());
    cache = OutlineCache{item.rect(), item.pen(), probe.shape(), probe.boundingRect()};
  }
  return *cache;
}

LabelTextItem* newLabel(const std::string& text, QPointF pos, QGraphicsItem* parent) {
  // The constructor sets plain text: host names and addresses never render as markup.
  auto* label = new LabelTextItem(QString::fromStdString(text), parent);
  label->setDefaultTextColor(kDeviceLabelText);
  label->setPos(pos);
  return label;
}

std::shared_ptr<PortItem> newDevicePort(DeviceItem& owner, const std::string& key,
                                        std::shared_ptr<const ws::Port> port) {
  auto item = std::make_shared<PortItem>();
  item->ID = key;
  item->Record = std::move(port);
  item->Owner = &owner;
  return item;
}

// How far port ellipses reach out of the box and into it, so that they straddle its border.
constexpr PortInset kDevicePortInset{6, 2};
// The room left between a label's text and the ellipses of the side it is on.
constexpr double kLabelGap = 2;

// The management address sits above the ellipses of the top side, the host name below those of
// the bottom side, so that neither is covered. A side without ports keeps its label where it is.
void keepLabelsClearOfPorts(DeviceItem& item, const RecordMap<ws::Port>& ports) {
  bool top = false, bottom = false;
  for (const auto& [key, port] : ports) {
    if (!port) continue;
    top = top || portSide(port->Side) == PortSide::Top;
    bottom = bottom || portSide(port->Side) == PortSide::Bottom;
  }
  if (top) {
    const double margin = LabelTextItem::documentMargin();
    const double textBottom = -kDevicePortInset.Outside - kLabelGap;
    item.MgmtLabel->setPos(0, textBottom + margin - item.MgmtLabel->boundingRect().height());
  }
  if (bottom) {
    const double margin = LabelTextItem::documentMargin();
    const double ellipseBottom = item.Height - kDevicePortInset.Inside + kPortSize;
    item.Label->setPos(0, ellipseBottom + kLabelGap - margin);
  }
}

}  // namespace

QRectF PortEllipseItem::boundingRect() const {
  if (startAngle() != 0 || spanAngle() != 360 * 16) return QGraphicsEllipseItem::boundingRect();
  return outlineOf(*this).bounds;
}

QPainterPath PortEllipseItem::shape() const {
  if (startAngle() != 0 || spanAngle() != 360 * 16) return QGraphicsEllipseItem::shape();
  return outlineOf(*this).shape;
}

void PortEllipseItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
                            QWidget* widget) {
  if (!TooSmallToSee(*this, *painter, widget)) QGraphicsEllipseItem::paint(painter, option, widget);
}

namespace {

// The document every label is laid out in, one at a time: made on first use and gone with the
// application. The text it holds last is kept, so that measuring or drawing the same label again
// lays nothing out.
QTextDocument& labelDocument(const QString& text) {
  static QPointer<QTextDocument> document;
  static QString laidOut;
  if (!document) {
    document = new QTextDocument(QCoreApplication::instance());
    // Names read left to right whatever their first letter: a name that starts with a
    // right-to-left mark or letter does not flip the whole label.
    QTextOption option = document->defaultTextOption();
    option.setTextDirection(Qt::LeftToRight);
    document->setDefaultTextOption(option);
    document->setPlainText(text);
    laidOut = text;
  } else if (laidOut != text) {
    document->setPlainText(text);
    laidOut = text;
  }
  return *document;
}

}  // namespace

LabelTextItem::LabelTextItem(const QString& text, QGraphicsItem* parent) : QGraphicsItem(parent) {
  setPlainText(text);
}

void LabelTextItem::setPlainText(const QString& text) {
  const QRectF bounds(QPointF(0, 0), labelDocument(text).size());
  text_ = text;
  if (bounds != bounds_) prepareGeometryChange();
  bounds_ = bounds;
  update();
}

void LabelTextItem::setDefaultTextColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  update();
}

double LabelTextItem::documentMargin() {
  static const double margin = QTextDocument().documentMargin();
  return margin;
}

void LabelTextItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget* widget) {
  if (TooSmallToSee(*this, *painter, widget)) return;
  QTextDocument& document = labelDocument(text_);
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette.setColor(QPalette::Text, color_);
  context.clip = bounds_;
  painter->save();
  painter->setClipRect(bounds_, Qt::IntersectClip);
  document.documentLayout()->draw(painter, context);
  painter->restore();
}

namespace {
bool levelOfDetail = true;
}  // namespace

void SetLevelOfDetail(bool on) { levelOfDetail = on; }
bool LevelOfDetail() { return levelOfDetail; }

bool TooSmallToSee(const QGraphicsItem& item, const QPainter& painter, const QWidget* widget) {
  constexpr double kFewestPixels = 2;
  if (!widget || !levelOfDetail) return false;
  const double scale =
      QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter.worldTransform());
  const QRectF box = item.boundingRect();
  return std::min(box.width(), box.height()) * scale < kFewestPixels;
}

QVariant MovableRectItem::itemChange(GraphicsItemChange change, const QVariant& value) {
  if (change == ItemPositionHasChanged) {
    if (auto* items = qobject_cast<ItemScene*>(scene())) items->Owner.BoxMoved(*this);
  }
  return QGraphicsRectItem::itemChange(change, value);
}

QGraphicsEllipseItem* PortItem::EllipseItem() const {
  if (ellipse_ || !Owner || !Owner->Rect) return ellipse_;
  ellipse_ = new PortEllipseItem(0, 0, kPortSize, kPortSize, Owner->Rect);
  ellipse_->setBrush(portBrush(LinkCount > 0));
  ellipse_->setPen(portPen());
  setTags(ellipse_, kTypePort, QString::fromStdString(Owner->ID), QString::fromStdString(ID));
  ellipse_->setPos(Place);
  ellipse_->setVisible(Owner->ForceShow || LinkCount > 0);
  return ellipse_;
}

void PortItem::AddLink() {
  ++LinkCount;
  QGraphicsEllipseItem* ellipse = EllipseItem();
  if (!ellipse) return;
  ellipse->setVisible(true);
  if (LinkCount == 1) ellipse->setBrush(portBrush(true));
}

std::string PortItem::DisplayName() const { return Record->Name.empty() ? ID : Record->Name.str(); }

void PortItem::RemoveLink() {
  if (LinkCount > 0) --LinkCount;
  if (!ellipse_) return;
  ellipse_->setVisible(LinkCount > 0);
  if (LinkCount == 0) ellipse_->setBrush(portBrush(false));
}

void DeviceItem::UpdatePortLayout() {
  std::vector<PortPlacing> placing;
  std::vector<PortItem*> items;
  placing.reserve(Ports.size());
  items.reserve(Ports.size());
  for (const auto& [key, port] : Ports) {
    placing.push_back({port->Record->Side, port->Record->Order});
    items.push_back(port.get());
  }
  const std::vector<QPointF> places =
      layoutPorts(placing, QRectF(0, 0, Width, Height), kDevicePortInset);
  for (size_t i = 0; i < items.size(); ++i) {
    items[i]->Place = places[i];
    if (QGraphicsEllipseItem* ellipse = items[i]->MadeEllipse()) ellipse->setPos(places[i]);
  }
}

void DeviceItem::UpdatePortVisibility() {
  for (const auto& [key, port] : Ports) {
    if (ForceShow) {
      port->EllipseItem()->setVisible(true);
    } else if (QGraphicsEllipseItem* ellipse = port->MadeEllipse()) {
      ellipse->setVisible(port->LinkCount > 0);
    }
  }
}

std::vector<PortPlacing> placingOf(const RecordMap<ws::Port>& ports) {
  std::vector<PortPlacing> placing;
  placing.reserve(ports.size());
  for (const auto& [key, port] : ports)
    if (port) placing.push_back({port->Side, port->Order});
  return placing;
}

std::shared_ptr<DeviceItem> newDeviceItem(const ws::Device& device,
                                          const std::optional<QPixmap>& icon) {
  auto item = std::make_shared<DeviceItem>();
  item->ID = device.ID;
  item->IconName = device.Icon;
  if (icon) {
    item->Width = icon->width();
    item->Height = icon->height();
  }
  // A side with more ports than its length spreads apart grows until they are clear of each
  // other; the icon stays in the middle of the larger box.
  const QSizeF natural(item->Width, item->Height);
  if (device.Ports) {
    const QSizeF room = sizeForPorts(placingOf(*device.Ports), natural, kPortPitch);
    item->Width = room.width();
    item->Height = room.height();
  }

  item->Rect = new DeviceBoxItem(0, 0, item->Width, item->Height);
  item->Rect->setFlag(QGraphicsItem::ItemIsMovable);
  item->Rect->setFlag(QGraphicsItem::ItemIsSelectable);
  item->Rect->setFlag(QGraphicsItem::ItemSendsGeometryChanges);
  item->Rect->setBrush(kDeviceBrush);
  item->Rect->setPen(QPen(kDevicePen));
  setTags(item->Rect, kTypeDevice, device.ID);
  item->Rect->setPos(SanePoint(device.PosX, device.PosY));

  // Creation order is stacking order: ports are drawn above the icon.
  item->Label = newLabel(device.Hostname, {0, item->Height + 2}, item->Rect);
  item->MgmtLabel = newLabel(device.ManagementIP, {0, -16}, item->Rect);
  if (device.Ports) keepLabelsClearOfPorts(*item, *device.Ports);
  if (icon) {
    item->Icon = new QGraphicsPixmapItem(*icon, item->Rect);
    if (item->Width != natural.width() || item->Height != natural.height())
      item->Icon->setPos((item->Width - natural.width()) / 2,
                         (item->Height - natural.height()) / 2);
  }
  if (device.Ports) {
    item->Ports.reserve(device.Ports->size());
    for (const auto& [key, port] : *device.Ports) {
      if (port) item->Ports[key] = newDevicePort(*item, key, port);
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
  // The icon set is built in and never changes: each icon is decoded once, and every device
  // that shows it shares its pixels.
  static std::map<std::string, std::optional<QPixmap>, std::less<>> decoded;
  if (const auto known = decoded.find(iconName); known != decoded.end()) return known->second;
  const Result<std::string> bytes = ReadIcon(iconName);
  std::optional<QPixmap> icon = bytes ? iconFromBytes(*bytes) : std::nullopt;
  decoded.emplace(std::string(iconName), icon);
  return icon;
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
