#pragma once

// The canvas bundles one diagram with the scene that mirrors it, the interactive view and the
// undo history. The main window keeps one canvas for its whole life and loads every later
// diagram into it.

#include <memory>

#include "canvas/scene.h"
#include "canvas/undo.h"
#include "model/diagram.h"

namespace ws::canvas {

class View;  // the interactive view on the scene; the view module makes and attaches it

struct Canvas {
  std::unique_ptr<canvas::Scene> Scene;
  canvas::View* View = nullptr;
  // Owned by whoever loaded it; shared with the scene, never copied.
  std::shared_ptr<ws::Diagram> Diagram;
  std::unique_ptr<canvas::UndoStack> UndoStack;

  // Shows another diagram in this canvas; its undo history starts empty.
  void LoadDiagram(std::shared_ptr<ws::Diagram> diagram);

  // Puts a new device on the diagram as one undoable "Add Device" step, shown at once.
  void AddDevice(const std::shared_ptr<ws::Device>& device);
};

// A canvas showing the diagram, with an empty undo history and no palette applied yet.
std::unique_ptr<Canvas> New(std::shared_ptr<ws::Diagram> diagram);

}  // namespace ws::canvas
