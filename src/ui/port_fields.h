#pragma once

// The port fields every port-editing dialog shares: the fixed kind and side lists with their
// combos and the defaults of a new port. The bulk generator and the template editor both
// go through these, so that a port shows the same wherever it is made.

#include <QString>
#include <QStringList>

class QComboBox;

namespace ws::ui {

// What a new port is unless the user picks otherwise.
inline constexpr const char* kDefaultPortKind = "RJ45";
inline constexpr const char* kDefaultPortSide = "bottom";

// The fixed entries of the kind and side combos, in the order shown.
const QStringList& kindEntries();
const QStringList& sideEntries();

// Combos of the fixed entries with the value current; an empty or unknown value leaves the
// first entry current.
QComboBox* newKindCombo(const QString& value);
QComboBox* newSideCombo(const QString& value);
// The first entry equal to the value (letter case counts) becomes current; an empty or unknown
// value leaves the combo as it was.
void setComboSelection(QComboBox* combo, const QString& value);

}  // namespace ws::ui
