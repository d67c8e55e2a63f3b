#pragma once

// The undoable edits of groups: add, delete, change (title, place, size) and move together with
// what lies in them. The view's gestures and the inspector both end here.

#include <QPointF>
#include <QRectF>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "model/diagram.h"

class QGraphicsItem;

namespace ws::canvas {

class Scene;
struct UndoStack;

// One element put somewhere else: a device, a text or a stack, by its type tag.
struct ItemMove {
  std::string_view Type;
  std::string ID;
  QPointF From;
  QPointF To;
};

// The item whose position is the element's: a device's or a stack's box, a text; none for any
// other type or an id the scene does not show.
QGraphicsItem* PositionedItem(const Scene& scene, std::string_view type, const std::string& id);

// Puts every element, item and record, where one end of its move says, then routes the links
// once and stamps the diagram.
void PlaceItems(Scene& scene, const std::vector<ItemMove>& moves, bool toEnd);

// The devices, texts and stacks whose centres lie inside the area, with their positions now.
std::vector<ItemMove> ItemsInside(const Scene& scene, const QRectF& area);

// Adds a group titled "Group" over `area` (at least the minimum size) as "Add Group"; answers its
// id.
std::string AddGroup(Scene& scene, UndoStack& undo, const QRectF& area);
// Removes the groups only, never what lies in them, as one "Delete Group" step.
void DeleteGroups(Scene& scene, UndoStack& undo, const std::vector<std::string>& groupIDs);
// Replaces the group's fields by `after` as one step named `text`; nothing when they are equal.
void ChangeGroup(Scene& scene, UndoStack& undo, const QString& text, const ws::Group& after);
// Puts the group over `area`, its contents staying where they are, as one step named `text`.
void SetGroupArea(Scene& scene, UndoStack& undo, const QString& text, const std::string& groupID,
                  const QRectF& area);
// Puts the group over `area` and moves `contents` by as much as its corner moved, as one
// "Move Group" step.
void MoveGroup(Scene& scene, UndoStack& undo, const std::string& groupID, const QRectF& area,
               std::vector<ItemMove> contents);

// The record with its place and size taken from a drawn area.
ws::Group WithArea(ws::Group group, const QRectF& area);

}  // namespace ws::canvas
