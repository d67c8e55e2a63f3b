// Device, stack and link items on their own: geometry, colours, tags and link counting.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QImage>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTextDocument>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "canvas/device_item.h"
#include "canvas/item_tags.h"
#include "canvas/link_item.h"
#include "canvas/port_layout.h"
#include "canvas/sorted_map.h"
#include "canvas/stack_item.h"
#include "canvas_fixtures.h"

namespace ws::canvas {
namespace {

using test::MakeDevice;
using test::MakeStack;
using test::PortDef;

// Encodes a solid image of the given size as PNG, so icon tests need no file on disk. The string
// holds binary data: PNG contains zero bytes, and toStdString copies by length, so the result must
// not pass through a C string.
std::string PngBytes(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// Items are owned by a scene, as they are in the program.
class ItemsTest : public testing::Test {
 protected:
  // As a fixture member the scene outlives the shared pointers held in a test body, so the
  // graphics items still exist while those handles are dropped.
  QGraphicsScene scene;

  // Adding the outer rectangle is enough, since labels, icons and ports are its children and enter
  // the scene with it. Returning the same pointer lets a test build and place an item in one
  // statement.
  std::shared_ptr<DeviceItem> Place(std::shared_ptr<DeviceItem> item) {
    scene.addItem(item->Rect);
    return item;
  }
  std::shared_ptr<StackItem> Place(std::shared_ptr<StackItem> item) {
    scene.addItem(item->Rect);
    return item;
  }
};

// --- port layout -------------------------------------------------------------------------

TEST(PortLayout, SpreadsEachSideEvenlyAcrossTheBorder) {
  struct Case {
    const char* name;
    std::vector<PortPlacing> ports;
    std::vector<QPointF> places;
  };
  const QRectF device(0, 0, 140, 70);
  // With n ports on a side, port i sits at i/(n+1) of its length: three on the 70 high left side
  // land at 17.5, 35 and 52.5. Across the border, the inset puts top and left ports 6 outside
  // (-6), and bottom and right ports 2 inside the far edge (70 - 2 = 68, 140 - 2 = 138). Results
  // come back in input order, so in the case with orders 9, 1, 5 the first port gets the last
  // place, 105.
  const Case cases[] = {
      {"one on top", {{"top", 0}}, {{70, -6}}},
      {"three on the left",
       {{"left", 1}, {"left", 2}, {"left", 3}},
       {{-6, 17.5}, {-6, 35}, {-6, 52.5}}},
      {"bottom and right", {{"bottom", 0}, {"right", 0}}, {{70, 68}, {138, 35}}},
      {"order decides, not input position",
       {{"top", 9}, {"top", 1}, {"top", 5}},
       {{105, -6}, {35, -6}, {70, -6}}},
      {"equal orders keep their given order",
       {{"top", 2}, {"top", 2}},
       {{140.0 / 3, -6}, {280.0 / 3, -6}}},
      {"unknown sides join the right",
       {{"Top", 0}, {"", 1}, {" left", 2}},
       {{138, 17.5}, {138, 35}, {138, 52.5}}},
  };
  for (const Case& c : cases) {
    const std::vector<QPointF> places = layoutPorts(c.ports, device, PortInset{6, 2});
    // Must stop the test on a mismatch, because the loop below indexes the expected places by the
    // size of the result.
    ASSERT_EQ(places.size(), c.places.size()) << c.name;
    for (size_t i = 0; i < places.size(); ++i) {
      // Allows for the last bits of rounding, which matter for places such as 140.0 / 3 that have
      // no exact double.
      EXPECT_DOUBLE_EQ(places[i].x(), c.places[i].x()) << c.name << " port " << i;
      EXPECT_DOUBLE_EQ(places[i].y(), c.places[i].y()) << c.name << " port " << i;
    }
  }
}

TEST(PortLayout, OffsetBoxesKeepTheirOrigin) {
  // A stack band: 5 outside, 2 inside, measured from the band's own edges.
  const std::vector<QPointF> places =
      layoutPorts({{"top", 0}, {"bottom", 0}, {"left", 0}, {"right", 0}}, QRectF(6, 106, 208, 70),
                  PortInset{5, 2});
  // Box edges are x 6 to 214 and y 106 to 176. Top and bottom share x = 6 + 208 / 2 = 110, with y
  // = 106 - 5 = 101 and 176 - 2 = 174. Left and right share y = 106 + 35 = 141, with x = 6 - 5 = 1
  // and 214 - 2 = 212.
  const std::vector<QPointF> expected = {{110, 101}, {110, 174}, {1, 141}, {212, 141}};
  ASSERT_EQ(places.size(), expected.size());
  for (size_t i = 0; i < places.size(); ++i) EXPECT_EQ(places[i], expected[i]) << i;
}

// --- device items ------------------------------------------------------------------------

TEST_F(ItemsTest, PlainDeviceIsABoxWithItsLabelsAroundIt) {
  auto record = MakeDevice("d1", 30, 40, {}, "<b>core-1</b>");
  record->ManagementIP = "10.0.0.1";
  auto item = Place(NewDeviceItem(*record));

  EXPECT_EQ(item->ID, "d1");
  EXPECT_EQ(item->Width, 140);
  EXPECT_EQ(item->Height, 70);
  // The rectangle starts at 0, 0 in its own coordinates and the record's position shows up in
  // pos() alone. Labels, icon and ports can therefore be placed relative to the box, and moving
  // the device moves them along.
  EXPECT_EQ(item->Rect->rect(), QRectF(0, 0, 140, 70));
  EXPECT_EQ(item->Rect->pos(), QPointF(30, 40));
  EXPECT_EQ(item->Rect->brush().color(), QColor(240, 240, 240));
  EXPECT_EQ(item->Rect->pen().color(), QColor(80, 80, 80));
  const auto flags = item->Rect->flags();
  EXPECT_TRUE(flags & QGraphicsItem::ItemIsMovable);
  EXPECT_TRUE(flags & QGraphicsItem::ItemIsSelectable);
  // Without this flag Qt does not tell an item about its position changes, so nothing could react
  // to a device being dragged.
  EXPECT_TRUE(flags & QGraphicsItem::ItemSendsGeometryChanges);
  EXPECT_EQ(item->Icon, nullptr);

  // The host name starts 2 below the 70 high box, and the management address starts 16 above its
  // top edge. These are the resting places for a device with no ports on those sides.
  EXPECT_EQ(item->Label->pos(), QPointF(0, 72));
  EXPECT_EQ(item->MgmtLabel->pos(), QPointF(0, -16));
  EXPECT_EQ(item->Label->defaultTextColor(), QColor(30, 30, 30));
  EXPECT_EQ(item->MgmtLabel->toPlainText(), "10.0.0.1");
  // Markup in a host name is shown as typed, never rendered.
  EXPECT_EQ(item->Label->toPlainText(), "<b>core-1</b>");
}

// A label takes the room and draws the pixels of a plain-text item of the same text and colour,
// whatever the text: the light item changes nothing that can be seen. Markup is drawn as typed.
TEST(LabelText, TakesTheRoomAndDrawsThePixelsOfATextItem) {
  const QString texts[] = {"core-1",     "<b>core-1</b>",   "",
                           "two\nlines", "sw \u00e9\u4e2d", "Gi1/0/1 -> Gi1/0/2"};
  // Paints an item straight into an image, without a scene. The scene would normally fill in the
  // exposed rectangle, so it is set by hand to the whole item. The image is 2 larger than the item
  // each way, which leaves room for strokes that run slightly over its bounds.
  const auto draw = [](QGraphicsItem& item, QSizeF size) {
    QImage image(size.toSize() + QSize(2, 2), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionGraphicsItem option;
    option.exposedRect = item.boundingRect();
    item.paint(&painter, &option, nullptr);
    return image;
  };
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    QGraphicsTextItem reference(text);
    reference.setDefaultTextColor(QColor(30, 30, 30));
    // Starts with another text on purpose: setPlainText has to measure again, and bounds left over
    // from the first text would fail the comparison below.
    LabelTextItem label(QStringLiteral("first something else"));
    label.setPlainText(text);
    label.setDefaultTextColor(QColor(30, 30, 30));
    EXPECT_EQ(label.boundingRect(), reference.boundingRect());
    EXPECT_EQ(label.documentMargin(), reference.document()->documentMargin());
    // Each image is sized from its own item's bounds, and images of different sizes are unequal,
    // so this catches a difference in room as well as in pixels.
    EXPECT_TRUE(draw(label, label.boundingRect().size()) ==
                draw(reference, reference.boundingRect().size()));
  }
}

// The text of the management address stays above the ellipses of the top side, the host name's
// below those of the bottom side; a side without ports keeps its label where it was.
TEST_F(ItemsTest, LabelsKeepClearOfThePortsOfTheirSide) {
  // A label's bounding rectangle includes an empty margin around the text. The margin may overlap
  // a port without hiding anything, so it is taken off on all four sides before the overlap is
  // measured.
  const auto textOf = [](const LabelTextItem& label) {
    const double m = label.documentMargin();
    return label.sceneBoundingRect().adjusted(m, m, -m, -m);
  };
  // Returns the ids of the overlapped ports instead of a flag, so a failure names them. The ports
  // here have no links and are hidden, but a hidden item still has its bounds, so the check covers
  // the moment they appear.
  const auto coveredBy = [&](const DeviceItem& item, const LabelTextItem& label) {
    std::vector<std::string> ports;
    for (const auto& [id, port] : item.Ports)
      if (port->EllipseItem()->sceneBoundingRect().intersects(textOf(label))) ports.push_back(id);
    return ports;
  };
  std::vector<PortDef> ports;
  // Four ports fit on a 140 wide side without growing the box, so the labels move here because of
  // the ellipses and not because the box became taller.
  for (int i = 1; i <= 4; ++i) {
    ports.push_back({"t" + std::to_string(i), "Te" + std::to_string(i), "top", i});
    ports.push_back({"b" + std::to_string(i), "Gi" + std::to_string(i), "bottom", i});
  }
  auto record = MakeDevice("d1", 30, 40, ports, "access-switch-01.example.com");
  record->ManagementIP = "192.168.100.200";
  auto item = Place(NewDeviceItem(*record));
  EXPECT_EQ(coveredBy(*item, *item->MgmtLabel), std::vector<std::string>{});
  EXPECT_EQ(coveredBy(*item, *item->Label), std::vector<std::string>{});
  EXPECT_LT(item->MgmtLabel->pos().y(), -16);
  EXPECT_GT(item->Label->pos().y(), 72);

  // Ports on the left and right sides do not push the labels: both stay at the places a device
  // without ports gives them.
  auto sides = MakeDevice("d2", 0, 0, {{"l1", "Gi1", "left", 1}, {"r1", "Gi2", "right", 1}});
  sides->ManagementIP = "10.0.0.2";
  auto plain = Place(NewDeviceItem(*sides));
  EXPECT_EQ(plain->Label->pos(), QPointF(0, 72));
  EXPECT_EQ(plain->MgmtLabel->pos(), QPointF(0, -16));
}

TEST(DeviceIcon, IsScaledDownToFitWithin256KeepingItsShape) {
  struct Case {
    int width, height;
    QSize shown;
  };
  // The longer side decides the factor: 512x256 is halved to 256x128, and 300x600 shrinks by
  // 256/600 to 128x256. Images that already fit, including one of exactly 256, keep their size and
  // are never enlarged.
  const Case cases[] = {
      {512, 256, {256, 128}},
      {300, 600, {128, 256}},
      {100, 50, {100, 50}},
      {256, 256, {256, 256}},
  };
  for (const Case& c : cases) {
    const std::optional<QPixmap> icon = iconFromBytes(PngBytes(c.width, c.height));
    // The optional is dereferenced on the next line, so an image that fails to decode has to end
    // the test here.
    ASSERT_TRUE(icon) << c.width << "x" << c.height;
    EXPECT_EQ(icon->size(), c.shown) << c.width << "x" << c.height;
  }
  EXPECT_FALSE(iconFromBytes(""));
  EXPECT_FALSE(iconFromBytes("not an image"));
}

// The 512x256 image is first scaled to 256x128, and the box takes that size in place of 140x70.
// The label follows the box: 128 + 2 = 130.
TEST_F(ItemsTest, DeviceWithAnIconTakesTheIconsSize) {
  const auto record = MakeDevice("d1", 0, 0, {{"p1", "Gi1", "top"}});
  auto item = Place(newDeviceItem(*record, iconFromBytes(PngBytes(512, 256))));
  EXPECT_EQ(item->Rect->rect(), QRectF(0, 0, 256, 128));
  ASSERT_NE(item->Icon, nullptr);
  EXPECT_EQ(item->Icon->pos(), QPointF(0, 0));
  EXPECT_EQ(item->Icon->boundingRect(), QRectF(0, 0, 256, 128));
  EXPECT_EQ(item->Label->pos(), QPointF(0, 130));
  // Ports come after the icon, so they are drawn above it.
  const QGraphicsItem* port = item->Ports.at("p1")->EllipseItem();
  // Children are listed from back to front, so a lower index means drawn earlier and possibly
  // covered by later ones.
  const QList<QGraphicsItem*> children = item->Rect->childItems();
  EXPECT_LT(children.indexOf(item->Icon), children.indexOf(port));
}

TEST_F(ItemsTest, DeviceIconsComeFromTheBuiltInSetOrNotAtAll) {
  auto withIcon = MakeDevice("d1", 0, 0, {});
  withIcon->Icon = "router.png";
  auto missing = MakeDevice("d2", 0, 0, {});
  // A name that matches no built-in icon is no error: the device is built with a null Icon and the
  // plain 140x70 box, so code that uses Icon has to check it first.
  missing->Icon = "no-such-icon.png";
  auto router = Place(NewDeviceItem(*withIcon));
  auto plain = Place(NewDeviceItem(*missing));
  ASSERT_NE(router->Icon, nullptr);
  EXPECT_EQ(router->Rect->rect(), QRectF(0, 0, 80, 80));
  EXPECT_EQ(plain->Icon, nullptr);
  EXPECT_EQ(plain->Rect->rect(), QRectF(0, 0, 140, 70));
}

// The ports of a device are kept in a sorted vector: whatever order keys come in, they are found,
// walked in key order and never held twice.
TEST(SortedMap, FindsAndWalksKeysInOrderWhateverOrderTheyCameIn) {
  const std::vector<std::vector<std::string>> orders = {{"a", "b", "c", "d"},
                                                        {"d", "c", "b", "a"},
                                                        {"c", "a", "d", "b"},
                                                        {"b", "b", "d", "a", "c", "a"}};
  for (const auto& order : orders) {
    SortedMap<std::string, int> map;
    // Relies on the index operator inserting a zero for a new key and returning the existing value
    // for a known one. Each value thus counts how often its key came in: in the last order a and b
    // end at 2, c and d at 1.
    for (const std::string& key : order) map[key] += 1;
    std::vector<std::string> walked;
    for (const auto& [key, value] : map) walked.push_back(key);
    EXPECT_EQ(walked, (std::vector<std::string>{"a", "b", "c", "d"})) << order.size();
    for (const std::string key : {"a", "b", "c", "d"}) {
      ASSERT_NE(map.find(key), map.end()) << key;
      EXPECT_EQ(map.at(key), std::count(order.begin(), order.end(), key)) << key;
    }
    // The absent keys include one that sorts before a ("0"), one between b and c ("bb") and one
    // past the end ("e"). A search that lands on the nearest key must still compare it, or "bb"
    // would be reported as c.
    for (const std::string missing : {"", "0", "bb", "e"}) {
      EXPECT_EQ(map.find(missing), map.end()) << missing;
      EXPECT_EQ(map.count(missing), 0u) << missing;
      EXPECT_THROW(map.at(missing), std::out_of_range) << missing;
    }
  }
}

TEST_F(ItemsTest, PortsAreTaggedEllipsesLaidOutOnTheBorder) {
  const auto record = MakeDevice("d1", 100, 100,
                                 {{"p1", "Gi1", "top"},
                                  {"p2", "Gi2", "left", 1},
                                  {"p3", "", "left", 2},
                                  {"p4", "Gi4", "left", 3}});
  auto item = Place(NewDeviceItem(*record));
  ASSERT_EQ(item->Ports.size(), 4u);
  const PortItem& p1 = *item->Ports.at("p1");
  EXPECT_EQ(p1.Record->Name, "Gi1");
  EXPECT_EQ(p1.Record->Side, "top");
  EXPECT_EQ(p1.LinkCount, 0);
  EXPECT_EQ(p1.EllipseItem()->rect(), QRectF(0, 0, 8, 8));
  EXPECT_EQ(p1.EllipseItem()->brush().color(), QColor(255, 255, 255));  // free, so hollow
  EXPECT_EQ(p1.EllipseItem()->pen().color(), QColor(20, 60, 130));
  EXPECT_EQ(p1.EllipseItem()->parentItem(), item->Rect);
  // The ellipse carries both ids in its tags, so code that is handed a bare graphics item can find
  // its way back to the device and the port.
  EXPECT_EQ(portIDs(p1.EllipseItem()), std::make_pair(std::string("d1"), std::string("p1")));
  EXPECT_FALSE(p1.EllipseItem()->isVisible());  // free, and the device does not show all ports

  // Places come from the layout with 6 outside and 2 inside. The 8 wide ellipse of p1 runs from y
  // = -6 to 2 and so straddles the top border. The three left ports share the height of 70 in
  // quarters, giving 17.5, 35 and 52.5.
  item->UpdatePortLayout();
  EXPECT_EQ(p1.EllipseItem()->pos(), QPointF(70, -6));
  EXPECT_EQ(item->Ports.at("p2")->EllipseItem()->pos(), QPointF(-6, 17.5));
  EXPECT_EQ(item->Ports.at("p3")->EllipseItem()->pos(), QPointF(-6, 35));
  EXPECT_EQ(item->Ports.at("p4")->EllipseItem()->pos(), QPointF(-6, 52.5));
  EXPECT_EQ(item->Ports.at("p3")->DisplayName(), "p3");
  EXPECT_EQ(p1.DisplayName(), "Gi1");
}

// The smallest distance between the centres of neighbouring ellipses of one side.
double TightestPitch(const std::vector<QRectF>& ellipses, bool alongX) {
  std::vector<double> along;
  for (const QRectF& e : ellipses) along.push_back(alongX ? e.center().x() : e.center().y());
  // The caller collects ellipses in key order, where b10 comes before b2, so neighbours on the
  // border are found only after sorting by position.
  std::sort(along.begin(), along.end());
  // Also the result for fewer than two ellipses, where there is no distance to measure. Callers
  // must check the number of ellipses themselves if an empty list would be a mistake.
  double tightest = 1e9;
  for (size_t i = 1; i < along.size(); ++i) tightest = std::min(tightest, along[i] - along[i - 1]);
  return tightest;
}

// A 48-port side grows its box until no two ellipses are closer than the pitch, with the icon
// kept in the middle and the host name below the grown box; sides that fit stay as they were.
TEST_F(ItemsTest, CrowdedSidesGrowUntilTheirPortsAreClear) {
  std::vector<PortDef> ports;
  for (int i = 1; i <= 48; ++i)
    ports.push_back({"b" + std::to_string(i), "Gi1/0/" + std::to_string(i), "bottom", i});
  for (int i = 1; i <= 5; ++i)
    ports.push_back({"l" + std::to_string(i), "Te" + std::to_string(i), "left", i});
  ports.push_back({"t1", "Mgmt", "top", 1});
  const auto record = MakeDevice("d1", 0, 0, ports, "access-1");
  auto item = Place(newDeviceItem(*record, iconFromBytes(PngBytes(80, 40))));
  item->UpdatePortLayout();

  std::vector<QRectF> bottom, left;
  for (const auto& [id, port] : item->Ports) {
    // Uses the ellipse's geometric rectangle and not its bounding one, which would include the
    // outline. Mapping to the parent gives box coordinates, the same ones the expected sizes below
    // are in.
    const QRectF at = port->EllipseItem()->mapRectToParent(port->EllipseItem()->rect());
    if (port->Record->Side == "bottom") bottom.push_back(at);
    if (port->Record->Side == "left") left.push_back(at);
  }
  EXPECT_GE(TightestPitch(bottom, true), kPortPitch);
  EXPECT_GE(TightestPitch(left, false), kPortPitch);
  EXPECT_GT(kPortPitch, kPortSize);  // neighbours never touch
  // n ports need n + 1 pitches, because the corners at both ends keep a gap too: 48 bottom ports
  // ask for 49 pitches of width and 5 left ports for 6 of height. Width and height grow
  // independently.
  EXPECT_EQ(item->Rect->rect(), QRectF(0, 0, 49 * kPortPitch, 6 * kPortPitch));
  // The box no longer matches the 80x40 icon, so half of the spare room goes on either side of it.
  EXPECT_EQ(item->Icon->pos(), QPointF((49 * kPortPitch - 80) / 2, (6 * kPortPitch - 40) / 2));
  EXPECT_GT(item->Label->pos().y(), 6 * kPortPitch);
  // Every ellipse still straddles the border of the grown box.
  for (const QRectF& e : bottom) EXPECT_TRUE(e.contains(e.center().x(), 6 * kPortPitch));

  // Four ports a side fit: the box and its ports are where they always were.
  std::vector<PortDef> few;
  for (int i = 1; i <= 4; ++i) few.push_back({"p" + std::to_string(i), "", "bottom", i});
  auto small = Place(NewDeviceItem(*MakeDevice("d2", 0, 0, few)));
  small->UpdatePortLayout();
  EXPECT_EQ(small->Rect->rect(), QRectF(0, 0, 140, 70));
  // The ungrown side is divided in fifths: 140 / 5 = 28 for the first of four ports, and 70 - 2 =
  // 68 down.
  EXPECT_EQ(small->Ports.at("p1")->EllipseItem()->pos(), QPointF(28, 68));
}

TEST_F(ItemsTest, CrowdedMemberBandsWidenTheStack) {
  auto diagram = test::FreshDiagram();
  // Puts in two members that share a device with 48 ports on top and one more on the right.
  const auto stack = test::PutRepeatedMemberStack(*diagram, 2, 48);
  auto item = Place(NewStackItem(*stack, &*diagram->Devices, std::nullopt));
  const MemberPortsItem* band = item->MemberPortItems.at("m0");
  std::vector<QRectF> top;
  // The layout stores top-left corners, so the 7x7 ellipse is rebuilt here. The right port is left
  // out, since its x would distort the distances along the top.
  for (const MemberPortLayout::Port& port : band->Layout->Ports)
    if (port.Side == "top") top.push_back(QRectF(port.Place, QSizeF(7, 7)));
  ASSERT_EQ(top.size(), 48u);
  EXPECT_GE(TightestPitch(top, true), 14);
  EXPECT_EQ(item->MemberRects[0]->rect().width(), 49 * 14);
  // The stack adds a margin of 6 on both sides of its bands: 49 * 14 = 686 for the band, 698 for
  // the stack.
  EXPECT_EQ(item->Rect->rect().width(), 49 * 14 + 12);
  EXPECT_EQ(item->MemberRects[0]->rect().height(), 70);  // one port on the right fits
}

TEST_F(ItemsTest, PortShowsWhileLinkedOrForcedAndNeverCountsBelowZero) {
  auto item = Place(NewDeviceItem(*MakeDevice("d1", 0, 0, {{"p1", "Gi1"}})));
  PortItem& port = *item->Ports.at("p1");
  item->UpdatePortVisibility();
  EXPECT_FALSE(port.EllipseItem()->isVisible());

  struct Step {
    const char* what;
    std::function<void()> act;
    int count;
    bool visible;
  };
  // The steps run in order on one port and each starts from the state the last one left, so moving
  // or removing a step changes what later ones should expect. The surplus removal has to stop at
  // 0: a count of -1 would leave the port hidden after its next link.
  const Step steps[] = {
      {"first link", [&] { port.AddLink(); }, 1, true},
      {"second link", [&] { port.AddLink(); }, 2, true},
      {"one link removed", [&] { port.RemoveLink(); }, 1, true},
      {"both removed", [&] { port.RemoveLink(); }, 0, false},
      {"removed once too often", [&] { port.RemoveLink(); }, 0, false},
      {"forced",
       [&] {
         // Setting the flag alone changes nothing on screen; the ports follow it when
         // UpdatePortVisibility runs.
         item->ForceShow = true;
         item->UpdatePortVisibility();
       },
       0, true},
      {"forced, linked and unlinked",
       [&] {
         // Losing the last link hides the port even while ForceShow is set. It comes back with the
         // next UpdatePortVisibility, which is the step after this one.
         port.AddLink();
         port.RemoveLink();
       },
       0, false},
      {"forced again on the next update", [&] { item->UpdatePortVisibility(); }, 0, true},
      {"unforced",
       [&] {
         item->ForceShow = false;
         item->UpdatePortVisibility();
       },
       0, false},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(port.LinkCount, step.count) << step.what;
    EXPECT_EQ(port.EllipseItem()->isVisible(), step.visible) << step.what;
    // A linked port is filled, a free one hollow.
    EXPECT_EQ(port.EllipseItem()->brush().color(),
              step.count > 0 ? QColor(40, 120, 220) : QColor(255, 255, 255))
        << step.what;
  }
}

// --- stack items -------------------------------------------------------------------------

std::vector<StackMember> ThreeMembers() {
  // Listed out of order: bands follow PosIndex.
  return {{"m3", "dev-c", 3, "", 2}, {"m1", "dev-a", 1, "", 0}, {"m2", "missing", 2, "", 1}};
}

// Has no entry called "missing", the device that m2 names, so one band has to be drawn without any
// device behind it.
RecordMap<Device> MemberDevices() {
  RecordMap<Device> devices;
  devices["dev-a"] =
      MakeDevice("dev-a", 0, 0, {{"p1", "Te1/1", "top"}, {"p2", "Te1/2", "left"}}, "sw-a");
  devices["dev-c"] = MakeDevice("dev-c", 0, 0, {}, "");
  return devices;
}

TEST_F(ItemsTest, StackBandsStackDownFromTheTitle) {
  auto stack = MakeStack("s1", "Core stack", ThreeMembers());
  stack->PosX = 15;
  stack->PosY = -25;
  const RecordMap<Device> devices = MemberDevices();
  auto item = Place(NewStackItem(*stack, &devices, DefaultDiagramSettings().StackLinkColors));

  // Bands are 70 high with 12 between them, starting at 24 under the title: 24, 106 and 188. The
  // last ends at 258, and 4 below it make 262. The width is a 208 band plus 6 on both sides.
  EXPECT_EQ(item->Rect->rect(), QRectF(0, 0, 220, 262));
  EXPECT_EQ(item->Rect->pos(), QPointF(15, -25));
  EXPECT_EQ(item->Rect->brush().color(), QColor(235, 235, 240));
  EXPECT_EQ(item->Rect->pen().color(), QColor(80, 80, 90));
  EXPECT_TRUE(item->Rect->flags() & QGraphicsItem::ItemIsMovable);
  EXPECT_TRUE(item->Rect->flags() & QGraphicsItem::ItemSendsGeometryChanges);
  EXPECT_EQ(item->Title->toPlainText(), "Core stack");
  EXPECT_EQ(item->Title->pos(), QPointF(6, 4));

  struct Band {
    const char* member;
    double top;
    const char* label;
    size_t ports;
  };
  const Band bands[] = {
      {"m1", 24, "sw-a", 2}, {"m2", 106, "Member 2", 0}, {"m3", 188, "Member 3", 0}};
  ASSERT_EQ(item->MemberRects.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const Band& b = bands[i];
    EXPECT_EQ(item->MemberRects[i]->rect(), QRectF(6, b.top, 208, 70)) << b.member;
    EXPECT_EQ(item->MemberRectsByID.at(b.member), item->MemberRects[i]) << b.member;
    EXPECT_EQ(item->MemberRects[i]->brush().color(), QColor(250, 250, 252));
    EXPECT_EQ(item->MemberLabels[i]->toPlainText().toStdString(), b.label) << b.member;
    EXPECT_EQ(item->MemberLabels[i]->pos(), QPointF(10, b.top + 2)) << b.member;
    EXPECT_TRUE(item->MemberPorts.contains(b.member)) << b.member;
    // Members without ports have an entry in MemberPorts but may have none in MemberPortItems,
    // hence find instead of at, with a missing drawing counted as 0 ports.
    const auto drawn = item->MemberPortItems.find(b.member);
    EXPECT_EQ(drawn == item->MemberPortItems.end() ? 0 : drawn->second->Layout->Ports.size(),
              b.ports)
        << b.member;
  }

  // The returned pointer is gone after this statement. The reference stays valid because the stack
  // keeps the port it has made in MemberPorts.
  const StackPortItem& top = *item->memberPort("m1", "p1");
  EXPECT_EQ(top.Ellipse->rect(), QRectF(0, 0, 7, 7));
  // Middle of the band, 6 + 208 / 2 = 110, and 5 above its top, 24 - 5 = 19. The left port below
  // is at 6 - 5 = 1 and 24 + 35 = 59.
  EXPECT_EQ(top.Ellipse->pos(), QPointF(110, 19));
  EXPECT_EQ(item->memberPort("m1", "p2")->Ellipse->pos(), QPointF(1, 59));
  EXPECT_EQ(top.Ellipse->brush().color(), QColor(60, 140, 220));
  EXPECT_EQ(itemType(top.Ellipse), "stackport");
  EXPECT_EQ(itemID(top.Ellipse), "s1");
  EXPECT_EQ(itemPortID(top.Ellipse), "p1");
  EXPECT_EQ(itemMemberID(top.Ellipse), "m1");
  EXPECT_EQ(top.DisplayName(), "Te1/1");
  EXPECT_EQ(top.SideValue(), "top");
}

// A thousand members of one thousand-port device: a million ports on the bands. They are drawn
// from one shared layout, and a port becomes an item only when something reaches for it.
TEST_F(ItemsTest, MembersOfOneDeviceDrawTheirPortsFromOneLayout) {
  constexpr int kMembers = 1000;
  auto diagram = test::FreshDiagram();
  const auto stack = test::PutRepeatedMemberStack(*diagram, kMembers, 999);
  auto item = Place(NewStackItem(*stack, &*diagram->Devices, std::nullopt));

  // The title, a band, label and port drawing per member, the drawn chain and the anchor.
  EXPECT_EQ(item->Rect->childItems().size(), 1 + 3 * kMembers + (kMembers - 1) + 1);
  ASSERT_EQ(item->MemberPortItems.size(), size_t{kMembers});
  const MemberPortsItem* first = item->MemberPortItems.at("m0");
  EXPECT_EQ(first->Layout->Ports.size(), 1000u);
  for (const auto& [member, band] : item->MemberPortItems) {
    EXPECT_EQ(band->Layout, first->Layout) << member;
    // The member has its entry from the start, but it stays empty until memberPort is asked for
    // one of its ports.
    EXPECT_TRUE(item->MemberPorts.at(member).empty()) << member;
  }

  // The last member's lone right port: 2 inside the band's right edge, halfway down the band,
  // which has grown to spread 999 top ports 14 apart.
  const MemberPortsItem* last = item->MemberPortItems.at("m999");
  // Bands follow each other every 70 + 12 = 82, so the thousandth starts at 24 + 999 * 82 = 81942.
  const double top = 24 + 999 * 82;
  const std::shared_ptr<StackPortItem> port = item->memberPort("m999", "right");
  ASSERT_TRUE(port);
  // The 999 top ports need 1000 pitches of 14, so the band runs from x = 6 to 14006 and the port
  // starts 2 inside, at 14004.
  EXPECT_EQ(port->Ellipse->pos(), QPointF(6 + 1000 * 14 - 2, top + 35));
  EXPECT_EQ(port->Ellipse->parentItem(), item->Rect);
  EXPECT_EQ(itemType(port->Ellipse), "stackport");
  EXPECT_EQ(itemID(port->Ellipse), "s");
  EXPECT_EQ(itemPortID(port->Ellipse), "right");
  EXPECT_EQ(itemMemberID(port->Ellipse), "m999");
  EXPECT_EQ(port->DisplayName(), "Te1/0/1");
  EXPECT_EQ(port->SideValue(), "right");
  // The band's drawing is repainted wherever its ports, outline included, are.
  EXPECT_TRUE(last->sceneBoundingRect().contains(port->Ellipse->sceneBoundingRect()));
  // Made once, kept, and stacked right above the band's drawing, below what follows it.
  EXPECT_EQ(item->memberPort("m999", "right"), port);
  EXPECT_EQ(item->MemberPorts.at("m999").size(), 1u);
  const QList<QGraphicsItem*> children = item->Rect->childItems();
  // A port made late must not simply be appended as the last child, or it would cover the links
  // and the anchor that were added after the band.
  EXPECT_EQ(children.indexOf(port->Ellipse), children.indexOf(last) + 1);
  EXPECT_EQ(children.last(), item->AbstractPort->Ellipse);

  // An unknown port and an unknown member (the ids end at m999) both give an empty pointer, so
  // callers can pass ids they have not checked.
  EXPECT_FALSE(item->memberPort("m999", "missing"));
  EXPECT_FALSE(item->memberPort("m1000", "right"));
}

TEST_F(ItemsTest, ThePortUnderAPointIsTheOneDrawnThere) {
  auto diagram = test::FreshDiagram();
  // Forty top ports on a band grown to spread them 14 apart, in key order (p0, p1, p10, ...).
  const auto stack = test::PutRepeatedMemberStack(*diagram, 3, 40);
  stack->PosX = 40;
  stack->PosY = -30;
  auto item = Place(NewStackItem(*stack, &*diagram->Devices, std::nullopt));
  const MemberPortsItem& band = *item->MemberPortItems.at("m2");
  // The stack stands at 40, -30, so scene coordinates differ from its own, and a lookup that mixed
  // the two up would miss.
  const QPointF origin = band.scenePos();
  // Places count from 1, as the first port sits one pitch into the band. For p0 that is x = 6 + 14
  // + 3.5 = 23.5; the ellipse starts 5 above the band and has a radius of 3.5, hence y = -1.5.
  const auto topCentre = [](double place) { return QPointF(6 + 14 * place + 3.5, -1.5); };
  const double right = 6 + 41 * 14 - 2;
  struct Case {
    const char* what;
    QPointF at;  // from the band drawing's origin
    const char* port;
  };
  // The ellipse has a radius of 3.5 and its outline reaches a little further: 3.9 from the centre
  // still hits, 4.1 does not. Place 2.5 is 7 away from the centres on either side and so hits
  // neither.
  const Case cases[] = {
      {"centre of p0", topCentre(1), "p0"},
      {"on the outline of p1", topCentre(2) + QPointF(3.9, 0), "p1"},
      {"in the gap between p1 and p10", topCentre(2.5), ""},
      {"centre of p10", topCentre(3), "p10"},
      {"on the outline of the right port", {right + 3.5 + 3.9, 35 + 3.5}, "right"},
      {"just past that outline", {right + 3.5 + 4.1, 35 + 3.5}, ""},
      {"inside the band, clear of every port", {100, 35}, ""},
  };
  for (const Case& c : cases) {
    // Asks with a tiny rectangle around the point, in scene coordinates. A hit makes the real port
    // item on demand, while a miss returns an empty pointer, which the checks below read as an
    // empty id.
    const std::shared_ptr<StackPortItem> port =
        item->memberPortAt(band, QRectF(origin + c.at, QSizeF(0.01, 0.01)));
    EXPECT_EQ(port ? port->PortID : "", c.port) << c.what;
    EXPECT_EQ(port ? port->MemberID : "m2", "m2") << c.what;
  }
}

TEST_F(ItemsTest, MemberLabelsFallBackToTheMemberNumber) {
  struct Case {
    StackMember member;
    const char* label;
  };
  const RecordMap<Device> devices = MemberDevices();
  // The device's host name wins over the member number, as with "sw-a" for number 4. Without a
  // device the number is used if it is positive; 0 and -1 leave the bare word.
  const Case cases[] = {{{"m", "dev-a", 4, "", 0}, "sw-a"},
                        {{"m", "missing", 2, "", 0}, "Member 2"},
                        {{"m", "dev-c", 7, "", 0}, "Member 7"},
                        {{"m", "missing", 0, "", 0}, "Member"},
                        {{"m", "missing", -1, "", 0}, "Member"}};
  for (const Case& c : cases) {
    auto item = Place(NewStackItem(*MakeStack("s", "", {c.member}), &devices, std::nullopt));
    EXPECT_EQ(item->MemberLabels.at(0)->toPlainText().toStdString(), c.label);
  }
}

TEST_F(ItemsTest, EmptyStackHasOnlyItsTitleAndAnchor) {
  // With no members there is nothing to look up, so a null device map is accepted here.
  auto item = Place(NewStackItem(*MakeStack("s1", "Empty", {}), nullptr, std::nullopt));
  // Just the 24 for the title and the 4 below the last band.
  EXPECT_EQ(item->Rect->rect(), QRectF(0, 0, 220, 28));
  EXPECT_EQ(item->Rect->childItems().size(), 2);
  EXPECT_TRUE(item->StackLinks.empty());

  const StackPortItem& anchor = *item->AbstractPort;
  EXPECT_EQ(anchor.Ellipse->rect(), QRectF(0, 0, 9, 9));
  EXPECT_EQ(anchor.Ellipse->pos(), QPointF(206, 4));
  EXPECT_EQ(anchor.Ellipse->brush().color(), QColor(120, 120, 120));
  EXPECT_EQ(anchor.Ellipse->pen().color(), QColor(80, 80, 80));
  EXPECT_EQ(itemType(anchor.Ellipse), "stack-abstract");
  EXPECT_EQ(itemID(anchor.Ellipse), "s1");
  EXPECT_EQ(anchor.DisplayName(), "Stack");
  EXPECT_EQ(anchor.SideValue(), "right");
  EXPECT_TRUE(anchor.MemberID.empty());
  EXPECT_TRUE(anchor.PortID.empty());
}

TEST_F(ItemsTest, StackWithoutLinksIsDrawnAsADashedChainInMemberOrder) {
  auto stack = MakeStack("s1", "", ThreeMembers());
  const RecordMap<Device> devices = MemberDevices();
  auto item = Place(NewStackItem(*stack, &devices, DefaultDiagramSettings().StackLinkColors));
  ASSERT_EQ(item->StackLinks.size(), 2u);
  // Links end 6 inside the right edge of a band, 214 - 6 = 208, at half its height: 24 + 35 = 59,
  // 106 + 35 = 141 and 188 + 35 = 223.
  const QPointF ends[] = {{208, 59}, {208, 141}, {208, 223}};
  for (size_t i = 0; i < 2; ++i) {
    const QPainterPath path = item->StackLinks[i]->path();
    // Two elements, a move and a line, mean one straight segment.
    ASSERT_EQ(path.elementCount(), 2);
    EXPECT_EQ(QPointF(path.elementAt(0)), ends[i]) << i;
    EXPECT_EQ(QPointF(path.elementAt(1)), ends[i + 1]) << i;
    const QPen pen = item->StackLinks[i]->pen();
    EXPECT_EQ(pen.style(), Qt::DashLine);
    EXPECT_EQ(pen.width(), 2);
    EXPECT_EQ(pen.color(), QColor(0x77, 0x77, 0x77));
    EXPECT_FALSE(item->StackLinks[i]->flags() & QGraphicsItem::ItemIsSelectable);
  }
  EXPECT_TRUE(item->StackLabels.empty());
  EXPECT_FALSE(stack->Links.has_value());  // the chain is only drawn
}

TEST_F(ItemsTest, StackLinksJoinKnownMembersOnlyAndCarryTheirLabels) {
  auto stack = MakeStack("s1", "", ThreeMembers());
  stack->Links = std::vector<StackLink>{{"l1", "m1", "m3", "ring", "<i>40G</i>"},
                                        {"l2", "m1", "ghost", "ring", "lost"},
                                        {"l3", "m2", "m3", "mesh", ""}};
  const RecordMap<Device> devices = MemberDevices();
  auto item = Place(NewStackItem(*stack, &devices, DefaultDiagramSettings().StackLinkColors));
  // The link to "ghost" is dropped whole, label included, and leaves no gap: index 1 is l3.
  // Positions in StackLinks therefore do not match those in the record's Links.
  ASSERT_EQ(item->StackLinks.size(), 2u);
  EXPECT_EQ(item->StackLinks[0]->pen().style(), Qt::SolidLine);
  EXPECT_EQ(item->StackLinks[0]->pen().color(), QColor(0x46, 0x82, 0xb4));
  EXPECT_EQ(item->StackLinks[1]->pen().style(), Qt::DotLine);
  ASSERT_EQ(item->StackLabels.size(), 1u);
  EXPECT_EQ(item->StackLabels[0]->toPlainText(), "<i>40G</i>");
  EXPECT_EQ(item->StackLabels[0]->pos(), QPointF(198, 133));  // midpoint (208, 141) - (10, 8)
  EXPECT_EQ(item->StackLabels[0]->defaultTextColor(), QColor(40, 40, 40));
  // Links are drawn above the bands, the anchor above everything.
  const QList<QGraphicsItem*> children = item->Rect->childItems();
  EXPECT_GT(children.indexOf(item->StackLinks[0]), children.indexOf(item->MemberRects[2]));
  EXPECT_EQ(children.last(), item->AbstractPort->Ellipse);
}

TEST(StackLinkPen, StyleByKindAndColourWithFallbacks) {
  const StringMap withLine = {{"stack", "#010203"}, {"line", "112233"}};
  const StringMap withoutLine = {{"stack", "#010203"}};
  struct Case {
    const char* name;
    const char* kind;
    Maybe<StringMap> colors;
    Qt::PenStyle style;
    int width;
    QColor color;
  };
  // Kinds are trimmed and compared without regard to case. A kind with no colour of its own takes
  // that of "line" (0x11, 0x22, 0x33 = 17, 34, 51), and without that a grey of 119. Unknown kinds
  // are drawn like "line", dashed and 1 wide.
  const Case cases[] = {
      {"stack", " Stack ", withLine, Qt::DashLine, 2, {1, 2, 3}},
      {"ring falls back to line", "ring", withLine, Qt::SolidLine, 2, {17, 34, 51}},
      {"mesh falls back to line", "mesh", withLine, Qt::DotLine, 2, {17, 34, 51}},
      {"mesh without line", "mesh", withoutLine, Qt::DotLine, 2, {119, 119, 119}},
      {"no map at all", "mesh", std::nullopt, Qt::DotLine, 2, {119, 119, 119}},
      {"line", "line", withLine, Qt::DashLine, 1, {17, 34, 51}},
      {"unknown kind", "daisy", withLine, Qt::DashLine, 1, {17, 34, 51}},
  };
  for (const Case& c : cases) {
    const QPen pen = stackLinkPen(c.kind, c.colors);
    EXPECT_EQ(pen.style(), c.style) << c.name;
    EXPECT_EQ(pen.width(), c.width) << c.name;
    EXPECT_EQ(pen.color(), c.color) << c.name;
  }
}

TEST(ParseHexColorStack, NeverFailsButReadsWhatItCan) {
  struct Case {
    const char* text;
    QColor color;
  };
  // After trimming and removing one leading #, six characters must remain, or the whole text gives
  // the grey of 120; "##112233" leaves seven. Each pair is then read alone, so "zz2233" loses just
  // its red. A sign is no digit: "+1" counts as 0, not 1.
  const Case cases[] = {
      {"#112233", {17, 34, 51}},   {"  aAbBcC ", {170, 187, 204}}, {"zz2233", {0, 34, 51}},
      {"#12345", {120, 120, 120}}, {"##112233", {120, 120, 120}},  {"", {120, 120, 120}},
      {"+12233", {0, 34, 51}},
  };
  for (const Case& c : cases) EXPECT_EQ(parseHexColorStack(c.text), c.color) << c.text;
}

// --- link items --------------------------------------------------------------------------

TEST(LinkPen, DottedOnlyForLogicalLinksAndWidthTruncated) {
  struct Case {
    const char* kind;
    double width;
    Qt::PenStyle style;
    int penWidth;
  };
  // The whole trimmed kind has to equal "logical" in any case, so "logical link" stays solid. A
  // width of 4.9 reads back as 4.
  const Case cases[] = {{"copper", 2, Qt::SolidLine, 2},
                        {" Logical ", 2, Qt::DotLine, 2},
                        {"LOGICAL", 4.9, Qt::DotLine, 4},
                        {"logical link", 2, Qt::SolidLine, 2}};
  for (const Case& c : cases) {
    const QPen pen = linkPenForKind(c.kind, QColor(1, 2, 3), c.width);
    EXPECT_EQ(pen.style(), c.style) << c.kind;
    EXPECT_EQ(pen.width(), c.penWidth) << c.kind;
    EXPECT_EQ(pen.color(), QColor(1, 2, 3)) << c.kind;
    // A cosmetic pen would keep its width on screen at any zoom; this one scales with the drawing.
    EXPECT_FALSE(pen.isCosmetic()) << c.kind;
  }
}

TEST(LabelColours, CopiesAreOpaqueAndMissingColoursHaveDefaults) {
  EXPECT_FALSE(copyColor(std::nullopt));
  EXPECT_EQ(copyColor(QColor(1, 2, 3, 4)), QColor(1, 2, 3));

  // Declared before the item, so it is destroyed after it, and the path the scene owns is still
  // there when the link item goes.
  QGraphicsScene scene;
  auto item = NewLinkItem(*test::MakeLink("l1", "a", "p", "b", "q", "copper", "x"), nullptr,
                          nullptr, QColor(9, 9, 9));
  scene.addItem(item->Path);
  item->updateLabelDefaultColor(QColor(5, 6, 7, 100));
  // The stored default loses its transparency through copyColor, while the label itself is painted
  // in the colour as given, alpha 100 included.
  EXPECT_EQ(item->labelDefaultColor, QColor(5, 6, 7));
  EXPECT_EQ(item->Label->defaultTextColor(), QColor(5, 6, 7, 100));
  item->updateLabelDefaultColor(std::nullopt);
  EXPECT_EQ(item->Label->defaultTextColor(), QColor(20, 20, 20));

  // Both colours can be absent. Resetting the label then restores the dark default of 20 and
  // stores it again, and highlighting falls back to black.
  item->labelDefaultColor.reset();
  item->resetLabelColor();
  EXPECT_EQ(item->labelDefaultColor, QColor(20, 20, 20));
  item->color.reset();
  item->highlightLabel();
  EXPECT_EQ(item->Label->defaultTextColor(), QColor(Qt::black));
}

TEST(LinkItemBuild, IsASelectableCurveBelowDevicesWithAnOptionalLabel) {
  QGraphicsScene scene;
  auto labelled = NewLinkItem(*test::MakeLink("l1", "a", "p", "b", "q", "copper", "<b>up</b>"),
                              nullptr, nullptr, QColor(1, 2, 3));
  auto bare = NewLinkItem(*test::MakeLink("l2", "a", "p", "b", "q", "logical"), nullptr, nullptr,
                          QColor(1, 2, 3));
  scene.addItem(labelled->Path);
  scene.addItem(bare->Path);

  EXPECT_EQ(labelled->ID, "l1");
  // Devices keep Qt's default of 0, so a link passes beneath them.
  EXPECT_EQ(labelled->Path->zValue(), -1);
  EXPECT_TRUE(labelled->Path->flags() & QGraphicsItem::ItemIsSelectable);
  EXPECT_FALSE(labelled->Path->flags() & QGraphicsItem::ItemIsMovable);
  EXPECT_EQ(itemType(labelled->Path), "link");
  EXPECT_EQ(itemID(labelled->Path), "l1");
  EXPECT_EQ(labelled->Path->pen().width(), 2);
  ASSERT_NE(labelled->Label, nullptr);
  EXPECT_EQ(labelled->Label->parentItem(), labelled->Path);
  EXPECT_EQ(labelled->Label->toPlainText(), "<b>up</b>");
  // This orders the label among the children of its path. It does not lift it above devices,
  // because children are stacked together with their parent.
  EXPECT_EQ(labelled->Label->zValue(), 1);
  EXPECT_EQ(labelled->Label->defaultTextColor(), QColor(20, 20, 20));
  EXPECT_EQ(labelled->labelDefaultColor, QColor(20, 20, 20));
  // Without a text no label item is made, so code that touches Label has to allow for null.
  EXPECT_EQ(bare->Label, nullptr);
  EXPECT_EQ(bare->Path->pen().style(), Qt::DotLine);
}

TEST(LinkItemSelection, ThickensAndPaintsTheLabelInTheLinkColour) {
  QGraphicsScene scene;
  auto item = NewLinkItem(*test::MakeLink("l1", "a", "p", "b", "q", " Logical ", "lbl"), nullptr,
                          nullptr, QColor(200, 10, 10));
  scene.addItem(item->Path);
  item->updateLabelDefaultColor(QColor(0, 90, 0));

  item->Path->setSelected(true);
  EXPECT_EQ(item->Path->pen().width(), 4);
  EXPECT_EQ(item->Path->pen().style(), Qt::DotLine);
  // Selection borrows the link's colour for the label, and deselecting brings back the stored
  // default of 0, 90, 0 set above, not the built-in dark one. The dotted style survives the change
  // of width from 2 to 4.
  EXPECT_EQ(item->Label->defaultTextColor(), QColor(200, 10, 10));
  item->Path->setSelected(false);
  EXPECT_EQ(item->Path->pen().width(), 2);
  EXPECT_EQ(item->Label->defaultTextColor(), QColor(0, 90, 0));
}

TEST(LinkItemShape, CanBePickedUpThreeUnitsBesideTheLine) {
  QGraphicsScene scene;
  auto item = NewLinkItem(*test::MakeLink("l1", "a", "p", "b", "q"), nullptr, nullptr, Qt::red);
  scene.addItem(item->Path);
  QPainterPath line(QPointF(0, 0));
  line.lineTo(200, 0);
  // Replaces the computed curve by a flat line, so the distance from it is simply y. The 2 wide
  // pen covers 1 on either side; the pick area reaches 3.
  item->Path->setPath(line);
  EXPECT_TRUE(item->Path->shape().contains(QPointF(100, 2.9)));
  EXPECT_FALSE(item->Path->shape().contains(QPointF(100, 3.5)));
  // The scene uses bounding rectangles to choose which items to test at a point. If the wider pick
  // shape stuck out of them, clicks beside the line would be lost, and the lookup below could come
  // back empty.
  EXPECT_TRUE(item->Path->boundingRect().contains(item->Path->shape().boundingRect()));
  EXPECT_EQ(scene.items(QPointF(100, 2.9)).value(0), item->Path);
}

}  // namespace
}  // namespace ws::canvas
