// Groups through the real window: the Add Group action on the toolbar and in the Diagram menu,
// and the inspector page of a selected group.

#include <QLineEdit>
#include <QMenuBar>
#include <QToolBar>
#include <QUndoStack>

#include "canvas/group_item.h"
#include "canvas/view.h"
#include "temp_home_window.h"

namespace ws::ui {
namespace {

class GroupWindowTest : public test::TempHomeWindowTest {
 protected:
  void SetUp() override {
    TempHomeWindowTest::SetUp();
    if (HasFatalFailure()) return;
    auto group = std::make_shared<Group>();
    *group = {"g1", "Core", -100, -50, 300, 200};
    w->Canvas->Diagram->Groups.emplace()["g1"] = group;
    w->Canvas->Scene->RebuildFromDiagram();
  }

  Group& record() { return *w->Canvas->Diagram->Groups->at("g1"); }
  QUndoStack& history() { return *w->Canvas->UndoStack->Stack; }
  // The inspector's field on the row with this label.
  QLineEdit* field(int row) {
    const QList<QLineEdit*> edits = w->InspectorDock->widget()->findChildren<QLineEdit*>();
    return row < edits.size() ? edits[row] : nullptr;
  }
  void Type(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    emit edit->editingFinished();
  }
};

TEST_F(GroupWindowTest, AddGroupIsOnTheToolbarAndInTheDiagramMenuAndArmsTheEditTool) {
  QAction* action = nullptr;
  for (QAction* a : w->Toolbar->actions())
    if (a->text() == "Add Group") action = a;
  ASSERT_NE(action, nullptr);
  bool inMenu = false;
  for (QAction* menu : w->Window->menuBar()->actions())
    if (menu->text() == "Diagram")
      for (QAction* a : menu->menu()->actions()) inMenu = inMenu || a == action;
  EXPECT_TRUE(inMenu);

  action->trigger();
  EXPECT_EQ(w->Canvas->View->Tool, canvas::ToolEdit);
  EXPECT_TRUE(w->Canvas->View->addingGroup);
  // Leaving the edit tool disarms it, and the action follows.
  w->setTool(canvas::ToolBrowse);
  EXPECT_FALSE(w->Canvas->View->addingGroup);
  EXPECT_FALSE(action->isChecked());
}

TEST_F(GroupWindowTest, TheInspectorShowsAndEditsTheSelectedGroup) {
  w->Canvas->Scene->Groups.at("g1")->setSelected(true);
  ASSERT_NE(field(4), nullptr);
  EXPECT_EQ(field(0)->text(), "Core");
  EXPECT_EQ(field(1)->text(), "-100");
  EXPECT_EQ(field(3)->text(), "300");

  Type(field(3), "420.5");
  EXPECT_EQ(record().Width, 420.5);
  EXPECT_EQ(w->Canvas->Scene->Groups.at("g1")->Rect(), QRectF(-100, -50, 420.5, 200));
  EXPECT_EQ(history().undoText(), "Edit Group");
  // Not a number, or too small: nothing recorded, or the smallest size.
  Type(field(2), "north");
  EXPECT_EQ(field(2)->text(), "-50");
  EXPECT_EQ(history().count(), 1);
  Type(field(4), "3");
  EXPECT_EQ(record().Height, canvas::kGroupMinSize);
  Type(field(0), "Core east");
  EXPECT_EQ(record().Title, "Core east");
  EXPECT_EQ(history().count(), 3);

  history().undo();
  history().undo();
  history().undo();
  EXPECT_EQ(record().Width, 300);
  EXPECT_EQ(field(3)->text(), "300");  // the page follows undo
  EXPECT_EQ(field(0)->text(), "Core");
}

}  // namespace
}  // namespace ws::ui
