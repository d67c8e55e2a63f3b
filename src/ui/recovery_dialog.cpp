#include "ui/recovery_dialog.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QVBoxLayout>

namespace ws::ui {
namespace {

// The time in the reader's own zone, to the minute.
QString shownTime(const Time& t) {
  if (t.IsZero()) return QString();
  return QDateTime::fromSecsSinceEpoch(t.unixSeconds).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// The document's name as the title showed it: "Wirescape - office.topox *" reads "office.topox".
QString shownTitle(const std::string& windowTitle) {
  QString title = QString::fromStdString(windowTitle);
  if (title.startsWith(QStringLiteral("Wirescape - "))) title.remove(0, 12);
  if (title.endsWith(QStringLiteral(" *"))) title.chop(2);
  return title.isEmpty() ? QStringLiteral("Unknown") : title;
}

}  // namespace

RecoveryDialog::RecoveryDialog(QWidget* parent, const std::vector<RecoveryEntry>& entries)
    : Dialog(std::make_unique<QDialog>(parent)) {
  Dialog->setWindowTitle(QStringLiteral("Recover Unsaved Work"));
  auto* layout = new QVBoxLayout(Dialog.get());

  Intro = new QLabel(QStringLiteral(
      "Wirescape ended without saving these diagrams. Recover one to keep working on it, "
      "discard what you no longer need, or decide later."));
  Intro->setWordWrap(true);
  layout->addWidget(Intro);

  // Item texts are never read as markup: titles and paths come from the files.
  List = new QTreeWidget;
  List->setHeaderLabels({QStringLiteral("Diagram"), QStringLiteral("Original path"),
                         QStringLiteral("Saved"), QStringLiteral("Status")});
  List->setRootIsDecorated(false);
  List->setSelectionMode(QAbstractItemView::SingleSelection);
  List->setUniformRowHeights(true);
  List->setTextElideMode(Qt::ElideMiddle);  // a long path keeps its file name in view
  for (const RecoveryEntry& entry : entries) {
    const bool ok = entry.Error.empty();
    recoverable_.push_back(ok);
    auto* row = new QTreeWidgetItem(List);
    row->setText(0, shownTitle(entry.Info.Title));
    row->setText(1, entry.Info.OriginalPath.empty()
                        ? QStringLiteral("Never saved")
                        : QString::fromStdString(entry.Info.OriginalPath));
    row->setToolTip(1, row->text(1));
    row->setText(2, shownTime(entry.Info.WrittenAt));
    row->setText(3, ok ? QStringLiteral("Can be recovered")
                       : QStringLiteral("Damaged: ") + QString::fromStdString(entry.Error));
    row->setToolTip(3, row->text(3));
    if (!ok) row->setForeground(3, Dialog->palette().brush(QPalette::Disabled, QPalette::Text));
  }
  for (int c = 0; c < 3; ++c) List->resizeColumnToContents(c);
  List->header()->setStretchLastSection(true);
  layout->addWidget(List);

  auto* buttons = new QDialogButtonBox;
  RecoverButton = buttons->addButton(QStringLiteral("Recover"), QDialogButtonBox::AcceptRole);
  DiscardButton = buttons->addButton(QStringLiteral("Discard"), QDialogButtonBox::DestructiveRole);
  LaterButton = buttons->addButton(QStringLiteral("Later"), QDialogButtonBox::RejectRole);
  layout->addWidget(buttons);
  QObject::connect(RecoverButton, &QPushButton::clicked, Dialog.get(),
                   [this] { decide(RecoveryDecision::Recover); });
  QObject::connect(DiscardButton, &QPushButton::clicked, Dialog.get(),
                   [this] { decide(RecoveryDecision::Discard); });
  QObject::connect(LaterButton, &QPushButton::clicked, Dialog.get(),
                   [this] { decide(RecoveryDecision::Later); });
  QObject::connect(List, &QTreeWidget::itemSelectionChanged, Dialog.get(),
                   [this] { followSelection(); });

  // The newest copy that can be recovered is the likely choice.
  int first = 0;
  while (first < List->topLevelItemCount() && !recoverable_[first]) ++first;
  if (first == List->topLevelItemCount()) first = 0;
  if (List->topLevelItemCount() > 0) List->setCurrentItem(List->topLevelItem(first));
  followSelection();
  Dialog->resize(900, 320);
}

void RecoveryDialog::followSelection() {
  const int row = List->currentItem() ? List->indexOfTopLevelItem(List->currentItem()) : -1;
  const bool chosen = row >= 0;
  RecoverButton->setEnabled(chosen && recoverable_[row]);
  DiscardButton->setEnabled(chosen);
  (RecoverButton->isEnabled() ? RecoverButton : LaterButton)->setDefault(true);
}

void RecoveryDialog::decide(RecoveryDecision::Action action) {
  QTreeWidgetItem* current = List->currentItem();
  const int row = current ? List->indexOfTopLevelItem(current) : -1;
  if (action != RecoveryDecision::Later &&
      (row < 0 || (action == RecoveryDecision::Recover && !recoverable_[row]))) {
    return;
  }
  Decision = {action, row < 0 ? 0 : static_cast<size_t>(row)};
  Dialog->done(action == RecoveryDecision::Later ? QDialog::Rejected : QDialog::Accepted);
}

RecoveryDecision AskRecovery(QWidget* parent, const std::vector<RecoveryEntry>& entries) {
  RecoveryDialog dialog(parent, entries);
  dialog.Dialog->exec();
  return dialog.Decision;
}

}  // namespace ws::ui
