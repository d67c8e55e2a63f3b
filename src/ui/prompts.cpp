#include "ui/prompts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

#include "ui/recovery_dialog.h"
#include "ui/text_helpers.h"

namespace ws::ui {

Prompts DefaultPrompts() {
  Prompts p;
  p.OpenFile = [](QWidget* parent, const QString& caption, const QString& filter,
                  const QString& folder) {
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
  };
  p.OpenFiles = [](QWidget* parent, const QString& caption, const QString& filter,
                   const QString& folder) {
    return QFileDialog::getOpenFileNames(parent, caption, folder, filter);
  };
  p.SaveFile = [](QWidget* parent, const QString& caption, const QString& filter,
                  const QString& folder, const QString& name) {
    // The toolkit's dialog starts in the folder of a path and offers its file name.
    QString start = folder;
    if (!name.isEmpty()) start = folder.isEmpty() ? name : QDir(folder).filePath(name);
    return QFileDialog::getSaveFileName(parent, caption, start, filter);
  };
  p.OpenFolder = [](QWidget* parent, const QString& caption, const QString& folder) {
    return QFileDialog::getExistingDirectory(parent, caption, folder);
  };
  p.Question = [](QWidget* parent, const QString& title, const QString& text) {
    return QMessageBox::question(parent, title, text,
                                 QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                 QMessageBox::Yes);
  };
  p.Warning = showPlainWarning;
  p.Confirm = [](QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
  };
  p.Recovery = AskRecovery;
  p.Inform = [](QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, parent);
    box.setIconPixmap(QApplication::windowIcon().pixmap(64));
    box.setTextFormat(Qt::PlainText);
    box.exec();
  };
  return p;
}

}  // namespace ws::ui
