#include "ui/window_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QScreen>
#include <cstdio>

#include "canvas/view.h"
#include "model/fs.h"
#include "model/time.h"
#include "ui/main_window.h"

namespace ws::ui {
namespace {

std::string rectText(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
         "x" + std::to_string(r.height());
}

const char* flag(bool b) { return b ? "true" : "false"; }

}  // namespace

std::string configFolder() {
  auto dir = UserConfigDir();
  return dir ? *dir + "/Wirescape" : "";
}

std::string iniPath() {
  const std::string folder = configFolder();
  return folder.empty() ? "" : folder + "/ui.ini";
}

std::unique_ptr<QSettings> qsettings() {
  const std::string path = iniPath();
  if (path.empty()) return std::make_unique<QSettings>("Wirescape", "Wirescape");
  (void)MakeDirAll(configFolder());
  return std::make_unique<QSettings>(QString::fromStdString(path), QSettings::IniFormat);
}

std::string windowStateLogPath() {
  const std::string folder = configFolder();
  if (folder.empty() || !MakeDirAll(folder)) return "";
  return folder + "/window-state.log";
}

void appendWindowStateLog(const std::string& message) {
  const std::string path = windowStateLogPath();
  if (path.empty()) return;
  // The log is for looking back at the last few runs; past its cap the older lines make way, one
  // generation kept, so that it never grows without bound.
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && info.st_size > kWindowStateLogCap)
    (void)std::rename(path.c_str(), (path + ".1").c_str());
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  Time now = Time::NowLocal();
  now.nanos = 0;  // whole seconds
  const std::string line = now.FormatRFC3339() + " " + message + "\n";
  (void)!write(fd, line.data(), line.size());
  close(fd);
}

bool rectIntersectsScreen(int x, int y, int w, int h, const QRect& s) {
  if (w <= 0 || h <= 0 || s.width() <= 0 || s.height() <= 0) return false;
  return s.x() < x + w && x < s.x() + s.width() && s.y() < y + h && y < s.y() + s.height();
}

QRect clampToScreens(const QRect& window, const QList<QRect>& screens) {
  if (screens.isEmpty() || window.width() <= 0 || window.height() <= 0) return window;
  for (const QRect& screen : screens) {
    if (rectIntersectsScreen(window.x(), window.y(), window.width(), window.height(), screen)) {
      return window;
    }
  }
  const QRect& first = screens.front();
  if (first.width() <= 0 || first.height() <= 0) return window;
  const int w = std::min(window.width(), first.width());
  const int h = std::min(window.height(), first.height());
  return QRect(first.x() + (first.width() - w) / 2, first.y() + (first.height() - h) / 2, w, h);
}

QRect clampWindowGeometry(int x, int y, int width, int height) {
  QList<QScreen*> screens = QGuiApplication::screens();
  if (screens.isEmpty() && QGuiApplication::primaryScreen()) {
    screens.append(QGuiApplication::primaryScreen());
  }
  QList<QRect> rects;
  for (QScreen* screen : screens) rects.append(screen->geometry());
  return clampToScreens(QRect(x, y, width, height), rects);
}

void MainWindow::setupWindowGeometrySaver() {
  if (!Window) return;
  stateSaveTimer = new QTimer(Window);
  stateSaveTimer->setSingleShot(true);
  QObject::connect(stateSaveTimer, &QTimer::timeout, Window, [this] { saveWindowState(); });
  Window->OnGeometryChanged = [this] { onWindowGeometryEvent(); };
}

void MainWindow::onWindowGeometryEvent() {
  if (restoringWindowState || !stateSaveTimer) return;
  if (stateSaveTimer->isActive()) stateSaveTimer->stop();
  stateSaveTimer->start(600);
}

void MainWindow::saveWindowState() { persistWindowState("auto", false); }

void MainWindow::persistWindowState(const std::string& tag, bool withRecentFiles) {
  if (!Window) return;
  if (const std::string path = iniPath(); !path.empty()) {
    appendWindowStateLog("persist ini save path=" + path + " tag=" + tag);
  }
  const bool legend = LegendDock && LegendDock->isVisible();
  const bool inspector = InspectorDock && InspectorDock->isVisible();
  {
    auto s = qsettings();
    s->setValue("ui/mainwindow_state", Window->saveState());
    s->setValue("ui/mainwindow_geometry", Window->saveGeometry());
    s->setValue("ui/mainwindow_pos_x", Window->pos().x());
    s->setValue("ui/mainwindow_pos_y", Window->pos().y());
    s->setValue("ui/mainwindow_width", Window->size().width());
    s->setValue("ui/mainwindow_height", Window->size().height());
    s->setValue("ui/legend_visible", legend);
    s->setValue("ui/inspector_visible", inspector);
    s->sync();
  }
  appendWindowStateLog(std::string("persist dock visibility legend=") + flag(legend) +
                       " inspector=" + flag(inspector));
  if (withRecentFiles) saveRecentFiles();
  appendWindowStateLog("save[" + tag + "]: pos=" + std::to_string(Window->pos().x()) + "," +
                       std::to_string(Window->pos().y()) +
                       " size=" + std::to_string(Window->size().width()) + "x" +
                       std::to_string(Window->size().height()) +
                       " state=" + std::to_string(static_cast<int>(Window->windowState())));
}

void MainWindow::restoreWindowState() {
  if (!Window) return;
  if (const std::string path = iniPath(); !path.empty()) {
    appendWindowStateLog("restore ini load path=" + path);
  }
  auto s = qsettings();
  const QByteArray state = s->value("ui/mainwindow_state").toByteArray();
  if (!state.isEmpty()) {
    Window->restoreState(state);
    appendWindowStateLog("restore window state blob=" + std::to_string(state.size()) + " bytes");
  } else {
    appendWindowStateLog("restore window state blob empty");
  }
  const QByteArray geometry = s->value("ui/mainwindow_geometry").toByteArray();
  if (!geometry.isEmpty()) {
    Window->restoreGeometry(geometry);
    appendWindowStateLog("restore geometry blob=" + std::to_string(geometry.size()) + " bytes");
    applyClampedWidgetGeometry();
  } else {
    appendWindowStateLog("restore geometry blob empty");
    const int x = s->value("ui/mainwindow_pos_x").toInt();
    const int y = s->value("ui/mainwindow_pos_y").toInt();
    const int w = s->value("ui/mainwindow_width").toInt();
    const int h = s->value("ui/mainwindow_height").toInt();
    if (w > 0 && h > 0) {
      applyManualGeometry(x, y, w, h);
    } else {
      appendWindowStateLog("restore geometry coordinates missing");
    }
  }
  applySavedDockVisibility(*s);
}

void MainWindow::applyClampedWidgetGeometry() {
  const QRect g = Window->geometry();
  if (g.width() <= 0 || g.height() <= 0) {
    appendWindowStateLog("restore geometry skipped invalid size " + std::to_string(g.width()) +
                         "x" + std::to_string(g.height()));
    return;
  }
  const QRect clamped = clampWindowGeometry(g.x(), g.y(), g.width(), g.height());
  if (clamped == g) {
    appendWindowStateLog("restore geometry applied " + rectText(g));
    return;
  }
  appendWindowStateLog("restore geometry clamped from " + rectText(g) + " to " + rectText(clamped));
  Window->setGeometry(clamped);
}

void MainWindow::applyManualGeometry(int x, int y, int width, int height) {
  const QRect asked(x, y, width, height);
  const QRect clamped = clampWindowGeometry(x, y, width, height);
  if (clamped != asked) {
    appendWindowStateLog("restore manual geometry clamped from " + rectText(asked) + " to " +
                         rectText(clamped));
  }
  Window->setGeometry(clamped);
  appendWindowStateLog("restore manual geometry applied " + rectText(clamped));
}

void MainWindow::applySavedDockVisibility(QSettings& s) {
  restoringDockVisibility = true;
  const bool legend = s.value("ui/legend_visible", true).toBool();
  if (LegendDock) LegendDock->setVisible(legend);
  if (LegendToggle) LegendToggle->setChecked(legend);
  const bool inspector = s.value("ui/inspector_visible", true).toBool();
  const std::string line = std::string("restore dock visibility legend=") + flag(legend) +
                           " inspector=" + flag(inspector);
  appendWindowStateLog(line);
  if (InspectorDock) InspectorDock->setVisible(inspector);
  if (InspectorToggle) InspectorToggle->setChecked(inspector);
  restoringDockVisibility = false;
  appendWindowStateLog(line);
}

bool MainWindow::legendVisible() { return qsettings()->value("ui/legend_visible", true).toBool(); }

bool MainWindow::inspectorVisible() {
  return qsettings()->value("ui/inspector_visible", true).toBool();
}

}  // namespace ws::ui
