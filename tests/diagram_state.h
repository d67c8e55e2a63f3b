#pragma once

// What the user would find in the saved file and on the canvas: the diagram's JSON, and the
// links that the scene cannot draw. Undo tests compare the one and expect the other empty.

#include <memory>
#include <string>
#include <vector>

#include "canvas/scene.h"
#include "json/diagram_codec.h"
#include "model/diagram.h"

namespace ws::test {

// The diagram as the file layout writes it, without the update time that every step moves on.
inline std::string DiagramJSON(const Diagram& diagram) {
  Diagram unstamped = diagram;
  unstamped.UpdatedAt = {};
  Result<std::string> json = ws::json::EncodeDiagram(unstamped, true);
  return json ? *json : "encode failed: " + json.error().text();
}

// The ids of the diagram's links that the scene shows no item for.
inline std::vector<std::string> UndrawnLinks(const canvas::Scene& scene) {
  std::vector<std::string> ids;
  if (!scene.Diagram || !scene.Diagram->Links) return ids;
  for (const auto& [id, link] : *scene.Diagram->Links)
    if (!scene.Links.contains(id)) ids.push_back(id);
  return ids;
}

// The same for a scene built afresh from the diagram: what a reopened file would show.
inline std::vector<std::string> UndrawnLinks(const std::shared_ptr<Diagram>& diagram) {
  const std::unique_ptr<canvas::Scene> scene = canvas::NewScene(diagram);
  scene->RebuildFromDiagram();
  return UndrawnLinks(*scene);
}

}  // namespace ws::test
