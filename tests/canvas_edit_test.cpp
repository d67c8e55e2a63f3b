// Edits on the canvas: undoable commands, the change stamp, stack moves, port channels hiding
// their member links, and the palette.

#include <gtest/gtest.h>

#include <QAction>
#include <QGraphicsView>
#include <QTest>
#include <map>
#include <memory>

#include "canvas/canvas.h"
#include "canvas/text_util.h"
#include "canvas/view.h"
#include "canvas_fixtures.h"

namespace ws::canvas {
namespace {

using test::MakeDevice;
using test::MakeLink;
using test::MakeStack;
using test::Put;

class EditTest : public testing::Test {
 protected:
  std::shared_ptr<Diagram> diagram = test::FreshDiagram();
  std::unique_ptr<Canvas> canvas;
  int changes = 0;

  Scene& Build() {
    canvas = New(diagram);
    QObject::connect(canvas->Editor.get(), &edit::Editor::changed, [this] { ++changes; });
    return *canvas->Scene;
  }
  Scene& scene() { return *canvas->Scene; }
  QUndoStack& history() { return *canvas->History(); }
};

TEST_F(EditTest, AddDeviceShowsAtOnceAndUndoesAndRedoes) {
  Scene& s = Build();
  auto device = MakeDevice("d1", 40, 50, {{"p1", "Gi1"}}, "edge");
  canvas->AddDevice(device);

  EXPECT_EQ(history().count(), 1);
  EXPECT_EQ(history().text(0), "Add Device");
  EXPECT_EQ(diagram->Devices->at("d1"), device);
  ASSERT_TRUE(s.Devices.contains("d1"));
  EXPECT_EQ(s.Devices.at("d1")->Rect->pos(), QPointF(40, 50));
  EXPECT_EQ(changes, 1);

  history().undo();
  EXPECT_FALSE(diagram->Devices->contains("d1"));
  EXPECT_FALSE(s.Devices.contains("d1"));
  EXPECT_TRUE(s.QScene->items().isEmpty());
  EXPECT_EQ(changes, 2);

  history().redo();
  EXPECT_EQ(diagram->Devices->at("d1"), device);
  EXPECT_EQ(diagram->Devices->size(), 1u);
  ASSERT_TRUE(s.Devices.contains("d1"));
  EXPECT_TRUE(s.QScene->items().contains(s.Devices.at("d1")->Rect));
  EXPECT_EQ(changes, 3);
}

TEST_F(EditTest, AddDeviceCreatesTheDevicesCollectionWhenTheDiagramHadNone) {
  diagram->Devices.reset();
  Build();
  canvas->AddDevice(MakeDevice("d1", 0, 0, {}));
  ASSERT_TRUE(diagram->Devices.has_value());
  EXPECT_TRUE(diagram->Devices->contains("d1"));
}

TEST_F(EditTest, LoadingAnotherDiagramShowsItAndEmptiesTheHistory) {
  Put(*diagram, MakeDevice("old", 0, 0, {}));
  Build();
  canvas->AddDevice(MakeDevice("d1", 0, 0, {}));
  std::unique_ptr<QAction> undoAction(history().createUndoAction(nullptr));
  EXPECT_TRUE(undoAction->isEnabled());

  auto second = test::FreshDiagram();
  Put(*second, MakeDevice("new", 0, 0, {}));
  canvas->LoadDiagram(second);
  EXPECT_EQ(canvas->Diagram(), second);
  EXPECT_EQ(scene().Diagram, second);
  EXPECT_EQ(scene().Devices.size(), 1u);
  EXPECT_TRUE(scene().Devices.contains("new"));
  EXPECT_EQ(history().count(), 0);
  EXPECT_FALSE(history().canUndo());
  EXPECT_FALSE(undoAction->isEnabled());

  canvas->LoadDiagram(nullptr);
  EXPECT_EQ(canvas->Diagram(), second);
  EXPECT_TRUE(scene().Devices.contains("new"));
}

// --- the change stamp ------------------------------------------------------------------------

TEST_F(EditTest, EveryStampFiresChangedOnce) {
  Build();
  const Time before = diagram->UpdatedAt;
  canvas->Editor->SetShowGrid(!diagram->View.ShowGrid);
  EXPECT_EQ(changes, 1);
  EXPECT_GT(diagram->UpdatedAt, before);
  canvas->Editor->SetShowGrid(diagram->View.ShowGrid);  // unchanged: no stamp
  EXPECT_EQ(changes, 1);
}

TEST_F(EditTest, StampIsAlwaysLaterThanTheLastOneEvenFromAClockThatRanAhead) {
  // A document saved where the clock ran ahead: an edit must still count as a change.
  diagram->UpdatedAt = Time::FromUnix(Time::NowUTC().unixSeconds + 3600, 999'999'999);
  const Time saved = diagram->UpdatedAt;
  EXPECT_GT(edit::NextStamp(saved), saved);
  Build();
  canvas->Editor->SetShowGrid(!diagram->View.ShowGrid);
  EXPECT_GT(diagram->UpdatedAt, saved);
  const Time first = diagram->UpdatedAt;
  canvas->Editor->SetShowGrid(!diagram->View.ShowGrid);
  EXPECT_GT(diagram->UpdatedAt, first);
}

// --- stacks on the scene ---------------------------------------------------------------------

class StackMoveTest : public EditTest {
 protected:
  void SetUp() override {
    Put(*diagram, MakeDevice("m-dev", 0, 0, {{"mp", "Te1", "right"}}, "member"));
    Put(*diagram, MakeDevice("d1", 600, 0, {{"p1", "Gi1", "left"}}));
    auto stack = MakeStack("s1", "Core", {{"m1", "m-dev", 1, "", 0}});
    stack->PosX = 100;
    stack->PosY = 100;
    Put(*diagram, stack);
    auto link = MakeLink("l1", "d1", "p1", "", "");
    link->StackB = StackEndpoint{"s1", "m1", "mp", false};
    Put(*diagram, link);
    Build();
  }
  Stack& record() { return *diagram->Stacks->at("s1"); }
  QPointF linkEndAtStack() { return scene().Links.at("l1")->Path->path().elementAt(3); }
};

TEST_F(StackMoveTest, LinksAttachToMemberPortsAndTheAnchor) {
  const StackItem& stack = *scene().Stacks.at("s1");
  // The member port's ellipse sits at (212, 59) in the stack, which stands at (100, 100).
  EXPECT_EQ(linkEndAtStack(), QPointF(316, 163));
  auto toAnchor = MakeLink("l2", "d1", "p1", "", "");
  toAnchor->StackB = StackEndpoint{"s1", "ignored", "ignored", true};
  Put(*diagram, toAnchor);
  ASSERT_NE(scene().AddLink(toAnchor), nullptr);
  EXPECT_EQ(scene().Links.at("l2")->B, stack.AbstractPort);
  auto unknownMember = MakeLink("l3", "d1", "p1", "", "");
  unknownMember->StackB = StackEndpoint{"s1", "m9", "mp", false};
  EXPECT_EQ(scene().AddLink(unknownMember), nullptr);
}

TEST_F(StackMoveTest, AMoveStepWritesTheRecordReroutesAndStampsOnce) {
  canvas->Editor->MoveElements("Move Stack", {{edit::Element::Stack, "s1", {100, 100}, {150, 80}}});
  EXPECT_EQ(record().PosX, 150);
  EXPECT_EQ(record().PosY, 80);
  EXPECT_EQ(scene().Stacks.at("s1")->Rect->pos(), QPointF(150, 80));
  EXPECT_EQ(linkEndAtStack(), QPointF(366, 143));
  EXPECT_EQ(changes, 1);
  history().undo();
  EXPECT_EQ(record().PosX, 100);
  EXPECT_EQ(linkEndAtStack(), QPointF(316, 163));
}

// A stack dragged by the mouse is one "Move Stack" step: the record stays until the drag ends,
// and an undo of an older step never moves the stack back behind the user's back.
TEST_F(StackMoveTest, DraggedByTheMouseIsOneMoveStackStep) {
  canvas->Editor->ReviseRecord("Edit Stacks", diagram->Stacks->at("s1"), [&] {
    Stack renamed = record();
    renamed.Name = "Core 2";
    return renamed;
  }());
  changes = 0;
  View& view = *canvas->View;
  view.SetTool(ToolEdit);
  view.resize(800, 600);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  QWidget* viewport = view.viewport();
  const QPoint grab = view.mapFromScene(QPointF(150, 110));  // on the title, off the bands

  QTest::mousePress(viewport, Qt::LeftButton, {}, grab);
  QTest::mouseMove(viewport, grab + QPoint(20, 10));
  QTest::mouseMove(viewport, grab + QPoint(40, 30));
  EXPECT_GT(scene().Stacks.at("s1")->Rect->pos().x(), 100);  // the item follows the drag
  EXPECT_EQ(record().PosX, 100);                             // the record waits for its end
  EXPECT_EQ(changes, 0);
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, grab + QPoint(40, 30));
  EXPECT_EQ(changes, 1);
  ASSERT_EQ(history().count(), 2);
  EXPECT_EQ(history().text(1), "Move Stack");
  const QPointF dropped = scene().Stacks.at("s1")->Rect->pos();
  EXPECT_EQ(record().PosX, dropped.x());
  EXPECT_EQ(record().PosY, dropped.y());
  EXPECT_NE(record().PosY, 100);

  // A click that moves nothing records nothing.
  QTest::mouseClick(viewport, Qt::LeftButton, {}, grab + QPoint(40, 30));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(history().count(), 2);

  history().undo();  // the drag
  EXPECT_EQ(record().PosX, 100);
  EXPECT_EQ(scene().Stacks.at("s1")->Rect->pos(), QPointF(100, 100));
  history().redo();
  history().undo();
  history().undo();  // the rename: the stack stays where the drag's undo left it
  EXPECT_EQ(record().Name, "Core");
  EXPECT_EQ(record().PosX, 100);
  EXPECT_EQ(scene().Stacks.at("s1")->Rect->pos(), QPointF(100, 100));
}

// --- port channels ---------------------------------------------------------------------------

class PortChannelTest : public EditTest {
 protected:
  void SetUp() override {
    std::vector<test::PortDef> d1Ports = {{"p1", "Gi1"},
                                          {"p2", "Gi2"},
                                          {"p3", "Gi3"},
                                          {"pc", "Po1", "top", 0, {"p1", " p2 ", "p2", ""}},
                                          {"pc2", "Po2", "top", 1, {"p1"}}};
    std::vector<test::PortDef> d2Ports = {{"q1", "Gi1", "left"},
                                          {"q2", "Gi2", "left"},
                                          {"q3", "Gi3", "left"},
                                          {"qc", "Po1", "top", 0, {"q1", "q2"}},
                                          {"qc2", "Po2", "top", 1, {"q1"}},
                                          {"empty", "Po3", "top", 2, {}}};
    Put(*diagram, MakeDevice("d1", 0, 0, d1Ports));
    Put(*diagram, MakeDevice("d2", 400, 0, d2Ports));
    Put(*diagram, MakeDevice("d3", 800, 0, {{"p1", "Gi1"}, {"q1", "Gi1"}}));
    Put(*diagram, MakeLink("m1", "d1", "p1", "d2", "q1"));
    Put(*diagram, MakeLink("m2", "d2", "q2", "d1", "p2"));  // drawn the other way
    Put(*diagram, MakeLink("unbundled", "d1", "p3", "d2", "q3"));
    Put(*diagram, MakeLink("third-device", "d3", "p1", "d3", "q1"));
    Put(*diagram, MakeLink("logical-between-members", "d1", "p1", "d2", "q2", "logical"));
    // Ids sort before the members': membership must not depend on the order links are added.
    Put(*diagram, MakeLink("a-channel", "d1", "pc", "d2", "qc", " Logical "));
  }
  bool Shown(const std::string& id) { return scene().Links.at(id)->Path->isVisible(); }
  // The member links registered for a logical link, in the order found.
  std::vector<std::string> Members(const std::string& logicalID) {
    std::vector<std::string> ids;
    for (const Scene::MemberLink* member : *scene().logicalMembers.at(logicalID))
      ids.push_back(member->first);
    return ids;
  }
};

TEST_F(PortChannelTest, LogicalLinkHidesItsMembersAndShowsThemWhileHovered) {
  Scene& s = Build();
  EXPECT_EQ(Members("a-channel"), (std::vector<std::string>{"m1", "m2"}));
  EXPECT_EQ(s.memberToLogical.at("m1").owners, 1);
  EXPECT_EQ(s.memberToLogical.size(), 2u);
  struct State {
    const char* when;
    std::function<void()> act;
    bool m1, m2;
  };
  const State states[] = {
      {"built", [] {}, false, false},
      {"hovered", [&] { s.SetLogicalLinkHover("a-channel", true); }, true, true},
      {"hovered again", [&] { s.SetLogicalLinkHover("a-channel", true); }, true, true},
      {"left", [&] { s.SetLogicalLinkHover("a-channel", false); }, false, false},
      {"unknown id hovered", [&] { s.SetLogicalLinkHover("m1", true); }, false, false},
  };
  for (const State& state : states) {
    state.act();
    EXPECT_EQ(Shown("m1"), state.m1) << state.when;
    EXPECT_EQ(Shown("m2"), state.m2) << state.when;
    EXPECT_TRUE(Shown("unbundled")) << state.when;
    EXPECT_TRUE(Shown("third-device")) << state.when;
    EXPECT_TRUE(Shown("logical-between-members")) << state.when;
    EXPECT_TRUE(Shown("a-channel")) << state.when;
  }
  EXPECT_EQ(s.Links.at("a-channel")->Path->pen().style(), Qt::DotLine);
  EXPECT_FALSE(s.logicalHover.contains("m1"));
}

TEST_F(PortChannelTest, MemberOfTwoChannelsShowsWhileEitherIsHovered) {
  Put(*diagram, MakeLink("b-channel", "d1", "pc2", "d2", "qc2", "logical"));
  Scene& s = Build();
  EXPECT_EQ(Members("b-channel"), std::vector<std::string>{"m1"});
  EXPECT_EQ(s.memberToLogical.at("m1").owners, 2);
  EXPECT_EQ(s.memberToLogical.at("m2").owners, 1);
  s.SetLogicalLinkHover("b-channel", true);
  EXPECT_EQ(s.memberToLogical.at("m1").hovered, 1);
  EXPECT_TRUE(Shown("m1"));
  EXPECT_FALSE(Shown("m2"));
  s.SetLogicalLinkHover("a-channel", true);
  s.SetLogicalLinkHover("b-channel", false);
  EXPECT_TRUE(Shown("m1"));
  s.SetLogicalLinkHover("a-channel", false);
  EXPECT_FALSE(Shown("m1"));
}

TEST_F(PortChannelTest, RemovingTheLogicalLinkShowsItsMembersAndForgetsItsHover) {
  Scene& s = Build();
  s.SetLogicalLinkHover("a-channel", true);
  s.RemoveLink("a-channel");
  EXPECT_TRUE(Shown("m1"));
  EXPECT_TRUE(Shown("m2"));
  EXPECT_FALSE(s.logicalMembers.contains("a-channel"));
  EXPECT_FALSE(s.logicalHover.contains("a-channel"));
  EXPECT_TRUE(s.memberToLogical.empty());
}

TEST_F(PortChannelTest, MembersShowAgainEvenWhenTheRecordWentBeforeTheItem) {
  Scene& s = Build();
  diagram->Links->erase("a-channel");
  s.RemoveLink("a-channel");
  EXPECT_TRUE(Shown("m1"));
  EXPECT_TRUE(Shown("m2"));
  EXPECT_TRUE(s.logicalMembers.empty());
}

TEST_F(PortChannelTest, ReaddedMemberIsHiddenAgain) {
  Scene& s = Build();
  s.RemoveLink("m1");
  ASSERT_NE(s.AddLink(diagram->Links->at("m1")), nullptr);
  EXPECT_FALSE(Shown("m1"));
}

TEST_F(PortChannelTest, RebuildForgetsHoverAndHidesMembersAgain) {
  Scene& s = Build();
  s.SetLogicalLinkHover("a-channel", true);
  s.RebuildFromDiagram();
  EXPECT_TRUE(s.logicalHover.empty());
  EXPECT_EQ(Members("a-channel"), (std::vector<std::string>{"m1", "m2"}));
  EXPECT_EQ(s.memberToLogical.at("m1").hovered, 0);
  EXPECT_FALSE(Shown("m1"));
  EXPECT_FALSE(Shown("m2"));
}

TEST_F(PortChannelTest, ChannelWithoutMembersHasNoEntryAndIgnoresHover) {
  Put(*diagram, MakeLink("c-empty", "d1", "pc", "d2", "empty", "logical"));
  Scene& s = Build();
  EXPECT_FALSE(s.logicalMembers.contains("c-empty"));
  s.SetLogicalLinkHover("c-empty", true);
  EXPECT_FALSE(s.logicalHover.contains("c-empty"));
  EXPECT_FALSE(Shown("m1"));
}

TEST_F(PortChannelTest, ChannelPortsContributeAtMostSixteenTrimmedDistinctMembers) {
  Scene& s = Build();
  EXPECT_EQ(s.portChannelMembers("d1", "pc"), (std::vector<std::string>{"p1", "p2"}));
  EXPECT_TRUE(s.portChannelMembers("d1", "nope").empty());
  EXPECT_TRUE(s.portChannelMembers("ghost", "pc").empty());

  std::vector<std::string> twenty;
  for (int i = 1; i <= 20; ++i) {
    std::string name = "x";  // appended: GCC 12 misreports "x" + std::to_string(i)
    name += std::to_string(i);
    twenty.push_back(name);
  }
  auto& ports = *diagram->Devices->at("d1")->Ports;
  ports["pc"]->ChannelMembers = twenty;
  const std::vector<std::string> members = s.portChannelMembers("d1", "pc");
  EXPECT_EQ(members, std::vector<std::string>(twenty.begin(), twenty.begin() + 16));

  // A link from the 16th member port is bundled, one from the 17th is not.
  for (const char* id : {"x16", "x17"}) {
    auto port = std::make_shared<Port>();
    port->ID = id;
    ports[id] = port;
  }
  Put(*diagram, MakeLink("via-16", "d1", "x16", "d2", "q1"));
  Put(*diagram, MakeLink("via-17", "d1", "x17", "d2", "q1"));
  EXPECT_EQ(s.logicalMemberLinks(*diagram->Links->at("a-channel")),
            (std::vector<std::string>{"via-16"}));
}

// Building finds each channel's members through an index of the links at each port; it must
// find exactly what a walk over every record finds, in the same order.
TEST_F(PortChannelTest, BuildingFindsTheMembersAWalkOverEveryRecordFinds) {
  auto& d1Ports = *diagram->Devices->at("d1")->Ports;
  for (const char* id : {"loop", "loop2"}) {
    auto port = std::make_shared<Port>();
    port->ID = id;
    port->ChannelMembers = {"p1", "p3"};
    d1Ports[id] = port;
  }
  Put(*diagram, MakeLink("b-channel", "d1", "pc2", "d2", "qc2", "logical"));
  Put(*diagram, MakeLink("reverse-channel", "d2", "qc", "d1", "pc", "logical"));
  // A channel from a device to itself: one member joins two of its member ports, one a member
  // port to itself.
  Put(*diagram, MakeLink("self-channel", "d1", "loop", "d1", "loop2", "logical"));
  Put(*diagram, MakeLink("self-m", "d1", "p3", "d1", "p1"));
  Put(*diagram, MakeLink("self-same", "d1", "p1", "d1", "p1"));
  Scene& s = Build();

  EXPECT_EQ(Members("reverse-channel"), (std::vector<std::string>{"m1", "m2"}));
  EXPECT_EQ(Members("self-channel"), (std::vector<std::string>{"self-m", "self-same"}));
  std::map<std::string, int> owners;
  for (const auto& [id, link] : *diagram->Links) {
    if (!isLogicalKind(link->Kind)) continue;
    const std::vector<std::string> walked = s.logicalMemberLinks(*link);
    if (walked.empty()) {
      EXPECT_FALSE(s.logicalMembers.contains(id)) << id;
      continue;
    }
    EXPECT_EQ(Members(id), walked) << id;
    for (const std::string& member : walked) ++owners[member];
  }
  ASSERT_EQ(s.memberToLogical.size(), owners.size());
  for (const auto& [member, count] : owners) {
    EXPECT_EQ(s.memberToLogical.at(member).owners, count) << member;
    EXPECT_FALSE(Shown(member)) << member;
  }
}

// Thousands of logical links over one channel open in a blink: they share one member list, and
// each member's visibility follows the count of hovered channels.
TEST_F(PortChannelTest, LogicalLinksOverOneChannelShareOneMemberList) {
  std::vector<std::string> channels = {"a-channel"};
  for (int i = 0; i < 50; ++i) {
    std::string id = "c";  // appended: GCC 12 misreports "c" + std::to_string(i)
    id += std::to_string(i);
    Put(*diagram, MakeLink(id, "d1", "pc", "d2", "qc", "logical"));
    channels.push_back(id);
  }
  Scene& s = Build();
  for (const std::string& id : channels)
    EXPECT_EQ(s.logicalMembers.at(id), s.logicalMembers.at("a-channel")) << id;
  EXPECT_EQ(s.memberToLogical.at("m1").owners, 51);
  EXPECT_EQ(s.memberToLogical.at("m2").owners, 51);

  s.SetLogicalLinkHover("c7", true);
  EXPECT_TRUE(Shown("m1") && Shown("m2"));
  s.SetLogicalLinkHover("c8", true);
  s.SetLogicalLinkHover("c7", false);
  EXPECT_TRUE(Shown("m1") && Shown("m2"));
  s.SetLogicalLinkHover("c8", false);
  EXPECT_FALSE(Shown("m1") || Shown("m2"));

  // A channel added on its own later bundles the same members.
  Put(*diagram, MakeLink("late", "d2", "qc", "d1", "pc", "logical"));
  ASSERT_NE(s.AddLink(diagram->Links->at("late")), nullptr);
  EXPECT_EQ(Members("late"), (std::vector<std::string>{"m1", "m2"}));
  channels.push_back("late");
  for (size_t i = 0; i + 1 < channels.size(); ++i) {
    s.RemoveLink(channels[i]);
    ASSERT_FALSE(Shown("m1")) << "still bundled after removing " << channels[i];
  }
  s.SetLogicalLinkHover("late", true);
  EXPECT_TRUE(Shown("m1"));
  s.RemoveLink("late");
  EXPECT_TRUE(Shown("m1") && Shown("m2"));
  EXPECT_TRUE(s.memberToLogical.empty());
  EXPECT_TRUE(s.logicalMembers.empty());
}

// --- palette -----------------------------------------------------------------------------------

QPalette DarkPalette() {
  QPalette p;
  p.setColor(QPalette::Window, QColor(30, 30, 34));
  p.setColor(QPalette::Base, QColor(20, 20, 24));
  p.setColor(QPalette::AlternateBase, QColor(44, 44, 50));
  p.setColor(QPalette::Mid, QColor(90, 90, 99));
  p.setColor(QPalette::WindowText, QColor(230, 230, 231));
  return p;
}

class PaletteTest : public EditTest {
 protected:
  void SetUp() override {
    Put(*diagram, MakeDevice("d1", 0, 0, {{"p1", "Gi1"}}, "sw1"));
    Put(*diagram, MakeDevice("d2", 300, 0, {{"q1", "Gi1", "left"}}, "sw2"));
    Put(*diagram, MakeLink("l1", "d1", "p1", "d2", "q1", "fiber", "uplink"));
    Put(*diagram, std::make_shared<Text>(Text{"t1", "note", 0, 200}));
    auto stack = MakeStack("s1", "Core", {{"m1", "d1", 1, "", 0}, {"m2", "d2", 2, "", 1}});
    stack->Links = std::vector<StackLink>{{"sl", "m1", "m2", "ring", "40G"}};
    Put(*diagram, stack);
  }

  // Every colour the palette governs, and a few it must leave alone.
  void ExpectPaletteColours(const QPalette& p) {
    Scene& s = scene();
    const QColor text = p.color(QPalette::WindowText);
    EXPECT_EQ(s.QScene->backgroundBrush().color(), p.color(QPalette::Window));
    for (const auto& [id, device] : s.Devices) {
      EXPECT_EQ(device->Rect->brush().color(), p.color(QPalette::Base)) << id;
      EXPECT_EQ(device->Rect->pen().color(), p.color(QPalette::Mid)) << id;
      EXPECT_EQ(device->Label->defaultTextColor(), text) << id;
      EXPECT_EQ(device->MgmtLabel->defaultTextColor(), text) << id;
      EXPECT_EQ(device->Ports.begin()->second->EllipseItem()->brush().color(),
                QColor(40, 120, 220));
    }
    const StackItem& stack = *s.Stacks.at("s1");
    EXPECT_EQ(stack.Rect->brush().color(), p.color(QPalette::Base));
    EXPECT_EQ(stack.Rect->pen().color(), p.color(QPalette::Mid));
    EXPECT_EQ(stack.Title->defaultTextColor(), text);
    for (const QGraphicsRectItem* band : stack.MemberRects) {
      EXPECT_EQ(band->brush().color(), p.color(QPalette::AlternateBase));
      EXPECT_EQ(band->pen().color(), p.color(QPalette::Mid));
    }
    for (const QGraphicsTextItem* label : stack.MemberLabels)
      EXPECT_EQ(label->defaultTextColor(), text);
    EXPECT_EQ(stack.StackLabels.at(0)->defaultTextColor(), text);
    EXPECT_EQ(stack.StackLinks.at(0)->pen().color(), QColor(0x46, 0x82, 0xb4));
    EXPECT_EQ(stack.AbstractPort->Ellipse->brush().color(), QColor(120, 120, 120));
    EXPECT_EQ(s.Texts.at("t1")->defaultTextColor(), text);
    const LinkItem& link = *s.Links.at("l1");
    EXPECT_EQ(link.Label->defaultTextColor(), text);
    EXPECT_EQ(link.labelDefaultColor, text);
    EXPECT_EQ(link.Path->pen().color(), QColor(0x1f, 0x9d, 0x55));
  }
};

TEST_F(PaletteTest, BuiltInColoursUntilAPaletteIsApplied) {
  Scene& s = Build();
  EXPECT_FALSE(s.palette.has_value());
  EXPECT_EQ(s.Devices.at("d1")->Rect->brush().color(), QColor(240, 240, 240));
  EXPECT_EQ(s.Devices.at("d1")->Label->defaultTextColor(), QColor(30, 30, 30));
  EXPECT_EQ(s.Links.at("l1")->Label->defaultTextColor(), QColor(20, 20, 20));

  s.ApplyPalette(DarkPalette());
  ASSERT_TRUE(s.palette.has_value());
  ExpectPaletteColours(DarkPalette());

  s.ApplyPalette(std::nullopt);
  EXPECT_EQ(s.palette, DarkPalette());
  ExpectPaletteColours(DarkPalette());
}

TEST_F(PaletteTest, ItemsAddedLaterAndRebuildsTakeThePaletteAtOnce) {
  Scene& s = Build();
  s.ApplyPalette(DarkPalette());
  s.RemoveDevice("d2");
  s.AddDevice(*diagram->Devices->at("d2"));
  s.RemoveText("t1");
  EXPECT_FALSE(s.Texts.contains("t1"));
  s.AddText(*diagram->Texts->at("t1"));
  Put(*diagram, MakeLink("l1", "d1", "p1", "d2", "q1", "fiber", "uplink"));
  s.AddLink(diagram->Links->at("l1"));
  ExpectPaletteColours(DarkPalette());

  s.RebuildFromDiagram();
  ExpectPaletteColours(DarkPalette());
}

TEST_F(PaletteTest, DeselectingALinkRestoresThePaletteLabelColour) {
  Scene& s = Build();
  LinkItem& link = *s.Links.at("l1");
  link.Path->setSelected(true);
  EXPECT_EQ(link.Label->defaultTextColor(), QColor(0x1f, 0x9d, 0x55));
  s.ApplyPalette(DarkPalette());
  // Recolouring takes the highlight away until the link is selected again.
  EXPECT_EQ(link.Label->defaultTextColor(), DarkPalette().color(QPalette::WindowText));
  link.Path->setSelected(false);
  EXPECT_EQ(link.Label->defaultTextColor(), DarkPalette().color(QPalette::WindowText));
  EXPECT_EQ(link.Path->pen().width(), 2);
}

TEST_F(PaletteTest, RebuildThrowsAwayItemsButKeepsRecords) {
  Scene& s = Build();
  // A mark on the old item, not its address: the allocator may hand the
  // new item the freed address.
  constexpr int kMarkKey = 0x5157;
  s.Devices.at("d1")->Rect->setData(kMarkKey, true);
  s.RebuildFromDiagram();
  EXPECT_FALSE(s.Devices.at("d1")->Rect->data(kMarkKey).isValid());
  EXPECT_EQ(s.Devices.size(), 2u);
  EXPECT_EQ(s.Links.size(), 1u);
  EXPECT_EQ(s.Texts.size(), 1u);
  EXPECT_EQ(s.Stacks.size(), 1u);
  EXPECT_EQ(s.Devices.at("d1")->Ports.at("p1")->LinkCount, 1);
}

}  // namespace
}  // namespace ws::canvas
