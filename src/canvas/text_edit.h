#pragma once

// The undoable edits of free texts other than placing one: changing the content or the place,
// and deleting. A text whose content ends up empty goes in the same step.

#include <string>
#include <vector>

#include "model/diagram.h"

namespace ws::edit {
class Editor;
}

namespace ws::canvas {

class Scene;

// Removes the texts as one "Delete Text" step; undo puts the same records back under their ids.
void DeleteTexts(edit::Editor& editor, const std::vector<std::string>& textIDs);

// Gives the text the content and place of `after` as one "Edit Text" step, or deletes it as
// "Delete Text" when the content is empty. Nothing when nothing changed.
void ChangeText(Scene& scene, edit::Editor& editor, const ws::Text& after);

}  // namespace ws::canvas
