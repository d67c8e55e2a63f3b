#include "canvas/group_edit.h"

#include <QGraphicsTextItem>
#include <memory>

#include "canvas/item_tags.h"
#include "canvas/scene.h"
#include "edit/editor.h"
#include "model/id.h"

namespace ws::canvas {

std::optional<edit::Element> ElementOfTag(std::string_view type) {
  if (type == kTypeDevice) return edit::Element::Device;
  if (type == kTypeText) return edit::Element::Text;
  if (type == kTypeStack) return edit::Element::Stack;
  if (type == kTypeGroup) return edit::Element::Group;
  return std::nullopt;
}

std::vector<edit::Move> ItemsInside(const Scene& scene, const QRectF& area) {
  std::vector<edit::Move> inside;
  const auto take = [&](edit::Element kind, const std::string& id, QGraphicsItem* item,
                        const QRectF& local) {
    if (item && area.contains(item->mapRectToScene(local).center()))
      inside.push_back({kind, id, FromQt(item->pos()), FromQt(item->pos())});
  };
  for (const auto& [id, device] : scene.Devices)
    take(edit::Element::Device, id, device->Rect, device->Rect->rect());
  for (const auto& [id, text] : scene.Texts)
    take(edit::Element::Text, id, text, text->boundingRect());
  for (const auto& [id, stack] : scene.Stacks)
    take(edit::Element::Stack, id, stack->Rect, stack->Rect->rect());
  return inside;
}

ws::Group WithArea(ws::Group group, const QRectF& area) {
  group.PosX = area.x();
  group.PosY = area.y();
  group.Width = area.width();
  group.Height = area.height();
  return group;
}

std::string AddGroup(edit::Editor& editor, const QRectF& area) {
  if (!editor.Diagram()) return {};
  auto group = std::make_shared<ws::Group>();
  group->ID = NewID();
  group->Title = "Group";
  const QRectF normal = area.normalized();
  *group = WithArea(*group, QRectF(normal.topLeft(),
                                   normal.size().expandedTo(QSizeF(kGroupMinSize, kGroupMinSize))));
  editor.Add("Add Group", {.Groups = {group}});
  return group->ID;
}

void DeleteGroups(edit::Editor& editor, const std::vector<std::string>& groupIDs) {
  if (!editor.Diagram()) return;
  edit::Records groups{.Groups = FindRecords(editor.Diagram()->Groups, groupIDs)};
  if (!groups.empty()) editor.Remove("Delete Group", std::move(groups));
}

void ChangeGroup(edit::Editor& editor, const QString& text, const ws::Group& after) {
  if (!editor.Diagram()) return;
  editor.ReviseRecord(text, FindRecord(editor.Diagram()->Groups, after.ID), after);
}

void SetGroupArea(edit::Editor& editor, const QString& text, const std::string& groupID,
                  const QRectF& area) {
  if (!editor.Diagram()) return;
  if (const auto record = FindRecord(editor.Diagram()->Groups, groupID))
    ChangeGroup(editor, text, WithArea(*record, area));
}

void MoveGroup(edit::Editor& editor, const std::string& groupID, const QRectF& area,
               std::vector<edit::Move> contents) {
  if (!editor.Diagram()) return;
  const auto record = FindRecord(editor.Diagram()->Groups, groupID);
  if (!record) return;
  const ws::Group after = WithArea(*record, area);
  if (edit::Same(*record, after)) return;
  const QPointF shift = area.topLeft() - GroupDrawnRect(*record).topLeft();
  for (edit::Move& move : contents) move.To = FromQt(ToQt(move.From) + shift);
  edit::Change change{.Text = "Move Group", .Moves = std::move(contents)};
  edit::Revise(change.Revised, record, after);
  editor.Apply(std::move(change));
}

}  // namespace ws::canvas
