// Applying an edited template to the diagram's devices: the ports they get, what only the
// diagram knows and keeps, and, on the real window, the one undo step each apply makes.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QMenuBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QUndoStack>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/view.h"
#include "canvas_fixtures.h"
#include "diagram_state.h"
#include "temp_home_window.h"
#include "template_editor_fixture.h"
#include "ui/main_window.h"
#include "ui/template_dock.h"
#include "ui/template_editor.h"

namespace ws::ui {
namespace {

using namespace editor_test;

// --- applying -------------------------------------------------------------------------------

class ApplyTest : public TemplateEditorTest {
 protected:
  void SetUp() override {
    TemplateEditorTest::SetUp();
    store->templates[0].Ports = numberedPorts(4);
    diagram = ws::NewDiagram("diag");
    for (const char* id : {"sw1", "sw2"}) {
      auto device = std::make_shared<ws::Device>();
      device->ID = id;
      device->TemplateID = "acme-24";
      device->Hostname = id;
      device->PosX = 40;
      device->Ports = templateToPorts(store->templates[0]);
      Ensure(diagram->Devices)[id] = device;
    }
    other = std::make_shared<ws::Device>();
    other->ID = "r1";
    other->TemplateID = "beta-4";
    other->Ports = templateToPorts(store->templates[1]);
    otherPorts = *other->Ports;
    Ensure(diagram->Devices)["r1"] = other;
    // An id that only differs in letter case is another template.
    cased = std::make_shared<ws::Device>();
    cased->ID = "x1";
    cased->TemplateID = "ACME-24";
    cased->Ports.emplace();
    Ensure(diagram->Devices)["x1"] = cased;
  }

  ws::Device& dev(const std::string& id) { return *diagram->Devices->at(id); }

  std::shared_ptr<ws::Diagram> diagram;
  std::shared_ptr<ws::Device> other, cased;
  RecordMap<ws::Port> otherPorts;
};

TEST_F(ApplyTest, DevicesOfTheTemplateGetExactlyTheNewPorts) {
  auto d = open(diagram);
  setText(d->Table, 0, kColName, "Uplink");
  combo(d->Table, 0, kColKind)->setCurrentText("SFP+");
  d->Table->setCurrentCell(3, 0);
  d->removeRow();
  d->addPortRow(tport("mgmt0", "Mgmt", "mgmt", "left", 9));
  const double x = dev("sw1").PosX;
  d->Dialog->show();
  d->Buttons->button(QDialogButtonBox::Ok)->click();

  EXPECT_TRUE(warnings.empty());
  EXPECT_FALSE(d->Dialog->isVisible());
  EXPECT_EQ(d->Dialog->result(), QDialog::Accepted);
  ASSERT_EQ(store->upserted.size(), 1u);
  EXPECT_EQ(ids(*store->upserted[0].Ports), (Strings{"p1", "p2", "p3", "mgmt0"}));
  EXPECT_EQ(store->upserted[0].Vendor, "Acme");  // only the ports change

  for (const char* id : {"sw1", "sw2"}) {
    SCOPED_TRACE(id);
    const ws::Device& device = dev(id);
    EXPECT_EQ(keys(device.Ports), (Strings{"mgmt0", "p1", "p2", "p3"}));
    const ws::Port& up = *device.Ports->at("p1");
    EXPECT_EQ(up.Name, "Uplink");
    EXPECT_EQ(up.Kind, "SFP+");
    EXPECT_EQ(up.TemplateID, "p1");
    const ws::Port& m = *device.Ports->at("mgmt0");
    EXPECT_EQ(m.Kind, "mgmt");
    EXPECT_EQ(m.Side, "left");
    EXPECT_EQ(m.Order, 9);
    EXPECT_EQ(m.TemplateID, "mgmt0");
    EXPECT_FALSE(m.Disabled);
    EXPECT_TRUE(m.ChannelMembers.empty());
  }
  EXPECT_EQ(dev("sw1").PosX, x);
  EXPECT_EQ(dev("sw1").Hostname, "sw1");
  // Other templates' devices keep the very same records.
  EXPECT_EQ(*other->Ports, otherPorts);
  EXPECT_TRUE(cased->Ports->empty());
  EXPECT_EQ(applied, 1);
  EXPECT_EQ(changed, 1);
}

TEST_F(ApplyTest, OkWithoutEditsChangesNoDevice) {
  auto d = open(diagram);
  const RecordMap<ws::Port> before = *dev("sw1").Ports;
  ASSERT_TRUE(d->apply());
  EXPECT_EQ(*dev("sw1").Ports, before);
  EXPECT_EQ(applied, 1);  // the scene is rebuilt all the same
  EXPECT_EQ(changed, 0);  // but the document is not marked
}

TEST_F(ApplyTest, NoDiagramStoresOnly) {
  auto d = open(nullptr);
  setText(d->Table, 0, kColName, "Uplink");
  ASSERT_TRUE(d->apply());
  EXPECT_EQ(store->upserted.size(), 1u);
  EXPECT_EQ(applied, 0);
  EXPECT_EQ(changed, 0);
}

TEST_F(ApplyTest, WhatOnlyTheDiagramKnowsSurvives) {
  ws::Device& sw1 = dev("sw1");
  // A port channel made on the diagram, bundling p3 and p4; p4 leaves the template but its
  // member link keeps it; p2 is disabled on this device.
  auto channel = std::make_shared<ws::Port>();
  channel->ID = "po1";
  channel->Name = "Port Channel 1";
  channel->Kind = "port-channel";
  channel->ChannelMembers = {"p3", "p4", "p9"};
  (*sw1.Ports)["po1"] = channel;
  sw1.Ports->at("p2")->Disabled = true;
  Ensure(diagram->Links)["l1"] = test::MakeLink("l1", "sw1", "p4", "r1", "ge1");
  store->templates[0].Ports->at(0).Role = "uplink";
  store->templates[0].Ports->at(0).VLANCapable = true;

  auto d = open(diagram);
  setText(d->Table, 1, kColName, "Renamed");
  d->Table->setCurrentCell(3, 0);
  d->removeRow();  // p4
  d->Table->setCurrentCell(2, 0);
  d->removeRow();  // p3: no link, so it goes, and with it its channel membership
  ASSERT_TRUE(d->apply());

  EXPECT_EQ(keys(sw1.Ports), (Strings{"p1", "p2", "p4", "po1"}));
  EXPECT_EQ(sw1.Ports->at("p2")->Name, "Renamed");
  EXPECT_TRUE(sw1.Ports->at("p2")->Disabled);
  EXPECT_EQ(sw1.Ports->at("po1")->ChannelMembers, (Strings{"p4"}));
  EXPECT_EQ(sw1.Ports->at("po1")->Kind, "port-channel");
  // Nothing on the diagram uses sw2's p3 and p4: they go.
  EXPECT_EQ(keys(dev("sw2").Ports), (Strings{"p1", "p2"}));
  // The table has no columns for these; the stored values carry over by port id.
  const templates::Port& stored = store->upserted.at(0).Ports->at(0);
  EXPECT_EQ(stored.Role, "uplink");
  EXPECT_TRUE(stored.VLANCapable);
  EXPECT_EQ(sw1.Ports->at("p1")->Role, "uplink");
  EXPECT_EQ(changed, 1);
}

// A link may reach a device through a stack member on it: the port it ends on is that device's,
// and stays. A management port the apply takes away is no management port any more.
TEST_F(ApplyTest, StackMemberLinksKeepTheirPortsAndAGoneManagementPortIsCleared) {
  Ensure(diagram->Stacks)["st"] = test::MakeStack(
      "st", "Stack", {StackMember{"a", "sw1", 1, "", 1}, StackMember{"b", "sw2", 2, "", 2}});
  for (const auto& [id, memberID, port, far] :
       {std::tuple{"l4", "a", "p4", "ge1"}, {"l3", "b", "p3", "ge2"}}) {
    auto link = test::MakeLink(id, "", "", "r1", far, "copper", id);
    link->StackA = StackEndpoint{"st", memberID, port, false};
    Ensure(diagram->Links)[id] = link;
  }
  dev("sw1").ManagementPortID = "p3";  // p3 leaves sw1
  dev("sw2").ManagementPortID = "p3";  // p3 stays on sw2 for its link
  dev("r1").ManagementPortID = "ge9";  // another template's device: untouched
  ASSERT_EQ(test::UndrawnLinks(diagram), Strings{});

  auto d = open(diagram);
  d->Table->setCurrentCell(3, 0);
  d->removeRow();  // p4
  d->Table->setCurrentCell(2, 0);
  d->removeRow();  // p3
  ASSERT_TRUE(d->apply());

  EXPECT_EQ(keys(dev("sw1").Ports), (Strings{"p1", "p2", "p4"}));
  EXPECT_EQ(keys(dev("sw2").Ports), (Strings{"p1", "p2", "p3"}));
  EXPECT_EQ(dev("sw1").ManagementPortID, "");
  EXPECT_EQ(dev("sw2").ManagementPortID, "p3");
  EXPECT_EQ(dev("r1").ManagementPortID, "ge9");
  EXPECT_EQ(test::UndrawnLinks(diagram), Strings{});
}

struct RebuildCase {
  const char* label;
  std::vector<test::PortDef> before;  // the device's ports; template ports carry TemplateID
  Strings templatePorts;
  std::set<std::string> linked;
  Strings wantKeys;
};

TEST(RebuildDevicePorts, KeepsDiagramOnlyAndLinkedPorts) {
  const std::vector<RebuildCase> cases = {
      {"template ports replaced", {{"a", "A"}, {"b", "B"}}, {"b", "c"}, {}, {"b", "c"}},
      {"linked port kept", {{"a", "A"}, {"b", "B"}}, {"b"}, {"a"}, {"a", "b"}},
      {"diagram-only port kept", {{"a", "A"}, {"po", "Po"}}, {"a"}, {}, {"a", "po"}},
      {"template port of the same id wins", {{"po", "Po"}}, {"po"}, {}, {"po"}},
      {"empty template keeps diagram ports", {{"a", "A"}, {"po", "Po"}}, {}, {}, {"po"}},
  };
  for (const RebuildCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::shared_ptr<ws::Device> device = test::MakeDevice("d", 0, 0, c.before);
    for (auto& [id, port] : *device->Ports)
      if (id != "po") port->TemplateID = id;
    std::vector<templates::Port> ports;
    for (const std::string& id : c.templatePorts) ports.push_back(tport(id, cat("T-", id)));
    const auto t = makeTemplate("t", "V", "M", ports);
    const RecordMap<ws::Port> got = rebuildDevicePorts(*device, t, c.linked);
    Strings gotKeys;
    for (const auto& [id, port] : got) gotKeys.push_back(id);
    EXPECT_EQ(gotKeys, c.wantKeys);
    for (const std::string& id : c.templatePorts) EXPECT_EQ(got.at(id)->Name, cat("T-", id));
  }
}

TEST(TemplateToPorts, MapsEveryTemplateField) {
  templates::Port p = tport("gi1", "Gi1", "SFP", "left", 7);
  p.ComboGroup = "c";
  p.Speed = "1G";
  p.PoE = true;
  p.Role = "access";
  p.VLANCapable = true;
  p.Notes = "n";
  p.Optional = true;
  const RecordMap<ws::Port> ports = templateToPorts(makeTemplate("t", "V", "M", {p}));
  ASSERT_EQ(ports.size(), 1u);
  const ws::Port& got = *ports.at("gi1");
  EXPECT_EQ(got.ID, "gi1");
  EXPECT_EQ(got.TemplateID, "gi1");
  EXPECT_EQ(got.Name, "Gi1");
  EXPECT_EQ(got.Kind, "SFP");
  EXPECT_EQ(got.ComboGroup, "c");
  EXPECT_EQ(got.Side, "left");
  EXPECT_EQ(got.Order, 7);
  EXPECT_EQ(got.Speed, "1G");
  EXPECT_TRUE(got.PoE);
  EXPECT_EQ(got.Role, "access");
  EXPECT_TRUE(got.VLANCapable);
  EXPECT_EQ(got.Notes, "n");
  EXPECT_FALSE(got.Disabled);
  EXPECT_TRUE(got.ChannelMembers.empty());
  templates::Template none = makeTemplate("t", "V", "M", {});
  none.Ports.reset();
  EXPECT_TRUE(templateToPorts(none).empty());
}

// --- the window -----------------------------------------------------------------------------

class WindowEditorTest : public test::TempHomeWindowTest {
 protected:
  QAction* menuItem() {
    for (QAction* menu : w->menuBar()->actions()) {
      if (menu->text() != "Templates") continue;
      for (QAction* a : menu->menu()->actions())
        if (a->text() == "Template Editor") return a;
    }
    return nullptr;
  }

  // Runs `drive` on the editor once it is shown modally; closes any other dialog unseen.
  void whenShown(std::function<void(QDialog*)> drive) {
    QTimer::singleShot(0, [this, drive] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog) {
        for (QWidget* top : QApplication::topLevelWidgets())
          if (auto* open = qobject_cast<QDialog*>(top); open && open->isVisible()) open->reject();
        return;
      }
      shownTitle = dialog->windowTitle().toStdString();
      shownParent = dialog->parentWidget();
      drive(dialog);
    });
  }

  // The first stored template with a few ports; none when the store has none.
  std::optional<templates::Template> templateWithPorts() {
    auto listed = w->Templates()->List();
    if (!listed) return std::nullopt;
    for (const templates::Template& t : *listed)
      if (t.Ports && t.Ports->size() > 2) return t;
    return std::nullopt;
  }

  // In the shown editor: selects the template and removes its last port row.
  static void removeLastPort(QDialog* dialog, const std::string& templateID) {
    auto* select = dialog->findChild<QComboBox*>();
    auto* table = dialog->findChild<QTableWidget*>();
    select->setCurrentIndex(select->findData(QString::fromStdString(templateID)));
    table->setCurrentCell(table->rowCount() - 1, 0);
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
      if (b->text() == "Remove Port") b->click();
  }

  std::string shownTitle;
  QWidget* shownParent = nullptr;
};

TEST_F(WindowEditorTest, AppliedTemplateRebuildsTheSceneAndMarksTheDocument) {
  // The first stored template with a few ports is edited, the last one is not.
  const std::optional<templates::Template> withPorts = templateWithPorts();
  ASSERT_TRUE(withPorts);
  const templates::Template edited = *withPorts;
  auto listed = w->Templates()->List();
  ASSERT_TRUE(listed);
  const templates::Template untouched = listed->back();
  ASSERT_NE(untouched.ID, edited.ID);

  auto d = ws::NewDiagram("win");
  auto device = std::make_shared<ws::Device>();
  device->ID = "dev-a";
  device->TemplateID = edited.ID;
  device->Ports = templateToPorts(edited);
  auto channel = std::make_shared<ws::Port>();
  channel->ID = "po1";
  channel->Name = "Port Channel 1";
  channel->Kind = "port-channel";
  channel->ChannelMembers = {edited.Ports->at(0).ID};
  (*device->Ports)["po1"] = channel;
  Ensure(d->Devices)["dev-a"] = device;
  auto otherDevice = std::make_shared<ws::Device>();
  otherDevice->ID = "dev-b";
  otherDevice->TemplateID = untouched.ID;
  otherDevice->PosX = 300;
  otherDevice->Ports = templateToPorts(untouched);
  Ensure(d->Devices)["dev-b"] = otherDevice;
  w->loadDiagramData(d);
  ASSERT_FALSE(w->File().Dirty());
  const size_t otherCount = otherDevice->Ports->size();

  templates::Template added = makeTemplate("zz-new", "Zulu", "New", numberedPorts(2));
  const std::string firstID = edited.Ports->at(0).ID;
  whenShown([&](QDialog* dialog) {
    removeLastPort(dialog, edited.ID);
    setText(dialog->findChild<QTableWidget*>(), 0, kColName, "Renamed");
    // Stored behind the dock's back: the dock must show it once the editor closes.
    EXPECT_TRUE(w->Templates()->Upsert(&added));
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  QAction* item = menuItem();
  ASSERT_NE(item, nullptr);
  item->trigger();

  EXPECT_EQ(shownTitle, "Template Editor");
  EXPECT_EQ(shownParent, w.get());
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  const size_t want = edited.Ports->size() - 1 + 1;  // one port removed, the channel kept
  ASSERT_EQ(device->Ports->size(), want);
  EXPECT_EQ(device->Ports->at(firstID)->Name, "Renamed");
  EXPECT_EQ(device->Ports->at("po1")->ChannelMembers, (Strings{firstID}));
  EXPECT_EQ(otherDevice->Ports->size(), otherCount);
  auto stored = w->Templates()->Get(edited.ID);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->Ports->size(), edited.Ports->size() - 1);
  // The scene shows the new port set.
  const auto& items = w->Canvas()->Scene->Devices;
  ASSERT_TRUE(items.contains("dev-a"));
  EXPECT_EQ(items.at("dev-a")->Ports.size(), want);
  EXPECT_TRUE(w->File().Dirty());
  EXPECT_EQ(w->windowTitle(), "Wirescape - Untitled *");
  EXPECT_EQ(w->Canvas()->History()->count(), 1);
  EXPECT_EQ(w->Canvas()->History()->undoText(), "Apply Template");
  EXPECT_TRUE(w->TemplateList()->Items.contains("zz-new"));
}

// A link deleted before an apply that drops its port: undoing both brings the port back before
// the link, which is drawn again; redoing both goes back to the state after the apply.
TEST_F(WindowEditorTest, UndoingAnEarlierLinkDeletionFindsItsPortAgain) {
  const std::optional<templates::Template> edited = templateWithPorts();
  ASSERT_TRUE(edited);
  const std::string dropped = edited->Ports->back().ID;
  const std::string kept = edited->Ports->front().ID;
  auto d = ws::NewDiagram("win");
  for (const auto& [id, x] : {std::pair{"dev-a", 0.0}, {"dev-b", 400.0}}) {
    auto device = std::make_shared<ws::Device>();
    device->ID = id;
    device->TemplateID = edited->ID;
    device->PosX = x;
    device->Ports = templateToPorts(*edited);
    Ensure(d->Devices)[id] = device;
  }
  Ensure(d->Links)["l1"] = test::MakeLink("l1", "dev-a", dropped, "dev-b", kept, "copper", "l1");
  w->loadDiagramData(d);
  canvas::Scene& scene = *w->Canvas()->Scene;
  QUndoStack& history = *w->Canvas()->History();
  ASSERT_TRUE(scene.Links.contains("l1"));
  w->Canvas()->View->deleteLink("l1");
  ASSERT_FALSE(d->Links->contains("l1"));
  const std::string beforeApply = test::DiagramJSON(*d);

  whenShown([&](QDialog* dialog) {
    removeLastPort(dialog, edited->ID);
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  menuItem()->trigger();
  ASSERT_FALSE(d->Devices->at("dev-a")->Ports->contains(dropped));
  const std::string afterApply = test::DiagramJSON(*d);

  EXPECT_EQ(history.count(), 2);
  EXPECT_EQ(history.undoText(), "Apply Template");
  history.undo();
  EXPECT_EQ(test::DiagramJSON(*d), beforeApply);
  history.undo();
  ASSERT_TRUE(d->Links->contains("l1"));
  EXPECT_TRUE(scene.Links.contains("l1"));
  EXPECT_TRUE(d->Devices->at("dev-a")->Ports->contains(dropped));

  history.redo();
  history.redo();
  EXPECT_EQ(test::DiagramJSON(*d), afterApply);
  EXPECT_EQ(test::UndrawnLinks(scene), Strings{});
}

TEST_F(WindowEditorTest, CancelChangesNothingButReloadsTheDock) {
  auto d = ws::NewDiagram("win");
  w->loadDiagramData(d);
  templates::Template added = makeTemplate("zz-new", "Zulu", "New", numberedPorts(2));
  whenShown([&](QDialog* dialog) {
    EXPECT_TRUE(w->Templates()->Upsert(&added));
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
  });
  menuItem()->trigger();
  EXPECT_EQ(shownTitle, "Template Editor");
  EXPECT_FALSE(w->File().Dirty());
  EXPECT_TRUE(w->TemplateList()->Items.contains("zz-new"));
}

TEST_F(WindowEditorTest, ListFailureWarnsAndShowsNoEditor) {
  auto failing = std::make_shared<FakeStore>();
  w.reset();
  store = failing;
  w = startWindow();
  ASSERT_TRUE(w);
  failing->listError = "templates: list: no such table";
  whenShown([](QDialog* dialog) { dialog->reject(); });
  menuItem()->trigger();
  QCoreApplication::processEvents();  // lets the guard run if nothing was shown
  EXPECT_EQ(shownTitle, "");
  EXPECT_EQ(warnings, (Strings{"Template Editor: templates: list: no such table"}));
}

}  // namespace
}  // namespace ws::ui
