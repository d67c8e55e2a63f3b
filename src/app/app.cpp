#include "app/app.h"

#include <QMainWindow>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "model/fs.h"
#include "model/path.h"
#include "templates/store.h"

namespace ws {
namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

Result<std::string> UserConfigDir() {
#ifdef __APPLE__
  const std::string home = env("HOME");
  if (home.empty()) return Fail("$HOME is not defined");
  return home + "/Library/Application Support";
#else
  std::string dir = env("XDG_CONFIG_HOME");
  if (dir.empty()) {
    const std::string home = env("HOME");
    if (home.empty()) return Fail("neither $XDG_CONFIG_HOME nor $HOME are defined");
    return home + "/.config";
  }
  if (dir.front() != '/') return Fail("path in $XDG_CONFIG_HOME is relative");
  return dir;
#endif
}

Result<std::string> PrepareConfigDir() {
  auto base = UserConfigDir();
  if (!base) return base;
  const std::string dir = CleanPath(*base + "/" + kAppName);
  if (auto s = MakeDirAll(dir); !s) return Fail(s.error());
  return dir;
}

Status Run() {
  auto dir = PrepareConfigDir();
  if (!dir) return Fail(dir.error());
  auto store = templates::OpenSQLite(*dir + "/templates.db");
  if (!store) return Fail(store.error());
  if (auto s = (*store)->EnsureDefaults(); !s) return s;
  // The store stays open until the process ends.
  static std::shared_ptr<templates::Store> openStore;
  openStore = *store;

  // The editor window arrives with the main window; until then an empty frame shows that the
  // program started.
  auto* window = new QMainWindow();
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(kAppName);
  window->resize(1280, 800);
  window->show();
  return {};
}

}  // namespace ws
