#include "canvas/view.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGestureEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPinchGesture>
#include <QRubberBand>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "canvas/device_item.h"
#include "canvas/empty_hint.h"
#include "canvas/framing.h"
#include "canvas/grid.h"
#include "canvas/group_edit.h"
#include "canvas/inline_text.h"
#include "canvas/item_tags.h"
#include "canvas/link_item.h"
#include "canvas/overview_cache.h"
#include "canvas/port_hover.h"
#include "canvas/port_layout.h"
#include "canvas/scene.h"
#include "canvas/text_edit.h"
#include "canvas/text_util.h"
#include "canvas/view_gestures.h"
#include "edit/editor.h"
#include "edit/link_rules.h"

namespace ws::canvas {
namespace {

using namespace std::chrono_literals;

constexpr auto kWheelPauseAfterPress = 500ms;
const QString kTemplateMime = QStringLiteral("application/x-topox-template-id");

QGraphicsView::DragMode dragModeFor(Tool tool) {
  return tool == ToolPan ? QGraphicsView::ScrollHandDrag : QGraphicsView::NoDrag;
}

}  // namespace

View::View(canvas::Scene* scene, edit::Editor* editor)
    : QGraphicsView(scene ? scene->QScene.get() : nullptr),
      scene_(scene),
      editor_(editor),
      band_(std::make_unique<ViewportBand>()),
      connect_(std::make_unique<ConnectGesture>(*this)),
      move_(std::make_unique<MoveGesture>(*this)),
      select_(std::make_unique<SelectionBandGesture>(*this, *band_)),
      addGroup_(std::make_unique<AddGroupGesture>(*this, *band_)),
      groupMove_(std::make_unique<GroupMoveGesture>(*this)),
      text_(std::make_unique<TextGesture>(*this)),
      overview_(std::make_unique<OverviewCache>()),
      overviewSettled_(new QTimer(this)) {
  constexpr int kSettleMs = 250;
  overviewSettled_->setSingleShot(true);
  overviewSettled_->setInterval(kSettleMs);
  connect(overviewSettled_, &QTimer::timeout, this, [this] { DrawOverviewNow(); });
  new EmptyDiagramHint(*this);  // owned by the viewport
  // A text just placed keeps its first edit in its own step only while that step is the newest
  // and the diagram the same one.
  if (editor_) {
    connect(editor_->History(), &QUndoStack::indexChanged, this, [this] { text_->ForgetFresh(); });
    connect(editor_, &edit::Editor::diagramReset, this, [this] { text_->ForgetFresh(); });
    // Everything drawn can be scrolled to; worked out once the scene has followed the step.
    for (const auto signal : {&edit::Editor::changed, &edit::Editor::diagramReset})
      connect(
          editor_, signal, this, [this] { UpdateReach(*this); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(
        this, [this] { UpdateReach(*this); }, Qt::QueuedConnection);
  }
  // A link being drawn ends as soon as the anchor it started from goes (a deleted device, an
  // undo), instead of at the next move, which would read the anchor's freed items.
  if (!scene_) return;
  connect(scene_, &canvas::Scene::anchorsRemoved, this, [this] { connect_->EndIfStartGone(); });
  connect(
      scene_, &canvas::Scene::groupTitleEdited, this,
      [this](const std::string& groupID, const QString& title) { renameGroup(groupID, title); });
  connect(scene_, &canvas::Scene::textEdited, this,
          [this](const std::string& textID, const QString& text) { text_->Edited(textID, text); });
  connect(scene_, &canvas::Scene::textEditCancelled, this,
          [this](const std::string& textID) { text_->Cancelled(textID); });
}

// The preview is the only item the view puts into the scene; it goes with the connect gesture.
View::~View() = default;

std::shared_ptr<ws::Diagram> View::diagram() const {
  return editor_ ? editor_->Diagram() : nullptr;
}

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
  if (tool == ToolText && tool_ != ToolText) text_->SetToolBefore(tool_);
  if (tool != ToolEdit) dropPortHover();
  tool_ = tool;
  setDragMode(dragModeFor(tool));
  // Groups are drawn under the edit tool only.
  if (tool != ToolEdit) ArmAddGroup(false);
}

canvas::Tool View::ToolBeforeText() const { return text_->ToolBefore(); }

void View::ArmAddGroup(bool armed) {
  if (addGroup_->Armed() == armed) return;
  if (armed) toolBeforeGroup_ = tool_;
  addGroup_->SetArmed(armed);
  emit addGroupArmed(armed);
}

bool View::AddingGroup() const { return addGroup_->Armed(); }

const ConnectEndpoint* View::LinkStart() const {
  return connect_->Start() ? &*connect_->Start() : nullptr;
}
const QGraphicsPathItem* View::LinkPreview() const { return connect_->Preview(); }
const std::string& View::ActiveDevice() const { return connect_->ActiveDevice(); }
const std::string& View::HoverDevice() const { return connect_->HoverDevice(); }
const QRubberBand* View::RubberBand() const { return band_->Widget(); }
bool View::SelectingByBand() const { return select_->Drawing(); }
const std::string& View::PressedItemID() const { return move_->PressedID(); }
std::optional<QPointF> View::PressedItemStart() const { return move_->PressedStart(); }

void View::ApplyViewState(const ws::ViewState& state) {
  // NaN fails the comparison too and shows the scene unscaled.
  const double zoom = state.Zoom > 0 ? state.Zoom : 1;
  resetTransform();
  scale(zoom, zoom);
  centerOn(state.CenterX, state.CenterY);
  emit zoomChanged();
}

QGraphicsItem* View::itemAtPosWithFilter(QPoint point, bool skipLinks) const {
  if (!pointerItems_ || pointerItems_->At != point) {
    if (!rememberPointerItems_) return firstItemOf(items(point), point, skipLinks);
    pointerItems_ = PointerItems{point, items(point)};
  }
  return firstItemOf(pointerItems_->Items, point, skipLinks);
}

QGraphicsItem* View::firstItemOf(const QList<QGraphicsItem*>& found, QPoint point,
                                 bool skipLinks) const {
  for (QGraphicsItem* item : found) {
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
  if (!scene_ || !band.parentItem()) return nullptr;
  const auto stack = scene_->Stacks.find(itemID(band.parentItem()));
  if (stack == scene_->Stacks.end()) return nullptr;
  // The pixel under the point, as the toolkit's own item search takes it.
  const QRectF area = viewportTransform().inverted().mapRect(QRectF(point, QSizeF(1, 1)));
  const std::shared_ptr<StackPortItem> port = stack->second->memberPortAt(band, area);
  return port ? port->Ellipse : nullptr;
}

// --- mouse -----------------------------------------------------------------------------------

std::vector<Gesture*> View::gesturesFor(canvas::Tool tool) const {
  switch (tool) {
    case ToolText:
      return {text_.get()};
    case ToolEdit:
      return {addGroup_.get(), connect_.get(), groupMove_.get(), select_.get(), move_.get()};
    case ToolBrowse:
    case ToolPan:
      break;
  }
  return {addGroup_.get(), move_.get()};
}

void View::mousePressEvent(QMouseEvent* event) {
  // A click that lands on nothing is often followed by a stray scroll; it must not zoom.
  if (tool_ != ToolPan && itemAtPosWithFilter(viewportPoint(event), false) == nullptr)
    pauseWheel(kWheelPauseAfterPress);
  pressed_ = nullptr;
  for (Gesture* gesture : gesturesFor(tool_)) {
    if (gesture->press(event)) {
      pressed_ = gesture;
      return;
    }
  }
}

void View::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = viewportPoint(event);
  {
    // Looked up once until something changes what lies under the pointer.
    rememberPointerItems_ = true;
    const auto forget = qScopeGuard([this] {
      rememberPointerItems_ = false;
      pointerItems_.reset();
    });
    if (updateLogicalHover(at)) pointerItems_.reset();
    if (pressed_) {
      // A gesture may move, make or remove items as it goes: nothing is remembered for it.
      rememberPointerItems_ = false;
      pointerItems_.reset();
      if (pressed_->move(event)) {
        updatePortHover(at);
        event->accept();
        return;
      }
    }
    // Under the edit tool, the ports of the device under a free pointer come into view.
    if (!pressed_ && tool_ == ToolEdit && event->buttons() == Qt::NoButton &&
        connect_->hover(mapToScene(at), itemAtPosWithFilter(at, true)))
      pointerItems_.reset();
    updatePortHover(at);
  }
  QGraphicsView::mouseMoveEvent(event);
}

void View::leaveEvent(QEvent* event) {
  dropPortHover();
  if (!pressed_ && tool_ == ToolEdit) connect_->hover({}, nullptr);
  QGraphicsView::leaveEvent(event);
}

void View::mouseReleaseEvent(QMouseEvent* event) {
  // The press this release ends is over, whatever the gesture did with it.
  Gesture* gesture = std::exchange(pressed_, nullptr);
  if (gesture && gesture->release(event)) {
    event->accept();
    return;
  }
  releaseToToolkit(event);
}

void View::releaseToToolkit(QMouseEvent* event) {
  QGraphicsView::mouseReleaseEvent(event);
  restoreDragMode();
}

void View::restoreDragMode() {
  if (tool_ != ToolPan) setDragMode(QGraphicsView::RubberBandDrag);
}

void View::pauseWheel(Clock::duration length) { suppressWheelUntil_ = now_() + length; }

void View::mouseDoubleClickEvent(QMouseEvent* event) {
  QGraphicsItem* hit = itemAtPosWithFilter(viewportPoint(event), true);
  if (qgraphicsitem_cast<DeviceBoxItem*>(hit)) {
    emit deviceDoubleClicked(itemID(hit));
    event->accept();
    return;
  }
  // A double-click into a text being edited selects a word there.
  if (!EditingInPlace(scene()) && (editGroupTitle(hit) || (tool_ == ToolEdit && editText(hit)))) {
    event->accept();
    return;
  }
  QGraphicsView::mouseDoubleClickEvent(event);
}

// --- navigation ------------------------------------------------------------------------------

void View::wheelEvent(QWheelEvent* event) {
  const bool suppressed =
      suppressWheelUntil_ != Clock::time_point{} && now_() < suppressWheelUntil_;
  if (select_->Drawing() || suppressed) {
    event->accept();
    return;
  }
  // Shift turns a vertical wheel sideways; the scroll bar then takes it as a plain horizontal one.
  if (event->modifiers() & Qt::ShiftModifier) {
    scrollSideways(*event);
    return;
  }
  // Trackpads report pixels; they scroll, and so does a purely horizontal wheel. Ctrl asks for a
  // zoom whatever the device.
  if (!event->pixelDelta().isNull() && !(event->modifiers() & Qt::ControlModifier)) {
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

void View::scrollSideways(const QWheelEvent& event) {
  const auto sideways = [](QPoint delta) {
    return std::abs(delta.y()) > std::abs(delta.x()) ? QPoint(delta.y(), delta.x()) : delta;
  };
  QWheelEvent turned(event.position(), event.globalPosition(), sideways(event.pixelDelta()),
                     sideways(event.angleDelta()), event.buttons(),
                     event.modifiers() & ~Qt::ShiftModifier, event.phase(), event.inverted(),
                     event.source());
  QGraphicsView::wheelEvent(&turned);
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

// --- keys and context menu -------------------------------------------------------------------

void View::keyPressEvent(QKeyEvent* event) {
  // Keys typed into a text on the canvas are the text's.
  if (EditingInPlace(scene())) {
    QGraphicsView::keyPressEvent(event);
    return;
  }
  if (event->key() == Qt::Key_Escape && addGroup_->Armed()) {
    addGroup_->Cancel();
    ArmAddGroup(false);
    requestTool(toolBeforeGroup_);
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Escape && tool_ == ToolText) {
    const canvas::Tool before = ToolBeforeText();
    requestTool(before == ToolText ? ToolBrowse : before);
    event->accept();
    return;
  }
  if (nudgeSelection(*event)) {
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
    // Links first: a device's own links would otherwise vanish with it in one step. A group goes
    // alone, never with what lies in it.
    if (deleteSelectedLinks() || deleteSelectedDevices() ||
        deleteSelected(kTypeText, DeleteTexts) || deleteSelected(kTypeGroup, DeleteGroups)) {
      event->accept();
      return;
    }
  }
  QGraphicsView::keyPressEvent(event);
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
  DrawGrid(*painter, rect, scene_ && scene_->palette ? *scene_->palette : palette());
}

// --- the kept overview picture ----------------------------------------------------------------

void View::KeepOverview(bool on) {
  keepOverview_ = on;
  if (!on) DropOverview();
}

bool View::HoldsOverview() const { return overview_->Holds(); }

void View::DrawOverviewNow() {
  overviewSettled_->stop();
  if (!overviewScale() || !overviewNow()) return;
  followOverview();
  if (!overview_->Stale().isEmpty() && !drawStaleOverview()) DropOverview();
}

bool View::OverviewReady() const { return overview_->Holds() && overview_->Stale().isEmpty(); }

bool View::overviewScale() const {
  // Below this scale a port (the smallest thing a device shows) is left out, and a large part of
  // the network is in view.
  constexpr double kOverviewScale = 2 / kPortSize;
  return keepOverview_ && scene() && LevelOfDetail() && !viewport()->size().isEmpty() &&
         QStyleOptionGraphicsItem::levelOfDetailFromTransform(transform()) < kOverviewScale;
}

bool View::overviewNow() const {
  // A mark drawn at a fixed size reports its changes where the picture cannot follow them, and
  // the toolkit's band is drawn over the items by the toolkit's own repaint.
  return !PortHover() && rubberBandRect().isNull();
}

void View::followOverview() {
  QGraphicsScene* items = scene();
  if (items && !changeListener_) {
    // Whatever changes in the scene from now on is drawn again into the picture. While anybody
    // listens, the scene reports every change as scene rectangles (and the views connect
    // themselves to that report), which makes a large rebuild markedly slower; so the view
    // listens only while it holds a picture.
    changeListener_ =
        connect(items, &QGraphicsScene::changed, this, [this, items](const QList<QRectF>& rects) {
          overview_->SceneChanged(rects, items->sceneRect());
        });
    for (const QPointer<QGraphicsView>& view : viewsToReconnect_) {
      if (view && view->scene() == items) {
        connect(items, SIGNAL(changed(QList<QRectF>)), view.data(),
                SLOT(updateScene(QList<QRectF>)), Qt::UniqueConnection);
      }
    }
    viewsToReconnect_.clear();
  }
  overview_->Follow(viewport()->size(), viewport()->devicePixelRatio(), viewportTransform());
}

void View::DropOverview() {
  overviewSettled_->stop();
  overview_->Drop();
  QGraphicsScene* items = scene();
  if (!items || !changeListener_) return;
  disconnect(changeListener_);
  changeListener_ = {};
  // The scene tells the views directly again once nobody listens. The views it had connected to
  // its report are connected back when the view listens again (the scene connects each view only
  // once); a report still on its way is lost with the connection, so the views repaint.
  for (QGraphicsView* view : items->views()) {
    // Named as the scene names them when it connects them: a connection made from names is
    // found only by names.
    if (disconnect(items, SIGNAL(changed(QList<QRectF>)), view, SLOT(updateScene(QList<QRectF>))))
      viewsToReconnect_.emplace_back(view);
    view->viewport()->update();
  }
}

bool View::drawStaleOverview() {
  if (!overviewDrawer_) overviewDrawer_ = std::make_unique<OverviewDrawer>(scene());
  if (!overviewDrawer_->Match(*this)) return false;
  QPixmap& pixels = overview_->Pixels();
  const QRegion stale = overview_->Stale();
  {
    QPainter clear(&pixels);
    clear.setCompositionMode(QPainter::CompositionMode_Source);
    clear.setClipRegion(stale);
    clear.fillRect(stale.boundingRect(), Qt::transparent);
  }
  overviewDrawer_->Draw(pixels, stale);
  overview_->MarkDrawn();
  return true;
}

void View::paintEvent(QPaintEvent* event) {
  if (!overviewScale()) {
    if (overview_->Holds()) DropOverview();
    QGraphicsView::paintEvent(event);
    return;
  }
  followOverview();
  if (!overviewNow()) {
    overview_->MarkAllStale();
    QGraphicsView::paintEvent(event);
    return;
  }
  if (overview_->Cold()) {
    // Drawn straight, the fastest way to draw everything once. The picture is made once the view
    // has settled: a zoom goes on for several frames, each of which would make it anew.
    QGraphicsView::paintEvent(event);
    overviewSettled_->start();
    return;
  }
  if (!overview_->Stale().isEmpty() && !drawStaleOverview()) {
    DropOverview();
    QGraphicsView::paintEvent(event);
    return;
  }

  const QRegion& exposed = event->region();
  const QRectF exposedScene = mapToScene(exposed.boundingRect()).boundingRect();
  const QTransform toViewport = viewportTransform();
  QPainter painter(viewport());
  painter.setRenderHints(renderHints());
  painter.setClipRegion(exposed);
  painter.setWorldTransform(toViewport);
  painter.save();
  drawBackground(&painter, exposedScene);
  painter.restore();
  painter.resetTransform();
  const QPixmap& pixels = overview_->Pixels();
  const double dpr = pixels.devicePixelRatio();
  for (const QRect& rect : exposed) {
    painter.drawPixmap(
        QRectF(rect), pixels,
        QRectF(rect.x() * dpr, rect.y() * dpr, rect.width() * dpr, rect.height() * dpr));
  }
  painter.setWorldTransform(toViewport);
  drawForeground(&painter, exposedScene);
}

// --- port hover ------------------------------------------------------------------------------

const PortHoverItem* View::PortHover() const {
  return portHover_ && portHover_->isVisible() ? portHover_.data() : nullptr;
}

std::optional<ConnectEndpoint> View::portAt(QPoint point) const {
  QGraphicsItem* hit = itemAtPosWithFilter(point, true);
  if (!qgraphicsitem_cast<PortEllipseItem*>(hit) && !qgraphicsitem_cast<StackPortEllipseItem*>(hit))
    return std::nullopt;
  return connect_->endpointAt(hit);
}

void View::updatePortHover(QPoint point) {
  const std::shared_ptr<ws::Diagram> d = diagram();
  std::optional<ConnectEndpoint> port;
  if (tool_ == ToolEdit && d && scene_) port = portAt(point);
  const std::optional<PortFacts> facts = port ? describePort(*d, *port, false) : std::nullopt;
  QGraphicsEllipseItem* ellipse = port ? port->Anchor->EllipseItem() : nullptr;
  if (!facts || !ellipse) {
    dropPortHover();
    return;
  }
  if (!portHover_) {
    portHover_ = new PortHoverItem();
    scene_->QScene->addItem(portHover_);
  }
  portHover_->Show(ellipse->mapRectToScene(ellipse->rect()), portSide(port->Anchor->SideValue()),
                   portTagText(*facts));
}

void View::dropPortHover() {
  if (portHover_) portHover_->setVisible(false);
}

bool View::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const std::shared_ptr<ws::Diagram> d = diagram();
    const std::optional<ConnectEndpoint> port = d ? portAt(help->pos()) : std::nullopt;
    if (const std::optional<PortFacts> facts = port ? describePort(*d, *port) : std::nullopt) {
      QToolTip::showText(help->globalPos(), portToolTip(*facts), viewport());
      return true;
    }
  }
  return QGraphicsView::viewportEvent(event);
}

// --- port channel hover ------------------------------------------------------------------------

bool IsPortChannelPort(const ws::Diagram& diagram, const std::string& deviceID,
                       const std::string& portID) {
  if (!diagram.Devices) return false;
  const std::shared_ptr<ws::Device> device = findOr(*diagram.Devices, deviceID);
  if (!device || !device->Ports) return false;
  const std::shared_ptr<ws::Port> port = findOr(*device->Ports, portID);
  return port && edit::IsLogicalPortKind(port->Kind);
}

std::vector<std::string> LogicalLinksAtPort(const ws::Diagram& diagram, const std::string& deviceID,
                                            const std::string& portID) {
  std::vector<std::string> ids;
  if (!diagram.Links) return ids;
  const auto at = [&](const ws::PortRef& ref) {
    return ref.DeviceID == deviceID && ref.PortID == portID;
  };
  for (const auto& [id, link] : *diagram.Links) {
    if (link && isLogicalKind(link->Kind) && (at(link->PortA) || at(link->PortB)))
      ids.push_back(link->ID);
  }
  return ids;
}

bool View::updateLogicalHover(QPoint point) {
  QGraphicsItem* hit = itemAtPosWithFilter(point, false);
  const std::string type = itemType(hit);
  std::set<std::string> hovered;
  if (type == kTypeLink && scene_) {
    const std::string id = itemID(hit);
    const std::shared_ptr<LinkItem> link = findOr(scene_->Links, id);
    if (link && isLogicalKind(link->Kind)) hovered.insert(id);
  } else if (type == kTypePort) {
    const std::shared_ptr<ws::Diagram> d = diagram();
    const auto [deviceID, portID] = portIDs(hit);
    if (d && IsPortChannelPort(*d, deviceID, portID)) {
      for (std::string& id : LogicalLinksAtPort(*d, deviceID, portID))
        hovered.insert(std::move(id));
    }
  }
  if (scene_) {
    // Ends first, so that moving straight from one channel to another never shows both.
    for (const std::string& id : hoverLogicalLinks_)
      if (!hovered.contains(id)) scene_->SetLogicalLinkHover(id, false);
    for (const std::string& id : hovered)
      if (!hoverLogicalLinks_.contains(id)) scene_->SetLogicalLinkHover(id, true);
  }
  const bool changed = hovered != hoverLogicalLinks_;
  hoverLogicalLinks_ = std::move(hovered);
  return changed;
}

// --- what gestures may ask of the view -------------------------------------------------------

canvas::Scene* Gesture::scene() const { return view_.scene_; }
edit::Editor* Gesture::editor() const { return view_.editor_; }
std::shared_ptr<ws::Diagram> Gesture::diagram() const { return view_.diagram(); }
canvas::Tool Gesture::tool() const { return view_.tool_; }

QGraphicsItem* Gesture::itemAt(QPoint point, bool skipLinks) const {
  return view_.itemAtPosWithFilter(point, skipLinks);
}

QGraphicsItem* Gesture::itemUnder(const QMouseEvent* event) const {
  return itemAt(viewportPoint(event), true);
}

QPoint Gesture::viewportPoint(const QMouseEvent* event) const { return view_.viewportPoint(event); }

QPointF Gesture::scenePoint(QPoint point) const { return view_.mapToScene(point); }

QPointF Gesture::scenePoint(const QMouseEvent* event) const {
  return scenePoint(viewportPoint(event));
}

QWidget* Gesture::viewport() const { return view_.viewport(); }

void Gesture::setDragMode(QGraphicsView::DragMode mode) { view_.setDragMode(mode); }

void Gesture::setToolDragMode() { setDragMode(dragModeFor(view_.tool_)); }

void Gesture::restoreDragMode() { view_.restoreDragMode(); }

void Gesture::pressToToolkit(QMouseEvent* event) { view_.QGraphicsView::mousePressEvent(event); }

void View::requestTool(canvas::Tool tool) {
  if (isSignalConnected(QMetaMethod::fromSignal(&View::toolRequested))) {
    emit toolRequested(tool);
  } else {
    SetTool(tool);
  }
}

void Gesture::requestTool(canvas::Tool tool) { view_.requestTool(tool); }

void Gesture::pauseWheel(View::Clock::duration length) { view_.pauseWheel(length); }

}  // namespace ws::canvas
