#pragma once

// The port fields the port-editing dialogs share: the fixed kind and side lists with their
// combos and the defaults of a new port (the bulk generator, the template editor), and how a
// template's ports become a device's ports (the new-device dialog, the template editor's
// apply), so that a port shows and maps the same wherever it is made.

#include <QString>

#include "model/diagram.h"
#include "templates/template.h"

class QComboBox;

namespace ws::ui {

// What a new port is unless the user picks otherwise.
inline constexpr const char* kDefaultPortKind = "RJ45";
inline constexpr const char* kDefaultPortSide = "bottom";

// Combos of the fixed entries with the value current; an empty or unknown value leaves the
// first entry current.
QComboBox* newKindCombo(const QString& value);
QComboBox* newSideCombo(const QString& value);
// The first entry equal to the value (letter case counts) becomes current; an empty or unknown
// value leaves the combo as it was.
void setComboSelection(QComboBox* combo, const QString& value);

// The diagram ports of a device made from the template, keyed by port id: each keeps its
// template port's id as its own and as the port it came from, with the template's fields;
// what only a diagram knows (disabled, channel members) starts empty.
RecordMap<ws::Port> templateToPorts(const templates::Template& t);

}  // namespace ws::ui
