// Links across a large diagram: hit tests answer as the stroked hit shape does, and a view strokes
// only the pieces of a long link near it, along the line the whole stroke follows and alike in
// every repaint.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionGraphicsItem>
#include <QWidget>
#include <cmath>
#include <string>

#include "canvas/link_item.h"

namespace ws::canvas {
namespace {

// As links are routed: a short straight piece out of each port and a long curve between them.
QPainterPath routed(QPointF from, QPointF c1, QPointF c2, QPointF to) {
  QPainterPath path(from);
  path.lineTo(from + QPointF(0, 12));
  path.cubicTo(c1, c2, to - QPointF(0, 12));
  path.lineTo(to);
  return path;
}

struct Shape {
  const char* name;
  QPainterPath path;
};

std::vector<Shape> shapes() {
  return {
      {"down the diagram", routed({100, 0}, {100, 9000}, {3000, 9000}, {3000, 18000})},
      {"a wide s-bend", routed({0, 0}, {6000, -500}, {-2000, 4500}, {5000, 4000})},
      {"straight", routed({0, 0}, {0, 4000}, {0, 8000}, {0, 12000})},
      // Zoomed out, a window at its start holds both ends: the curve leaves it and comes back.
      {"a u-turn", routed({0, 0}, {0, 4000}, {300, 4000}, {300, 0})},
      {"two runs",
       [] {
         QPainterPath p = routed({0, 0}, {0, 3000}, {2000, 3000}, {2000, 6000});
         p.moveTo(4000, 0);
         p.lineTo(-500, 7000);
         return p;
       }()},
  };
}

TEST(LongLinks, HitTestsAnswerAsTheStrokedShape) {
  for (const Shape& shape : shapes()) {
    LinkPathItem item;
    item.setPath(shape.path);
    const QPainterPath stroked = item.shape();
    const QRectF box = item.boundingRect();
    int hits = 0, misses = 0;
    // Points over the whole box, denser than the hit width, and small squares like the pixel a
    // view asks about.
    for (double y = box.top(); y <= box.bottom(); y += box.height() / 160) {
      for (double x = box.left(); x <= box.right(); x += box.width() / 160) {
        const QPointF p(x, y);
        const bool inside = stroked.contains(p);
        (inside ? hits : misses)++;
        ASSERT_EQ(item.contains(p), inside) << shape.name << " at " << x << ", " << y;
        QPainterPath pixel;
        pixel.addRect(QRectF(p, QSizeF(4, 4)));
        ASSERT_EQ(item.collidesWithPath(pixel, Qt::IntersectsItemShape), stroked.intersects(pixel))
            << shape.name << " at " << x << ", " << y;
      }
    }
    // Along the line, where the answers matter most: just within and just beyond half the hit
    // width across it.
    for (double t = 0; t <= 1; t += 0.01) {
      const QPointF at = shape.path.pointAtPercent(t);
      const double angle = shape.path.angleAtPercent(t) * M_PI / 180;
      const QPointF across(std::sin(angle), std::cos(angle));
      for (double off : {0.0, 2.5, -2.5, 3.5, -3.5, 9.0}) {
        const QPointF p = at + across * off;
        ASSERT_EQ(item.contains(p), stroked.contains(p))
            << shape.name << " at " << t << ", " << off << " across";
      }
    }
    EXPECT_GT(hits, 0) << shape.name;
    EXPECT_GT(misses, 0) << shape.name;
    // A test against the box is about the box, however far the line is.
    QPainterPath corner;
    corner.addRect(QRectF(box.topLeft(), QSizeF(1, 1)));
    EXPECT_TRUE(item.collidesWithPath(corner, Qt::IntersectsItemBoundingRect)) << shape.name;
    // A band around all of it contains it.
    QPainterPath band;
    band.addRect(box.adjusted(-5, -5, 5, 5));
    EXPECT_TRUE(item.collidesWithPath(band, Qt::ContainsItemShape)) << shape.name;
  }
}

// The pixels the item paints into a window of `size` on the scene at `topLeft`, drawn for a view
// (a widget given) or for an export.
QImage painted(LinkPathItem& item, QPointF topLeft, double scale, QWidget* view,
               QStyle::State state = QStyle::State_None, QSize size = {300, 200}) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(scale, scale);
  painter.translate(-topLeft);
  QStyleOptionGraphicsItem option;
  option.state = state;
  option.exposedRect = item.boundingRect();
  item.paint(&painter, &option, view);
  return image;
}

// Any ink: a thin line zoomed out is drawn in light shades only.
bool dark(QRgb pixel) { return qGray(pixel) < 235; }

int darkPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += dark(image.pixel(x, y));
  return count;
}

// Dark pixels of `a` with no dark pixel of `b` within `reach` pixels.
int unmatched(const QImage& a, const QImage& b, int reach) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (!dark(a.pixel(x, y))) continue;
      bool found = false;
      for (int v = std::max(0, y - reach); v <= std::min(b.height() - 1, y + reach) && !found; ++v)
        for (int u = std::max(0, x - reach); u <= std::min(b.width() - 1, x + reach) && !found; ++u)
          found = dark(b.pixel(u, v));
      count += !found;
    }
  }
  return count;
}

int largestDifference(const QImage& a, const QImage& b) {
  int largest = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                          std::abs(qBlue(p) - qBlue(q))});
    }
  }
  return largest;
}

TEST(LongLinks, AViewShowsTheLinkAsAWholeAndAlikeInEveryRepaint) {
  QWidget view;
  for (const Shape& shape : shapes()) {
    for (int width : {kLinkWidth, kSelectedLinkWidth}) {
      LinkPathItem item;
      item.setPath(shape.path);
      item.setPen(QPen(QColor(30, 60, 200), width));
      int windows = 0;
      // Windows along the line and at its ends, at 100% and zoomed in and out.
      for (double t : {0.0, 0.13, 0.5, 0.77, 1.0}) {
        for (double scale : {1.0, 3.0, 0.4}) {
          const std::string where = std::string(shape.name) + ", width " + std::to_string(width) +
                                    ", at " + std::to_string(t) + ", scale " +
                                    std::to_string(scale);
          const QPointF centre = shape.path.pointAtPercent(t);
          const QPointF topLeft = centre - QPointF(150, 100) / scale;
          const QImage whole = painted(item, topLeft, scale, nullptr);
          const QImage seen = painted(item, topLeft, scale, &view);
          if (darkPixels(whole) == 0) continue;
          ++windows;
          // The pieces follow the curve the whole stroke follows, to within a pixel or two (the
          // toolkit approximates a long curve's outline more coarsely than a short one's).
          EXPECT_EQ(unmatched(seen, whole, 2), 0) << where;
          EXPECT_EQ(unmatched(whole, seen, 2), 0) << where;
          // A repaint of the window alone matches the same window within a larger repaint, as
          // after a scroll, where only the strip that came into view is drawn: to within a few
          // steps of 255 where the toolkit rasterises a larger outline differently.
          const QImage larger = painted(item, topLeft - QPointF(170, 130) / scale, scale, &view,
                                        QStyle::State_None, {640, 460});
          EXPECT_LE(largestDifference(seen, larger.copy(170, 130, 300, 200)), 8) << where;
        }
      }
      EXPECT_GE(windows, 10) << shape.name;
    }
  }
}

TEST(LongLinks, DashedAndSelectedLinksAreStrokedWhole) {
  QWidget view;
  LinkPathItem item;
  item.setPath(shapes().front().path);
  const QPointF topLeft = item.path().pointAtPercent(0.5) - QPointF(150, 100);
  for (Qt::PenStyle style : {Qt::DotLine, Qt::SolidLine}) {
    QPen pen(Qt::black, 2);
    pen.setStyle(style);
    item.setPen(pen);
    const QStyle::State state =
        style == Qt::SolidLine ? QStyle::State_Selected : QStyle::State_None;
    const QImage whole = painted(item, topLeft, 1, nullptr, state);
    EXPECT_GT(darkPixels(whole), 0);
    EXPECT_EQ(painted(item, topLeft, 1, &view, state), whole) << style;
  }
}

}  // namespace
}  // namespace ws::canvas
