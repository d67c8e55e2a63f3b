// The "Recent Files" submenu: newest first, ten at most, paths cleaned lexically.

#include <QStringList>
#include <set>

#include "model/path.h"
#include "ui/main_window.h"
#include "ui/window_state.h"

namespace ws::ui {
namespace {

constexpr size_t kMaxRecentFiles = 10;

// A trailing slash is dropped (but the root stays "/"); the file system is not consulted.
std::string normalise(const std::string& path) { return CleanPath(path); }

}  // namespace

void MainWindow::loadRecentFiles() {
  RecentFiles.clear();
  for (const QString& entry : qsettings()->value("ui/recent_files").toStringList()) {
    RecentFiles.push_back(entry.toStdString());
  }
  cleanRecentFiles();
}

void MainWindow::cleanRecentFiles() {
  std::vector<std::string> cleaned;
  std::set<std::string> seen;
  for (const std::string& entry : RecentFiles) {
    if (entry.empty()) continue;
    std::string path = normalise(entry);
    if (!seen.insert(path).second) continue;
    cleaned.push_back(std::move(path));
    if (cleaned.size() == kMaxRecentFiles) break;
  }
  RecentFiles = std::move(cleaned);
}

void MainWindow::addRecentFile(const std::string& path) {
  if (path.empty()) return;
  std::vector<std::string> list{normalise(path)};
  for (const std::string& entry : RecentFiles) {
    if (list.size() == kMaxRecentFiles) break;
    if (!entry.empty() && entry != list.front()) list.push_back(entry);
  }
  RecentFiles = std::move(list);
  saveRecentFiles();
  updateRecentMenu();
}

void MainWindow::saveRecentFiles() {
  QStringList list;
  for (const std::string& entry : RecentFiles) list.append(QString::fromStdString(entry));
  auto s = qsettings();
  s->setValue("ui/recent_files", list);
  s->sync();
}

void MainWindow::updateRecentMenu() {
  if (!RecentMenu) return;
  RecentMenu->clear();
  if (RecentFiles.empty()) {
    RecentMenu->addAction("(No Recent Files)")->setEnabled(false);
    return;
  }
  for (const std::string& path : RecentFiles) {
    // File names read literally: an "&" in one is not a keyboard mnemonic.
    QString name = QString::fromStdString(PathBase(path));
    QAction* action = RecentMenu->addAction(name.replace('&', QStringLiteral("&&")));
    QObject::connect(action, &QAction::triggered, Window, [this, path] {
      // Opening a recent file replaces the document, so unsaved changes are asked about first.
      if (maybePromptSave()) (void)openDocumentPath(path);
    });
  }
}

}  // namespace ws::ui
