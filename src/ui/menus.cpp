// Menus, toolbar, status bar, tool switching and the template-file handlers of the window.

#include <QMenuBar>
#include <QStatusBar>
#include <QUndoStack>

#include "canvas/framing.h"
#include "canvas/view.h"
#include "export/export.h"
#include "model/path.h"
#include "templates/template_io.h"
#include "ui/main_window.h"
#include "ui/port_channel_dialog.h"
#include "ui/project_settings_dialog.h"
#include "ui/space_pan.h"
#include "ui/stacking_dialog.h"
#include "ui/template_dock.h"
#include "ui/template_editor.h"
#include "ui/window_state.h"

namespace ws::ui {
namespace {

// A plain action: text only, no parent, no icon or tooltip.
QAction* addAction(QWidget* to, const QString& text, std::function<void()> onTriggered = {}) {
  auto* action = new QAction(text);
  action->setParent(to);  // owned with the menu or toolbar that shows it
  to->addAction(action);
  if (onTriggered) {
    QObject::connect(action, &QAction::triggered, to, [onTriggered] { onTriggered(); });
  }
  return action;
}

// A menu command reached from the keyboard too. Only the menus' actions carry keys, so that the
// menus show them; the toolbar's twins carry none, which would make every shared key ambiguous.
QAction* addCommand(QMenu* menu, const QString& text, const QList<QKeySequence>& keys,
                    std::function<void()> onTriggered) {
  QAction* action = addAction(menu, text, std::move(onTriggered));
  action->setShortcuts(keys);
  return action;
}

// The platform's keys for a standard command, or `fallback` on a platform that has none for it.
QList<QKeySequence> standardKeys(QKeySequence::StandardKey key, const QKeySequence& fallback = {}) {
  QList<QKeySequence> keys = QKeySequence::keyBindings(key);
  if (keys.isEmpty() && !fallback.isEmpty()) keys.push_back(fallback);
  return keys;
}

}  // namespace

Status MainWindow::setupMenus() {
  QMenuBar* bar = Window->menuBar();

  QMenu* file = bar->addMenu("File");
  addCommand(file, "New", standardKeys(QKeySequence::New), [this] { (void)newDiagram(); });
  addCommand(file, "Open", standardKeys(QKeySequence::Open), [this] { (void)openDocument(); });
  addCommand(file, "Save", standardKeys(QKeySequence::Save), [this] { (void)saveDocument(false); });
  addCommand(file, "Save As",
             standardKeys(QKeySequence::SaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)),
             [this] { (void)saveDocument(true); });
  RecentMenu = file->addMenu("Recent Files");
  file->addSeparator();
  addAction(file, "Export PNG", [this] { exportPNG(); });
  addAction(file, "Export PDF", [this] { exportPDF(); });
  addAction(file, "Export Drawing…", [this] { exportDrawing(); });
  file->addSeparator();
  addCommand(file, "Quit", standardKeys(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)),
             [this] { quit(); })
      ->setMenuRole(QAction::QuitRole);

  QMenu* edit = bar->addMenu("Edit");
  addCommand(edit, "Undo", standardKeys(QKeySequence::Undo), [this] { Canvas->History()->undo(); });
  addCommand(edit, "Redo", standardKeys(QKeySequence::Redo), [this] { Canvas->History()->redo(); });
  edit->addSeparator();
  addCommand(edit, "Copy", standardKeys(QKeySequence::Copy), [this] { copySelection(); });
  addCommand(edit, "Paste", standardKeys(QKeySequence::Paste), [this] { pasteClipboard(); });
  addCommand(edit, "Duplicate", {QKeySequence(Qt::CTRL | Qt::Key_D)},
             [this] { duplicateSelection(); });
  addCommand(edit, "Select All", standardKeys(QKeySequence::SelectAll), [this] { selectAll(); });
  edit->addSeparator();
  addCommand(edit, "Find Device", standardKeys(QKeySequence::Find), [this] { openFindBar(); });

  QMenu* view = bar->addMenu("View");
  addCommand(view, "Zoom In", standardKeys(QKeySequence::ZoomIn), [this] { zoomBy(1.1); });
  addCommand(view, "Zoom Out", standardKeys(QKeySequence::ZoomOut), [this] { zoomBy(0.9); });
  addCommand(view, "Fit", {QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { fitScene(); });
  view->addSeparator();
  view->addAction(TextToolAction);  // made with the toolbar, before the menus
  view->addSeparator();
  ShowGridToggle = addAction(view, "Show Grid");
  SnapToGridToggle = addAction(view, "Snap to Grid");
  for (auto [toggle, grid] :
       {std::pair{ShowGridToggle, true}, std::pair{SnapToGridToggle, false}}) {
    toggle->setCheckable(true);
    QObject::connect(toggle, &QAction::triggered, Window, [this, grid](bool checked) {
      if (grid) {
        setShowGrid(checked);
      } else {
        setSnapToGrid(checked);
      }
    });
  }
  syncGridToggles();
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
  diagram->addSeparator();
  diagram->addAction(AddGroupAction);

  QMenu* templatesMenu = bar->addMenu("Templates");
  addAction(templatesMenu, "Import Templates", [this] { importTemplates(); });
  addAction(templatesMenu, "Import Template Folder", [this] { importTemplateFolder(); });
  addAction(templatesMenu, "Import NetBox Device Types", [this] { importNetBoxDeviceTypes(); });
  addAction(templatesMenu, "Import NetBox Device Type Folder",
            [this] { importNetBoxDeviceTypeFolder(); });
  addAction(templatesMenu, "Export Templates", [this] { exportTemplates(); });
  templatesMenu->addSeparator();
  addAction(templatesMenu, "Template Editor", [this] { openTemplateEditor(); });

  bar->addMenu("Monitoring");
  bar->addMenu("Tools");
  QMenu* help = bar->addMenu("Help");
  addAction(help, "About Wirescape", [this] { showAbout(); })->setMenuRole(QAction::AboutRole);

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
  UndoAction = Canvas->History()->createUndoAction(Window);
  RedoAction = Canvas->History()->createRedoAction(Window);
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
  EditModeAction->setShortcut(QKeySequence(Qt::Key_E));
  // Held by the window too, so that the key works with the toolbar hidden.
  Window->addAction(EditModeAction);
  new SpacePan(
      Window, [this] { return Canvas && Canvas->View ? int(Canvas->View->Tool()) : 0; },
      [this](int tool) { setTool(tool); });
  QObject::connect(EditModeAction, &QAction::triggered, Window, [this](bool checked) {
    setTool(checked ? canvas::ToolEdit : canvas::ToolBrowse);
  });
  TextToolAction = addAction(Toolbar, "Text");
  TextToolAction->setCheckable(true);
  TextToolAction->setShortcut(QKeySequence(Qt::Key_T));
  // A plain letter: only while the canvas has the keyboard, never in a field of a dock.
  TextToolAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  Canvas->View->addAction(TextToolAction);
  QObject::connect(TextToolAction, &QAction::triggered, Window, [this](bool checked) {
    if (!Canvas || !Canvas->View) return;
    setTool(checked ? canvas::ToolText : Canvas->View->ToolBeforeText());
  });
  QObject::connect(Canvas->View, &canvas::View::toolRequested, Window,
                   [this](canvas::Tool tool) { setTool(tool); });
  AddGroupAction = addAction(Toolbar, "Add Group");
  AddGroupAction->setCheckable(true);
  AddGroupAction->setStatusTip("Drag a rectangle on the canvas to add a group");
  QObject::connect(AddGroupAction, &QAction::triggered, Window, [this](bool checked) {
    if (!Canvas || !Canvas->View) return;
    // Groups are drawn under the edit tool.
    if (checked) setTool(canvas::ToolEdit);
    Canvas->View->ArmAddGroup(checked);
  });
  QObject::connect(Canvas->View, &canvas::View::addGroupArmed, Window, [this](bool armed) {
    if (AddGroupAction) AddGroupAction->setChecked(armed);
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
  if (TextToolAction) TextToolAction->setChecked(tool == canvas::ToolText);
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
  canvas::FitToItems(*Canvas->View);
  updateZoomLabel();
}

void MainWindow::openStackingDialog() { OpenStackingDialog(*this); }
void MainWindow::openProjectSettings() {
  if (!Canvas || !Canvas->Diagram()) return;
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
  const Status s = templates::ImportTemplatesFromFile(*Templates, path.toStdString());
  // The dock shows the store as it is, whatever the import left in it.
  if (TemplateDock) (void)TemplateDock->reload();
  if (!s) prompts.Warning(Window, "Import Failed", QString::fromStdString(s.error().text()));
}

void MainWindow::importTemplateFolder() {
  const QString dir = prompts.OpenFolder(Window, "Import Template Folder");
  if (dir.isEmpty()) return;
  // Files before a failing one stay imported; the dock must show them too.
  const Status s = templates::ImportTemplatesFromDir(*Templates, dir.toStdString());
  if (TemplateDock) (void)TemplateDock->reload();
  if (!s) prompts.Warning(Window, "Import Failed", QString::fromStdString(s.error().text()));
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
