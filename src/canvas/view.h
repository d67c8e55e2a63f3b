#pragma once

// The interactive view on the canvas. Every input event of the canvas passes through it: wheel,
// pinch, keys, double clicks and drops it handles itself; a press it offers to the gestures of the
// current tool (view_gestures.h), and the one that takes it receives the moves and the release
// that follow. What it leaves goes on to the toolkit.

#include <QGraphicsView>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/diagram.h"

class QGestureEvent;
class QGraphicsPathItem;
class QMenu;
class QPinchGesture;
class QRubberBand;
class QTimer;

namespace ws::edit {
class Editor;
}

namespace ws::canvas {

class AddGroupGesture;
class ConnectGesture;
class Gesture;
class GroupMoveGesture;
class MemberPortsItem;
class MoveGesture;
class OverviewCache;
class OverviewDrawer;
class PortHoverItem;
class Scene;
class SelectionBandGesture;
class TextGesture;
class ViewportBand;
struct ConnectEndpoint;

enum Tool : int {
  ToolBrowse = 0,
  ToolPan = 1,
  ToolEdit = 2,
  ToolText = 3,
};

class View : public QGraphicsView {
  Q_OBJECT

 public:
  using Clock = std::chrono::steady_clock;

  View(canvas::Scene* scene, edit::Editor* editor);
  ~View() override;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  canvas::Scene* Scene() const { return scene_; }
  edit::Editor* Editor() const { return editor_; }  // every change the view makes goes through it

  canvas::Tool Tool() const { return tool_; }
  void SetTool(canvas::Tool tool);
  // The tool the text tool returns to once it has placed a text.
  canvas::Tool ToolBeforeText() const;
  // Armed, the next drag draws a new group instead of selecting.
  void ArmAddGroup(bool armed);
  bool AddingGroup() const;

  void ApplyViewState(const ws::ViewState& state);
  // Scales by `factor`, keeping the scene point under the viewport point where it is.
  void zoomToPoint(QPoint point, double factor);
  // Scrolls by viewport units, rounded halves away from zero.
  void adjustScrollbars(double dx, double dy);

  // The topmost tagged item at a viewport point; untagged items never count.
  QGraphicsItem* itemAtPosWithFilter(QPoint point, bool skipLinks) const;

  // Deleting, each one undoable step.
  bool deleteSelectedLinks();
  void deleteLink(const std::string& linkID);
  bool deleteSelectedDevices();
  void deleteDevice(const std::string& deviceID);

  // What the gestures show while they run, for whoever looks on (the fit, tests).
  const ConnectEndpoint* LinkStart() const;  // none unless a link is being drawn
  const QGraphicsPathItem* LinkPreview() const;
  // The device whose ports the edit tool keeps in view, and the one the drawing is over.
  const std::string& ActiveDevice() const;
  const std::string& HoverDevice() const;
  const QRubberBand* RubberBand() const;  // none before the first band
  bool SelectingByBand() const;
  // The device, stack or text a press would drag, and where it was at the press.
  const std::string& PressedItemID() const;
  std::optional<QPointF> PressedItemStart() const;
  const std::set<std::string>& HoveredLogicalLinks() const { return hoverLogicalLinks_; }
  // The mark of the port under the pointer under the edit tool; none while no port is there.
  const PortHoverItem* PortHover() const;
  Clock::time_point WheelPausedUntil() const { return suppressWheelUntil_; }  // the epoch: unset

  // Whether repaints at an overview scale go through the kept picture of the items (on unless a
  // test or a benchmark compares), and letting go of that picture, no longer listening to the
  // scene's changes.
  void KeepOverview(bool on);
  void DropOverview();
  bool HoldsOverview() const;  // whether a picture is kept now
  // Draws what is still to draw of the kept picture now, rather than once the view has settled
  // after a frame that had to draw everything; and whether nothing is left to draw.
  void DrawOverviewNow();
  bool OverviewReady() const;

  // The monotonic clock of the wheel pauses; tests replace it.
  void SetClock(std::function<Clock::time_point()> now) { now_ = std::move(now); }

 signals:
  // A template dragged from the template list was dropped at a point of the scene.
  void templateDropped(const std::string& templateID, QPointF scenePos);
  void deviceDoubleClicked(const std::string& deviceID);
  // "Connect Port…" was chosen from a device's context menu.
  void connectPortRequested(const std::string& deviceID);
  // Context-menu entries that run the window's own commands, on the selection the right-click
  // left (the item under it, unless that was already selected).
  void editDeviceRequested(const std::string& deviceID);
  void duplicateRequested();
  void editLinkLabelRequested(const std::string& linkID);
  void linkKindRequested(const std::string& linkID, const std::string& kind);
  void pasteRequested();
  void addGroupRequested();
  void selectAllRequested();
  // The add-group mode started or ended, so that the action that arms it can follow.
  void addGroupArmed(bool armed);
  // After every zoom the view makes (wheel, pinch, a view state, framing), so that a zoom
  // read-out can follow it.
  void zoomChanged();
  // Asks to switch tools (the window's switch keeps its actions and status in step); with
  // nobody listening the view switches itself.
  void toolRequested(ws::canvas::Tool tool);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool event(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // The grid, while the diagram shows it: drawn by the view, so that exports never carry it.
  void drawBackground(QPainter* painter, const QRectF& rect) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  friend class Gesture;  // what gestures may ask of the view goes through its helpers

  std::shared_ptr<ws::Diagram> diagram() const;
  QPoint viewportPoint(const QMouseEvent* event) const;
  // The anchor item of the port of a stack's band under a viewport point, made on the way.
  QGraphicsItem* stackPortAt(const MemberPortsItem& band, QPoint point) const;
  // The topmost of the items found at a viewport point that the canvas hands out.
  QGraphicsItem* firstItemOf(const QList<QGraphicsItem*>& found, QPoint point,
                             bool skipLinks) const;
  // The gestures a press is offered to under a tool, in order.
  std::vector<Gesture*> gesturesFor(canvas::Tool tool) const;
  // What the toolkit does with a release no gesture kept.
  void releaseToToolkit(QMouseEvent* event);
  // The drag mode a release leaves: the toolkit's band, which a press turns off again.
  void restoreDragMode();
  void pauseWheel(Clock::duration length);
  // A wheel turned with Shift, handed on as the same turn sideways.
  void scrollSideways(const QWheelEvent& event);

  bool handleGestureEvent(QGestureEvent* event);
  bool applyPinchGesture(QPinchGesture* gesture);

  // Showing the member links of port channels under the cursor; true when that changed which.
  bool updateLogicalHover(QPoint point);
  // Marking the port under the pointer, and taking the mark away.
  void updatePortHover(QPoint point);
  void dropPortHover();
  // The anchor of the port item at a viewport point; none when no port is there.
  std::optional<ConnectEndpoint> portAt(QPoint point) const;

  // Deletes the selected items tagged `type` as one step; false when none is selected.
  using DeleteStep = void (*)(edit::Editor&, const std::vector<std::string>&);
  bool deleteSelected(std::string_view type, DeleteStep remove);
  // An arrow key moves the selection under the edit tool; false when the key is left to the
  // toolkit (scrolling).
  bool nudgeSelection(const QKeyEvent& event);
  // Whether a key reached the view from a widget on it (the find bar's field) that left it unused.
  bool keyFromChild() const;
  // The context menus of the things on the canvas and of the canvas itself.
  void addItemMenu(QMenu& menu, QGraphicsItem* hit);
  void addLinkMenu(QMenu& menu, const std::string& linkID);
  void addCanvasMenu(QMenu& menu, QPoint point);
  // A right-click on an item that is not selected makes it the selection.
  void selectForMenu(QGraphicsItem* item);
  // Asks for a tool as the gestures do: through the window when it listens.
  void requestTool(canvas::Tool tool);
  // Opening a text or a group title for editing in place.
  bool editText(QGraphicsItem* hit);
  bool editGroupTitle(QGraphicsItem* hit);
  // Whether the view is at a scale where it keeps a picture of the items, and whether a repaint
  // can go through the picture now.
  bool overviewScale() const;
  bool overviewNow() const;
  // Fits the picture to the viewport, listening to the scene's changes from then on (until
  // DropOverview lets go of the picture).
  void followOverview();
  // False when the picture cannot be brought up to date now; the repaint then draws straight.
  bool drawStaleOverview();
  void renameGroup(const std::string& groupID, const QString& title);

  canvas::Scene* scene_ = nullptr;
  edit::Editor* editor_ = nullptr;
  canvas::Tool tool_ = ToolBrowse;
  canvas::Tool toolBeforeGroup_ = ToolBrowse;  // where Escape returns from an armed group band
  std::function<Clock::time_point()> now_ = [] { return Clock::now(); };
  Clock::time_point suppressWheelUntil_{};
  std::set<std::string> hoverLogicalLinks_;
  // What lies under the pointer, looked up once for all that one move of it asks while nothing
  // changes there: on a large diagram each look-up walks many items.
  struct PointerItems {
    QPoint At;
    QList<QGraphicsItem*> Items;
  };
  bool rememberPointerItems_ = false;
  mutable std::optional<PointerItems> pointerItems_;
  QPointer<PortHoverItem> portHover_;  // owned by the scene, which may clear it away

  std::unique_ptr<ViewportBand> band_;  // shared by the selection and the group band
  std::unique_ptr<ConnectGesture> connect_;
  std::unique_ptr<MoveGesture> move_;
  std::unique_ptr<SelectionBandGesture> select_;
  std::unique_ptr<AddGroupGesture> addGroup_;
  std::unique_ptr<GroupMoveGesture> groupMove_;
  std::unique_ptr<TextGesture> text_;
  Gesture* pressed_ = nullptr;  // the gesture that took the press now held, if any
  std::unique_ptr<OverviewCache> overview_;
  QTimer* overviewSettled_ = nullptr;               // owned by the view
  std::unique_ptr<OverviewDrawer> overviewDrawer_;  // made when first needed
  QMetaObject::Connection changeListener_;          // while a picture is held
  std::vector<QPointer<QGraphicsView>> viewsToReconnect_;
  bool keepOverview_ = true;
};

// The view on the scene, configured for the canvas. It is deleted together with the scene's
// toolkit scene, so it lives exactly as long as the canvas that owns the scene, unless a widget
// that adopted it goes first.
View* NewView(canvas::Scene* scene, edit::Editor* editor);

}  // namespace ws::canvas
