#pragma once

// The interactive view on the canvas. Every input event of the canvas passes through it; by the
// current tool it either turns the event into a canvas operation (zoom, rubber-band selection,
// drawing a link, moving devices, placing a text, deleting) or hands it on to the toolkit.

#include <QGraphicsPathItem>
#include <QGraphicsView>
#include <QPoint>
#include <QPointF>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/group_edit.h"
#include "edit/change.h"
#include "model/diagram.h"

class QAction;
class QGestureEvent;
class QMenu;
class QPinchGesture;
class QRubberBand;
class QUndoCommand;

namespace ws::edit {
class Editor;
}

namespace ws::canvas {

class LinkEndpoint;
class MemberPortsItem;
class Scene;

enum Tool : int {
  ToolBrowse = 0,
  ToolPan = 1,
  ToolEdit = 2,
  ToolText = 3,
};

// One end of a link being drawn: a device port, a stack member's port or a whole stack.
struct connectEndpoint {
  std::shared_ptr<LinkEndpoint> Anchor;
  std::string DeviceID;
  std::string PortID;
  std::string StackID;
  std::string MemberID;
  bool Abstract = false;
};

// True for the port kinds that stand for a port channel.
bool isLogicalPortKind(std::string_view kind);

class View;

// The dashed curve shown while a link is drawn. The scene owns it and may throw it away with
// everything else (a rebuild); it then tells its view, so that the view neither reaches for it
// nor goes on drawing from an anchor whose items went with it.
class PreviewPathItem : public QGraphicsPathItem {
 public:
  explicit PreviewPathItem(View* owner) : owner_(owner) {}
  ~PreviewPathItem() override;
  PreviewPathItem(const PreviewPathItem&) = delete;
  PreviewPathItem& operator=(const PreviewPathItem&) = delete;
  // The view lets go of it before deleting it itself.
  void release() { owner_ = nullptr; }

 private:
  View* owner_;
};

class View : public QGraphicsView {
  Q_OBJECT

 public:
  using Clock = std::chrono::steady_clock;

  View(canvas::Scene* scene, edit::Editor* editor);
  ~View() override;
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  canvas::Scene* Scene = nullptr;
  canvas::Tool Tool = ToolBrowse;
  edit::Editor* Editor = nullptr;  // every change the view makes goes through it
  std::string activeDevice;
  std::string hoverDevice;
  std::optional<canvas::connectEndpoint> connectEndpoint;
  PreviewPathItem* previewPath = nullptr;  // owned by the scene
  std::optional<QPointF> dragStartPos;
  std::string dragItemID;  // the device or text the press landed on
  std::string dragItemType;
  bool selectionDrag = false;
  QRubberBand* rubberBand = nullptr;  // owned by the viewport
  std::optional<QPoint> rubberOrigin;
  Clock::time_point suppressWheelUntil{};  // the epoch means unset
  std::set<std::string> hoverLogicalLinks;

  // Where every device and text that may follow the pressed one was at the press: the selected
  // ones and the pressed one, keyed by type and id. A drag moves all selected movable items, so
  // the move command needs each one's start.
  std::map<std::pair<std::string, std::string>, QPointF> dragStartPositions;
  // The tool the text tool returns to once it has placed a text.
  canvas::Tool toolBeforeText = ToolBrowse;
  // The text the text tool placed last while its first edit is open: until that edit ends, its
  // "Add Text" step is still the newest and Escape can take it back without a trace.
  // Any undo, redo or new diagram ends it.
  struct freshText {
    std::string ID;
    const QUndoCommand* Step = nullptr;
  };
  std::optional<freshText> fresh;
  // A group being moved by its title bar or resized by a handle, by ids only: an undo or a
  // rebuild during the gesture may take the items away.
  struct groupGesture {
    std::string GroupID;
    int Handle = -1;  // none: the group moves
    QRectF Start;
    QPointF Press;
    std::vector<edit::Move> Contents;
  };
  std::optional<groupGesture> groupDrag;
  // Armed, the next drag draws a new group instead of selecting.
  bool addingGroup = false;
  bool groupBand = false;  // the rubber band on screen draws a group
  // The monotonic clock of the wheel suppression windows; tests replace it.
  std::function<Clock::time_point()> now = [] { return Clock::now(); };

  void SetTool(canvas::Tool tool);
  void ApplyViewState(const ws::ViewState& state);

  // The topmost tagged item at a viewport point; untagged items never count.
  QGraphicsItem* itemAtPosWithFilter(QPoint point, bool skipLinks) const;
  QGraphicsItem* itemAtEvent(const QMouseEvent* event) const;
  // The anchor item of the port of a stack's band under a viewport point, made on the way.
  QGraphicsItem* stackPortAt(const MemberPortsItem& band, QPoint point) const;

  // Navigation.
  void zoomToPoint(QPoint point, double factor);
  void adjustScrollbars(double dx, double dy);
  bool handleGestureEvent(QGestureEvent* event);
  bool applyPinchGesture(QPinchGesture* gesture);

  // The edit tool's rubber band.
  void startSelectionDrag(QPoint point);
  void updateSelectionDrag(QPoint point);
  void finishSelectionDrag();

  // Drawing links.
  bool handleConnectPress(QMouseEvent* event);
  bool handleConnectMove(QMouseEvent* event);
  bool handleConnectRelease(QMouseEvent* event);
  void startPreview(const std::shared_ptr<LinkEndpoint>& anchor, QMouseEvent* event);
  void updatePreview(QMouseEvent* event);
  void clearConnectState(const std::string& deviceID);
  // Ends the drawing when the anchor it started from is no longer drawn (its device deleted,
  // undone or rebuilt away); true when it did.
  bool endConnectionIfStartGone();
  // Whether the scene still draws this very anchor under the endpoint's ids.
  bool anchorDrawn(const canvas::connectEndpoint& endpoint) const;
  void updateConnectVisibility();
  // The device whose box or ports (shown or not) lie within a few units of the point.
  std::string deviceWithinPortReach(QPointF scenePoint) const;
  void createLinkFromEndpoints(const std::optional<canvas::connectEndpoint>& a,
                               const std::optional<canvas::connectEndpoint>& b);
  std::string portKindForEndpoint(const canvas::connectEndpoint& endpoint) const;

  // Showing the member links of port channels under the cursor.
  void updateLogicalHover(QPoint point);
  bool isPortChannelPort(const std::string& deviceID, const std::string& portID) const;
  std::vector<std::string> logicalLinksForPort(const std::string& deviceID,
                                               const std::string& portID) const;

  // Deleting, moving, placing text.
  bool deleteSelectedLinks();
  void deleteLink(const std::string& linkID);
  bool deleteSelectedDevices();
  void deleteDevice(const std::string& deviceID);
  std::vector<std::shared_ptr<ws::Link>> linksForDevice(const std::string& deviceID) const;
  void captureDragStart(QMouseEvent* event);
  void captureDragRelease(QMouseEvent* event);
  bool handleTextPress(QMouseEvent* event);
  bool deleteSelectedTexts();
  // The end of an edit in place of a text: kept or cancelled.
  void onTextEdited(const std::string& textID, const QString& text);
  void onTextEditCancelled(const std::string& textID);
  bool editText(QGraphicsItem* hit);

  // Groups: drawing a new one, moving and resizing, renaming in place, deleting.
  void ArmAddGroup(bool armed);
  bool handleGroupPress(QMouseEvent* event);
  bool handleGroupMove(QMouseEvent* event);
  bool handleGroupRelease(QMouseEvent* event);
  void finishGroupBand();
  bool deleteSelectedGroups();
  bool editGroupTitle(QGraphicsItem* hit);

 signals:
  // A template dragged from the template list was dropped at a point of the scene.
  void templateDropped(const std::string& templateID, QPointF scenePos);
  void deviceDoubleClicked(const std::string& deviceID);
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
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // The grid, while the diagram shows it: drawn by the view, so that exports never carry it.
  void drawBackground(QPainter* painter, const QRectF& rect) override;

 private:
  std::shared_ptr<ws::Diagram> diagram() const;
  std::optional<canvas::connectEndpoint> endpointAt(QGraphicsItem* item) const;
  // Takes the preview curve out of the scene, if one is shown.
  void dropPreview();
  void handleRelease(QMouseEvent* event);
  QPoint viewportPoint(const QMouseEvent* event) const;
};

// The view on the scene, configured for the canvas. It is deleted together with the scene's
// toolkit scene, so it lives exactly as long as the canvas that owns the scene, unless a widget
// that adopted it goes first.
View* NewView(canvas::Scene* scene, edit::Editor* editor);

}  // namespace ws::canvas
