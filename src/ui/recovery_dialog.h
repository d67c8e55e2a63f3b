#pragma once

// The "Recover Unsaved Work" dialog: the copies left by runs that ended without saving, each with
// its title, original path and time, or the reason it cannot be opened. The widgets are built
// apart from running the dialog, so that tests read and press them without a modal loop.

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <memory>
#include <vector>

#include "ui/autosave.h"

namespace ws::ui {

class RecoveryDialog {
 public:
  RecoveryDialog(QWidget* parent, const std::vector<RecoveryEntry>& entries);

  std::unique_ptr<QDialog> Dialog;
  QLabel* Intro = nullptr;
  QTreeWidget* List = nullptr;  // one row per entry, in the given order
  QPushButton* RecoverButton = nullptr;
  QPushButton* DiscardButton = nullptr;
  QPushButton* LaterButton = nullptr;
  // What the last button pressed asks for; "Later" until one is pressed.
  RecoveryDecision Decision;

 private:
  // A damaged copy can only be discarded.
  void followSelection();
  void decide(RecoveryDecision::Action action);

  std::vector<bool> recoverable_;
};

// Runs the dialog; closing it counts as "Later".
RecoveryDecision AskRecovery(QWidget* parent, const std::vector<RecoveryEntry>& entries);

}  // namespace ws::ui
