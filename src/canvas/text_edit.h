#pragma once

// The undoable edits of free texts other than placing one: changing the content or the place,
// and deleting. A text whose content ends up empty goes in the same step.

#include <string>
#include <vector>

#include "model/diagram.h"

namespace ws::canvas {

class Scene;
struct UndoStack;

// Removes the texts as one "Delete Text" step; undo puts the same records back under their ids.
void DeleteTexts(Scene& scene, UndoStack& undo, const std::vector<std::string>& textIDs);

// Gives the text the content and place of `after` as one "Edit Text" step, or deletes it as
// "Delete Text" when the content is empty. Nothing when nothing changed.
void ChangeText(Scene& scene, UndoStack& undo, const ws::Text& after);

}  // namespace ws::canvas
