#include "canvas/canvas.h"

#include <utility>

#include "canvas/view.h"

namespace ws::canvas {

std::unique_ptr<Canvas> New(std::shared_ptr<ws::Diagram> diagram) {
  auto canvas = std::make_unique<Canvas>();
  canvas->Editor = std::make_unique<edit::Editor>(diagram);
  canvas->Scene = NewScene(std::move(diagram));
  canvas->Scene->Follow(*canvas->Editor);
  canvas->View = NewView(canvas->Scene.get(), canvas->Editor.get());
  if (canvas->Diagram()) canvas->View->ApplyViewState(canvas->Diagram()->View);
  canvas->Scene->RebuildFromDiagram();
  return canvas;
}

void Canvas::LoadDiagram(std::shared_ptr<ws::Diagram> diagram) {
  if (!Scene || !diagram) return;
  // The kept overview picture stops listening to the scene before the rebuild: a listened-to
  // scene reports every item it makes, which slows a large rebuild down.
  if (View) View->DropOverview();
  Editor->Reset(std::move(diagram));
  if (View) View->ApplyViewState(Diagram()->View);
}

void Canvas::AddDevice(const std::shared_ptr<ws::Device>& device) {
  if (!device || !Diagram()) return;
  Editor->Add("Add Device", {.Devices = {device}});
}

void RecordViewState(Canvas& canvas) {
  if (!canvas.View || !canvas.Diagram()) return;
  const QGraphicsView* view = canvas.View;
  const QPointF center = view->mapToScene(view->viewport()->rect().center());
  canvas.Editor->RecordView(view->transform().m11(), center.x(), center.y());
}

}  // namespace ws::canvas
