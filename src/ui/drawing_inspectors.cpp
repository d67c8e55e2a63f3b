// The inspector pages of the drawing's own elements: a group's title, place and size, and a free
// text's content and place. Each edit is one undoable step, and a page follows the record through
// drags, undo and redo.

#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QLocale>
#include <QUndoStack>
#include <algorithm>
#include <cmath>

#include "canvas/group_edit.h"
#include "canvas/group_item.h"
#include "canvas/text_edit.h"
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

// Runs `done` whenever the watched field loses the keyboard: a multi-line field has no signal
// for the end of an edit.
class FocusOutWatch : public QObject {
 public:
  FocusOutWatch(QWidget* watched, std::function<void()> done)
      : QObject(watched), done_(std::move(done)) {
    watched->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::FocusOut) done_();
    return false;
  }

 private:
  std::function<void()> done_;
};

}  // namespace

void MainWindow::showGroupInspector(const std::string& groupID) {
  const std::shared_ptr<ws::Group> record = FindRecord(Canvas->Diagram->Groups, groupID);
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

void MainWindow::showTextInspector(const std::string& textID) {
  const std::shared_ptr<ws::Text> record = FindRecord(Canvas->Diagram->Texts, textID);
  if (!record) {
    showInspectorWidget(new QLabel("Text not found."));
    return;
  }
  auto* form = new QWidget(Window);
  auto* layout = new QFormLayout(form);
  auto* content = new QPlainTextEdit(form);
  content->setTabChangesFocus(true);
  content->setMaximumHeight(120);
  auto* x = new QLineEdit(form);
  auto* y = new QLineEdit(form);
  layout->addRow("Text", content);
  layout->addRow("X", x);
  layout->addRow("Y", y);
  const auto show = [=] {
    if (content->toPlainText().toStdString() != record->Text)
      content->setPlainText(QString::fromStdString(record->Text));
    x->setText(numberText(record->PosX));
    y->setText(numberText(record->PosY));
  };
  show();
  QObject::connect(Canvas->UndoStack->Stack.get(), &QUndoStack::indexChanged, form, show);
  canvas::Scene* scene = Canvas->Scene.get();
  canvas::UndoStack* undo = Canvas->UndoStack.get();
  const auto apply = [=](const ws::Text& after) {
    canvas::ChangeText(*scene, *undo, after);
    show();
  };
  new FocusOutWatch(content, [=] {
    ws::Text after = *record;
    after.Text = content->toPlainText().toStdString();
    apply(after);
  });
  for (const auto& [edit, field] :
       {std::pair{x, &ws::Text::PosX}, std::pair{y, &ws::Text::PosY}}) {
    QObject::connect(edit, &QLineEdit::editingFinished, form, [=, edit = edit, field = field] {
      const std::optional<double> value = typedNumber(edit->text());
      if (!value) {
        show();
        return;
      }
      ws::Text after = *record;
      after.*field = *value;
      apply(after);
    });
  }
  showInspectorWidget(form);
}

}  // namespace ws::ui
