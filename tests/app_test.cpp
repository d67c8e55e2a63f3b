#include "app/app.h"
#include "ui/main_window.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <QApplication>
#include <QMainWindow>
#include <QProcess>
#include <filesystem>

#include "templates/store.h"
#include "test_support.h"

namespace ws {
namespace {

using test::TempDir;
using test::WriteFile;

// Points HOME and XDG_CONFIG_HOME where a test wants them, and puts them back afterwards.
class EnvGuard {
 public:
  EnvGuard() : home_(get("HOME")), xdg_(get("XDG_CONFIG_HOME")) {}
  ~EnvGuard() {
    put("HOME", home_);
    put("XDG_CONFIG_HOME", xdg_);
  }
  static void put(const char* name, const std::optional<std::string>& v) {
    if (v) {
      setenv(name, v->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }

 private:
  static std::optional<std::string> get(const char* name) {
    const char* v = getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  }
  std::optional<std::string> home_, xdg_;
};

TEST(UserConfigDir, FollowsXdgThenHome) {
  EnvGuard guard;
  struct Case {
    std::optional<std::string> xdg, home;
    std::string want;
    bool ok;
  };
  const Case cases[] = {
      {"/x/cfg", "/home/u", "/x/cfg", true},
      {std::nullopt, "/home/u", "/home/u/.config", true},
      {"", "/home/u", "/home/u/.config", true},
      {"rel/cfg", "/home/u", "path in $XDG_CONFIG_HOME is relative", false},
      {std::nullopt, std::nullopt, "neither $XDG_CONFIG_HOME nor $HOME are defined", false},
  };
  for (const Case& c : cases) {
    EnvGuard::put("XDG_CONFIG_HOME", c.xdg);
    EnvGuard::put("HOME", c.home);
    auto dir = UserConfigDir();
    ASSERT_EQ(dir.has_value(), c.ok) << c.want;
    EXPECT_EQ(c.ok ? *dir : dir.error().text(), c.want);
  }
}

TEST(PrepareConfigDir, CreatesTheFolderWithParentsAndAcceptsAnExistingOne) {
  EnvGuard guard;
  TempDir tmp;
  setenv("XDG_CONFIG_HOME", (tmp.path() + "/a/b").c_str(), 1);
  auto dir = PrepareConfigDir();
  ASSERT_TRUE(dir) << dir.error().text();
  EXPECT_EQ(*dir, tmp.path() + "/a/b/Wirescape");
  EXPECT_TRUE(std::filesystem::is_directory(*dir));
  const auto perms = std::filesystem::status(*dir).permissions();
  EXPECT_EQ(perms & std::filesystem::perms::owner_all, std::filesystem::perms::owner_all);
  EXPECT_TRUE(PrepareConfigDir());
}

TEST(PrepareConfigDir, FileInTheWayIsAnError) {
  EnvGuard guard;
  TempDir tmp;
  setenv("XDG_CONFIG_HOME", tmp.path().c_str(), 1);
  WriteFile(tmp.file("Wirescape"), "not a folder");
  auto dir = PrepareConfigDir();
  ASSERT_FALSE(dir);
  EXPECT_EQ(dir.error().text(), "mkdir " + tmp.path() + "/Wirescape: not a directory");
}

// The real program, started as a user would start it.
struct Started {
  int exitCode;
  QString stderrText;
  bool finished;
};

Started startProgram(const QProcessEnvironment& env, const QStringList& args = {}) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(WS_BINARY, args);
  const bool finished = p.waitForFinished(20000);
  if (!finished) p.kill();
  p.waitForFinished();
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardError()), finished};
}

TEST(Program, StartUpFailuresEndWithTheTextOnStandardError) {
  TempDir tmp;
  WriteFile(tmp.file("Wirescape"), "not a folder");
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("HOME", QString::fromStdString(tmp.path()));
  env.insert("XDG_CONFIG_HOME", QString::fromStdString(tmp.path()));
  Started s = startProgram(env);
  ASSERT_TRUE(s.finished);
  EXPECT_NE(s.exitCode, 0);
  EXPECT_TRUE(s.stderrText.contains(
      QString::fromStdString("mkdir " + tmp.path() + "/Wirescape: not a directory")))
      << s.stderrText.toStdString();

  env.remove("HOME");
  env.remove("XDG_CONFIG_HOME");
  s = startProgram(env, {"ignored.topox"});
  ASSERT_TRUE(s.finished);
  EXPECT_NE(s.exitCode, 0);
  EXPECT_TRUE(s.stderrText.contains("neither $XDG_CONFIG_HOME nor $HOME are defined"))
      << s.stderrText.toStdString();
}

size_t storedTemplates(const std::string& db) {
  auto store = templates::OpenSQLite(db);
  return store ? (*store)->List()->size() : 0;
}

TEST(Run, ShowsTheWindowAndSeedsTheTemplatesOnce) {
  EnvGuard guard;
  TempDir tmp;
  setenv("HOME", tmp.path().c_str(), 1);
  unsetenv("XDG_CONFIG_HOME");
  int argc = 1;
  char name[] = "app_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  const std::string db = tmp.path() + "/.config/Wirescape/templates.db";

  auto first = ws::Run();
  ASSERT_TRUE(first) << first.error().text();
  EXPECT_EQ(storedTemplates(db), 48u);
  QWidget* shown = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible()) shown = w;
  }
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->windowTitle(), "Wirescape - Untitled");

  // A second start seeds nothing: a user's change to a built-in template survives it.
  {
    auto store = templates::OpenSQLite(db);
    auto gs = (*store)->Get("gs350");
    gs->Model = "Changed";
    ASSERT_TRUE((*store)->Upsert(&*gs));
  }
  ASSERT_TRUE(ws::Run());
  EXPECT_EQ(storedTemplates(db), 48u);
  EXPECT_EQ((*templates::OpenSQLite(db))->Get("gs350")->Model, "Changed");
  {
    // Emptied by hand, as with a database tool.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, "DELETE FROM templates", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);
  }
  ASSERT_EQ(storedTemplates(db), 0u);
  ASSERT_TRUE(ws::Run());
  EXPECT_EQ(storedTemplates(db), 48u);
}

TEST(Program, FirstStartSeedsTheTemplateDatabase) {
  TempDir tmp;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("HOME", QString::fromStdString(tmp.path()));
  env.remove("XDG_CONFIG_HOME");
  const std::string db = tmp.path() + "/.config/Wirescape/templates.db";
  QProcess p;
  p.setProcessEnvironment(env);
  p.start(WS_BINARY);
  ASSERT_TRUE(p.waitForStarted());
  size_t count = 0;
  for (int i = 0; i < 300 && count < 48; ++i) {
    p.waitForFinished(100);  // the editor keeps running; this only paces the polling
    if (std::filesystem::exists(db)) count = storedTemplates(db);
  }
  EXPECT_EQ(p.state(), QProcess::Running) << p.readAllStandardError().toStdString();
  p.kill();
  p.waitForFinished();
  EXPECT_EQ(count, 48u);
}

TEST(Program, CorruptTemplateDatabaseStopsStartUpAndIsKept) {
  TempDir tmp;
  std::filesystem::create_directories(tmp.path() + "/Wirescape");
  const std::string db = tmp.path() + "/Wirescape/templates.db";
  WriteFile(db, std::string(2048, 'z'));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("XDG_CONFIG_HOME", QString::fromStdString(tmp.path()));
  Started s = startProgram(env);
  ASSERT_TRUE(s.finished);
  EXPECT_NE(s.exitCode, 0);
  EXPECT_TRUE(s.stderrText.contains(
      QString::fromStdString("templates: open " + db + ": file is not a database")))
      << s.stderrText.toStdString();
  EXPECT_EQ(test::ReadFile(db), std::string(2048, 'z'));
}

}  // namespace
}  // namespace ws
