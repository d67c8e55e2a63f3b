#include "ui/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGraphicsView>
#include <QGuiApplication>
#include <filesystem>

#include "canvas/view.h"
#include "model/fs.h"
#include "model/id.h"
#include "model/path.h"
#include "ui/device_dialogs.h"
#include "ui/find_bar.h"
#include "ui/recovery_dialog.h"
#include "ui/template_dock.h"
#include "ui/text_helpers.h"
#include "ui/window_state.h"

namespace ws::ui {

void WindowFrame::closeEvent(QCloseEvent* event) {
  if (OnClose) {
    OnClose(event);
  } else {
    QMainWindow::closeEvent(event);
  }
}

void WindowFrame::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  if (OnGeometryChanged) OnGeometryChanged();
}

void WindowFrame::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (OnGeometryChanged) OnGeometryChanged();
}

Prompts DefaultPrompts() {
  Prompts p;
  p.OpenFile = [](QWidget* parent, const QString& caption, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, QString(), filter);
  };
  p.SaveFile = [](QWidget* parent, const QString& caption, const QString& filter) {
    return QFileDialog::getSaveFileName(parent, caption, QString(), filter);
  };
  p.OpenFolder = [](QWidget* parent, const QString& caption) {
    return QFileDialog::getExistingDirectory(parent, caption, QString());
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

BusyCursor::BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
BusyCursor::~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }

std::string withDefaultExtension(const std::string& path, const std::string& extension) {
  if (PathBase(path).find('.') != std::string::npos) return path;
  return path + extension;
}

std::optional<std::string> MainWindow::askSaveTarget(const QString& caption, const QString& filter,
                                                     const std::string& extension) {
  const QString chosen = prompts.SaveFile(Window, caption, filter);
  if (chosen.isEmpty()) return std::nullopt;
  const std::string typed = chosen.toStdString();
  const std::string target = withDefaultExtension(typed, extension);
  // The dialog asked about the name as typed; the file really written may be another one.
  if (target != typed && std::filesystem::exists(target)) {
    const QString question =
        QString::fromStdString(PathBase(target)) + " already exists.\nDo you want to replace it?";
    if (!prompts.Confirm || !prompts.Confirm(Window, caption, question)) return std::nullopt;
  }
  return target;
}

MainWindow::~MainWindow() {
  // The view belongs to the window; both go before the scene they show.
  AutoSaver.reset();  // waits for a write in flight; a normal end leaves nothing to recover
  if (Window) {
    // Tearing the window down hides its docks: that must not write any state.
    Window->OnClose = nullptr;
    Window->OnGeometryChanged = nullptr;
    for (QObject* sender :
         {static_cast<QObject*>(LegendDock), static_cast<QObject*>(InspectorDock)}) {
      if (sender) QObject::disconnect(sender, nullptr, Window, nullptr);
    }
    delete Window;
  }
}

Result<std::unique_ptr<MainWindow>> NewMainWindow(std::shared_ptr<templates::Store> store,
                                                  const std::string& appVersion) {
  auto w = std::make_unique<MainWindow>();
  w->Window = new WindowFrame();
  w->Window->setWindowTitle("Wirescape");
  w->Templates = std::move(store);
  w->DocFactory.AppVersion = appVersion;
  w->setCanvas(canvas::New(NewDiagram(NewID())));
  w->restoringWindowState = true;
  w->setupWindowGeometrySaver();
  if (auto s = w->setupMenus(); !s) return Fail(s.error());
  if (auto s = w->setupDocks(); !s) return Fail(s.error());
  w->setupStatusBar();
  w->AutoSaver = std::make_unique<Autosave>(*w);
  MainWindow* self = w.get();
  w->Window->OnClose = [self](QCloseEvent* event) { self->handleClose(event); };
  w->Window->resize(1200, 800);
  w->Window->show();
  auto* restore = new QTimer(w->Window);
  restore->setSingleShot(true);
  restore->setInterval(0);
  QObject::connect(restore, &QTimer::timeout, w->Window, [self, restore] {
    self->restoreWindowState();
    self->restoringWindowState = false;
    restore->deleteLater();
  });
  restore->start();
  return w;
}

void MainWindow::setCanvas(std::unique_ptr<canvas::Canvas> canvas) {
  Canvas = std::move(canvas);
  if (Canvas->View) Window->setCentralWidget(Canvas->View);
  connectCanvas();
  applyPalette();
  bindSceneDirtyTracking();
  bindSelectionTracking();
  setupToolbar();
  resetDirtyState();
  updateWindowTitle();
}

void MainWindow::connectCanvas() {
  if (!Canvas || !Canvas->View) return;
  canvas::View* view = Canvas->View;
  QObject::connect(view, &canvas::View::templateDropped, Window,
                   [this](const std::string& templateID, QPointF pos) {
                     auto device = newDeviceFromTemplate(templateID);
                     if (!device || !*device) return;
                     (*device)->PosX = pos.x();
                     (*device)->PosY = pos.y();
                     Canvas->AddDevice(*device);
                   });
  QObject::connect(view, &canvas::View::deviceDoubleClicked, Window,
                   [this](const std::string& deviceID) { editDevice(deviceID); });
  QObject::connect(view, &canvas::View::zoomChanged, Window, [this] { updateZoomLabel(); });
}

void MainWindow::applyPalette() {
  if (Canvas && Canvas->Scene) Canvas->Scene->ApplyPalette(QApplication::palette(Window));
}

void MainWindow::bindSceneDirtyTracking() {
  if (!Canvas) return;
  edit::Editor* editor = Canvas->Editor.get();
  QObject::connect(editor, &edit::Editor::changed, Window, [this] { onDiagramChanged(); });
  // New colours show in the legend as they show on the canvas.
  QObject::connect(editor, &edit::Editor::settingsChanged, Window, [this] { refreshLegend(); });
}

void MainWindow::onDiagramChanged() {
  const auto& d = Canvas->Diagram();
  if (d && d->UpdatedAt > LastSavedAt) {
    Dirty = true;
    updateWindowTitle();
    if (AutoSaver) AutoSaver->Changed();
  }
  if (Finder && Finder->isVisible()) Finder->Refresh();
}

void MainWindow::resetDirtyState() {
  LastSavedAt = Canvas && Canvas->Diagram() ? Canvas->Diagram()->UpdatedAt : Time{};
  Dirty = false;
  Recovered = false;
  updateWindowTitle();
  if (AutoSaver) AutoSaver->DocumentClean();
}

void MainWindow::updateWindowTitle() {
  const std::string name = CurrentPath.empty() ? "Untitled" : PathBase(CurrentPath);
  Window->setWindowTitle(QString::fromStdString(
      "Wirescape - " + name + (Recovered ? " (recovered)" : "") + (Dirty ? " *" : "")));
}

void MainWindow::loadDiagramData(std::shared_ptr<ws::Diagram> diagram) {
  if (!diagram || !Canvas) return;
  Canvas->LoadDiagram(std::move(diagram));
  applyPalette();
  resetDirtyState();
  // The legend, the zoom label, the grid toggles and a search follow the diagram on screen.
  refreshLegend();
  updateZoomLabel();
  syncGridToggles();
  if (Finder && Finder->isVisible()) Finder->Refresh();
}

void MainWindow::captureViewState() {
  if (!Canvas || !Canvas->View || !Canvas->Diagram()) return;
  QGraphicsView* view = Canvas->View;
  const QPointF center = view->mapToScene(view->viewport()->rect().center());
  Canvas->Editor->RecordView(view->transform().m11(), center.x(), center.y());
}

Status MainWindow::newDiagram() {
  if (!maybePromptSave()) return {};
  loadDiagramData(NewDiagram(NewID()));
  CurrentPath.clear();
  CurrentDocument.reset();
  updateWindowTitle();
  return {};
}

Status MainWindow::openDocument() {
  if (!maybePromptSave()) return {};
  const QString path = prompts.OpenFile(Window, "Open Diagram", "Network Maps (*.topox)");
  if (path.isEmpty()) return {};
  return openDocumentPath(path.toStdString());
}

Status MainWindow::openDocumentPath(const std::string& path) {
  std::optional<BusyCursor> busy(std::in_place);
  auto doc = Load(path);
  if (!doc) {
    busy.reset();
    prompts.Warning(Window, "Open Failed", QString::fromStdString(doc.error().text()));
    return Fail(doc.error());
  }
  loadDiagramData((*doc)->Diagram);
  CurrentPath = path;
  CurrentDocument = *doc;
  updateWindowTitle();
  addRecentFile(path);
  return {};
}

Status MainWindow::saveDocument(bool saveAs) {
  auto outcome = saveWithOutcome(saveAs);
  if (!outcome) return Fail(outcome.error());
  return {};  // a cancelled file dialog is no error
}

Result<bool> MainWindow::saveWithOutcome(bool saveAs) {
  if (!Canvas || !Canvas->Diagram()) return Fail("no diagram to save");
  if (Canvas->View && Canvas->View->Tool() == canvas::ToolEdit) setTool(canvas::ToolBrowse);

  std::string path = CurrentPath;
  if (saveAs || path.empty()) {
    const std::optional<std::string> chosen =
        askSaveTarget("Save Diagram", "Network Maps (*.topox)", ".topox");
    if (!chosen) return false;
    path = *chosen;
  }
  // An opened document goes back whole: its assets, templates and creation time stay.
  std::shared_ptr<ws::Document> doc = CurrentDocument;
  if (!doc) doc = DocFactory.New(Canvas->Diagram());
  doc->Diagram = Canvas->Diagram();
  doc->Manifest.FormatVersion = kFormatVersion;
  doc->Manifest.AppVersion = DocFactory.AppVersion;
  captureViewState();
  std::optional<BusyCursor> busy(std::in_place);
  if (auto s = Save(path, doc.get()); !s) {
    busy.reset();
    prompts.Warning(Window, "Save Failed", QString::fromStdString(s.error().text()));
    return Fail(s.error());
  }
  CurrentPath = path;
  CurrentDocument = doc;
  addRecentFile(path);
  resetDirtyState();
  updateWindowTitle();
  return true;
}

bool MainWindow::maybePromptSave() {
  if (!Dirty || !Canvas || !Canvas->Diagram()) return true;
  const auto answer = prompts.Question(Window, "Unsaved Changes",
                                       "Save changes to the current diagram before closing?");
  if (answer == QMessageBox::Yes) {
    // Cancelling the save dialog cancels what was asked too: the changes stay on screen.
    auto saved = saveWithOutcome(false);
    return saved && *saved;
  }
  return answer == QMessageBox::No;
}

void MainWindow::handleClose(QCloseEvent* event) {
  if (!maybePromptSave()) {
    event->setAccepted(false);
    return;
  }
  closing = true;
  // Saved or discarded: the recovery copy has served its turn.
  if (AutoSaver) AutoSaver->DocumentClean();
  persistWindowState("close", true);
  event->accept();
}

Result<std::shared_ptr<ws::Device>> MainWindow::newDeviceFromTemplate(
    const std::string& templateID) {
  return RunNewDevice(Templates, Window, templateID);
}

void MainWindow::editDevice(const std::string& deviceID) {
  EditDevice(Window, Canvas.get(), Templates.get(), deviceID);
}

}  // namespace ws::ui
