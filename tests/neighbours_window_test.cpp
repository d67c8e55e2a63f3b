// "Import Neighbours…" through the real window: the File menu's item, the dialog of files, the
// summary, and one undo taking the whole import back.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QUndoStack>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "neighbour_fixtures.h"
#include "temp_home_window.h"
#include "ui/neighbour_import.h"

namespace ws::test {
namespace {

// The same uplink of access-1 seen from its own end, and a phone behind it.
constexpr const char* kCables =
    "side_a_device,side_a_name,side_b_device,side_b_name,label\n"
    "access-1,Gi0/1,core-sw1,Te1/1/1,uplink\n"
    "access-1,Gi0/5,phone-12,Port 1,\n";

// Both titles are compared in full, so a mnemonic ampersand, or three dots in place of the
// ellipsis character, finds nothing and yields nullptr.
QAction* fileAction(ui::MainWindow& w, const QString& text) {
  for (QAction* menu : w.menuBar()->actions())
    if (menu->text() == "File" && menu->menu())
      for (QAction* a : menu->menu()->actions())
        if (a->text() == text) return a;
  return nullptr;
}

// Puts scripted answers in place of the window's prompts and records what the window asks and
// reports, so an import runs with nobody at the screen.
class NeighbourImportWindow : public TempHomeWindowTest {
 protected:
  void SetUp() override {
    // A fatal failure in the base set-up returns only from that function; without this wrapper the
    // lines below would go on to use the window regardless.
    ASSERT_NO_FATAL_FAILURE(TempHomeWindowTest::SetUp());
    WriteFile(files.file("core.txt"), kCoreCdp);
    WriteFile(files.file("cables.csv"), kCables);
    WriteFile(files.file("notes.txt"), "Remember to label the rack.\n");
    // The answer is built when the question is asked, in a fixed order: core.txt, cables.csv,
    // notes.txt. The tests address the dialog's rows by that order.
    w->prompts().OpenFiles = [this](QWidget*, const QString& caption, const QString&) {
      questions.push_back(caption.toStdString());
      return QStringList{QString::fromStdString(files.file("core.txt")),
                         QString::fromStdString(files.file("cables.csv")),
                         QString::fromStdString(files.file("notes.txt"))};
    };
    w->prompts().Inform = [this](QWidget*, const QString& title, const QString& text) {
      informs.push_back(title.toStdString() + ": " + text.toStdString());
    };
  }
  // Looked up afresh on each call, so a check after an import or an undo sees the canvas's present
  // diagram.
  const Diagram& diagram() { return *w->Canvas()->Diagram(); }
  // A list that is absent counts as 0, the same as an empty one, so the tests need not care which
  // of the two an undo leaves.
  size_t count(const auto& records) { return records ? records->size() : 0; }

  TempDir files;
  std::vector<std::string> questions, informs;
};

TEST_F(NeighbourImportWindow, TheDialogListsTheFilesAndOneUndoTakesTheImportBack) {
  // The cells are copied out as plain strings, so the checks below need nothing from the dialog
  // once the callback has returned.
  std::vector<std::vector<std::string>> rows;
  w->importNeighbours([&](ui::NeighbourImportDialog& dialog) {
    QTableWidget* table = dialog.Table();
    for (int r = 0; r < table->rowCount(); ++r) {
      rows.emplace_back();
      for (int c = 0; c < table->columnCount(); ++c)
        rows.back().push_back(table->item(r, c)->text().toStdString());
    }
    // True accepts the dialog and lets the import go ahead.
    return true;
  });
  EXPECT_EQ(questions, std::vector<std::string>{"Import Neighbours"});
  // Fatal, because the next lines index into the rows.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"core.txt", "Cisco CDP", "core-sw1", "2"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"cables.csv", "Cable CSV", "cables", "2"}));
  EXPECT_EQ(rows[2][0], "notes.txt");
  EXPECT_EQ(rows[2][3], "notes.txt: no known neighbour format");

  // core-sw1, access-1, access-2, phone-12; the uplink of access-1 reported from both ends.
  EXPECT_EQ(count(diagram().Devices), 4u);
  // Each file reports two neighbours, four in all; the uplink between core-sw1 and access-1 is in
  // both and becomes one link, which leaves 3.
  EXPECT_EQ(count(diagram().Links), 3u);
  // Two files were imported, yet the history holds one command; that is what lets the single undo
  // below remove everything.
  ASSERT_EQ(w->Canvas()->History()->count(), 1);
  EXPECT_EQ(w->Canvas()->History()->text(0), "Import Neighbours");
  ASSERT_EQ(informs.size(), 1u);
  EXPECT_NE(informs[0].find("Devices added: 4\nLinks added: 3\n"), std::string::npos) << informs[0];
  EXPECT_NE(informs[0].find("Files skipped:\n  notes.txt: no known neighbour format"),
            std::string::npos)
      << informs[0];
  // Looks at the scene and not the diagram: the items must be there as soon as the import returns,
  // without the test running an event loop.
  EXPECT_EQ(w->Canvas()->Scene->Devices.size(), 4u) << "drawn at once";

  w->Canvas()->History()->undo();
  EXPECT_EQ(count(diagram().Devices), 0u);
  EXPECT_EQ(count(diagram().Links), 0u);
  EXPECT_TRUE(w->Canvas()->Scene->Devices.empty());
}

// A device's table whose device the user cleared is skipped and said so; a cable list, which
// names both ends of every cable, needs none.
TEST_F(NeighbourImportWindow, AFileWithoutItsDeviceIsSkipped) {
  w->importNeighbours([&](ui::NeighbourImportDialog& dialog) {
    // Column 2 holds the device name. Two spaces must count as no name, just as the empty text in
    // the next row does.
    dialog.Table()->item(0, 2)->setText("  ");
    dialog.Table()->item(1, 2)->setText("");
    return true;
  });
  // One fewer than in the full import: access-2 is known only from core.txt, which is skipped
  // here.
  EXPECT_EQ(count(diagram().Devices), 3u) << "access-1, core-sw1 and phone-12 of the cables";
  ASSERT_EQ(informs.size(), 1u);
  EXPECT_NE(informs[0].find("Files skipped:\n  core.txt: no device named\n"), std::string::npos)
      << informs[0];
  EXPECT_EQ(informs[0].find("cables.csv"), std::string::npos) << informs[0];
}

// Files that yield no neighbour say so in the list and cannot be imported; when every readable
// file is skipped, the window warns and the diagram takes no step.
TEST_F(NeighbourImportWindow, NothingUsableImportsNothing) {
  // A header with no rows under it is a known format without content, so its message differs from
  // the one for notes.txt.
  WriteFile(files.file("header.csv"), "side_a_device,side_a_name,side_b_device,side_b_name\n");
  std::vector<std::string> warnings;
  w->prompts().Warning = [&](QWidget*, const QString&, const QString& text) {
    warnings.push_back(text.toStdString());
  };
  w->prompts().OpenFiles = [this](QWidget*, const QString&, const QString&) {
    return QStringList{QString::fromStdString(files.file("header.csv")),
                       QString::fromStdString(files.file("notes.txt"))};
  };
  // Starts as true so that the test also fails if no button named "Import" is found.
  bool importable = true;
  std::string listed;
  w->importNeighbours([&](ui::NeighbourImportDialog& dialog) {
    listed = dialog.Table()->item(0, 3)->text().toStdString();
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
      if (button->text() == "Import") importable = button->isEnabled();
    // Accepts although the button is disabled, so the import itself has to cope with having
    // nothing to use.
    return true;
  });
  EXPECT_EQ(listed, "header.csv: no neighbours found");
  EXPECT_FALSE(importable);
  ASSERT_EQ(warnings.size(), 1u);
  // Finding the text at position 0 makes this a "starts with" check; the line for notes.txt may
  // follow.
  EXPECT_EQ(warnings[0].rfind("No file could be imported.\nFiles skipped:\n  header.csv: no neighbours found\n", 0), 0u) << warnings[0];
  EXPECT_EQ(w->Canvas()->History()->count(), 0);
  EXPECT_TRUE(informs.empty());

  // A readable table whose device the user cleared, or named beyond what a name may be, leaves
  // nothing either.
  w->prompts().OpenFiles = [this](QWidget*, const QString&, const QString&) {
    return QStringList{QString::fromStdString(files.file("core.txt"))};
  };
  // 256 one-byte characters are just one past the limit of 255 bytes.
  for (const std::string& typed : {std::string(), std::string(256, 'x')}) {
    // Each pass adds one warning, so without clearing, the second pass would count two.
    warnings.clear();
    w->importNeighbours([&](ui::NeighbourImportDialog& dialog) {
      dialog.Table()->item(0, 2)->setText(QString::fromStdString(typed));
      return true;
    });
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(typed.empty() ? "core.txt: no device named"
                                             : "core.txt: a device name longer than 255 bytes"),
              std::string::npos)
        << warnings[0];
    EXPECT_EQ(w->Canvas()->History()->count(), 0);
  }
}

TEST_F(NeighbourImportWindow, TheFileMenuRunsItAndCancelChangesNothing) {
  QAction* action = fileAction(*w, "Import Neighbours…");
  ASSERT_NE(action, nullptr);
  bool seen = false;
  // Queued before the trigger, because the trigger does not return while the modal dialog is open;
  // the timer fires inside the dialog's own event loop.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<ui::NeighbourImportDialog*>(QApplication::activeModalWidget());
    // A failed assertion here leaves only the lambda, so the test body relies on the flag to know
    // that the dialog was reached.
    ASSERT_TRUE(dialog);
    seen = true;
    dialog->reject();
  });
  action->trigger();
  EXPECT_TRUE(seen);
  EXPECT_EQ(count(diagram().Devices), 0u);
  EXPECT_EQ(w->Canvas()->History()->count(), 0);
  EXPECT_TRUE(informs.empty());
}

}  // namespace
}  // namespace ws::test
