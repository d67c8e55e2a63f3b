/*
 * Runs the life of the window and of the document in it. The constructor makes the canvas and
 * toolbar; NewMainWindow then adds menus, docks, the layout keeper, the status bar and autosave,
 * in an order their dependencies fix. New, open and recover all load through loadDiagramData and
 * then tell file_ which path and document the diagram belongs to. The editor and file_ each hold a
 * clean mark, which resetDirtyState sets together. openDocumentPath, loadDiagramData and
 * recoverEntry do not ask about unsaved changes, so that is up to their callers.
 */
#include "ui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QLabel>
#include <QTimer>
#include <QToolBar>

#include "canvas/view.h"
#include "model/fs.h"
#include "model/id.h"
#include "model/path.h"
#include "ui/connect_port_dialog.h"
#include "ui/device_dialogs.h"
#include "ui/find_bar.h"
#include "ui/legend.h"
#include "ui/template_dock.h"
#include "ui/text_helpers.h"

namespace ws::ui {

// Qt keeps override cursors on a stack, so instances may nest as long as each push here meets one
// restore in the destructor.
BusyCursor::BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
BusyCursor::~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }

std::string withDefaultExtension(const std::string& path, const std::string& extension) {
  // Any dot in the last element counts, not just the wanted extension: with ".topox", "maps/core"
  // becomes "maps/core.topox", while "core.v2" stays as it is.
  if (PathBase(path).find('.') != std::string::npos) return path;
  return path + extension;
}

// Steps that can fail wait for NewMainWindow, since a constructor cannot return a Status. Until
// then the inspector, the legend dock, recent_ and autosave_ are null, and what runs here must
// allow for that, as resetDirtyState does.
MainWindow::MainWindow(std::shared_ptr<templates::Store> store, const std::string& appVersion)
    : templates_(std::move(store)), file_(appVersion) {
  setWindowTitle("Wirescape");
  canvas_ = canvas::New(NewDiagram(NewID()));
  if (canvas_->View) setCentralWidget(canvas_->View);
  connectCanvas();
  applyPalette();
  setupToolbar();
  resetDirtyState();
}

MainWindow::~MainWindow() {
  autosave_.reset();  // waits for a write in flight; a normal end leaves nothing to recover
  // Tearing the window down hides its docks and empties the scene: that must neither write any
  // state nor build inspector pages.
  delete windowState_;
  // Event handlers such as resizeEvent test this pointer, so it must not keep pointing at the
  // deleted keeper for the rest of the teardown.
  windowState_ = nullptr;
  delete inspector_;
  inspector_ = nullptr;
  // The view goes before the scene it shows.
  finder_ = nullptr;
  // takeCentralWidget gives up the window's ownership of the view, so it has to be deleted here.
  delete takeCentralWidget();
  if (canvas_) canvas_->View = nullptr;
  canvas_.reset();
}

Result<std::unique_ptr<MainWindow>> NewMainWindow(std::shared_ptr<templates::Store> store,
                                                  const std::string& appVersion) {
  // The constructor is private and open to this friend only, which rules out std::make_unique.
  std::unique_ptr<MainWindow> w(new MainWindow(std::move(store), appVersion));
  if (auto s = w->setupMenus(); !s) return Fail(s.error());
  if (auto s = w->setupDocks(); !s) return Fail(s.error());
  // The keeper is given the two toggles and the recent files made by setupMenus, and the docks
  // made by setupDocks, so it can only come after both.
  w->windowState_ = new WindowStateKeeper(w.get(),
                                          {w->legendDock_, w->inspector_->Dock(),
                                           w->actions_.LegendToggle, w->actions_.InspectorToggle},
                                          w->recent_);
  w->setupStatusBar();
  w->autosave_ = std::make_unique<Autosave>(w->file_, *w->canvas_);
  w->resize(1200, 800);
  w->show();
  MainWindow* self = w.get();
  // Runs once the event loop turns, after the window is shown. The window is the timer's context
  // object, so the call is dropped if the window is gone by then; moving the unique_ptr to the
  // caller does not move the window itself.
  QTimer::singleShot(0, self, [self] {
    if (self->windowState_) self->windowState_->Restore();
  });
  return w;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!maybePromptSave()) {
    event->setAccepted(false);
    return;
  }
  // Saved or discarded: the recovery copy has served its turn.
  if (autosave_) autosave_->DocumentClean();
  if (windowState_) windowState_->Close();
  event->accept();
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  // Null while the window is being built or torn down, when Qt can still deliver such events.
  if (windowState_) windowState_->GeometryChanged();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (windowState_) windowState_->GeometryChanged();
}

QDockWidget* MainWindow::InspectorDock() const { return inspector_ ? inspector_->Dock() : nullptr; }

void MainWindow::connectCanvas() {
  canvas::View* view = canvas_->View;
  edit::Editor* editor = canvas_->Editor.get();
  connect(editor, &edit::Editor::changed, this, [this] { onDiagramChanged(); });
  connect(editor, &edit::Editor::modifiedChanged, this,
          [this](bool modified) { onModifiedChanged(modified); });
  // An untitled document goes by its diagram's title.
  connect(editor, &edit::Editor::titleChanged, this, [this] { updateWindowTitle(); });
  // New colours show in the legend as they show on the canvas.
  connect(editor, &edit::Editor::settingsChanged, this, [this] { refreshLegend(); });
  // Without a view the editor's signals stay connected; only what the user does on the view is
  // left out.
  if (!view) return;
  connect(view, &canvas::View::templateDropped, this,
          [this](const std::string& templateID, QPointF pos) {
            // Neither a failure nor an empty answer adds anything. The position is set before
            // AddDevice, so the device enters the diagram where it was dropped.
            auto device = RunNewDevice(templates_, this, templateID);
            if (!device || !*device) return;
            (*device)->PosX = pos.x();
            (*device)->PosY = pos.y();
            canvas_->AddDevice(*device);
          });
  connect(view, &canvas::View::deviceDoubleClicked, this,
          [this](const std::string& deviceID) { editDevice(deviceID); });
  connect(view, &canvas::View::connectPortRequested, this,
          [this](const std::string& deviceID) { OpenConnectPortDialog(this, *canvas_, deviceID); });
  connect(view, &canvas::View::zoomChanged, this, [this] { updateZoomLabel(); });
  connectCanvasMenus();
}

void MainWindow::applyPalette() {
  if (canvas_->Scene) canvas_->Scene->ApplyPalette(QApplication::palette(this));
}

void MainWindow::onDiagramChanged() {
  // While the file still counts as clean nothing is reported to autosave; onModifiedChanged does
  // that when the file turns dirty.
  if (autosave_ && file_.Dirty()) autosave_->Changed();
  if (finder_ && finder_->isVisible()) finder_->Refresh();
}

void MainWindow::onModifiedChanged(bool modified) {
  if (!file_.SetModified(modified)) return;
  updateWindowTitle();
  if (!autosave_) return;
  // Undone back to what was saved, the recovery copy has nothing left to keep.
  if (file_.Dirty()) {
    autosave_->Changed();
  } else {
    autosave_->DocumentClean();
  }
}

void MainWindow::resetDirtyState() {
  canvas_->Editor->MarkSaved();
  file_.MarkClean();
  updateWindowTitle();
  if (autosave_) autosave_->DocumentClean();
}

void MainWindow::updateWindowTitle() {
  const auto& d = canvas_->Diagram();
  // Without a diagram the title is built from an empty name.
  QString title = file_.WindowTitle(d ? d->Title : std::string());
  // A name is shown as it is: "[*]" in it is no placeholder for the modified mark.
  setWindowTitle(title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
}

void MainWindow::loadDiagramData(std::shared_ptr<ws::Diagram> diagram) {
  // A null diagram leaves the current one on screen. Otherwise file_ still holds the previous path
  // when this returns, so callers set the new one and refresh the title afterwards.
  if (!diagram) return;
  canvas_->LoadDiagram(std::move(diagram));
  applyPalette();
  resetDirtyState();
  // The legend, the zoom label, the grid toggles and a search follow the diagram on screen.
  refreshLegend();
  updateZoomLabel();
  syncGridToggles();
  if (finder_ && finder_->isVisible()) finder_->Refresh();
}

Status MainWindow::newDiagram() {
  if (!maybePromptSave()) return {};
  loadDiagramData(NewDiagram(NewID()));
  // An empty path makes the next save ask for a file. The title was already rebuilt during
  // loading, with the old path, hence the second update.
  file_.SetFile("", nullptr);
  updateWindowTitle();
  return {};
}

Status MainWindow::openDocument() {
  if (!maybePromptSave()) return {};
  const QString path = askOpenFile("Open Diagram", "Network Maps (*.topox)");
  if (path.isEmpty()) return {};
  return openDocumentPath(path.toStdString());
}

Status MainWindow::openDocumentPath(const std::string& path) {
  // Held in an optional so that it can end before the warning opens; otherwise the wait cursor
  // would stay while the user is expected to click.
  std::optional<BusyCursor> busy(std::in_place);
  // The file is read completely before anything is replaced, so a failed load leaves the present
  // document as it was.
  auto doc = Load(path);
  if (!doc) {
    busy.reset();
    prompts_.Warning(this, "Open Failed", QString::fromStdString(doc.error().text()));
    return Fail(doc.error());
  }
  loadDiagramData((*doc)->Diagram);
  file_.SetFile(path, *doc);
  updateWindowTitle();
  recent_->Add(path);
  return {};
}

Status MainWindow::saveDocument(bool saveAs) {
  auto outcome = saveWithOutcome(saveAs);
  if (!outcome) return Fail(outcome.error());
  return {};  // a cancelled file dialog is no error
}

Result<bool> MainWindow::saveWithOutcome(bool saveAs) {
  if (!canvas_->Diagram()) return Fail("no diagram to save");
  // This comes before any file dialog, so the window is back in the browse tool even if the user
  // then cancels.
  if (canvas_->View && canvas_->View->Tool() == canvas::ToolEdit) setTool(canvas::ToolBrowse);

  std::string path = file_.Path();
  // A file that cannot be written where it stands is saved as another one, never refused after
  // the user's work is done; the dialog starts in its folder.
  const bool readOnly = file_.ReadOnly();
  if (file_.CheckReadOnly() != readOnly) updateWindowTitle();
  if (saveAs || path.empty() || file_.ReadOnly()) {
    const std::optional<std::string> chosen =
        askSaveTarget("Save Diagram", "Network Maps (*.topox)", ".topox");
    if (!chosen) return false;
    path = *chosen;
    // Tested before the document is prepared; on failure file_ keeps its old path and the changes
    // still count as unsaved.
    if (auto s = CheckWritable(path); !s) {
      prompts_.Warning(this, "Save Failed", QString::fromStdString(s.error().text()));
      return Fail(s.error());
    }
  }
  // An opened document goes back whole: its assets, templates and creation time stay.
  std::shared_ptr<ws::Document> doc = file_.ForSave(canvas_->Diagram());
  canvas::RecordViewState(*canvas_);
  std::optional<BusyCursor> busy(std::in_place);
  if (auto s = Save(path, doc.get()); !s) {
    busy.reset();
    prompts_.Warning(this, "Save Failed", QString::fromStdString(s.error().text()));
    return Fail(s.error());
  }
  // Reached only after the file is written. The new path must be set before resetDirtyState, which
  // rebuilds the title from it and reports the document clean to autosave.
  file_.SetFile(path, doc);
  recent_->Add(path);
  resetDirtyState();
  return true;
}

bool MainWindow::maybePromptSave() {
  if (!file_.Dirty() || !canvas_->Diagram()) return true;
  const auto answer = prompts_.Question(this, "Unsaved Changes",
                                        "Save changes to the current diagram before closing?");
  if (answer == QMessageBox::Yes) {
    // Cancelling the save dialog cancels what was asked too: the changes stay on screen.
    auto saved = saveWithOutcome(false);
    // Both a failed save and a cancelled dialog answer false here, so the caller keeps the
    // document open.
    return saved && *saved;
  }
  return answer == QMessageBox::No;
}

Status MainWindow::recoverEntry(const RecoveryEntry& entry) {
  if (!entry.Document)
    return Fail(entry.Error.empty() ? "recovery: nothing to recover" : entry.Error);
  // Loading marks everything clean and tells autosave so; marking the file as recovered and
  // adopting the entry must therefore come afterwards, or they would be undone.
  loadDiagramData(entry.Document->Diagram);
  file_.SetFile(entry.Info.OriginalPath, entry.Document);
  file_.MarkRecovered();
  updateWindowTitle();
  if (autosave_) autosave_->Adopt(entry);
  return {};
}

void MainWindow::offerRecovery() {
  if (!autosave_ || !prompts_.Recovery) return;
  std::vector<RecoveryEntry> entries = autosave_->Scan();
  while (!entries.empty()) {
    const RecoveryDecision decision = prompts_.Recovery(this, entries);
    // An index outside the list is treated like "Later": the questions end and the remaining
    // entries are kept.
    if (decision.Choice == RecoveryDecision::Later || decision.Index >= entries.size()) break;
    const RecoveryEntry& entry = entries[decision.Index];
    if (decision.Choice == RecoveryDecision::Discard) {
      DiscardEntry(entry);
      // `entry` refers into this vector, so it must not be used after the erase. The loop then
      // asks again about what is left.
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(decision.Index));
      continue;
    }
    // A damaged copy can only be discarded; it stays for the next start.
    if (auto s = recoverEntry(entry); !s) {
      appendWindowStateLog("recovery refused: " + s.error().text());
    }
    // One attempt ends the questions, whether it worked or was refused, since only one document
    // can be on screen.
    break;
  }
  autosave_->ReleaseScanned();
}

Status MainWindow::setupDocks() {
  auto dock = NewTemplateDock(templates_, this);
  if (!dock) return Fail(dock.error());
  templateDock_ = std::move(*dock);
  // QMainWindow identifies docks by object name when it saves and restores its layout, so these
  // names have to stay stable.
  templateDock_->Dock->setObjectName("TemplatesDock");
  addDockWidget(Qt::LeftDockWidgetArea, templateDock_->Dock);

  inspector_ = new ui::Inspector(this, *canvas_, templates_);

  legendDock_ = new QDockWidget("Legend", this);
  legendDock_->setObjectName("LegendDock");
  legendDock_->setWidget(buildLegendWidget(canvas_->Diagram()->Settings, legendDock_));
  addDockWidget(Qt::RightDockWidgetArea, legendDock_);
  legendDock_->setVisible(WindowStateKeeper::LegendVisible());
  return {};
}

void MainWindow::refreshLegend() {
  if (!legendDock_ || !canvas_->Diagram()) return;
  // setWidget does not delete the widget it replaces. deleteLater lets the old one go once control
  // is back in the event loop.
  if (QWidget* old = legendDock_->widget()) old->deleteLater();
  legendDock_->setWidget(buildLegendWidget(canvas_->Diagram()->Settings, legendDock_));
}

void MainWindow::editDevice(const std::string& deviceID) {
  EditDevice(this, canvas_.get(), templates_.get(), deviceID);
}

}  // namespace ws::ui
