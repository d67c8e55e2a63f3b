// Window layout and recent files across runs: each "run" is a main window built and destroyed in
// the same temporary home.

#include "ui/window_state.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QKeySequence>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <filesystem>
#include <sstream>

#include "temp_home_window.h"
#include "test_support.h"
#include "ui/main_window.h"

namespace ws::ui {
namespace {

// The tests drive a real main window and then check what it leaves behind: the settings file, the
// log and the visible state of its docks and menu. startWindow builds a window that restores from
// the temporary home, so values to be restored are seeded through qsettings() before that call. A
// restart is played by closing one window, letting it go out of scope and starting another. The
// geometry functions are also tested directly with fixed screen rectangles, and the log's size cap
// is tested without a window.
class WindowStateTest : public test::TempHomeTest {
 protected:
  // The log's messages without their time stamps, which must be RFC 3339 with whole seconds.
  std::vector<std::string> logMessages() {
    std::istringstream in(test::ReadFile(home.path() + "/config/Wirescape/window-state.log"));
    // The pattern ends in a space, so the captured length covers stamp and separator:
    // "2024-01-02T03:04:05Z saved" loses 21 characters. Fractional seconds do not match.
    const QRegularExpression stamp(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d) )");
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
      const auto m = stamp.match(QString::fromStdString(line));
      // A line without a valid stamp fails the test but is still returned whole, because the
      // captured length is then 0.
      EXPECT_TRUE(m.hasMatch()) << line;
      out.push_back(line.substr(static_cast<size_t>(m.capturedLength())));
    }
    return out;
  }

  std::vector<std::string> recentMenuTexts(MainWindow& w) {
    std::vector<std::string> out;
    for (QAction* a : w.Recent().Menu()->actions()) out.push_back(a->text().toStdString());
    return out;
  }
};

TEST_F(WindowStateTest, FirstStartLogsTheRestoreAndKeepsTheDefaultSize) {
  auto w = startWindow();
  const std::string ini = home.path() + "/config/Wirescape/ui.ini";
  // The whole log is compared, so an extra, missing or reordered message at start-up fails here.
  EXPECT_EQ(logMessages(), (std::vector<std::string>{
                               "restore ini load path=" + ini,
                               "restore window state blob empty",
                               "restore geometry blob empty",
                               "restore geometry coordinates missing",
                               "restore dock visibility legend=true inspector=true",
                               "restore dock visibility legend=true inspector=true",
                           }));
  EXPECT_EQ(w->size(), QSize(1200, 800));
}

TEST_F(WindowStateTest, MovesWithinTheDebounceSaveOnceAsAuto) {
  auto w = startWindow();
  w->move(10, 10);
  w->move(20, 20);
  w->move(30, 30);
  // The timer needs the event loop to fire, so the save is still pending straight after the moves.
  EXPECT_TRUE(w->WindowState().SaveScheduled());
  // The debounce runs out; a busy machine may take longer than its 600 ms.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !w->WindowState().SaveScheduled(); }, 10000));
  int saves = 0;
  for (const std::string& m : logMessages()) {
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    if (m.rfind("save[", 0) == 0) {
      ++saves;
      // Saves with another reason are counted too, and fail here.
      EXPECT_EQ(m.rfind("save[auto]: pos=", 0), 0u) << m;
    }
  }
  EXPECT_EQ(saves, 1);
  // Compared with the window's own position rather than 30, so the check holds even if the
  // platform adjusts the move.
  EXPECT_EQ(qsettings()->value("ui/mainwindow_pos_x").toInt(), w->pos().x());
}

TEST(WindowGeometry, ClampingOntoScreens) {
  const QList<QRect> one{QRect(0, 0, 1920, 1080)};
  // A rectangle off every screen keeps its size and is centred: (1920 - 1200) / 2 = 360 and (1080
  // - 800) / 2 = 140.
  EXPECT_EQ(clampToScreens(QRect(5000, 5000, 1200, 800), one), QRect(360, 140, 1200, 800));
  // A size larger than the screen is cut down to it, which leaves 0,0 as the centred origin.
  EXPECT_EQ(clampToScreens(QRect(5000, 5000, 3000, 2000), one), QRect(0, 0, 1920, 1080));
  EXPECT_EQ(clampToScreens(QRect(100, 100, 1200, 800), one), QRect(100, 100, 1200, 800));
  // Touching the screen's edge is not overlapping it, so this one is centred as well.
  EXPECT_EQ(clampToScreens(QRect(1920, 0, 800, 600), one), QRect(560, 240, 800, 600));
  // Off the first screen but on the second: left alone.
  const QList<QRect> two{QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
  EXPECT_EQ(clampToScreens(QRect(2000, 100, 800, 600), two), QRect(2000, 100, 800, 600));
  // An empty rectangle comes back unchanged, although it lies off the screen.
  EXPECT_EQ(clampToScreens(QRect(5000, 5000, 0, 600), one), QRect(5000, 5000, 0, 600));

  struct Case {
    QRect r;
    bool hits;
  };
  // One shared column of pixels is enough to hit: x = 1919 does, x = 1920 does not.
  const Case cases[] = {
      {QRect(1920, 0, 100, 100), false},  // left edge on the screen's right edge
      {QRect(1919, 0, 100, 100), true},
      {QRect(-100, 0, 100, 100), false},  // right edge on the screen's left edge
      {QRect(0, 1080, 100, 100), false},
      {QRect(10, 10, 0, 100), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rectIntersectsScreen(c.r.x(), c.r.y(), c.r.width(), c.r.height(), one.front()),
              c.hits);
  }
  EXPECT_FALSE(rectIntersectsScreen(0, 0, 10, 10, QRect(0, 0, 0, 1080)));
}

TEST_F(WindowStateTest, ManualGeometryOffScreenIsClampedAtTheNextStart) {
  {
    // The values are written in a block of their own, which ends before the window starts and
    // reads them.
    auto s = qsettings();
    s->setValue("ui/mainwindow_pos_x", 90000);
    s->setValue("ui/mainwindow_pos_y", 90000);
    s->setValue("ui/mainwindow_width", 640);
    s->setValue("ui/mainwindow_height", 480);
  }
  auto w = startWindow();
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // The real screen's size depends on the platform, so the expected rectangle is computed;
  // ClampingOntoScreens checks the arithmetic with fixed numbers.
  const QRect want = clampToScreens(QRect(90000, 90000, 640, 480), {screen});
  EXPECT_EQ(w->geometry(), want);
  bool logged = false;
  for (const std::string& m : logMessages()) {
    logged |= m.rfind("restore manual geometry clamped from 90000,90000 640x480 to ", 0) == 0;
  }
  EXPECT_TRUE(logged);
}

TEST_F(WindowStateTest, HiddenInspectorStaysHiddenAfterARestart) {
  {
    auto w = startWindow();
    w->Actions().InspectorToggle->trigger();
    EXPECT_FALSE(w->InspectorDock()->isVisible());
    // The fallback is true, so a missing key fails this check instead of passing as hidden.
    EXPECT_FALSE(qsettings()->value("ui/inspector_visible", true).toBool());
    w->close();
  }
  auto w = startWindow();
  EXPECT_FALSE(w->InspectorDock()->isVisible());
  EXPECT_FALSE(w->Actions().InspectorToggle->isChecked());
  EXPECT_TRUE(w->LegendDock()->isVisible());
  bool closeSaved = false;
  // The second window is still open, so a close message can come only from the first run, whose
  // log lines must survive the restart.
  for (const std::string& m : logMessages()) closeSaved |= m.rfind("save[close]: ", 0) == 0;
  EXPECT_TRUE(closeSaved);
}

TEST_F(WindowStateTest, RecentFilesOrderLimitAndNormalisation) {
  {
    auto s = qsettings();
    // The first and third entries normalise to the same path and count once, the empty one is
    // dropped, and the last loses its trailing slash.
    s->setValue("ui/recent_files", QStringList{"/docs/b/../plan.topox", "", "/docs//plan.topox",
                                               "/docs/other.topox/"});
  }
  auto w = startWindow();
  EXPECT_EQ(w->Recent().Files(),
            (std::vector<std::string>{"/docs/plan.topox", "/docs/other.topox"}));

  // Two restored files and eleven new ones make thirteen; the cap of ten drops both restored files
  // and /f/0.topox.
  for (int i = 0; i < 11; ++i) w->Recent().Add("/f/" + std::to_string(i) + ".topox");
  ASSERT_EQ(w->Recent().Files().size(), 10u);
  EXPECT_EQ(w->Recent().Files().front(), "/f/10.topox");
  EXPECT_EQ(w->Recent().Files().back(), "/f/1.topox");
  w->Recent().Add("/f/8.topox");  // third: moves to the front, the others keep their order
  EXPECT_EQ(w->Recent().Files()[0], "/f/8.topox");
  EXPECT_EQ(w->Recent().Files()[1], "/f/10.topox");
  EXPECT_EQ(w->Recent().Files()[2], "/f/9.topox");
  EXPECT_EQ(w->Recent().Files()[3], "/f/7.topox");
  EXPECT_EQ(recentMenuTexts(*w).front(), "8.topox");
  // The list is in the settings already, while the window is still open.
  EXPECT_EQ(qsettings()->value("ui/recent_files").toStringList().front(), "/f/8.topox");
}

TEST_F(WindowStateTest, EmptyRecentMenuAndADeletedFile) {
  auto w = startWindow();
  // The placeholder is a disabled menu entry, so it must not be mistaken for a file.
  ASSERT_EQ(recentMenuTexts(*w), (std::vector<std::string>{"(No Recent Files)"}));
  EXPECT_FALSE(w->Recent().Menu()->actions().front()->isEnabled());

  w->Recent().Add(home.file("gone.topox"));
  w->Recent().Menu()->actions().front()->trigger();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].rfind("Open Failed: ", 0), 0u);
  // A failed open leaves the file in the list, and the placeholder is gone once there is an entry.
  EXPECT_EQ(recentMenuTexts(*w), (std::vector<std::string>{"gone.topox"}));
}

// A file name is shown as it is: "&" is a character of the name, not a keyboard mnemonic.
TEST_F(WindowStateTest, RecentFileNamesReadLiterally) {
  auto w = startWindow();
  w->Recent().Add("/docs/R&D.topox");
  const QString text = w->Recent().Menu()->actions().front()->text();
  EXPECT_TRUE(QKeySequence::mnemonic(text).isEmpty()) << text.toStdString();
  // Undoing the doubled ampersand, "R&&D.topox" to "R&D.topox", must give the file name back.
  EXPECT_EQ(QString(text).replace("&&", "&"), "R&D.topox");
}

// The log keeps one older generation past its cap and starts afresh.
TEST_F(WindowStateTest, TheLogMovesAsideWhenItPassesItsCap) {
  const std::string log = home.path() + "/config/Wirescape/window-state.log";
  // No window runs in this test, so the log's directory has to be made by hand.
  std::filesystem::create_directories(home.path() + "/config/Wirescape");
  test::WriteFile(log + ".1", "oldest\n");
  // One byte past the cap, so the next append must move the file aside.
  const std::string full(kWindowStateLogCap + 1, 'x');
  test::WriteFile(log, full);
  appendWindowStateLog("after the cap");
  // The full log has replaced the previous ".1" file, so "oldest" is gone.
  EXPECT_EQ(test::ReadFile(log + ".1"), full);
  EXPECT_EQ(logMessages(), std::vector<std::string>{"after the cap"});

  appendWindowStateLog("below the cap");
  EXPECT_EQ(logMessages(), (std::vector<std::string>{"after the cap", "below the cap"}));
}

}  // namespace
}  // namespace ws::ui
