#include "ui/recent_files.h"

#include <QMenu>
#include <QStringList>
#include <set>

#include "model/path.h"
#include "ui/window_state.h"

namespace ws::ui {
namespace {

constexpr size_t kMaxRecentFiles = 10;

// A trailing slash is dropped (but the root stays "/"); the file system is not consulted.
std::string normalise(const std::string& path) { return CleanPath(path); }

}  // namespace

RecentFiles::RecentFiles(QMenu* menu) : QObject(menu), menu_(menu) {
  for (const QString& entry : qsettings()->value("ui/recent_files").toStringList()) {
    files_.push_back(entry.toStdString());
  }
  clean();
  showInMenu();
}

void RecentFiles::clean() {
  std::vector<std::string> cleaned;
  std::set<std::string> seen;
  for (const std::string& entry : files_) {
    if (entry.empty()) continue;
    std::string path = normalise(entry);
    if (!seen.insert(path).second) continue;
    cleaned.push_back(std::move(path));
    if (cleaned.size() == kMaxRecentFiles) break;
  }
  files_ = std::move(cleaned);
}

void RecentFiles::Add(const std::string& path) {
  if (path.empty()) return;
  std::vector<std::string> list{normalise(path)};
  for (const std::string& entry : files_) {
    if (list.size() == kMaxRecentFiles) break;
    if (!entry.empty() && entry != list.front()) list.push_back(entry);
  }
  files_ = std::move(list);
  Save();
  showInMenu();
}

void RecentFiles::Save() const {
  QStringList list;
  for (const std::string& entry : files_) list.append(QString::fromStdString(entry));
  auto s = qsettings();
  s->setValue("ui/recent_files", list);
  s->sync();
}

void RecentFiles::showInMenu() {
  if (!menu_) return;
  menu_->clear();
  if (files_.empty()) {
    menu_->addAction("(No Recent Files)")->setEnabled(false);
    return;
  }
  for (const std::string& path : files_) {
    // File names read literally: an "&" in one is not a keyboard mnemonic.
    QString name = QString::fromStdString(PathBase(path));
    QAction* action = menu_->addAction(name.replace('&', QStringLiteral("&&")));
    connect(action, &QAction::triggered, this, [this, path] { emit openRequested(path); });
  }
}

}  // namespace ws::ui
