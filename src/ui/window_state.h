#pragma once

// Where the window keeps its layout between runs, and the pure geometry rules that bring a
// restored window back onto a screen.

#include <QList>
#include <QRect>
#include <QSettings>
#include <memory>
#include <string>

namespace ws::ui {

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

}  // namespace ws::ui
