#pragma once

// Copies of devices and texts, the elements Duplicate and Paste add: new ids, the same fields,
// ports and labels, no links. Also the selection these copies are taken from.

#include <QPointF>
#include <QString>
#include <memory>
#include <vector>

#include "edit/change.h"
#include "model/diagram.h"

namespace ws::edit {
class Editor;
}

namespace ws::canvas {

class Scene;
using edit::Records;

// How far Duplicate, and a paste away from the pointer, move the copies.
inline constexpr double kCopyOffset = 40;

// The records of the selected devices and texts, in id order.
Records SelectedRecords(const Scene& scene);

// The smallest x and y among the records' positions; (0, 0) for none.
QPointF TopLeft(const Records& records);

// Copies under new ids, moved by `offset` and put on the grid when `target` snaps to it. Ports
// become new records under their old ids, so channel members and the management port still
// name them.
Records CopyRecords(const Records& from, QPointF offset, const ws::Diagram* target);

// Adds the records to the diagram as one undoable step named `text`, then selects them
// in place of whatever was selected.
void AddRecords(Scene& scene, edit::Editor& editor, const QString& text, const Records& records);

// Selects every shown element that can be selected: devices, texts, links, stacks.
void SelectAll(Scene& scene);

}  // namespace ws::canvas
