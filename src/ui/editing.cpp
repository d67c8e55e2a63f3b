// Everyday editing commands of the window: selecting everything, duplicating, copying and
// pasting devices and texts, finding a device, the drawing grid, quitting and the about box.

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGraphicsScene>

#include "canvas/duplicate.h"
#include "canvas/framing.h"
#include "canvas/view.h"
#include "ui/clipboard.h"
#include "ui/find_bar.h"
#include "ui/main_window.h"

namespace ws::ui {
namespace {

const QString kDescription = "A desktop editor for network topology diagrams.";

}  // namespace

void MainWindow::quit() {
  // Closing asks about unsaved changes and may be refused.
  close();
}

void MainWindow::showAbout() {
  const QString text =
      QString("Wirescape %1\nQt %2\n%3")
          .arg(QString::fromStdString(file_.AppVersion()), qVersion(), kDescription);
  prompts_.Inform(this, "About Wirescape", text);
}

void MainWindow::selectAll() {
  if (!canvas_->View || !canvas_->Scene) return;
  // Only the edit tool keeps more than one item selected.
  if (canvas_->View->Tool() != canvas::ToolEdit) setTool(canvas::ToolEdit);
  canvas::SelectAll(*canvas_->Scene);
}

void MainWindow::duplicateSelection() {
  if (!canvas_->Scene) return;
  const canvas::Records selected = canvas::SelectedRecords(*canvas_->Scene);
  if (selected.empty()) return;
  const canvas::Records copies = canvas::CopyRecords(
      selected, QPointF(canvas::kCopyOffset, canvas::kCopyOffset), canvas_->Diagram().get());
  canvas::AddRecords(*canvas_->Scene, *canvas_->Editor, "Duplicate", copies);
}

void MainWindow::copySelection() {
  if (!canvas_->Scene) return;
  const canvas::Records selected = canvas::SelectedRecords(*canvas_->Scene);
  if (selected.empty()) return;
  QApplication::clipboard()->setMimeData(RecordsMimeData(selected).release());
}

void MainWindow::pasteClipboard() {
  if (!canvas_->Scene || !canvas_->View) return;
  // Whatever else is on the clipboard is not ours to paste, and says nothing.
  const std::optional<canvas::Records> records =
      RecordsFromMimeData(QApplication::clipboard()->mimeData());
  if (!records) return;
  QPointF offset(canvas::kCopyOffset, canvas::kCopyOffset);
  QWidget* viewport = canvas_->View->viewport();
  const QPoint pointer = viewport->mapFromGlobal(QCursor::pos());
  if (viewport->rect().contains(pointer))
    offset = canvas_->View->mapToScene(pointer) - canvas::TopLeft(*records);
  const canvas::Records copies = canvas::CopyRecords(*records, offset, canvas_->Diagram().get());
  canvas::AddRecords(*canvas_->Scene, *canvas_->Editor, "Paste", copies);
}

void MainWindow::openFindBar() {
  if (!canvas_->View) return;
  if (!finder_) {
    finder_ = new FindBar(canvas_->View);
    finder_->Diagram = [this] { return canvas_->Diagram(); };
    finder_->OnShowDevice = [this](const std::string& id) {
      return canvas::ShowDevice(*canvas_->View, id);
    };
  }
  finder_->Open();
}

void MainWindow::setShowGrid(bool shown) {
  canvas_->Editor->SetShowGrid(shown);
  if (canvas_->View) canvas_->View->viewport()->update();
}

void MainWindow::setSnapToGrid(bool snap) { canvas_->Editor->SetSnapToGrid(snap); }

void MainWindow::syncGridToggles() {
  if (!canvas_->Diagram()) return;
  if (actions_.ShowGrid) actions_.ShowGrid->setChecked(canvas_->Diagram()->View.ShowGrid);
  if (actions_.SnapToGrid) actions_.SnapToGrid->setChecked(canvas_->Diagram()->View.SnapToGrid);
}

}  // namespace ws::ui
