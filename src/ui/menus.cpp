// Menus, toolbar, status bar, tool switching and the template-file handlers of the window.

#include <QMenuBar>
#include <QStatusBar>
#include <QUndoStack>

#include "canvas/view.h"
#include "export/export.h"
#include "model/path.h"
#include "templates/template_io.h"
#include "ui/main_window.h"
#include "ui/port_channel_dialog.h"
#include "ui/project_settings_dialog.h"
#include "ui/stacking_dialog.h"
#include "ui/template_dock.h"
#include "ui/template_editor.h"
#include "ui/window_state.h"

namespace ws::ui {
namespace {

// A plain action: text only, no parent, no shortcut, icon or tooltip.
QAction* addAction(QWidget* to, const QString& text, std::function<void()> onTriggered = {}) {
  auto* action = new QAction(text);
  action->setParent(to);  // owned with the menu or toolbar that shows it
  to->addAction(action);
  if (onTriggered) {
    QObject::connect(action, &QAction::triggered, to, [onTriggered] { onTriggered(); });
  }
  return action;
}

}  // namespace

Status MainWindow::setupMenus() {
  QMenuBar* bar = Window->menuBar();

  QMenu* file = bar->addMenu("File");
  addAction(file, "New", [this] { (void)newDiagram(); });
  addAction(file, "Open", [this] { (void)openDocument(); });
  addAction(file, "Save", [this] { (void)saveDocument(false); });
  addAction(file, "Save As", [this] { (void)saveDocument(true); });
  RecentMenu = file->addMenu("Recent Files");
  file->addSeparator();
  addAction(file, "Export PNG", [this] { exportPNG(); });
  addAction(file, "Export PDF", [this] { exportPDF(); });

  QMenu* edit = bar->addMenu("Edit");
  addAction(edit, "Undo", [this] { Canvas->UndoStack->Stack->undo(); });
  addAction(edit, "Redo", [this] { Canvas->UndoStack->Stack->redo(); });

  QMenu* view = bar->addMenu("View");
  addAction(view, "Zoom In", [this] { zoomBy(1.1); });
  addAction(view, "Zoom Out", [this] { zoomBy(0.9); });
  addAction(view, "Fit", [this] { fitScene(); });
  view->addSeparator();
  LegendToggle = addAction(view, "Show Legend");
  InspectorToggle = addAction(view, "Show Inspector");
  for (auto [toggle, legend] : {std::pair{LegendToggle, true}, std::pair{InspectorToggle, false}}) {
    toggle->setCheckable(true);
    toggle->setChecked(legend ? legendVisible() : inspectorVisible());
    QObject::connect(toggle, &QAction::triggered, Window, [this, legend](bool checked) {
      if (QDockWidget* dock = legend ? LegendDock : InspectorDock) dock->setVisible(checked);
      persistWindowState("toggle", false);
    });
  }

  QMenu* diagram = bar->addMenu("Diagram");
  addAction(diagram, "Stacking Support", [this] { openStackingDialog(); });
  addAction(diagram, "Project Settings", [this] { openProjectSettings(); });
  addAction(diagram, "Port Channels", [this] { openPortChannelDialog(); });

  QMenu* templatesMenu = bar->addMenu("Templates");
  addAction(templatesMenu, "Import Templates", [this] { importTemplates(); });
  addAction(templatesMenu, "Import Template Folder", [this] { importTemplateFolder(); });
  addAction(templatesMenu, "Export Templates", [this] { exportTemplates(); });
  templatesMenu->addSeparator();
  addAction(templatesMenu, "Template Editor", [this] { openTemplateEditor(); });

  bar->addMenu("Monitoring");
  bar->addMenu("Tools");
  bar->addMenu("Help");

  loadRecentFiles();
  updateRecentMenu();
  return {};
}

void MainWindow::setupToolbar() {
  if (Toolbar) return;  // one toolbar for the canvas the window keeps for life
  Toolbar = new QToolBar("Main Toolbar", Window);
  Toolbar->setObjectName("MainToolbar");
  Window->addToolBar(Toolbar);
  addAction(Toolbar, "New", [this] { (void)newDiagram(); });
  addAction(Toolbar, "Open", [this] { (void)openDocument(); });
  addAction(Toolbar, "Save", [this] { (void)saveDocument(false); });
  Toolbar->addSeparator();
  UndoAction = Canvas->UndoStack->Stack->createUndoAction(Window);
  RedoAction = Canvas->UndoStack->Stack->createRedoAction(Window);
  Toolbar->addAction(UndoAction);
  Toolbar->addAction(RedoAction);
  Toolbar->addSeparator();
  addAction(Toolbar, "Zoom In", [this] { zoomBy(1.1); });
  addAction(Toolbar, "Zoom Out", [this] { zoomBy(0.9); });
  addAction(Toolbar, "Fit", [this] { fitScene(); });
  Toolbar->addSeparator();
  addAction(Toolbar, "Pan", [this] { setTool(canvas::ToolPan); });
  EditModeAction = addAction(Toolbar, "Edit mode");
  EditModeAction->setCheckable(true);
  QObject::connect(EditModeAction, &QAction::triggered, Window, [this](bool checked) {
    setTool(checked ? canvas::ToolEdit : canvas::ToolBrowse);
  });
}

void MainWindow::setupStatusBar() {
  StatusTool = new QLabel("Tool: Select");
  StatusZoom = new QLabel("Zoom: 100%");
  Window->statusBar()->addWidget(StatusTool);
  Window->statusBar()->addWidget(StatusZoom);
  updateZoomLabel();
}

void MainWindow::updateZoomLabel() {
  if (!StatusZoom || !Canvas || !Canvas->View) return;
  const double zoom = Canvas->View->transform().m11() * 100;
  StatusZoom->setText(QString("Zoom: %1%").arg(qRound(zoom)));
}

void MainWindow::setTool(int tool) {
  if (!Canvas || !Canvas->View) return;
  Canvas->View->SetTool(static_cast<canvas::Tool>(tool));
  Canvas->Scene->SetItemsMovable(tool == canvas::ToolEdit);
  if (StatusTool) {
    switch (tool) {
      case canvas::ToolPan:
        StatusTool->setText("Tool: Pan");
        break;
      case canvas::ToolEdit:
        StatusTool->setText("Tool: Edit");
        break;
      case canvas::ToolText:
        StatusTool->setText("Tool: Text");
        break;
      default:
        StatusTool->setText("Tool: Browse");
    }
  }
  if (EditModeAction) {
    EditModeAction->setChecked(tool == canvas::ToolEdit);
    EditModeAction->setText(tool == canvas::ToolEdit ? "Exit edit mode" : "Edit mode");
  }
}

void MainWindow::zoomBy(double factor) {
  if (!Canvas || !Canvas->View) return;
  Canvas->View->scale(factor, factor);
  updateZoomLabel();
}

void MainWindow::fitScene() {
  if (!Canvas || !Canvas->View) return;
  Canvas->View->fitInView(Canvas->View->sceneRect());
  updateZoomLabel();
}

void MainWindow::openStackingDialog() { OpenStackingDialog(*this); }
void MainWindow::openProjectSettings() {
  if (!Canvas || !Canvas->Diagram) return;
  const std::unique_ptr<ProjectSettingsDialog> dialog = NewWindowProjectSettingsDialog(*this);
  dialog->Dialog->exec();
}
void MainWindow::openPortChannelDialog() { OpenPortChannelDialog(*this); }
void MainWindow::openTemplateEditor() { OpenTemplateEditor(*this); }
void MainWindow::exportPNG() {
  const std::optional<std::string> target =
      askSaveTarget("Export PNG", "PNG Image (*.png)", ".png");
  if (!target) return;
  Status s =
      exportScene([&](QGraphicsScene* scene) { return exporter::ExportPNG(scene, *target); });
  if (!s) prompts.Warning(Window, "Export Failed", QString::fromStdString(s.error().text()));
}

void MainWindow::exportPDF() {
  const std::optional<std::string> target = askSaveTarget("Export PDF", "PDF (*.pdf)", ".pdf");
  if (!target) return;
  Status s =
      exportScene([&](QGraphicsScene* scene) { return exporter::ExportPDF(scene, *target); });
  if (!s) prompts.Warning(Window, "Export Failed", QString::fromStdString(s.error().text()));
}

Status MainWindow::exportScene(const std::function<Status(QGraphicsScene*)>& write) {
  QGraphicsScene* scene = Canvas && Canvas->Scene ? Canvas->Scene->QScene.get() : nullptr;
  // The paper colours last only while the file is drawn; a warning that follows shows the canvas
  // in its own colours again.
  const exporter::PaperColors paper(Canvas ? Canvas->Scene.get() : nullptr);
  return write(scene);
}

void MainWindow::importTemplates() {
  const QString path = prompts.OpenFile(Window, "Import Templates", "Template JSON (*.json)");
  if (path.isEmpty()) return;
  if (auto s = templates::ImportTemplatesFromFile(*Templates, path.toStdString()); !s) {
    prompts.Warning(Window, "Import Failed", QString::fromStdString(s.error().text()));
    return;
  }
  if (TemplateDock) (void)TemplateDock->reload();
}

void MainWindow::importTemplateFolder() {
  const QString dir = prompts.OpenFolder(Window, "Import Template Folder");
  if (dir.isEmpty()) return;
  if (auto s = templates::ImportTemplatesFromDir(*Templates, dir.toStdString()); !s) {
    prompts.Warning(Window, "Import Failed", QString::fromStdString(s.error().text()));
    return;
  }
  if (TemplateDock) (void)TemplateDock->reload();
}

void MainWindow::exportTemplates() {
  const std::optional<std::string> target =
      askSaveTarget("Export Templates", "Template JSON (*.json)", ".json");
  if (!target) return;
  if (auto s = templates::ExportTemplatesToFile(*Templates, *target); !s) {
    prompts.Warning(Window, "Export Failed", QString::fromStdString(s.error().text()));
  }
}

}  // namespace ws::ui
