// The view's edits other than drawing links: deleting links and devices, recording device moves
// and placing texts, each one undoable step.

#include <QGraphicsItem>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QString>
#include <algorithm>
#include <utility>

#include "canvas/grid.h"
#include "canvas/group_edit.h"
#include "canvas/inline_text.h"
#include "canvas/item_tags.h"
#include "canvas/scene.h"
#include "canvas/text_edit.h"
#include "canvas/view.h"
#include "edit/editor.h"
#include "model/id.h"

namespace ws::canvas {

// --- deleting --------------------------------------------------------------------------------

bool View::deleteSelectedLinks() {
  if (!Scene) return false;
  // Ids first: each deletion takes items out of the scene.
  const std::vector<std::string> ids = Scene->SelectedIDs(kTypeLink);
  for (const std::string& id : ids) deleteLink(id);
  return !ids.empty();
}

void View::deleteLink(const std::string& linkID) {
  if (Editor) Editor->DeleteLink(linkID);
}

bool View::deleteSelectedDevices() {
  if (!Scene) return false;
  // Ids first: a device takes its links, which may be selected too, out of the scene with it.
  const std::vector<std::string> ids = Scene->SelectedIDs(kTypeDevice);
  for (const std::string& id : ids) deleteDevice(id);
  return !ids.empty();
}

void View::deleteDevice(const std::string& deviceID) {
  if (Editor) Editor->DeleteDevice(deviceID);
}

// --- moving ----------------------------------------------------------------------------------

namespace {

// The box of a device or a stack, or the item of a text: what a drag of the view records; none for
// anything else.
QGraphicsItem* movableItem(const canvas::Scene& scene, const std::string& type,
                           const std::string& id) {
  const std::optional<edit::Element> kind = ElementOfTag(type);
  if (!kind || *kind == edit::Element::Group) return nullptr;
  return scene.PositionedItem(*kind, id);
}

QString moveStepText(const std::vector<edit::Move>& moves) {
  const auto all = [&](edit::Element kind) {
    return std::all_of(moves.begin(), moves.end(),
                       [kind](const edit::Move& move) { return move.Kind == kind; });
  };
  if (all(edit::Element::Device)) return "Move Device";
  if (all(edit::Element::Text)) return "Move Text";
  if (all(edit::Element::Stack)) return "Move Stack";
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
  if (dragItemID.empty() || !dragStartPos || !Scene || !Editor) return;
  QGraphicsItem* pressed = movableItem(*Scene, dragItemType, dragItemID);
  if (!pressed) return;
  // Compared exactly (QPointF's == is fuzzy): any move at all counts.
  const QPointF current = pressed->pos();
  if (current.x() == dragStartPos->x() && current.y() == dragStartPos->y()) return;
  const std::shared_ptr<ws::Diagram> d = diagram();
  std::vector<edit::Move> moves;
  for (const auto& [key, start] : dragStartPositions) {
    QGraphicsItem* item = movableItem(*Scene, key.first, key.second);
    if (!item) continue;
    const QPointF end = PlacedPoint(d.get(), item->pos());
    if (end.x() != start.x() || end.y() != start.y()) {
      moves.push_back({*ElementOfTag(key.first), key.second, FromQt(start), FromQt(end)});
    } else {
      item->setPos(start);  // unmoved, or back where it began once put on the grid
    }
  }
  if (d && !moves.empty()) {
    const QString text = moveStepText(moves);
    Editor->MoveElements(text, std::move(moves));
  }
  dragStartPos.reset();
  dragItemID.clear();
  dragItemType.clear();
  dragStartPositions.clear();
}

// --- text ------------------------------------------------------------------------------------

bool View::handleTextPress(QMouseEvent* event) {
  const std::shared_ptr<ws::Diagram> d = diagram();
  if (!d || !Editor) return true;
  const QPointF at = PlacedPoint(d.get(), mapToScene(viewportPoint(event)));
  auto text = std::make_shared<ws::Text>();
  text->ID = NewID();
  text->Text = "Text";
  text->PosX = at.x();
  text->PosY = at.y();
  const QUndoCommand* added = Editor->Add("Add Text", {.Texts = {text}});
  // One text per visit: the tool used before takes over again, and the new text opens for
  // typing with its placeholder selected.
  const canvas::Tool back = toolBeforeText == ToolText ? ToolBrowse : toolBeforeText;
  if (isSignalConnected(QMetaMethod::fromSignal(&View::toolRequested))) {
    emit toolRequested(back);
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
  if (!Scene || !Editor) return false;
  const std::vector<std::string> ids = Scene->SelectedIDs(kTypeText);
  DeleteTexts(*Editor, ids);
  return !ids.empty();
}

bool View::editText(QGraphicsItem* hit) {
  if (!Scene || !qgraphicsitem_cast<TextItem*>(hit)) return false;
  const auto item = Scene->Texts.find(itemID(hit));
  if (item == Scene->Texts.end()) return false;
  item->second->StartEditing();
  return true;
}

void View::onTextEdited(const std::string& textID, const QString& typed) {
  const std::shared_ptr<ws::Diagram> d = diagram();
  const auto record = d ? FindRecord(d->Texts, textID) : nullptr;
  if (!record || !Editor) return;
  ws::Text after = *record;
  after.Text = typed.toStdString();
  if (fresh && fresh->ID == textID) {
    // The first edit of a text just placed belongs to its "Add Text" step, which holds the
    // record: an undo takes the text away, a redo brings it back as typed.
    if (typed.isEmpty()) {
      onTextEditCancelled(textID);  // nothing written: as if it had never been placed
      return;
    }
    const freshText placed = *fresh;
    fresh.reset();
    edit::Revisions typedText;
    edit::Revise(typedText, record, after);
    if (Editor->FoldIntoNewest(placed.Step, typedText)) return;
  }
  ChangeText(*Scene, *Editor, after);
}

void View::onTextEditCancelled(const std::string& textID) {
  if (!Editor) return;
  const std::optional<freshText> placed = fresh;
  fresh.reset();
  // Taken back without a trace: the step is dropped, not left for a redo.
  if (placed && placed->ID == textID) Editor->Withdraw(placed->Step);
}

}  // namespace ws::canvas
