/*
 * Sends text edits to the editor as undoable steps, each built from the record the diagram holds
 * at that moment; an edit that leaves no content goes from ChangeText to DeleteTexts.
 */
#include "canvas/text_edit.h"

#include <memory>

#include "canvas/scene.h"
#include "edit/editor.h"

namespace ws::canvas {

void DeleteTexts(edit::Editor& editor, const std::vector<std::string>& textIDs) {
  if (!editor.Diagram()) return;
  edit::Records texts{.Texts = FindRecords(editor.Diagram()->Texts, textIDs)};
  // Ids that yield no record add no step to the history.
  if (!texts.empty()) editor.Remove("Delete Text", std::move(texts));
}

void ChangeText(Scene& scene, edit::Editor& editor, const ws::Text& after) {
  if (!editor.Diagram()) return;
  const auto record = FindRecord(editor.Diagram()->Texts, after.ID);
  // An edit of a text no longer in the diagram is dropped.
  if (!record) return;
  if (after.Text.empty()) {
    // What the item shows until the step runs is the text as it was.
    if (InlineTextItem* item = findOr(scene.Texts, after.ID))
      item->setPlainText(QString::fromStdString(record->Text));
    DeleteTexts(editor, {after.ID});
    return;
  }
  editor.ReviseRecord("Edit Text", record, after);
}

}  // namespace ws::canvas
