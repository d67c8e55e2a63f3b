#pragma once

// The program's one window: the canvas view in the middle, the template dock on the left, the
// inspector and legend on the right, menus, toolbar and status bar around them, and the life of
// the open document (new, open, save, save as, close). Its parts keep their own state: the
// document and its file, the inspector, recent files, the window's layout, and recovery.

#include <QMainWindow>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "canvas/arrange.h"
#include "canvas/canvas.h"
#include "export/render.h"
#include "model/diagram.h"
#include "model/error.h"
#include "templates/store.h"
#include "ui/auto_layout.h"
#include "ui/autosave.h"
#include "ui/document_file.h"
#include "ui/inspector.h"
#include "ui/prompts.h"
#include "ui/recent_files.h"
#include "ui/window_state.h"

class QAction;
class QDockWidget;
class QGraphicsScene;
class QLabel;
class QMenu;
class QToolBar;

namespace ws::ui {

class FindBar;
class NeighbourImportDialog;
class TemplateDock;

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

// The window's checkable and shared actions.
struct WindowActions {
  QAction* Undo = nullptr;
  QAction* Redo = nullptr;
  QAction* EditMode = nullptr;
  QAction* AddGroup = nullptr;  // on the toolbar and in the Diagram menu
  QAction* TextTool = nullptr;  // on the toolbar and in the View menu
  QAction* ShowGrid = nullptr;
  QAction* SnapToGrid = nullptr;
  QAction* LegendToggle = nullptr;
  QAction* InspectorToggle = nullptr;
};

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // The canvas the window keeps for life; every later diagram is loaded into it.
  canvas::Canvas* Canvas() const { return canvas_.get(); }
  const std::shared_ptr<templates::Store>& Templates() const { return templates_; }
  const DocumentFile& File() const { return file_; }
  ui::RecentFiles& Recent() const { return *recent_; }
  ui::Inspector& Inspector() const { return *inspector_; }
  ui::TemplateDock* TemplateList() const { return templateDock_.get(); }
  QDockWidget* InspectorDock() const;
  QDockWidget* LegendDock() const { return legendDock_; }
  const WindowActions& Actions() const { return actions_; }
  QToolBar* Toolbar() const { return toolbar_; }
  QLabel* StatusTool() const { return statusTool_; }
  QLabel* StatusZoom() const { return statusZoom_; }
  // None when autosave is torn down.
  Autosave* AutoSaver() const { return autosave_.get(); }
  // Made on first use, on the canvas view.
  FindBar* Finder() const { return finder_; }
  WindowStateKeeper& WindowState() const { return *windowState_; }
  // The questions the window asks; tests answer them.
  ui::Prompts& prompts() { return prompts_; }

  // The document's life.
  Status newDiagram();
  Status openDocument();
  Status openDocumentPath(const std::string& path);
  Status saveDocument(bool saveAs);
  // Shows a diagram as the document on screen, unchanged, with an empty history.
  void loadDiagramData(std::shared_ptr<ws::Diagram> diagram);
  // Looks for copies left by runs that no longer run and asks the user about them; runs once at
  // start, after the window is shown.
  void offerRecovery();
  // Opens an entry as the document on screen: marked changed, saved to its original path (or
  // untitled), titled "(recovered)" until saved.
  Status recoverEntry(const RecoveryEntry& entry);

  // Tools, zoom and exports.
  void setTool(int tool);
  void zoomBy(double factor);
  void fitScene();
  void exportPNG();
  void exportPDF();
  // "Export Drawing": asks for the options (the dialog, unless `ask` answers for it), then the
  // file, and writes the drawing cropped to its items.
  using DrawingOptionsPrompt =
      std::function<std::optional<exporter::DrawingOptions>(bool hasSelection)>;
  void exportDrawing(const DrawingOptionsPrompt& ask = {});

  // Templates.
  void importTemplates();
  void importTemplateFolder();
  void exportTemplates();
  void importNetBoxDeviceTypes();
  void importNetBoxDeviceTypeFolder();

  // Neighbour tables into the diagram, as one step. `confirm` stands in for running the file
  // dialog's table modally (tests); it answers whether to import.
  void importNeighbours(const std::function<bool(NeighbourImportDialog&)>& confirm = {});

  // Lays out the selected devices and stacks (two or more), else the whole diagram, as one
  // "Auto Layout" step. A layout still running after `quiet` shows a progress dialog.
  void autoLayout(layout::Style style,
                  std::chrono::milliseconds quiet = std::chrono::milliseconds(500));

  // Closing asks about unsaved changes and may be refused.
  void quit();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend Result<std::unique_ptr<MainWindow>> NewMainWindow(std::shared_ptr<templates::Store>,
                                                           const std::string&);
  MainWindow(std::shared_ptr<templates::Store> store, const std::string& appVersion);

  void connectCanvas();
  // The canvas's context-menu entries that run the window's commands.
  void connectCanvasMenus();
  void editLinkLabel(const std::string& linkID);
  // Each toolbar button names its key in its tooltip, as its menu twin shows it.
  void showShortcutsInToolTips();
  // Every stamp of the diagram: the title's mark, the recovery copy and a search follow it.
  void onDiagramChanged();
  // The diagram came to differ from its file, or was undone back to it.
  void onModifiedChanged(bool modified);
  void resetDirtyState();
  void updateWindowTitle();
  void applyPalette();
  // True when the document may be replaced: saved, or its changes discarded.
  bool maybePromptSave();
  // True when saved, false when the file dialog was cancelled.
  Result<bool> saveWithOutcome(bool saveAs);
  // The file dialogs start in dialogFolder, and the folder each ends in is remembered.
  std::string dialogFolder() const;
  QString askOpenFile(const QString& caption, const QString& filter);
  QStringList askOpenFiles(const QString& caption, const QString& filter);
  QString askFolder(const QString& caption);
  // Runs a save dialog, offering the document's name with `extension` unless told not to, and
  // answers the file to write, extension added; none when the user cancelled or declined to
  // replace an existing file the dialog could not ask about.
  std::optional<std::string> askSaveTarget(const QString& caption, const QString& filter,
                                           const std::string& extension, bool offerName = true);
  // Draws the canvas into a file in paper colours, restoring the screen colours before return.
  Status exportScene(const std::function<Status(QGraphicsScene*)>& write);

  Status setupMenus();
  void setupToolbar();
  void setupStatusBar();
  Status setupDocks();
  void updateZoomLabel();
  void refreshLegend();
  void syncGridToggles();
  void setShowGrid(bool shown);
  void setSnapToGrid(bool snap);
  // The Arrange menu's align and distribute actions, enabled while enough is selected for them.
  void setupArrangeActions();
  void updateArrangeActions();

  void showAbout();
  void selectAll();
  void duplicateSelection();
  void copySelection();
  void pasteClipboard();
  void openFindBar();
  void openStackingDialog();
  void openProjectSettings();
  void openPortChannelDialog();
  void openTemplateEditor();
  void editDevice(const std::string& deviceID);

  std::shared_ptr<templates::Store> templates_;
  DocumentFile file_;
  ui::Prompts prompts_ = DefaultPrompts();
  std::unique_ptr<canvas::Canvas> canvas_;
  std::unique_ptr<ui::TemplateDock> templateDock_;
  ui::Inspector* inspector_ = nullptr;  // owned by the window
  QDockWidget* legendDock_ = nullptr;
  ui::RecentFiles* recent_ = nullptr;         // owned by its menu
  WindowStateKeeper* windowState_ = nullptr;  // owned by the window
  WindowActions actions_;
  QToolBar* toolbar_ = nullptr;
  QMenu* arrangeMenu_ = nullptr;  // owned by the menu bar
  std::vector<std::pair<QAction*, canvas::Arrangement>> arrangeActions_;
  QLabel* statusTool_ = nullptr;
  QLabel* statusZoom_ = nullptr;
  FindBar* finder_ = nullptr;
  std::unique_ptr<Autosave> autosave_;
  std::unique_ptr<LayoutJob> layoutJob_;  // the last layout, joined before the next one
};

// Builds and shows the main window on a new diagram.
Result<std::unique_ptr<MainWindow>> NewMainWindow(std::shared_ptr<templates::Store> store,
                                                  const std::string& appVersion);

}  // namespace ws::ui
