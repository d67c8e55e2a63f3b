#include "canvas/view.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGestureEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPinchGesture>
#include <QRubberBand>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "canvas/duplicate.h"
#include "canvas/grid.h"
#include "canvas/group_edit.h"
#include "canvas/inline_text.h"
#include "canvas/item_tags.h"
#include "canvas/link_item.h"
#include "canvas/scene.h"
#include "canvas/text_util.h"
#include "edit/editor.h"

namespace ws::canvas {
namespace {

using namespace std::chrono_literals;

constexpr auto kWheelPauseAfterPress = 500ms;
constexpr auto kWheelPauseAfterRubberBand = 800ms;
const QString kTemplateMime = QStringLiteral("application/x-topox-template-id");

QGraphicsView::DragMode dragModeFor(Tool tool) {
  return tool == ToolPan ? QGraphicsView::ScrollHandDrag : QGraphicsView::NoDrag;
}

}  // namespace

View::View(canvas::Scene* scene, edit::Editor* editor)
    : QGraphicsView(scene ? scene->QScene.get() : nullptr), Scene(scene), Editor(editor) {
  // A text just placed keeps its first edit in its own step only while that step is the newest
  // and the diagram the same one.
  if (Editor) {
    connect(Editor->History(), &QUndoStack::indexChanged, this, [this] { fresh.reset(); });
    connect(Editor, &edit::Editor::diagramReset, this, [this] { fresh.reset(); });
  }
  // A link being drawn ends as soon as the anchor it started from goes (a deleted device, an
  // undo), instead of at the next move, which would read the anchor's freed items.
  if (!Scene) return;
  connect(Scene, &canvas::Scene::anchorsRemoved, this, [this] { endConnectionIfStartGone(); });
  connect(Scene, &canvas::Scene::groupTitleEdited, this,
          [this](const std::string& groupID, const QString& title) {
            if (!Editor || !Editor->Diagram()) return;
            const auto record = FindRecord(Editor->Diagram()->Groups, groupID);
            if (!record) return;
            ws::Group after = *record;
            after.Title = title.toStdString();
            ChangeGroup(*Editor, "Edit Group", after);
          });
  connect(Scene, &canvas::Scene::textEdited, this,
          [this](const std::string& textID, const QString& text) { onTextEdited(textID, text); });
  connect(Scene, &canvas::Scene::textEditCancelled, this,
          [this](const std::string& textID) { onTextEditCancelled(textID); });
}

// The preview is the only item the view puts into the scene; it goes with the view.
View::~View() { dropPreview(); }

std::shared_ptr<ws::Diagram> View::diagram() const { return Editor ? Editor->Diagram() : nullptr; }

QPoint View::viewportPoint(const QMouseEvent* event) const { return event->position().toPoint(); }

View* NewView(canvas::Scene* scene, edit::Editor* editor) {
  auto* view = new View(scene, editor);
  view->setRenderHint(QPainter::Antialiasing, true);
  view->setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
  view->setDragMode(QGraphicsView::RubberBandDrag);
  view->setAcceptDrops(true);
  // Anchoring under the mouse also turns on mouse tracking, which the logical-link hover needs.
  view->setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
  view->setResizeAnchor(QGraphicsView::AnchorUnderMouse);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  view->setAttribute(Qt::WA_AcceptTouchEvents, true);
  view->grabGesture(Qt::PinchGesture);
  if (scene && scene->QScene) {
    QObject::connect(scene->QScene.get(), &QObject::destroyed, view, [view] { delete view; });
  }
  return view;
}

void View::SetTool(canvas::Tool tool) {
  if (tool == ToolText && Tool != ToolText) toolBeforeText = Tool;
  Tool = tool;
  setDragMode(dragModeFor(tool));
  // Groups are drawn under the edit tool only.
  if (tool != ToolEdit) ArmAddGroup(false);
}

void View::ApplyViewState(const ws::ViewState& state) {
  // NaN fails the comparison too and shows the scene unscaled.
  const double zoom = state.Zoom > 0 ? state.Zoom : 1;
  resetTransform();
  scale(zoom, zoom);
  centerOn(state.CenterX, state.CenterY);
  emit zoomChanged();
}

QGraphicsItem* View::itemAtPosWithFilter(QPoint point, bool skipLinks) const {
  for (QGraphicsItem* item : items(point)) {
    // A stack draws its members' ports without an item each: the port under the point becomes
    // an anchor item now, and anything else there is for the items below.
    if (const auto* band = qgraphicsitem_cast<const MemberPortsItem*>(item)) {
      if (QGraphicsItem* port = stackPortAt(*band, point)) return port;
      continue;
    }
    const std::string type = itemType(item);
    if (type.empty()) continue;
    if (skipLinks && type == kTypeLink) continue;
    return item;
  }
  return nullptr;
}

QGraphicsItem* View::stackPortAt(const MemberPortsItem& band, QPoint point) const {
  if (!Scene || !band.parentItem()) return nullptr;
  const auto stack = Scene->Stacks.find(itemID(band.parentItem()));
  if (stack == Scene->Stacks.end()) return nullptr;
  // The pixel under the point, as the toolkit's own item search takes it.
  const QRectF area = viewportTransform().inverted().mapRect(QRectF(point, QSizeF(1, 1)));
  const std::shared_ptr<StackPortItem> port = stack->second->memberPortAt(band, area);
  return port ? port->Ellipse : nullptr;
}

QGraphicsItem* View::itemAtEvent(const QMouseEvent* event) const {
  return itemAtPosWithFilter(viewportPoint(event), true);
}

// --- mouse -----------------------------------------------------------------------------------

void View::mousePressEvent(QMouseEvent* event) {
  const QPoint at = viewportPoint(event);
  const bool onEmptyCanvas = itemAtPosWithFilter(at, false) == nullptr;
  // A click that lands on nothing is often followed by a stray scroll; it must not zoom.
  if (Tool != ToolPan && onEmptyCanvas) suppressWheelUntil = now() + kWheelPauseAfterPress;

  if (Tool == ToolText) {
    handleTextPress(event);
    event->accept();
    return;
  }
  if (addingGroup && event->button() == Qt::LeftButton) {
    groupBand = true;
    startSelectionDrag(at);
    setDragMode(QGraphicsView::NoDrag);
    event->accept();
    return;
  }
  if (Tool == ToolEdit && (handleConnectPress(event) || handleGroupPress(event))) {
    event->accept();
    return;
  }
  if (Tool == ToolBrowse && Scene) Scene->SetItemsMovable(false);

  selectionDrag = false;
  if (Tool == ToolEdit && onEmptyCanvas) {
    selectionDrag = true;
    if (Scene) Scene->SetItemsMovable(false);
    startSelectionDrag(at);
    setDragMode(QGraphicsView::NoDrag);
    event->accept();
    return;
  }

  // The toolkit's own rubber band must never start: the edit tool draws its own.
  setDragMode(dragModeFor(Tool));
  captureDragStart(event);
  QGraphicsView::mousePressEvent(event);
}

void View::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = viewportPoint(event);
  updateLogicalHover(at);
  if (selectionDrag || groupBand) {
    updateSelectionDrag(at);
    event->accept();
    return;
  }
  if (Tool == ToolEdit && (handleConnectMove(event) || handleGroupMove(event))) {
    event->accept();
    return;
  }
  QGraphicsView::mouseMoveEvent(event);
}

void View::mouseReleaseEvent(QMouseEvent* event) {
  handleRelease(event);
  // The press this release ends is over, moved or not; a later release (under another tool, after
  // an undo moved the device) must not record a move from it.
  dragStartPos.reset();
  dragItemID.clear();
  dragItemType.clear();
  dragStartPositions.clear();
}

void View::handleRelease(QMouseEvent* event) {
  if (groupBand) {
    finishGroupBand();
    if (Tool != ToolPan) setDragMode(QGraphicsView::RubberBandDrag);
    event->accept();
    return;
  }
  if (handleGroupRelease(event)) {
    event->accept();
    return;
  }
  if (selectionDrag) {
    finishSelectionDrag();
    if (Scene) Scene->SetItemsMovable(true);
    selectionDrag = false;
    suppressWheelUntil = now() + kWheelPauseAfterRubberBand;
    event->accept();
    return;
  }
  if (Tool == ToolEdit && handleConnectRelease(event)) {
    event->accept();
    return;
  }
  captureDragRelease(event);
  QGraphicsView::mouseReleaseEvent(event);
  if (Tool != ToolPan) setDragMode(QGraphicsView::RubberBandDrag);
}

void View::mouseDoubleClickEvent(QMouseEvent* event) {
  QGraphicsItem* hit = itemAtEvent(event);
  if (qgraphicsitem_cast<DeviceBoxItem*>(hit)) {
    emit deviceDoubleClicked(itemID(hit));
    event->accept();
    return;
  }
  // A double-click into a text being edited selects a word there.
  if (!EditingInPlace(scene()) && (editGroupTitle(hit) || (Tool == ToolEdit && editText(hit)))) {
    event->accept();
    return;
  }
  QGraphicsView::mouseDoubleClickEvent(event);
}

// --- navigation ------------------------------------------------------------------------------

void View::wheelEvent(QWheelEvent* event) {
  const bool suppressed = suppressWheelUntil != Clock::time_point{} && now() < suppressWheelUntil;
  if (selectionDrag || suppressed) {
    event->accept();
    return;
  }
  // Trackpads report pixels; they scroll, and so does a purely horizontal wheel.
  if (!event->pixelDelta().isNull()) {
    QGraphicsView::wheelEvent(event);
    return;
  }
  const int delta = event->angleDelta().y();
  if (delta == 0) {
    QGraphicsView::wheelEvent(event);
    return;
  }
  double factor = 1 + std::abs(delta) / 1200.0;
  if (delta < 0) factor = 1 / factor;
  zoomToPoint(event->position().toPoint(), factor);
  event->accept();
}

void View::zoomToPoint(QPoint point, double factor) {
  if (factor == 0 || factor == 1) return;
  const QPointF before = mapToScene(point);
  scale(factor, factor);
  // The anchor under the mouse follows the cursor, which need not be where the zoom was asked
  // for (a pinch centre, an event made by code). Scroll the rest of the way in viewport units so
  // that the scene point that was at `point` is there again.
  const QPointF drift = viewportTransform().map(before) - QPointF(point);
  adjustScrollbars(drift.x(), drift.y());
  emit zoomChanged();
}

void View::adjustScrollbars(double dx, double dy) {
  // std::lround rounds halves away from zero.
  if (QScrollBar* bar = horizontalScrollBar())
    bar->setValue(bar->value() + static_cast<int>(std::lround(dx)));
  if (QScrollBar* bar = verticalScrollBar())
    bar->setValue(bar->value() + static_cast<int>(std::lround(dy)));
}

bool View::event(QEvent* event) {
  if (event->type() == QEvent::Gesture && handleGestureEvent(static_cast<QGestureEvent*>(event)))
    return true;
  return QGraphicsView::event(event);
}

bool View::handleGestureEvent(QGestureEvent* event) {
  auto* pinch = static_cast<QPinchGesture*>(event->gesture(Qt::PinchGesture));
  if (!pinch || !applyPinchGesture(pinch)) return false;
  event->accept(Qt::PinchGesture);
  return true;
}

bool View::applyPinchGesture(QPinchGesture* gesture) {
  if (!(gesture->changeFlags() & QPinchGesture::ScaleFactorChanged)) return false;
  const double factor = gesture->scaleFactor();
  if (factor == 0 || factor == 1) return false;
  // The gesture reports its centre in screen coordinates.
  const QPoint anchor = viewport()->mapFromGlobal(gesture->centerPoint()).toPoint();
  zoomToPoint(anchor, factor);
  return true;
}

// --- rubber band -----------------------------------------------------------------------------

void View::startSelectionDrag(QPoint point) {
  if (!rubberBand) rubberBand = new QRubberBand(QRubberBand::Rectangle, viewport());
  rubberOrigin = point;
  rubberBand->setGeometry(QRect(point, QSize(1, 1)));
  rubberBand->show();
}

void View::updateSelectionDrag(QPoint point) {
  if (!rubberBand || !rubberOrigin) return;
  const QPoint origin = *rubberOrigin;
  rubberBand->setGeometry(std::min(origin.x(), point.x()), std::min(origin.y(), point.y()),
                          std::abs(point.x() - origin.x()), std::abs(point.y() - origin.y()));
}

void View::finishSelectionDrag() {
  if (!rubberBand) return;
  const QRect band = rubberBand->geometry();
  rubberBand->hide();
  const QPointF a = mapToScene(band.topLeft());
  const QPointF b = mapToScene(band.bottomRight());
  QPainterPath area;
  area.addRect(QRectF(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(b.x() - a.x()),
                      std::abs(b.y() - a.y())));
  if (QGraphicsScene* s = scene())
    s->setSelectionArea(area, Qt::ReplaceSelection, Qt::IntersectsItemShape);
}

// --- keys and context menu -------------------------------------------------------------------

void View::keyPressEvent(QKeyEvent* event) {
  // Keys typed into a text on the canvas are the text's.
  if (EditingInPlace(scene())) {
    QGraphicsView::keyPressEvent(event);
    return;
  }
  if (event->key() == Qt::Key_Escape && addingGroup) {
    if (groupBand && rubberBand) rubberBand->hide();
    groupBand = false;
    ArmAddGroup(false);
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
    // Links first: a device's own links would otherwise vanish with it in one step. A group goes
    // alone, never with what lies in it.
    if (deleteSelectedLinks() || deleteSelectedDevices() || deleteSelectedTexts() ||
        deleteSelectedGroups()) {
      event->accept();
      return;
    }
  }
  QGraphicsView::keyPressEvent(event);
}

void View::contextMenuEvent(QContextMenuEvent* event) {
  QGraphicsItem* hit = itemAtPosWithFilter(event->pos(), false);
  if (!qgraphicsitem_cast<LinkPathItem*>(hit)) {
    QGraphicsView::contextMenuEvent(event);
    return;
  }
  // Read now: the menu runs its own event loop, during which the item may go.
  const std::string linkID = itemID(hit);
  QMenu menu(this);
  QAction* remove = menu.addAction(QStringLiteral("Delete Link"));
  QObject::connect(remove, &QAction::triggered, this, [this, linkID] {
    if (!linkID.empty()) deleteLink(linkID);
  });
  menu.exec(event->globalPos());
  event->accept();
}

// --- template drop ---------------------------------------------------------------------------

void View::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData() && event->mimeData()->hasFormat(kTemplateMime)) {
    event->acceptProposedAction();
    return;
  }
  QGraphicsView::dragEnterEvent(event);
}

void View::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData() && event->mimeData()->hasFormat(kTemplateMime)) {
    event->acceptProposedAction();
    return;
  }
  QGraphicsView::dragMoveEvent(event);
}

void View::dropEvent(QDropEvent* event) {
  if (!event->mimeData() || !event->mimeData()->hasFormat(kTemplateMime)) {
    QGraphicsView::dropEvent(event);
    return;
  }
  const std::string templateID = event->mimeData()->data(kTemplateMime).toStdString();
  const QPointF at = mapToScene(event->position().toPoint());
  emit templateDropped(templateID, PlacedPoint(diagram().get(), at));
  event->acceptProposedAction();
}

void View::drawBackground(QPainter* painter, const QRectF& rect) {
  QGraphicsView::drawBackground(painter, rect);
  const std::shared_ptr<ws::Diagram> d = diagram();
  if (!d || !d->View.ShowGrid) return;
  DrawGrid(*painter, rect, Scene && Scene->palette ? *Scene->palette : palette());
}

// --- port channel hover ------------------------------------------------------------------------

bool View::isPortChannelPort(const std::string& deviceID, const std::string& portID) const {
  const std::shared_ptr<ws::Diagram> d = diagram();
  if (!d || !d->Devices) return false;
  const std::shared_ptr<ws::Device> device = findOr(*d->Devices, deviceID);
  if (!device || !device->Ports) return false;
  const std::shared_ptr<ws::Port> port = findOr(*device->Ports, portID);
  return port && isLogicalPortKind(port->Kind);
}

std::vector<std::string> View::logicalLinksForPort(const std::string& deviceID,
                                                   const std::string& portID) const {
  std::vector<std::string> ids;
  const std::shared_ptr<ws::Diagram> d = diagram();
  if (!d || !d->Links) return ids;
  const auto at = [&](const ws::PortRef& ref) {
    return ref.DeviceID == deviceID && ref.PortID == portID;
  };
  for (const auto& [id, link] : *d->Links) {
    if (link && isLogicalKind(link->Kind) && (at(link->PortA) || at(link->PortB)))
      ids.push_back(link->ID);
  }
  return ids;
}

void View::updateLogicalHover(QPoint point) {
  QGraphicsItem* hit = itemAtPosWithFilter(point, false);
  const std::string type = itemType(hit);
  std::set<std::string> hovered;
  if (type == kTypeLink && Scene) {
    const std::string id = itemID(hit);
    const std::shared_ptr<LinkItem> link = findOr(Scene->Links, id);
    if (link && isLogicalKind(link->Kind)) hovered.insert(id);
  } else if (type == kTypePort) {
    const auto [deviceID, portID] = portIDs(hit);
    if (isPortChannelPort(deviceID, portID)) {
      for (std::string& id : logicalLinksForPort(deviceID, portID)) hovered.insert(std::move(id));
    }
  }
  if (Scene) {
    // Ends first, so that moving straight from one channel to another never shows both.
    for (const std::string& id : hoverLogicalLinks)
      if (!hovered.contains(id)) Scene->SetLogicalLinkHover(id, false);
    for (const std::string& id : hovered)
      if (!hoverLogicalLinks.contains(id)) Scene->SetLogicalLinkHover(id, true);
  }
  hoverLogicalLinks = std::move(hovered);
}

}  // namespace ws::canvas
