// Drawing links with the edit tool, and the port-channel hover, driven through a real view.

#include <QHelpEvent>
#include <QPen>
#include <QToolTip>
#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "canvas/framing.h"
#include "canvas/port_hover.h"
#include "edit/link_rules.h"
#include "view_harness.h"

namespace ws::canvas::test {
namespace {

using ws::test::MakeDevice;
using ws::test::MakeLink;
using ws::test::MakeStack;
using ws::test::Put;

// Drives link drawing and port hovering through real mouse events on a view, then compares what
// changed in the diagram records, the scene items and the undo history. Each fixture fills the
// diagram in SetUp, and the tests call Show before they use any view coordinates, because points
// such as PortPoint come from drawn items. A link is drawn as a press on a port, moves with the
// button held and a release; only a release on an anchor stores a link. Tests that vary the port
// kinds build a fresh diagram and run SetUp again for each round. The hover fixtures at the end
// move the pointer with no button held, except where a link is being drawn.
class Connect : public ViewHarness {
 protected:
  void SetUp() override {
    Put(*diagram, MakeDevice("d1", -300, -100, {{"k1", "Gi1"}, {"k3", "Gi3", "bottom"}}));
    Put(*diagram, MakeDevice("d2", 100, -100, {{"k2", "Gi2", "left"}}));
  }
  // Changes the record only. The callers run it before Show and before the drag, because the kinds
  // of the two ports decide the kind of the link that the release stores.
  void SetKind(const std::string& device, const std::string& port, const std::string& kind) {
    diagram->Devices->at(device)->Ports->at(port)->Kind = kind;
  }
  // The one link that is not among the given ids.
  std::shared_ptr<Link> NewLink(const std::vector<std::string>& before = {}) {
    std::shared_ptr<Link> found;
    // The link table is dereferenced unchecked, so it must exist by now. With no ids given, the
    // diagram may hold one link at most.
    for (const auto& [id, link] : *diagram->Links) {
      if (std::find(before.begin(), before.end(), id) != before.end()) continue;
      // An EXPECT notes the failure and lets the loop go on, so with two new links the later one
      // is returned.
      EXPECT_FALSE(found) << "more than one new link";
      found = link;
    }
    // Null when no new link was found, which is why callers assert on the result before they read
    // it.
    return found;
  }
};

TEST_F(Connect, PortToPortMakesOneCopperLink) {
  View& v = Show(ToolEdit);
  DrawLink("d1", "k1", "d2", "k2");

  ASSERT_TRUE(diagram->Links);
  ASSERT_EQ(diagram->Links->size(), 1u);
  const std::shared_ptr<Link> link = NewLink();
  // The id is generated, so the test can check its length but not its value.
  EXPECT_EQ(link->ID.size(), 32u);
  EXPECT_EQ(link->PortA.DeviceID, "d1");
  EXPECT_EQ(link->PortA.PortID, "k1");
  EXPECT_EQ(link->PortB.DeviceID, "d2");
  EXPECT_EQ(link->PortB.PortID, "k2");
  EXPECT_EQ(link->Kind, "copper");
  // The label is put together from the port names, Gi1 and Gi2, and not from the ids k1 and k2.
  EXPECT_EQ(link->Label, "Gi1 -> Gi2");
  EXPECT_FALSE(link->StackA);
  EXPECT_FALSE(link->StackB);
  EXPECT_TRUE(link->BendPoints.empty());
  // Asserted, not just expected, because the next line reads step 0 and needs it to exist.
  ASSERT_EQ(history().count(), 1);
  EXPECT_EQ(history().text(0), "Add Link");
  EXPECT_TRUE(scene().Links.contains(link->ID));

  // The drawing is over; the target's ports stay in view, the press device's do not.
  EXPECT_FALSE(v.LinkStart());
  EXPECT_EQ(v.LinkPreview(), nullptr);
  EXPECT_EQ(v.ActiveDevice(), "d2");
  EXPECT_TRUE(scene().Devices.at("d2")->ForceShow);
  EXPECT_FALSE(scene().Devices.at("d1")->ForceShow);
  // k3 carries no link, so nothing keeps it in view once d1 stops being the active device.
  EXPECT_FALSE(PortShown("d1", "k3"));
}

TEST_F(Connect, AddLinkUndoesAndRedoes) {
  Show(ToolEdit);
  DrawLink("d1", "k1", "d2", "k2");
  // Holding the pointer keeps the record alive through the undo, so its id can still be read and
  // the object compared after the redo.
  const std::shared_ptr<Link> link = NewLink();
  ASSERT_TRUE(link);

  history().undo();
  EXPECT_TRUE(diagram->Links->empty());
  EXPECT_TRUE(scene().Links.empty());
  // The new link was all that kept k1 in view, since d2 became the active device at the end of the
  // drawing. With the link undone, the port hides.
  EXPECT_FALSE(PortShown("d1", "k1"));

  history().redo();
  ASSERT_TRUE(diagram->Links->contains(link->ID));
  // This compares pointers: redo has to put the same record back, not an equal copy of it.
  EXPECT_EQ(diagram->Links->at(link->ID), link);
  ASSERT_TRUE(scene().Links.contains(link->ID));
  EXPECT_TRUE(PortShown("d1", "k1"));
}

// A port channel at either end makes the link logical, two optical modules make it fiber.
TEST_F(Connect, PortKindsDecideTheLinkKind) {
  struct Case {
    std::string kindA;
    std::string kindB;
    std::string expected;
  };
  // Case and outer blanks do not count, so "\tPortChannel\n" is a channel, while "port channel"
  // with an inner blank is not. The channel check wins over the optical one: "QSFP" with
  // "port-channel" gives logical. Fiber needs an optical module at both ends, so "SFP+" with an
  // empty kind falls back to copper. The word "fiber" is not itself an optical kind, hence copper
  // for the last pair.
  const std::vector<Case> cases = {
      {"", "", "copper"},
      {"", " Port-Channel ", "logical"},
      {"LAG", "", "logical"},
      {"ethernet", "\tPortChannel\n", "logical"},
      {"Logical", "fiber", "logical"},
      {"port channel", "fiber", "copper"},
      {"lacp", "", "copper"},
      {"SFP+", "SFP+", "fiber"},
      {" sfp", "QSFP28", "fiber"},
      {"SFP+", "RJ45", "copper"},
      {"SFP+", "", "copper"},
      {"QSFP", "port-channel", "logical"},
      {"fiber", "fiber", "copper"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kindA + "|" + c.kindB);
    // The framework ran SetUp once, for the first diagram. Each round needs a new one, filled
    // again by hand, because a link left from the round before would make NewLink report more than
    // one.
    diagram = ws::test::FreshDiagram();
    SetUp();
    SetKind("d1", "k1", c.kindA);
    SetKind("d2", "k2", c.kindB);
    Show(ToolEdit);
    DrawLink("d1", "k1", "d2", "k2");
    const std::shared_ptr<Link> link = NewLink();
    ASSERT_TRUE(link);
    EXPECT_EQ(link->Kind, c.expected);
  }
}

TEST(IsLogicalPortKind, KnowsTheChannelKinds) {
  for (const char* kind : {"lag", "LAG", " logical ", "portchannel", "Port-Channel"})
    EXPECT_TRUE(edit::IsLogicalPortKind(kind)) << kind;
  // The whole word has to match: "lags" and "logical-x" start like channel kinds and are still
  // refused, and neither a blank nor an underscore can replace the hyphen of "port-channel".
  for (const char* kind : {"", "copper", "port channel", "port_channel", "lags", "logical-x"})
    EXPECT_FALSE(edit::IsLogicalPortKind(kind)) << kind;
}

TEST(PortMediaDiffer, OnlyAnOpticalPortFacingACopperOne) {
  struct Case {
    const char* a;
    const char* b;
    bool differ;
  };
  // The order of the two ports and their case make no difference, as "rj45" with "qsfp28" shows. A
  // kind that is neither optical nor copper, such as an empty one or a channel, never counts as
  // differing, so "SFP+" facing "" gives false.
  for (const Case& c : std::vector<Case>{{"SFP+", "RJ45", true},
                                         {"rj45", "qsfp28", true},
                                         {"SFP", "SFP+", false},
                                         {"RJ45", "RJ45", false},
                                         {"SFP+", "", false},
                                         {"SFP+", "port-channel", false},
                                         {"console", "mgmt", false}})
    EXPECT_EQ(edit::PortMediaDiffer(c.a, c.b), c.differ) << c.a << "|" << c.b;
}

TEST_F(Connect, ReleaseOnThePressPortLinksThePortToItself) {
  Show(ToolEdit);
  // The click makes d1 the active device, which brings its ports into view before one of them is
  // pressed.
  Click(BodyPoint("d1"));
  Press(PortPoint("d1", "k1"));
  // Going 30 pixels away and back makes this a real drag that ends where it began. The press port
  // is accepted as the far end like any other anchor.
  MoveWithButton(PortPoint("d1", "k1") + QPoint(30, 0));
  MoveWithButton(PortPoint("d1", "k1"));
  Release(PortPoint("d1", "k1"));
  const std::shared_ptr<Link> link = NewLink();
  ASSERT_TRUE(link);
  EXPECT_EQ(link->PortA.DeviceID, "d1");
  EXPECT_EQ(link->PortA.PortID, "k1");
  EXPECT_EQ(link->PortB.DeviceID, "d1");
  EXPECT_EQ(link->PortB.PortID, "k1");
  EXPECT_EQ(link->Label, "Gi1 -> Gi1");
}

TEST_F(Connect, ReleaseAwayFromAnAnchorMakesNoLinkAndKeepsThePressDevicesPorts) {
  // The text has to be in the diagram before Show, since one of the cases below takes its release
  // point from the drawn text item.
  auto text = std::make_shared<Text>();
  text->ID = "t1";
  text->Text = "Rack 4";
  text->PosX = -200;
  text->PosY = 150;
  Put(*diagram, text);
  struct Case {
    const char* name;
    std::function<QPoint()> at;
  };
  // The points are functions because they can be worked out only after Show has drawn the items,
  // and Show runs once in every round.
  const std::vector<Case> cases = {
      {"device body", [&] { return BodyPoint("d2"); }},
      {"text", [&] { return ToView(scene().Texts.at("t1")->mapToScene(QPointF(8, 8))); }},
      {"empty canvas", [&] { return EmptyPoint(); }},
  };
  // All rounds share one diagram. That works because a miss stores nothing; a link made by mistake
  // in one round would fail the later ones as well.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View& v = Show(ToolEdit);
    Click(BodyPoint("d1"));
    Press(PortPoint("d1", "k1"));
    ASSERT_TRUE(v.LinkStart());
    MoveWithButton(c.at());
    Release(c.at());
    // A diagram without a link table and one with an empty table both count as having no link.
    EXPECT_FALSE(diagram->Links && !diagram->Links->empty());
    EXPECT_EQ(history().count(), 0);
    EXPECT_FALSE(v.LinkStart());
    EXPECT_EQ(v.LinkPreview(), nullptr);
    // After a miss the press device stays active and keeps both its ports in view, while the ports
    // that d2 may have shown during the move are hidden again. After a successful drawing it is
    // the target that stays active.
    EXPECT_EQ(v.ActiveDevice(), "d1");
    EXPECT_TRUE(PortShown("d1", "k1"));
    EXPECT_TRUE(PortShown("d1", "k3"));
    EXPECT_FALSE(PortShown("d2", "k2"));
  }
}

TEST_F(Connect, ThePreviewFollowsTheCursorAndTheTargetsPortsAppear) {
  View& v = Show(ToolEdit);
  Click(BodyPoint("d1"));
  EXPECT_TRUE(PortShown("d1", "k1"));
  EXPECT_FALSE(PortShown("d2", "k2"));

  Press(PortPoint("d1", "k1"));
  ASSERT_NE(v.LinkPreview(), nullptr);
  EXPECT_TRUE(itemType(v.LinkPreview()).empty());
  EXPECT_EQ(v.LinkPreview()->pen().style(), Qt::DashLine);
  EXPECT_EQ(v.LinkPreview()->pen().color(), QColor(120, 120, 120));
  // Qt passes over an item that accepts no mouse buttons, so the preview lying under the cursor
  // cannot take a press from the items below it.
  EXPECT_EQ(v.LinkPreview()->acceptedMouseButtons(), Qt::NoButton);

  MoveWithButton(BodyPoint("d2"));
  EXPECT_EQ(v.HoverDevice(), "d2");
  EXPECT_TRUE(PortShown("d2", "k2"));
  // The path is returned by value, so this copy stays as it was at this cursor position while the
  // preview goes on changing.
  const QPainterPath path = v.LinkPreview()->path();
  QGraphicsEllipseItem* start = scene().Devices.at("d1")->Ports.at("k1")->EllipseItem();
  EXPECT_EQ(QPointF(path.elementAt(0)), start->scenePos() + QPointF(4, 4));
  EXPECT_EQ(path.currentPosition(), v.mapToScene(BodyPoint("d2")));
  // One cubic curve takes four elements in a painter path: the start, two control points and the
  // end. The first control point lies 60 units to the right of the start, on the side the port
  // faces, and the second lies 60 units to the right of the cursor.
  ASSERT_EQ(path.elementCount(), 4);
  EXPECT_EQ(QPointF(path.elementAt(1)), start->scenePos() + QPointF(4 + 60, 4));  // "right"
  EXPECT_EQ(QPointF(path.elementAt(2)), v.mapToScene(BodyPoint("d2")) + QPointF(60, 0));
  // Nothing is dragged while a link is drawn.
  EXPECT_EQ(scene().Devices.at("d1")->Rect->pos(), QPointF(-300, -100));

  MoveWithButton(EmptyPoint());
  EXPECT_EQ(v.HoverDevice(), "");
  EXPECT_FALSE(PortShown("d2", "k2"));
  // Kept only to compare addresses. After the release the item may be gone, so this pointer must
  // not be dereferenced below.
  const QGraphicsPathItem* preview = v.LinkPreview();
  Release(EmptyPoint());
  EXPECT_FALSE(scene().QScene->items().contains(preview));
}

// A user who heads straight for a port below the target's box never crosses the box; the ports
// appear as soon as the pointer is within their reach.
TEST_F(Connect, AStraightMoveOntoAHiddenPortRevealsAndTakesIt) {
  View& v = Show(ToolEdit);
  // Makes d2 active, so that k2 can be pressed while the ports of d1 stay hidden.
  Click(BodyPoint("d2"));
  const QPoint target = PortPoint("d1", "k3");  // on d1's bottom edge, hidden
  ASSERT_FALSE(PortShown("d1", "k3"));
  Press(PortPoint("d2", "k2"));
  // A stop on empty canvas first, so that d1 can become the hovered device only through the next
  // move near k3.
  MoveWithButton(EmptyPoint());
  MoveWithButton(target + QPoint(0, 8));  // just below the port, outside the box
  EXPECT_EQ(v.HoverDevice(), "d1");
  EXPECT_TRUE(PortShown("d1", "k3"));
  MoveWithButton(target);
  Release(target);
  const std::shared_ptr<Link> link = NewLink();
  ASSERT_TRUE(link);
  EXPECT_EQ(link->PortB.DeviceID, "d1");
  EXPECT_EQ(link->PortB.PortID, "k3");
}

TEST_F(Connect, APressOnEmptyCanvasHidesTheKeptPorts) {
  View& v = Show(ToolEdit);
  Click(BodyPoint("d1"));
  ASSERT_TRUE(PortShown("d1", "k1"));
  // A press on a device would make that device active instead; on empty canvas there is none to
  // take over, so the active id becomes empty and the unlinked k1 hides.
  Click(EmptyPoint());
  EXPECT_EQ(v.ActiveDevice(), "");
  EXPECT_FALSE(PortShown("d1", "k1"));
}

TEST_F(Connect, APressOnALinkStartsNoConnection) {
  Put(*diagram, MakeLink("l1", "d1", "k1", "d2", "k2"));
  View& v = Show(ToolEdit);
  // The press goes on to ordinary selection instead of starting a drawing, which is why the link
  // ends up selected and the history stays empty.
  Press(LinkPoint("l1"));
  EXPECT_FALSE(v.LinkStart());
  EXPECT_EQ(v.LinkPreview(), nullptr);
  Release(LinkPoint("l1"));
  EXPECT_TRUE(scene().Links.at("l1")->Path->isSelected());
  EXPECT_EQ(history().count(), 0);
}

// The drawing keeps the press until the release, even when the tool changes under it (the space
// bar held for panning, a shortcut): the release still ends it, with its link, and nothing of it
// is left for a later press.
TEST_F(Connect, AToolSwitchWhileDrawingLeavesTheDrawingToTheRelease) {
  View& v = Show(ToolEdit);
  Click(BodyPoint("d1"));
  Press(PortPoint("d1", "k1"));
  MoveWithButton(BodyPoint("d2"));
  // The switch comes before the target port is reached, so both the last move and the release
  // arrive under the pan tool and still have to reach the drawing.
  v.SetTool(ToolPan);
  MoveWithButton(PortPoint("d2", "k2"));
  Release(PortPoint("d2", "k2"));
  const std::shared_ptr<Link> link = NewLink();
  ASSERT_TRUE(link);
  EXPECT_EQ(link->PortA.PortID, "k1");
  EXPECT_EQ(link->PortB.PortID, "k2");
  EXPECT_EQ(history().count(), 1);
  EXPECT_FALSE(v.LinkStart());
  EXPECT_EQ(v.LinkPreview(), nullptr);

  // Back under the edit tool a press on a device body starts nothing.
  v.SetTool(ToolEdit);
  Click(BodyPoint("d2"));
  EXPECT_EQ(history().count(), 1);
  EXPECT_FALSE(v.LinkStart());
}

// Adds a stack s1 with one member, m1, to the two plain devices. A link can start at the stack's
// abstract anchor or at the member's port mk, and the tests tell the two apart by the Abstract
// flag and by whether the member and port ids are filled.
class StackConnect : public Connect {
 protected:
  void SetUp() override {
    Connect::SetUp();
    // The member's device is drawn on its own too, far from everything else.
    Put(*diagram, MakeDevice("m1dev", 250, 200, {{"mk", "Te1/0/1", "right"}}));
    auto stack = MakeStack("s1", "core", {{"m1", "m1dev", 1, "", 0}});
    stack->PosX = -300;
    stack->PosY = 50;
    Put(*diagram, stack);
  }
  QPoint AnchorPoint() {
    QGraphicsEllipseItem* e = scene().Stacks.at("s1")->AbstractPort->Ellipse;
    return ToView(e->mapToScene(e->rect().center()));
  }
  QPoint MemberPortPoint() {
    // Where the band draws the port: nothing has made it an item yet.
    const MemberPortsItem* band = scene().Stacks.at("s1")->MemberPortItems.at("m1");
    // Place is the top left corner of a 7 by 7 square in the band's own coordinates. A place of
    // (10, 20) would give the centre (13.5, 23.5), which is then mapped to the scene and on to the
    // view.
    const QPointF place = band->Layout->find("mk")->Place;
    return ToView(band->mapToScene(QRectF(place, QSizeF(7, 7)).center()));
  }
  void DrawFrom(QPoint start) {
    Press(start);
    // Crossing the body first brings the hidden ports of d2 into view, and the next move then goes
    // onto k2.
    MoveWithButton(BodyPoint("d2"));
    MoveWithButton(PortPoint("d2", "k2"));
    Release(PortPoint("d2", "k2"));
  }
};

TEST_F(StackConnect, AbstractAnchorToADevicePort) {
  View& v = Show(ToolEdit);
  // Gives the view an active device, so that the empty id expected after the press on the anchor
  // is a real change and not the initial state.
  Click(BodyPoint("d1"));
  Press(AnchorPoint());
  ASSERT_TRUE(v.LinkStart());
  EXPECT_TRUE(v.LinkStart()->Abstract);
  EXPECT_EQ(v.ActiveDevice(), "") << "the anchor is no device";
  MoveWithButton(BodyPoint("d2"));
  MoveWithButton(PortPoint("d2", "k2"));
  Release(PortPoint("d2", "k2"));

  const std::shared_ptr<Link> link = NewLink();
  ASSERT_TRUE(link);
  ASSERT_TRUE(link->StackA);
  EXPECT_EQ(link->StackA->StackID, "s1");
  EXPECT_EQ(link->StackA->MemberID, "");
  EXPECT_EQ(link->StackA->PortID, "");
  EXPECT_TRUE(link->StackA->Abstract);
  // An end is stored in one of two ways. At a stack, the StackA part names it and the plain PortA
  // stays empty; at a device, PortB is filled and StackB stays unset.
  EXPECT_EQ(link->PortA.DeviceID, "");
  EXPECT_EQ(link->PortA.PortID, "");
  EXPECT_EQ(link->PortB.DeviceID, "d2");
  EXPECT_EQ(link->PortB.PortID, "k2");
  EXPECT_FALSE(link->StackB);
  EXPECT_EQ(link->Kind, "copper");
  // The abstract anchor has no port name, so the word "Stack" takes its place in the label.
  EXPECT_EQ(link->Label, "Stack -> Gi2");
  EXPECT_TRUE(scene().Links.contains(link->ID));
}

TEST_F(StackConnect, AMemberPortOfChannelKindMakesTheLinkLogical) {
  struct Case {
    std::string memberKind;
    std::string expected;
  };
  for (const Case& c : {Case{"lag", "logical"}, Case{"copper", "copper"}}) {
    SCOPED_TRACE(c.memberKind);
    diagram = ws::test::FreshDiagram();
    SetUp();
    // The kind is set on the port of m1dev, not on the stack: a member's port takes its kind from
    // the device behind the member.
    SetKind("m1dev", "mk", c.memberKind);
    Show(ToolEdit);
    DrawFrom(MemberPortPoint());
    const std::shared_ptr<Link> link = NewLink();
    ASSERT_TRUE(link);
    ASSERT_TRUE(link->StackA);
    EXPECT_EQ(link->StackA->StackID, "s1");
    EXPECT_EQ(link->StackA->MemberID, "m1");
    EXPECT_EQ(link->StackA->PortID, "mk");
    EXPECT_FALSE(link->StackA->Abstract);
    EXPECT_EQ(link->PortA.DeviceID, "");
    EXPECT_EQ(link->Kind, c.expected);
    EXPECT_EQ(link->Label, "Te1/0/1 -> Gi2");
  }
}

TEST_F(StackConnect, TheAbstractAnchorNeverMakesALinkLogical) {
  SetKind("d2", "k2", "copper");
  Show(ToolEdit);
  DrawFrom(AnchorPoint());
  const std::shared_ptr<Link> link = NewLink();
  ASSERT_TRUE(link);
  EXPECT_EQ(link->Kind, "copper");
}

TEST_F(StackConnect, APressOnAMemberPortLeavesTheKeptPortsAlone) {
  View& v = Show(ToolEdit);
  Click(BodyPoint("d1"));
  // Unlike a press on the abstract anchor, which clears the active device, a press on a member
  // port leaves d1 active with its ports in view.
  Press(MemberPortPoint());
  ASSERT_TRUE(v.LinkStart());
  EXPECT_EQ(v.LinkStart()->StackID, "s1");
  EXPECT_EQ(v.LinkStart()->MemberID, "m1");
  EXPECT_EQ(v.LinkStart()->PortID, "mk");
  EXPECT_EQ(v.LinkStart()->DeviceID, "");
  EXPECT_EQ(v.ActiveDevice(), "d1");
  EXPECT_TRUE(PortShown("d1", "k1"));
  // A miss from a stack port keeps no device's ports.
  Release(EmptyPoint());
  EXPECT_EQ(v.ActiveDevice(), "");
  EXPECT_FALSE(PortShown("d1", "k1"));
}

// A thousand members of one thousand-port device: the ports are drawn, not items, until the
// pointer reaches one.
class RepeatedStackConnect : public ViewHarness {
 protected:
  void SetUp() override { ws::test::PutRepeatedMemberStack(*diagram, 1000, 999); }
  // The middle of where a member's band draws one of its ports, scrolled into view.
  QPoint DrawnPortPoint(const std::string& member, const std::string& port) {
    const MemberPortsItem* band = scene().Stacks.at("s")->MemberPortItems.at(member);
    const QPointF centre =
        band->mapToScene(QRectF(band->Layout->find(port)->Place, QSizeF(7, 7)).center());
    // Scrolling changes how scene points map to the view, so it has to come before the conversion.
    // The returned point holds only until the view scrolls again, which the next call of this
    // helper may cause.
    view().centerOn(centre);
    return ToView(centre);
  }
};

TEST_F(RepeatedStackConnect, ALinkIsDrawnBetweenPortsOfTheLastMembers) {
  View& v = Show(ToolEdit);
  const StackItem& stack = *scene().Stacks.at("s");
  // Resting on a port makes it an anchor; nothing else does.
  Hover(DrawnPortPoint("m999", "right"));
  EXPECT_EQ(stack.MemberPorts.at("m999").size(), 1u);
  EXPECT_TRUE(stack.MemberPorts.at("m998").empty());

  Press(DrawnPortPoint("m999", "right"));
  ASSERT_TRUE(v.LinkStart());
  EXPECT_EQ(v.LinkStart()->MemberID, "m999");
  EXPECT_EQ(v.LinkStart()->PortID, "right");
  // This call can scroll the view while the button is held. The start of the link must not suffer
  // from that, so the checks below still expect m999 at the first end.
  const QPoint end = DrawnPortPoint("m998", "right");
  MoveWithButton(end);
  Release(end);

  ASSERT_TRUE(diagram->Links && diagram->Links->size() == 1);
  const std::shared_ptr<Link> link = diagram->Links->begin()->second;
  ASSERT_TRUE(link->StackA && link->StackB);
  EXPECT_EQ(link->StackA->MemberID, "m999");
  EXPECT_EQ(link->StackB->MemberID, "m998");
  EXPECT_EQ(link->StackB->PortID, "right");
  EXPECT_EQ(link->Label, "Te1/0/1 -> Te1/0/1");
  ASSERT_TRUE(scene().Links.contains(link->ID));
  // At the start m998 had no port items at all. The move onto its port made this one, and the
  // drawn link has to end on that very item.
  EXPECT_EQ(scene().Links.at(link->ID)->B, stack.MemberPorts.at("m998").at("right"));
}

// --- the drawing outlived by its items -------------------------------------------------------

TEST_F(Connect, ARebuildWhileDrawingEndsTheDrawing) {
  View& v = Show(ToolEdit);
  Click(BodyPoint("d1"));
  Press(PortPoint("d1", "k1"));
  ASSERT_NE(v.LinkPreview(), nullptr);
  scene().RebuildFromDiagram();  // throws the preview and the press port's items away
  EXPECT_EQ(v.LinkPreview(), nullptr);
  EXPECT_FALSE(v.LinkStart());
  // The rest of the gesture still arrives after the rebuild. It must find no drawing to finish, so
  // nothing is stored and no undo step appears.
  MoveWithButton(BodyPoint("d2"));
  Release(BodyPoint("d2"));
  EXPECT_EQ(history().count(), 0);
  EXPECT_TRUE(diagram->Links->empty());
}

// Whatever takes the press device away while the button is held (the delete key, an undo or redo
// of its creation), the drawing ends there and the release stores nothing.
TEST_F(Connect, TheDrawingEndsWhenItsStartDeviceGoesAway) {
  struct Case {
    const char* name;
    std::function<void()> takeAway;
  };
  const Case cases[] = {
      {"delete key", [this] { QTest::keyClick(&view(), Qt::Key_Delete); }},
      {"undo of its creation",
       [this] {
         // A second owner for the record, so that it outlives its removal from the diagram by the
         // undo.
         const std::shared_ptr<Device> d1 = diagram->Devices->at("d1");
         canvas->AddDevice(d1);  // already drawn: the step only records it
         history().undo();
       }},
      {"rebuild without it",
       [this] {
         // The record goes first, so the rebuild that follows finds no d1 to draw. The scene is
         // told nothing about the removal beforehand.
         diagram->Devices->erase("d1");
         scene().RebuildFromDiagram();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    diagram = ws::test::FreshDiagram();
    SetUp();
    View& v = Show(ToolEdit);
    Click(BodyPoint("d1"));  // selects d1 and shows its ports
    // Worked out before d1 is taken away, so the drag after the removal heads for a port that was
    // a valid target when the drawing began.
    const QPoint target = PortPoint("d2", "k2");
    Press(PortPoint("d1", "k1"));
    ASSERT_TRUE(v.LinkStart());
    c.takeAway();
    EXPECT_FALSE(scene().Devices.contains("d1"));
    EXPECT_FALSE(v.LinkStart());
    EXPECT_EQ(v.LinkPreview(), nullptr);
    MoveWithButton(target);  // reads the press port under the address sanitizer if it is kept
    Release(target);
    EXPECT_TRUE(!diagram->Links || diagram->Links->empty());
    EXPECT_TRUE(scene().Links.empty());
  }
}

// A start anchor that is not drawn any more never becomes the end of a stored link.
TEST_F(Connect, NoLinkIsMadeFromAnAnchorThatIsNotDrawn) {
  Show(ToolEdit);
  // Both ends are captured while their items are drawn. Removing d1 from the scene then leaves the
  // first one holding a pointer to an item that is no longer there.
  const ConnectEndpoint from{scene().Devices.at("d1")->Ports.at("k1"), "d1", "k1", {}, {}, false};
  const ConnectEndpoint to{scene().Devices.at("d2")->Ports.at("k2"), "d2", "k2", {}, {}, false};
  scene().RemoveDevice("d1");
  // Called directly, because in the view a drawing already ends when its start device goes, and
  // this check would not be reached through the mouse.
  AddLinkBetween(scene(), *canvas->Editor, from, to);
  EXPECT_TRUE(!diagram->Links || diagram->Links->empty());
  EXPECT_EQ(history().count(), 0);
}

TEST_F(Connect, AViewClosedWhileDrawingTakesItsPreviewAlong) {
  View& v = Show(ToolEdit);
  Click(BodyPoint("d1"));
  Press(PortPoint("d1", "k1"));
  ASSERT_NE(v.LinkPreview(), nullptr);
  const int withPreview = static_cast<int>(scene().QScene->items().size());
  delete canvas->View;
  // The harness still owns this pointer. Clearing it keeps later code from reaching the deleted
  // view.
  canvas->View = nullptr;
  // Exactly one item leaves the scene with the view, the preview. The devices and ports belong to
  // the scene and stay.
  EXPECT_EQ(scene().QScene->items().size(), withPreview - 1);
}

// --- port hover --------------------------------------------------------------------------------

// A 48-port access switch whose 17th port is linked to a core switch's uplink.
class PortHoverTest : public ViewHarness {
 protected:
  void SetUp() override {
    std::vector<ws::test::PortDef> ports;
    // Gives ids g1 to g48 with names Gi1/0/1 to Gi1/0/48, all along the bottom edge.
    for (int i = 1; i <= 48; ++i)
      ports.push_back({"g" + std::to_string(i), "Gi1/0/" + std::to_string(i), "bottom", i});
    Put(*diagram, MakeDevice("sw", -400, -100, ports, "access-1"));
    Put(*diagram, MakeDevice("core", -100, 200, {{"te1", "Te1/1/1", "top"}}, "core-1"));
    for (const auto& [id, port] : *diagram->Devices->at("sw")->Ports) {
      port->Kind = "rj45";
      port->Speed = "1G";
    }
    // The uplink gets a kind but no speed, which the tooltip test relies on: its text for te1 has
    // no speed line.
    diagram->Devices->at("core")->Ports->at("te1")->Kind = "sfp+";
    Put(*diagram, MakeLink("up", "sw", "g17", "core", "te1"));
  }
  // Without a mark this is a null string, which Qt treats as equal to "", so the tests compare
  // against an empty text in both cases.
  QString Marked() { return view().PortHover() ? view().PortHover()->Text() : QString(); }
};

TEST_F(PortHoverTest, ThePortUnderAFreePointerIsMarkedAndNamed) {
  View& v = Show(ToolEdit);
  Hover(BodyPoint("sw"));
  EXPECT_EQ(v.HoverDevice(), "sw");
  EXPECT_TRUE(PortShown("sw", "g18")) << "a free port comes into view";
  EXPECT_EQ(Marked(), "");

  struct Step {
    const char* port;
    const char* mark;
  };
  // g17 is linked, g18 is its free neighbour and g1 sits far along the edge. Going from one to the
  // next directly checks that the mark moves with the pointer instead of staying on the first
  // port.
  for (const Step& s : {Step{"g17", "Gi1/0/17 · rj45"}, Step{"g18", "Gi1/0/18 · rj45"},
                        Step{"g1", "Gi1/0/1 · rj45"}}) {
    Hover(PortPoint("sw", s.port));
    EXPECT_EQ(Marked(), s.mark) << s.port;
    // The ring goes round that very port.
    const QGraphicsEllipseItem* e = scene().Devices.at("sw")->Ports.at(s.port)->EllipseItem();
    ASSERT_TRUE(v.PortHover());
    EXPECT_TRUE(v.PortHover()->sceneBoundingRect().contains(e->sceneBoundingRect())) << s.port;
    // Together with the check above this pins the ring to one port: it has to enclose the ellipse
    // and still be less than 20 units wide.
    EXPECT_LT(v.PortHover()->sceneBoundingRect().width(), 20) << s.port;
  }

  // The mark and the free ports go when the pointer leaves the device, and the mark is never
  // part of the drawing's extent.
  const QRectF drawn = DrawnItemsRect(v);
  Hover(PortPoint("sw", "g1"));
  EXPECT_EQ(DrawnItemsRect(v), drawn);
  Hover(EmptyPoint());
  EXPECT_EQ(Marked(), "");
  EXPECT_EQ(v.HoverDevice(), "");
  EXPECT_FALSE(PortShown("sw", "g18"));
  EXPECT_TRUE(PortShown("sw", "g17")) << "a linked port stays";
  EXPECT_TRUE(history().count() == 0);

  // One move from empty canvas straight onto a hidden port brings it into view and marks it.
  ASSERT_FALSE(PortShown("sw", "g18"));
  Hover(PortPoint("sw", "g18"));
  EXPECT_TRUE(PortShown("sw", "g18"));
  EXPECT_EQ(Marked(), "Gi1/0/18 · rj45");
  Hover(EmptyPoint());

  // Other tools mark nothing, even on a port in view.
  v.SetTool(ToolBrowse);
  Hover(PortPoint("sw", "g17"));
  EXPECT_EQ(Marked(), "");
}

TEST_F(PortHoverTest, WhileDrawingTheTargetPortIsMarked) {
  View& v = Show(ToolEdit);
  Click(BodyPoint("core"));
  Press(PortPoint("core", "te1"));
  ASSERT_TRUE(v.LinkStart());
  MoveWithButton(BodyPoint("sw"));
  MoveWithButton(PortPoint("sw", "g30"));
  EXPECT_EQ(Marked(), "Gi1/0/30 · rj45");
  Release(PortPoint("sw", "g30"));
  // The fixture's own link and the new one. te1 was already linked to g17, so a port that has a
  // link can still take another.
  EXPECT_EQ(diagram->Links->size(), 2u);
}

TEST_F(PortHoverTest, TheTooltipGivesKindSpeedAndTheFarEnd) {
  // The item pointer is null on purpose: the facts come from the diagram and the ids alone,
  // without a scene, and a port that is not found gives an empty result.
  const auto facts = [&](const std::string& port) {
    return describePort(*diagram, ConnectEndpoint{nullptr, "sw", port, {}, {}, false});
  };
  ASSERT_TRUE(facts("g17"));
  EXPECT_EQ(portToolTip(*facts("g17")),
            "Gi1/0/17\nKind: rj45\nSpeed: 1G\nLinked to: core-1 Te1/1/1");
  EXPECT_EQ(portToolTip(*facts("g18")), "Gi1/0/18\nKind: rj45\nSpeed: 1G\nNot linked");
  const auto far = describePort(*diagram, ConnectEndpoint{nullptr, "core", "te1", {}, {}, false});
  ASSERT_TRUE(far);
  // The link is stored with sw as its first end. Seen from core the far end is the switch, so the
  // lookup has to work from both sides.
  EXPECT_EQ(portToolTip(*far), "Te1/1/1\nKind: sfp+\nLinked to: access-1 Gi1/0/17");
  EXPECT_FALSE(facts("nope"));

  // Through the view: a tooltip event over the linked port shows that text.
  View& v = Show(ToolBrowse);
  const QPoint at = PortPoint("sw", "g17");
  QHelpEvent help(QEvent::ToolTip, at, viewport()->mapToGlobal(at));
  // sendEvent returns only after the event has been handled, so the tooltip text can be read on
  // the next line without waiting.
  QApplication::sendEvent(viewport(), &help);
  EXPECT_EQ(QToolTip::text(), portToolTip(*facts("g17")));
  (void)v;
}

// --- port-channel hover ----------------------------------------------------------------------

// Two channels between d1 and d2: c1 bundles p1-q1 and q2-p2 (drawn the other way), c2 bundles
// p3-q3. The channel ports sit last, c1's lowest, so that no shown member runs along c1.
class ChannelHover : public ViewHarness {
 protected:
  void SetUp() override {
    Put(*diagram, MakeDevice("d1", -300, -100,
                             {{"p1", "p1", "right", 1},
                              {"p2", "p2", "right", 2},
                              {"p3", "p3", "right", 3},
                              {"pc", "pc", "right", 5, {"p1", "p2"}},
                              {"pc2", "pc2", "right", 4, {"p3"}}}));
    Put(*diagram, MakeDevice("d2", 100, -100,
                             {{"q1", "q1", "left", 1},
                              {"q2", "q2", "left", 2},
                              {"q3", "q3", "left", 3},
                              {"qc", "qc", "left", 5, {"q1", "q2"}},
                              {"qc2", "qc2", "left", 4, {"q3"}}}));
    // The channel kinds are written in different ways, here with blanks and capitals and below as
    // "lag", so hovering works only if they are normalised before they are compared.
    diagram->Devices->at("d1")->Ports->at("pc")->Kind = " Port-Channel ";
    diagram->Devices->at("d2")->Ports->at("qc")->Kind = "lag";
    diagram->Devices->at("d1")->Ports->at("pc2")->Kind = "lag";
    diagram->Devices->at("d2")->Ports->at("qc2")->Kind = "lag";
    Put(*diagram, MakeLink("m1", "d1", "p1", "d2", "q1"));
    Put(*diagram, MakeLink("m2", "d2", "q2", "d1", "p2"));
    Put(*diagram, MakeLink("m3", "d1", "p3", "d2", "q3"));
    Put(*diagram, MakeLink("c1", "d1", "pc", "d2", "qc", " LOGICAL "));
    Put(*diagram, MakeLink("c2", "d1", "pc2", "d2", "qc2", "logical"));
  }
  bool Shown(const std::string& link) { return scene().Links.at(link)->Path->isVisible(); }
  // The order is m1, m2, m3 to match the expected vectors: {true, true, false} means the members
  // of c1 are shown and that of c2 is not.
  std::vector<bool> Members() { return {Shown("m1"), Shown("m2"), Shown("m3")}; }
};

TEST_F(ChannelHover, OnlyTheHoveredChannelShowsItsMembers) {
  struct Step {
    const char* name;
    std::function<QPoint()> at;
    std::set<std::string> hovered;
    std::vector<bool> members;
  };
  // The order of the steps matters. Going from c1 straight onto c2 checks that the old members
  // hide without a stop on empty canvas. A channel port counts as hovering its link, while a
  // member port does not.
  const std::vector<Step> steps = {
      {"nothing yet", [&] { return EmptyPoint(); }, {}, {false, false, false}},
      {"on c1", [&] { return LinkPoint("c1"); }, {"c1"}, {true, true, false}},
      {"still on c1", [&] { return LinkPoint("c1", 0.35); }, {"c1"}, {true, true, false}},
      {"straight onto c2", [&] { return LinkPoint("c2"); }, {"c2"}, {false, false, true}},
      {"off onto empty canvas", [&] { return EmptyPoint(); }, {}, {false, false, false}},
      {"on channel port pc", [&] { return PortPoint("d1", "pc"); }, {"c1"}, {true, true, false}},
      {"on member port p1", [&] { return PortPoint("d1", "p1"); }, {}, {false, false, false}},
      {"on device body", [&] { return BodyPoint("d2"); }, {}, {false, false, false}},
  };
  for (const Tool tool : {ToolBrowse, ToolPan, ToolEdit, ToolText}) {
    SCOPED_TRACE(tool);
    View& v = Show(tool);
    for (const Step& s : steps) {
      SCOPED_TRACE(s.name);
      Hover(s.at());
      EXPECT_EQ(v.HoveredLogicalLinks(), s.hovered);
      EXPECT_EQ(Members(), s.members);
    }
  }
}

// m1 is hidden until its channel is hovered, so the scene is told to show it directly. The view's
// own set of hovered links stays empty, both before and after the pointer rests on the copper
// link.
TEST_F(ChannelHover, ACopperLinkIsNeverHovered) {
  View& v = Show();
  scene().SetLogicalLinkHover("c1", true);  // make m1 reachable
  Hover(LinkPoint("m1"));
  EXPECT_TRUE(v.HoveredLogicalLinks().empty());
}

TEST_F(ChannelHover, LogicalLinksForPortFindsEveryLogicalLinkAtThePort) {
  // c3 is stored from d2 to d1 and is written "Logical", so qc is found as a first end here and as
  // a second end in c1. The copper link x also ends at pc and must be left out.
  Put(*diagram, MakeLink("c3", "d2", "qc", "d1", "pc2", "Logical"));
  Put(*diagram, MakeLink("x", "d1", "pc", "d2", "q3", "copper"));
  Show();
  std::vector<std::string> ids = LogicalLinksAtPort(*diagram, "d1", "pc");
  // Sorted before comparing, so the test does not depend on the order in which the links are
  // found.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"c1"}));
  ids = LogicalLinksAtPort(*diagram, "d2", "qc");
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{"c1", "c3"}));
  EXPECT_TRUE(IsPortChannelPort(*diagram, "d1", "pc"));
  EXPECT_FALSE(IsPortChannelPort(*diagram, "d1", "p1"));
  EXPECT_FALSE(IsPortChannelPort(*diagram, "d1", "missing"));
  EXPECT_FALSE(IsPortChannelPort(*diagram, "nope", "pc"));
}

}  // namespace
}  // namespace ws::canvas::test
