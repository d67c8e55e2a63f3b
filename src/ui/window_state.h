#pragma once

// Where the window keeps its layout between runs, and the pure geometry rules that bring a
// restored window back onto a screen.

#include <QList>
#include <QObject>
#include <QRect>
#include <QSettings>
#include <QTimer>
#include <memory>
#include <string>

class QAction;
class QDockWidget;
class QMainWindow;

namespace ws::ui {

class RecentFiles;

// The per-user folder, "<config>/Wirescape"; empty when there is no home.
std::string configFolder();
// The settings file "ui.ini" in the per-user folder; empty when there is no home.
std::string iniPath();
// A new settings object on "ui.ini", or the platform's own settings without a home.
std::unique_ptr<QSettings> qsettings();
std::string windowStateLogPath();
// Past this size the log is moved to "window-state.log.1" and a new one begins.
inline constexpr long long kWindowStateLogCap = 1 << 20;
// Appends "<local RFC 3339 time> <message>" to "window-state.log"; failures are ignored.
void appendWindowStateLog(const std::string& message);

// Edges that only touch do not intersect.
bool rectIntersectsScreen(int x, int y, int w, int h, const QRect& screen);
// A rectangle off every screen is centred on the first one and shrunk to fit it.
QRect clampWindowGeometry(int x, int y, int width, int height);
// The same rule for the given screen rectangles.
QRect clampToScreens(const QRect& window, const QList<QRect>& screens);

// Keeps the window's place, size, layout and docks in "ui.ini": a moment after the window moves
// or is resized, when a dock is shown or hidden, and when the window closes; and brings them back
// once at start. Every save and restore leaves lines in "window-state.log".
class WindowStateKeeper : public QObject {
  Q_OBJECT

 public:
  struct Docks {
    QDockWidget* Legend = nullptr;
    QDockWidget* Inspector = nullptr;
    QAction* LegendToggle = nullptr;
    QAction* InspectorToggle = nullptr;
  };
  // Saves nothing until Restore has run: the docks appear and vanish while the window is first
  // shown, and saving then would overwrite the layout of the last run.
  WindowStateKeeper(QMainWindow* window, Docks docks, const RecentFiles* recent);

  void Restore();
  // The window moved or was resized: a save is due after a pause.
  void GeometryChanged();
  void Persist(const std::string& tag, bool withRecentFiles);
  // The window closes: the last save, recent files included; docks hidden from now on stay.
  void Close();
  // Whether a save after a move or resize is waiting.
  bool SaveScheduled() const { return timer_.isActive(); }

  // The dock visibility kept from the last run; shown when none was kept.
  static bool LegendVisible();
  static bool InspectorVisible();

 private:
  void onDockVisibility(bool legend, bool visible);
  void applyClampedWidgetGeometry();
  void applyManualGeometry(int x, int y, int width, int height);
  void applySavedDockVisibility(QSettings& settings);

  QMainWindow* window_;
  Docks docks_;
  const RecentFiles* recent_;
  QTimer timer_;
  bool restoring_ = true;
  bool restoringDocks_ = false;
  bool closing_ = false;
};

}  // namespace ws::ui
