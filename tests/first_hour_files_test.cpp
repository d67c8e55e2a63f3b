// The document and its files in the first hour, through the real window (offscreen): the title a
// diagram never saved goes by, the modified mark following undo and redo back and forth across
// the save, where the file dialogs start and the names they offer, and the "Export Drawing…"
// options kept for the next time.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QUndoStack>
#include <QWindow>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "canvas_fixtures.h"
#include "edit/editor.h"
#include "modal_answer.h"
#include "temp_home_window.h"
#include "ui/file_dialogs.h"
#include "ui/window_state.h"

namespace ws::ui {
namespace {

using test::MakeDevice;

// Local to this file through the unnamed namespace, so another test file can define the same name
// without a clash at link time.
std::string str(const QString& s) { return s.toStdString(); }

using test::ModalAnswer;

// Needs a dialog with a button box that has a standard OK button. Serves as a whole answer for
// ModalAnswer or as the last step of a longer one.
void clickOk(QDialog& dialog) {
  dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

TEST(FirstHourFileNames, SaveDialogsOfferTheFileNameElseTheTitle) {
  struct Case {
    std::string path, title, extension, offered;
  };
  // A path wins over the title and only its last extension is replaced; ".hidden" counts as a name
  // without extension and is kept whole. Without a path the title is trimmed, and each character
  // that file systems refuse, as well as the tab, becomes one dash: "A*B?" turns into "A-B-".
  // Letters such as "ö" stay. A title that leaves nothing usable gives "Untitled", and so does
  // "..", which would name the parent folder.
  const std::vector<Case> cases = {
      {"/work/office.topox", "Campus", ".png", "office.png"},
      {"/work/plan.json", "", ".topox", "plan.topox"},
      {"/work/.hidden", "", ".pdf", ".hidden.pdf"},
      {"", "Campus", ".topox", "Campus.topox"},
      {"", " Core/Edge: A*B? \"x\" <1|2> \\ ", ".svg", "Core-Edge- A-B- -x- -1-2- -.svg"},
      {"", "Rack\t3", ".png", "Rack-3.png"},
      {"", "Größe", ".png", "Größe.png"},
      {"", "   ", ".topox", "Untitled.topox"},
      {"", "Untitled Diagram", ".topox", "Untitled.topox"},
      {"", "..", ".png", "Untitled.png"},
      {"", "", ".pdf", "Untitled.pdf"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SuggestedFileName(c.path, c.title, c.extension), c.offered)
        << c.path << " / " << c.title;
  }
}

class FirstHourFilesTest : public test::TempHomeWindowTest {
 protected:
  void SetUp() override {
    TempHomeWindowTest::SetUp();
    // A failed ASSERT in the base SetUp() only leaves that function, so without this check the
    // next line could dereference a window that was never made.
    if (HasFatalFailure()) return;
    answerFileDialogs(*w);
  }

  // Every file dialog of `window` is recorded as "caption | folder" (and " | name" for a save)
  // and answered from openAnswer and saveAnswer.
  void answerFileDialogs(MainWindow& window) {
    // The lambdas hold the fixture, not the window, so one record serves every window wired up
    // here. A second window has to be passed in as well, or its dialogs are not recorded.
    Prompts& p = window.prompts();
    p.OpenFile = [this](QWidget*, const QString& caption, const QString&, const QString& folder) {
      asked.push_back(str(caption) + " | " + str(folder));
      return QString::fromStdString(openAnswer);
    };
    // An empty list or path is what Qt's file dialogs return on cancel, so several files and
    // folders are always answered as cancelled.
    p.OpenFiles = [this](QWidget*, const QString& caption, const QString&, const QString& folder) {
      asked.push_back(str(caption) + " | " + str(folder));
      return QStringList();
    };
    p.OpenFolder = [this](QWidget*, const QString& caption, const QString& folder) {
      asked.push_back(str(caption) + " | " + str(folder));
      return QString();
    };
    p.SaveFile = [this](QWidget*, const QString& caption, const QString&, const QString& folder,
                        const QString& name) {
      asked.push_back(str(caption) + " | " + str(folder) + " | " + str(name));
      return QString::fromStdString(saveAnswer);
    };
    // Answered with Cancel and kept by title, so a test can show afterwards that nothing was
    // asked.
    p.Question = [this](QWidget*, const QString& title, const QString&) {
      questions.push_back(str(title));
      return QMessageBox::Cancel;
    };
  }

  // Matches the exact texts of a menu in the bar and of an item directly in it; submenus are not
  // searched. A wrong text, such as three dots in place of "…", gives null.
  static QAction* find(QMainWindow& window, const QString& menu, const QString& item) {
    for (QAction* m : window.menuBar()->actions())
      if (m->text() == menu)
        for (QAction* a : m->menu()->actions())
          if (a->text() == item) return a;
    return nullptr;
  }
  // Runs a menu item and answers what it asked.
  std::vector<std::string> run(QMainWindow& window, const QString& menu, const QString& item) {
    // Emptied first, so the answer holds what this one item asked and nothing from earlier runs.
    // Triggering returns after the item's dialogs are done; an item that opens a modal dialog of
    // its own needs a ModalAnswer set up beforehand.
    asked.clear();
    QAction* action = find(window, menu, item);
    EXPECT_NE(action, nullptr) << str(menu) << " > " << str(item);
    if (action) action->trigger();
    return asked;
  }
  // Read from the native window, where Qt has already resolved its "[*]" placeholder into the
  // mark. windowTitle() would still return the raw text.
  std::string shownTitle() const { return str(w->windowHandle()->title()); }

  void setTitleInProjectSettings(const QString& title) {
    // Has to exist before the trigger, which does not return until the dialog is closed. The title
    // is the first row of the dialog's first form.
    ModalAnswer answer([&](QDialog& dialog) {
      QFormLayout* form = dialog.findChildren<QFormLayout*>().value(0);
      auto* edit = form
                       ? qobject_cast<QLineEdit*>(form->itemAt(0, QFormLayout::FieldRole)->widget())
                       : nullptr;
      ASSERT_NE(edit, nullptr);
      edit->setText(title);
      clickOk(dialog);
    });
    menuAction("Diagram", "Project Settings")->trigger();
    // An ASSERT inside the lambda only leaves the lambda, and a dialog that never opened would not
    // run it at all; the count catches the latter.
    EXPECT_EQ(answer.answered, 1);
  }

  std::string openAnswer, saveAnswer;
  std::vector<std::string> asked, questions;
};

TEST_F(FirstHourFilesTest, AnUntitledDocumentGoesByItsDiagramTitle) {
  struct Step {
    std::function<void()> act;
    std::string title;
  };
  // Each step builds on the state left by the one before, so the order matters: two titles are
  // set, both undone, one redone, then the document is saved. "[*]" in a title is Qt's placeholder
  // for the modified mark and has to be escaped to appear as typed, next to the real mark at the
  // end.
  const std::vector<Step> steps = {
      {[] {}, "Wirescape - Untitled"},
      {[&] { setTitleInProjectSettings("Campus"); }, "Wirescape - Campus *"},
      // Already modified: the title alone changes.
      {[&] { setTitleInProjectSettings("Lab [*] West"); }, "Wirescape - Lab [*] West *"},
      {[&] { history().undo(); }, "Wirescape - Campus *"},
      {[&] { history().undo(); }, "Wirescape - Untitled"},
      {[&] { history().redo(); }, "Wirescape - Campus *"},
      // Once saved, the file's name stands, whatever the title.
      {[&] {
         // Chosen without an extension, saved and shown as "office.topox".
         saveAnswer = home.file("office");
         ASSERT_TRUE(w->saveDocument(false));
       },
       "Wirescape - office.topox"},
      {[&] { setTitleInProjectSettings("Core"); }, "Wirescape - office.topox *"},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    steps[i].act();
    EXPECT_EQ(shownTitle(), steps[i].title) << "step " << i;
  }
}

TEST_F(FirstHourFilesTest, TheModifiedMarkFollowsUndoAndRedoAcrossTheSave) {
  // With auto-saving off no copy would be written, and the checks on it below would mean nothing.
  ASSERT_TRUE(w->AutoSaver() && w->AutoSaver()->Enabled());
  w->Canvas()->AddDevice(MakeDevice("d1", 0, 0, {}));
  saveAnswer = home.file("lab.topox");
  ASSERT_TRUE(w->saveDocument(false));
  const std::string saved = "Wirescape - lab.topox";
  // Where the recovery copy of this document goes; the checks below follow that file through undo.
  const std::string copy = w->AutoSaver()->DocumentPath();

  w->Canvas()->AddDevice(MakeDevice("d2", 200, 0, {}));
  EXPECT_EQ(title(), saved + " *");
  // Forces the write and waits for it to finish, so the file is surely there before undo is
  // expected to remove it.
  w->AutoSaver()->WriteNow();
  w->AutoSaver()->WaitForWrite();
  ASSERT_TRUE(std::filesystem::exists(copy));

  // Back at the save: nothing to save, to recover or to ask about.
  history().undo();
  EXPECT_EQ(title(), saved);
  EXPECT_FALSE(w->File().Dirty());
  // A copy left behind would offer to recover changes that no longer exist, and a write still
  // scheduled would bring it back.
  EXPECT_FALSE(std::filesystem::exists(copy));
  EXPECT_FALSE(w->AutoSaver()->Scheduled());
  // And before it: changed again.
  history().undo();
  // The save sits after the first device, so the document differs from the file on both sides of
  // it: with no device here, with two after both redos.
  EXPECT_EQ(title(), saved + " *");
  EXPECT_TRUE(w->AutoSaver()->Scheduled());
  history().redo();
  EXPECT_EQ(title(), saved);
  history().redo();
  EXPECT_EQ(title(), saved + " *");
  // Back to the saved state, so that closing has nothing to ask about.
  history().undo();
  EXPECT_TRUE(w->close());
  EXPECT_TRUE(questions.empty());
}

TEST_F(FirstHourFilesTest, ChangesNoStepTakesBackStayUntilSaved) {
  edit::Editor& editor = *w->Canvas()->Editor;
  w->Canvas()->AddDevice(MakeDevice("d1", 0, 0, {}, "old"));
  saveAnswer = home.file("lab.topox");
  ASSERT_TRUE(w->saveDocument(false));
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  // Changes that cannot be recognised by the position in the undo stack: folding alters what the
  // newest step holds without adding another, so the stack stands where it stood at the save while
  // the document differs from the file.
  const std::vector<Case> cases = {
      // Typing on into what the saved step placed (while it is still the newest step).
      {"folded into the saved step",
       [&] {
         const auto device = diagram().Devices->at("d1");
         Device after = *device;
         after.Hostname = "new";
         edit::Revisions revisions;
         edit::Revise(revisions, device, after);
         // index() counts the steps in effect, so the newest one is at index() - 1. Here only the
         // first device has been added, which makes it command 0.
         ASSERT_TRUE(editor.FoldIntoNewest(history().command(history().index() - 1), revisions));
       }},
      {"grid switch", [&] { w->Actions().ShowGrid->trigger(); }},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(w->File().Dirty()) << c.name;
    c.change();
    EXPECT_TRUE(w->File().Dirty()) << c.name;
    // A step made and undone again does not bring back what was saved.
    w->Canvas()->AddDevice(MakeDevice("d9", 300, 0, {}));
    // The stack is back at the position of the save, and a mark that followed the position alone
    // would go out here.
    history().undo();
    EXPECT_TRUE(w->File().Dirty()) << c.name;
    EXPECT_EQ(title(), "Wirescape - lab.topox *") << c.name;
    // Saving again clears the mark, which the next case asserts before it makes its change.
    ASSERT_TRUE(w->saveDocument(false));
    EXPECT_EQ(title(), "Wirescape - lab.topox") << c.name;
  }
}

TEST_F(FirstHourFilesTest, FileDialogsStartInTheDocumentsFolderElseTheLastOneUsed) {
  const std::string a = home.file("a"), b = home.file("b");
  // Both folders have to exist, since a folder that is gone is not offered as a start.
  std::filesystem::create_directories(a);
  std::filesystem::create_directories(b);

  // Nothing kept yet: the toolkit chooses.
  EXPECT_EQ(run(*w, "File", "Open"), std::vector<std::string>{"Open Diagram | "});
  // A file chosen in one dialog leads the next one, also of another kind.
  openAnswer = a + "/devices.json";
  // No such file was created, yet its folder is remembered: choosing counts, not whether the
  // import worked.
  run(*w, "Templates", "Import Templates");
  setTitleInProjectSettings("Core: Edge");
  saveAnswer = b + "/office";
  // The document has no file yet, so the last folder used leads, and the name comes from the title
  // with the colon turned into a dash.
  EXPECT_EQ(run(*w, "File", "Save As"),
            std::vector<std::string>{"Save Diagram | " + a + " | Core- Edge.topox"});
  ASSERT_EQ(w->File().Path(), b + "/office.topox");

  // The saved document's folder and name lead.
  saveAnswer.clear();
  // From here on the dialogs are cancelled, so no case moves the folder or renames the document
  // for the next one.
  openAnswer.clear();
  struct Case {
    QString menu, item;
    std::string asked;
  };
  // The name follows the document with the extension of the kind being written. Exporting
  // templates offers none, as the document's name does not describe them.
  const std::vector<Case> cases = {
      {"File", "Open", "Open Diagram | " + b},
      {"File", "Save As", "Save Diagram | " + b + " | office.topox"},
      {"File", "Export PNG", "Export PNG | " + b + " | office.png"},
      {"File", "Export PDF", "Export PDF | " + b + " | office.pdf"},
      {"File", "Import Neighbours…", "Import Neighbours | " + b},
      {"Templates", "Import Templates", "Import Templates | " + b},
      {"Templates", "Import Template Folder", "Import Template Folder | " + b},
      {"Templates", "Import NetBox Device Types", "Import NetBox Device Types | " + b},
      {"Templates", "Import NetBox Device Type Folder", "Import NetBox Device Type Folder | " + b},
      {"Templates", "Export Templates", "Export Templates | " + b + " | "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(*w, c.menu, c.item), std::vector<std::string>{c.asked}) << str(c.item);
  }
  {
    // This item asks twice: first its own options dialog, accepted here, and then the file dialog
    // that gets recorded.
    ModalAnswer answer(clickOk);
    EXPECT_EQ(run(*w, "File", "Export Drawing…"),
              std::vector<std::string>{"Export Drawing | " + b + " | office.png"});
    EXPECT_EQ(answer.answered, 1);
  }

  // The next run starts where this one ended.
  std::unique_ptr<MainWindow> next = startWindow();
  ASSERT_TRUE(next);
  // A window starts with its own prompts, so the new one needs the recording answers too.
  answerFileDialogs(*next);
  EXPECT_EQ(run(*next, "File", "Open"), std::vector<std::string>{"Open Diagram | " + b});
  // A folder that is gone is no place to start.
  std::filesystem::remove_all(b);
  EXPECT_EQ(run(*next, "File", "Open"), std::vector<std::string>{"Open Diagram | "});
  // This window still has its document in the removed folder, and the last folder used is the same
  // one. Neither is offered, and there is no way back to the older folder, though that one still
  // exists.
  EXPECT_EQ(run(*w, "File", "Open"), std::vector<std::string>{"Open Diagram | "});
}

// The "Export Drawing…" dialog's widgets in the order it shows them.
struct DrawingFields {
  // Finds the widgets by their order among the dialog's children, so a combo or check box put in
  // front of these shifts them all. value() gives null for one that is missing.
  explicit DrawingFields(QDialog& dialog) {
    const auto combos = dialog.findChildren<QComboBox*>();
    const auto checks = dialog.findChildren<QCheckBox*>();
    format = combos.value(0);
    scale = combos.value(1);
    background = combos.value(2);
    margin = dialog.findChild<QSpinBox*>();
    legend = checks.value(0);
  }
  std::string shown() const {
    return str(format->currentText()) + " " + str(scale->currentText()) + " " +
           std::to_string(margin->value()) + " " + str(background->currentText()) +
           (legend->isChecked() ? " legend" : "");
  }
  // Owned by the dialog, so they are good only while it is open.
  QComboBox *format, *scale, *background;
  QSpinBox* margin;
  QCheckBox* legend;
};

TEST_F(FirstHourFilesTest, ExportDrawingStartsWithTheOptionsLastChosen) {
  const std::string defaults = "PNG 2× 40 White";
  // Opens the dialog just to read it. It is left unaccepted, so looking does not change the
  // options that are kept.
  auto shownIn = [&](MainWindow& window) {
    std::string shown;
    ModalAnswer answer([&](QDialog& dialog) { shown = DrawingFields(dialog).shown(); });
    run(window, "File", "Export Drawing…");
    EXPECT_EQ(answer.answered, 1);
    return shown;
  };
  EXPECT_EQ(shownIn(*w), defaults);

  // Cancelled, nothing is kept; accepted, it is, even when the file dialog is then cancelled.
  for (const bool accept : {false, true}) {
    ModalAnswer answer([&](QDialog& dialog) {
      DrawingFields fields(dialog);
      fields.format->setCurrentIndex(1);  // SVG
      fields.scale->setCurrentIndex(2);
      fields.margin->setValue(12);
      fields.background->setCurrentIndex(1);
      fields.legend->setChecked(true);
      if (accept) clickOk(dialog);
    });
    // No save answer is set in this test, so the file dialog that follows the accepted options is
    // cancelled, and they must be kept all the same.
    run(*w, "File", "Export Drawing…");
    EXPECT_EQ(shownIn(*w), accept ? "SVG 4× 12 Transparent legend" : defaults);
  }
  std::unique_ptr<MainWindow> next = startWindow();
  ASSERT_TRUE(next);
  answerFileDialogs(*next);
  // A new window has nothing in memory, so these can only come from the stored settings.
  EXPECT_EQ(shownIn(*next), "SVG 4× 12 Transparent legend");

  // Values the dialog does not offer give way to the defaults, each on its own.
  struct Case {
    const char* key;
    QVariant value;
    std::string shown;
  };
  // Each case spoils one key and expects only that field to fall back, with the rest still as
  // accepted above. A margin out of range becomes 40 and is not moved to the nearest limit. Scale
  // 3 is a number, but not one on offer. "maybe" must read as no legend, though QVariant turns any
  // string other than an empty one, "0" or "false" into true.
  const std::vector<Case> cases = {
      {"exportDrawing/format", "tiff", "PNG 4× 12 Transparent legend"},
      {"exportDrawing/scale", 3, "SVG 2× 12 Transparent legend"},
      {"exportDrawing/scale", "big", "SVG 2× 12 Transparent legend"},
      {"exportDrawing/margin", 5000, "SVG 4× 40 Transparent legend"},
      {"exportDrawing/margin", -1, "SVG 4× 40 Transparent legend"},
      {"exportDrawing/background", "plaid", "SVG 4× 12 White legend"},
      {"exportDrawing/legend", "maybe", "SVG 4× 12 Transparent"},
  };
  for (const Case& c : cases) {
    QVariant kept;
    {
      // Held in a block of its own, so the settings object is gone before the dialog reads the
      // value.
      auto settings = qsettings();
      kept = settings->value(c.key);
      settings->setValue(c.key, c.value);
    }
    EXPECT_EQ(shownIn(*next), c.shown) << c.key << " = " << str(c.value.toString());
    // Puts the accepted value back, so the next case again differs in its own key alone.
    qsettings()->setValue(c.key, kept);
  }
}

}  // namespace
}  // namespace ws::ui
