#pragma once

// The steps that add records to the diagram or take them out of it, the scene following: placing
// a device, a text, a link or a group, deleting texts or groups, pasting and duplicating.

#include <QString>
#include <QUndoCommand>
#include <memory>
#include <vector>

#include "model/diagram.h"

namespace ws::canvas {

class Scene;

// Records one step adds or removes together.
struct Records {
  std::vector<std::shared_ptr<ws::Device>> Devices{};
  std::vector<std::shared_ptr<ws::Text>> Texts{};
  std::vector<std::shared_ptr<ws::Group>> Groups{};
  std::vector<std::shared_ptr<ws::Link>> Links{};

  bool empty() const { return Devices.empty() && Texts.empty() && Groups.empty() && Links.empty(); }
};

// A step named `text` that puts the records into the scene's diagram under their ids and shows
// them; its undo takes them out again. Pushing it runs it. None when the scene shows no diagram.
std::unique_ptr<QUndoCommand> NewAddStep(Scene& scene, const QString& text, Records records);

// A step that takes the records out of the scene's diagram and off the scene; its undo puts the
// same records back under their ids.
std::unique_ptr<QUndoCommand> NewRemoveStep(Scene& scene, const QString& text, Records records);

}  // namespace ws::canvas
