// The view's group gestures: drawing a new group with the rubber band, moving a group with what
// lies in it by its title bar, resizing it by a handle, renaming it in place and deleting it.

#include <QGraphicsItem>
#include <QMouseEvent>
#include <QRubberBand>
#include <algorithm>

#include "canvas/grid.h"
#include "canvas/group_edit.h"
#include "canvas/inline_text.h"
#include "canvas/item_tags.h"
#include "canvas/scene.h"
#include "canvas/view.h"
#include "edit/editor.h"

namespace ws::canvas {
namespace {

GroupItem* shownGroup(const Scene* scene, const std::string& id) {
  return scene ? findOr(scene->Groups, id) : nullptr;
}

}  // namespace

void View::ArmAddGroup(bool armed) {
  if (addingGroup == armed) return;
  addingGroup = armed;
  if (armed) {
    viewport()->setCursor(Qt::CrossCursor);
  } else {
    viewport()->unsetCursor();
  }
  emit addGroupArmed(armed);
}

void View::finishGroupBand() {
  groupBand = false;
  if (!rubberBand) return;
  const QRect band = rubberBand->geometry();
  rubberBand->hide();
  ArmAddGroup(false);
  if (!Scene || !Editor) return;
  const ws::Diagram* d = diagram().get();
  // Both corners land on the grid while the diagram snaps to it.
  const QPointF a = PlacedPoint(d, mapToScene(band.topLeft()));
  const QPointF b = PlacedPoint(d, mapToScene(band.bottomRight()));
  const std::string id = AddGroup(*Editor, QRectF(a, b));
  GroupItem* added = shownGroup(Scene, id);
  if (!added) return;
  Scene->QScene->clearSelection();
  added->setSelected(true);
}

bool View::handleGroupPress(QMouseEvent* event) {
  if (!Scene || event->button() != Qt::LeftButton) return false;
  QGraphicsItem* hit = itemAtEvent(event);
  // The group's title carries its tag too: a press there takes the group.
  if (itemType(hit) != kTypeGroup) return false;
  const std::string id = itemID(hit);
  GroupItem* group = shownGroup(Scene, id);
  if (!group) return false;
  // A click into a title being edited places the cursor there.
  if (group->Title->Editing()) return false;
  const QPointF at = mapToScene(event->position().toPoint());
  const int handle = group->HandleAt(at);
  if (handle == HandleNone && !group->InTitleBar(at)) return false;
  if (!group->isSelected()) {
    if (!(event->modifiers() & Qt::ControlModifier)) Scene->QScene->clearSelection();
    group->setSelected(true);
  }
  groupGesture gesture{id, handle, group->Rect(), at, {}};
  if (handle == HandleNone) gesture.Contents = ItemsInside(*Scene, gesture.Start);
  groupDrag = std::move(gesture);
  return true;
}

bool View::handleGroupMove(QMouseEvent* event) {
  if (!groupDrag) return false;
  GroupItem* group = shownGroup(Scene, groupDrag->GroupID);
  if (!group) {
    groupDrag.reset();  // the group went while it was being dragged
    return false;
  }
  const ws::Diagram* d = diagram().get();
  const QPointF at = mapToScene(event->position().toPoint());
  const QRectF start = groupDrag->Start;
  if (groupDrag->Handle != HandleNone) {
    group->SetRect(ResizedGroupRect(start, groupDrag->Handle, PlacedPoint(d, at)));
    return true;
  }
  // The corner follows the pointer onto the grid; the contents keep their places relative to it.
  const QPointF corner = PlacedPoint(d, start.topLeft() + (at - groupDrag->Press));
  const QPointF shift = corner - start.topLeft();
  group->SetRect(start.translated(shift));
  // Each step routes only the links of what moved; the step on release routes and stamps.
  for (const edit::Move& item : groupDrag->Contents)
    if (QGraphicsItem* moved = Scene->PositionedItem(item.Kind, item.ID))
      moved->setPos(ToQt(item.From) + shift);
  return true;
}

bool View::handleGroupRelease(QMouseEvent* /*event*/) {
  if (!groupDrag) return false;
  const groupGesture gesture = std::move(*groupDrag);
  groupDrag.reset();
  if (!Scene || !Editor) return true;
  const GroupItem* group = shownGroup(Scene, gesture.GroupID);
  if (!group) return true;
  const QRectF now = group->Rect();
  if (now == gesture.Start) return true;  // a click: selected, nothing moved
  if (gesture.Handle == HandleNone) {
    MoveGroup(*Editor, gesture.GroupID, now, gesture.Contents);
  } else {
    SetGroupArea(*Editor, "Resize Group", gesture.GroupID, now);
  }
  return true;
}

bool View::deleteSelectedGroups() {
  if (!Scene || !Editor) return false;
  const std::vector<std::string> ids = Scene->SelectedIDs(kTypeGroup);
  DeleteGroups(*Editor, ids);
  return !ids.empty();
}

bool View::editGroupTitle(QGraphicsItem* hit) {
  if (!Scene || itemType(hit) != kTypeGroup) return false;
  GroupItem* group = shownGroup(Scene, itemID(hit));
  if (!group) return false;
  group->Title->StartEditing();
  return true;
}

}  // namespace ws::canvas
