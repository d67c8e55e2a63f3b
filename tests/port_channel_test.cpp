// The "Port Channels" dialog on real widgets offscreen: the candidate list, the status texts, the
// "Create Port Channel" step with its undo and redo, the canvas showing the channel, and the
// window's "Diagram" menu opening it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/view.h"
#include "canvas_fixtures.h"
#include "temp_home_window.h"
#include "test_support.h"
#include "ui/main_window.h"
#include "ui/port_channel_dialog.h"

namespace ws::ui {
namespace {

using test::MakeDevice;
using test::MakeLink;
using test::Put;

// Fills a diagram with devices and links, opens the dialog on the editor of a real canvas, presses
// its buttons and checks the records, the undo history and what the scene shows. On OK the ticked
// links become the members of a channel port on each device, joined by one logical link, all as a
// single undo step. IDs of new records are generated, so the tests find them by kind through
// portChannels() and logicalLinks(). The diagram has to be filled before Open(), which builds the
// canvas and the dialog from it. The last test goes through the window's menu instead.
const std::string kA = "a1b2c3d4e5";
// Both IDs are longer than six characters, so the short forms a1b2c3 and f6e5d4 differ from the
// full ones. kA sorts before kB, which puts core1 at index 0 of the combos and acc1 at index 1.
const std::string kB = "f6e5d4c3b2";

// The kind is matched exactly, so a port of kind "PORT-CHANNEL" is not listed; the reuse test
// looks that one up by its ID instead.
std::vector<std::string> portChannels(const Device& d) {
  std::vector<std::string> ids;
  for (const auto& [id, port] : *d.Ports)
    if (port->Kind == "port-channel") ids.push_back(id);
  return ids;
}

// Returns shared pointers, so a test can keep hold of a link's record after undo has taken it out
// of the diagram.
std::vector<std::shared_ptr<Link>> logicalLinks(const Diagram& d) {
  std::vector<std::shared_ptr<Link>> found;
  for (const auto& [id, link] : *d.Links)
    if (link->Kind == "logical") found.push_back(link);
  return found;
}

// A diagram, its canvas with the view on screen, and the dialog over it.
class PortChannelTest : public testing::Test {
 protected:
  std::shared_ptr<Diagram> diagram = test::FreshDiagram();
  std::unique_ptr<canvas::Canvas> canvas;
  // Declared after the canvas so that it is destroyed first at the end of a test: it was made with
  // the canvas's editor.
  std::unique_ptr<PortChannelDialog> dialog;

  // core1 and acc1 with three copper links, one of them drawn from acc1 to core1.
  void ThreeCopperLinks() {
    Put(*diagram, MakeDevice(kA, 0, 0,
                             {{"ga1", "Gi1/1", "right", 1},
                              {"ga2", "Gi1/2", "right", 2},
                              {"ga3", "Gi1/3", "right", 3}},
                             "core1"));
    // gb2 has no name, so the candidate list shows its ID in that place, as "acc1:gb2".
    Put(*diagram,
        MakeDevice(
            kB, 500, 0,
            {{"gb1", "Gi0/1", "left", 1}, {"gb2", "", "left", 2}, {"gb3", "Gi0/3", "left", 3}},
            "acc1"));
    // Added in the order 20, 10, 30, so a list in ID order cannot be mistaken for one in order of
    // insertion.
    Put(*diagram, MakeLink("lk-20", kA, "ga2", kB, "gb2"));
    Put(*diagram, MakeLink("lk-10", kB, "gb1", kA, "ga1"));
    Put(*diagram, MakeLink("lk-30", kA, "ga3", kB, "gb3"));
  }

  // The canvas is built once and kept by later calls, while the dialog is new each time, which
  // ends the life of the one before and of references to it. Changes made to the diagram
  // afterwards reach the dialog only through populateDeviceCombos() and updateCandidates().
  PortChannelDialog& Open() {
    if (!canvas) {
      canvas = canvas::New(diagram);
      canvas->View->resize(900, 600);
      canvas->View->show();
      // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
      // function that returns one.
      EXPECT_TRUE(QTest::qWaitForWindowExposed(canvas->View));
    }
    dialog = NewPortChannelDialog(nullptr, canvas->Editor.get());
    dialog->Dialog->show();
    return *dialog;
  }

  void ClickOk() {
    auto* box = dialog->Dialog->findChild<QDialogButtonBox*>();
    QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
  }

  std::string status() const { return dialog->StatusLabel->text().toStdString(); }
  // False both while the dialog is open and after Cancel, since a fresh QDialog's result equals
  // Rejected; the tests check isVisible() to tell the two apart.
  bool accepted() const { return dialog->Dialog->result() == QDialog::Accepted; }
  QUndoStack& history() { return *canvas->History(); }
  Device& device(const std::string& id) { return *diagram->Devices->at(id); }

  // Each entry's text, prefixed by whether it is ticked.
  std::vector<std::string> entries() const {
    std::vector<std::string> out;
    for (int i = 0; i < dialog->MembersList->count(); ++i) {
      const QListWidgetItem* item = dialog->MembersList->item(i);
      out.push_back(std::string(item->checkState() == Qt::Checked ? "[x] " : "[ ] ") +
                    item->text().toStdString());
    }
    return out;
  }

  // Throws when the link has no item in the scene, so use it only for links that should be there
  // and Links.contains() for those that may be gone.
  bool linkShown(const std::string& id) { return canvas->Scene->Links.at(id)->Path->isVisible(); }

  // A move without a button, as mouse tracking delivers it.
  void Hover(QPointF scenePoint) {
    QWidget* viewport = canvas->View->viewport();
    const QPoint at = canvas->View->mapFromScene(scenePoint);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(viewport->mapToGlobal(at)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers at once, so the visibility of links can be read straight after Hover()
    // returns.
    QApplication::sendEvent(viewport, &move);
  }
  QPointF onLink(const std::string& id) {
    canvas::LinkPathItem* path = canvas->Scene->Links.at(id)->Path;
    // The path is in the item's own coordinates, so its halfway point has to be mapped before
    // Hover() can use it.
    return path->mapToScene(path->path().pointAtPercent(0.5));
  }
};

TEST_F(PortChannelTest, LayoutTitleAndSize) {
  ThreeCopperLinks();
  PortChannelDialog& d = Open();
  EXPECT_EQ(d.Dialog->windowTitle(), "Port Channels");
  EXPECT_EQ(d.Dialog->size(), QSize(520, 420));
  auto* form = d.Dialog->findChild<QFormLayout*>();
  ASSERT_NE(form, nullptr);
  // Each label is paired with the dialog's own field pointer, so swapping the fields of A and B
  // fails even though the labels would still read correctly.
  const std::vector<std::pair<std::string, QWidget*>> rows = {{"Device A", d.FromDevice},
                                                              {"Port name (A)", d.FromPort},
                                                              {"Device B", d.ToDevice},
                                                              {"Port name (B)", d.ToPort},
                                                              {"Channel label", d.LabelEdit}};
  ASSERT_EQ(form->rowCount(), int(rows.size()));
  for (int i = 0; i < form->rowCount(); ++i) {
    auto* label = qobject_cast<QLabel*>(form->itemAt(i, QFormLayout::LabelRole)->widget());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text().toStdString(), rows[size_t(i)].first);
    EXPECT_EQ(form->itemAt(i, QFormLayout::FieldRole)->widget(), rows[size_t(i)].second);
  }
  EXPECT_EQ(d.LabelEdit->text(), "Port Channel");
  EXPECT_EQ(d.MembersLabel->text(), "Available member links (check to include):");
  EXPECT_EQ(d.MembersList->selectionMode(), QAbstractItemView::NoSelection);
  EXPECT_EQ(d.StatusLabel->textFormat(), Qt::PlainText);
  auto* box = d.Dialog->findChild<QDialogButtonBox*>();
  EXPECT_EQ(box->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
}

TEST_F(PortChannelTest, DeviceCombosNameEachDeviceInIdOrder) {
  auto unnamed = MakeDevice(kB, 0, 0, {});
  unnamed->TemplateID = "tpl-x";
  Put(*diagram, unnamed);
  Put(*diagram, MakeDevice(kA, 0, 0, {}, "core1"));
  Put(*diagram, MakeDevice("ab", 0, 0, {}));  // shorter than six characters
  PortChannelDialog& d = Open();
  // An unnamed device is shown as its template ID, a space and its short ID. Without a template
  // the first part is empty, hence the leading space in " ab (ab)". In ID order "a1b2c3d4e5" comes
  // before "ab", because '1' sorts before 'b'.
  const std::vector<std::pair<std::string, std::string>> want = {
      {"core1 (a1b2c3)", kA}, {" ab (ab)", "ab"}, {"tpl-x f6e5d4 (f6e5d4)", kB}};
  for (QComboBox* combo : {d.FromDevice, d.ToDevice}) {
    ASSERT_EQ(combo->count(), int(want.size()));
    for (int i = 0; i < combo->count(); ++i) {
      EXPECT_EQ(combo->itemText(i).toStdString(), want[size_t(i)].first);
      EXPECT_EQ(combo->itemData(i).toString().toStdString(), want[size_t(i)].second);
    }
  }
  EXPECT_EQ(d.FromDevice->currentIndex(), 0);
  // The second combo starts on the second device, so a new dialog offers a usable pair straight
  // away.
  EXPECT_EQ(d.ToDevice->currentIndex(), 1);
}

TEST_F(PortChannelTest, ThreeCopperLinksBecomeOneChannel) {
  ThreeCopperLinks();
  PortChannelDialog& d = Open();
  // Entries follow the link IDs and start out ticked. Each text runs from the link's own A end to
  // its B end, so lk-10, drawn from acc1, names acc1 first.
  EXPECT_EQ(entries(), (std::vector<std::string>{
                           "[x] lk-10 [acc1:Gi0/1 \u2194 core1:Gi1/1]",
                           "[x] lk-20 [core1:Gi1/2 \u2194 acc1:gb2]",
                           "[x] lk-30 [core1:Gi1/3 \u2194 acc1:Gi0/3]",
                       }));
  EXPECT_EQ(d.MembersList->item(0)->data(Qt::UserRole).toString(), "lk-10");
  EXPECT_EQ(status(), "");

  ClickOk();
  EXPECT_TRUE(accepted());
  EXPECT_FALSE(d.Dialog->isVisible());
  ASSERT_EQ(history().count(), 1);
  EXPECT_EQ(history().text(0), "Create Port Channel");

  const std::vector<std::string> pa = portChannels(device(kA));
  const std::vector<std::string> pb = portChannels(device(kB));
  ASSERT_EQ(pa.size(), 1u);
  ASSERT_EQ(pb.size(), 1u);
  const Port& channelA = *device(kA).Ports->at(pa[0]);
  const Port& channelB = *device(kB).Ports->at(pb[0]);
  // No port name was typed, so each side gets the default made of "Port Channel" and the first six
  // characters of its device ID.
  EXPECT_EQ(channelA.Name, "Port Channel a1b2c3");
  EXPECT_EQ(channelB.Name, "Port Channel f6e5d4");
  // Members are sorted to a side by device, not by link end: ga1 is the B end of lk-10 and still
  // belongs to core1's channel.
  EXPECT_EQ(channelA.ChannelMembers, (std::vector<std::string>{"ga1", "ga2", "ga3"}));
  EXPECT_EQ(channelB.ChannelMembers, (std::vector<std::string>{"gb1", "gb2", "gb3"}));
  EXPECT_EQ(channelA.ID, pa[0]);
  EXPECT_EQ(channelA.ID.size(), 32u);
  EXPECT_EQ(channelA.Side, "top");
  // One more than the three ports core1 had before.
  EXPECT_EQ(channelA.Order, 4);

  const auto logical = logicalLinks(*diagram);
  ASSERT_EQ(logical.size(), 1u);
  // The three physical links stay in the diagram beside the new logical one; the canvas merely
  // hides them.
  EXPECT_EQ(diagram->Links->size(), 4u);
  const Link& l = *logical[0];
  EXPECT_EQ(l.Label, "Port Channel");
  EXPECT_EQ(l.PortA.DeviceID, kA);
  EXPECT_EQ(l.PortA.PortID, channelA.ID);
  EXPECT_EQ(l.PortB.DeviceID, kB);
  EXPECT_EQ(l.PortB.PortID, channelB.ID);
  EXPECT_FALSE(l.StackA || l.StackB);
  EXPECT_TRUE(l.BendPoints.empty());

  // On the canvas the channel is one line; its members come back only while it is hovered.
  ASSERT_TRUE(canvas->Scene->Links.contains(l.ID));
  EXPECT_TRUE(linkShown(l.ID));
  for (const char* member : {"lk-10", "lk-20", "lk-30"}) EXPECT_FALSE(linkShown(member)) << member;
  Hover(onLink(l.ID));
  for (const char* member : {"lk-10", "lk-20", "lk-30"}) EXPECT_TRUE(linkShown(member)) << member;
  // A point far from both devices and the channel, so that the hover ends.
  Hover(QPointF(-1500, -1500));
  for (const char* member : {"lk-10", "lk-20", "lk-30"}) EXPECT_FALSE(linkShown(member)) << member;
}

TEST_F(PortChannelTest, OnlyPhysicalLinksBetweenTheTwoDevicesAreOffered) {
  ThreeCopperLinks();
  // Only the links go; the two devices and their ports are used again for the mix below.
  diagram->Links->clear();
  Put(*diagram, MakeLink("cu", kA, "ga1", kB, "gb1"));
  // Spaces and capitals in the kind do not hide that the link is logical, so it must not be
  // offered.
  Put(*diagram, MakeLink("lg", kA, "ga2", kB, "gb2", " Logical "));
  Put(*diagram, MakeDevice("c0ffee00", 0, 300, {{"gc1", "Gi9", "top", 1}}, "third"));
  Put(*diagram, MakeLink("other", kA, "ga3", "c0ffee00", "gc1"));
  auto stackEnded = MakeLink("st", "", "", kB, "gb3");
  // This end is held in StackA while PortA stays empty. Naming ga3 here does not make it a link of
  // core1.
  stackEnded->StackA = StackEndpoint{"s1", "m1", "ga3", false};
  Put(*diagram, stackEnded);
  PortChannelDialog& d = Open();
  // "c0ffee00" sorts between kA and kB, so the second combo starts on the third device and has to
  // be switched to acc1 by ID.
  d.ToDevice->setCurrentIndex(d.ToDevice->findData(QString::fromStdString(kB)));
  EXPECT_EQ(entries(), (std::vector<std::string>{"[x] cu [core1:Gi1/1 \u2194 acc1:Gi0/1]"}));
}

// The setup runs on an open dialog. The first status is expected right after it, the second once
// OK has been pressed.
struct statusCase {
  std::string name;
  std::function<void(Diagram&, PortChannelDialog&)> setup;
  std::string listStatus;
  std::string okStatus;
};

TEST_F(PortChannelTest, StatusTextsKeepTheDialogOpenAndTheDiagramUntouched) {
  const std::vector<statusCase> cases = {
      {"same device twice", [](auto&, PortChannelDialog& d) { d.ToDevice->setCurrentIndex(0); },
       "Select two different devices.", "Devices must be different."},
      {"nothing ticked",
       [](auto&, PortChannelDialog& d) {
         // Unticking leaves the status empty; the missing members are reported only on OK.
         for (int i = 0; i < d.MembersList->count(); ++i)
           d.MembersList->item(i)->setCheckState(Qt::Unchecked);
       },
       "", "Select at least one physical member link."},
      {"no links between",
       [](Diagram& diag, PortChannelDialog& d) {
         diag.Links->clear();
         // The links were removed behind the dialog's back, so it has to be told to look again.
         d.updateCandidates();
       },
       "No existing links between the chosen devices.",
       "Select at least one physical member link."},
      {"no devices",
       [](Diagram& diag, PortChannelDialog& d) {
         diag.Devices->clear();
         // The combos are refilled first, because the candidates depend on the devices chosen in
         // them. With no device at all the list gives the same text as for one device chosen
         // twice, while OK tells the two cases apart.
         d.populateDeviceCombos();
         d.updateCandidates();
       },
       "Select two different devices.", "Select both devices."},
  };
  for (const statusCase& c : cases) {
    SCOPED_TRACE(c.name);
    diagram = test::FreshDiagram();
    // Open() keeps a canvas that exists, so without this the next dialog would work on the
    // previous case's diagram.
    canvas.reset();
    ThreeCopperLinks();
    PortChannelDialog& d = Open();
    c.setup(*diagram, d);
    EXPECT_EQ(status(), c.listStatus);
    // Counted after the setup, since one of the cases empties the links itself.
    const size_t links = diagram->Links->size();
    ClickOk();
    EXPECT_EQ(status(), c.okStatus);
    EXPECT_FALSE(accepted());
    EXPECT_TRUE(d.Dialog->isVisible());
    EXPECT_EQ(history().count(), 0);
    EXPECT_EQ(diagram->Links->size(), links);
    for (const auto& [id, dev] : *diagram->Devices) EXPECT_TRUE(portChannels(*dev).empty());
  }
}

TEST_F(PortChannelTest, CancelChangesNothing) {
  ThreeCopperLinks();
  PortChannelDialog& d = Open();
  // A typed name gives Cancel something to discard; core1's port count below shows that no port
  // was made from it.
  QTest::keyClicks(d.FromPort, "Po1");
  auto* box = d.Dialog->findChild<QDialogButtonBox*>();
  QTest::mouseClick(box->button(QDialogButtonBox::Cancel), Qt::LeftButton);
  EXPECT_EQ(d.Dialog->result(), QDialog::Rejected);
  EXPECT_FALSE(d.Dialog->isVisible());
  EXPECT_EQ(history().count(), 0);
  EXPECT_EQ(diagram->Links->size(), 3u);
  EXPECT_EQ(device(kA).Ports->size(), 3u);
}

TEST_F(PortChannelTest, SingleDeviceIsShownInBothCombos) {
  Put(*diagram, MakeDevice(kA, 0, 0, {}, "core1"));
  PortChannelDialog& d = Open();
  EXPECT_EQ(d.FromDevice->currentIndex(), 0);
  // With no second device to move on to, the second combo stays on the first one.
  EXPECT_EQ(d.ToDevice->currentIndex(), 0);
  EXPECT_EQ(status(), "Select two different devices.");
}

TEST_F(PortChannelTest, ChoosingDevicesRefillsTheCandidates) {
  ThreeCopperLinks();
  PortChannelDialog& d = Open();
  // Both combos now show core1, and a device has no candidates with itself.
  d.ToDevice->setCurrentIndex(0);
  EXPECT_TRUE(entries().empty());
  d.FromDevice->setCurrentIndex(1);  // acc1 first now: the same links, the same order
  EXPECT_EQ(entries().size(), 3u);
  EXPECT_EQ(status(), "");
}

TEST_F(PortChannelTest, ExistingChannelPortInOtherCaseIsReusedAndKeptOnUndo) {
  ThreeCopperLinks();
  auto existing = std::make_shared<Port>();
  existing->ID = "pc1";
  existing->Name = "Port-Channel1";
  // Kind and name both differ in letter case from what the dialog writes and what is typed below,
  // so reuse has to ignore case in each.
  existing->Kind = "PORT-CHANNEL";
  existing->Side = "bottom";
  existing->ChannelMembers = {"old1", "old2"};
  (*device(kA).Ports)["pc1"] = existing;
  // Same name, but not a channel port: never reused.
  auto namesake = std::make_shared<Port>();
  namesake->ID = "po2";
  namesake->Name = "po2";
  namesake->Kind = "copper";
  (*device(kB).Ports)["po2"] = namesake;

  PortChannelDialog& d = Open();
  // Leaving out the middle link takes ga2 and gb2 out of the members on both sides.
  d.MembersList->item(1)->setCheckState(Qt::Unchecked);  // lk-20 stays out
  QTest::keyClicks(d.FromPort, "  port-channel1 ");
  // Matches the copper port's name apart from case and spaces, so only its kind keeps it from
  // being reused.
  QTest::keyClicks(d.ToPort, " Po2 ");
  d.LabelEdit->setText("  Uplink  ");
  ClickOk();
  ASSERT_TRUE(accepted());

  // The reused port is written as a record of the step's own; the old one stays as it was.
  EXPECT_EQ(device(kA).Ports->size(), 4u);
  const Port& reused = *device(kA).Ports->at("pc1");
  // The new members replace old1 and old2 instead of joining them, and the port keeps its own
  // spelling of the name.
  EXPECT_EQ(reused.ChannelMembers, (std::vector<std::string>{"ga1", "ga3"}));
  EXPECT_EQ(reused.Name, "Port-Channel1");
  EXPECT_EQ(existing->ChannelMembers, (std::vector<std::string>{"old1", "old2"}));
  // Three link ports, the copper po2 and the channel port just made, whose Order is therefore 5.
  ASSERT_EQ(device(kB).Ports->size(), 5u);
  const std::vector<std::string> pb = portChannels(device(kB));
  ASSERT_EQ(pb.size(), 1u);
  const std::string createdB = pb[0];
  EXPECT_EQ(device(kB).Ports->at(createdB)->Name, "Po2");
  EXPECT_EQ(device(kB).Ports->at(createdB)->Order, 5);
  EXPECT_EQ(device(kB).Ports->at(createdB)->ChannelMembers,
            (std::vector<std::string>{"gb1", "gb3"}));
  auto logical = logicalLinks(*diagram);
  ASSERT_EQ(logical.size(), 1u);
  const std::string firstLink = logical[0]->ID;
  EXPECT_EQ(logical[0]->Label, "Uplink");
  EXPECT_EQ(logical[0]->PortA.PortID, "pc1");
  EXPECT_EQ(logical[0]->PortB.PortID, createdB);

  dialog.reset();  // the step lives on without the dialog
  history().undo();
  ASSERT_TRUE(device(kA).Ports->contains("pc1"));
  // Compares pointers: undo puts the very record back that was there before, not a copy of it.
  EXPECT_EQ(device(kA).Ports->at("pc1"), existing);
  EXPECT_EQ(existing->ChannelMembers, (std::vector<std::string>{"old1", "old2"}));
  EXPECT_EQ(device(kB).Ports->size(), 4u);
  EXPECT_FALSE(device(kB).Ports->contains(createdB));
  EXPECT_TRUE(logicalLinks(*diagram).empty());
  EXPECT_FALSE(canvas->Scene->Links.contains(firstLink));

  history().redo();
  logical = logicalLinks(*diagram);
  ASSERT_EQ(logical.size(), 1u);
  // Redo brings back the first run's link ID instead of generating another.
  EXPECT_EQ(logical[0]->ID, firstLink);
  EXPECT_TRUE(device(kB).Ports->contains(createdB));
  EXPECT_EQ(logical[0]->PortA.PortID, "pc1");
  EXPECT_EQ(device(kA).Ports->at("pc1")->ChannelMembers, (std::vector<std::string>{"ga1", "ga3"}));
  EXPECT_EQ(device(kA).Ports->size(), 4u);
}

TEST_F(PortChannelTest, UndoRemovesWhatWasCreatedAndRedoBringsBackTheSameIds) {
  ThreeCopperLinks();
  Open();
  ClickOk();
  ASSERT_TRUE(accepted());
  dialog.reset();
  // The IDs are kept as copies because undo takes the link and both ports out of the diagram.
  const std::string link = logicalLinks(*diagram).at(0)->ID;
  const std::string portA = portChannels(device(kA)).at(0);
  const std::string portB = portChannels(device(kB)).at(0);
  const Time stamped = diagram->UpdatedAt;

  history().undo();
  EXPECT_TRUE(logicalLinks(*diagram).empty());
  EXPECT_EQ(diagram->Links->size(), 3u);
  EXPECT_TRUE(portChannels(device(kA)).empty());
  EXPECT_TRUE(portChannels(device(kB)).empty());
  EXPECT_EQ(device(kA).Ports->size(), 3u);
  EXPECT_FALSE(canvas->Scene->Links.contains(link));
  // With the channel gone, nothing hides its members any more.
  for (const char* member : {"lk-10", "lk-20", "lk-30"}) EXPECT_TRUE(linkShown(member)) << member;
  // Not a strict comparison, as both stamps may fall on the same clock reading.
  EXPECT_GE(diagram->UpdatedAt, stamped);

  history().redo();
  const auto logical = logicalLinks(*diagram);
  ASSERT_EQ(logical.size(), 1u);
  const std::vector<std::string> pa = portChannels(device(kA));
  const std::vector<std::string> pb = portChannels(device(kB));
  ASSERT_EQ(pa.size(), 1u);
  ASSERT_EQ(pb.size(), 1u);
  EXPECT_EQ(logical[0]->ID, link);
  EXPECT_EQ(pa[0], portA);
  EXPECT_EQ(pb[0], portB);
  EXPECT_EQ(logical[0]->PortA.PortID, pa[0]);
  EXPECT_EQ(logical[0]->PortB.PortID, pb[0]);
  EXPECT_EQ(device(kA).Ports->at(pa[0])->Name, "Port Channel a1b2c3");
  EXPECT_EQ(device(kA).Ports->at(pa[0])->ChannelMembers,
            (std::vector<std::string>{"ga1", "ga2", "ga3"}));
  for (const char* member : {"lk-10", "lk-20", "lk-30"}) EXPECT_FALSE(linkShown(member)) << member;
}

// Steps pushed after the channel name its link; they must still find it once the channel has been
// taken back and done again.
TEST_F(PortChannelTest, LaterStepsStillFindTheChannelAfterUndoAndRedo) {
  ThreeCopperLinks();
  Open();
  ClickOk();
  ASSERT_TRUE(accepted());
  dialog.reset();
  // Keeps the record itself, so that the test can later tell the same object from a new one with
  // the same ID.
  const std::shared_ptr<Link> channel = logicalLinks(*diagram).at(0);
  canvas->View->deleteLink(channel->ID);
  ASSERT_EQ(history().count(), 2);
  EXPECT_EQ(history().text(1), "Delete Link");

  // Two undos take back the deletion and then the channel; the redo that follows brings back the
  // channel alone.
  history().undo();
  history().undo();
  history().redo();
  ASSERT_TRUE(diagram->Links->contains(channel->ID));
  // Equal pointers are required here: a new link with the same ID would leave later steps holding
  // a record that is no longer in the diagram.
  EXPECT_EQ(diagram->Links->at(channel->ID), channel) << "the record later steps hold";
  history().redo();
  EXPECT_FALSE(diagram->Links->contains(channel->ID)) << "the deletion found the channel";
  EXPECT_FALSE(canvas->Scene->Links.contains(channel->ID));
  for (const char* member : {"lk-10", "lk-20", "lk-30"}) EXPECT_TRUE(linkShown(member)) << member;

  // Takes back the deletion, so the channel returns and hides its members again.
  history().undo();
  ASSERT_TRUE(canvas->Scene->Links.contains(channel->ID));
  for (const char* member : {"lk-10", "lk-20", "lk-30"}) EXPECT_FALSE(linkShown(member)) << member;
}

TEST_F(PortChannelTest, TwentyMemberLinksGiveSixteenDistinctMemberPorts) {
  std::vector<test::PortDef> portsA, portsB;
  // Two digits keep the IDs in numeric order; without the zero "l10" would sort before "l2" and
  // the first sixteen would be others.
  auto num = [](int i) { return (i < 10 ? "0" : "") + std::to_string(i); };
  for (int i = 0; i < 20; ++i) {
    portsA.push_back({"p" + num(i), "A" + num(i), "right", i + 1});
    portsB.push_back({"q" + num(i), "B" + num(i), "left", i + 1});
  }
  Put(*diagram, MakeDevice(kA, 0, 0, portsA, "core1"));
  Put(*diagram, MakeDevice(kB, 500, 0, portsB, "acc1"));
  for (int i = 0; i < 20; ++i) {
    // The second link shares the first one's port on A: a repeat, not a member of its own.
    const std::string portA = i == 1 ? "p00" : "p" + num(i);
    Put(*diagram, MakeLink("l" + num(i), kA, portA, kB, "q" + num(i)));
  }
  PortChannelDialog& d = Open();
  // The limit of sixteen does not shorten the list: all twenty links are offered and ticked.
  ASSERT_EQ(d.MembersList->count(), 20);
  d.LabelEdit->setText("   ");
  ClickOk();
  ASSERT_TRUE(accepted());

  // Repeats are dropped and the limit applied on each side separately. On A, l01 repeats p00, so
  // the sixteen are p00 and p02 to p16; on B every port differs, so they are q00 to q15. The link
  // l16 thus adds a member on A but none on B.
  std::vector<std::string> wantA = {"p00"};
  for (int i = 2; i <= 16; ++i) wantA.push_back("p" + num(i));
  std::vector<std::string> wantB;
  for (int i = 0; i < 16; ++i) wantB.push_back("q" + num(i));
  EXPECT_EQ(device(kA).Ports->at(portChannels(device(kA)).at(0))->ChannelMembers, wantA);
  EXPECT_EQ(device(kB).Ports->at(portChannels(device(kB)).at(0))->ChannelMembers, wantB);
  // The label was only spaces, which falls back to the default text.
  EXPECT_EQ(logicalLinks(*diagram).at(0)->Label, "Port Channel");
}

TEST(NormalizeMembers, TrimsDropsRepeatsAndStopsAtSixteen) {
  std::vector<std::string> many;
  for (int i = 0; i < 20; ++i) many.push_back(" m" + std::to_string(i) + " ");
  std::vector<std::string> first16;
  for (int i = 0; i < 16; ++i) first16.push_back("m" + std::to_string(i));
  // In the second case " a " equals "a" once trimmed, blank entries vanish and the first
  // occurrence fixes the order, which leaves a and b.
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
      {{}, {}},
      {{"a", " a ", "", "  ", "b", "a"}, {"a", "b"}},
      {{" x", "y ", "x"}, {"x", "y"}},
      {many, first16},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(normalizeMembers(in), want);
}

TEST(FindOrCreatePort, ReusesOnlyAChannelPortOfThatName) {
  // Without a device there is nowhere to put a port, so the result is null instead of a crash.
  EXPECT_EQ(findOrCreatePort(nullptr, "x").first, nullptr);

  // Starts without a port map, which the call has to create before it can store the port.
  Device bare;
  bare.ID = "abc";  // shorter than six characters
  auto [made, created] = findOrCreatePort(&bare, "   ");
  ASSERT_TRUE(bare.Ports);
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(created);
  // A blank name gives the default one, and an ID shorter than six characters goes into it whole.
  EXPECT_EQ(made->Name, "Port Channel abc");
  EXPECT_EQ(made->Kind, "port-channel");
  EXPECT_EQ(made->Order, 1);
  EXPECT_EQ(bare.Ports->at(made->ID), made);
  // The same name again, in other letter case: the port just made.
  auto [again, createdAgain] = findOrCreatePort(&bare, "PORT channel ABC");
  EXPECT_EQ(again, made);
  EXPECT_FALSE(createdAgain);
  auto [other, createdOther] = findOrCreatePort(&bare, "Po9");
  EXPECT_TRUE(createdOther);
  // The port made first is the only other one, so this one comes second.
  EXPECT_EQ(other->Order, 2);
}

// The window's "Diagram" > "Port Channels" runs the dialog modally over the window.
using PortChannelMenu = test::TempHomeWindowTest;

TEST_F(PortChannelMenu, OpensOverTheWindowAndPushesTheStep) {
  auto d = test::FreshDiagram();
  Put(*d, MakeDevice(kA, 0, 0, {{"ga1", "Gi1/1", "right", 1}}, "core1"));
  Put(*d, MakeDevice(kB, 500, 0, {{"gb1", "Gi0/1", "left", 1}}, "acc1"));
  Put(*d, MakeLink("lk", kA, "ga1", kB, "gb1"));
  // The window works on this very diagram, which is why the new link can be looked up in d at the
  // end.
  w->loadDiagramData(d);
  ASSERT_FALSE(w->File().Dirty());

  QAction* item = nullptr;
  for (QAction* menu : w->menuBar()->actions()) {
    if (menu->text() != "Diagram") continue;
    for (QAction* a : menu->menu()->actions())
      if (a->text() == "Port Channels") item = a;
  }
  ASSERT_NE(item, nullptr);

  std::string title;
  QWidget* parent = nullptr;
  // Queued before the trigger, because trigger() does not return until the modal dialog closes.
  // The dialog's own event loop runs this lambda, which presses OK and so lets the test go on.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
      // Never leave a dialog waiting for a user who is not there.
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* open = qobject_cast<QDialog*>(top); open && open->isVisible()) open->reject();
      return;
    }
    // Title and parent are copied out before the click, since the dialog may be gone once
    // trigger() has returned.
    title = dialog->windowTitle().toStdString();
    parent = dialog->parentWidget();
    QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
  });
  item->trigger();
  EXPECT_EQ(title, "Port Channels");
  EXPECT_EQ(parent, w.get());
  EXPECT_EQ(w->Canvas()->History()->count(), 1);
  EXPECT_EQ(logicalLinks(*d).size(), 1u);
  // The loaded diagram was clean, so it is the pushed step that marks the file as changed and puts
  // the star in the title.
  EXPECT_TRUE(w->File().Dirty());
  EXPECT_EQ(w->windowTitle(), "Wirescape - Untitled *");
}

}  // namespace
}  // namespace ws::ui
