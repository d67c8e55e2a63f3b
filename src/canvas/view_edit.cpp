// The view's edits other than drawing links: deleting links and devices, recording device moves
// and placing texts, each one undoable step.

#include <QGraphicsItem>
#include <QMouseEvent>
#include <QString>
#include <algorithm>
#include <utility>

#include "canvas/grid.h"
#include "canvas/group_edit.h"
#include "canvas/records.h"
#include "canvas/text_edit.h"
#include "canvas/item_tags.h"
#include "canvas/scene.h"
#include "canvas/undo.h"
#include "canvas/view.h"
#include "model/id.h"
#include "model/text.h"

namespace ws::canvas {
namespace {

bool sameDeviceID(std::string_view candidate, const std::string& id) {
  const std::string_view trimmed = TrimSpace(candidate);
  return QString::fromUtf8(trimmed.data(), static_cast<qsizetype>(trimmed.size()))
             .compare(QString::fromStdString(id), Qt::CaseInsensitive) == 0;
}

}  // namespace

// --- deleting --------------------------------------------------------------------------------

bool View::deleteSelectedLinks() {
  if (!Scene) return false;
  // Ids first: each deletion takes items out of the scene.
  const std::vector<std::string> ids = Scene->SelectedIDs(kTypeLink);
  for (const std::string& id : ids) deleteLink(id);
  return !ids.empty();
}

void View::deleteLink(const std::string& linkID) {
  const std::shared_ptr<ws::Diagram> d = diagram();
  if (!d || !Undo) return;
  if (auto link = FindRecord(d->Links, linkID))
    Undo->Push(NewRemoveStep(*Scene, "Delete Link", {.Links = {std::move(link)}}));
}

bool View::deleteSelectedDevices() {
  if (!Scene) return false;
  // Ids first: a device takes its links, which may be selected too, out of the scene with it.
  const std::vector<std::string> ids = Scene->SelectedIDs(kTypeDevice);
  for (const std::string& id : ids) deleteDevice(id);
  return !ids.empty();
}

std::vector<std::shared_ptr<ws::Link>> View::linksForDevice(const std::string& deviceID) const {
  std::vector<std::shared_ptr<ws::Link>> links;
  const std::shared_ptr<ws::Diagram> d = diagram();
  if (!d || !d->Links) return links;
  for (const auto& [id, link] : *d->Links) {
    if (link && (sameDeviceID(link->PortA.DeviceID, deviceID) ||
                 sameDeviceID(link->PortB.DeviceID, deviceID)))
      links.push_back(link);
  }
  return links;
}

void View::deleteDevice(const std::string& deviceID) {
  const std::shared_ptr<ws::Diagram> d = diagram();
  if (!d || !Undo) return;
  auto device = FindRecord(d->Devices, deviceID);
  if (!device) return;
  // The links are taken once, now. All of them go, drawn or not: a link the scene could not draw
  // would otherwise stay in the file, out of the user's reach.
  Undo->Push(NewRemoveStep(*Scene, "Delete Device",
                           {.Devices = {std::move(device)}, .Links = linksForDevice(deviceID)}));
}

// --- moving ----------------------------------------------------------------------------------

namespace {

// The box of a device or the item of a text: what a drag of the view records; none for anything
// else (stacks record their own moves).
QGraphicsItem* movableItem(const canvas::Scene& scene, const std::string& type,
                           const std::string& id) {
  if (type != kTypeDevice && type != kTypeText) return nullptr;
  return PositionedItem(scene, type, id);
}

QString moveStepText(const std::vector<ItemMove>& moves) {
  const auto all = [&](std::string_view type) {
    return std::all_of(moves.begin(), moves.end(),
                       [type](const ItemMove& move) { return move.Type == type; });
  };
  if (all(kTypeDevice)) return "Move Device";
  if (all(kTypeText)) return "Move Text";
  return "Move Items";
}

}  // namespace

void View::captureDragStart(QMouseEvent* event) {
  dragStartPositions.clear();
  QGraphicsItem* hit = itemAtEvent(event);
  const std::string type = itemType(hit);
  QGraphicsItem* pressed = Scene ? movableItem(*Scene, type, itemID(hit)) : nullptr;
  // A text being edited takes the press for its cursor.
  if (!pressed || (type == kTypeText && Scene->Texts.at(itemID(hit))->Editing())) {
    dragStartPos.reset();
    dragItemID.clear();
    dragItemType.clear();
    return;
  }
  dragItemID = itemID(hit);
  dragItemType = type;
  dragStartPos = pressed->pos();
  dragStartPositions[{type, dragItemID}] = *dragStartPos;
  // The toolkit drags every selected movable item along with the pressed one.
  for (QGraphicsItem* item : Scene->QScene->selectedItems()) {
    const std::string selectedType = itemType(item);
    const std::string id = itemID(item);
    if (QGraphicsItem* movable = movableItem(*Scene, selectedType, id); movable == item)
      dragStartPositions[{selectedType, id}] = movable->pos();
  }
}

void View::captureDragRelease(QMouseEvent* /*event*/) {
  if (dragItemID.empty() || !dragStartPos || !Scene || !Undo) return;
  QGraphicsItem* pressed = movableItem(*Scene, dragItemType, dragItemID);
  if (!pressed) return;
  // Compared exactly (QPointF's == is fuzzy): any move at all counts.
  const QPointF current = pressed->pos();
  if (current.x() == dragStartPos->x() && current.y() == dragStartPos->y()) return;
  const std::shared_ptr<ws::Diagram> d = diagram();
  std::vector<ItemMove> moves;
  for (const auto& [key, start] : dragStartPositions) {
    QGraphicsItem* item = movableItem(*Scene, key.first, key.second);
    if (!item) continue;
    const QPointF end = PlacedPoint(d.get(), item->pos());
    if (end.x() != start.x() || end.y() != start.y()) {
      moves.push_back({key.first == kTypeDevice ? kTypeDevice : kTypeText, key.second, start, end});
    } else {
      item->setPos(start);  // unmoved, or back where it began once put on the grid
    }
  }
  if (d && !moves.empty()) {
    canvas::Scene* scene = Scene;
    Undo->Push(NewCommand(
        moveStepText(moves), [scene, moves] { PlaceItems(*scene, moves, true); },
        [scene, moves] { PlaceItems(*scene, moves, false); }));
  }
  dragStartPos.reset();
  dragItemID.clear();
  dragItemType.clear();
  dragStartPositions.clear();
}

// --- text ------------------------------------------------------------------------------------

bool View::handleTextPress(QMouseEvent* event) {
  const std::shared_ptr<ws::Diagram> d = diagram();
  if (!d || !Undo) return true;
  const QPointF at = PlacedPoint(d.get(), mapToScene(viewportPoint(event)));
  auto text = std::make_shared<ws::Text>();
  text->ID = NewID();
  text->Text = "Text";
  text->PosX = at.x();
  text->PosY = at.y();
  std::unique_ptr<QUndoCommand> step = NewAddStep(*Scene, "Add Text", {.Texts = {text}});
  QUndoCommand* added = step.get();
  Undo->Push(std::move(step));
  // One text per visit: the tool used before takes over again, and the new text opens for
  // typing with its placeholder selected.
  const canvas::Tool back = toolBeforeText == ToolText ? ToolBrowse : toolBeforeText;
  if (OnToolRequested) {
    OnToolRequested(back);
  } else {
    SetTool(back);
  }
  const auto item = Scene->Texts.find(text->ID);
  if (item == Scene->Texts.end()) return true;
  Scene->QScene->clearSelection();
  fresh = freshText{text->ID, added};
  item->second->StartEditing();
  return true;
}

bool View::deleteSelectedTexts() {
  if (!Scene || !Undo) return false;
  const std::vector<std::string> ids = Scene->SelectedIDs(kTypeText);
  DeleteTexts(*Scene, *Undo, ids);
  return !ids.empty();
}

bool View::editText(QGraphicsItem* hit) {
  if (!Scene || itemType(hit) != kTypeText) return false;
  const auto item = Scene->Texts.find(itemID(hit));
  if (item == Scene->Texts.end()) return false;
  item->second->StartEditing();
  return true;
}

void View::onTextEdited(const std::string& textID, const QString& typed) {
  const std::shared_ptr<ws::Diagram> d = diagram();
  const auto record = d ? FindRecord(d->Texts, textID) : nullptr;
  if (!record || !Undo) return;
  if (fresh && fresh->ID == textID) {
    // The first edit of a text just placed belongs to its "Add Text" step, which holds the
    // record: an undo takes the text away, a redo brings it back as typed.
    if (typed.isEmpty()) {
      onTextEditCancelled(textID);  // nothing written: as if it had never been placed
      return;
    }
    fresh.reset();
    record->Text = typed.toStdString();
    Scene->UpdateTimestamp();
    return;
  }
  ws::Text after = *record;
  after.Text = typed.toStdString();
  ChangeText(*Scene, *Undo, after);
}

void View::onTextEditCancelled(const std::string& textID) {
  if (!Scene || !Undo) return;
  const std::optional<freshText> placed = fresh;
  fresh.reset();
  QUndoStack& stack = *Undo->Stack;
  const bool newest = stack.index() == stack.count() && stack.index() > 0 &&
                      stack.command(stack.index() - 1) == (placed ? placed->Step : nullptr);
  if (!placed || placed->ID != textID || !newest) return;
  // Taken back without a trace: the step is dropped, not left for a redo.
  const std::shared_ptr<ws::Diagram> d = diagram();
  Scene->RemoveText(textID);
  if (d && d->Texts) d->Texts->erase(textID);
  placed->Step->setObsolete(true);
  stack.undo();
  Scene->UpdateTimestamp();
}

}  // namespace ws::canvas
