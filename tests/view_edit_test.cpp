// Deleting, moving and placing text through a real view, and the undo of each.

#include <algorithm>
#include <vector>

#include "edit/link_rules.h"
#include "json/diagram_codec.h"
#include "view_harness.h"

namespace ws::canvas::test {
namespace {

using ws::test::MakeDevice;
using ws::test::MakeLink;
using ws::test::Put;

// d1 has three links: to d2 twice and to d3 once; d2-d3 has one more.
class Edit : public ViewHarness {
 protected:
  void SetUp() override {
    Put(*diagram, MakeDevice("d1", -300, -100, {{"a1", "Gi1"}, {"a2", "Gi2"}, {"a3", "Gi3"}}));
    Put(*diagram, MakeDevice("d2", 100, -100, {{"b1", "Gi1", "left"}, {"b2", "Gi2", "left"}}));
    Put(*diagram, MakeDevice("d3", -100, 100, {{"c1", "Gi1", "top"}, {"c2", "Gi2", "right"}}));
    Put(*diagram, MakeLink("l1", "d1", "a1", "d2", "b1", "copper", "uplink"));
    // Stored from d2 to d1, so d1 is the second end here and the first end in l1 and l3. Deleting
    // d1 has to find it at both ends.
    Put(*diagram, MakeLink("l2", "d2", "b2", "d1", "a2", "fiber", "backup"));
    Put(*diagram, MakeLink("l3", "d1", "a3", "d3", "c1", "serial"));
    // The one link that does not touch d1, so it is what remains after d1 is deleted.
    Put(*diagram, MakeLink("l4", "d2", "b1", "d3", "c2"));
  }
  QPointF DevicePos(const std::string& id) { return scene().Devices.at(id)->Rect->pos(); }
  // A position is kept twice, in the record and on the drawn item. The move tests read both, since
  // a drag, an undo and a redo all have to keep them equal.
  QPointF RecordPos(const std::string& id) {
    const auto& device = diagram->Devices->at(id);
    return {device->PosX, device->PosY};
  }
  std::vector<std::string> LinkIDs() {
    std::vector<std::string> ids;
    for (const auto& [id, link] : *diagram->Links) ids.push_back(id);
    return ids;
  }
  // Read from the scene, in contrast to LinkIDs, so a record that was removed while its item
  // stayed, or the other way round, shows up as a difference between the two lists.
  std::vector<std::string> DrawnLinkIDs() {
    std::vector<std::string> ids;
    for (const auto& [id, link] : scene().Links) ids.push_back(id);
    return ids;
  }
  void Select(std::initializer_list<QGraphicsItem*> items) {
    // Clearing first makes the selection exactly the given items, whatever an earlier click or
    // step left selected.
    scene().QScene->clearSelection();
    for (QGraphicsItem* item : items) item->setSelected(true);
  }
  QGraphicsItem* LinkItem(const std::string& id) { return scene().Links.at(id)->Path; }
  QGraphicsItem* DeviceItem(const std::string& id) { return scene().Devices.at(id)->Rect; }
  void Key(Qt::Key key) { QTest::keyClick(&view(), key); }
};

// --- delete ----------------------------------------------------------------------------------

TEST_F(Edit, DeleteKeysRemoveSelectedLinksBeforeDevices) {
  for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
    SCOPED_TRACE(key);
    diagram = ws::test::FreshDiagram();
    SetUp();
    Show(ToolBrowse);
    const std::shared_ptr<Link> l3 = diagram->Links->at("l3");
    // With a link and a device both selected, the first key press takes only l1. The second finds
    // no selected link left and deletes d1, along with l2 and l3.
    Select({LinkItem("l1"), DeviceItem("d1")});

    Key(key);
    EXPECT_EQ(LinkIDs(), (std::vector<std::string>{"l2", "l3", "l4"}));
    EXPECT_TRUE(diagram->Devices->contains("d1"));
    EXPECT_TRUE(scene().Devices.contains("d1"));
    ASSERT_EQ(history().count(), 1);
    EXPECT_EQ(history().text(0), "Delete Link");

    Key(key);
    EXPECT_FALSE(diagram->Devices->contains("d1"));
    EXPECT_FALSE(scene().Devices.contains("d1"));
    EXPECT_EQ(LinkIDs(), (std::vector<std::string>{"l4"}));
    EXPECT_EQ(DrawnLinkIDs(), (std::vector<std::string>{"l4"}));
    ASSERT_EQ(history().count(), 2);
    EXPECT_EQ(history().text(1), "Delete Device");

    // The device's kept links no longer hold the link deleted first.
    history().undo();
    // l1 does not come back with the device, because it was removed by its own step, which is
    // still done. Only the links that went with d1 return.
    EXPECT_EQ(LinkIDs(), (std::vector<std::string>{"l2", "l3", "l4"}));
    EXPECT_EQ(diagram->Links->at("l3"), l3);

    Key(key);  // nothing is selected now: the key goes on to the toolkit
    EXPECT_EQ(history().count(), 2);
  }
}

TEST_F(Edit, DeletingTwoLinksIsTwoStepsAndUndoRestoresBoth) {
  Show(ToolEdit);
  const std::shared_ptr<Link> l1 = diagram->Links->at("l1");
  const std::shared_ptr<Link> l2 = diagram->Links->at("l2");
  Select({LinkItem("l1"), LinkItem("l2")});
  EXPECT_TRUE(view().deleteSelectedLinks());
  ASSERT_EQ(history().count(), 2);
  EXPECT_EQ(history().text(0), "Delete Link");
  EXPECT_EQ(history().text(1), "Delete Link");
  EXPECT_EQ(LinkIDs(), (std::vector<std::string>{"l3", "l4"}));
  EXPECT_EQ(DrawnLinkIDs(), (std::vector<std::string>{"l3", "l4"}));

  // Each link was recorded as a step of its own, so it takes two undos to bring back both.
  history().undo();
  history().undo();
  EXPECT_EQ(LinkIDs(), (std::vector<std::string>{"l1", "l2", "l3", "l4"}));
  EXPECT_EQ(DrawnLinkIDs(), (std::vector<std::string>{"l1", "l2", "l3", "l4"}));
  // The same record objects must return, so their kinds and labels survive without being copied.
  EXPECT_EQ(diagram->Links->at("l1"), l1);
  EXPECT_EQ(diagram->Links->at("l2"), l2);
  EXPECT_EQ(l1->Kind, "copper");
  EXPECT_EQ(l1->Label, "uplink");
  EXPECT_EQ(l2->Kind, "fiber");
  EXPECT_EQ(l2->Label, "backup");

  history().redo();
  history().redo();
  EXPECT_EQ(LinkIDs(), (std::vector<std::string>{"l3", "l4"}));
  EXPECT_EQ(DrawnLinkIDs(), (std::vector<std::string>{"l3", "l4"}));
}

TEST_F(Edit, DeleteDeviceUndoRestoresTheDeviceAndItsLinks) {
  Show(ToolEdit);
  const std::shared_ptr<Device> d1 = diagram->Devices->at("d1");
  std::vector<std::shared_ptr<Link>> before;
  for (const char* id : {"l1", "l2", "l3"}) before.push_back(diagram->Links->at(id));
  Select({DeviceItem("d1")});
  Key(Qt::Key_Delete);
  ASSERT_EQ(history().count(), 1);
  EXPECT_EQ(history().text(0), "Delete Device");
  EXPECT_FALSE(diagram->Devices->contains("d1"));
  EXPECT_EQ(LinkIDs(), (std::vector<std::string>{"l4"}));
  EXPECT_EQ(DrawnLinkIDs(), (std::vector<std::string>{"l4"}));

  history().undo();
  EXPECT_EQ(diagram->Devices->at("d1"), d1);
  ASSERT_TRUE(scene().Devices.contains("d1"));
  // The item is drawn again at the place held in the record, not at a default one.
  EXPECT_EQ(DevicePos("d1"), QPointF(-300, -100));
  EXPECT_EQ(LinkIDs(), (std::vector<std::string>{"l1", "l2", "l3", "l4"}));
  EXPECT_EQ(DrawnLinkIDs(), (std::vector<std::string>{"l1", "l2", "l3", "l4"}));
  for (const std::shared_ptr<Link>& link : before) EXPECT_EQ(diagram->Links->at(link->ID), link);
  // The returned link has to bring its port back into view too; a1 is shown because l1 ends there.
  EXPECT_TRUE(PortShown("d1", "a1"));

  history().redo();
  EXPECT_FALSE(diagram->Devices->contains("d1"));
  EXPECT_EQ(LinkIDs(), (std::vector<std::string>{"l4"}));
}

// A link the scene cannot draw (its port is missing) still goes with its device; left behind it
// would stay in the file where nobody could see or delete it.
TEST_F(Edit, DeleteDeviceTakesItsUndrawnLinksAlongAndUndoBringsThemBack) {
  Put(*diagram, MakeLink("l5", "d1", "gone", "d3", "c1"));
  Show(ToolEdit);
  ASSERT_FALSE(scene().Links.contains("l5"));
  const std::shared_ptr<Link> l5 = diagram->Links->at("l5");
  Select({DeviceItem("d1")});
  Key(Qt::Key_Delete);
  EXPECT_EQ(LinkIDs(), (std::vector<std::string>{"l4"}));
  // The encoded text is what would be saved, so this looks for traces of l5 beyond the link table.
  // The quotes in the search make it match the whole id only.
  const std::string saved = json::EncodeDiagram(*diagram, false).value();
  EXPECT_EQ(saved.find("\"l5\""), std::string::npos);

  history().undo();
  EXPECT_EQ(LinkIDs(), (std::vector<std::string>{"l1", "l2", "l3", "l4", "l5"}));
  EXPECT_EQ(diagram->Links->at("l5"), l5);
  history().redo();
  EXPECT_EQ(LinkIDs(), (std::vector<std::string>{"l4"}));
}

// Ids are matched exactly, as the scene draws them: a second device whose id differs only in
// case keeps its links, and so does a link recorded against the id with blanks around it.
TEST_F(Edit, DeleteDeviceLeavesTheLinksOfADeviceWhoseIdDiffersInCase) {
  Put(*diagram, MakeDevice("D1", 300, 300, {{"q1", "Gi9", "left", 1}}));
  Put(*diagram, MakeLink("upper", "D1", "q1", "d3", "c1"));
  Put(*diagram, MakeLink("blanks", " d1 ", "a1", "d3", "c1"));
  Show(ToolEdit);
  ASSERT_TRUE(scene().Links.contains("upper"));
  Select({DeviceItem("d1")});
  Key(Qt::Key_Delete);
  // The lists are compared in ascending order, so "blanks" comes before "l4" and "upper" last. l1,
  // l2 and l3 are gone because they name "d1" exactly.
  EXPECT_EQ(LinkIDs(), (std::vector<std::string>{"blanks", "l4", "upper"}));
  EXPECT_TRUE(scene().Links.contains("upper"));
  history().undo();
  EXPECT_EQ(LinkIDs(), (std::vector<std::string>{"blanks", "l1", "l2", "l3", "l4", "upper"}));
}

// d1 and d2 are joined by a channel c over l1 and l2; deleting d1 takes all three, and its undo
// must hide both members again, whatever order the links come back in.
TEST_F(Edit, UndoOfDeleteDeviceKeepsTheChannelMembersHidden) {
  // References into the port tables of the two records. The channel port added below goes straight
  // into the diagram, so it has to be there before Show draws it.
  auto& p1 = *diagram->Devices->at("d1")->Ports;
  auto& p2 = *diagram->Devices->at("d2")->Ports;
  for (auto* ports : {&p1, &p2}) {
    auto channel = std::make_shared<Port>();
    channel->ID = "pc";
    channel->Kind = "port-channel";
    channel->Side = "top";
    (*ports)["pc"] = channel;
  }
  p1.at("pc")->ChannelMembers = {"a1", "a2"};
  p2.at("pc")->ChannelMembers = {"b1", "b2"};
  // Ids around the members', so that the channel is drawn both before and after them.
  for (const char* id : {"c", "l0", "m"}) {
    SCOPED_TRACE(id);
    // Removes the channel of the round before, whichever id it had, so that one channel at a time
    // covers l1 and l2.
    for (const char* other : {"c", "l0", "m"}) diagram->Links->erase(other);
    Put(*diagram, MakeLink(id, "d1", "pc", "d2", "pc", "logical"));
    Show(ToolEdit);
    // Looks the link items up on each call, because deleting and restoring d1 replaces them and a
    // stored pointer would be stale.
    const auto hidden = [&] {
      return std::vector<bool>{!scene().Links.at("l1")->Path->isVisible(),
                               !scene().Links.at("l2")->Path->isVisible()};
    };
    ASSERT_EQ(hidden(), (std::vector<bool>{true, true}));
    view().deleteDevice("d1");
    history().undo();
    ASSERT_TRUE(scene().Links.contains(id));
    EXPECT_EQ(hidden(), (std::vector<bool>{true, true}));
  }
}

TEST_F(Edit, SelectedDevicesAreDeletedOneStepEach) {
  Show(ToolEdit);
  Select({DeviceItem("d1"), DeviceItem("d3")});
  EXPECT_TRUE(view().deleteSelectedDevices());
  ASSERT_EQ(history().count(), 2);
  EXPECT_EQ(diagram->Devices->size(), 1u);
  // Both deletions together empty the table: l1, l2 and l3 go with d1, and l4, which joins d2 and
  // d3, goes with d3.
  EXPECT_EQ(LinkIDs(), (std::vector<std::string>{}));
  history().undo();
  EXPECT_EQ(diagram->Devices->size(), 2u);
  history().undo();
  EXPECT_EQ(diagram->Devices->size(), 3u);
  EXPECT_EQ(LinkIDs(), (std::vector<std::string>{"l1", "l2", "l3", "l4"}));
  EXPECT_EQ(DrawnLinkIDs(), (std::vector<std::string>{"l1", "l2", "l3", "l4"}));
}

TEST_F(Edit, NothingSelectedDeletesNothing) {
  View& v = Show(ToolEdit);
  EXPECT_FALSE(v.deleteSelectedLinks());
  EXPECT_FALSE(v.deleteSelectedDevices());
  // An unknown id is ignored and must not leave an empty step in the history.
  v.deleteLink("missing");
  v.deleteDevice("missing");
  EXPECT_EQ(history().count(), 0);
}

TEST(LinkEndsOnDevice, MatchesTheExactIdOfADeviceEnd) {
  const auto link = [](std::string a, std::string b, bool stackA) {
    Link l;
    l.PortA = {std::move(a), "x"};
    l.PortB = {std::move(b), "y"};
    // With StackA set, the first end belongs to a stack, so the device id left in PortA no longer
    // counts. The last case expects false even though PortA names d1.
    if (stackA) l.StackA = StackEndpoint{"s1", "m1", "x", false};
    return l;
  };
  struct Case {
    const char* what;
    Link link;
    bool on;
  };
  const std::vector<Case> cases = {
      {"end a", link("d1", "d2", false), true},
      {"end b", link("d3", "d1", false), true},
      {"other case", link("D1", "d2", false), false},
      {"blanks around", link(" d1\t", "d2", false), false},
      {"longer id", link("d10", "d2", false), false},
      {"a stack end naming the device", link("d1", "d2", true), false},
  };
  for (const Case& c : cases) EXPECT_EQ(edit::LinkEndsOnDevice(c.link, "d1"), c.on) << c.what;
}

// --- move ------------------------------------------------------------------------------------

TEST_F(Edit, PressAndReleaseWithoutMovingRecordsNothing) {
  Show(ToolEdit);
  // The press alone selects the device and notes where it stood. Without a change of place the
  // release has no move to record.
  Click(BodyPoint("d1"));
  EXPECT_EQ(history().count(), 0);
  EXPECT_EQ(DevicePos("d1"), QPointF(-300, -100));
}

TEST_F(Edit, DraggingOneDeviceByOneUnitIsOneMoveAndUndoPutsItBackExactly) {
  View& v = Show(ToolEdit);
  const QPoint grab = BodyPoint("d1");
  Press(grab);
  // One pixel is one scene unit here, so -300 becomes -299. Even this smallest drag has to count
  // as a move.
  MoveWithButton(grab + QPoint(1, 0));
  Release(grab + QPoint(1, 0));

  ASSERT_EQ(history().count(), 1);
  EXPECT_EQ(history().text(0), "Move Device");
  EXPECT_EQ(DevicePos("d1"), QPointF(-299, -100));
  EXPECT_EQ(RecordPos("d1"), QPointF(-299, -100));
  EXPECT_EQ(v.PressedItemID(), "");
  EXPECT_FALSE(v.PressedItemStart());

  history().undo();
  // The coordinates are compared as plain numbers because QPointF compares with a tolerance, and
  // undo has to restore the exact values.
  EXPECT_EQ(DevicePos("d1").x(), -300);
  EXPECT_EQ(DevicePos("d1").y(), -100);
  EXPECT_EQ(diagram->Devices->at("d1")->PosX, -300);
  EXPECT_EQ(diagram->Devices->at("d1")->PosY, -100);
  history().redo();
  EXPECT_EQ(RecordPos("d1"), QPointF(-299, -100));
  EXPECT_EQ(DevicePos("d1"), QPointF(-299, -100));
}

TEST_F(Edit, UndoOfAMovePutsTheLinksBackToo) {
  Show(ToolEdit);
  const QPainterPath before = scene().Links.at("l3")->Path->path();
  // Only d1 moves, while the other end of l3 stays with d3, so the link has to be routed again.
  // After the undo its path must match the copy taken before the drag.
  Drag(BodyPoint("d1"), BodyPoint("d1") + QPoint(0, 60));
  EXPECT_NE(scene().Links.at("l3")->Path->path(), before);
  history().undo();
  EXPECT_EQ(scene().Links.at("l3")->Path->path(), before);
}

TEST_F(Edit, DraggingSeveralSelectedDevicesIsOneStepForAllOfThem) {
  Show(ToolEdit);
  Select({DeviceItem("d1"), DeviceItem("d2")});
  const QPoint grab = BodyPoint("d1");
  Press(grab);
  MoveWithButton(grab + QPoint(15, 10));
  // The second move is measured from the grab point, not added to the first: d1 ends at -300 + 30
  // = -270 and -100 + 20 = -80. Both moves belong to one press, so they make a single step.
  MoveWithButton(grab + QPoint(30, 20));
  Release(grab + QPoint(30, 20));

  ASSERT_EQ(history().count(), 1);
  EXPECT_EQ(history().text(0), "Move Device");
  EXPECT_EQ(DevicePos("d1"), QPointF(-270, -80));
  EXPECT_EQ(DevicePos("d2"), QPointF(130, -80));
  EXPECT_EQ(RecordPos("d1"), QPointF(-270, -80));
  EXPECT_EQ(RecordPos("d2"), QPointF(130, -80));
  EXPECT_EQ(DevicePos("d3"), QPointF(-100, 100)) << "not selected, not moved";
  EXPECT_EQ(RecordPos("d3"), QPointF(-100, 100));

  history().undo();
  EXPECT_EQ(DevicePos("d1"), QPointF(-300, -100));
  EXPECT_EQ(DevicePos("d2"), QPointF(100, -100));
  EXPECT_EQ(RecordPos("d1"), QPointF(-300, -100));
  EXPECT_EQ(RecordPos("d2"), QPointF(100, -100));

  history().redo();
  EXPECT_EQ(RecordPos("d1"), QPointF(-270, -80));
  EXPECT_EQ(RecordPos("d2"), QPointF(130, -80));
  EXPECT_EQ(DevicePos("d2"), QPointF(130, -80));
}

TEST_F(Edit, AnUnselectedDeviceIsDraggedAloneEvenWhenOthersWereSelected) {
  Show(ToolEdit);
  // d2 is selected but the press lands on d1, which is not. The old selection must not be dragged
  // along: d1 goes to -280 and d2 stays at 100.
  Select({DeviceItem("d2")});
  Drag(BodyPoint("d1"), BodyPoint("d1") + QPoint(20, 0));
  ASSERT_EQ(history().count(), 1);
  EXPECT_EQ(RecordPos("d1"), QPointF(-280, -100));
  EXPECT_EQ(RecordPos("d2"), QPointF(100, -100));
  history().undo();
  EXPECT_EQ(RecordPos("d1"), QPointF(-300, -100));
}

TEST_F(Edit, TheBrowseToolMovesNothing) {
  Show(ToolBrowse);
  Drag(BodyPoint("d1"), BodyPoint("d1") + QPoint(40, 0));
  EXPECT_EQ(DevicePos("d1"), QPointF(-300, -100));
  EXPECT_EQ(history().count(), 0);
  EXPECT_FALSE(DeviceItem("d1")->flags().testFlag(QGraphicsItem::ItemIsMovable));
}

TEST_F(Edit, APressOnAnythingButADeviceForgetsTheDragStart) {
  View& v = Show(ToolEdit);
  Press(BodyPoint("d1"));
  EXPECT_EQ(v.PressedItemID(), "d1");
  ASSERT_TRUE(v.PressedItemStart());
  // What is remembered is the position of the device, not the point where the pointer went down.
  // The release needs it to tell whether anything moved.
  EXPECT_EQ(*v.PressedItemStart(), QPointF(-300, -100));
  Release(BodyPoint("d1"));
  Press(LinkPoint("l4"));
  EXPECT_EQ(v.PressedItemID(), "");
  EXPECT_FALSE(v.PressedItemStart());
  Release(LinkPoint("l4"));
}

// A click that moved nothing must not leave a press behind for a later release to record as a
// move, here after an undo put the device somewhere else and under another tool.
TEST_F(Edit, EveryReleaseEndsThePressSoAClickNeverBecomesAMove) {
  View& v = Show(ToolEdit);
  Drag(BodyPoint("d1"), BodyPoint("d1") + QPoint(40, 0));
  ASSERT_EQ(history().count(), 1);
  Click(BodyPoint("d1"));
  EXPECT_EQ(v.PressedItemID(), "");
  EXPECT_FALSE(v.PressedItemStart());
  history().undo();  // d1 goes back by 40 units
  v.SetTool(ToolText);
  // If the click on d1 were still remembered, its start of -260 would differ from the present
  // -300, and this release would record a move nobody made.
  Click(EmptyPoint());
  // Pushing a new step discards the steps that were undone, so the text replaces the move and the
  // count stays at one.
  ASSERT_EQ(history().count(), 1) << "the undone move gave way to the text, and nothing more";
  EXPECT_EQ(history().text(0), "Add Text");
  EXPECT_EQ(RecordPos("d1"), QPointF(-300, -100));
}

// --- text ------------------------------------------------------------------------------------

TEST_F(Edit, TheTextToolAddsATextAtEveryPress) {
  struct Case {
    const char* name;
    std::function<QPoint()> at;
    Qt::MouseButton button;
  };
  const std::vector<Case> cases = {
      {"empty canvas", [&] { return EmptyPoint(); }, Qt::LeftButton},
      {"a device", [&] { return BodyPoint("d2"); }, Qt::LeftButton},
      {"right button",
       [&] {
         return ToView({0, 200});
       },
       Qt::RightButton},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    diagram = ws::test::FreshDiagram();
    SetUp();
    View& v = Show(ToolText);
    // Taken once, before the click, so that the press and the expected position of the text below
    // refer to the same view point.
    const QPoint at = c.at();
    Click(at, c.button);

    ASSERT_EQ(history().count(), 1);
    EXPECT_EQ(history().text(0), "Add Text");
    ASSERT_TRUE(diagram->Texts);
    ASSERT_EQ(diagram->Texts->size(), 1u);
    const std::shared_ptr<Text> text = diagram->Texts->begin()->second;
    EXPECT_EQ(text->ID.size(), 32u);
    EXPECT_EQ(text->Text, "Text");
    // The text is placed with its origin at the pressed point, converted from view to scene
    // coordinates.
    EXPECT_EQ(QPointF(text->PosX, text->PosY), v.mapToScene(at));
    ASSERT_TRUE(scene().Texts.contains(text->ID));
    QGraphicsTextItem* item = scene().Texts.at(text->ID);
    EXPECT_EQ(item->toPlainText(), "Text");
    EXPECT_TRUE(scene().QScene->selectedItems().isEmpty()) << "the press went nowhere else";

    history().undo();
    EXPECT_TRUE(diagram->Texts->empty());
    EXPECT_TRUE(scene().Texts.empty());

    history().redo();
    ASSERT_EQ(diagram->Texts->size(), 1u);
    EXPECT_EQ(diagram->Texts->at(text->ID), text);
    // The item is looked up anew, since the undo emptied the scene's table of texts. The record,
    // in contrast, has to be the same object as before.
    ASSERT_TRUE(scene().Texts.contains(text->ID));
    EXPECT_TRUE(scene().QScene->items().contains(scene().Texts.at(text->ID)));
  }
}

TEST_F(Edit, TheTextToolWorksOnADiagramThatNeverHadTexts) {
  // Leaves the table null instead of empty, so the tool has to create it before it can store the
  // first text.
  diagram->Texts.reset();
  Show(ToolText);
  Click(EmptyPoint());
  ASSERT_TRUE(diagram->Texts);
  EXPECT_EQ(diagram->Texts->size(), 1u);
}

}  // namespace
}  // namespace ws::canvas::test
