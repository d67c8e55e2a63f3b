// "Project Settings": the eight colour fields, the colour picker, apply and cancel, on its own
// and on a real main window whose scene, legend and unsaved-changes mark follow it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/scene.h"
#include "canvas_fixtures.h"
#include "diagram_state.h"
#include "modal_answer.h"
#include "temp_home_window.h"
#include "ui/project_settings_dialog.h"

namespace ws::ui {
namespace {

// Turns Qt text into the type that the expected values use.
std::string str(const QString& s) { return s.toStdString(); }

// The button beside the field in its form row.
QPushButton* pickButton(QLineEdit* edit) {
  // The form is found through the field's window, so callers need to pass just the field.
  for (QFormLayout* form : edit->window()->findChildren<QFormLayout*>()) {
    for (int r = 0; r < form->rowCount(); ++r) {
      QLayout* row = form->itemAt(r, QFormLayout::FieldRole)->layout();
      // A field placed in its form without a row layout gives a null row and is skipped. The title
      // is in a form too, so not all rows need to have a button.
      if (row && row->count() == 2 && row->itemAt(0)->widget() == edit) {
        return qobject_cast<QPushButton*>(row->itemAt(1)->widget());
      }
    }
  }
  // Null tells the caller that no row holds this field next to a second item.
  return nullptr;
}

// Null if the dialog has no button box or the box lacks this button.
QPushButton* standardButton(ProjectSettingsDialog& d, QDialogButtonBox::StandardButton which) {
  auto* box = d.Dialog->findChild<QDialogButtonBox*>();
  return box ? box->button(which) : nullptr;
}

// The dialog as text: headings, "kind colour button" rows, then the buttons of the box.
std::vector<std::string> DialogLines(QDialog* dialog) {
  std::vector<std::string> lines;
  auto* layout = qobject_cast<QVBoxLayout*>(dialog->layout());
  if (!layout) return {"no vertical layout"};
  // Follows the layout from top to bottom, so comparing the lines checks the order as well as the
  // contents.
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (auto* heading = qobject_cast<QLabel*>(item->widget())) {
      lines.push_back(str(heading->text()));
    } else if (auto* form = qobject_cast<QFormLayout*>(item->layout())) {
      for (int r = 0; r < form->rowCount(); ++r) {
        auto* label = qobject_cast<QLabel*>(form->itemAt(r, QFormLayout::LabelRole)->widget());
        QLayout* row = form->itemAt(r, QFormLayout::FieldRole)->layout();
        auto* edit = row ? qobject_cast<QLineEdit*>(row->itemAt(0)->widget()) : nullptr;
        auto* button = row && row->count() == 2
                           ? qobject_cast<QPushButton*>(row->itemAt(1)->widget())
                           : nullptr;
        // A row that lacks a part becomes a line of its own, so the comparison shows where it is
        // instead of crashing on a null pointer.
        if (!label || !edit || !button) {
          lines.push_back("malformed row");
          continue;
        }
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        // In a dialog, Qt makes push buttons auto-default unless told otherwise, and Enter in a
        // field could then press Pick instead of OK.
        EXPECT_FALSE(button->autoDefault());
        // An empty field leaves two blanks in the line, as in "serial  Pick".
        lines.push_back(str(label->text()) + " " + str(edit->text()) + " " + str(button->text()));
      }
    } else if (auto* box = qobject_cast<QDialogButtonBox*>(item->widget())) {
      std::string buttons;
      for (QAbstractButton* b : box->buttons()) buttons += "[" + str(b->text()) + "]";
      lines.push_back(buttons);
    }
  }
  return lines;
}

// The first four are kept in LinkColors and the last four in StackLinkColors; stored below makes
// the same split by name, so a new kind has to be added in both places.
const std::vector<std::string> kKinds = {"copper", "fiber", "serial", "logical",
                                         "stack",  "ring",  "mesh",   "line"};

// A kind that is not among the link fields is looked up among the stack fields, and null comes
// back if neither has it.
QLineEdit* field(ProjectSettingsDialog& d, const std::string& kind) {
  auto& fields = d.LinkEdits.contains(kind) ? d.LinkEdits : d.StackEdits;
  const auto found = fields.find(kind);
  return found == fields.end() ? nullptr : found->second;
}

// Three cases stay apart: no map, a map without the key, and a stored text, which may be empty.
// That lets a test tell a colour saved as empty from one that was not saved.
std::string stored(const Diagram& diagram, const std::string& kind) {
  const bool link = kind == "copper" || kind == "fiber" || kind == "serial" || kind == "logical";
  const auto& colors = link ? diagram.Settings.LinkColors : diagram.Settings.StackLinkColors;
  if (!colors) return "<no map>";
  const auto found = colors->find(kind);
  return found == colors->end() ? "<absent>" : found->second;
}

TEST(ProjectSettingsDialog, ShowsTheEightColoursInOrder) {
  QWidget parent;
  auto diagram = test::FreshDiagram();
  (*diagram->Settings.LinkColors)["logical"] = "  #abcdef\t";
  // A kind without an entry must still get its row, with an empty field.
  diagram->Settings.LinkColors->erase("serial");
  auto d = NewProjectSettingsDialog(&parent, diagram->Settings, {});
  EXPECT_EQ(str(d->Dialog->windowTitle()), "Project Settings");
  EXPECT_EQ(d->Dialog->parentWidget(), &parent);
  // Bare settings carry no title, so the first line is the heading of the link colours. The padded
  // logical colour appears trimmed.
  const std::vector<std::string> expected = {
      "Link Colors",          "copper #3278c8 Pick", "fiber #1f9d55 Pick", "serial  Pick",
      "logical #abcdef Pick", "Stack Link Colors",   "stack #777777 Pick", "ring #4682b4 Pick",
      "mesh #8a5fb2 Pick",    "line #777777 Pick",   "[OK][Cancel]",
  };
  EXPECT_EQ(DialogLines(d->Dialog), expected);
  EXPECT_EQ(d->LinkEdits.size(), 4u);
  EXPECT_EQ(d->StackEdits.size(), 4u);
  for (const std::string& kind : kKinds) EXPECT_NE(field(*d, kind), nullptr) << kind;
  // Showing trims nothing in the diagram.
  EXPECT_EQ(stored(*diagram, "logical"), "  #abcdef\t");
}

TEST(ProjectSettingsDialog, PickFillsTheFieldUnlessCancelled) {
  // A field holding before is offered the colour answer and must end up as after. The picker must
  // have been opened with initial.
  struct Case {
    std::string before;
    QColor answer;
    std::string after;
    QColor initial;
  };
  // An invalid QColor as the answer is how Qt's colour dialog reports a cancel, and the text then
  // stays as it was. An accepted colour is written in lower-case hex, so 0x12, 0xAB, 0xEF gives
  // #12abef. Text that is no colour opens the picker with an invalid QColor.
  const std::vector<Case> cases = {
      {"#3278c8", QColor(255, 0, 0), "#ff0000", QColor(0x32, 0x78, 0xc8)},
      {"#3278c8", QColor(0x12, 0xAB, 0xEF), "#12abef", QColor(0x32, 0x78, 0xc8)},
      {"#3278c8", QColor(), "#3278c8", QColor(0x32, 0x78, 0xc8)},  // cancelled
      {"not a colour", QColor(0, 0, 255), "#0000ff", QColor()},
      {"", QColor(), "", QColor()},
  };
  QWidget parent;
  for (const Case& c : cases) {
    // A new diagram and dialog for each case, so no picked colour carries over into the next one.
    auto diagram = test::FreshDiagram();
    auto d = NewProjectSettingsDialog(&parent, diagram->Settings, {});
    std::vector<std::string> asked;
    // Stands in for the real colour dialog, which would wait for a user. It also checks that the
    // picker is owned by the settings dialog and not by that dialog's parent.
    d->PickColor = [&](const QColor& initial, QWidget* owner, const QString& title) {
      EXPECT_EQ(initial, c.initial) << c.before;
      EXPECT_EQ(owner, d->Dialog.data());
      asked.push_back(str(title));
      return c.answer;
    };
    QLineEdit* copper = field(*d, "copper");
    copper->setText(QString::fromStdString(c.before));
    QPushButton* pick = pickButton(copper);
    ASSERT_NE(pick, nullptr);
    QTest::mouseClick(pick, Qt::LeftButton);
    // One entry means that a click asks exactly once.
    EXPECT_EQ(asked, std::vector<std::string>{"Pick Color"}) << c.before;
    EXPECT_EQ(str(copper->text()), c.after) << c.before;
    // Each button has to fill its own field, so a neighbouring one is checked too.
    EXPECT_EQ(str(field(*d, "fiber")->text()), "#1f9d55");
    // Picking alone stores nothing.
    EXPECT_EQ(stored(*diagram, "copper"), "#3278c8");
  }
}

TEST(ProjectSettingsDialog, OkStoresTrimmedTextsThenApplies) {
  QWidget parent;
  auto diagram = test::FreshDiagram();
  diagram->Settings.StackLinkColors.reset();  // a document that never had the map
  std::vector<std::string> seenAtApply;
  // The dialog hands the settings over; the caller stores them.
  auto d = NewProjectSettingsDialog(&parent, diagram->Settings, [&](const ProjectSettings& after) {
    EXPECT_FALSE(after.Title);  // no title was shown
    diagram->Settings = after.Colors;
    // Read inside the callback, after the settings were stored, so it records what the diagram
    // held at that moment. The number of entries is the number of calls.
    seenAtApply.push_back(stored(*diagram, "fiber") + "," + stored(*diagram, "ring"));
  });
  // One text with blanks around it, one emptied, one colour name and one of blanks alone.
  const std::map<std::string, std::string> typed = {
      {"fiber", "  #00ff00 "}, {"serial", ""}, {"ring", "purple"}, {"mesh", "   "}};
  for (const auto& [kind, text] : typed) field(*d, kind)->setText(QString::fromStdString(text));
  QTest::mouseClick(standardButton(*d, QDialogButtonBox::Ok), Qt::LeftButton);

  EXPECT_EQ(d->Dialog->result(), QDialog::Accepted);
  EXPECT_EQ(seenAtApply, std::vector<std::string>{"#00ff00,purple"});
  // All eight kinds are written, edited or not. Copper and logical keep their values, while stack
  // and line become empty entries because their map was missing and their fields were blank. The
  // name purple is kept as typed and not turned into hex.
  const std::map<std::string, std::string> want = {
      {"copper", "#3278c8"}, {"fiber", "#00ff00"}, {"serial", ""}, {"logical", "#6b6b6b"},
      {"stack", ""},         {"ring", "purple"},   {"mesh", ""},   {"line", ""}};
  for (const auto& [kind, text] : want) EXPECT_EQ(stored(*diagram, kind), text) << kind;
}

TEST(ProjectSettingsDialog, CancelChangesNothing) {
  QWidget parent;
  auto diagram = test::FreshDiagram();
  // A copy taken before the dialog exists, to compare with after the cancel.
  const DiagramSettings before = diagram->Settings;
  int applied = 0;
  auto d = NewProjectSettingsDialog(&parent, diagram->Settings,
                                    [&](const ProjectSettings&) { ++applied; });
  // Each field is changed first, so the cancel has something to drop in both maps.
  for (const std::string& kind : kKinds) field(*d, kind)->setText("#010203");
  QTest::mouseClick(standardButton(*d, QDialogButtonBox::Cancel), Qt::LeftButton);
  EXPECT_EQ(d->Dialog->result(), QDialog::Rejected);
  EXPECT_EQ(applied, 0);
  EXPECT_EQ(diagram->Settings.LinkColors, before.LinkColors);
  EXPECT_EQ(diagram->Settings.StackLinkColors, before.StackLinkColors);
}

TEST(ProjectSettingsDialog, WithoutADiagramApplyDoesNothing) {
  int applied = 0;
  // With no settings to show, the dialog still builds its eight rows, all of them empty.
  auto d =
      NewProjectSettingsDialog(nullptr, std::nullopt, [&](const ProjectSettings&) { ++applied; });
  const std::vector<std::string> expected = {"Link Colors",  "copper  Pick",  "fiber  Pick",
                                             "serial  Pick", "logical  Pick", "Stack Link Colors",
                                             "stack  Pick",  "ring  Pick",    "mesh  Pick",
                                             "line  Pick",   "[OK][Cancel]"};
  EXPECT_EQ(DialogLines(d->Dialog), expected);
  // Called directly rather than through OK. A callback was given, so the zero below shows that the
  // missing settings stop it.
  d->apply();
  EXPECT_EQ(applied, 0);
}

// ---------------------------------------------------------------------------------------------
// On the main window

// The swatch style of one legend row in the window's legend dock.
std::string legendSwatch(MainWindow& w, const std::string& name) {
  // A missing dock, widget or layout all end in the same "no legend" text, so a failed comparison
  // prints the reason.
  QWidget* legend = w.LegendDock() ? w.LegendDock()->widget() : nullptr;
  auto* layout = legend ? qobject_cast<QVBoxLayout*>(legend->layout()) : nullptr;
  if (!layout) return "no legend";
  for (int i = 0; i < layout->count(); ++i) {
    auto* row = qobject_cast<QHBoxLayout*>(layout->itemAt(i)->layout());
    // Headings and other items that are not a row of swatch and label are passed over.
    if (!row || row->count() < 2) continue;
    auto* swatch = qobject_cast<QLabel*>(row->itemAt(0)->widget());
    auto* label = qobject_cast<QLabel*>(row->itemAt(1)->widget());
    if (swatch && label && str(label->text()) == name) return str(swatch->styleSheet());
  }
  // The name is part of the result so that a failed comparison says which row was missing.
  return "no row " + name;
}

// The whole style text is compared, so a changed border or blank in the legend's style has to be
// repeated here.
std::string swatch(const std::string& color) {
  return "background-color: " + color + "; border: 1px solid #333333;";
}

// A real window with two devices and one copper link, l1, whose pen shows which colour the scene
// was last built with.
class ProjectSettingsWindowTest : public test::TempHomeWindowTest {
 protected:
  void SetUp() override {
    test::TempHomeWindowTest::SetUp();
    // The assertions of the base SetUp leave just that function, so without this check the code
    // below could run without a window.
    if (HasFatalFailure()) return;
    auto loaded = NewDiagram("settings");
    test::Put(*loaded, test::MakeDevice("a", 0, 0, {{"p1", "Gi1", "right", 1}}));
    test::Put(*loaded, test::MakeDevice("b", 400, 0, {{"p2", "Gi2", "left", 1}}));
    test::Put(*loaded, test::MakeLink("l1", "a", "p1", "b", "p2", "copper"));
    w->loadDiagramData(loaded);
    ASSERT_TRUE(scene().Links.contains("l1"));
    // The tests on the unsaved-changes mark need a document that starts clean after loading.
    ASSERT_FALSE(w->File().Dirty());
    // Connected after the load, so signals sent while loading are not counted and a test starts
    // from zero.
    QObject::connect(w->Canvas()->Editor.get(), &edit::Editor::changed, [this] { ++stamps; });
  }

  Diagram& diagram() { return *w->Canvas()->Diagram(); }
  canvas::Scene& scene() { return *w->Canvas()->Scene; }
  // Reads the drawn path and not the settings, so it changes when the scene is updated and not
  // when the map alone is.
  QColor copperPen() { return scene().Links.at("l1")->Path->pen().color(); }

  // How often the editor has reported a change since SetUp.
  int stamps = 0;
};

TEST_F(ProjectSettingsWindowTest, PickedRedIsStoredDrawnShownAndMarksTheDocument) {
  ASSERT_EQ(copperPen(), QColor(0x32, 0x78, 0xc8));
  const Time before = diagram().UpdatedAt;
  auto d = NewWindowProjectSettingsDialog(w.get(), *w->Canvas());
  EXPECT_EQ(d->Dialog->parentWidget(), w.get());
  // Replaced before the click, since the real picker would block the test.
  d->PickColor = [](const QColor&, QWidget*, const QString&) { return QColor(255, 0, 0); };
  QTest::mouseClick(pickButton(field(*d, "copper")), Qt::LeftButton);
  EXPECT_EQ(str(field(*d, "copper")->text()), "#ff0000");
  QTest::mouseClick(standardButton(*d, QDialogButtonBox::Ok), Qt::LeftButton);

  EXPECT_EQ(stored(diagram(), "copper"), "#ff0000");
  // From here the same colour is followed from the stored map to the drawn link and on to the
  // legend.
  EXPECT_EQ(copperPen(), QColor(255, 0, 0));
  EXPECT_EQ(legendSwatch(*w, "copper"), swatch("#ff0000"));
  // A colour that was not edited must come out of the rebuild unchanged.
  EXPECT_EQ(legendSwatch(*w, "fiber"), swatch("#1f9d55"));
  // One OK reports one change, however many places it updates.
  EXPECT_EQ(stamps, 1);
  EXPECT_GT(diagram().UpdatedAt, before);
  EXPECT_TRUE(w->File().Dirty());
  EXPECT_EQ(title(), "Wirescape - Untitled *");
}

TEST_F(ProjectSettingsWindowTest, AnEmptiedFieldGivesTheGreySwatch) {
  auto d = NewWindowProjectSettingsDialog(w.get(), *w->Canvas());
  field(*d, "serial")->clear();
  // Blanks alone must end the same way as a cleared field: stored as an empty text and drawn in
  // the legend's fallback grey.
  field(*d, "mesh")->setText("  ");
  QTest::mouseClick(standardButton(*d, QDialogButtonBox::Ok), Qt::LeftButton);
  EXPECT_EQ(stored(diagram(), "serial"), "");
  EXPECT_EQ(stored(diagram(), "mesh"), "");
  EXPECT_EQ(legendSwatch(*w, "serial"), swatch("#777777"));
  EXPECT_EQ(legendSwatch(*w, "mesh"), swatch("#777777"));
  EXPECT_EQ(legendSwatch(*w, "copper"), swatch("#3278c8"));
  EXPECT_EQ(stamps, 1);
  EXPECT_TRUE(w->File().Dirty());
}

TEST_F(ProjectSettingsWindowTest, OkWithoutChangesRedrawsButLeavesTheDocumentClean) {
  // Written behind the scene's back: only a rebuild shows it.
  (*diagram().Settings.LinkColors)["copper"] = "#ff0000";
  // These two checks prove that the legend and the scene still show the old colour, so the new one
  // seen after OK must come from a rebuild.
  ASSERT_EQ(legendSwatch(*w, "copper"), swatch("#3278c8"));
  ASSERT_EQ(copperPen(), QColor(0x32, 0x78, 0xc8));
  const Time before = diagram().UpdatedAt;
  // Opened after the map was written, so its copper field already holds #ff0000 and OK finds no
  // difference from the stored settings.
  auto d = NewWindowProjectSettingsDialog(w.get(), *w->Canvas());
  QTest::mouseClick(standardButton(*d, QDialogButtonBox::Ok), Qt::LeftButton);
  EXPECT_EQ(legendSwatch(*w, "copper"), swatch("#ff0000")) << "legend not rebuilt";
  EXPECT_EQ(copperPen(), QColor(255, 0, 0)) << "scene not rebuilt";
  // The redraw must not pass for an edit: no change signal, no undo step, no new time stamp and no
  // unsaved-changes mark.
  EXPECT_EQ(stamps, 0);
  EXPECT_EQ(w->Canvas()->History()->count(), 0);  // and no step of its own
  EXPECT_EQ(diagram().UpdatedAt, before);
  EXPECT_FALSE(w->File().Dirty());
  EXPECT_EQ(title(), "Wirescape - Untitled");
}

// An OK that changes a colour is one "Project Settings" step; undo and redo move the settings,
// the drawing and the legend between exactly the two states.
TEST_F(ProjectSettingsWindowTest, OkIsOneStepBetweenTheExactSettings) {
  QUndoStack& history = *w->Canvas()->History();
  const int steps = history.count();
  // What must match in each of the two states: the whole document as JSON, the pen of the copper
  // link and the ring swatch.
  struct State {
    std::string json;
    QColor copper;
    std::string ring;
  };
  // State 0 is recorded before the dialog opens.
  std::vector<State> states = {{test::DiagramJSON(diagram()), copperPen(), swatch("#4682b4")}};
  ASSERT_EQ(legendSwatch(*w, "ring"), states[0].ring);
  auto d = NewWindowProjectSettingsDialog(w.get(), *w->Canvas());
  field(*d, "copper")->setText("#ff0000");
  field(*d, "ring")->clear();
  QTest::mouseClick(standardButton(*d, QDialogButtonBox::Ok), Qt::LeftButton);
  // The JSON of state 1 comes from the live document, while its two colours are written out. The
  // emptied ring field is expected as the fallback grey.
  states.push_back({test::DiagramJSON(diagram()), QColor(255, 0, 0), swatch("#777777")});
  // If both states had the same JSON, the comparisons in the loop would prove nothing about undo.
  ASSERT_NE(states[1].json, states[0].json);

  ASSERT_EQ(history.count(), steps + 1);
  EXPECT_EQ(history.undoText(), "Project Settings");
  // The OK leaves the history at state 1, so the order has to be undo, redo, undo, redo. The
  // second round shows that a replay gives the same states again.
  for (const size_t at : {0, 1, 0, 1}) {
    SCOPED_TRACE(at);
    at == 0 ? history.undo() : history.redo();
    EXPECT_EQ(test::DiagramJSON(diagram()), states[at].json);
    EXPECT_EQ(copperPen(), states[at].copper);
    EXPECT_EQ(legendSwatch(*w, "ring"), states[at].ring);
  }
}

// The title travels with the colours: whatever the OK changes is one step, and undo gives back
// the title and the colours together.
TEST_F(ProjectSettingsWindowTest, TheTitleIsEditedInTheSameStepAsTheColours) {
  // Set directly and not through the editor, so the starting title is not itself an undo step.
  diagram().Title = "Campus";
  QUndoStack& history = *w->Canvas()->History();
  struct Case {
    QString title;
    QString copper;
    std::string storedTitle;
    std::string storedCopper;
    int steps;
  };
  // Each case starts from Campus and #3278c8. The first changes both values and trims the title,
  // the second changes the title alone, the third shows that an emptied title is also a change,
  // and the last changes nothing and so adds no step.
  const std::vector<Case> cases = {
      {"  Campus east ", "#ff0000", "Campus east", "#ff0000", 1},
      {"Campus east", "#3278c8", "Campus east", "#3278c8", 1},
      {"", "#3278c8", "", "#3278c8", 1},
      {"Campus", "#3278c8", "Campus", "#3278c8", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(str(c.title));
    // The position in the history: a step pushed after an undo replaces the undone one.
    const int before = history.index();
    auto d = NewWindowProjectSettingsDialog(w.get(), *w->Canvas());
    ASSERT_NE(d->TitleEdit, nullptr);
    EXPECT_EQ(str(d->TitleEdit->text()), "Campus");
    // The title has the first form of the dialog to itself, so its label is in row 0 there.
    auto* label = qobject_cast<QLabel*>(d->Dialog->findChildren<QFormLayout*>()
                                            .value(0)
                                            ->itemAt(0, QFormLayout::LabelRole)
                                            ->widget());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(str(label->text()), "Title");
    d->TitleEdit->setText(c.title);
    field(*d, "copper")->setText(c.copper);
    QTest::mouseClick(standardButton(*d, QDialogButtonBox::Ok), Qt::LeftButton);
    EXPECT_EQ(diagram().Title, c.storedTitle);
    EXPECT_EQ(stored(diagram(), "copper"), c.storedCopper);
    ASSERT_EQ(history.index(), before + c.steps);
    // Without a step there is nothing of this case to undo.
    if (c.steps == 0) continue;
    EXPECT_EQ(history.undoText(), "Project Settings");
    history.undo();
    EXPECT_EQ(diagram().Title, "Campus");
    EXPECT_EQ(stored(diagram(), "copper"), "#3278c8");
    EXPECT_EQ(copperPen(), QColor(0x32, 0x78, 0xc8));
    history.redo();
    EXPECT_EQ(diagram().Title, c.storedTitle);
    // Takes the diagram back to the starting values, which the next case expects to find in its
    // dialog.
    history.undo();
  }
}

using test::ModalAnswer;

// The fiber field of the open dialog: the second row of the first colour form (the title has a
// form of its own above it).
QLineEdit* fiberField(QDialog& dialog) {
  // value gives null when there are fewer than two forms, where indexing would be out of range.
  QFormLayout* form = dialog.findChildren<QFormLayout*>().value(1);
  if (!form) return nullptr;
  auto* label = qobject_cast<QLabel*>(form->itemAt(1, QFormLayout::LabelRole)->widget());
  // Guards the fixed row number: if the rows are reordered, the caller gets null and not the field
  // of another colour.
  if (!label || label->text() != "fiber") return nullptr;
  return qobject_cast<QLineEdit*>(
      form->itemAt(1, QFormLayout::FieldRole)->layout()->itemAt(0)->widget());
}

TEST_F(ProjectSettingsWindowTest, TheMenuItemRunsTheDialogModally) {
  QAction* item = menuAction("Diagram", "Project Settings");
  ASSERT_NE(item, nullptr);
  // Kept to compare by address, since a legend that was rebuilt would be a different widget.
  QWidget* legendBefore = w->LegendDock()->widget();
  struct Case {
    QDialogButtonBox::StandardButton button;
    std::string storedFiber;
    bool dirty;
  };
  // Cancel comes first because both cases share one window, and after the OK the document stays
  // changed.
  const std::vector<Case> cases = {
      {QDialogButtonBox::Cancel, "#1f9d55", false},
      {QDialogButtonBox::Ok, "#00ff00", true},
  };
  for (const Case& c : cases) {
    std::string shownTitle;
    // Has to exist before the item is triggered, because trigger returns only when the modal
    // dialog has been closed.
    ModalAnswer answer([&](QDialog& dialog) {
      shownTitle = str(dialog.windowTitle());
      QLineEdit* fiber = fiberField(dialog);
      // The dialog must be closed even when the field is not found, or the test would wait in its
      // event loop for ever.
      if (!fiber) return dialog.reject();
      fiber->setText("#00ff00");
      auto* box = dialog.findChild<QDialogButtonBox*>();
      QTest::mouseClick(box->button(c.button), Qt::LeftButton);
    });
    item->trigger();
    // Shows that a dialog did open and was answered once; without one the checks on the cancel
    // case would pass by themselves.
    ASSERT_EQ(answer.answered, 1);
    EXPECT_EQ(shownTitle, "Project Settings");
    EXPECT_EQ(stored(diagram(), "fiber"), c.storedFiber);
    EXPECT_EQ(legendSwatch(*w, "fiber"), swatch(c.storedFiber));
    EXPECT_EQ(w->File().Dirty(), c.dirty);
    if (c.button == QDialogButtonBox::Cancel) {
      // The same widget is still in the dock, so a cancel does not even rebuild the legend.
      EXPECT_EQ(w->LegendDock()->widget(), legendBefore);
      EXPECT_EQ(stamps, 0);
    }
    // The dialog goes away with its run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w->findChildren<QDialog*>().isEmpty());
  }
}

}  // namespace
}  // namespace ws::ui
