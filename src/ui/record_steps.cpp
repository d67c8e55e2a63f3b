#include "ui/record_steps.h"

#include <utility>

#include "canvas/canvas.h"
#include "canvas/scene.h"
#include "canvas/undo.h"

namespace ws::ui {

void DeviceCopy::PutBack() const {
  Device.PutBack();
  for (const RecordCopy<ws::Port>& port : Ports) port.PutBack();
}

DeviceCopy CopyDevice(const std::shared_ptr<ws::Device>& device) {
  DeviceCopy copy{CopyRecord(device), {}};
  if (device->Ports) {
    for (const auto& [id, port] : *device->Ports)
      if (port) copy.Ports.push_back(CopyRecord(port));
  }
  return copy;
}

void PushRecordsStep(canvas::Canvas& canvas, const QString& text, std::function<void()> toBefore,
                     std::function<void()> toAfter, std::function<void()> redrawn) {
  if (!canvas.Scene || !canvas.UndoStack) return;
  canvas::Scene* scene = canvas.Scene.get();
  const auto show = [scene, redrawn = std::move(redrawn)](const std::function<void()>& putBack) {
    putBack();
    scene->RebuildFromDiagram();
    if (redrawn) redrawn();
    scene->UpdateTimestamp();
  };
  canvas.UndoStack->Push(canvas::NewCommand(
      text, [show, toAfter = std::move(toAfter)] { show(toAfter); },
      [show, toBefore = std::move(toBefore)] { show(toBefore); }));
}

}  // namespace ws::ui
