#include "canvas/duplicate.h"

#include <QGraphicsItem>
#include <QPainterPath>
#include <algorithm>
#include <limits>

#include "canvas/grid.h"
#include "canvas/item_tags.h"
#include "canvas/scene.h"
#include "edit/editor.h"
#include "model/id.h"

namespace ws::canvas {
namespace {

std::shared_ptr<ws::Device> copyDevice(const ws::Device& from, QPointF at) {
  auto device = std::make_shared<ws::Device>(from);
  device->ID = NewID();
  device->PosX = at.x();
  device->PosY = at.y();
  // The ports are the copy's own: an edit of one device's port must not show on the other.
  if (from.Ports) {
    device->Ports.emplace();
    for (const auto& [id, port] : *from.Ports)
      if (port) (*device->Ports)[id] = std::make_shared<ws::Port>(*port);
  }
  return device;
}

}  // namespace

Records SelectedRecords(const Scene& scene) {
  Records records;
  if (!scene.Diagram) return records;
  records.Devices = FindRecords(scene.Diagram->Devices, scene.SelectedIDs(kTypeDevice));
  records.Texts = FindRecords(scene.Diagram->Texts, scene.SelectedIDs(kTypeText));
  return records;
}

QPointF TopLeft(const Records& records) {
  if (records.empty()) return {};
  double x = std::numeric_limits<double>::infinity(), y = x;
  for (const auto& device : records.Devices) {
    x = std::min(x, device->PosX);
    y = std::min(y, device->PosY);
  }
  for (const auto& text : records.Texts) {
    x = std::min(x, text->PosX);
    y = std::min(y, text->PosY);
  }
  return {x, y};
}

Records CopyRecords(const Records& from, QPointF offset, const ws::Diagram* target) {
  Records copies;
  for (const auto& device : from.Devices) {
    if (!device) continue;
    const QPointF at = PlacedPoint(target, QPointF(device->PosX, device->PosY) + offset);
    copies.Devices.push_back(copyDevice(*device, at));
  }
  for (const auto& text : from.Texts) {
    if (!text) continue;
    auto copy = std::make_shared<ws::Text>(*text);
    copy->ID = NewID();
    const QPointF at = PlacedPoint(target, QPointF(text->PosX, text->PosY) + offset);
    copy->PosX = at.x();
    copy->PosY = at.y();
    copies.Texts.push_back(std::move(copy));
  }
  return copies;
}

void AddRecords(Scene& scene, edit::Editor& editor, const QString& text, const Records& records) {
  if (!editor.Diagram() || records.empty()) return;
  editor.Add(text, records);
  scene.QScene->clearSelection();
  for (const auto& device : records.Devices)
    if (const auto item = scene.Devices.find(device->ID); item != scene.Devices.end())
      item->second->Rect->setSelected(true);
  for (const auto& text : records.Texts)
    if (const auto item = scene.Texts.find(text->ID); item != scene.Texts.end())
      item->second->setSelected(true);
}

void SelectAll(Scene& scene) {
  QPainterPath everywhere;
  everywhere.addRect(scene.QScene->sceneRect() | scene.QScene->itemsBoundingRect());
  // One selection change for the whole drawing rather than one per item.
  scene.QScene->setSelectionArea(everywhere, Qt::ReplaceSelection, Qt::IntersectsItemBoundingRect);
}

}  // namespace ws::canvas
