#pragma once

// One undo history per canvas. Every undoable edit is a command built from a text and two
// callbacks, written next to the operation that pushes it; there are no per-edit classes.

#include <QString>
#include <QUndoCommand>
#include <QUndoStack>
#include <functional>
#include <memory>

namespace ws::canvas {

struct UndoStack {
  // No undo limit, no clean state, no merging, no macros: the toolkit's defaults.
  std::unique_ptr<QUndoStack> Stack = std::make_unique<QUndoStack>();

  // Hands the command to the stack, which runs its redo at once and owns it from then on.
  void Push(std::unique_ptr<QUndoCommand> command);
};

// A command whose redo and undo call the given callbacks; an empty callback falls back to the
// toolkit's own behaviour.
std::unique_ptr<QUndoCommand> NewCommand(const QString& text, std::function<void()> redo,
                                         std::function<void()> undo);

}  // namespace ws::canvas
