// The view's group gestures: drawing a new group with the band, moving a group with what lies in
// it by its title bar and resizing it by a handle; and renaming a group in place and deleting it.

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <algorithm>

#include "canvas/grid.h"
#include "canvas/group_edit.h"
#include "canvas/inline_text.h"
#include "canvas/item_tags.h"
#include "canvas/scene.h"
#include "canvas/view.h"
#include "canvas/view_gestures.h"
#include "edit/editor.h"

namespace ws::canvas {
namespace {

GroupItem* shownGroup(const Scene* scene, const std::string& id) {
  return scene ? findOr(scene->Groups, id) : nullptr;
}

}  // namespace

// --- adding ----------------------------------------------------------------------------------

void AddGroupGesture::SetArmed(bool armed) {
  armed_ = armed;
  if (armed) {
    viewport()->setCursor(Qt::CrossCursor);
  } else {
    viewport()->unsetCursor();
  }
}

void AddGroupGesture::Cancel() {
  if (drawing_) band_.Hide();
  drawing_ = false;
}

bool AddGroupGesture::press(QMouseEvent* event) {
  if (!armed_ || event->button() != Qt::LeftButton) return false;
  startBand(event);
  return true;
}

bool AddGroupGesture::release(QMouseEvent* /*event*/) {
  if (!drawing_) return false;
  addGroup();
  restoreDragMode();
  return true;
}

void AddGroupGesture::addGroup() {
  const std::optional<QRect> band = finishBand();
  if (!band) return;
  // One group per arming.
  view_.ArmAddGroup(false);
  canvas::Scene* s = scene();
  if (!s || !editor()) return;
  const ws::Diagram* d = diagram().get();
  // Both corners land on the grid while the diagram snaps to it.
  const QPointF a = PlacedPoint(d, scenePoint(band->topLeft()));
  const QPointF b = PlacedPoint(d, scenePoint(band->bottomRight()));
  const std::string id = AddGroup(*editor(), QRectF(a, b));
  GroupItem* added = shownGroup(s, id);
  if (!added) return;
  s->QScene->clearSelection();
  added->setSelected(true);
}

// --- moving and resizing ---------------------------------------------------------------------

bool GroupMoveGesture::press(QMouseEvent* event) {
  canvas::Scene* s = scene();
  if (!s || event->button() != Qt::LeftButton) return false;
  QGraphicsItem* hit = itemUnder(event);
  // The group's title carries its tag too: a press there takes the group.
  if (itemType(hit) != kTypeGroup) return false;
  const std::string id = itemID(hit);
  GroupItem* group = shownGroup(s, id);
  if (!group) return false;
  // A click into a title being edited places the cursor there.
  if (group->Title->Editing()) return false;
  const QPointF at = scenePoint(event);
  const int handle = group->HandleAt(at);
  if (handle == HandleNone && !group->InTitleBar(at)) return false;
  if (!group->isSelected()) {
    if (!(event->modifiers() & Qt::ControlModifier)) s->QScene->clearSelection();
    group->setSelected(true);
  }
  Drag drag{id, handle, group->Rect(), at, {}};
  if (handle == HandleNone) drag.Contents = ItemsInside(*s, drag.Start);
  drag_ = std::move(drag);
  event->accept();
  return true;
}

bool GroupMoveGesture::move(QMouseEvent* event) {
  if (!drag_) return false;
  const canvas::Scene* s = scene();
  GroupItem* group = shownGroup(s, drag_->GroupID);
  if (!group) {
    drag_.reset();  // the group went while it was being dragged
    return false;
  }
  const ws::Diagram* d = diagram().get();
  const QPointF at = scenePoint(event);
  const QRectF start = drag_->Start;
  if (drag_->Handle != HandleNone) {
    group->SetRect(ResizedGroupRect(start, drag_->Handle, PlacedPoint(d, at)));
    return true;
  }
  // The corner follows the pointer onto the grid; the contents keep their places relative to it.
  const QPointF corner = PlacedPoint(d, start.topLeft() + (at - drag_->Press));
  const QPointF shift = corner - start.topLeft();
  group->SetRect(start.translated(shift));
  // Each step routes only the links of what moved; the step on release routes and stamps.
  for (const edit::Move& item : drag_->Contents)
    if (QGraphicsItem* moved = s->PositionedItem(item.Kind, item.ID))
      moved->setPos(ToQt(item.From) + shift);
  return true;
}

bool GroupMoveGesture::release(QMouseEvent* /*event*/) {
  if (!drag_) return false;
  const Drag drag = std::move(*drag_);
  drag_.reset();
  if (!scene() || !editor()) return true;
  const GroupItem* group = shownGroup(scene(), drag.GroupID);
  if (!group) return true;
  const QRectF now = group->Rect();
  if (now == drag.Start) return true;  // a click: selected, nothing moved
  if (drag.Handle == HandleNone) {
    MoveGroup(*editor(), drag.GroupID, now, drag.Contents);
  } else {
    SetGroupArea(*editor(), "Resize Group", drag.GroupID, now);
  }
  return true;
}

// --- renaming and deleting -------------------------------------------------------------------

void View::renameGroup(const std::string& groupID, const QString& title) {
  if (!editor_ || !editor_->Diagram()) return;
  const auto record = FindRecord(editor_->Diagram()->Groups, groupID);
  if (!record) return;
  ws::Group after = *record;
  after.Title = title.toStdString();
  ChangeGroup(*editor_, "Edit Group", after);
}

bool View::editGroupTitle(QGraphicsItem* hit) {
  if (!scene_ || itemType(hit) != kTypeGroup) return false;
  GroupItem* group = shownGroup(scene_, itemID(hit));
  if (!group) return false;
  group->Title->StartEditing();
  return true;
}

}  // namespace ws::canvas
