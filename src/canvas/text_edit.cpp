#include "canvas/text_edit.h"

#include <memory>

#include "canvas/records.h"
#include "canvas/scene.h"
#include "canvas/undo.h"

namespace ws::canvas {
namespace {

// Writes the fields into the record the diagram holds, so that other steps holding it stay
// valid, and shows them.
void writeText(Scene& scene, const ws::Text& fields) {
  const auto record = FindRecord(scene.Diagram->Texts, fields.ID);
  if (!record) return;
  *record = fields;
  if (InlineTextItem* item = findOr(scene.Texts, fields.ID)) {
    if (item->toPlainText().toStdString() != fields.Text)
      item->setPlainText(QString::fromStdString(fields.Text));
    item->setPos(fields.PosX, fields.PosY);
  }
  scene.UpdateTimestamp();
}

}  // namespace

void DeleteTexts(Scene& scene, UndoStack& undo, const std::vector<std::string>& textIDs) {
  if (!scene.Diagram) return;
  Records texts{.Texts = FindRecords(scene.Diagram->Texts, textIDs)};
  if (texts.empty()) return;
  undo.Push(NewRemoveStep(scene, "Delete Text", std::move(texts)));
}

void ChangeText(Scene& scene, UndoStack& undo, const ws::Text& after) {
  if (!scene.Diagram) return;
  const auto record = FindRecord(scene.Diagram->Texts, after.ID);
  if (!record) return;
  if (after.Text.empty()) {
    // What the item shows until the step runs is the text as it was.
    if (InlineTextItem* item = findOr(scene.Texts, after.ID))
      item->setPlainText(QString::fromStdString(record->Text));
    DeleteTexts(scene, undo, {after.ID});
    return;
  }
  if (record->Text == after.Text && record->PosX == after.PosX && record->PosY == after.PosY)
    return;
  const ws::Text before = *record;
  Scene* s = &scene;
  undo.Push(NewCommand(
      "Edit Text", [s, after] { writeText(*s, after); }, [s, before] { writeText(*s, before); }));
}

}  // namespace ws::canvas
