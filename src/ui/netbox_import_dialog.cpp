// The Templates menu's imports of NetBox device types: choosing the files, a progress dialog
// for long runs, and one summary of what was imported and what was skipped.

#include <QFileInfo>
#include <QProgressDialog>

#include "templates/netbox_import.h"
#include "ui/main_window.h"
#include "ui/template_dock.h"

namespace ws::ui {
namespace {

const char* const kFilesCaption = "Import NetBox Device Types";
const char* const kFolderCaption = "Import NetBox Device Type Folder";
const char* const kFilter = "NetBox device types (*.yaml *.yml)";

// Runs the import behind a cancellable progress dialog, then reloads the dock and reports.
void runImport(QWidget* parent, templates::Store& store, TemplateDock* dock, const Prompts& prompts,
               const QString& caption, const std::vector<templates::DeviceTypeFile>& files) {
  templates::DeviceTypeImport result;
  {
    QProgressDialog progress("Importing device types...", "Cancel", 0,
                             static_cast<int>(files.size()), parent);
    progress.setWindowTitle(caption);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    result = templates::ImportDeviceTypeFiles(store, files, [&](size_t done) {
      progress.setValue(static_cast<int>(done));
      return !progress.wasCanceled();
    });
    progress.setValue(progress.maximum());
  }
  // Whatever was stored, even before a cancel, belongs in the list.
  if (dock) (void)dock->reload();
  const QString summary = QString::fromStdString(templates::DeviceTypeImportSummary(result));
  if (result.Skipped.empty()) {
    prompts.Inform(parent, caption, summary);
  } else {
    prompts.Warning(parent, caption, summary);
  }
}

}  // namespace

void MainWindow::importNetBoxDeviceTypes() {
  const QStringList paths = askOpenFiles(kFilesCaption, kFilter);
  if (paths.isEmpty()) return;
  std::vector<templates::DeviceTypeFile> files;
  for (const QString& path : paths) {
    files.push_back({path.toStdString(), QFileInfo(path).fileName().toStdString()});
  }
  runImport(this, *templates_, templateDock_.get(), prompts_, kFilesCaption, files);
}

void MainWindow::importNetBoxDeviceTypeFolder() {
  const QString dir = askFolder(kFolderCaption);
  if (dir.isEmpty()) return;
  auto files = templates::ListDeviceTypeFiles(dir.toStdString());
  if (!files) {
    prompts_.Warning(this, "Import Failed", QString::fromStdString(files.error().text()));
    return;
  }
  runImport(this, *templates_, templateDock_.get(), prompts_, kFolderCaption, *files);
}

}  // namespace ws::ui
