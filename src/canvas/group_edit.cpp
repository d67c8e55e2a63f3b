#include "canvas/group_edit.h"

#include <QGraphicsTextItem>
#include <memory>

#include "canvas/item_tags.h"
#include "canvas/records.h"
#include "canvas/scene.h"
#include "canvas/undo.h"
#include "model/id.h"

namespace ws::canvas {
namespace {

template <class Record>
void setPosition(Record& record, QPointF at) {
  record.PosX = at.x();
  record.PosY = at.y();
}

// Writes one element's record and moves its item.
void place(Scene& scene, const ItemMove& move, QPointF at) {
  ws::Diagram& d = *scene.Diagram;
  if (move.Type == kTypeDevice) {
    if (const auto record = FindRecord(d.Devices, move.ID)) setPosition(*record, at);
  } else if (move.Type == kTypeText) {
    if (const auto record = FindRecord(d.Texts, move.ID)) setPosition(*record, at);
  } else if (move.Type == kTypeStack) {
    if (const auto record = FindRecord(d.Stacks, move.ID)) setPosition(*record, at);
  }
  if (QGraphicsItem* item = PositionedItem(scene, move.Type, move.ID)) item->setPos(at);
}

bool sameGroup(const ws::Group& a, const ws::Group& b) {
  // Exact comparison; NaN fields of a damaged record count as unchanged against themselves.
  const auto same = [](double x, double y) { return x == y || (x != x && y != y); };
  return a.ID == b.ID && a.Title == b.Title && same(a.PosX, b.PosX) && same(a.PosY, b.PosY) &&
         same(a.Width, b.Width) && same(a.Height, b.Height);
}

// Writes the fields into the record the diagram holds, so that other steps holding it stay valid.
void writeGroup(Scene& scene, const ws::Group& fields) {
  const auto record = FindRecord(scene.Diagram->Groups, fields.ID);
  if (!record) return;
  *record = fields;
  scene.UpdateGroup(*record);
}

}  // namespace

QGraphicsItem* PositionedItem(const Scene& scene, std::string_view type, const std::string& id) {
  if (type == kTypeDevice) {
    const auto device = findOr(scene.Devices, id);
    return device ? device->Rect : nullptr;
  }
  if (type == kTypeText) return findOr(scene.Texts, id);
  if (type == kTypeStack) {
    const auto stack = findOr(scene.Stacks, id);
    return stack ? stack->Rect : nullptr;
  }
  return nullptr;
}

void PlaceItems(Scene& scene, const std::vector<ItemMove>& moves, bool toEnd) {
  if (!scene.Diagram) return;
  {
    const Scene::MovingItems moving(scene);
    for (const ItemMove& move : moves) place(scene, move, toEnd ? move.To : move.From);
  }
  scene.RefreshLinks();
  scene.UpdateTimestamp();
}

std::vector<ItemMove> ItemsInside(const Scene& scene, const QRectF& area) {
  std::vector<ItemMove> inside;
  const auto take = [&](std::string_view type, const std::string& id, QGraphicsItem* item,
                        const QRectF& local) {
    if (item && area.contains(item->mapRectToScene(local).center()))
      inside.push_back({type, id, item->pos(), item->pos()});
  };
  for (const auto& [id, device] : scene.Devices)
    take(kTypeDevice, id, device->Rect, device->Rect->rect());
  for (const auto& [id, text] : scene.Texts) take(kTypeText, id, text, text->boundingRect());
  for (const auto& [id, stack] : scene.Stacks)
    take(kTypeStack, id, stack->Rect, stack->Rect->rect());
  return inside;
}

ws::Group WithArea(ws::Group group, const QRectF& area) {
  group.PosX = area.x();
  group.PosY = area.y();
  group.Width = area.width();
  group.Height = area.height();
  return group;
}

std::string AddGroup(Scene& scene, UndoStack& undo, const QRectF& area) {
  if (!scene.Diagram) return {};
  auto group = std::make_shared<ws::Group>();
  group->ID = NewID();
  group->Title = "Group";
  const QRectF normal = area.normalized();
  *group = WithArea(*group, QRectF(normal.topLeft(), normal.size().expandedTo(
                                                         QSizeF(kGroupMinSize, kGroupMinSize))));
  undo.Push(NewAddStep(scene, "Add Group", {.Groups = {group}}));
  return group->ID;
}

void DeleteGroups(Scene& scene, UndoStack& undo, const std::vector<std::string>& groupIDs) {
  if (!scene.Diagram) return;
  Records groups{.Groups = FindRecords(scene.Diagram->Groups, groupIDs)};
  if (groups.empty()) return;
  undo.Push(NewRemoveStep(scene, "Delete Group", std::move(groups)));
}

void ChangeGroup(Scene& scene, UndoStack& undo, const QString& text, const ws::Group& after) {
  if (!scene.Diagram) return;
  const auto record = FindRecord(scene.Diagram->Groups, after.ID);
  if (!record || sameGroup(*record, after)) return;
  const ws::Group before = *record;
  Scene* s = &scene;
  undo.Push(NewCommand(
      text,
      [s, after] {
        writeGroup(*s, after);
        s->UpdateTimestamp();
      },
      [s, before] {
        writeGroup(*s, before);
        s->UpdateTimestamp();
      }));
}

void SetGroupArea(Scene& scene, UndoStack& undo, const QString& text, const std::string& groupID,
                  const QRectF& area) {
  if (!scene.Diagram) return;
  if (const auto record = FindRecord(scene.Diagram->Groups, groupID))
    ChangeGroup(scene, undo, text, WithArea(*record, area));
}

void MoveGroup(Scene& scene, UndoStack& undo, const std::string& groupID, const QRectF& area,
               std::vector<ItemMove> contents) {
  if (!scene.Diagram) return;
  const auto record = FindRecord(scene.Diagram->Groups, groupID);
  if (!record) return;
  const ws::Group before = *record;
  const ws::Group after = WithArea(before, area);
  if (sameGroup(before, after)) return;
  const QPointF shift = area.topLeft() - GroupDrawnRect(before).topLeft();
  for (ItemMove& move : contents) move.To = move.From + shift;
  Scene* s = &scene;
  undo.Push(NewCommand(
      "Move Group",
      [s, after, contents] {
        writeGroup(*s, after);
        PlaceItems(*s, contents, true);
      },
      [s, before, contents] {
        writeGroup(*s, before);
        PlaceItems(*s, contents, false);
      }));
}

}  // namespace ws::canvas
