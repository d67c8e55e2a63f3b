// Free texts on the canvas, driven through the real view: placed by the text tool and typed at
// once, edited in place, moved, deleted, each one undoable step; Escape on a text just placed
// leaves nothing behind.

#include <gtest/gtest.h>

#include <QTest>
#include <QTextCursor>
#include <QUndoStack>

#include "canvas/inline_text.h"
#include "canvas/item_tags.h"
#include "canvas/scene.h"
#include "diagram_state.h"
#include "view_harness.h"

namespace ws::canvas::test {
namespace {

using ws::test::DiagramJSON;
using ws::test::MakeDevice;

class TextTest : public ViewHarness {
 protected:
  void SetUp() override {
    Ensure(diagram->Devices)["d1"] = MakeDevice("d1", -300, -100, {{"p1", "P1"}}, "core-1");
    auto text = std::make_shared<Text>();
    *text = {"t1", "<b>DMZ</b>", 0, 100};
    Ensure(diagram->Texts)["t1"] = text;
  }

  InlineTextItem& item(const std::string& id) { return *scene().Texts.at(id); }
  QPoint TextPoint(const std::string& id) {
    return ToView(item(id).mapToScene(item(id).boundingRect().center()));
  }
  // The texts the text tool added, by id.
  std::vector<std::string> AddedTexts() {
    std::vector<std::string> ids;
    if (diagram->Texts)
      for (const auto& [id, text] : *diagram->Texts)
        if (id != "t1") ids.push_back(id);
    return ids;
  }
  void Key(Qt::Key key) {
    QTest::keyClick(viewport(), key);
    QCoreApplication::processEvents();  // an edit's end is told from the event loop
  }
  QString LastStep() { return history().text(history().index() - 1); }
};

TEST_F(TextTest, TheTextToolPlacesATextOpenForTypingAndHandsBackTheTool) {
  Show(ToolEdit);
  view().SetTool(ToolText);
  Click(ToView({-100, -250}));
  const std::vector<std::string> added = AddedTexts();
  ASSERT_EQ(added.size(), 1u);
  InlineTextItem& placed = item(added[0]);
  EXPECT_TRUE(placed.Editing());
  EXPECT_EQ(placed.textCursor().selectedText(), "Text");  // typing replaces the placeholder
  EXPECT_EQ(view().Tool(), ToolEdit);
  EXPECT_EQ(LastStep(), "Add Text");

  QTest::keyClicks(viewport(), "Internet e");  // E and a space are letters here, not commands
  Key(Qt::Key_Return);
  EXPECT_FALSE(placed.Editing());
  EXPECT_EQ(diagram->Texts->at(added[0])->Text, "Internet e");
  EXPECT_EQ(history().count(), 1);  // the typing belongs to "Add Text"
  EXPECT_EQ(view().Tool(), ToolEdit);

  history().undo();
  EXPECT_TRUE(AddedTexts().empty());
  EXPECT_FALSE(scene().Texts.contains(added[0]));
  history().redo();
  EXPECT_EQ(item(added[0]).toPlainText(), "Internet e");
  EXPECT_EQ(diagram->Texts->at(added[0])->PosX, -100);
}

TEST_F(TextTest, EscapeOrAnEmptyTextTakesAFreshTextBackWithoutATrace) {
  Show(ToolBrowse);
  const std::string before = DiagramJSON(*diagram);
  for (const bool escape : {true, false}) {
    view().SetTool(ToolText);
    Click(ToView({-100, -250}));
    ASSERT_EQ(AddedTexts().size(), 1u);
    if (escape) {
      QTest::keyClicks(viewport(), "typo");
      Key(Qt::Key_Escape);
    } else {
      Key(Qt::Key_Backspace);  // the placeholder was selected: nothing is left
      Key(Qt::Key_Return);
    }
    EXPECT_TRUE(AddedTexts().empty()) << escape;
    EXPECT_EQ(scene().Texts.size(), 1u);
    EXPECT_EQ(history().count(), 0) << escape;
    EXPECT_FALSE(history().canRedo());
    EXPECT_EQ(DiagramJSON(*diagram), before);
    EXPECT_EQ(view().Tool(), ToolBrowse);
  }
}

// Only the first edit of a text whose "Add Text" is still the newest step goes into that step;
// after any undo or redo an edit is a step of its own.
TEST_F(TextTest, AnUndoEndsTheFreshTextSoALaterEditIsItsOwnStep) {
  Show(ToolEdit);
  view().SetTool(ToolText);
  Click(ToView({-100, -250}));
  const std::vector<std::string> added = AddedTexts();
  ASSERT_EQ(added.size(), 1u);
  history().undo();
  history().redo();
  QTest::mouseDClick(viewport(), Qt::LeftButton, {}, TextPoint(added[0]));
  ASSERT_TRUE(item(added[0]).Editing());
  QTest::keyClicks(viewport(), "typed later");
  Key(Qt::Key_Return);
  ASSERT_EQ(history().count(), 2);
  EXPECT_EQ(LastStep(), "Edit Text");
  EXPECT_EQ(diagram->Texts->at(added[0])->Text, "typed later");
  history().undo();
  EXPECT_EQ(diagram->Texts->at(added[0])->Text, "Text");
}

TEST_F(TextTest, ADoubleClickUnderTheEditToolEditsOneStepPerChangedEdit) {
  Show(ToolBrowse);
  QTest::mouseDClick(viewport(), Qt::LeftButton, {}, TextPoint("t1"));
  EXPECT_FALSE(item("t1").Editing());  // browsing never edits

  view().SetTool(ToolEdit);
  QTest::mouseDClick(viewport(), Qt::LeftButton, {}, TextPoint("t1"));
  ASSERT_TRUE(item("t1").Editing());
  Key(Qt::Key_Return);  // unchanged: no step
  EXPECT_EQ(history().count(), 0);

  QTest::mouseDClick(viewport(), Qt::LeftButton, {}, TextPoint("t1"));
  QTest::keyClicks(viewport(), "Uplink to ISP, circuit 4711");
  QTest::keyClick(viewport(), Qt::Key_Return, Qt::ShiftModifier);  // a line break, not the end
  QTest::keyClicks(viewport(), "VLAN 12");
  Key(Qt::Key_Return);
  EXPECT_EQ(diagram->Texts->at("t1")->Text, "Uplink to ISP, circuit 4711\nVLAN 12");
  EXPECT_EQ(LastStep(), "Edit Text");
  EXPECT_EQ(history().count(), 1);

  // Emptied: the same step deletes it, and its undo brings it back as it was.
  QTest::mouseDClick(viewport(), Qt::LeftButton, {}, TextPoint("t1"));
  Key(Qt::Key_Delete);
  Key(Qt::Key_Return);
  EXPECT_FALSE(diagram->Texts->contains("t1"));
  EXPECT_EQ(LastStep(), "Delete Text");
  history().undo();
  EXPECT_EQ(item("t1").toPlainText(), "Uplink to ISP, circuit 4711\nVLAN 12");
  history().undo();
  EXPECT_EQ(item("t1").toPlainText(), "<b>DMZ</b>");
}

TEST_F(TextTest, TextsMoveAloneOrWithDevicesInOneStep) {
  Show(ToolEdit);
  const std::string before = DiagramJSON(*diagram);
  Drag(TextPoint("t1"), TextPoint("t1") + QPoint(40, 20));
  EXPECT_EQ(LastStep(), "Move Text");
  EXPECT_EQ(diagram->Texts->at("t1")->PosX, 40);
  EXPECT_EQ(diagram->Texts->at("t1")->PosY, 120);

  scene().QScene->clearSelection();
  item("t1").setSelected(true);
  scene().Devices.at("d1")->Rect->setSelected(true);
  Drag(BodyPoint("d1"), BodyPoint("d1") + QPoint(10, 30));
  EXPECT_EQ(LastStep(), "Move Items");
  EXPECT_EQ(history().count(), 2);
  EXPECT_EQ(diagram->Texts->at("t1")->PosX, 50);
  EXPECT_EQ(diagram->Devices->at("d1")->PosY, -70);

  history().undo();
  history().undo();
  EXPECT_EQ(DiagramJSON(*diagram), before);
  EXPECT_EQ(item("t1").pos(), QPointF(0, 100));
}

TEST_F(TextTest, DeleteKeysRemoveSelectedTextsAndUndoRestoresThem) {
  Show(ToolEdit);
  const std::string before = DiagramJSON(*diagram);
  Click(TextPoint("t1"));
  ASSERT_TRUE(item("t1").isSelected());
  Key(Qt::Key_Delete);
  EXPECT_EQ(LastStep(), "Delete Text");
  EXPECT_FALSE(diagram->Texts->contains("t1"));
  EXPECT_TRUE(diagram->Devices->contains("d1"));
  history().undo();
  EXPECT_EQ(DiagramJSON(*diagram), before);
  EXPECT_EQ(item("t1").pos(), QPointF(0, 100));
}

TEST_F(TextTest, MarkupInADocumentShowsLiterally) {
  Show();
  EXPECT_EQ(item("t1").toPlainText(), "<b>DMZ</b>");
  QTextCursor cursor(item("t1").document());
  cursor.movePosition(QTextCursor::NextCharacter);
  EXPECT_FALSE(cursor.charFormat().fontWeight() > QFont::Normal);
}

}  // namespace
}  // namespace ws::canvas::test
