#pragma once

// The program's one window: the canvas view in the middle, the template dock on the left, the
// inspector and legend on the right, menus, toolbar and status bar around them, and the life of
// the open document (new, open, save, save as, close).

#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "doc/document.h"
#include "export/render.h"
#include "model/diagram.h"
#include "model/error.h"
#include "templates/store.h"
#include "ui/autosave.h"

class QGraphicsItem;
class QGraphicsScene;

namespace ws::ui {

class FindBar;
class TemplateDock;

// The toolkit window; the record below decides what closing and moving it do.
class WindowFrame : public QMainWindow {
 public:
  using QMainWindow::QMainWindow;
  std::function<void(QCloseEvent*)> OnClose;
  std::function<void()> OnGeometryChanged;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
};

// The modal questions the window asks. They default to the toolkit's dialogs; tests answer them.
struct Prompts {
  std::function<QString(QWidget*, const QString& caption, const QString& filter)> OpenFile;
  // Several files at once; none set means the toolkit's dialog.
  std::function<QStringList(QWidget*, const QString& caption, const QString& filter)> OpenFiles;
  std::function<QString(QWidget*, const QString& caption, const QString& filter)> SaveFile;
  std::function<QString(QWidget*, const QString& caption)> OpenFolder;
  std::function<QMessageBox::StandardButton(QWidget*, const QString& title, const QString& text)>
      Question;
  std::function<void(QWidget*, const QString& title, const QString& text)> Warning;
  // A yes-or-no question; true for yes.
  std::function<bool(QWidget*, const QString& title, const QString& text)> Confirm;
  // A message with only an OK button.
  std::function<void(QWidget*, const QString& title, const QString& text)> Inform;
  // "Recover Unsaved Work" at start, about the copies left by runs that ended without saving.
  std::function<RecoveryDecision(QWidget*, const std::vector<RecoveryEntry>&)> Recovery;
};
Prompts DefaultPrompts();

// While alive, the application shows the busy cursor: opening or saving a large document takes
// a moment the user should see.
class BusyCursor {
 public:
  BusyCursor();
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// The file a save-type dialog's answer stands for: `extension` (".topox") is appended when the
// last path element has no dot.
std::string withDefaultExtension(const std::string& path, const std::string& extension);

class MainWindow {
 public:
  MainWindow() = default;
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  WindowFrame* Window = nullptr;
  std::unique_ptr<canvas::Canvas> Canvas;
  std::shared_ptr<templates::Store> Templates;
  Factory DocFactory;
  std::unique_ptr<ui::TemplateDock> TemplateDock;
  QDockWidget* InspectorDock = nullptr;
  QDockWidget* LegendDock = nullptr;
  QLabel* StatusTool = nullptr;
  QLabel* StatusZoom = nullptr;
  std::string CurrentPath;
  // The document on screen as it was opened or last saved: what a save writes back besides the
  // diagram (its assets, templates and creation time). None for a diagram never saved.
  std::shared_ptr<ws::Document> CurrentDocument;
  QToolBar* Toolbar = nullptr;
  QAction* UndoAction = nullptr;
  QAction* RedoAction = nullptr;
  QAction* LegendToggle = nullptr;
  QAction* InspectorToggle = nullptr;
  QAction* EditModeAction = nullptr;
  QAction* AddGroupAction = nullptr;  // on the toolbar and in the Diagram menu
  QAction* TextToolAction = nullptr;  // on the toolbar and in the View menu
  bool Dirty = false;
  Time LastSavedAt;
  QMenu* RecentMenu = nullptr;
  std::vector<std::string> RecentFiles;
  QTimer* stateSaveTimer = nullptr;
  bool restoringWindowState = false;
  bool restoringDockVisibility = false;
  bool closing = false;
  bool savedLegendVisible = true;
  bool savedInspectorVisible = true;
  Prompts prompts = DefaultPrompts();
  QAction* ShowGridToggle = nullptr;
  QAction* SnapToGridToggle = nullptr;
  FindBar* Finder = nullptr;  // made on first use, on the canvas view
  // The document on screen came from a recovery copy and has not been saved since.
  bool Recovered = false;
  std::unique_ptr<Autosave> AutoSaver;  // none when the window is torn down

  // Canvas binding and dirty tracking.
  void setCanvas(std::unique_ptr<canvas::Canvas> canvas);
  void connectCanvas();
  void bindSceneDirtyTracking();
  // Every stamp of the diagram: the title's mark, the recovery copy and a search follow it.
  void onDiagramChanged();
  void loadDiagramData(std::shared_ptr<ws::Diagram> diagram);
  void resetDirtyState();
  void updateWindowTitle();
  void captureViewState();
  void applyPalette();

  // Document lifecycle.
  Status newDiagram();
  Status openDocument();
  Status openDocumentPath(const std::string& path);
  Status saveDocument(bool saveAs);
  bool maybePromptSave();
  void handleClose(QCloseEvent* event);

  // Menus, toolbar, status bar and tools.
  Status setupMenus();
  void setupToolbar();
  void setupStatusBar();
  void setTool(int tool);
  void zoomBy(double factor);
  void fitScene();
  void updateZoomLabel();
  void exportPNG();
  void exportPDF();
  // "Export Drawing": asks for the options (the dialog, unless `ask` answers for it), then the
  // file, and writes the drawing cropped to its items.
  using DrawingOptionsPrompt =
      std::function<std::optional<exporter::DrawingOptions>(bool hasSelection)>;
  void exportDrawing(const DrawingOptionsPrompt& ask = {});
  void openStackingDialog();
  void openProjectSettings();
  void openPortChannelDialog();
  void openTemplateEditor();
  void importTemplates();
  void importTemplateFolder();
  void exportTemplates();
  void importNetBoxDeviceTypes();
  void importNetBoxDeviceTypeFolder();

  // Everyday editing: selection, copies, find, grid, quit and about.
  void quit();
  void showAbout();
  void selectAll();
  void duplicateSelection();
  void copySelection();
  void pasteClipboard();
  void openFindBar();
  void setShowGrid(bool shown);
  void setSnapToGrid(bool snap);
  void syncGridToggles();

  // Docks and the inspector.
  Status setupDocks();
  void bindSelectionTracking();
  void updateInspectorFromSelection();
  QList<QGraphicsItem*> enforceSingleSelection(QList<QGraphicsItem*> items);
  void showDeviceInspector(const std::string& deviceID);
  void showLinkInspector(const std::string& linkID);
  void showGroupInspector(const std::string& groupID);
  void showTextInspector(const std::string& textID);
  void updateDeviceHostname(const std::string& deviceID, const QString& text);
  void updateDeviceIP(const std::string& deviceID, const QString& text);
  void updateLinkLabel(const std::string& linkID, const QString& text);
  std::optional<templates::Template> templateByID(const std::string& templateID);
  std::string endpointLabel(const std::string& deviceID, const std::string& portID,
                            const std::optional<ws::StackEndpoint>& stack) const;
  std::string linkEndpointsLabel(const ws::Link& link) const;
  void refreshLegend();

  // Devices from templates and their dialogs.
  Result<std::shared_ptr<ws::Device>> newDeviceFromTemplate(const std::string& templateID);
  void editDevice(const std::string& deviceID);

  // Recent files.
  void loadRecentFiles();
  void cleanRecentFiles();
  void addRecentFile(const std::string& path);
  void saveRecentFiles();
  void updateRecentMenu();

  // Window state.
  void setupWindowGeometrySaver();
  void onWindowGeometryEvent();
  void saveWindowState();
  void restoreWindowState();
  void persistWindowState(const std::string& tag, bool withRecentFiles);
  bool legendVisible();
  bool inspectorVisible();
  void applyClampedWidgetGeometry();
  void applyManualGeometry(int x, int y, int width, int height);
  void applySavedDockVisibility(QSettings& settings);

 private:
  // True when saved, false when the file dialog was cancelled.
  Result<bool> saveWithOutcome(bool saveAs);
  // Runs a save dialog and answers the file to write, extension added; none when the user
  // cancelled or declined to replace an existing file the dialog could not ask about.
  std::optional<std::string> askSaveTarget(const QString& caption, const QString& filter,
                                           const std::string& extension);
  // Draws the canvas into a file in paper colours, restoring the screen colours before return.
  Status exportScene(const std::function<Status(QGraphicsScene*)>& write);
  void showInspectorWidget(QWidget* widget);
  void onDockVisibility(bool legend, bool visible);
};

// Builds and shows the main window on a new diagram.
Result<std::unique_ptr<MainWindow>> NewMainWindow(std::shared_ptr<templates::Store> store,
                                                  const std::string& appVersion);

// "sw1" and "Gi1" give "sw1:Gi1"; either side may be empty.
std::string joinHostPort(const std::string& host, const std::string& port);
// Breaks an endpoints text at its first blank, unless that blank is at either end.
std::string wrapEndpointLabel(const std::string& text);

}  // namespace ws::ui
