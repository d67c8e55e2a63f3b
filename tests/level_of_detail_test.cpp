// Ports and labels (of devices and links) are left out of a view where they would come out smaller
// than a couple of pixels, come back when zoomed in, and are always drawn by exports (no view).

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QWidget>

#include "canvas/scene.h"
#include "canvas_fixtures.h"

namespace ws::test {
namespace {

// Pixels the item paints at `scale`, drawn for a view (a widget given) or for an export.
int paintedPixels(QGraphicsItem& item, double scale, QWidget* view) {
  QImage image(400, 200, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.translate(20, 20);
    painter.scale(scale, scale);
    painter.translate(-item.boundingRect().topLeft());
    QStyleOptionGraphicsItem option;
    option.exposedRect = item.boundingRect();
    item.paint(&painter, &option, view);
  }
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) != 0;
  return count;
}

TEST(LevelOfDetail, PortsAndLabelsHideOnlyInAViewAndOnlyWhenTooSmall) {
  auto d = FreshDiagram();
  Put(*d, MakeDevice("sw", 0, 0, {{"p1", "Gi1", "bottom", 1}}, "access-switch-1"));
  Put(*d, MakeDevice("up", 0, -300, {{"u1", "Te1", "bottom", 1}}, "dist-1"));
  Put(*d, MakeLink("l", "up", "u1", "sw", "p1", "copper", "uplink"));
  canvas::Scene scene(d);
  scene.RebuildFromDiagram();
  QGraphicsItem& port = *scene.Devices.at("sw")->Ports.at("p1")->EllipseItem();
  QGraphicsItem& label = *scene.Devices.at("sw")->Label;
  QGraphicsItem& linkLabel = *scene.Links.at("l")->Label;
  QWidget view;
  const struct {
    const char* name;
    QGraphicsItem* item;
    double scale;
    bool inView;
    bool drawn;
  } cases[] = {
      {"port at 100%", &port, 1, true, true},
      {"port at 20% in a view", &port, 0.2, true, false},
      {"port at 20% in an export", &port, 0.2, false, true},
      {"label at 100%", &label, 1, true, true},
      {"label at 50%", &label, 0.5, true, true},
      {"label at 5% in a view", &label, 0.05, true, false},
      {"label at 5% in an export", &label, 0.05, false, true},
      {"link label at 100%", &linkLabel, 1, true, true},
      {"link label at 5% in a view", &linkLabel, 0.05, true, false},
  };
  for (const auto& c : cases) {
    const int pixels = paintedPixels(*c.item, c.scale, c.inView ? &view : nullptr);
    EXPECT_EQ(pixels > 0, c.drawn) << c.name << ": " << pixels << " pixels";
  }
}

}  // namespace
}  // namespace ws::test
