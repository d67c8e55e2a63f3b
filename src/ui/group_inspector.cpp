// The inspector page of a group: its title, place and size, each edit one undoable
// "Edit Group" step.

#include <QFormLayout>
#include <QLineEdit>
#include <QLocale>
#include <QUndoStack>
#include <algorithm>
#include <cmath>

#include "canvas/group_edit.h"
#include "canvas/group_item.h"
#include "ui/main_window.h"

namespace ws::ui {
namespace {

QString numberText(double value) {
  return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The number typed, or none for anything that is not a finite number.
std::optional<double> typedNumber(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

void MainWindow::showGroupInspector(const std::string& groupID) {
  std::shared_ptr<ws::Group> record;
  if (const auto& groups = Canvas->Diagram->Groups)
    if (const auto found = groups->find(groupID); found != groups->end()) record = found->second;
  if (!record) {
    showInspectorWidget(new QLabel("Group not found."));
    return;
  }
  auto* form = new QWidget(Window);
  auto* layout = new QFormLayout(form);
  auto* title = new QLineEdit(form);
  auto* x = new QLineEdit(form);
  auto* y = new QLineEdit(form);
  auto* width = new QLineEdit(form);
  auto* height = new QLineEdit(form);
  layout->addRow("Title", title);
  layout->addRow("X", x);
  layout->addRow("Y", y);
  layout->addRow("Width", width);
  layout->addRow("Height", height);

  // The fields show the record as it stands, also after an edit was refused or clamped.
  const auto show = [=] {
    title->setText(QString::fromStdString(record->Title));
    x->setText(numberText(record->PosX));
    y->setText(numberText(record->PosY));
    width->setText(numberText(record->Width));
    height->setText(numberText(record->Height));
  };
  show();
  // A drag on the canvas, an undo or a redo changes the record under the page.
  QObject::connect(Canvas->UndoStack->Stack.get(), &QUndoStack::indexChanged, form, show);
  canvas::Scene* scene = Canvas->Scene.get();
  canvas::UndoStack* undo = Canvas->UndoStack.get();
  const auto apply = [=](const ws::Group& after) {
    canvas::ChangeGroup(*scene, *undo, "Edit Group", after);
    show();
  };
  QObject::connect(title, &QLineEdit::editingFinished, form, [=] {
    ws::Group after = *record;
    after.Title = title->text().toStdString();
    apply(after);
  });
  const std::pair<QLineEdit*, double ws::Group::*> numbers[] = {
      {x, &ws::Group::PosX},
      {y, &ws::Group::PosY},
      {width, &ws::Group::Width},
      {height, &ws::Group::Height}};
  for (const auto& [edit, field] : numbers) {
    const bool isSize = field == &ws::Group::Width || field == &ws::Group::Height;
    QObject::connect(edit, &QLineEdit::editingFinished, form, [=, edit = edit, field = field] {
      std::optional<double> value = typedNumber(edit->text());
      if (!value) {
        show();
        return;
      }
      ws::Group after = *record;
      after.*field = isSize ? std::max(*value, canvas::kGroupMinSize) : *value;
      apply(after);
    });
  }
  showInspectorWidget(form);
}

}  // namespace ws::ui
