#include "canvas/canvas.h"

#include <utility>

#include "canvas/records.h"
#include "canvas/view.h"

namespace ws::canvas {

std::unique_ptr<Canvas> New(std::shared_ptr<ws::Diagram> diagram) {
  auto canvas = std::make_unique<Canvas>();
  canvas->Scene = NewScene(diagram);
  canvas->UndoStack = std::make_unique<canvas::UndoStack>();
  canvas->Diagram = std::move(diagram);
  canvas->View = NewView(canvas->Scene.get(), canvas->UndoStack.get());
  if (canvas->Diagram) canvas->View->ApplyViewState(canvas->Diagram->View);
  canvas->Scene->RebuildFromDiagram();
  return canvas;
}

void Canvas::LoadDiagram(std::shared_ptr<ws::Diagram> diagram) {
  if (!Scene || !diagram) return;
  Diagram = diagram;
  Scene->Diagram = std::move(diagram);
  Scene->RebuildFromDiagram();
  if (View) View->ApplyViewState(Diagram->View);
  // The old history refers to records of the old diagram.
  if (UndoStack) UndoStack->Stack->clear();
}

void Canvas::AddDevice(const std::shared_ptr<ws::Device>& device) {
  if (!device || !Scene || !Diagram || !UndoStack) return;
  UndoStack->Push(NewAddStep(*Scene, "Add Device", {.Devices = {device}}));
}

}  // namespace ws::canvas
