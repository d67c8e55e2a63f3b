/*
 * Wraps two callbacks in a QUndoCommand and gives commands to the QUndoStack.
 */
#include "canvas/undo.h"

#include <utility>

namespace ws::canvas {
namespace {

class CallbackCommand : public QUndoCommand {
 public:
  CallbackCommand(const QString& text, std::function<void()> redo, std::function<void()> undo)
      : QUndoCommand(text), redo_(std::move(redo)), undo_(std::move(undo)) {}

  void redo() override {
    if (redo_) {
      // Runs on the push as well as on every later redo, so the callback must make the first
      // change itself.
      redo_();
    } else {
      QUndoCommand::redo();
    }
  }

  void undo() override {
    if (undo_) {
      undo_();
    } else {
      QUndoCommand::undo();
    }
  }

 private:
  std::function<void()> redo_;
  std::function<void()> undo_;
};

}  // namespace

void UndoStack::Push(std::unique_ptr<QUndoCommand> command) {
  // QUndoStack takes a raw pointer and deletes it itself, so the unique_ptr must let go here; a
  // null command is skipped.
  if (command) Stack->push(command.release());
}

std::unique_ptr<QUndoCommand> NewCommand(const QString& text, std::function<void()> redo,
                                         std::function<void()> undo) {
  return std::make_unique<CallbackCommand>(text, std::move(redo), std::move(undo));
}

}  // namespace ws::canvas
