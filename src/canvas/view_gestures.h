#pragma once

// The gestures of the view, one small object each, owning its own state. The view offers every
// press to the gestures of the current tool in turn; the one that takes it receives the moves and
// the release that follow, whatever the tool becomes meanwhile, and a move or release it leaves
// goes on to the toolkit.
//
//   edit tool:           add group, connect, group move/resize, selection band, move
//   browse and pan tool: add group (only while armed), move
//   text tool:           text

#include <QGraphicsPathItem>
#include <QGraphicsView>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "canvas/view.h"
#include "edit/change.h"
#include "model/diagram.h"

class QMouseEvent;
class QUndoCommand;

namespace ws::canvas {

class LinkEndpoint;

// One end of a link being drawn: a device port, a stack member's port or a whole stack.
struct ConnectEndpoint {
  std::shared_ptr<LinkEndpoint> Anchor;
  std::string DeviceID;
  std::string PortID;
  std::string StackID;
  std::string MemberID;
  bool Abstract = false;
};

// Adds the link between two anchors as one "Add Link" step, logical when either end is a port
// channel; nothing unless the scene still draws both: a link whose ends are not both drawn could
// never be seen or deleted.
void AddLinkBetween(const Scene& scene, edit::Editor& editor, const ConnectEndpoint& a,
                    const ConnectEndpoint& b);

// Port channels, as the hover shows them.
bool IsPortChannelPort(const ws::Diagram& diagram, const std::string& deviceID,
                       const std::string& portID);
std::vector<std::string> LogicalLinksAtPort(const ws::Diagram& diagram, const std::string& deviceID,
                                            const std::string& portID);

class Gesture {
 public:
  explicit Gesture(View& view) : view_(view) {}
  virtual ~Gesture() = default;
  Gesture(const Gesture&) = delete;
  Gesture& operator=(const Gesture&) = delete;

  // Whether the gesture takes the press. It accepts the event, or hands it on to the toolkit,
  // itself; a gesture that declines may still have looked at it.
  virtual bool press(QMouseEvent* event) = 0;
  // Whether it handled a move or the release of its press: the view accepts those it did and
  // hands the others on to the toolkit, which by default gets them all.
  virtual bool move(QMouseEvent* /*event*/) { return false; }
  virtual bool release(QMouseEvent* /*event*/) { return false; }

 protected:
  // What a gesture may ask of its view.
  canvas::Scene* scene() const;
  edit::Editor* editor() const;
  std::shared_ptr<ws::Diagram> diagram() const;
  canvas::Tool tool() const;
  QGraphicsItem* itemAt(QPoint point, bool skipLinks) const;
  QGraphicsItem* itemUnder(const QMouseEvent* event) const;  // links left out
  QPoint viewportPoint(const QMouseEvent* event) const;
  QPointF scenePoint(QPoint point) const;
  QPointF scenePoint(const QMouseEvent* event) const;
  QWidget* viewport() const;
  void setDragMode(QGraphicsView::DragMode mode);
  void setToolDragMode();  // as the current tool has it at rest
  void restoreDragMode();  // as a release leaves it
  void pressToToolkit(QMouseEvent* event);
  // Asks for another tool (the window's switch, if it listens; else the view's own).
  void requestTool(canvas::Tool tool);
  void pauseWheel(View::Clock::duration length);

  View& view_;
};

// The rectangle dragged out on the viewport; the selection band and the group band share it.
class ViewportBand {
 public:
  void Start(QWidget* viewport, QPoint point);
  void Follow(QPoint point);
  // Hides it; answers the rectangle it showed, none when it never showed one.
  std::optional<QRect> Finish();
  void Hide();
  const QRubberBand* Widget() const { return band_; }

 private:
  QRubberBand* band_ = nullptr;  // owned by the viewport
  std::optional<QPoint> origin_;
};

// A gesture that drags out the band on the viewport; the band follows the pointer until the
// release.
class BandGesture : public Gesture {
 public:
  BandGesture(View& view, ViewportBand& band) : Gesture(view), band_(band) {}
  bool move(QMouseEvent* event) override;
  bool Drawing() const { return drawing_; }

 protected:
  // Shows the band at the press; the toolkit's own must not start meanwhile.
  void startBand(QMouseEvent* event);
  // Hides it; answers where it was, none when it never showed.
  std::optional<QRect> finishBand();

  ViewportBand& band_;
  bool drawing_ = false;
};

// The edit tool's press on empty canvas: a band that replaces the selection with what it touches.
// Items stand still while it is drawn, and the wheel rests a moment after it.
class SelectionBandGesture final : public BandGesture {
 public:
  using BandGesture::BandGesture;
  bool press(QMouseEvent* event) override;
  bool release(QMouseEvent* event) override;
};

class PreviewPathItem;

// Drawing a link from an anchor to another under the edit tool, with a dashed preview. Between
// drawings it keeps the ports of the device pressed last in view.
class ConnectGesture final : public Gesture {
 public:
  using Gesture::Gesture;
  ~ConnectGesture() override;
  bool press(QMouseEvent* event) override;
  bool move(QMouseEvent* event) override;
  bool release(QMouseEvent* event) override;
  // Ends the drawing when the anchor it started from is no longer drawn (its device deleted,
  // undone or rebuilt away); true when it did.
  bool EndIfStartGone();

  // The pointer moved with no button held: the ports of the device under it come into view.
  // True when a device's ports came into view or left it.
  bool hover(QPointF scenePoint, QGraphicsItem* hit);
  // The anchor a tagged item stands for; none for anything else or an item whose anchor is gone.
  std::optional<ConnectEndpoint> endpointAt(QGraphicsItem* item) const;

  const std::optional<ConnectEndpoint>& Start() const { return start_; }
  const QGraphicsPathItem* Preview() const;
  const std::string& ActiveDevice() const { return activeDevice_; }
  const std::string& HoverDevice() const { return hoverDevice_; }

 private:
  friend class PreviewPathItem;

  void showPreview(QMouseEvent* event);
  void updatePreview(QMouseEvent* event);
  // Takes the preview curve out of the scene, if one is shown.
  void dropPreview();
  void previewGone();
  // Ends the drawing, keeping the ports of `deviceID` (if any) in view.
  void clear(const std::string& deviceID);
  bool updateVisibility();
  // The device whose box or ports (shown or not) lie within a few units of the point.
  std::string deviceWithinPortReach(QPointF scenePoint) const;

  std::optional<ConnectEndpoint> start_;
  PreviewPathItem* preview_ = nullptr;  // owned by the scene
  std::string activeDevice_;
  std::string hoverDevice_;
  std::set<std::string> forced_;  // the devices whose ports are in view for the two above
};

// The dashed curve shown while a link is drawn. The scene owns it and may throw it away with
// everything else (a rebuild); it then tells its gesture, so that the gesture neither reaches for
// it nor goes on drawing from an anchor whose items went with it.
class PreviewPathItem : public QGraphicsPathItem {
 public:
  explicit PreviewPathItem(ConnectGesture* owner) : owner_(owner) {}
  ~PreviewPathItem() override;
  PreviewPathItem(const PreviewPathItem&) = delete;
  PreviewPathItem& operator=(const PreviewPathItem&) = delete;
  // The gesture lets go of it before deleting it itself.
  void release() { owner_ = nullptr; }

 private:
  ConnectGesture* owner_;
};

// Dragging devices, stacks and texts: the toolkit moves the items (every selected one along with
// the pressed one), and the release records where they went as one "Move ..." step. It takes
// every press that reaches it, to hand it on to the toolkit.
class MoveGesture final : public Gesture {
 public:
  using Gesture::Gesture;
  bool press(QMouseEvent* event) override;
  bool release(QMouseEvent* event) override;

  const std::string& PressedID() const { return itemID_; }
  std::optional<QPointF> PressedStart() const { return startPos_; }

 private:
  void captureStart(QMouseEvent* event);
  void recordMoves();
  void forget();

  std::optional<QPointF> startPos_;
  std::string itemID_;  // the device, stack or text the press landed on
  std::string itemType_;
  // Where every item that may follow the pressed one was at the press: the selected ones and the
  // pressed one, keyed by type and id.
  std::map<std::pair<std::string, std::string>, QPointF> starts_;
};

// Drawing a new group with the band: armed, the next left-button drag draws its area, once.
class AddGroupGesture final : public BandGesture {
 public:
  using BandGesture::BandGesture;
  bool press(QMouseEvent* event) override;
  bool release(QMouseEvent* event) override;

  bool Armed() const { return armed_; }
  void SetArmed(bool armed);
  // Escape: the band goes and nothing is drawn.
  void Cancel();

 private:
  void addGroup();

  bool armed_ = false;
};

// Moving a group, with what lies in it, by its title bar, or resizing it by a handle. It keeps
// ids only: an undo or a rebuild during the gesture may take the items away.
class GroupMoveGesture final : public Gesture {
 public:
  using Gesture::Gesture;
  bool press(QMouseEvent* event) override;
  bool move(QMouseEvent* event) override;
  bool release(QMouseEvent* event) override;

 private:
  struct Drag {
    std::string GroupID;
    int Handle = -1;  // none: the group moves
    QRectF Start;
    QPointF Press;
    std::vector<edit::Move> Contents;
  };
  std::optional<Drag> drag_;
};

// Placing a text under the text tool: one text per press, open for typing with its placeholder
// selected, after which the tool used before takes over again.
class TextGesture final : public Gesture {
 public:
  using Gesture::Gesture;
  // The text is placed at the press; what follows is the toolkit's.
  bool press(QMouseEvent* event) override;
  // Places a text at a scene point and opens it for typing; `leaveTool` hands over to the tool
  // used before, as a press of the tool does.
  void Place(QPointF point, bool leaveTool);

  canvas::Tool ToolBefore() const { return toolBefore_; }
  void SetToolBefore(canvas::Tool tool) { toolBefore_ = tool; }
  // The end of an edit in place of a text: kept or cancelled.
  void Edited(const std::string& textID, const QString& text);
  void Cancelled(const std::string& textID);
  // Any undo, redo or new diagram ends the text just placed.
  void ForgetFresh() { fresh_.reset(); }

 private:
  canvas::Tool toolBefore_ = ToolBrowse;
  // The text placed last while its first edit is open: until that edit ends, its "Add Text" step
  // is still the newest and Escape can take it back without a trace.
  struct Fresh {
    std::string ID;
    const QUndoCommand* Step = nullptr;
  };
  std::optional<Fresh> fresh_;
};

}  // namespace ws::canvas
