#pragma once

// What the pointer shows of the port under it: a ring around the port with its name and kind
// in a tag beside it, and a tooltip that also gives its speed and the far ends of its links.

#include <QGraphicsObject>
#include <QRectF>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "canvas/item_tags.h"
#include "canvas/port_layout.h"
#include "model/diagram.h"

namespace ws::canvas {

struct ConnectEndpoint;

struct PortFacts {
  std::string Name;  // the port's name, else its id
  std::string Kind;
  std::string Speed;
  std::vector<std::string> FarEnds;  // "host port" at the other end of each of its links
};

// The facts of the port an anchor stands for; none for a whole stack or a port the diagram does
// not hold. The far ends cost a pass over every link, and are looked up only when asked for.
std::optional<PortFacts> describePort(const ws::Diagram& diagram, const ConnectEndpoint& end,
                                      bool withFarEnds = true);
// "Gi1/0/17 · rj45", or the name alone for a port without a kind.
QString portTagText(const PortFacts& facts);
// The name, then "Kind: ", "Speed: " and one "Linked to: " line per link, or "Not linked".
QString portToolTip(const PortFacts& facts);

// The mark of the port under the pointer. It belongs to the scene, is drawn above everything,
// is never hit and never part of an export or of the drawing's extent.
class PortHoverItem final : public QGraphicsObject {
  Q_OBJECT

 public:
  enum { Type = kPortHoverKind };
  PortHoverItem();

  // Rings the ellipse (scene rectangle) and shows the text beside it, away from the device.
  void Show(const QRectF& ellipse, PortSide side, const QString& text);
  const QString& Text() const { return text_; }

  int type() const override { return Type; }
  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  QRectF ring_;
  QString text_;
  class Tag;
  Tag* tag_;  // a child that keeps its size on screen at every zoom
};

}  // namespace ws::canvas
