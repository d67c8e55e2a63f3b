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
  Window->close();
}

void MainWindow::showAbout() {
  const QString text =
      QString("Wirescape %1\nQt %2\n%3")
          .arg(QString::fromStdString(DocFactory.AppVersion), qVersion(), kDescription);
  prompts.Inform(Window, "About Wirescape", text);
}

void MainWindow::selectAll() {
  if (!Canvas || !Canvas->View || !Canvas->Scene) return;
  // Only the edit tool keeps more than one item selected.
  if (Canvas->View->Tool() != canvas::ToolEdit) setTool(canvas::ToolEdit);
  canvas::SelectAll(*Canvas->Scene);
}

void MainWindow::duplicateSelection() {
  if (!Canvas || !Canvas->Scene) return;
  const canvas::Records selected = canvas::SelectedRecords(*Canvas->Scene);
  if (selected.empty()) return;
  const canvas::Records copies = canvas::CopyRecords(
      selected, QPointF(canvas::kCopyOffset, canvas::kCopyOffset), Canvas->Diagram().get());
  canvas::AddRecords(*Canvas->Scene, *Canvas->Editor, "Duplicate", copies);
}

void MainWindow::copySelection() {
  if (!Canvas || !Canvas->Scene) return;
  const canvas::Records selected = canvas::SelectedRecords(*Canvas->Scene);
  if (selected.empty()) return;
  QApplication::clipboard()->setMimeData(RecordsMimeData(selected).release());
}

void MainWindow::pasteClipboard() {
  if (!Canvas || !Canvas->Scene || !Canvas->View) return;
  // Whatever else is on the clipboard is not ours to paste, and says nothing.
  const std::optional<canvas::Records> records =
      RecordsFromMimeData(QApplication::clipboard()->mimeData());
  if (!records) return;
  QPointF offset(canvas::kCopyOffset, canvas::kCopyOffset);
  QWidget* viewport = Canvas->View->viewport();
  const QPoint pointer = viewport->mapFromGlobal(QCursor::pos());
  if (viewport->rect().contains(pointer))
    offset = Canvas->View->mapToScene(pointer) - canvas::TopLeft(*records);
  const canvas::Records copies = canvas::CopyRecords(*records, offset, Canvas->Diagram().get());
  canvas::AddRecords(*Canvas->Scene, *Canvas->Editor, "Paste", copies);
}

void MainWindow::openFindBar() {
  if (!Canvas || !Canvas->View) return;
  if (!Finder) {
    Finder = new FindBar(Canvas->View);
    Finder->Diagram = [this] { return Canvas->Diagram(); };
    Finder->OnShowDevice = [this](const std::string& id) {
      return canvas::ShowDevice(*Canvas->View, id);
    };
  }
  Finder->Open();
}

void MainWindow::setShowGrid(bool shown) {
  if (!Canvas) return;
  Canvas->Editor->SetShowGrid(shown);
  if (Canvas->View) Canvas->View->viewport()->update();
}

void MainWindow::setSnapToGrid(bool snap) {
  if (Canvas) Canvas->Editor->SetSnapToGrid(snap);
}

void MainWindow::syncGridToggles() {
  if (!Canvas || !Canvas->Diagram()) return;
  if (ShowGridToggle) ShowGridToggle->setChecked(Canvas->Diagram()->View.ShowGrid);
  if (SnapToGridToggle) SnapToGridToggle->setChecked(Canvas->Diagram()->View.SnapToGrid);
}

}  // namespace ws::ui
