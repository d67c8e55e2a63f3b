#include "app/app.h"

#include <sys/stat.h>

#include <QMainWindow>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "model/path.h"

namespace ws {
namespace {

std::string errnoText(int err) {
  std::string text = std::strerror(err);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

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

Status MakeDirAll(const std::string& dir) {
  struct stat st {};
  if (stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return Fail("mkdir " + dir + ": " + errnoText(ENOTDIR));
  }
  const std::string parent = PathDir(dir);
  if (parent != dir && parent != "." && parent != "/") {
    if (auto s = MakeDirAll(parent); !s) return s;
  }
  if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
    return Fail("mkdir " + dir + ": " + errnoText(errno));
  }
  return {};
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
