// The band dragged out on the viewport, and the edit tool's selection with it.

#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPainterPath>
#include <QRubberBand>
#include <algorithm>
#include <cstdlib>

#include "canvas/scene.h"
#include "canvas/view_gestures.h"

namespace ws::canvas {
namespace {

using namespace std::chrono_literals;

constexpr auto kWheelPauseAfterRubberBand = 800ms;

}  // namespace

void ViewportBand::Start(QWidget* viewport, QPoint point) {
  // Made on the first drag and only hidden after it, so later drags reuse the same widget.
  if (!band_) band_ = new QRubberBand(QRubberBand::Rectangle, viewport);
  origin_ = point;
  band_->setGeometry(QRect(point, QSize(1, 1)));
  band_->show();
}

void ViewportBand::Follow(QPoint point) {
  if (!band_ || !origin_) return;
  const QPoint origin = *origin_;
  // The origin may end up at any corner: from (50, 40) to (20, 70) the band sits at (20, 40), 30
  // by 30.
  band_->setGeometry(std::min(origin.x(), point.x()), std::min(origin.y(), point.y()),
                     std::abs(point.x() - origin.x()), std::abs(point.y() - origin.y()));
}

std::optional<QRect> ViewportBand::Finish() {
  if (!band_) return std::nullopt;
  const QRect shown = band_->geometry();
  band_->hide();
  return shown;
}

void ViewportBand::Hide() {
  if (band_) band_->hide();
}

bool BandGesture::move(QMouseEvent* event) {
  if (!drawing_) return false;
  band_.Follow(viewportPoint(event));
  return true;
}

void BandGesture::startBand(QMouseEvent* event) {
  drawing_ = true;
  band_.Start(viewport(), viewportPoint(event));
  // Keeps the toolkit from dragging out a band of its own beside this one.
  setDragMode(QGraphicsView::NoDrag);
  event->accept();
}

std::optional<QRect> BandGesture::finishBand() {
  drawing_ = false;
  return band_.Finish();
}

bool SelectionBandGesture::press(QMouseEvent* event) {
  // Links count here too, so the band starts only where no tagged item lies under the press.
  if (itemAt(viewportPoint(event), false)) return false;
  // Items stay fixed while the band is out; release() makes them movable again, whether or not
  // there was a band to read.
  if (canvas::Scene* s = scene()) s->SetItemsMovable(false);
  startBand(event);
  return true;
}

bool SelectionBandGesture::release(QMouseEvent* /*event*/) {
  if (!drawing_) return false;
  if (const std::optional<QRect> shown = finishBand()) {
    const QPointF a = scenePoint(shown->topLeft());
    const QPointF b = scenePoint(shown->bottomRight());
    QPainterPath area;
    // QRect's right edge is left + width - 1, so a band of zero width ends one pixel before it
    // starts; the corners are therefore put in order again.
    area.addRect(QRectF(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(b.x() - a.x()),
                        std::abs(b.y() - a.y())));
    if (QGraphicsScene* s = view_.scene())
      s->setSelectionArea(area, Qt::ReplaceSelection, Qt::IntersectsItemShape);
  }
  if (canvas::Scene* s = scene()) s->SetItemsMovable(true);
  pauseWheel(kWheelPauseAfterRubberBand);
  return true;
}

}  // namespace ws::canvas
