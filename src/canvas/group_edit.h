#pragma once

// The undoable edits of groups: add, delete, change (title, place, size) and move together with
// what lies in them. The view's gestures and the inspector both end here.

#include <QPointF>
#include <QRectF>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "edit/change.h"
#include "model/diagram.h"

namespace ws::edit {
class Editor;
}

namespace ws::canvas {

class Scene;

// The element kind an item's type tag stands for; none for anything else.
std::optional<edit::Element> ElementOfTag(std::string_view type);

inline QPointF ToQt(const ws::Point& p) { return {p.X, p.Y}; }
inline ws::Point FromQt(const QPointF& p) { return {p.x(), p.y()}; }

// The devices, texts and stacks whose centres lie inside the area, with their positions now.
std::vector<edit::Move> ItemsInside(const Scene& scene, const QRectF& area);

// Adds a group titled "Group" over `area` (at least the minimum size) as "Add Group"; answers its
// id.
std::string AddGroup(edit::Editor& editor, const QRectF& area);
// Removes the groups only, never what lies in them, as one "Delete Group" step.
void DeleteGroups(edit::Editor& editor, const std::vector<std::string>& groupIDs);
// Replaces the group's fields by `after` as one step named `text`; nothing when they are equal.
void ChangeGroup(edit::Editor& editor, const QString& text, const ws::Group& after);
// Puts the group over `area`, its contents staying where they are, as one step named `text`.
void SetGroupArea(edit::Editor& editor, const QString& text, const std::string& groupID,
                  const QRectF& area);
// Puts the group over `area` and moves `contents` by as much as its corner moved, as one
// "Move Group" step.
void MoveGroup(edit::Editor& editor, const std::string& groupID, const QRectF& area,
               std::vector<edit::Move> contents);

// The record with its place and size taken from a drawn area.
ws::Group WithArea(ws::Group group, const QRectF& area);

}  // namespace ws::canvas
