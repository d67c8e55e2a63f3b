// The port picker ("Connect Port…") and a link drawn with the mouse to one port of a 48-port
// switch imported from a NetBox device type, through the real window.

#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "canvas/device_item.h"
#include "canvas/port_hover.h"
#include "canvas/scene.h"
#include "edit/editor.h"
#include "netbox_fixtures.h"
#include "temp_home_window.h"
#include "ui/connect_port_dialog.h"
#include "ui/device_dialogs.h"
#include "view_harness.h"

namespace ws {
namespace {

using canvas::test::ViewHarness;
using ws::test::MakeDevice;
using ws::test::Put;

// Ids, names and order numbers share one counter that starts at 1, so i = 17 gives id g17, name
// Gi1/0/17 and order 17. The tests rely on that when they pair an id with a name.
std::vector<test::PortDef> accessPorts() {
  std::vector<test::PortDef> ports;
  for (int i = 1; i <= 48; ++i)
    ports.push_back({"g" + std::to_string(i), "Gi1/0/" + std::to_string(i), "bottom", i});
  return ports;
}

// What a link is, leaving out its fresh id.
std::string linkFacts(const Link& link) {
  // The ends are written A first, so a link made in the opposite direction between the same two
  // ports gives a different text.
  return link.PortA.DeviceID + "/" + link.PortA.PortID + " " + link.PortB.DeviceID + "/" +
         link.PortB.PortID + " " + link.Kind + " '" + link.Label + "'";
}

// Null covers a missing map, an empty one and one with two or more links, so asserting the result
// also asserts that exactly one link exists.
std::shared_ptr<Link> onlyLink(const Diagram& d) {
  return d.Links && d.Links->size() == 1 ? d.Links->begin()->second : nullptr;
}

// Three devices with 48, 2 and 1 ports. The expected row counts in the tests follow from these
// numbers, so a port added here changes them.
class PortPicker : public ViewHarness {
 protected:
  // Fills whatever diagram is current, which lets a test swap in a fresh one and call this again
  // by hand.
  void SetUp() override {
    Put(*diagram, MakeDevice("sw", -400, -100, accessPorts(), "access-1"));
    Put(*diagram, MakeDevice("core", -100, 200,
                             {{"te1", "Te1/1/1", "top"}, {"te2", "Te1/1/2", "top"}}, "core-1"));
    Put(*diagram, MakeDevice("fw", 400, 200, {{"p1", "port1", "left"}}, "edge-fw"));
    for (const char* port : {"te1", "te2"})
      diagram->Devices->at("core")->Ports->at(port)->Kind = "sfp+";
    // Port 17 gets the same kind as the two core ports, and the first test expects a link between
    // two such ports to be fiber.
    diagram->Devices->at("sw")->Ports->at("g17")->Kind = "sfp+";
  }
  // An empty result means either that no row is current or that the cell itself is blank.
  std::string Current(const QTreeWidget* list, int column) {
    return list->currentItem() ? list->currentItem()->text(column).toStdString() : "";
  }
};

// Typing in the two filters picks the ports; Connect makes the very link a drag between them
// makes, as one "Add Link" step.
TEST_F(PortPicker, MakesTheLinkADragMakes) {
  Show(canvas::ToolEdit);
  DrawLink("sw", "g17", "core", "te1");
  const std::shared_ptr<Link> dragged = onlyLink(*diagram);
  ASSERT_TRUE(dragged);
  const std::string expected = linkFacts(*dragged);
  // The drag is pinned to a literal text first, so the later comparison cannot pass with both ways
  // of linking wrong in the same manner.
  EXPECT_EQ(expected, "sw/g17 core/te1 fiber 'Gi1/0/17 -> Te1/1/1'");

  // Starting over leaves both ports unlinked and lets onlyLink find one link again. The devices
  // must be put back, and the canvas shown again, before the picker is built on it.
  diagram = ws::test::FreshDiagram();
  SetUp();
  Show(canvas::ToolEdit);
  auto dialog = ui::NewConnectPortDialog(nullptr, *canvas, "sw");
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->FromPorts->topLevelItemCount(), 48);
  // Sorting the names as plain text would put Gi1/0/10 in this second row.
  EXPECT_EQ(dialog->FromPorts->topLevelItem(1)->text(0), "Gi1/0/2") << "ports in their order";
  // Two ports of core and one of fw; the switch's own 48 are not offered as a far end.
  EXPECT_EQ(dialog->ToPorts->topLevelItemCount(), 3) << "the other devices' ports";
  EXPECT_FALSE(dialog->ConnectButton->isEnabled());

  // Of the 48 names just Gi1/0/17 contains this text. The test does not click in the list, so
  // filtering alone has to make the row current.
  QTest::keyClicks(dialog->FromFilter, "1/0/17");
  EXPECT_EQ(Current(dialog->FromPorts, 0), "Gi1/0/17");
  // Each word cuts the list further: CORE drops the firewall whatever its case, sfp fits both core
  // ports, and 1/1/1 drops Te1/1/2.
  QTest::keyClicks(dialog->ToFilter, "CORE sfp 1/1/1");
  EXPECT_EQ(Current(dialog->ToPorts, 0), "core-1");
  EXPECT_EQ(Current(dialog->ToPorts, 1), "Te1/1/1");
  ASSERT_TRUE(dialog->ConnectButton->isEnabled());
  dialog->ConnectButton->click();

  const std::shared_ptr<Link> picked = onlyLink(*diagram);
  ASSERT_TRUE(picked);
  EXPECT_EQ(linkFacts(*picked), expected);
  ASSERT_EQ(history().count(), 1);
  EXPECT_EQ(history().text(0), "Add Link");
  // The link has to be drawn as well as stored, so the scene is asked for it by id.
  EXPECT_TRUE(scene().Links.contains(picked->ID));
  EXPECT_EQ(dialog->Dialog->result(), QDialog::Accepted);

  // Opened again, the ports at both ends of the link say they are in use.
  auto again = ui::NewConnectPortDialog(nullptr, *canvas, "sw");
  QTest::keyClicks(again->FromFilter, "1/0/17");
  EXPECT_EQ(Current(again->FromPorts, 2), "yes");
  QTest::keyClicks(again->ToFilter, "te1/1/2");
  // Te1/1/2 was not linked, so its cell is blank. The in-use column is 3 here and 2 in the other
  // list, because this list starts with the device name.
  EXPECT_EQ(Current(again->ToPorts, 3), "");
}

TEST_F(PortPicker, AFilterThatMatchesNothingLeavesNothingToConnect) {
  Show(canvas::ToolEdit);
  auto dialog = ui::NewConnectPortDialog(nullptr, *canvas, "sw");
  ASSERT_TRUE(dialog);
  // The ports end at 48, so no row is left to be current on this side.
  QTest::keyClicks(dialog->FromFilter, "Gi1/0/99");
  EXPECT_EQ(Current(dialog->FromPorts, 0), "");
  QTest::keyClicks(dialog->ToFilter, "edge");
  // The word is found in the device name edge-fw, not in the port name. This side therefore has a
  // choice, and the refusal below comes from the other side alone.
  EXPECT_EQ(Current(dialog->ToPorts, 1), "port1");
  EXPECT_FALSE(dialog->ConnectButton->isEnabled());
  // A disabled button ignores clicks, so the handler is called directly to show that it refuses by
  // itself, with a message and without a link.
  EXPECT_FALSE(dialog->handleConnect());
  EXPECT_EQ(dialog->StatusLabel->text(), "Choose a port on each side.");
  // No map at all and an empty map both count as no link.
  EXPECT_FALSE(diagram->Links && !diagram->Links->empty());

  // A device the canvas does not draw has no picker.
  EXPECT_FALSE(ui::NewConnectPortDialog(nullptr, *canvas, "nope"));
}

// The far side offers 30 * 48 = 1440 leaf ports plus the 3 of core and fw, which makes 1443, well
// over the page of 500.
TEST_F(PortPicker, ManyPortsAreShownAPageAtATime) {
  for (int d = 0; d < 30; ++d)
    Put(*diagram, MakeDevice("x" + std::to_string(d), 1000, d * 200, accessPorts(),
                             "leaf-" + std::to_string(d)));
  Show(canvas::ToolEdit);
  auto dialog = ui::NewConnectPortDialog(nullptr, *canvas, "sw");
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->ToPorts->topLevelItemCount(), int(ui::ConnectPortDialog::kMaxShown));
  EXPECT_EQ(dialog->ToCount->text(), "Showing 500 of 1443 ports; type to narrow.");
  QTest::keyClicks(dialog->ToFilter, "leaf-7 1/0/4");  // 4, 40 to 48 of leaf-7
  // One port for 4 and nine for 40 to 48. The names leaf-17 and leaf-27 do not contain leaf-7, so
  // no other device adds rows.
  EXPECT_EQ(dialog->ToPorts->topLevelItemCount(), 10);
  // Ten rows fit on one page, so there is nothing left to announce.
  EXPECT_TRUE(dialog->ToCount->isHidden());
}

TEST(ChoiceMatches, EveryWordSomewhereIgnoringCase) {
  const ui::PortChoice choice{"d", "p", "Core-SW1", "TenGigabitEthernet1/1/1", "SFP+", false};
  // The words may match in different fields: sw1 is in the device name and tengig in the port
  // name. A filter without words matches everything, and surrounding blanks do not count.
  for (const char* filter : {"", "core", "sw1 tengig", "sfp+ 1/1/1", "  CORE  "})
    EXPECT_TRUE(ui::choiceMatches(choice, filter)) << filter;
  // One word that is found nowhere is enough to refuse: core matches, but rj45 does not.
  for (const char* filter : {"access", "core rj45", "1/1/2"})
    EXPECT_FALSE(ui::choiceMatches(choice, filter)) << filter;
}

// --- through the real window ---------------------------------------------------------------------

class PortsWindow : public test::TempHomeWindowTest {
 protected:
  void SetUp() override {
    // A fatal failure in the base SetUp returns from that function alone, so it has to be checked
    // here before the window is used.
    ASSERT_NO_FATAL_FAILURE(TempHomeWindowTest::SetUp());
    // Answers the file prompt without a dialog, which would wait for a user. The path is handed
    // out when the import asks, so the file must be written before the action is triggered.
    w->prompts().OpenFiles = [this](QWidget*, const QString&, const QString&) {
      return QStringList{QString::fromStdString(files.file("switch.yaml"))};
    };
    w->prompts().Inform = [](QWidget*, const QString&, const QString&) {};
    test::WriteFile(files.file("switch.yaml"), test::netbox::switchYAML());
    QAction* import = nullptr;
    for (QAction* menu : w->menuBar()->actions())
      if (menu->text() == "Templates" && menu->menu())
        for (QAction* a : menu->menu()->actions())
          if (a->text() == "Import NetBox Device Types") import = a;
    // The search by menu and item text leaves null if either was renamed, and triggering null
    // would crash.
    ASSERT_NE(import, nullptr);
    import->trigger();
    const auto imported = w->Templates()->Get("cisco-c9300l-48p-4g");
    ASSERT_TRUE(imported);
    // The switch is built from the imported template, so its ports carry the imported names. The
    // tests look them up by name and read its id from sw.
    sw = ui::deviceFromTemplate(*imported, {});
    sw->Hostname = "access-1";
    w->Canvas()->AddDevice(sw);
    core = MakeDevice("core", 0, 0, {{"te1", "Te1/1/1", "top"}}, "core-1");
    w->Canvas()->AddDevice(core);
    w->resize(1200, 800);
    w->show();
    // Mouse positions are worked out from the visible viewport, so the window must have its size
    // and be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  }

  canvas::View& view() { return *w->Canvas()->View; }
  QWidget* viewport() { return view().viewport(); }
  canvas::PortItem& swPort(const std::string& name) {
    for (const auto& [id, port] : w->Canvas()->Scene->Devices.at(sw->ID)->Ports)
      if (port->Record->Name == name) return *port;
    // A reference has to be returned, so after recording the failure the first port stands in and
    // the test runs on as failed.
    ADD_FAILURE() << "no port " << name;
    return *w->Canvas()->Scene->Devices.at(sw->ID)->Ports.begin()->second;
  }
  // Goes from item to scene to viewport pixels. The result holds for the current scroll position,
  // so it must be taken after centerOn.
  QPoint at(const QGraphicsItem* item, QPointF local) {
    return view().mapFromScene(item->mapToScene(local));
  }
  QPoint centreOf(const canvas::PortItem& port) {
    return at(port.EllipseItem(), port.EllipseItem()->rect().center());
  }
  // QTest::mouseMove cannot say which buttons are held, so the event is built by hand. A move has
  // no button of its own, hence NoButton beside the held ones.
  void moveTo(QPoint p, Qt::MouseButtons held) {
    QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(viewport()->mapToGlobal(p)),
                     Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(viewport(), &move);
  }

  test::TempDir files;
  std::shared_ptr<Device> sw;
  std::shared_ptr<Device> core;
};

// The 17th of 48 copper ports, aimed at with the mouse at zoom 1: the port under the pointer is
// named before the release, and the link ends on exactly that port.
TEST_F(PortsWindow, ALinkDrawnWithTheMouseEndsOnTheSeventeenthPort) {
  w->setTool(canvas::ToolEdit);
  canvas::PortItem& target = swPort("GigabitEthernet1/0/17");
  canvas::PortItem& neighbour = swPort("GigabitEthernet1/0/18");
  // The core switch sits under port 17, a little to the left, both in view.
  const QPointF below = target.EllipseItem()->scenePos() + QPointF(-120, 200);
  w->Canvas()->Editor->MoveElements(
      "Move Device", {{edit::Element::Device, "core", {0, 0}, {below.x(), below.y()}}});
  // Scrolling comes after the move and before any pixel position is computed.
  view().centerOn(target.EllipseItem()->scenePos());
  // Neighbouring ports must lie at least one pitch apart for a pointer to tell them apart.
  EXPECT_GE(QLineF(target.EllipseItem()->scenePos(), neighbour.EllipseItem()->scenePos()).length(),
            canvas::kPortPitch);

  const canvas::DeviceItem& coreItem = *w->Canvas()->Scene->Devices.at("core");
  const QPoint coreBody = at(coreItem.Rect, {70, 35});
  QTest::mouseClick(viewport(), Qt::LeftButton, {}, coreBody);
  const QPoint start = centreOf(*coreItem.Ports.at("te1"));
  QTest::mousePress(viewport(), Qt::LeftButton, {}, start);
  const canvas::DeviceItem& swItem = *w->Canvas()->Scene->Devices.at(sw->ID);
  const QPoint end = centreOf(target);
  // Multiplying before dividing keeps rounding from adding up, and step 10 lands exactly on end.
  // The button stays held, so these moves are a drag.
  for (int step = 1; step <= 10; ++step) moveTo(start + (end - start) * step / 10, Qt::LeftButton);
  ASSERT_TRUE(view().PortHover());
  EXPECT_EQ(view().PortHover()->Text().toStdString(), "GigabitEthernet1/0/17 · RJ45");
  EXPECT_TRUE(swItem.ForceShow);
  QTest::mouseRelease(viewport(), Qt::LeftButton, {}, end);

  const std::shared_ptr<Link> link = onlyLink(*w->Canvas()->Diagram());
  ASSERT_TRUE(link);
  EXPECT_EQ(link->PortA.DeviceID, "core");
  EXPECT_EQ(link->PortB.DeviceID, sw->ID);
  // The link stores a port id, so the name is looked up through the switch's own port table.
  EXPECT_EQ(sw->Ports->at(link->PortB.PortID)->Name, "GigabitEthernet1/0/17");
  EXPECT_EQ(link->Label, "Te1/1/1 -> GigabitEthernet1/0/17");
  // The drawn link touches the port it ends on.
  const QPainterPath path = w->Canvas()->Scene->Links.at(link->ID)->Path->path();
  // The last element of the path is its end point, which belongs to PortB.
  EXPECT_EQ(path.elementAt(path.elementCount() - 1),
            target.EllipseItem()->sceneBoundingRect().center());
}

// Right-click the switch, "Connect Port…", type the two ports, Enter: the link is made.
TEST_F(PortsWindow, TheContextMenuOpensThePickerAndTheKeyboardLinks) {
  w->setTool(canvas::ToolEdit);
  view().centerOn(w->Canvas()->Scene->Devices.at(sw->ID)->Rect->sceneBoundingRect().center());
  const QPoint onSwitch = at(w->Canvas()->Scene->Devices.at(sw->ID)->Rect, {200, 30});
  std::vector<std::string> menuTexts;
  bool dialogSeen = false;
  // The menu runs its own event loop inside sendEvent, so the code that answers it has to be
  // queued beforehand.
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu);
    for (QAction* a : menu->actions()) menuTexts.push_back(a->text().toStdString());
    // Queued before the action is triggered for the same reason: the dialog blocks until it is
    // closed, and this runs inside its loop.
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(dialog);
      dialogSeen = true;
      EXPECT_EQ(dialog->windowTitle(), "Connect Port");
      // The keys go where the dialog's focus is, as they would in its active window.
      const auto typed = [&](const auto& keys) { keys(dialog->focusWidget()); };
      ASSERT_TRUE(qobject_cast<QLineEdit*>(dialog->focusWidget())) << "typing starts in a filter";
      // The focus widget is asked for again at each step, so the Tab keys really decide where the
      // next text goes.
      typed([](QWidget* at) { QTest::keyClicks(at, "1/0/17"); });
      typed([](QWidget* at) { QTest::keyClick(at, Qt::Key_Tab); });  // to the list
      typed([](QWidget* at) { QTest::keyClick(at, Qt::Key_Tab); });  // to the other filter
      // The core device of this fixture has the single port te1, so its name is enough to pick the
      // port.
      typed([](QWidget* at) { QTest::keyClicks(at, "core"); });
      typed([](QWidget* at) { QTest::keyClick(at, Qt::Key_Return); });
      if (dialog->isVisible()) dialog->reject();  // never leaves the test waiting
    });
    for (QAction* a : menu->actions())
      if (a->text() == "Connect Port…") a->trigger();
    // Reached once the dialog has closed; closing the menu lets sendEvent return to the test.
    menu->close();
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, onSwitch, viewport()->mapToGlobal(onSwitch));
  QApplication::sendEvent(viewport(), &event);

  EXPECT_EQ(menuTexts,
            (std::vector<std::string>{"Edit Device…", "Connect Port…", "Duplicate", "Delete"}));
  EXPECT_TRUE(dialogSeen);
  const std::shared_ptr<Link> link = onlyLink(*w->Canvas()->Diagram());
  ASSERT_TRUE(link);
  // The device whose menu was opened becomes the A end, unlike in the drag above, which started at
  // core.
  EXPECT_EQ(link->PortA.DeviceID, sw->ID);
  EXPECT_EQ(sw->Ports->at(link->PortA.PortID)->Name, "GigabitEthernet1/0/17");
  EXPECT_EQ(link->PortB.DeviceID, "core");
  EXPECT_EQ(link->PortB.PortID, "te1");
}

}  // namespace
}  // namespace ws
