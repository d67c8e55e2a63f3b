#pragma once

// What the items of the canvas look like at a scale where the view shows a large part of the
// network, kept between repaints. Painting thousands of devices and links again for every repaint
// (a window uncovered, a device hovered or moved, a scroll) makes every frame long; the view paints
// from this picture instead and draws again only what changed in the scene or scrolled into view.
// It holds the items alone, on transparent pixels: the background and the foreground stay live.

#include <QGraphicsView>
#include <QList>
#include <QPixmap>
#include <QRectF>
#include <QRegion>
#include <QSize>
#include <QTransform>

namespace ws::canvas {

class OverviewCache {
 public:
  // Fits the picture to a viewport of `size` (logical pixels, `dpr` device pixels each) drawn
  // through `transform`. A scroll by whole device pixels moves what it holds and leaves the strip
  // that came into view to draw; any other change leaves all of it to draw.
  void Follow(QSize size, double dpr, const QTransform& transform);
  // Scene rectangles that changed. `everything` is the scene's own rectangle, which the scene
  // reports when all of it changed (items may lie beyond it).
  void SceneChanged(const QList<QRectF>& rects, const QRectF& everything);
  // Lets go of the picture and its memory; the next repaint through it draws everything.
  void Drop();

  // The viewport pixels (logical) still to draw before the picture can be shown.
  const QRegion& Stale() const { return stale_; }
  // Whether everything is still to draw.
  bool Cold() const { return stale_ == QRegion(wholeRect()); }
  void MarkDrawn() { stale_ = QRegion(); }
  void MarkAllStale() { stale_ = wholeRect(); }
  QPixmap& Pixels() { return pixels_; }
  bool Holds() const { return !pixels_.isNull(); }

 private:
  QRect wholeRect() const;

  QPixmap pixels_;
  QSize size_;
  QTransform transform_;
  QRegion stale_;
};

// A view that is never shown, on the scene of a canvas view, through which the items are drawn into
// the kept picture: the items draw for it exactly as for a view on screen (what is too small to see
// left out, only the items in the part drawn looked up), and it draws no background.
class OverviewDrawer final : public QGraphicsView {
 public:
  explicit OverviewDrawer(QGraphicsScene* scene);
  // Takes on the view's viewport size, zoom and scroll; false when its picture would still differ.
  bool Match(const QGraphicsView& view);
  // Draws the items of `region` (viewport pixels) into the picture, over what it holds.
  void Draw(QPixmap& pixels, const QRegion& region);

 protected:
  void drawBackground(QPainter* painter, const QRectF& rect) override;
  void drawForeground(QPainter* painter, const QRectF& rect) override;
};

}  // namespace ws::canvas
