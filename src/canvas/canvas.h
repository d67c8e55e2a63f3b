#pragma once

// The canvas bundles the editor of one diagram with the scene that draws it and the interactive
// view. The main window keeps one canvas for its whole life and loads every later diagram into
// it.

#include <memory>

#include "canvas/scene.h"
#include "edit/editor.h"
#include "model/diagram.h"

class QUndoStack;

namespace ws::canvas {

class View;  // the interactive view on the scene; the view module makes and attaches it

struct Canvas {
  // Declared first, so that it goes last: the scene and the view listen to it.
  std::unique_ptr<edit::Editor> Editor;
  std::unique_ptr<canvas::Scene> Scene;
  canvas::View* View = nullptr;

  // The diagram on screen, owned by the editor; read it, change it through the editor.
  const std::shared_ptr<ws::Diagram>& Diagram() const { return Editor->Diagram(); }
  QUndoStack* History() const { return Editor->History(); }

  // Shows another diagram in this canvas; its undo history starts empty.
  void LoadDiagram(std::shared_ptr<ws::Diagram> diagram);

  // Puts a new device on the diagram as one undoable "Add Device" step, shown at once.
  void AddDevice(const std::shared_ptr<ws::Device>& device);
};

// Keeps the view's zoom and centre in the diagram, without a step: what a save writes.
void RecordViewState(Canvas& canvas);

// A canvas showing the diagram, with an empty undo history and no palette applied yet.
std::unique_ptr<Canvas> New(std::shared_ptr<ws::Diagram> diagram);

}  // namespace ws::canvas
