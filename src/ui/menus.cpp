// Menus, toolbar, status bar, tool switching and the template-file handlers of the window.

#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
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
QAction* newAction(QWidget* to, const QString& text, std::function<void()> onTriggered = {}) {
  auto* action = new QAction(text);
  // Adding an action to a widget does not make the widget its owner, so the parent is set
  // separately.
  action->setParent(to);  // owned with the menu or toolbar that shows it
  to->addAction(action);
  if (onTriggered) {
    // `to` is the context object, so the connection ends with the menu or toolbar. The lambda
    // drops the checked flag; checkable actions that need it are made without a handler and
    // connected by their creator.
    QObject::connect(action, &QAction::triggered, to, [onTriggered] { onTriggered(); });
  }
  return action;
}

// A menu command reached from the keyboard too. Only the menus' actions carry keys, so that the
// menus show them; the toolbar's twins carry none, which would make every shared key ambiguous.
QAction* addCommand(QMenu* menu, const QString& text, const QList<QKeySequence>& keys,
                    std::function<void()> onTriggered) {
  QAction* action = newAction(menu, text, std::move(onTriggered));
  // Replaces the whole list of keys; an empty list leaves the command reachable by mouse only.
  action->setShortcuts(keys);
  return action;
}

// The platform's keys for a standard command, or `fallback` on a platform that has none for it.
QList<QKeySequence> standardKeys(QKeySequence::StandardKey key, const QKeySequence& fallback = {}) {
  // A platform may bind several keys to one command, and all of them are kept. The fallback counts
  // only when there are none: Quit becomes Ctrl+Q where the platform names no key for it, and
  // keeps the platform's keys elsewhere.
  QList<QKeySequence> keys = QKeySequence::keyBindings(key);
  if (keys.isEmpty() && !fallback.isEmpty()) keys.push_back(fallback);
  return keys;
}

}  // namespace

// Needs setupToolbar to have run, because the Text and Add Group entries are the toolbar's own
// actions. It runs before setupDocks, so handlers that need a dock look it up when triggered
// instead of capturing it here.
Status MainWindow::setupMenus() {
  QMenuBar* bar = menuBar();

  QMenu* file = bar->addMenu("File");
  // The Status can be dropped in these handlers, because failures to load or write have already
  // been shown to the user in a warning.
  addCommand(file, "New", standardKeys(QKeySequence::New), [this] { (void)newDiagram(); });
  addCommand(file, "Open", standardKeys(QKeySequence::Open), [this] { (void)openDocument(); });
  addCommand(file, "Save", standardKeys(QKeySequence::Save), [this] { (void)saveDocument(false); });
  addCommand(file, "Save As",
             standardKeys(QKeySequence::SaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)),
             [this] { (void)saveDocument(true); });
  // Must exist before NewMainWindow builds the layout keeper, which is handed this pointer.
  recent_ = new RecentFiles(file->addMenu("Recent Files"));
  connect(recent_, &RecentFiles::openRequested, this, [this](const std::string& path) {
    // Opening a recent file replaces the document, so unsaved changes are asked about first.
    if (maybePromptSave()) (void)openDocumentPath(path);
  });
  file->addSeparator();
  newAction(file, "Import Neighbours…", [this] { importNeighbours(); });
  file->addSeparator();
  newAction(file, "Export PNG", [this] { exportPNG(); });
  newAction(file, "Export PDF", [this] { exportPDF(); });
  newAction(file, "Export Drawing…", [this] { exportDrawing(); });
  file->addSeparator();
  // The role lets Qt move the entry to the application menu on macOS, where users expect it.
  addCommand(file, "Quit", standardKeys(QKeySequence::Quit, QKeySequence(Qt::CTRL | Qt::Key_Q)),
             [this] { quit(); })
      ->setMenuRole(QAction::QuitRole);

  QMenu* edit = bar->addMenu("Edit");
  addCommand(edit, "Undo", standardKeys(QKeySequence::Undo),
             [this] { canvas_->History()->undo(); });
  // Ctrl+Y as well, wherever the platform's redo key is another.
  QList<QKeySequence> redoKeys = standardKeys(QKeySequence::Redo);
  // Where redo is already Ctrl+Y the list stays unchanged; where it is only Ctrl+Shift+Z, Ctrl+Y
  // becomes the second key. The platform's own keys stay in front, and a menu shows the first one.
  if (const QKeySequence ctrlY(Qt::CTRL | Qt::Key_Y); !redoKeys.contains(ctrlY))
    redoKeys.push_back(ctrlY);
  addCommand(edit, "Redo", redoKeys, [this] { canvas_->History()->redo(); });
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
  // The same QAction object as on the toolbar, so the check mark and the enabled state agree in
  // both places without further code.
  view->addAction(actions_.TextTool);  // made with the toolbar, before the menus
  view->addSeparator();
  actions_.ShowGrid = newAction(view, "Show Grid");
  actions_.SnapToGrid = newAction(view, "Snap to Grid");
  // Both toggles share one handler body, and the flag captured with each tells it which setting to
  // change.
  for (auto [toggle, grid] :
       {std::pair{actions_.ShowGrid, true}, std::pair{actions_.SnapToGrid, false}}) {
    toggle->setCheckable(true);
    // Connected to triggered, which fires for the user's clicks but not for setChecked. Code can
    // thus bring the check marks in line with a diagram without writing the setting back.
    connect(toggle, &QAction::triggered, this, [this, grid](bool checked) {
      if (grid) {
        setShowGrid(checked);
      } else {
        setSnapToGrid(checked);
      }
    });
  }
  // The constructor has already loaded a diagram, so the new toggles take its settings at once;
  // loadDiagramData repeats this for each later one.
  syncGridToggles();
  view->addSeparator();
  actions_.LegendToggle = newAction(view, "Show Legend");
  actions_.InspectorToggle = newAction(view, "Show Inspector");
  for (auto [toggle, legend] :
       {std::pair{actions_.LegendToggle, true}, std::pair{actions_.InspectorToggle, false}}) {
    toggle->setCheckable(true);
    // The docks do not exist yet, so the check marks start from the keeper's static answers.
    // setupDocks uses the same answer for the legend, which keeps its dock and toggle in step.
    toggle->setChecked(legend ? WindowStateKeeper::LegendVisible()
                              : WindowStateKeeper::InspectorVisible());
    connect(toggle, &QAction::triggered, this, [this, legend](bool checked) {
      // Either dock may be missing, for instance during teardown, when InspectorDock answers null.
      // The keeper is likewise absent until NewMainWindow has made it.
      if (QDockWidget* dock = legend ? LegendDock() : InspectorDock()) dock->setVisible(checked);
      if (windowState_) windowState_->Persist("toggle", false);
    });
  }

  QMenu* diagram = bar->addMenu("Diagram");
  newAction(diagram, "Stacking Support", [this] { openStackingDialog(); });
  newAction(diagram, "Project Settings", [this] { openProjectSettings(); });
  newAction(diagram, "Port Channels", [this] { openPortChannelDialog(); });
  diagram->addSeparator();
  // Shared with the toolbar like the Text action, so arming from either place checks both.
  diagram->addAction(actions_.AddGroup);

  arrangeMenu_ = bar->addMenu("Arrange");
  newAction(arrangeMenu_, "Auto Layout", [this] { autoLayout(layout::Style::Layered); });
  newAction(arrangeMenu_, "Auto Layout (Organic)", [this] { autoLayout(layout::Style::Organic); });
  arrangeMenu_->addSeparator();
  setupArrangeActions();

  QMenu* templatesMenu = bar->addMenu("Templates");
  newAction(templatesMenu, "Import Templates", [this] { importTemplates(); });
  newAction(templatesMenu, "Import Template Folder", [this] { importTemplateFolder(); });
  newAction(templatesMenu, "Import NetBox Device Types", [this] { importNetBoxDeviceTypes(); });
  newAction(templatesMenu, "Import NetBox Device Type Folder",
            [this] { importNetBoxDeviceTypeFolder(); });
  newAction(templatesMenu, "Export Templates", [this] { exportTemplates(); });
  templatesMenu->addSeparator();
  newAction(templatesMenu, "Template Editor", [this] { openTemplateEditor(); });

  bar->addMenu("Monitoring");
  bar->addMenu("Tools");
  QMenu* help = bar->addMenu("Help");
  newAction(help, "About Wirescape", [this] { showAbout(); })->setMenuRole(QAction::AboutRole);

  // Comes last because the tooltips take their keys from the menu entries, which must all have
  // been made by now.
  showShortcutsInToolTips();
  return {};
}

// Called from the constructor once the canvas exists, since the undo actions and the tool buttons
// are tied to it. The actions kept in actions_ are used again by setupMenus and setTool.
void MainWindow::setupToolbar() {
  toolbar_ = new QToolBar("Main Toolbar", this);
  // QMainWindow finds toolbars by object name when it saves and restores its layout.
  toolbar_->setObjectName("MainToolbar");
  addToolBar(toolbar_);
  newAction(toolbar_, "New", [this] { (void)newDiagram(); });
  newAction(toolbar_, "Open", [this] { (void)openDocument(); });
  newAction(toolbar_, "Save", [this] { (void)saveDocument(false); });
  toolbar_->addSeparator();
  // Actions made by the undo stack follow its state: they are disabled when there is nothing to
  // undo or redo, and their text names the step. They carry no key, as the Edit menu's entries
  // have them.
  actions_.Undo = canvas_->History()->createUndoAction(this);
  actions_.Redo = canvas_->History()->createRedoAction(this);
  toolbar_->addAction(actions_.Undo);
  toolbar_->addAction(actions_.Redo);
  toolbar_->addSeparator();
  newAction(toolbar_, "Zoom In", [this] { zoomBy(1.1); });
  newAction(toolbar_, "Zoom Out", [this] { zoomBy(0.9); });
  newAction(toolbar_, "Fit", [this] { fitScene(); });
  toolbar_->addSeparator();
  newAction(toolbar_, "Pan", [this] { setTool(canvas::ToolPan); });
  // A reference to the member, so the assignment fills actions_, where setTool looks for the
  // button later.
  QAction*& editMode = actions_.EditMode;
  editMode = newAction(toolbar_, "Edit mode");
  editMode->setCheckable(true);
  editMode->setShortcut(QKeySequence(Qt::Key_E));
  // Held by the window too, so that the key works with the toolbar hidden.
  addAction(editMode);
  canvas::View* canvasView = canvas_->View;
  // Switching goes through setTool and not straight to the view, so that the status label and the
  // checked buttons follow. Without a view the current tool is reported as 0.
  new SpacePan(
      this, [canvasView] { return canvasView ? int(canvasView->Tool()) : 0; },
      [this](int tool) { setTool(tool); });
  // Qt flips the check mark before triggered fires, so `checked` is the new state: on enters the
  // edit tool, off goes to browse, whatever tool was in use before.
  connect(editMode, &QAction::triggered, this,
          [this](bool checked) { setTool(checked ? canvas::ToolEdit : canvas::ToolBrowse); });
  QAction*& text = actions_.TextTool;
  text = newAction(toolbar_, "Text");
  text->setCheckable(true);
  text->setShortcut(QKeySequence(Qt::Key_T));
  // A plain letter: only while the canvas has the keyboard, never in a field of a dock.
  text->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  if (!canvasView) return;
  // With this shortcut context a key works only while a widget holding the action, or a child of
  // it, has the focus. Adding the action to the view is what makes T work on the canvas.
  canvasView->addAction(text);
  connect(text, &QAction::triggered, this, [this, canvasView](bool checked) {
    // Switching the text tool off returns to the tool the view remembers from before it, unlike
    // edit mode, which goes to browse.
    setTool(checked ? canvas::ToolText : canvasView->ToolBeforeText());
  });
  // A tool change the view asks for takes the same route as a button, which keeps buttons, label
  // and item movability in agreement.
  connect(canvasView, &canvas::View::toolRequested, this,
          [this](canvas::Tool tool) { setTool(tool); });
  QAction*& group = actions_.AddGroup;
  group = newAction(toolbar_, "Add Group");
  group->setCheckable(true);
  group->setStatusTip("Drag a rectangle on the canvas to add a group");
  connect(group, &QAction::triggered, this, [this, canvasView](bool checked) {
    // Armed before the switch to the edit tool, under which groups are drawn, so that Escape
    // returns to the tool in use now.
    canvasView->ArmAddGroup(checked);
    // Unchecking only disarms; the tool is not changed from here.
    if (checked) setTool(canvas::ToolEdit);
  });
  // Lets the view check or uncheck the button when the armed state changes on its side. setChecked
  // does not fire triggered, so this cannot arm the view a second time.
  connect(canvasView, &canvas::View::addGroupArmed, group, &QAction::setChecked);
}

void MainWindow::setupStatusBar() {
  statusTool_ = new QLabel("Tool: Select");
  statusZoom_ = new QLabel("Zoom: 100%");
  statusBar()->addWidget(statusTool_);
  statusBar()->addWidget(statusZoom_);
  // Replaces the starting text with the view's actual zoom, if there is a view.
  updateZoomLabel();
}

void MainWindow::updateZoomLabel() {
  if (!statusZoom_ || !canvas_->View) return;
  // zoomBy scales both axes alike, so the horizontal factor stands for the zoom. Two steps of 1.1
  // from 1.0 give about 1.21, shown as "Zoom: 121%".
  const double zoom = canvas_->View->transform().m11() * 100;
  statusZoom_->setText(QString("Zoom: %1%").arg(qRound(zoom)));
}

// The single place in the window that changes the tool: the view, the items, the status label and
// the buttons are all set from the same value. It runs again safely from the buttons' own
// handlers, because they listen to triggered and setChecked does not fire that.
void MainWindow::setTool(int tool) {
  if (!canvas_->View) return;
  canvas_->View->SetTool(static_cast<canvas::Tool>(tool));
  // Items can be dragged only under the edit tool; each switch to another tool locks them again.
  canvas_->Scene->SetItemsMovable(tool == canvas::ToolEdit);
  if (QLabel* status = statusTool_) {
    switch (tool) {
      case canvas::ToolPan:
        status->setText("Tool: Pan");
        break;
      case canvas::ToolEdit:
        status->setText("Tool: Edit");
        break;
      case canvas::ToolText:
        status->setText("Tool: Text");
        break;
      // Catches the browse tool and any value without a label of its own.
      default:
        status->setText("Tool: Browse");
    }
  }
  if (actions_.TextTool) actions_.TextTool->setChecked(tool == canvas::ToolText);
  if (QAction* editMode = actions_.EditMode) {
    editMode->setChecked(tool == canvas::ToolEdit);
    editMode->setText(tool == canvas::ToolEdit ? "Exit edit mode" : "Edit mode");
  }
}

void MainWindow::zoomBy(double factor) {
  if (!canvas_->View) return;
  // The factor multiplies the present scale and does not set an absolute one.
  canvas_->View->scale(factor, factor);
  updateZoomLabel();
}

void MainWindow::fitScene() {
  if (!canvas_->View) return;
  canvas::FitToItems(*canvas_->View);
  updateZoomLabel();
}

void MainWindow::openStackingDialog() { OpenStackingDialog(this, *canvas_, prompts_); }
void MainWindow::openProjectSettings() {
  if (!canvas_->Diagram()) return;
  // The dialog is modal: exec returns when it closes, and the unique_ptr then deletes it.
  const std::unique_ptr<ProjectSettingsDialog> dialog =
      NewWindowProjectSettingsDialog(this, *canvas_);
  dialog->Dialog->exec();
}
void MainWindow::openPortChannelDialog() { OpenPortChannelDialog(this, *canvas_); }
void MainWindow::openTemplateEditor() {
  OpenTemplateEditor(this, *canvas_, templates_, templateDock_.get(), prompts_);
}
void MainWindow::exportPNG() {
  const std::optional<std::string> target =
      askSaveTarget("Export PNG", "PNG Image (*.png)", ".png");
  if (!target) return;
  // Capturing by reference is fine here, as exportScene calls the lambda before it returns.
  Status s =
      exportScene([&](QGraphicsScene* scene) { return exporter::ExportPNG(scene, *target); });
  if (!s) prompts_.Warning(this, "Export Failed", QString::fromStdString(s.error().text()));
}

void MainWindow::exportPDF() {
  const std::optional<std::string> target = askSaveTarget("Export PDF", "PDF (*.pdf)", ".pdf");
  if (!target) return;
  Status s =
      exportScene([&](QGraphicsScene* scene) { return exporter::ExportPDF(scene, *target); });
  if (!s) prompts_.Warning(this, "Export Failed", QString::fromStdString(s.error().text()));
}

Status MainWindow::exportScene(const std::function<Status(QGraphicsScene*)>& write) {
  QGraphicsScene* scene = canvas_->Scene ? canvas_->Scene->QScene.get() : nullptr;
  // The paper colours last only while the file is drawn; a warning that follows shows the canvas
  // in its own colours again.
  const exporter::PaperColors paper(canvas_->Scene.get());
  Status written = write(scene);
  // These exports draw the scene's fixed rectangle; what lies beyond it is said, not lost quietly.
  if (written && canvas_->View &&
      !canvas::kSceneRect.contains(canvas::DrawnItemsRect(*canvas_->View)))
    statusBar()->showMessage(QStringLiteral("Part of the drawing lies outside the exported area; "
                                            "\"Export Drawing…\" exports all of it."),
                             15000);
  // The notice stays for 15 seconds and does not alter the result: an export that leaves out part
  // of the drawing still counts as written.
  return written;
}

void MainWindow::importTemplates() {
  const QString path = askOpenFile("Import Templates", "Template JSON (*.json)");
  if (path.isEmpty()) return;
  // The Status is held until the dock has been reloaded, so the warning appears over an up-to-date
  // list. A failing reload is not reported and does not hide the import's own error.
  const Status s = templates::ImportTemplatesFromFile(*templates_, path.toStdString());
  // The dock shows the store as it is, whatever the import left in it.
  if (templateDock_) (void)templateDock_->reload();
  if (!s) prompts_.Warning(this, "Import Failed", QString::fromStdString(s.error().text()));
}

void MainWindow::importTemplateFolder() {
  const QString dir = askFolder("Import Template Folder");
  if (dir.isEmpty()) return;
  // Files before a failing one stay imported; the dock must show them too.
  const Status s = templates::ImportTemplatesFromDir(*templates_, dir.toStdString());
  if (templateDock_) (void)templateDock_->reload();
  if (!s) prompts_.Warning(this, "Import Failed", QString::fromStdString(s.error().text()));
}

void MainWindow::exportTemplates() {
  // The last argument keeps the dialog from offering the document's name, since this file holds
  // the template store and not the diagram.
  const std::optional<std::string> target =
      askSaveTarget("Export Templates", "Template JSON (*.json)", ".json", false);
  if (!target) return;
  if (auto s = templates::ExportTemplatesToFile(*templates_, *target); !s) {
    prompts_.Warning(this, "Export Failed", QString::fromStdString(s.error().text()));
  }
}

}  // namespace ws::ui
