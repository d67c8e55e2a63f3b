#include "ui/port_fields.h"

#include <QComboBox>
#include <QStringList>

namespace ws::ui {

namespace {

// The fixed entries of the kind and side combos, in the order shown.
const QStringList& kindEntries() {
  static const QStringList entries = {"RJ45", "SFP",    "SFP+", "QSFP",         "console",
                                      "mgmt", "serial", "PSU",  "port-channel", "other"};
  return entries;
}

const QStringList& sideEntries() {
  static const QStringList entries = {"top", "bottom", "left", "right"};
  return entries;
}

QComboBox* newFixedCombo(const QStringList& entries, const QString& value) {
  auto* combo = new QComboBox;
  combo->addItems(entries);
  setComboSelection(combo, value);
  return combo;
}

}  // namespace

QComboBox* newKindCombo(const QString& value) { return newFixedCombo(kindEntries(), value); }

QComboBox* newSideCombo(const QString& value) { return newFixedCombo(sideEntries(), value); }

void setComboSelection(QComboBox* combo, const QString& value) {
  if (!combo || value.isEmpty()) return;
  const int at = combo->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (at >= 0) combo->setCurrentIndex(at);
}

RecordMap<ws::Port> templateToPorts(const templates::Template& t) {
  RecordMap<ws::Port> ports;
  if (!t.Ports) return ports;
  for (const templates::Port& tp : *t.Ports) {
    auto p = std::make_shared<ws::Port>();
    p->ID = tp.ID;
    p->TemplateID = tp.ID;
    p->Name = tp.Name;
    p->Kind = tp.Kind;
    p->ComboGroup = tp.ComboGroup;
    p->Side = tp.Side;
    p->Order = tp.Order;
    p->Speed = tp.Speed;
    p->PoE = tp.PoE;
    p->Role = tp.Role;
    p->VLANCapable = tp.VLANCapable;
    p->Notes = tp.Notes;
    ports[tp.ID] = std::move(p);
  }
  return ports;
}

}  // namespace ws::ui
