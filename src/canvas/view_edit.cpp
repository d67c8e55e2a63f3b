// The view's edits other than drawing links: deleting links and devices, recording device moves
// and placing texts, each one undoable step.

#include <QGraphicsItem>
#include <QMouseEvent>
#include <QString>
#include <algorithm>
#include <utility>

#include "canvas/grid.h"
#include "canvas/item_tags.h"
#include "canvas/scene.h"
#include "canvas/text_util.h"
#include "canvas/undo.h"
#include "canvas/view.h"
#include "model/id.h"

namespace ws::canvas {
namespace {

struct deviceMove {
  std::string DeviceID;
  QPointF From;
  QPointF To;
};

// Puts the devices' boxes and records where one side of the moves says.
void placeDevices(canvas::Scene* scene, const std::shared_ptr<ws::Diagram>& diagram,
                  const std::vector<deviceMove>& moves, QPointF deviceMove::*side) {
  for (const deviceMove& move : moves) {
    const QPointF at = move.*side;
    const auto item = scene->Devices.find(move.DeviceID);
    if (item != scene->Devices.end()) item->second->Rect->setPos(at);
    if (diagram->Devices) {
      const auto record = diagram->Devices->find(move.DeviceID);
      if (record != diagram->Devices->end() && record->second) {
        record->second->PosX = at.x();
        record->second->PosY = at.y();
      }
    }
  }
  scene->RefreshLinks();
  scene->UpdateTimestamp();
}

bool sameDeviceID(std::string_view candidate, const std::string& id) {
  const std::string_view trimmed = trimSpace(candidate);
  return QString::fromUtf8(trimmed.data(), static_cast<qsizetype>(trimmed.size()))
             .compare(QString::fromStdString(id), Qt::CaseInsensitive) == 0;
}

}  // namespace

// --- deleting --------------------------------------------------------------------------------

bool View::deleteSelectedLinks() {
  if (!Scene) return false;
  // Ids first: each deletion takes items out of the scene while the selection is walked.
  std::vector<std::string> ids;
  for (QGraphicsItem* item : Scene->QScene->selectedItems()) {
    if (itemType(item) != kTypeLink) continue;
    std::string id = itemID(item);
    if (!id.empty()) ids.push_back(std::move(id));
  }
  for (const std::string& id : ids) deleteLink(id);
  return !ids.empty();
}

void View::deleteLink(const std::string& linkID) {
  const std::shared_ptr<ws::Diagram> d = diagram();
  if (!d || !d->Links || !Undo) return;
  const auto found = d->Links->find(linkID);
  if (found == d->Links->end() || !found->second) return;
  const std::shared_ptr<ws::Link> link = found->second;
  canvas::Scene* scene = Scene;
  Undo->Push(NewCommand(
      "Delete Link",
      [d, linkID, scene] {
        scene->RemoveLink(linkID);
        if (d->Links) d->Links->erase(linkID);
        scene->UpdateTimestamp();
      },
      [d, link, linkID, scene] {
        Ensure(d->Links)[linkID] = link;
        scene->AddLink(link);
        scene->RefreshLinks();
        scene->UpdateTimestamp();
      }));
}

bool View::deleteSelectedDevices() {
  if (!Scene) return false;
  // Ids first: a device takes its links, which may be selected too, out of the scene with it.
  std::vector<std::string> ids;
  for (QGraphicsItem* item : Scene->QScene->selectedItems()) {
    if (itemType(item) != kTypeDevice) continue;
    std::string id = itemID(item);
    if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end())
      ids.push_back(std::move(id));
  }
  for (const std::string& id : ids) deleteDevice(id);
  return !ids.empty();
}

std::vector<std::shared_ptr<ws::Link>> View::linksForDevice(const std::string& deviceID) const {
  std::vector<std::shared_ptr<ws::Link>> links;
  const std::shared_ptr<ws::Diagram> d = diagram();
  if (!d || !d->Links) return links;
  for (const auto& [id, link] : *d->Links) {
    if (link && (sameDeviceID(link->PortA.DeviceID, deviceID) ||
                 sameDeviceID(link->PortB.DeviceID, deviceID)))
      links.push_back(link);
  }
  return links;
}

void View::deleteDevice(const std::string& deviceID) {
  const std::shared_ptr<ws::Diagram> d = diagram();
  if (!d || !d->Devices || !Undo) return;
  const auto found = d->Devices->find(deviceID);
  if (found == d->Devices->end() || !found->second) return;
  const std::shared_ptr<ws::Device> device = found->second;
  // Taken once, now. All of them go, drawn or not: a link the scene could not draw would
  // otherwise stay in the file, out of the user's reach.
  const std::vector<std::shared_ptr<ws::Link>> links = linksForDevice(deviceID);
  canvas::Scene* scene = Scene;
  Undo->Push(NewCommand(
      "Delete Device",
      [d, deviceID, links, scene] {
        if (d->Devices) d->Devices->erase(deviceID);
        scene->RemoveDevice(deviceID);
        for (const std::shared_ptr<ws::Link>& link : links) {
          scene->RemoveLink(link->ID);
          if (d->Links) d->Links->erase(link->ID);
        }
        scene->UpdateTimestamp();
      },
      [d, device, deviceID, links, scene] {
        Ensure(d->Devices)[deviceID] = device;
        scene->AddDevice(*device);
        // Every record first: a port channel's logical link finds its members among the records
        // when it is drawn, and must find all of them to keep them hidden.
        for (const std::shared_ptr<ws::Link>& link : links) Ensure(d->Links)[link->ID] = link;
        scene->AddLinks(links);
        scene->UpdateTimestamp();
      }));
}

// --- moving ----------------------------------------------------------------------------------

void View::captureDragStart(QMouseEvent* event) {
  dragStartPositions.clear();
  QGraphicsItem* hit = itemAtEvent(event);
  if (itemType(hit) != kTypeDevice || !Scene) {
    dragStartPos.reset();
    dragDeviceID.clear();
    return;
  }
  dragDeviceID = itemID(hit);
  const auto pressed = Scene->Devices.find(dragDeviceID);
  if (pressed == Scene->Devices.end()) {
    dragStartPos.reset();
    return;
  }
  dragStartPos = pressed->second->Rect->pos();
  dragStartPositions[dragDeviceID] = *dragStartPos;
  // The toolkit drags every selected movable item along with the pressed one.
  for (QGraphicsItem* item : Scene->QScene->selectedItems()) {
    if (itemType(item) != kTypeDevice) continue;
    const auto device = Scene->Devices.find(itemID(item));
    if (device != Scene->Devices.end())
      dragStartPositions[device->first] = device->second->Rect->pos();
  }
}

void View::captureDragRelease(QMouseEvent* /*event*/) {
  if (dragDeviceID.empty() || !dragStartPos || !Scene || !Undo) return;
  const auto pressed = Scene->Devices.find(dragDeviceID);
  if (pressed == Scene->Devices.end()) return;
  // Compared exactly (QPointF's == is fuzzy): any move at all counts.
  const QPointF current = pressed->second->Rect->pos();
  if (current.x() == dragStartPos->x() && current.y() == dragStartPos->y()) return;
  const std::shared_ptr<ws::Diagram> d = diagram();
  std::vector<deviceMove> moves;
  for (const auto& [id, start] : dragStartPositions) {
    const auto device = Scene->Devices.find(id);
    if (device == Scene->Devices.end()) continue;
    QGraphicsRectItem* box = device->second->Rect;
    const QPointF end = PlacedPoint(d.get(), box->pos());
    if (end.x() != start.x() || end.y() != start.y()) {
      moves.push_back({id, start, end});
    } else {
      box->setPos(start);  // unmoved, or back where it began once put on the grid
    }
  }
  if (d && !moves.empty()) {
    canvas::Scene* scene = Scene;
    Undo->Push(NewCommand(
        "Move Device", [scene, d, moves] { placeDevices(scene, d, moves, &deviceMove::To); },
        [scene, d, moves] { placeDevices(scene, d, moves, &deviceMove::From); }));
  }
  dragStartPos.reset();
  dragDeviceID.clear();
  dragStartPositions.clear();
}

// --- text ------------------------------------------------------------------------------------

bool View::handleTextPress(QMouseEvent* event) {
  const std::shared_ptr<ws::Diagram> d = diagram();
  if (!d || !Undo) return true;
  const QPointF at = PlacedPoint(d.get(), mapToScene(viewportPoint(event)));
  auto text = std::make_shared<ws::Text>();
  text->ID = NewID();
  text->Text = "Text";
  text->PosX = at.x();
  text->PosY = at.y();
  Ensure(d->Texts)[text->ID] = text;
  canvas::Scene* scene = Scene;
  Undo->Push(NewCommand(
      "Add Text",
      [d, text, scene] {
        Ensure(d->Texts)[text->ID] = text;
        scene->AddText(*text);
        scene->UpdateTimestamp();
      },
      [d, text, scene] {
        scene->RemoveText(text->ID);
        if (d->Texts) d->Texts->erase(text->ID);
        scene->UpdateTimestamp();
      }));
  return true;
}

}  // namespace ws::canvas
