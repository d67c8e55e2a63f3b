// The window's "Diagram" > "Stacking Support" on a real main window offscreen: every stored change
// is one "Edit Stacks" undo step that rebuilds the scene and marks the document changed, and undo
// and redo move between exactly the states the dialog left.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "canvas/canvas.h"
#include "canvas_fixtures.h"
#include "diagram_state.h"
#include "temp_home_window.h"
#include "ui/main_window.h"

namespace ws::ui {
namespace {

using test::MakeDevice;
using test::MakeStack;
using test::Put;

StackMember member(const std::string& id, const std::string& device, int64_t no) {
  return StackMember{id, device, no, "", no};
}

// The window's "Diagram" > "Stacking Support", run modally over a real window; `drive` works the
// dialog once it shows and closes it.
class StackingWindowTest : public test::TempHomeWindowTest {
 protected:
  void run(std::function<void(QDialog&)> drive) {
    QAction* item = nullptr;
    for (QAction* menu : w->menuBar()->actions()) {
      if (menu->text() != "Diagram") continue;
      for (QAction* a : menu->menu()->actions())
        if (a->text() == "Stacking Support") item = a;
    }
    ASSERT_NE(item, nullptr);
    QTimer::singleShot(0, [drive] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog) {
        // Never leave a dialog waiting for a user who is not there.
        for (QWidget* top : QApplication::topLevelWidgets())
          if (auto* open = qobject_cast<QDialog*>(top); open && open->isVisible()) open->reject();
        return;
      }
      drive(*dialog);
      dialog->close();
    });
    item->trigger();
  }

  static void click(QDialog& dialog, const char* text) {
    for (QPushButton* b : dialog.findChildren<QPushButton*>())
      if (b->text() == text) return QTest::mouseClick(b, Qt::LeftButton);
    ADD_FAILURE() << "no button " << text;
  }
  static QTableWidget* table(QDialog& dialog, int index) {
    return dialog.findChildren<QTableWidget*>().at(index);  // members, then links
  }

  canvas::Scene& scene() { return *w->Canvas()->Scene; }
  QUndoStack& history() { return *w->Canvas()->History(); }
};

// Every stored change rebuilds the scene and stamps the diagram once, so the title shows it and
// closing asks.
TEST_F(StackingWindowTest, StoredChangesRebuildTheSceneAndMarkTheDocument) {
  auto d = test::FreshDiagram();
  Put(*d, MakeDevice("d1", 0, 0, {}, "sw1"));
  w->loadDiagramData(d);
  ASSERT_FALSE(w->File().Dirty());
  int stamps = 0;
  QObject::connect(w->Canvas()->Editor.get(), &edit::Editor::changed, [&stamps] { ++stamps; });
  std::vector<std::string> questions;
  w->prompts().Question = [&](QWidget*, const QString& title, const QString&) {
    questions.push_back(title.toStdString());
    return QMessageBox::Cancel;
  };

  std::string title;
  QWidget* parent = nullptr;
  std::vector<int> stampsAfter;
  std::vector<size_t> stacksShown;
  run([&](QDialog& dialog) {
    title = dialog.windowTitle().toStdString();
    parent = dialog.parentWidget();
    click(dialog, "Add Stack");
    stampsAfter.push_back(stamps);
    stacksShown.push_back(scene().Stacks.size());
    click(dialog, "Add Member");
    click(dialog, "Save Stack");
    stampsAfter.push_back(stamps);
    // A failing save: the new name is stored, and that is a change too.
    dialog.findChild<QLineEdit*>()->setText("Renamed");
    click(dialog, "Add Stack Link");
    qobject_cast<QComboBox*>(table(dialog, 1)->cellWidget(0, 0))->setCurrentIndex(-1);
    click(dialog, "Save Stack");
    stampsAfter.push_back(stamps);
  });

  EXPECT_EQ(title, "Stacking Support");
  EXPECT_EQ(parent, w.get());
  EXPECT_EQ(stampsAfter, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(stacksShown, (std::vector<size_t>{1}));
  EXPECT_EQ(warnings, (std::vector<std::string>{"Stacking Support: link row 1: missing member"}));
  ASSERT_EQ(d->Stacks->size(), 1u);
  const Stack& s = *d->Stacks->begin()->second;
  EXPECT_EQ(s.Name, "Renamed");
  ASSERT_EQ(s.Members->size(), 1u);
  EXPECT_EQ(s.Members->at(0).DeviceID, "d1");
  EXPECT_EQ(scene().Stacks.size(), 1u);
  EXPECT_EQ(history().count(), 3);  // one step per stored change
  EXPECT_TRUE(w->File().Dirty());
  EXPECT_EQ(w->windowTitle(), "Wirescape - Untitled *");
  EXPECT_FALSE(w->close());
  EXPECT_EQ(questions, (std::vector<std::string>{"Unsaved Changes"}));
}

// Each stored change is one "Edit Stacks" step; undo and redo walk back and forth through the
// very states the dialog left, links taken along included, and every link stays drawn.
TEST_F(StackingWindowTest, EachStoredChangeIsOneStepBetweenExactStates) {
  auto d = test::FreshDiagram();
  Put(*d, MakeDevice("d1", 0, 0, {{"p1", "P1"}}, "sw1"));
  Put(*d, MakeDevice("d2", 0, 200, {{"p1", "P1"}}, "sw2"));
  Put(*d, MakeDevice("d9", 500, 0, {{"q1", "Q1"}, {"q2", "Q2"}}, "edge"));
  Put(*d, MakeStack("s1", "Core", {member("m1", "d1", 1), member("m2", "d2", 2)}));
  Put(*d, MakeStack("s2", "Edge", {member("m1", "d2", 1)}));
  for (const auto& [id, stack, port] : {std::tuple{"onS1", "s1", "q1"}, {"onS2", "s2", "q2"}}) {
    auto link = test::MakeLink(id, "", "", "d9", port, "copper", id);
    link->StackA = StackEndpoint{stack, "m1", "p1", false};
    Put(*d, link);
  }
  w->loadDiagramData(d);
  ASSERT_EQ(test::UndrawnLinks(scene()), std::vector<std::string>{});
  const std::shared_ptr<Stack> s2 = d->Stacks->at("s2");
  const std::shared_ptr<Link> onS2 = d->Links->at("onS2");

  std::vector<std::string> states = {test::DiagramJSON(*d)};
  run([&](QDialog& dialog) {
    auto* device = qobject_cast<QComboBox*>(table(dialog, 0)->cellWidget(0, 1));
    device->setCurrentIndex(device->findData("d9"));  // m1 of s1 moves: onS1 goes
    click(dialog, "Save Stack");
    states.push_back(test::DiagramJSON(*d));
    dialog.findChild<QListWidget*>()->setCurrentRow(1);
    click(dialog, "Remove Stack");  // s2 and onS2 go
    states.push_back(test::DiagramJSON(*d));
    click(dialog, "Add Stack");
    states.push_back(test::DiagramJSON(*d));
  });
  ASSERT_EQ(states.size(), 4u);
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(d->Links->size(), 0u);
  ASSERT_EQ(history().count(), 3);

  for (int i = 3; i > 0; --i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(history().undoText(), "Edit Stacks");
    history().undo();
    EXPECT_EQ(test::DiagramJSON(*d), states[size_t(i - 1)]);
    EXPECT_EQ(test::UndrawnLinks(scene()), std::vector<std::string>{});
  }
  // The records come back as themselves: other steps holding them still reach the diagram.
  EXPECT_EQ(d->Stacks->at("s2"), s2);
  EXPECT_EQ(d->Links->at("onS2"), onS2);
  EXPECT_EQ(scene().Links.size(), 2u);
  for (size_t i = 1; i < states.size(); ++i) {
    SCOPED_TRACE(i);
    history().redo();
    EXPECT_EQ(test::DiagramJSON(*d), states[i]);
    EXPECT_EQ(test::UndrawnLinks(scene()), std::vector<std::string>{});
  }
}

}  // namespace
// A host name edited in the inspector shows on the device and on the stack band it stands in,
// and its undo takes both back.
TEST_F(StackingWindowTest, ARenameInTheInspectorShowsOnTheStackBandToo) {
  auto d = test::FreshDiagram();
  Put(*d, MakeDevice("d1", 0, 0, {}, "sw1"));
  Put(*d, MakeStack("s1", "Core", {{"m1", "d1", 1, "", 0}}));
  w->loadDiagramData(d);
  const auto band = [&] {
    return scene().Stacks.at("s1")->MemberLabels.at(0)->toPlainText().toStdString();
  };
  ASSERT_EQ(band(), "sw1");
  w->Inspector().ReviseHostname("d1", "  edge9 ");
  EXPECT_EQ(d->Devices->at("d1")->Hostname, "edge9");
  EXPECT_EQ(scene().Devices.at("d1")->Label->toPlainText().toStdString(), "edge9");
  EXPECT_EQ(band(), "edge9");
  history().undo();
  EXPECT_EQ(band(), "sw1");
}

}  // namespace ws::ui
