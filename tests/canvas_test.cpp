// The canvas and its scene on a real QGraphicsScene: building from a diagram, adding and
// removing elements, routing, port channels, palette, undo and the change stamp.

#include "canvas/canvas.h"

#include <gtest/gtest.h>

#include <QLineF>
#include <array>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "canvas/grid.h"
#include "canvas/inline_text.h"
#include "canvas/item_tags.h"
#include "canvas_fixtures.h"
#include "edit/editor.h"
#include "edit/link_rules.h"

namespace ws::canvas {
namespace {

using test::MakeDevice;
using test::MakeLink;
using test::MakeStack;
using test::Put;

// Tests put their records into diagram first and call Build afterwards, since the canvas draws
// what it finds there while it is made. Later additions need the editor or the scene's own Add
// calls, or a second Build. The helpers that read the scene go through canvas, which is null until
// Build has run.
class CanvasTest : public testing::Test {
 protected:
  std::shared_ptr<Diagram> diagram = test::FreshDiagram();
  std::unique_ptr<Canvas> canvas;
  // Counts the editor's changed signals. It is connected only after the canvas exists, so nothing
  // emitted during construction is counted, and a second Build doesn't set it back to zero.
  int changes = 0;

  // Makes a canvas from diagram and keeps it in the fixture. Calling it again replaces the earlier
  // canvas, so references taken from the first scene must not be used after the second call.
  Scene& Build() {
    canvas = New(diagram);
    QObject::connect(canvas->Editor.get(), &edit::Editor::changed, [this] { ++changes; });
    return *canvas->Scene;
  }
  // Looks the scene up through canvas on each call, so a test that loads another diagram should
  // ask again instead of keeping the earlier reference.
  Scene& scene() { return *canvas->Scene; }

  // Two devices side by side: d1's Gi1 on its right, d2's Gi1 on its left, same height.
  void TwoDevicesFacing() {
    // A port is given as id, name and side. q2 has an empty name on purpose: the label tests
    // expect its id to stand in, as in "q2 -> Gi2".
    Put(*diagram, MakeDevice("d1", 0, 0, {{"p1", "Gi1", "right"}, {"p2", "Gi2", "right"}}, "sw1"));
    Put(*diagram, MakeDevice("d2", 300, 0, {{"q1", "Gi1", "left"}, {"q2", "", "left"}}, "sw2"));
  }

  // The same with one port each: d1's on its right at (138, 35), d2's on its left at (294, 35).
  void OnePortEach() {
    // Tests that write anchors as plain numbers rest on this layout. A link ends 4 further in and
    // down than the ellipse's position, so d1's anchor is (142, 39) and d2's is (298, 39).
    Put(*diagram, MakeDevice("d1", 0, 0, {{"p1", "Gi1", "right"}}, "sw1"));
    Put(*diagram, MakeDevice("d2", 300, 0, {{"q1", "Gi1", "left"}}, "sw2"));
  }

  bool Shown(const std::string& linkID) { return scene().Links.at(linkID)->Path->isVisible(); }
};

// Where the drawn link begins and ends: its anchors.
QPointF Start(const LinkItem& link) { return link.Path->path().elementAt(0); }
// For drawn links only: an empty path has no last element, and the index would become -1.
QPointF End(const LinkItem& link) {
  const QPainterPath path = link.Path->path();
  return path.elementAt(path.elementCount() - 1);
}
// The drawn path of a link routed between two anchors in the given slot.
QPainterPath Routed(QPointF from, std::string_view sideA, QPointF to, std::string_view sideB,
                    const labelSlot& slot) {
  // Uses the same routing functions as the canvas, so comparing with this result shows which
  // anchors, direction, sides and slot the scene chose. The shape of the curve is checked with
  // plain numbers elsewhere.
  return linkPath(from, routeCurve(from, sideA, to, sideB, slot), to);
}
// Where its curve begins, after a lead from a pushed-away anchor if it has one.
QPointF CurveStart(const LinkItem& link) {
  // Element 0 is the starting point. With a lead, element 1 is a straight line whose end is where
  // the curve begins; without one, element 1 is already the curve's first control point, so the
  // curve begins at element 0.
  const QPainterPath path = link.Path->path();
  return path.elementAt(path.elementAt(1).isLineTo() ? 1 : 0);
}

// --- building ------------------------------------------------------------------------------

TEST_F(CanvasTest, EmptyDiagramGivesAnEmptySceneWithTheFixedRectangle) {
  Scene& s = Build();
  // The rectangle is x, y, width and height, so it spans -2000 to 2000 both ways, and it holds
  // even with nothing in the scene to give it a size.
  EXPECT_EQ(s.QScene->sceneRect(), QRectF(-2000, -2000, 4000, 4000));
  EXPECT_TRUE(s.QScene->items().isEmpty());
  EXPECT_EQ(s.Diagram, diagram);
  EXPECT_EQ(canvas->Diagram(), diagram);
  // Building from a diagram is not a step the user can undo.
  EXPECT_EQ(canvas->History()->count(), 0);

  // Collections that were never created are no different.
  auto bare = std::make_shared<Diagram>();
  auto other = New(bare);
  EXPECT_TRUE(other->Scene->QScene->items().isEmpty());
}

// The tags are how code holding only a QGraphicsItem finds the record behind it. The diagram here
// has one of each kind the table below asks about.
TEST_F(CanvasTest, EveryKindOfItemCarriesItsTags) {
  TwoDevicesFacing();
  Put(*diagram, MakeLink("l1", "d1", "p1", "d2", "q1"));
  Put(*diagram, std::make_shared<Text>(Text{"t1", "<b>note</b>", 5, 6}));
  Put(*diagram, MakeDevice("m-dev", 0, 0, {{"mp", "Te1", "top"}}, "member"));
  Put(*diagram, MakeStack("s1", "Stack", {{"m1", "m-dev", 1, "", 0}}));
  Scene& s = Build();

  // The expected answer of each tag reader, where an empty string means that the item carries no
  // such tag.
  struct Case {
    const char* what;
    const QGraphicsItem* item;
    std::string type, id, port, member;
  };
  StackItem& stack = *s.Stacks.at("s1");
  // A port is tagged with its device's id and its own. A stack port needs three: the stack, the
  // member and the port, because the same device record can stand behind several members. The last
  // two rows show that an untagged item and a null pointer both read as empty strings.
  const Case cases[] = {
      {"device", s.Devices.at("d1")->Rect, "device", "d1", "", ""},
      {"port", s.Devices.at("d2")->Ports.at("q1")->EllipseItem(), "port", "d2", "q1", ""},
      {"link", s.Links.at("l1")->Path, "link", "l1", "", ""},
      {"text", s.Texts.at("t1"), "text", "t1", "", ""},
      {"stack", stack.Rect, "stack", "s1", "", ""},
      {"stack port", stack.memberPort("m1", "mp")->Ellipse, "stackport", "s1", "mp", "m1"},
      {"stack anchor", stack.AbstractPort->Ellipse, "stack-abstract", "s1", "", ""},
      {"untagged label", s.Devices.at("d1")->Label, "", "", "", ""},
      {"no item", nullptr, "", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(itemType(c.item), c.type) << c.what;
    EXPECT_EQ(itemID(c.item), c.id) << c.what;
    EXPECT_EQ(itemPortID(c.item), c.port) << c.what;
    EXPECT_EQ(itemMemberID(c.item), c.member) << c.what;
    // The pair is simply the id and port tags, so an item that isn't a port still gives its own id
    // with an empty port: the device d1 reads as ("d1", "").
    EXPECT_EQ(portIDs(c.item), std::make_pair(c.id, c.port)) << c.what;
  }
  // Free texts show their text as typed; they are picked up like devices and edited only when
  // asked to.
  EXPECT_EQ(s.Texts.at("t1")->toPlainText(), "<b>note</b>");
  EXPECT_EQ(s.Texts.at("t1")->pos(), QPointF(5, 6));
  EXPECT_TRUE(s.Texts.at("t1")->flags() & QGraphicsItem::ItemIsSelectable);
  EXPECT_EQ(s.Texts.at("t1")->textInteractionFlags(), Qt::NoTextInteraction);
}

TEST_F(CanvasTest, LinkToAPortTheDeviceLacksIsNotDrawnAndTheRestIsBuilt) {
  TwoDevicesFacing();
  // Three ways to meet the same d2 port: "bad" names a known device with an unknown port, "lost"
  // an unknown device, and only "good" resolves at both ends.
  Put(*diagram, MakeLink("bad", "d1", "no-such-port", "d2", "q1"));
  Put(*diagram, MakeLink("good", "d1", "p1", "d2", "q1"));
  Put(*diagram, MakeLink("lost", "ghost", "p1", "d2", "q1"));
  Scene& s = Build();
  EXPECT_EQ(s.Devices.size(), 2u);
  EXPECT_EQ(s.Links.size(), 1u);
  EXPECT_TRUE(s.Links.contains("good"));
  EXPECT_EQ(diagram->Links->size(), 3u);  // undrawn links stay in the diagram
  // All three links name q1 at their B end. A count of 1 shows that a link failing at its A end
  // isn't counted at the end that did resolve; otherwise the port would stay shown after its last
  // drawn link went.
  EXPECT_EQ(s.Devices.at("d2")->Ports.at("q1")->LinkCount, 1);
}

TEST_F(CanvasTest, EmptyLinkLabelIsMadeFromBothEndsWhenFirstDrawn) {
  TwoDevicesFacing();
  Put(*diagram, MakeDevice("m-dev", 0, 0, {{"mp", "Te1", "top"}}));
  auto stack = MakeStack("s1", "Stack", {{"m1", "m-dev", 1, "", 0}});
  // The stack has its own record for mp, named Stack-Te1, while the member device calls the same
  // port Te1. The stack's name is the one expected in the label.
  stack->Ports = std::vector<StackPort>{{"mp", "Stack-Te1", "", "top", 0, "m1", false}};
  Put(*diagram, stack);
  Scene& s = Build();

  // For an end on a stack the plain device and port fields stay empty and StackB says where the
  // link goes: here to port mp of member m1.
  auto toStack = MakeLink("l3", "d1", "p2", "", "");
  toStack->StackB = StackEndpoint{"s1", "m1", "mp", false};
  auto toAnchor = MakeLink("l4", "d1", "p1", "", "");
  // The last field marks the stack's anchor, so member and port are left empty. With no text for
  // that end, the whole label stays empty rather than becoming "Gi1 -> " with nothing after it.
  toAnchor->StackB = StackEndpoint{"s1", "", "", true};
  struct Case {
    const char* what;
    std::shared_ptr<Link> link;
    const char* label;
  };
  const Case cases[] = {
      {"named ports", MakeLink("l1", "d1", "p1", "d2", "q1"), "Gi1 -> Gi1"},
      {"unnamed port uses its id", MakeLink("l2", "d2", "q2", "d1", "p2"), "q2 -> Gi2"},
      {"stack port named in the stack record", toStack, "Gi2 -> Stack-Te1"},
      {"anchor side has no text", toAnchor, ""},
      {"given label is kept", MakeLink("l5", "d1", "p1", "d2", "q2", "copper", "uplink"), "uplink"},
  };
  for (const Case& c : cases) {
    // Going through the editor instead of the scene puts the link into the diagram as well, which
    // the check of the record's label needs.
    canvas->Editor->Add("Add Link", {.Links = {c.link}});
    ASSERT_TRUE(s.Links.contains(c.link->ID)) << c.what;
    EXPECT_EQ(diagram->Links->at(c.link->ID)->Label, c.label) << c.what;
    const LabelTextItem* label = s.Links.at(c.link->ID)->Label;
    // A link without text may have no label item at all, so a null label counts as an empty one.
    EXPECT_EQ(label ? label->toPlainText().toStdString() : "", c.label) << c.what;
  }
}

TEST_F(CanvasTest, EndpointsResolveToItemsAndLabelsComeFromTheRecords) {
  TwoDevicesFacing();
  // Only the map key says what this port is called, so both the lookup and the label have to fall
  // back on the key "bare".
  auto nameless = std::make_shared<Port>();  // a port record without name or id
  (*diagram->Devices->at("d2")->Ports)["bare"] = nameless;
  Put(*diagram, MakeDevice("m-dev", 0, 0, {{"mp", "Te1", "top"}}));
  auto stack = MakeStack("s1", "Stack", {{"m1", "m-dev", 1, "", 0}});
  // This record names a port that the member device doesn't have. It gives a label, the id "sp",
  // but there is no item for a link to end at.
  stack->Ports = std::vector<StackPort>{{"sp", "", "", "", 0, "", false}};
  Put(*diagram, stack);
  Scene& s = Build();
  StackItem& stackItem = *s.Stacks.at("s1");

  using SE = std::optional<StackEndpoint>;
  // Each row gives one link end as the record holds it, the item it should resolve to and the text
  // it should give. A null endpoint means that the link can't be drawn.
  struct Case {
    const char* what;
    std::string device, port;
    SE stack;
    std::shared_ptr<LinkEndpoint> endpoint;
    std::string label;
  };
  // A stack endpoint takes precedence over the device fields: the "stack anchor" and "unknown
  // stack" rows also name d1 and p1, yet neither resolves to p1. An unknown stack gives null
  // instead of falling back on the device.
  const Case cases[] = {
      {"device port", "d1", "p1", {}, s.Devices.at("d1")->Ports.at("p1"), "Gi1"},
      {"unnamed port", "d2", "q2", {}, s.Devices.at("d2")->Ports.at("q2"), "q2"},
      {"port record without id", "d2", "bare", {}, s.Devices.at("d2")->Ports.at("bare"), "bare"},
      {"missing port", "d1", "zz", {}, nullptr, "zz"},
      {"missing device", "ghost", "p1", {}, nullptr, "p1"},
      {"no device id", "", "p1", {}, nullptr, ""},
      {"no port id", "d1", "", {}, nullptr, ""},
      {"member port", "", "", SE{{"s1", "m1", "mp", false}}, stackItem.memberPort("m1", "mp"),
       "mp"},
      {"stack port record without name", "", "", SE{{"s1", "m1", "sp", false}}, nullptr, "sp"},
      {"stack anchor", "d1", "p1", SE{{"s1", "", "", true}}, stackItem.AbstractPort, ""},
      {"unknown stack", "d1", "p1", SE{{"s9", "m1", "mp", false}}, nullptr, "mp"},
      {"unknown member", "", "", SE{{"s1", "m9", "mp", false}}, nullptr, "mp"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s.resolveEndpoint(c.device, c.port, c.stack), c.endpoint) << c.what;
    // The label is read from the records alone, so it doesn't depend on the item being found: the
    // missing port zz resolves to null but still gives "zz".
    EXPECT_EQ(edit::EndpointLabel(*diagram, {c.device, c.port}, c.stack), c.label) << c.what;
  }
}

// Items say what they are through type(), and qgraphicsitem_cast finds them; the tags agree.
TEST_F(CanvasTest, EveryTaggedItemSaysWhatItIsThroughItsType) {
  TwoDevicesFacing();
  Put(*diagram, MakeDevice("m-dev", 0, 300, {{"mp", "Te1", "top"}}));
  Put(*diagram, MakeStack("s1", "Stack", {{"m1", "m-dev", 1, "", 0}}));
  Put(*diagram, MakeLink("l1", "d1", "p1", "d2", "q1"));
  // The three links together use all the kinds of link end: a device port, a stack member's port
  // and the stack's anchor. A linked port is a drawn one, which puts its ellipse into the scene
  // for the loop below to meet.
  auto toMember = MakeLink("l2", "d1", "p2", "", "");
  toMember->StackB = StackEndpoint{"s1", "m1", "mp", false};
  Put(*diagram, toMember);
  auto toAnchor = MakeLink("l3", "d2", "q2", "", "");
  toAnchor->StackB = StackEndpoint{"s1", "", "", true};
  Put(*diagram, toAnchor);
  auto text = std::make_shared<Text>();
  text->ID = "t1";
  text->Text = "DMZ";
  Put(*diagram, text);
  auto group = std::make_shared<Group>();
  group->ID = "g1";
  group->Width = group->Height = 200;
  Ensure(diagram->Groups)["g1"] = group;
  Scene& s = Build();

  // The link between the two ways of naming a kind, the string tag and the number from type(). A
  // new kind of tagged item has to be added here too, or the loop stops at its unknown tag.
  const std::map<std::string, int> kinds = {
      {"device", kDeviceKind},       {"link", kLinkKind},
      {"text", kTextKind},           {"group", kGroupKind},
      {"stack", kStackKind},         {"port", kPortKind},
      {"stackport", kStackPortKind}, {"stack-abstract", kStackAnchorKind}};
  // Collects the kinds actually met. Without the size check after the loop, a kind missing from
  // the scene would pass unnoticed, since the loop only looks at items that are there.
  std::set<std::string> seen;
  for (QGraphicsItem* item : s.QScene->items()) {
    const std::string tag = itemType(item);
    if (tag.empty()) continue;
    // A group's title carries the group's tag, so that a press on it takes the group.
    if (item->parentItem() && item->parentItem()->type() == kGroupKind) continue;
    // An assertion rather than an expectation, because the lookup on the next line would throw for
    // a tag that isn't in the map.
    ASSERT_TRUE(kinds.contains(tag)) << tag;
    EXPECT_EQ(item->type(), kinds.at(tag)) << tag;
    seen.insert(tag);
  }
  EXPECT_EQ(seen.size(), kinds.size());
  // The cast goes by type(), so a device's box is found as itself, while the stack's box, which
  // has another kind, gives null.
  EXPECT_EQ(qgraphicsitem_cast<DeviceBoxItem*>(s.Devices.at("d1")->Rect), s.Devices.at("d1")->Rect);
  EXPECT_EQ(qgraphicsitem_cast<DeviceBoxItem*>(s.Stacks.at("s1")->Rect), nullptr);
  EXPECT_NE(qgraphicsitem_cast<TextItem*>(s.Texts.at("t1")), nullptr);
  EXPECT_EQ(qgraphicsitem_cast<TextItem*>(s.Groups.at("g1")->Title), nullptr);  // a title
}

// A thousand members of one thousand-port device, and a link to a port of the last member.
TEST_F(CanvasTest, AStackRepeatingAManyPortDeviceOpensLinksMovesAndCloses) {
  test::PutRepeatedMemberStack(*diagram, 1000, 999);
  Put(*diagram, MakeDevice("d", -600, 0, {{"p", "Gi1", "right"}}));
  auto link = MakeLink("l", "d", "p", "", "");
  // The link goes to the right port of m999, the last member, whose position depends on the
  // heights of all 999 bands above it.
  link->StackB = StackEndpoint{"s", "m999", "right", false};
  Put(*diagram, link);

  Build();
  // The second pass loads the same diagram after an empty one has taken its place, so it also
  // shows that closing leaves nothing behind and that the first pass put the records back.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "opened" : "reopened");
    if (pass > 0) canvas->LoadDiagram(diagram);
    // Taken only after LoadDiagram, so that it belongs to the diagram now loaded.
    Scene& s = scene();
    // Nowhere near an item per stack port (a million): the bands draw them.
    EXPECT_LT(s.QScene->items().size(), 10'000);
    const StackItem& stack = *s.Stacks.at("s");
    ASSERT_TRUE(s.Links.contains("l"));
    const LinkItem& drawn = *s.Links.at("l");
    // Although the bands draw the ports, a linked port still has an endpoint of its own, and the
    // link holds that very object.
    EXPECT_EQ(drawn.B, stack.MemberPorts.at("m999").at("right"));
    // The last band's top is 24 + 999 x 82; its right port 2 inside the edge of a band grown to
    // spread 999 top ports 14 apart, halfway down.
    const double right = 6 + 1000 * 14 - 2;
    EXPECT_EQ(End(drawn), QPointF(right + 4, 81942 + 35 + 4));
    // The move is given as old and new position. From (0, 0) to (10, -20) the link's end shifts by
    // the same amount: 81942 becomes 81922.
    canvas->Editor->MoveElements("Move Stack", {{edit::Element::Stack, "s", {0, 0}, {10, -20}}});
    EXPECT_EQ(End(drawn), QPointF(right + 10 + 4, 81922 + 35 + 4));
    EXPECT_EQ(diagram->Stacks->at("s")->PosX, 10);
    // Undo must write the old position back into the record, as the second pass opens this same
    // diagram and computes its numbers from a stack at 0.
    canvas->History()->undo();
    EXPECT_EQ(diagram->Stacks->at("s")->PosX, 0);

    // Closing: another diagram takes its place.
    canvas->LoadDiagram(test::FreshDiagram());
    EXPECT_TRUE(scene().QScene->items().isEmpty());
    EXPECT_TRUE(scene().Stacks.empty());
  }
}

// d1 is the A end of one link, the B end of another and joined to a stack by a third; all three
// must go. Only the link between d2 and d3 doesn't touch it.
TEST_F(CanvasTest, RemovingADeviceRemovesExactlyItsLinks) {
  TwoDevicesFacing();
  Put(*diagram, MakeDevice("d3", 600, 0, {{"r1", "Gi1", "left"}}));
  Put(*diagram, MakeDevice("m-dev", 0, 0, {{"mp", "Te1", "top"}}));
  Put(*diagram, MakeStack("s1", "Stack", {{"m1", "m-dev", 1, "", 0}}));
  Put(*diagram, MakeLink("d1-d2", "d1", "p1", "d2", "q1"));
  Put(*diagram, MakeLink("d2-d1", "d2", "q2", "d1", "p2"));
  auto toStack = MakeLink("d1-stack", "d1", "p1", "", "");
  toStack->StackB = StackEndpoint{"s1", "m1", "mp", false};
  Put(*diagram, toStack);
  Put(*diagram, MakeLink("d2-d3", "d2", "q1", "d3", "r1"));
  Scene& s = Build();
  ASSERT_EQ(s.Links.size(), 4u);
  // Kept only to compare addresses after the removal. It must not be dereferenced then, as the
  // item may be gone.
  QGraphicsRectItem* rect = s.Devices.at("d1")->Rect;

  s.RemoveDevice("d1");
  EXPECT_FALSE(s.Devices.contains("d1"));
  EXPECT_FALSE(s.QScene->items().contains(rect));
  EXPECT_EQ(s.Links.size(), 1u);
  EXPECT_TRUE(s.Links.contains("d2-d3"));
  // The scene only draws: the caller deletes the records.
  EXPECT_EQ(diagram->Links->size(), 4u);
  EXPECT_TRUE(diagram->Devices->contains("d1"));
  // q1 carried two links, d1-d2 and d2-d3, and keeps the second. q2 carried only d2-d1, so its
  // count falls to 0 and its ellipse is hidden.
  EXPECT_EQ(s.Devices.at("d2")->Ports.at("q1")->LinkCount, 1);
  EXPECT_EQ(s.Devices.at("d2")->Ports.at("q2")->LinkCount, 0);
  EXPECT_FALSE(s.Devices.at("d2")->Ports.at("q2")->EllipseItem()->isVisible());

  s.RemoveDevice("d1");  // already gone: nothing happens
  s.RemoveLink("no-such-link");
  EXPECT_EQ(s.Links.size(), 1u);
}

TEST_F(CanvasTest, AddingAnIdTheSceneAlreadyShowsKeepsTheShownItem) {
  TwoDevicesFacing();
  Put(*diagram, MakeLink("l1", "d1", "p1", "d2", "q1"));
  Scene& s = Build();
  // Holding the shared pointers lets the test check that the very same objects come back, not
  // equal copies.
  const auto device = s.Devices.at("d1");
  const auto link = s.Links.at("l1");
  const qsizetype items = s.QScene->items().size();
  EXPECT_EQ(s.AddDevice(*diagram->Devices->at("d1")), device);
  EXPECT_EQ(s.AddLink(diagram->Links->at("l1")), link);
  // Adding the link again must not count it again. With a count of 2, removing the link later
  // would leave the port at 1 and still shown.
  EXPECT_EQ(s.Devices.at("d1")->Ports.at("p1")->LinkCount, 1);
  EXPECT_EQ(s.QScene->items().size(), items);
}

// --- colours ---------------------------------------------------------------------------------

TEST_F(CanvasTest, LinkColourComesFromTheDiagramWithCopperAndAFixedBlueBehindIt) {
  Scene& s = Build();
  struct Case {
    const char* what;
    // No value means that the diagram has no colour settings at all, which differs from a map that
    // lacks the wanted entry.
    Maybe<StringMap> colors;
    const char* kind;
    QColor color;
  };
  const StringMap defaults = *DefaultDiagramSettings().LinkColors;
  // The kind is trimmed and matched without regard to case, then copper's entry is tried, then the
  // fixed blue. The default copper #3278c8 is the same colour as that blue, 50, 120, 200, so it
  // takes the row with #010203 to tell the two steps apart.
  const Case cases[] = {
      {"kind colour", defaults, "fiber", QColor(0x1f, 0x9d, 0x55)},
      {"kind trimmed, any case", defaults, " Fiber ", QColor(0x1f, 0x9d, 0x55)},
      {"unknown kind is copper", defaults, "wireless", QColor(0x32, 0x78, 0xc8)},
      {"empty entry is copper", StringMap{{"copper", "#010203"}, {"fiber", ""}}, "fiber",
       QColor(1, 2, 3)},
      {"unreadable colour", StringMap{{"copper", "#0102zz"}}, "copper", QColor(50, 120, 200)},
      {"no copper either", StringMap{{"fiber", "#010203"}}, "serial", QColor(50, 120, 200)},
      {"no colour settings", std::nullopt, "fiber", QColor(50, 120, 200)},
  };
  for (const Case& c : cases) {
    // Set after the scene was built: linkColor reads the diagram's settings at each call, so the
    // change shows at once.
    diagram->Settings.LinkColors = c.colors;
    EXPECT_EQ(s.linkColor(c.kind), c.color) << c.what;
  }
}

TEST_F(CanvasTest, DiagramWithoutColourSettingsDrawsEveryLinkInTheFixedBlue) {
  TwoDevicesFacing();
  // Reset before Build, so the links get their pens without any colour map, whatever their kind.
  diagram->Settings.LinkColors.reset();
  Put(*diagram, MakeLink("l1", "d1", "p1", "d2", "q1", "fiber"));
  Put(*diagram, MakeLink("l2", "d1", "p2", "d2", "q2", "logical"));
  Scene& s = Build();
  for (const auto& [id, link] : s.Links)
    EXPECT_EQ(link->Path->pen().color(), QColor(50, 120, 200)) << id;
}

TEST(ParseHexColor, ReadsSixDigitsOrFails) {
  struct Case {
    const char* text;
    std::optional<QColor> color;
  };
  // Blanks around the text and a missing "#" are accepted; anything but six hex digits is not.
  // "#-1-2-3" has six characters after the "#", but a reader that takes pairs as signed numbers
  // would accept -1, -2 and -3.
  const Case cases[] = {
      {"#3278c8", QColor(0x32, 0x78, 0xc8)},
      {" 3278C8\t", QColor(0x32, 0x78, 0xc8)},
      {"#fff", std::nullopt},
      {"##3278c8", std::nullopt},
      {"#3278c8ff", std::nullopt},
      {"#32 8c8", std::nullopt},
      {"", std::nullopt},
      {"#-1-2-3", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseHexColor(c.text), c.color) << c.text;
}

// --- link counting and routing ----------------------------------------------------------------

TEST_F(CanvasTest, PortStaysShownUntilItsLastLinkGoesUnlessForced) {
  TwoDevicesFacing();
  Put(*diagram, MakeLink("l1", "d1", "p1", "d2", "q1"));
  Put(*diagram, MakeLink("l2", "d1", "p1", "d2", "q2"));
  Scene& s = Build();
  DeviceItem& d1 = *s.Devices.at("d1");
  // A reference into the device item, which stays while its links come and go, so the same port
  // can be watched through both removals.
  const PortItem& p1 = *d1.Ports.at("p1");
  EXPECT_EQ(p1.LinkCount, 2);
  EXPECT_TRUE(p1.EllipseItem()->isVisible());
  // A free port is not drawn, so its ellipse is not made until something asks for it.
  EXPECT_EQ(d1.Ports.at("p2")->MadeEllipse(), nullptr);
  // Asking through EllipseItem makes the ellipse, so the check on MadeEllipse has to come before
  // this line.
  EXPECT_FALSE(d1.Ports.at("p2")->EllipseItem()->isVisible());

  s.RemoveLink("l1");
  EXPECT_EQ(p1.LinkCount, 1);
  EXPECT_TRUE(p1.EllipseItem()->isVisible());
  s.RemoveLink("l2");
  EXPECT_EQ(p1.LinkCount, 0);
  EXPECT_FALSE(p1.EllipseItem()->isVisible());
  // Setting the flag alone shows nothing; UpdatePortVisibility applies it. Both ports then appear
  // although neither has a link.
  d1.ForceShow = true;
  d1.UpdatePortVisibility();
  EXPECT_TRUE(p1.EllipseItem()->isVisible());
  EXPECT_TRUE(d1.Ports.at("p2")->EllipseItem()->isVisible());
}

TEST_F(CanvasTest, LoneLinkLeavesSixtyOutAndCentresItsLabelTwoAbove) {
  OnePortEach();
  Put(*diagram, MakeLink("l1", "d1", "p1", "d2", "q1", "copper", "uplink"));
  Scene& s = Build();
  const LinkItem& link = *s.Links.at("l1");
  // Port ellipses at (138, 35) and (294, 35); their centres are 4 further.
  const QPainterPath path = link.Path->path();
  // The starting point plus the three points of one cubic curve, with no leads, as a lone link
  // isn't pushed aside.
  ASSERT_EQ(path.elementCount(), 4);
  EXPECT_EQ(QPointF(path.elementAt(0)), QPointF(142, 39));
  // The control points lie 60 out from each port along the side it faces: 142 + 60 = 202 and 298 -
  // 60 = 238.
  EXPECT_EQ(QPointF(path.elementAt(1)), QPointF(202, 39));
  EXPECT_EQ(QPointF(path.elementAt(2)), QPointF(238, 39));
  EXPECT_EQ(QPointF(path.elementAt(3)), QPointF(298, 39));
  // The path is in scene coordinates, which holds only while the item itself stays at the origin.
  // The helpers that read anchors from the path rely on it.
  EXPECT_EQ(link.Path->pos(), QPointF(0, 0));
  // The label's middle, not its corner, is what is placed: x is halfway, (142 + 298) / 2 = 220,
  // and y is 39 - 2 = 37.
  const QRectF label = link.Label->mapRectToScene(link.Label->boundingRect());
  EXPECT_NEAR(label.center().x(), 220, 1e-9);
  EXPECT_NEAR(label.center().y(), 37, 1e-9);
  EXPECT_TRUE(link.Label->isVisible());
  EXPECT_FALSE(s.layoutGrid.empty());
}

// Parallel links between two switches spread whichever way each was drawn: every set below is
// drawn exactly as the reference, where both links run from d1's Gi1 to d2's Gi1.
TEST_F(CanvasTest, ParallelLinksSpreadTheSameWhicheverWayTheyWereDrawn) {
  TwoDevicesFacing();
  // Builds a separate canvas with the same devices and the given links, each written as id,
  // device, port, device, port. The id doubles as the label, so the text is the same whichever way
  // a link runs and the label positions can be compared.
  const auto drawn = [&](const std::vector<std::array<const char*, 5>>& links) {
    auto d = test::FreshDiagram();
    d->Devices = diagram->Devices;
    for (const auto& l : links) Put(*d, MakeLink(l[0], l[1], l[2], l[3], l[4], "copper", l[0]));
    auto c = New(d);
    std::vector<std::pair<QPainterPath, QPointF>> out;
    for (const auto& [id, item] : c->Scene->Links)
      out.push_back({item->Path->path(), item->Label->pos()});
    return out;
  };
  const auto reference = drawn({{"la", "d1", "p1", "d2", "q1"}, {"lb", "d1", "p1", "d2", "q1"}});
  ASSERT_EQ(reference.size(), 2u);
  // If the two parallel links lay on top of each other, the comparisons below would hold without
  // any spreading.
  ASSERT_NE(reference[0].first, reference[1].first);
  EXPECT_EQ(drawn({{"la", "d1", "p1", "d2", "q1"}, {"lb", "d2", "q1", "d1", "p1"}}), reference)
      << "the second drawn backwards";
  EXPECT_EQ(drawn({{"la", "d2", "q1", "d1", "p1"}, {"lb", "d1", "p1", "d2", "q1"}}),
            drawn({{"la", "d2", "q1", "d1", "p1"}, {"lb", "d2", "q1", "d1", "p1"}}))
      << "the first drawn backwards sets the group's direction";

  // The pair's two slots push 33 and 43 to opposite sides of the reference direction.
  Put(*diagram, MakeLink("la", "d1", "p1", "d2", "q1"));
  // Recorded from d2 to d1, against la. Its curve is still expected to begin near d1 below,
  // because the group is routed in the direction of its first link.
  Put(*diagram, MakeLink("lb", "d2", "q1", "d1", "p1"));
  Scene& s = Build();
  const QPointF p = s.Devices.at("d1")->Ports.at("p1")->EllipseItem()->scenePos() + QPointF(4, 4);
  // y grows downwards, so la is pushed 33 above the port and lb 43 below it.
  EXPECT_NEAR(CurveStart(*s.Links.at("la")).y() - p.y(), -33, 1e-9);
  EXPECT_NEAR(CurveStart(*s.Links.at("lb")).y() - p.y(), 43, 1e-9);
}

// Uplinks between two switches join different ports; they are one group all the same.
TEST_F(CanvasTest, LinksOnDifferentPortsOfTheSameDevicesSpreadApart) {
  TwoDevicesFacing();
  Put(*diagram, MakeLink("la", "d1", "p1", "d2", "q1", "copper", "a"));
  Put(*diagram, MakeLink("lb", "d2", "q2", "d1", "p2", "copper", "b"));
  Scene& s = Build();
  // The point where a link meets a port: the ellipse's position plus 4 each way, its centre.
  const auto anchor = [&](const char* device, const char* port) {
    return s.Devices.at(device)->Ports.at(port)->EllipseItem()->scenePos() + QPointF(4, 4);
  };
  // Slots for a group of two, taken in order: la gets the first and lb the second. lb is recorded
  // from d2, yet its expected path runs from d1's p2, in la's direction.
  const std::vector<labelSlot> pair = computeLabelSlots(2);
  EXPECT_EQ(s.Links.at("la")->Path->path(),
            Routed(anchor("d1", "p1"), "right", anchor("d2", "q1"), "left", pair[0]));
  EXPECT_EQ(s.Links.at("lb")->Path->path(),
            Routed(anchor("d1", "p2"), "right", anchor("d2", "q2"), "left", pair[1]));
  const QPointF midA = s.Links.at("la")->Path->path().pointAtPercent(0.5);
  const QPointF midB = s.Links.at("lb")->Path->path().pointAtPercent(0.5);
  EXPECT_GT(QLineF(midA, midB).length(), 60) << "half-way, the curves stay well apart";

  // A third device's link is a group of its own and is not pushed.
  Put(*diagram, MakeDevice("d3", 0, 300, {{"r1", "Gi1", "top"}}, "sw3"));
  Put(*diagram, MakeLink("lc", "d3", "r1", "d1", "p2"));
  // This replaces the canvas, so s and the anchor helper that reads it belong to the old one and
  // are not used from here on.
  Scene& again = Build();
  EXPECT_EQ(Start(*again.Links.at("lc")),
            again.Devices.at("d3")->Ports.at("r1")->EllipseItem()->scenePos() + QPointF(4, 4));
}

// Links between ports on the top sides of two devices, spread apart as a group, still begin and
// end at their ports: a straight lead joins each port to where its curve was pushed. A lone link
// is only its curve.
TEST_F(CanvasTest, SpreadLinksReachTheirPortsByAStraightLead) {
  Put(*diagram, MakeDevice("d1", 0, 0, {{"t1", "Te1", "top", 1}, {"t2", "Te2", "top", 2}}));
  Put(*diagram, MakeDevice("d2", 400, 0, {{"u1", "Te1", "top", 1}, {"u2", "Te2", "top", 2}}));
  Put(*diagram, MakeDevice("d3", 0, 300, {{"v1", "Gi1", "top", 1}}));
  Put(*diagram, MakeLink("la", "d1", "t1", "d2", "u1"));
  Put(*diagram, MakeLink("lb", "d2", "u2", "d1", "t2"));
  Put(*diagram, MakeLink("lone", "d3", "v1", "d1", "t1"));
  Scene& s = Build();
  const auto anchor = [&](const char* device, const char* port) {
    return s.Devices.at(device)->Ports.at(port)->EllipseItem()->scenePos() + QPointF(4, 4);
  };
  // The ends as the record gives them, A first. The drawn path may run the other way.
  struct Case {
    const char* link;
    QPointF a, b;
  };
  const Case spread[] = {{"la", anchor("d1", "t1"), anchor("d2", "u1")},
                         {"lb", anchor("d2", "u2"), anchor("d1", "t2")}};
  for (const Case& c : spread) {
    const QPainterPath path = s.Links.at(c.link)->Path->path();
    // A link recorded against its group's direction is drawn from its B end, so the two expected
    // ends change places. Either way the path must touch both ports exactly.
    const bool reversed = Start(*s.Links.at(c.link)) != c.a;  // routed from its B end
    EXPECT_EQ(Start(*s.Links.at(c.link)), reversed ? c.b : c.a) << c.link;
    EXPECT_EQ(End(*s.Links.at(c.link)), reversed ? c.a : c.b) << c.link;
    // The start, a line, the three points of the curve and a closing line. The lines are therefore
    // elements 1 and 5.
    ASSERT_EQ(path.elementCount(), 6) << c.link << ": lead, curve, lead";
    EXPECT_TRUE(path.elementAt(1).isLineTo()) << c.link;
    EXPECT_TRUE(path.elementAt(5).isLineTo()) << c.link;
    EXPECT_GT(QLineF(Start(*s.Links.at(c.link)), CurveStart(*s.Links.at(c.link))).length(), 30)
        << c.link << ": the curve itself was pushed well away";
  }
  const QPainterPath lone = s.Links.at("lone")->Path->path();
  EXPECT_EQ(lone.elementCount(), 4);
  EXPECT_EQ(Start(*s.Links.at("lone")), anchor("d3", "v1"));
  EXPECT_EQ(End(*s.Links.at("lone")), anchor("d1", "t1"));
}

// The members of a channel are hidden behind its logical link; they must not push it aside, and
// when shown they spread among themselves.
TEST_F(CanvasTest, ChannelMembersGroupApartFromTheLinksShownBetweenTheSameDevices) {
  // The last field of pc lists the ports bundled into it, p1 and p2. Setting the kind to "lag"
  // below makes it a channel, and the same is done for qc on the other device.
  Put(*diagram, MakeDevice("d1", 0, 0,
                           {{"p1", "Gi1", "right", 1},
                            {"p2", "Gi2", "right", 2},
                            {"pc", "Po1", "right", 3, {"p1", "p2"}}}));
  Put(*diagram, MakeDevice("d2", 300, 0,
                           {{"q1", "Gi1", "left", 1},
                            {"q2", "Gi2", "left", 2},
                            {"qc", "Po1", "left", 3, {"q1", "q2"}}}));
  diagram->Devices->at("d1")->Ports->at("pc")->Kind = "lag";
  diagram->Devices->at("d2")->Ports->at("qc")->Kind = "lag";
  Put(*diagram, MakeLink("m1", "d1", "p1", "d2", "q1"));
  Put(*diagram, MakeLink("m2", "d2", "q2", "d1", "p2"));
  Put(*diagram, MakeLink("c", "d1", "pc", "d2", "qc", "logical"));
  Scene& s = Build();
  // The test only means something while the members are hidden behind the channel's link.
  ASSERT_FALSE(s.Links.at("m1")->Path->isVisible());
  const auto anchor = [&](const char* device, const char* port) {
    return s.Devices.at(device)->Ports.at(port)->EllipseItem()->scenePos() + QPointF(4, 4);
  };
  EXPECT_EQ(Start(*s.Links.at("c")), anchor("d1", "pc")) << "alone among the shown links";
  const std::vector<labelSlot> pair = computeLabelSlots(2);
  // Hidden links are routed too, as a pair of their own, so they are already in place when
  // hovering shows them. m2 is recorded backwards and still follows m1's direction.
  EXPECT_EQ(s.Links.at("m1")->Path->path(),
            Routed(anchor("d1", "p1"), "right", anchor("d2", "q1"), "left", pair[0]));
  EXPECT_EQ(s.Links.at("m2")->Path->path(),
            Routed(anchor("d1", "p2"), "right", anchor("d2", "q2"), "left", pair[1]));
}

// Records at the ends of the numbers are drawn at the edge of the reachable area, links and all.
// Anchors put so far out that their distance overflows leave the links undrawn, and nothing
// divides by a number that is not one (the toolkit asserts on that in debug builds).
TEST_F(CanvasTest, LinksBetweenAnchorsAtTheEndsOfTheNumbersAreNotDrawn) {
  // Each position is a valid double, but the distance between them, 2e308, is beyond the largest
  // one and becomes infinite.
  Put(*diagram, MakeDevice("far-left", -1e308, 0, {{"p1", "Gi1", "right"}}));
  Put(*diagram, MakeDevice("far-right", 1e308, 0, {{"q1", "Gi1", "left"}}));
  Put(*diagram, MakeLink("la", "far-left", "p1", "far-right", "q1", "copper", "a"));
  Put(*diagram, MakeLink("lb", "far-right", "q1", "far-left", "p1", "copper", "b"));
  Scene& s = Build();
  EXPECT_EQ(s.Devices.at("far-left")->Rect->pos(), QPointF(-kReach, 0));
  EXPECT_EQ(s.Devices.at("far-right")->Rect->pos(), QPointF(kReach, 0));
  EXPECT_EQ(diagram->Devices->at("far-right")->PosX, 1e308) << "the record keeps its place";
  for (const char* id : {"la", "lb"}) {
    // At the clamped positions the distance is finite, so both links are drawn with their labels.
    EXPECT_FALSE(s.Links.at(id)->Path->path().isEmpty()) << id;
    EXPECT_TRUE(s.Links.at(id)->Label->isVisible()) << id;
  }
  // Moving the boxes directly bypasses the clamping done when the scene is built, which is how the
  // anchors get out to where the distance overflows.
  s.Devices.at("far-left")->Rect->setPos(-1e308, 0);
  s.Devices.at("far-right")->Rect->setPos(1e308, 0);
  s.RefreshLinks();
  for (const char* id : {"la", "lb"}) {
    // The link item stays in the scene with an empty path and a hidden label, so a later refresh
    // can draw it again.
    EXPECT_TRUE(s.Links.at(id)->Path->path().isEmpty()) << id;
    EXPECT_FALSE(s.Links.at(id)->Label->isVisible()) << id;
  }
  // Brought back within reach, a link is drawn again.
  s.Devices.at("far-right")->Rect->setPos(300, 0);
  s.Devices.at("far-left")->Rect->setPos(0, 0);
  s.RefreshLinks();
  EXPECT_FALSE(s.Links.at("la")->Path->path().isEmpty());
  EXPECT_TRUE(s.Links.at("la")->Label->isVisible());
}

// Channels sharing their members: each member's visibility follows how many of its hovered
// channels there are, through hovering, removal and adding again.
TEST_F(CanvasTest, MembersSharedByChannelsFollowEveryHoverAndRemoval) {
  // Three logical links join the same two channels, so the member m is shared by all three and is
  // shown while at least one of them is hovered.
  Put(*diagram,
      MakeDevice("d1", 0, 0, {{"p1", "Gi1", "right", 1}, {"pc", "Po1", "right", 2, {"p1"}}}));
  Put(*diagram,
      MakeDevice("d2", 300, 0, {{"q1", "Gi1", "left", 1}, {"qc", "Po1", "left", 2, {"q1"}}}));
  diagram->Devices->at("d1")->Ports->at("pc")->Kind = "lag";
  diagram->Devices->at("d2")->Ports->at("qc")->Kind = "lag";
  Put(*diagram, MakeLink("m", "d1", "p1", "d2", "q1"));
  for (const char* id : {"c1", "c2", "c3"})
    Put(*diagram, MakeLink(id, "d1", "pc", "d2", "qc", "logical"));
  Scene& s = Build();
  const auto shown = [&] { return s.Links.at("m")->Path->isVisible(); };
  EXPECT_FALSE(shown());
  // Hovered channels of m go from 2 to 1 as c1 is left, then to 0 as c2 is removed. Removing a
  // hovered link has to take its hover away, or m would stay shown for good.
  s.SetLogicalLinkHover("c1", true);
  s.SetLogicalLinkHover("c2", true);
  EXPECT_TRUE(shown());
  s.SetLogicalLinkHover("c1", false);
  EXPECT_TRUE(shown()) << "c2 is still hovered";
  s.RemoveLink("c2");
  EXPECT_FALSE(shown()) << "the hovered channel went";
  const std::shared_ptr<Link> c2 = diagram->Links->at("c2");
  // The hover that c2 had when it was removed must not come back with it.
  s.AddLink(c2);
  EXPECT_FALSE(shown()) << "added again, not hovered";
  s.SetLogicalLinkHover("c3", true);
  EXPECT_TRUE(shown());
  // Here the member goes and returns while c3 stays hovered. Adding it has to look at the hover
  // state of its channels instead of starting hidden.
  s.RemoveLink("m");
  s.AddLink(diagram->Links->at("m"));
  EXPECT_TRUE(shown()) << "a member drawn again under a hovered channel";
}

TEST_F(CanvasTest, LinkWhoseRecordIsGoneIsRoutedAlone) {
  TwoDevicesFacing();
  Put(*diagram, MakeLink("la", "d1", "p1", "d2", "q1"));
  Put(*diagram, MakeLink("lb", "d1", "p1", "d2", "q1"));
  Scene& s = Build();
  // Shows that the links were spread before the record goes, so that the equal starts below are a
  // real change.
  ASSERT_NE(CurveStart(*s.Links.at("la")), CurveStart(*s.Links.at("lb")));
  // Only the record is erased; the scene still holds lb's item. The refresh has to cope with an
  // item whose record can't be found.
  diagram->Links->erase("lb");
  s.RefreshLinks();
  // Both now form groups of one: neither is pushed aside.
  const QPointF p = s.Devices.at("d1")->Ports.at("p1")->EllipseItem()->scenePos() + QPointF(4, 4);
  EXPECT_EQ(CurveStart(*s.Links.at("la")), p);
  EXPECT_EQ(CurveStart(*s.Links.at("lb")), p);
}

TEST_F(CanvasTest, MovingADeviceReroutesItsLinks) {
  OnePortEach();
  Put(*diagram, MakeLink("l1", "d1", "p1", "d2", "q1"));
  Scene& s = Build();
  // Moving the box is enough to route its links again, without a call to RefreshLinks. The port's
  // centre moves by the same 100 each way, from (298, 39) to (398, 139).
  s.Devices.at("d2")->Rect->setPos(400, 100);
  EXPECT_EQ(End(*s.Links.at("l1")), QPointF(398, 139));
  EXPECT_EQ(diagram->Devices->at("d2")->PosX, 300);  // the move command writes records
  // No editor command ran, so no change was announced.
  EXPECT_EQ(changes, 0);
}

TEST_F(CanvasTest, BuildingAtOnceRoutesExactlyAsAddingLinksOneByOne) {
  TwoDevicesFacing();
  Put(*diagram, MakeDevice("d3", 100, 250, {{"r1", "Gi1", "top"}, {"r2", "Gi2", "bottom"}}));
  // Written as id, device, port, device, port. The links form groups of three between d1 and d2
  // and of two for each of the other pairs, with some drawn backwards.
  const char* const links[][5] = {{"l1", "d1", "p1", "d2", "q1"}, {"l2", "d2", "q1", "d1", "p1"},
                                  {"l3", "d1", "p1", "d2", "q1"}, {"l4", "d3", "r1", "d1", "p2"},
                                  {"l5", "d2", "q2", "d3", "r1"}, {"l6", "d3", "r2", "d2", "q2"},
                                  {"l7", "d3", "r1", "d1", "p2"}};
  for (const auto& l : links) Put(*diagram, MakeLink(l[0], l[1], l[2], l[3], l[4]));
  Scene& built = Build();

  auto oneByOne = NewScene(diagram);
  // All devices come before the links, because a link is drawn only if both its ends are already
  // in the scene.
  for (const auto& [id, device] : *diagram->Devices) oneByOne->AddDevice(*device);
  for (const auto& [id, link] : *diagram->Links) ASSERT_NE(oneByOne->AddLink(link), nullptr);

  ASSERT_EQ(built.Links.size(), 7u);
  for (const auto& [id, link] : built.Links) {
    const LinkItem& other = *oneByOne->Links.at(id);
    // Adding a link to a group changes the slots of those already there, so AddLink has to route
    // the earlier ones again for the final paths to agree.
    EXPECT_EQ(link->Path->path(), other.Path->path()) << id;
    ASSERT_NE(link->Label, nullptr) << id;
    EXPECT_EQ(link->Label->pos(), other.Label->pos()) << id;
    EXPECT_EQ(link->Label->toPlainText(), other.Label->toPlainText()) << id;
  }
  EXPECT_EQ(built.layoutGrid, oneByOne->layoutGrid);
}

// A drag step routes only the dragged device's links; the refresh that ends the move leaves the
// scene exactly as a fresh build with the device at its new place.
TEST_F(CanvasTest, ADragStepRoutesTheDevicesLinksAndTheClosingRefreshSettlesAll) {
  TwoDevicesFacing();
  Put(*diagram, MakeDevice("d3", 100, 250, {{"r1", "Gi1", "top"}, {"r2", "Gi2", "bottom"}}));
  // Only l1 and l2 don't touch d3, the device that is dragged; the other four form two pairs that
  // do.
  const char* const links[][5] = {{"l1", "d1", "p1", "d2", "q1"}, {"l2", "d2", "q1", "d1", "p1"},
                                  {"l3", "d1", "p2", "d3", "r1"}, {"l4", "d3", "r1", "d1", "p2"},
                                  {"l5", "d2", "q2", "d3", "r2"}, {"l6", "d3", "r2", "d2", "q2"}};
  for (const auto& l : links) Put(*diagram, MakeLink(l[0], l[1], l[2], l[3], l[4]));
  Scene& s = Build();
  // A copy from before the move, used below to show that the path really changed.
  const QPainterPath untouched = s.Links.at("l5")->Path->path();
  // Moving the box does the drag step and leaves the record alone. The record is then set by hand,
  // so that the fresh canvas is built with d3 at its new place.
  s.Devices.at("d3")->Rect->setPos(180, 320);
  diagram->Devices->at("d3")->PosX = 180;
  diagram->Devices->at("d3")->PosY = 320;
  auto fresh = New(diagram);

  // Compared before RefreshLinks: the drag step alone must already give these links their final
  // paths.
  for (const char* id : {"l3", "l4", "l5", "l6"})
    EXPECT_EQ(s.Links.at(id)->Path->path(), fresh->Scene->Links.at(id)->Path->path()) << id;
  EXPECT_NE(s.Links.at("l5")->Path->path(), untouched);

  // Label positions and the layout grid are compared only after this call; the drag step is held
  // to the paths alone.
  s.RefreshLinks();
  for (const auto& [id, link] : s.Links) {
    const LinkItem& other = *fresh->Scene->Links.at(id);
    EXPECT_EQ(link->Path->path(), other.Path->path()) << id;
    EXPECT_EQ(link->Label->pos(), other.Label->pos()) << id;
  }
  EXPECT_EQ(s.layoutGrid, fresh->Scene->layoutGrid);
}

TEST_F(CanvasTest, ItemsAreMovableOnlyWhenAskedExceptTextsLinksAndPorts) {
  TwoDevicesFacing();
  // A stack without members still has a box that can be moved.
  Put(*diagram, MakeStack("s1", "Stack", {}));
  Put(*diagram, MakeLink("l1", "d1", "p1", "d2", "q1"));
  Scene& s = Build();
  const QGraphicsItem* movable[] = {s.Devices.at("d1")->Rect, s.Devices.at("d2")->Rect,
                                    s.Stacks.at("s1")->Rect};
  // Switches off first and then on, so both directions of the setting are seen. The link must stay
  // fixed in both rounds, as its path follows its ports.
  for (bool on : {false, true}) {
    s.SetItemsMovable(on);
    for (const QGraphicsItem* item : movable)
      EXPECT_EQ(bool(item->flags() & QGraphicsItem::ItemIsMovable), on) << itemID(item);
    EXPECT_FALSE(s.Links.at("l1")->Path->flags() & QGraphicsItem::ItemIsMovable);
  }
}

}  // namespace
}  // namespace ws::canvas
