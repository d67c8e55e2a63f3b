// Groups on the canvas, driven through the real view: drawn from the file behind everything else,
// added with the rubber band, moved with what lies in them, resized, renamed in place, deleted,
// each one undoable step that the saved JSON shows.

#include <gtest/gtest.h>

#include <QGraphicsItem>
#include <QImage>
#include <QTest>
#include <QUndoStack>
#include <cmath>
#include <limits>

#include "canvas/group_item.h"
#include "canvas/inline_text.h"
#include "canvas/item_tags.h"
#include "canvas/scene.h"
#include "diagram_state.h"
#include "edit/editor.h"
#include "export/export.h"
#include "test_support.h"
#include "view_harness.h"

namespace ws::canvas::test {
namespace {

using ws::test::DiagramJSON;
using ws::test::MakeDevice;
using ws::test::MakeLink;

std::shared_ptr<Group> MakeGroup(const std::string& id, const std::string& title, double x,
                                 double y, double w, double h) {
  auto g = std::make_shared<Group>();
  *g = {id, title, x, y, w, h};
  return g;
}

QRectF RecordRect(const Group& g) { return {g.PosX, g.PosY, g.Width, g.Height}; }

class GroupTest : public ViewHarness {
 protected:
  // Core holds d1 and a text; d2 lies outside every group; Access stays untouched.
  void SetUp() override {
    Ensure(diagram->Groups)["g1"] = MakeGroup("g1", "Core", -300, -200, 300, 200);
    Ensure(diagram->Groups)["g2"] = MakeGroup("g2", "Access", 100, 100, 200, 150);
    Ensure(diagram->Devices)["d1"] = MakeDevice("d1", -250, -120, {{"p1", "P1"}}, "core-1");
    Ensure(diagram->Devices)["d2"] = MakeDevice("d2", 100, -300, {{"p1", "P1"}}, "edge-1");
    Ensure(diagram->Links)["l1"] = MakeLink("l1", "d1", "p1", "d2", "p1");
    auto text = std::make_shared<Text>();
    *text = {"t1", "Uplink", -200, -60};
    Ensure(diagram->Texts)["t1"] = text;
  }

  GroupItem& group(const std::string& id) { return *scene().Groups.at(id); }
  Group& record(const std::string& id) { return *diagram->Groups->at(id); }
  QPoint TitlePoint(const std::string& id) {
    return ToView(group(id).Rect().topLeft() + QPointF(group(id).Rect().width() - 30, 12));
  }
  QPoint Corner(const std::string& id) { return ToView(group(id).Rect().bottomRight()); }
  QString LastStep() { return history().text(history().index() - 1); }
};

TEST_F(GroupTest, GroupsFromAFileAreDrawnBehindEverythingWithTheirTitles) {
  Show();
  ASSERT_EQ(scene().Groups.size(), 2u);
  for (const auto& [id, title] : {std::pair{"g1", "Core"}, std::pair{"g2", "Access"}}) {
    GroupItem& g = group(id);
    EXPECT_EQ(g.Rect(), RecordRect(record(id)));
    EXPECT_EQ(itemType(&g), kTypeGroup);
    EXPECT_EQ(itemID(&g), id);
    EXPECT_EQ(g.Title->toPlainText().toStdString(), title);
    // Top left, inside the title bar.
    const QPointF titleAt = g.Title->mapToScene(QPointF(0, 0)) - g.Rect().topLeft();
    EXPECT_GE(titleAt.x(), 0);
    EXPECT_LT(titleAt.x(), 10);
    EXPECT_LT(titleAt.y(), kGroupTitleHeight);
    EXPECT_LT(g.zValue(), scene().Links.at("l1")->Path->zValue());
    EXPECT_LT(g.zValue(), scene().Devices.at("d1")->Rect->zValue());
  }
  // The device inside is what a click there reaches; the title bar reaches the group.
  EXPECT_EQ(itemID(view().itemAtPosWithFilter(BodyPoint("d1"), false)), "d1");
  EXPECT_EQ(itemID(view().itemAtPosWithFilter(TitlePoint("g1"), false)), "g1");
}

TEST_F(GroupTest, AGroupIsDrawnWithTheRubberBandAndUndone) {
  Show(ToolEdit);
  const std::string before = DiagramJSON(*diagram);
  view().ArmAddGroup(true);
  Drag(ToView({-350, 200}), ToView({-150, 320}));
  EXPECT_FALSE(view().AddingGroup());  // one group per arming
  ASSERT_EQ(diagram->Groups->size(), 3u);
  std::string id;
  for (const auto& [key, g] : *diagram->Groups)
    if (key != "g1" && key != "g2") id = key;
  EXPECT_EQ(record(id).Title, "Group");
  EXPECT_NEAR(record(id).PosX, -350, 1);
  EXPECT_NEAR(record(id).Width, 200, 1);
  EXPECT_NEAR(record(id).Height, 120, 1);
  EXPECT_EQ(LastStep(), "Add Group");
  EXPECT_TRUE(group(id).isSelected());

  history().undo();
  EXPECT_EQ(DiagramJSON(*diagram), before);
  EXPECT_FALSE(scene().Groups.contains(id));
  history().redo();
  ASSERT_TRUE(scene().Groups.contains(id));
  EXPECT_EQ(group(id).Rect(), RecordRect(record(id)));
}

TEST_F(GroupTest, ATinyDragGivesTheSmallestGroupAndSnapPutsCornersOnTheGrid) {
  diagram->View.SnapToGrid = true;
  Show(ToolEdit);
  view().ArmAddGroup(true);
  Drag(ToView({-333, 207}), ToView({-331, 209}));
  view().ArmAddGroup(true);
  Drag(ToView({-347, 393}), ToView({-187, 471}));
  std::vector<QRectF> added;
  for (const auto& [key, g] : *diagram->Groups)
    if (key != "g1" && key != "g2") added.push_back(RecordRect(*g));
  ASSERT_EQ(added.size(), 2u);
  for (const QRectF& r : added) {
    EXPECT_GE(r.width(), kGroupMinSize);
    EXPECT_GE(r.height(), kGroupMinSize);
    for (double v : {r.left(), r.top(), r.right(), r.bottom()}) EXPECT_EQ(std::fmod(v, 20), 0) << v;
  }
}

TEST_F(GroupTest, MovingByTheTitleBarTakesWhatLiesInsideInOneStep) {
  Show(ToolEdit);
  const std::string before = DiagramJSON(*diagram);
  const QPainterPath linkBefore = scene().Links.at("l1")->Path->path();
  Drag(TitlePoint("g1"), TitlePoint("g1") + QPoint(100, 60));
  EXPECT_EQ(LastStep(), "Move Group");
  EXPECT_EQ(history().count(), 1);
  EXPECT_EQ(RecordRect(record("g1")), QRectF(-200, -140, 300, 200));
  EXPECT_EQ(diagram->Devices->at("d1")->PosX, -150);
  EXPECT_EQ(diagram->Devices->at("d1")->PosY, -60);
  EXPECT_EQ(diagram->Texts->at("t1")->PosX, -100);
  EXPECT_EQ(scene().Texts.at("t1")->pos(), QPointF(-100, 0));
  EXPECT_EQ(diagram->Devices->at("d2")->PosX, 100);  // outside: stays
  EXPECT_EQ(RecordRect(record("g2")), QRectF(100, 100, 200, 150));
  EXPECT_NE(scene().Links.at("l1")->Path->path(), linkBefore);  // the link followed

  history().undo();
  EXPECT_EQ(DiagramJSON(*diagram), before);
  EXPECT_EQ(scene().Devices.at("d1")->Rect->pos(), QPointF(-250, -120));
  EXPECT_EQ(group("g1").Rect(), QRectF(-300, -200, 300, 200));
  history().redo();
  EXPECT_EQ(scene().Devices.at("d1")->Rect->pos(), QPointF(-150, -60));
  EXPECT_EQ(group("g1").Rect(), QRectF(-200, -140, 300, 200));
}

// The drag keeps the group until the release, even when the tool changes under it (the space bar
// held for panning, a shortcut): the group goes all the way, with what lies in it, in one step.
TEST_F(GroupTest, AToolSwitchDuringTheDragLeavesTheGroupToTheRelease) {
  Show(ToolEdit);
  const QPoint from = TitlePoint("g1");
  Press(from);
  MoveWithButton(from + QPoint(50, 30));
  view().SetTool(ToolBrowse);
  MoveWithButton(from + QPoint(100, 60));
  EXPECT_EQ(group("g1").Rect(), QRectF(-200, -140, 300, 200));
  Release(from + QPoint(100, 60));
  EXPECT_EQ(history().count(), 1);
  EXPECT_EQ(LastStep(), "Move Group");
  EXPECT_EQ(RecordRect(record("g1")), QRectF(-200, -140, 300, 200));
  EXPECT_EQ(diagram->Devices->at("d1")->PosX, -150);
  EXPECT_EQ(diagram->Devices->at("d1")->PosY, -60);
}

// A stack inside moves with the group. The drag itself changes nothing the window hears of: the
// diagram is stamped once, by the step the release makes.
TEST_F(GroupTest, AStackInsideMovesWithTheGroupAndTheDragStampsOnce) {
  auto stack = ws::test::MakeStack("s1", "pair", {{"m1", "", 1, "", 0}});
  stack->PosX = -290;
  stack->PosY = -170;
  ws::test::Put(*diagram, stack);
  Show(ToolEdit);
  const QPointF from = scene().Stacks.at("s1")->Rect->pos();
  ASSERT_TRUE(QRectF(-300, -200, 300, 200)
                  .contains(scene().Stacks.at("s1")->Rect->sceneBoundingRect().center()));
  int stamps = 0;
  QObject::connect(canvas->Editor.get(), &edit::Editor::changed, [&] { ++stamps; });
  const std::string before = DiagramJSON(*diagram);
  Drag(TitlePoint("g1"), TitlePoint("g1") + QPoint(100, 60));
  EXPECT_EQ(LastStep(), "Move Group");
  EXPECT_EQ(stamps, 1);
  EXPECT_EQ(scene().Stacks.at("s1")->Rect->pos(), from + QPointF(100, 60));
  EXPECT_EQ(stack->PosX, from.x() + 100);
  EXPECT_EQ(stack->PosY, from.y() + 60);
  history().undo();
  EXPECT_EQ(DiagramJSON(*diagram), before);
  EXPECT_EQ(scene().Stacks.at("s1")->Rect->pos(), from);
}

TEST_F(GroupTest, AHandleResizesAndNeverBelowTheSmallestSize) {
  Show(ToolEdit);
  const std::string before = DiagramJSON(*diagram);
  Click(TitlePoint("g1"));
  ASSERT_TRUE(group("g1").isSelected());
  Drag(Corner("g1"), Corner("g1") + QPoint(50, 30));
  EXPECT_EQ(LastStep(), "Resize Group");
  EXPECT_EQ(RecordRect(record("g1")), QRectF(-300, -200, 350, 230));
  EXPECT_EQ(diagram->Devices->at("d1")->PosX, -250);  // contents stay
  // Past the opposite corner: the smallest group, its top left kept.
  Drag(Corner("g1"), ToView({-600, -500}));
  EXPECT_EQ(RecordRect(record("g1")), QRectF(-300, -200, kGroupMinSize, kGroupMinSize));
  history().undo();
  history().undo();
  EXPECT_EQ(DiagramJSON(*diagram), before);
  EXPECT_EQ(group("g1").Rect(), QRectF(-300, -200, 300, 200));
}

TEST_F(GroupTest, ADoubleClickRenamesInPlaceAndEscapeLeavesNoStep) {
  Show(ToolEdit);
  QTest::mouseDClick(viewport(), Qt::LeftButton, {}, TitlePoint("g1"));
  ASSERT_TRUE(group("g1").Title->Editing());
  QTest::keyClicks(viewport(), "Old core");
  QTest::keyClick(viewport(), Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_FALSE(group("g1").Title->Editing());
  EXPECT_EQ(group("g1").Title->toPlainText(), "Core");
  EXPECT_EQ(history().count(), 0);

  QTest::mouseDClick(viewport(), Qt::LeftButton, {}, TitlePoint("g1"));
  // Keys that are commands elsewhere (Delete, a space) are the title's while it is edited.
  QTest::keyClicks(viewport(), "<b>DC</b> east");
  QTest::keyClick(viewport(), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(record("g1").Title, "<b>DC</b> east");
  EXPECT_EQ(group("g1").Title->toPlainText(), "<b>DC</b> east");  // shown literally
  EXPECT_EQ(LastStep(), "Edit Group");
  EXPECT_EQ(history().count(), 1);
  history().undo();
  EXPECT_EQ(record("g1").Title, "Core");
  EXPECT_EQ(group("g1").Title->toPlainText(), "Core");
}

TEST_F(GroupTest, DeleteRemovesTheGroupOnlyAndUndoBringsItBackWithItsID) {
  Show(ToolEdit);
  const std::string before = DiagramJSON(*diagram);
  Click(TitlePoint("g1"));
  QTest::keyClick(viewport(), Qt::Key_Delete);
  EXPECT_EQ(LastStep(), "Delete Group");
  EXPECT_FALSE(diagram->Groups->contains("g1"));
  EXPECT_FALSE(scene().Groups.contains("g1"));
  EXPECT_TRUE(diagram->Devices->contains("d1"));
  EXPECT_TRUE(diagram->Texts->contains("t1"));
  EXPECT_TRUE(scene().Links.contains("l1"));
  history().undo();
  EXPECT_EQ(DiagramJSON(*diagram), before);
  ASSERT_TRUE(scene().Groups.contains("g1"));
  EXPECT_EQ(group("g1").Title->toPlainText(), "Core");
}

TEST_F(GroupTest, ThePlaceInsideAGroupIsCanvasForTheRubberBand) {
  Show(ToolEdit);
  // From inside Core's body around d1: d1 is selected, Core is not.
  Drag(ToView({-290, -150}), ToView({-100, -20}));
  EXPECT_TRUE(scene().Devices.at("d1")->Rect->isSelected());
  EXPECT_FALSE(group("g1").isSelected());
  EXPECT_EQ(history().count(), 0);
}

TEST_F(GroupTest, ExportsDrawGroupsWithoutTheirHandles) {
  Show(ToolEdit);
  Click(TitlePoint("g2"));  // selected: handles on screen, none on paper
  ws::test::TempDir dir;
  const std::string path = dir.path() + "/groups.png";
  ASSERT_TRUE(exporter::ExportPNG(scene().QScene.get(), path));
  const QImage image(QString::fromStdString(path));
  ASSERT_FALSE(image.isNull());
  const QPointF origin = scene().QScene->sceneRect().topLeft();
  const auto pixel = [&](QPointF scenePoint) {
    return image.pixelColor((scenePoint - origin).toPoint());
  };
  const QColor paper = pixel({-50, 200});
  // Inside Access, clear of everything else: the group's wash, not the paper.
  EXPECT_NE(pixel({200, 200}), paper);
  // Where the bottom-right handle's border would be, just outside the group.
  EXPECT_EQ(pixel({303, 246}), paper);
}

TEST_F(GroupTest, DamagedGroupsAreDrawnSaneAndWrittenBackUnchanged) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double x, y, w, h;
  } cases[] = {{0, 0, -5, 0},
               {1e308, -1e308, 1e308, 50},
               {nan, 10, nan, inf},
               {-inf, inf, 0, -inf},
               {10, 20, 39.5, 1e-300}};
  for (const auto& c : cases) {
    const QRectF drawn = GroupDrawnRect({"g", "", c.x, c.y, c.w, c.h});
    for (double v : {drawn.x(), drawn.y(), drawn.width(), drawn.height()})
      EXPECT_TRUE(std::isfinite(v));
    EXPECT_GE(drawn.width(), kGroupMinSize);
    EXPECT_GE(drawn.height(), kGroupMinSize);
    EXPECT_LE(std::abs(drawn.x()), 1e6);
  }
  // Finite damage survives a file; the drawn group is sane and the record untouched.
  Ensure(diagram->Groups)["bad"] = MakeGroup("bad", "Bad", 1e308, -1e308, -5, 0);
  Show(ToolEdit);  // draws the link, which fills in its label
  const std::string before = DiagramJSON(*diagram);
  EXPECT_EQ(record("bad").Width, -5);
  EXPECT_EQ(group("bad").Rect(), QRectF(1e6, -1e6, kGroupMinSize, kGroupMinSize));
  Drag(TitlePoint("g1"), TitlePoint("g1") + QPoint(40, 0));  // an edit of another group
  history().undo();
  scene().RebuildFromDiagram();
  EXPECT_EQ(DiagramJSON(*diagram), before);
}

}  // namespace
}  // namespace ws::canvas::test
