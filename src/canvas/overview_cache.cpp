#include "canvas/overview_cache.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace ws::canvas {
namespace {

// More changed rectangles than this (a diagram opened, everything moved) count as a change of
// everything: a region of thousands of rectangles costs more to build than drawing it all.
constexpr qsizetype kMostRects = 64;
// What an antialiased edge may spill over an item's rectangle, and rounding.
constexpr int kSpill = 3;

bool whole(double value) { return std::abs(value - std::round(value)) < 1e-9; }

}  // namespace

QRect OverviewCache::wholeRect() const { return QRect(QPoint(), size_); }

void OverviewCache::Follow(QSize size, double dpr, const QTransform& transform) {
  const QSize pixelSize(static_cast<int>(std::lround(size.width() * dpr)),
                        static_cast<int>(std::lround(size.height() * dpr)));
  if (pixels_.isNull() || pixels_.size() != pixelSize || pixels_.devicePixelRatio() != dpr) {
    pixels_ = QPixmap(pixelSize);
    pixels_.setDevicePixelRatio(dpr);
    pixels_.fill(Qt::transparent);
    size_ = size;
    transform_ = transform;
    stale_ = wholeRect();
    return;
  }
  if (transform == transform_) return;
  const bool sameScale =
      transform.m11() == transform_.m11() && transform.m12() == transform_.m12() &&
      transform.m21() == transform_.m21() && transform.m22() == transform_.m22() &&
      transform.type() <= QTransform::TxScale && transform_.type() <= QTransform::TxScale;
  const double dx = transform.dx() - transform_.dx();
  const double dy = transform.dy() - transform_.dy();
  transform_ = transform;
  if (!sameScale || !whole(dx) || !whole(dy) || !whole(dx * dpr) || !whole(dy * dpr) ||
      std::abs(dx) >= size_.width() || std::abs(dy) >= size_.height()) {
    stale_ = wholeRect();
    return;
  }
  const int sx = static_cast<int>(std::lround(dx));
  const int sy = static_cast<int>(std::lround(dy));
  pixels_.scroll(static_cast<int>(std::lround(dx * dpr)), static_cast<int>(std::lround(dy * dpr)),
                 pixels_.rect());
  stale_.translate(sx, sy);
  stale_ += QRegion(wholeRect()) - QRegion(wholeRect().translated(sx, sy));
  stale_ &= wholeRect();
}

void OverviewCache::SceneChanged(const QList<QRectF>& rects, const QRectF& everything) {
  if (pixels_.isNull()) return;
  const QRect all = wholeRect();
  if (rects.size() > kMostRects) {
    stale_ = all;
    return;
  }
  for (const QRectF& rect : rects) {
    if (rect == everything) {
      stale_ = all;
      return;
    }
    // Clamped before rounding, so that a far item cannot overflow the integer rectangle.
    const QRectF mapped = transform_.mapRect(rect);
    const auto clamp = [](double v, int low, int high) {
      return std::isnan(v) ? low : std::clamp(v, double(low), double(high));
    };
    const double left = clamp(mapped.left(), -kSpill, all.width() + kSpill);
    const double right = clamp(mapped.right(), -kSpill, all.width() + kSpill);
    const double top = clamp(mapped.top(), -kSpill, all.height() + kSpill);
    const double bottom = clamp(mapped.bottom(), -kSpill, all.height() + kSpill);
    const QRect pixels = QRect(QPoint(static_cast<int>(std::floor(left)) - kSpill,
                                      static_cast<int>(std::floor(top)) - kSpill),
                               QPoint(static_cast<int>(std::ceil(right)) + kSpill,
                                      static_cast<int>(std::ceil(bottom)) + kSpill)) &
                         all;
    if (!pixels.isEmpty()) stale_ += pixels;
  }
}

void OverviewCache::Drop() {
  pixels_ = QPixmap();
  size_ = QSize();
  stale_ = QRegion();
}

OverviewDrawer::OverviewDrawer(QGraphicsScene* scene) : QGraphicsView(scene) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setInteractive(false);
  setFocusPolicy(Qt::NoFocus);
  viewport()->setAutoFillBackground(false);  // the picture holds the items alone
}

bool OverviewDrawer::Match(const QGraphicsView& view) {
  const QSize size = view.viewport()->size();
  if (this->size() != size) {
    resize(size);
    // A hidden widget gets its resize only when shown; the viewport and the scroll ranges follow
    // from it.
    if (testAttribute(Qt::WA_PendingResizeEvent)) {
      setAttribute(Qt::WA_PendingResizeEvent, false);
      QResizeEvent resized(size, QSize());
      QCoreApplication::sendEvent(this, &resized);
    }
  }
  if (renderHints() != view.renderHints()) setRenderHints(view.renderHints());
  // Items take some colours from the widget they draw for.
  if (viewport()->palette() != view.viewport()->palette())
    viewport()->setPalette(view.viewport()->palette());
  if (alignment() != view.alignment()) setAlignment(view.alignment());
  if (transform() != view.transform()) setTransform(view.transform());
  // Always, so that the scroll ranges are worked out again for the size taken on above.
  setSceneRect(view.sceneRect());
  horizontalScrollBar()->setValue(view.horizontalScrollBar()->value());
  verticalScrollBar()->setValue(view.verticalScrollBar()->value());
  return viewport()->size() == size && viewportTransform() == view.viewportTransform();
}

void OverviewDrawer::Draw(QPixmap& pixels, const QRegion& region) {
  viewport()->render(&pixels, region.boundingRect().topLeft(), region, QWidget::RenderFlags());
}

void OverviewDrawer::drawBackground(QPainter*, const QRectF&) {}
void OverviewDrawer::drawForeground(QPainter*, const QRectF&) {}

}  // namespace ws::canvas
