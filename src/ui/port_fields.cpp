#include "ui/port_fields.h"

#include <QComboBox>

namespace ws::ui {

namespace {

QComboBox* newFixedCombo(const QStringList& entries, const QString& value) {
  auto* combo = new QComboBox;
  combo->addItems(entries);
  setComboSelection(combo, value);
  return combo;
}

}  // namespace

const QStringList& kindEntries() {
  static const QStringList entries = {"RJ45", "SFP",    "SFP+", "QSFP",         "console",
                                      "mgmt", "serial", "PSU",  "port-channel", "other"};
  return entries;
}

const QStringList& sideEntries() {
  static const QStringList entries = {"top", "bottom", "left", "right"};
  return entries;
}

QComboBox* newKindCombo(const QString& value) { return newFixedCombo(kindEntries(), value); }

QComboBox* newSideCombo(const QString& value) { return newFixedCombo(sideEntries(), value); }

void setComboSelection(QComboBox* combo, const QString& value) {
  if (!combo || value.isEmpty()) return;
  const int at = combo->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (at >= 0) combo->setCurrentIndex(at);
}

}  // namespace ws::ui
