#include "canvas/records.h"

#include <utility>

#include "canvas/scene.h"
#include "canvas/undo.h"

namespace ws::canvas {
namespace {

template <class T>
void file(Maybe<RecordMap<T>>& collection, const std::shared_ptr<T>& record) {
  Ensure(collection)[record->ID] = record;
}

template <class T>
void unfile(Maybe<RecordMap<T>>& collection, const std::shared_ptr<T>& record) {
  if (collection) collection->erase(record->ID);
}

// Links last, so that the elements they end on are there to route them to.
void put(Scene& scene, ws::Diagram& d, const Records& r) {
  for (const auto& device : r.Devices) {
    file(d.Devices, device);
    scene.AddDevice(*device);
  }
  for (const auto& text : r.Texts) {
    file(d.Texts, text);
    scene.AddText(*text);
  }
  for (const auto& group : r.Groups) {
    file(d.Groups, group);
    scene.AddGroup(*group);
  }
  // Every link record first: a port channel's logical link finds its members among the records
  // when it is drawn, and must find all of them to keep them hidden.
  for (const auto& link : r.Links) file(d.Links, link);
  if (!r.Links.empty()) scene.AddLinks(r.Links);
  scene.UpdateTimestamp();
}

// Links first, before the elements they end on go.
void take(Scene& scene, ws::Diagram& d, const Records& r) {
  for (const auto& link : r.Links) {
    scene.RemoveLink(link->ID);
    unfile(d.Links, link);
  }
  for (const auto& group : r.Groups) {
    scene.RemoveGroup(group->ID);
    unfile(d.Groups, group);
  }
  for (const auto& text : r.Texts) {
    scene.RemoveText(text->ID);
    unfile(d.Texts, text);
  }
  for (const auto& device : r.Devices) {
    scene.RemoveDevice(device->ID);
    unfile(d.Devices, device);
  }
  scene.UpdateTimestamp();
}

// The step runs against the diagram shown when it was made; a new diagram clears the history.
std::unique_ptr<QUndoCommand> newStep(Scene& scene, const QString& text, Records records,
                                      bool adds) {
  const std::shared_ptr<ws::Diagram> d = scene.Diagram;
  if (!d) return nullptr;
  Scene* s = &scene;
  auto held = std::make_shared<const Records>(std::move(records));
  auto add = [d, s, held] { put(*s, *d, *held); };
  auto remove = [d, s, held] { take(*s, *d, *held); };
  if (adds) return NewCommand(text, add, remove);
  return NewCommand(text, remove, add);
}

}  // namespace

std::unique_ptr<QUndoCommand> NewAddStep(Scene& scene, const QString& text, Records records) {
  return newStep(scene, text, std::move(records), true);
}

std::unique_ptr<QUndoCommand> NewRemoveStep(Scene& scene, const QString& text, Records records) {
  return newStep(scene, text, std::move(records), false);
}

}  // namespace ws::canvas
