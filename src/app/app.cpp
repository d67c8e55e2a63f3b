#include "app/app.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "model/fs.h"
#include "model/path.h"
#include "templates/store.h"
#include "ui/main_window.h"

namespace ws {
Result<std::string> PrepareConfigDir() {
  auto base = UserConfigDir();
  if (!base) return base;
  const std::string dir = CleanPath(*base + "/" + kAppName);
  if (auto s = MakeDirAll(dir); !s) return Fail(s.error());
  return dir;
}

Result<std::unique_ptr<ui::MainWindow>> Run() {
  auto dir = PrepareConfigDir();
  if (!dir) return Fail(dir.error());
  auto store = templates::OpenSQLite(*dir + "/templates.db");
  if (!store) return Fail(store.error());
  if (auto s = (*store)->EnsureDefaults(); !s) return Fail(s.error());
  return ui::NewMainWindow(*store, kAppVersion);
}

}  // namespace ws
