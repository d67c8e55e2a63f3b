// The template dock, the new-device and edit-device dialogs with their "Edit Device" step, and
// the legend, on real widgets offscreen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QDrag>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "canvas_fixtures.h"
#include "modal_answer.h"
#include "test_support.h"
#include "ui/device_dialogs.h"
#include "ui/legend.h"
#include "ui/template_dock.h"

namespace ws::ui {
namespace {

using templates::Template;

std::string str(const QString& s) { return s.toStdString(); }

// Kind is fixed at "RJ45" and the other fields keep their defaults, so a test that needs Speed,
// PoE or a role sets them afterwards, as NewDeviceTest::SetUp does for "gi1".
templates::Port tport(const std::string& id, const std::string& name, const std::string& side,
                      int64_t order) {
  templates::Port p;
  p.ID = id;
  p.Name = name;
  p.Kind = "RJ45";
  p.Side = side;
  p.Order = order;
  return p;
}

// Ports is left untouched, so a template made here has no port collection until a test assigns
// one; HostNameAndIconDefaults depends on that.
Template tmpl(const std::string& id, const std::string& vendor, const std::string& model,
              const std::string& category = "router", const std::string& icon = "") {
  Template t;
  t.ID = id;
  t.Vendor = vendor;
  t.Model = model;
  t.Category = category;
  t.Icon = icon;
  return t;
}

// A store whose list is whatever the test puts in, in that order, and which can fail.
class FakeStore : public templates::Store {
 public:
  // Tests write to this directly, either before the dock or dialog is built or before a reload()
  // that should pick up the change.
  std::vector<Template> templates;
  // While set, List fails with exactly this text, whatever `templates` holds; Get ignores it. A
  // test that runs several cases has to reset it for each.
  std::optional<std::string> listError;
  // Counts EnsureDefaults and Upsert alike, so a test can show that building a dock neither seeds
  // nor changes the store.
  int writes = 0;

  Status Close() override { return {}; }
  Status EnsureDefaults() override {
    ++writes;
    return {};
  }
  // Ids are compared exactly, case included, and the first match wins. An unknown id is an error,
  // not an empty template.
  Result<Template> Get(const std::string& id) override {
    for (const Template& t : templates) {
      if (t.ID == id) return t;
    }
    return Fail("templates: get " + id + ": not found");
  }
  // The error is looked at first, so it hides a filled list. Otherwise the caller gets a copy,
  // which later changes to `templates` do not reach.
  Result<std::vector<Template>> List() override {
    if (listError) return Fail(*listError);
    return templates;
  }
  // Fails on every call, so a dock that filtered through the store's search could not produce the
  // lists the filter test expects.
  Result<std::vector<Template>> Search(const std::string&) override {
    return Fail("fake: search is not used");
  }
  Status Upsert(const Template*) override {
    ++writes;
    return {};
  }
};

// ---------------------------------------------------------------------------------------------
// Template dock

class TemplateDockTest : public testing::Test {
 protected:
  // Declared before `dock` so that it is destroyed after it: the dock is made with this window as
  // its parent.
  QMainWindow window;
  std::shared_ptr<FakeStore> store = std::make_shared<FakeStore>();
  std::unique_ptr<TemplateDock> dock;

  void SetUp() override {
    // Deliberately not sorted: the dock must keep the store's order, not sort on its own.
    store->templates = {
        tmpl("z1", "Zeta", "ZX-SW24", "switch"),     tmpl("a1", "Acme", "Router 9"),
        tmpl("z2", "Zeta", "zx-ap", "access-point"), tmpl("a2", "Acme", "Sw-Edge", "Switch"),
        tmpl("n1", "", "Generic", "other"),          tmpl("m1", "Mu", "Firewall", "firewall")};
  }

  // Lists the store as it stands at the call, so a test fills it first. The reference points into
  // the fixture's `dock`; a second call would destroy the object behind an earlier reference.
  TemplateDock& Build() {
    auto made = NewTemplateDock(store, &window);
    EXPECT_TRUE(made) << (made ? "" : made.error().text());
    dock = std::move(*made);
    window.addDockWidget(Qt::LeftDockWidgetArea, dock->Dock);
    return *dock;
  }

  // The tree as text: vendors flush left, templates indented with their id; hidden entries
  // are left out.
  std::vector<std::string> Shown() const {
    std::vector<std::string> lines;
    for (int v = 0; v < dock->Tree->topLevelItemCount(); ++v) {
      const QTreeWidgetItem* vendor = dock->Tree->topLevelItem(v);
      // A hidden vendor is skipped together with its children, whatever their own state. A vendor
      // left visible with all its templates hidden would show up as a lone heading and fail the
      // comparison.
      if (vendor->isHidden()) continue;
      lines.push_back(str(vendor->text(0)));
      for (int c = 0; c < vendor->childCount(); ++c) {
        const QTreeWidgetItem* item = vendor->child(c);
        if (item->isHidden()) continue;
        lines.push_back("  " + str(item->text(0)) + " [" +
                        str(item->data(0, kTemplateIDRole).toString()) + "]");
      }
    }
    return lines;
  }

  // Presses on the item and drags the pointer away; the payloads of the drags that started.
  std::vector<std::pair<QStringList, QByteArray>> DragFrom(QTreeWidgetItem* item) {
    std::vector<std::pair<QStringList, QByteArray>> drags;
    // Takes the place of running the drag, which would enter an event loop of its own and wait for
    // a drop. The hook only notes the offered formats and the bytes stored under the template
    // format.
    dock->Tree->RunDrag = [&drags](QDrag& drag) {
      drags.emplace_back(drag.mimeData()->formats(),
                         drag.mimeData()->data(QString::fromLatin1(kTemplateMimeType)));
    };
    window.resize(800, 600);
    window.show();
    // Scrolling comes before the rectangle is read: visualItemRect answers in viewport coordinates
    // and gives no usable rectangle for an item that is not visible.
    dock->Tree->scrollToItem(item);
    const QPoint at = dock->Tree->visualItemRect(item).center();
    QWidget* viewport = dock->Tree->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    // The view arms the drag on the first move and starts it on the next one.
    QTest::mouseMove(viewport, at + QPoint(20, 0));
    // The pointer is now 40 pixels from the press, well past Qt's usual start distance of 10, so
    // the result does not hinge on that threshold.
    QTest::mouseMove(viewport, at + QPoint(40, 0));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, at + QPoint(40, 0));
    return drags;
  }
};

TEST_F(TemplateDockTest, WidgetsAndTreeGroupedByVendorInStoreOrder) {
  TemplateDock& d = Build();
  EXPECT_EQ(d.Dock->windowTitle(), "Templates");
  EXPECT_EQ(d.Dock->widget(), d.Search->parentWidget());
  EXPECT_EQ(d.Search->placeholderText(), "Search templates...");
  EXPECT_EQ(d.Tree->columnCount(), 1);
  EXPECT_EQ(d.Tree->headerItem()->text(0), "Templates");
  EXPECT_TRUE(d.Tree->dragEnabled());
  EXPECT_EQ(d.Tree->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_EQ(d.Store, store);

  // A group stands where its vendor first occurs in the store's list, hence Zeta before Acme. The
  // template with an empty vendor is not dropped but gets a group with an empty heading.
  const std::vector<std::string> expected = {"Zeta",
                                             "  ZX-SW24 [z1]",
                                             "  zx-ap [z2]",
                                             "Acme",
                                             "  Router 9 [a1]",
                                             "  Sw-Edge [a2]",
                                             "",
                                             "  Generic [n1]",
                                             "Mu",
                                             "  Firewall [m1]"};
  EXPECT_EQ(Shown(), expected);
  for (int v = 0; v < d.Tree->topLevelItemCount(); ++v) {
    EXPECT_TRUE(d.Tree->topLevelItem(v)->isExpanded()) << v;
    // A vendor row must hold no value at all under this role. An empty string would not do, since
    // a QVariant holding one is still valid.
    EXPECT_FALSE(d.Tree->topLevelItem(v)->data(0, kTemplateIDRole).isValid()) << v;
  }
  // One entry per template; the four vendor rows have none. The parent check below shows that each
  // entry sits inside a group and not at the top level.
  ASSERT_EQ(d.Items.size(), 6u);
  for (const auto& [id, item] : d.Items) {
    EXPECT_EQ(str(item->data(0, kTemplateIDRole).toString()), id);
    EXPECT_NE(item->parent(), nullptr) << id;
  }
  EXPECT_EQ(store->writes, 0);
}

// Words are split at whitespace and matched as parts of a field, ignoring case. For "acme
// SWITCH", "acme" fits a1 and a2 by vendor, but only a2 has the category "Switch", so a2 alone
// stays. "zeta firewall" shows nothing, because no single template has both words.
TEST_F(TemplateDockTest, FilterNeedsEveryWordInVendorModelIDOrCategory) {
  TemplateDock& d = Build();
  struct Case {
    QString text;
    std::vector<std::string> shown;
  };
  const std::vector<Case> cases = {
      {"  SW  ", {"Zeta", "  ZX-SW24 [z1]", "Acme", "  Sw-Edge [a2]"}},
      {"\tzx\t", {"Zeta", "  ZX-SW24 [z1]", "  zx-ap [z2]"}},
      // Vendor, id and category count as much as the model.
      {"ACME", {"Acme", "  Router 9 [a1]", "  Sw-Edge [a2]"}},
      {"a1", {"Acme", "  Router 9 [a1]"}},
      {"switch", {"Zeta", "  ZX-SW24 [z1]", "Acme", "  Sw-Edge [a2]"}},
      {"Access", {"Zeta", "  zx-ap [z2]"}},
      {"firewall", {"Mu", "  Firewall [m1]"}},
      // Every word must be found, each in any of the fields.
      {"zeta switch", {"Zeta", "  ZX-SW24 [z1]"}},
      {"acme   SWITCH", {"Acme", "  Sw-Edge [a2]"}},
      {"zeta firewall", {}},
      {"nothing", {}},
      {"   ",
       {"Zeta", "  ZX-SW24 [z1]", "  zx-ap [z2]", "Acme", "  Router 9 [a1]", "  Sw-Edge [a2]", "",
        "  Generic [n1]", "Mu", "  Firewall [m1]"}},
  };
  for (const Case& c : cases) {
    // Typed into the field, so the connection to the filter is exercised too.
    d.Search->setText(c.text);
    EXPECT_EQ(Shown(), c.shown) << str(c.text);
    // Emptying the field must bring back every row the case had hidden: 4 vendor headings and 6
    // templates make the 10 lines.
    d.Search->clear();
    EXPECT_EQ(Shown().size(), 10u) << "clearing after " << str(c.text);
  }
}

TEST_F(TemplateDockTest, ReloadRebuildsFromTheStoreAndKeepsTheSearchApplied) {
  TemplateDock& d = Build();
  d.Search->setText("SW");
  // Replaced while "SW" is still in the search field. The rebuilt tree has to come up already
  // filtered: "B-Switch" and "ZX-SW24" contain it, while "B-Router" with its category "router"
  // does not.
  store->templates = {tmpl("b1", "Beta", "B-Switch"), tmpl("b2", "Beta", "B-Router"),
                      tmpl("z1", "Zeta", "ZX-SW24")};
  ASSERT_TRUE(d.reload());
  EXPECT_EQ(Shown(),
            (std::vector<std::string>{"Beta", "  B-Switch [b1]", "Zeta", "  ZX-SW24 [z1]"}));
  // The filter only hides rows. All three templates and both vendors exist in the tree although b2
  // is not shown, which is why clearing the search below gives 2 + 3 = 5 lines without another
  // reload.
  EXPECT_EQ(d.Items.size(), 3u);
  EXPECT_EQ(d.Tree->topLevelItemCount(), 2);

  d.Search->clear();
  EXPECT_EQ(Shown().size(), 5u);

  store->listError = "templates: list: disk I/O error";
  const Status failed = d.reload();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text(), "templates: list: disk I/O error");
  // A failed reload leaves an empty tree and an empty id map, not the previous content, so the
  // error and what is on screen agree.
  EXPECT_EQ(d.Tree->topLevelItemCount(), 0);
  EXPECT_TRUE(d.Items.empty());
}

TEST_F(TemplateDockTest, FailingFirstListGivesTheErrorAndNoDock) {
  store->listError = "templates: list: no such table: templates";
  auto made = NewTemplateDock(store, &window);
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().text(), "templates: list: no such table: templates");
  // The window is passed in as the parent, so a dock widget created before the failure and then
  // left behind would be found among its children.
  EXPECT_TRUE(window.findChildren<QDockWidget*>().isEmpty());
}

TEST_F(TemplateDockTest, DragCarriesOnlyTheTemplateID) {
  // An id outside ASCII shows that the payload is the id's UTF-8 bytes. It is added before Build
  // because the dock lists the store while it is being made.
  store->templates.push_back(tmpl("mod\u00e8le-\u00fc", "Zeta", "Unicode"));
  TemplateDock& d = Build();
  for (const std::string id : {"a2", "z2", "mod\u00e8le-\u00fc"}) {
    const auto drags = DragFrom(d.Items.at(id));
    ASSERT_EQ(drags.size(), 1u) << id;
    // Exactly one format, so the drag offers neither plain text nor the item view's own format.
    // The name is spelled out here because DragFrom reads the payload through the constant and
    // would not notice if its value changed.
    EXPECT_EQ(drags[0].first, QStringList{"application/x-topox-template-id"}) << id;
    EXPECT_EQ(drags[0].second, QByteArray::fromStdString(id)) << id;
  }
}

TEST_F(TemplateDockTest, DraggingAVendorStartsNoDrag) {
  TemplateDock& d = Build();
  EXPECT_TRUE(DragFrom(d.Tree->topLevelItem(1)).empty());
  // The same rule without the mouse: no item and a vendor row both give a null result, so there is
  // nothing to start a drag with.
  EXPECT_EQ(templateMimeData(nullptr), nullptr);
  EXPECT_EQ(templateMimeData(d.Tree->topLevelItem(0)), nullptr);
}

TEST(TemplateDockStore, ListsASeededStoreInItsOrder) {
  // Declared first so that it goes last: the folder is removed only after the dock and the store
  // that has its database there are gone.
  test::TempDir dir;
  auto opened = templates::OpenSQLite(dir.file("templates.db"));
  ASSERT_TRUE(opened) << opened.error().text();
  std::shared_ptr<templates::Store> store = *opened;
  ASSERT_TRUE(store->EnsureDefaults());
  const auto list = store->List();
  ASSERT_TRUE(list);

  QMainWindow window;
  auto made = NewTemplateDock(store, &window);
  ASSERT_TRUE(made) << made.error().text();
  TemplateDock& d = **made;

  std::vector<std::string> vendorsInList;
  std::vector<std::string> idsInList;
  for (const Template& t : *list) {
    // Keeps each vendor at its first occurrence, the order in which the dock makes its groups: a
    // list with vendors A, B, A would give A, B.
    if (std::find(vendorsInList.begin(), vendorsInList.end(), t.Vendor) == vendorsInList.end()) {
      vendorsInList.push_back(t.Vendor);
    }
    idsInList.push_back(t.ID);
  }
  std::vector<std::string> vendorsInTree;
  std::vector<std::string> idsInTree;
  for (int v = 0; v < d.Tree->topLevelItemCount(); ++v) {
    vendorsInTree.push_back(str(d.Tree->topLevelItem(v)->text(0)));
    for (int c = 0; c < d.Tree->topLevelItem(v)->childCount(); ++c) {
      idsInTree.push_back(
          str(d.Tree->topLevelItem(v)->child(c)->data(0, kTemplateIDRole).toString()));
    }
  }
  // The number of default templates. It has to change together with the set that EnsureDefaults
  // writes.
  EXPECT_EQ(list->size(), 48u);
  EXPECT_EQ(vendorsInTree, vendorsInList);
  // The store orders by vendor, so walking the groups gives the list back.
  EXPECT_EQ(idsInTree, idsInList);
  EXPECT_EQ(d.Items.size(), list->size());
}

// ---------------------------------------------------------------------------------------------
// Tags and fields

TEST(DeviceFields, SplitAndJoinTags) {
  struct Case {
    std::string text;
    std::vector<std::string> tags;
    std::string joined;
  };
  // Pieces are trimmed and empty ones dropped, while order, duplicates and inner spaces stay. "
  // core , ,edge,, lab  " splits into "  core ", " ", "edge", "" and " lab  ", which leaves core,
  // edge and lab.
  const std::vector<Case> cases = {
      {"", {}, ""},
      {" , ,, ", {}, ""},
      {"core", {"core"}, "core"},
      {"  core , ,edge,, lab  ", {"core", "edge", "lab"}, "core, edge, lab"},
      {"b,a,b", {"b", "a", "b"}, "b, a, b"},
      {"two words, x", {"two words", "x"}, "two words, x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(splitTags(c.text), c.tags) << c.text;
    EXPECT_EQ(joinTags(c.tags), c.joined) << c.text;
  }
  // Joining trims and drops empty entries by itself, so tags that never went through splitTags
  // come out in the same form.
  EXPECT_EQ(joinTags({" a ", "", "  ", "b"}), "a, b");
}

TEST(DeviceFields, SnapshotAndApplyCoverTheEightValues) {
  Device d;
  // The initialiser is positional: hostname, UUID, management IP, location, rack, role, notes,
  // tags. Each value is different, so two swapped fields would show in the checks below.
  const deviceFields f{"h", "u", "10.0.0.1", "l", "r", "role", "n", {"t1", "t2"}};
  applyDeviceFields(d, f);
  EXPECT_EQ(d.Hostname, "h");
  EXPECT_EQ(d.UUID, "u");
  EXPECT_EQ(d.ManagementIP, "10.0.0.1");
  EXPECT_EQ(d.Location, "l");
  EXPECT_EQ(d.Rack, "r");
  EXPECT_EQ(d.Role, "role");
  EXPECT_EQ(d.Notes, "n");
  EXPECT_EQ(d.Tags, (std::vector<std::string>{"t1", "t2"}));
  // Apply and snapshot must be exact inverses; the "Edit Device" tests compare whole snapshots to
  // tell whether a step or its undo covered everything.
  EXPECT_EQ(snapshotDeviceFields(d), f);
}

using test::ModalAnswer;

// ---------------------------------------------------------------------------------------------
// New-device dialog

class NewDeviceTest : public testing::Test {
 protected:
  QMainWindow window;
  std::shared_ptr<FakeStore> store = std::make_shared<FakeStore>();

  void SetUp() override {
    // Category "Switch" with no icon, so the accepted device has to take the default switch icon,
    // and the capital letter shows that case does not matter.
    Template vm = tmpl("vm", "V", "M", "Switch", "");
    vm.Ports = std::vector<templates::Port>{tport("gi1", "Gi1", "bottom", 1),
                                            tport("gi2", "Gi2", "bottom", 2),
                                            tport("con", "Console", "left", 3)};
    (*vm.Ports)[0].Speed = "1G";
    (*vm.Ports)[0].PoE = true;
    (*vm.Ports)[0].Role = "access";
    (*vm.Ports)[0].VLANCapable = true;
    (*vm.Ports)[0].Notes = "uplink";
    (*vm.Ports)[0].ComboGroup = "c1";
    (*vm.Ports)[0].Optional = true;
    // A later port with a used id replaces the earlier one.
    vm.Ports->push_back(tport("gi2", "Gi2-late", "top", 9));
    // The position in this list is the index in the combo box: r1 is 0, vm is 1, bare is 2. With
    // vm in the middle, a choice of index 1 cannot be mistaken for the fallback to the first
    // entry.
    store->templates = {tmpl("r1", "Acme", "R1", "router", "device_icons/router.png"), vm,
                        tmpl("bare", "B", "Bare", "firewall")};
  }

  // A failure is recorded here and comes back as null, so each caller asserts the pointer before
  // using it.
  std::unique_ptr<NewDeviceDialog> Build(const std::string& templateID) {
    auto made = NewNewDeviceDialog(store, &window, templateID);
    EXPECT_TRUE(made) << (made ? "" : made.error().text());
    return made ? std::move(*made) : nullptr;
  }
};

// The keyboard starts in "Hostname": a name typed at once never picks another template.
TEST_F(NewDeviceTest, TypingStartsInTheHostname) {
  auto d = Build("vm");
  ASSERT_TRUE(d);
  const int chosen = d->TemplateBox->currentIndex();
  d->Dialog->show();
  // The application has no focus widget until one of its windows is active, so the checks below
  // have to wait for that.
  ASSERT_TRUE(QTest::qWaitForWindowActive(d->Dialog));
  EXPECT_EQ(QApplication::focusWidget(), d->Hostname);
  // The text starts like the entry "B Bare" on purpose. A closed combo box with the focus jumps to
  // an entry that starts with the typed letter, so wrong initial focus would move the index from 1
  // to 2.
  QTest::keyClicks(QApplication::focusWidget(), "bare-01");
  EXPECT_EQ(d->Hostname->text(), "bare-01");
  EXPECT_EQ(d->TemplateBox->currentIndex(), chosen);
  d->Dialog->reject();
}

TEST_F(NewDeviceTest, FormAndTemplateChoice) {
  auto d = Build("vm");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->Dialog->windowTitle(), "New Device");
  EXPECT_EQ(d->Dialog->parentWidget(), &window);
  EXPECT_TRUE(d->UUID->isReadOnly());
  // The length of a UUID written as hex digits without its four hyphens.
  EXPECT_EQ(d->UUID->text().size(), 32);
  ASSERT_EQ(d->TemplateBox->count(), 3);
  EXPECT_EQ(d->TemplateBox->itemText(0), "Acme R1");
  EXPECT_EQ(d->TemplateBox->itemText(1), "V M");
  EXPECT_EQ(d->TemplateBox->itemData(2).toString(), "bare");
  EXPECT_EQ(d->Templates.size(), 3u);

  struct Case {
    std::string id;
    int index;
  };
  // The id is matched exactly, so "VM" does not find "vm". An empty or unknown id is no error: the
  // first template is chosen instead.
  for (const Case& c : std::vector<Case>{{"", 0}, {"vm", 1}, {"bare", 2}, {"VM", 0}, {"x", 0}}) {
    auto dialog = Build(c.id);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->TemplateBox->currentIndex(), c.index) << c.id;
  }

  auto* form = d->Dialog->findChild<QFormLayout*>();
  ASSERT_NE(form, nullptr);
  std::vector<std::string> rows;
  for (int r = 0; r < form->rowCount(); ++r) {
    auto* label = qobject_cast<QLabel*>(form->itemAt(r, QFormLayout::LabelRole)->widget());
    rows.push_back(label ? str(label->text()) : "?");
  }
  // Tags come before Notes in the form, whereas deviceFields lists notes before tags; keep the two
  // orders apart when adding a field. The template choice is not one of these rows.
  EXPECT_EQ(rows, (std::vector<std::string>{"Hostname", "UUID", "Management IP", "Location", "Rack",
                                            "Role", "Tags (comma-separated)", "Notes"}));
}

TEST_F(NewDeviceTest, AcceptedDialogBuildsTheDeviceWithTheTemplatePorts) {
  auto d = Build("vm");
  ASSERT_TRUE(d);
  // Only blanks: trimming leaves an empty hostname, and the device is then named after vendor and
  // model, "V-M".
  d->Hostname->setText("   ");
  d->IP->setText(" 10.1.1.1 ");
  d->Location->setText(" Hall ");
  d->Rack->setText("R2 ");
  d->Role->setText(" core");
  // Only the outer whitespace goes. The line break between "first line" and "second" is part of
  // the note and has to survive.
  d->Notes->setPlainText("\n  first line\nsecond  \n");
  d->Tags->setText(" core , ,edge,, ");
  const std::string uuid = str(d->UUID->text());
  // Exec blocks in the dialog's own event loop, so the answer is queued beforehand and delivered
  // once that loop runs. A direct call at this point would come too early to end it.
  QMetaObject::invokeMethod(d->Dialog, &QDialog::accept, Qt::QueuedConnection);
  const std::optional<NewDevice> made = d->Exec();
  ASSERT_TRUE(made);
  ASSERT_TRUE(made->Device);
  const Device& dev = *made->Device;
  EXPECT_EQ(made->Template.ID, "vm");
  EXPECT_EQ(dev.Hostname, "V-M");
  EXPECT_EQ(dev.Icon, "device_icons/switch.png");
  EXPECT_EQ(dev.TemplateID, "vm");
  // The device keeps the UUID that the dialog displayed. Its ID is a separate value, which the
  // checks below tell apart from it.
  EXPECT_EQ(dev.UUID, uuid);
  EXPECT_EQ(dev.ID.size(), 32u);
  EXPECT_NE(dev.ID, uuid);
  EXPECT_EQ(dev.ManagementIP, "10.1.1.1");
  EXPECT_EQ(dev.Location, "Hall");
  EXPECT_EQ(dev.Rack, "R2");
  EXPECT_EQ(dev.Role, "core");
  EXPECT_EQ(dev.Notes, "first line\nsecond");
  EXPECT_EQ(dev.Tags, (std::vector<std::string>{"core", "edge"}));
  EXPECT_TRUE(dev.Labels.ShowHostname);
  EXPECT_TRUE(dev.Labels.ShowIP);
  EXPECT_FALSE(dev.Labels.ShowVLAN);
  EXPECT_EQ(dev.PosX, 0);
  EXPECT_EQ(dev.PosY, 0);

  ASSERT_TRUE(dev.Ports);
  // The template lists four ports but only three ids. The second "gi2" took the place of the
  // first, so the name is "Gi2-late" and the side "top".
  ASSERT_EQ(dev.Ports->size(), 3u);
  for (const auto& [id, port] : *dev.Ports) {
    EXPECT_EQ(port->ID, id);
    EXPECT_EQ(port->TemplateID, id);
    EXPECT_FALSE(port->Disabled) << id;
    EXPECT_TRUE(port->ChannelMembers.empty()) << id;
  }
  const Port& gi1 = *dev.Ports->at("gi1");
  EXPECT_EQ(gi1.Name, "Gi1");
  EXPECT_EQ(gi1.Kind, "RJ45");
  EXPECT_EQ(gi1.ComboGroup, "c1");
  EXPECT_EQ(gi1.Side, "bottom");
  EXPECT_EQ(gi1.Order, 1);
  EXPECT_EQ(gi1.Speed, "1G");
  EXPECT_TRUE(gi1.PoE);
  EXPECT_EQ(gi1.Role, "access");
  EXPECT_TRUE(gi1.VLANCapable);
  EXPECT_EQ(gi1.Notes, "uplink");
  EXPECT_EQ(dev.Ports->at("gi2")->Name, "Gi2-late");
  EXPECT_EQ(dev.Ports->at("gi2")->Side, "top");
  EXPECT_EQ(dev.Ports->at("con")->Side, "left");
}

TEST_F(NewDeviceTest, HostNameAndIconDefaults) {
  struct Case {
    std::string category;
    std::string icon;
    std::string hostname;
    std::string wantIcon;
    std::string wantHostname;
  };
  // The default icon needs the whole category to be "switch" in any case, so "switches" and
  // "router" get none, and an icon named by the template wins over it. A given hostname is kept;
  // an empty one becomes "V-M".
  const std::vector<Case> cases = {
      {"switch", "", "", "device_icons/switch.png", "V-M"},
      {"SwItCh", "", "core1", "device_icons/switch.png", "core1"},
      {"router", "", "", "", "V-M"},
      {"switches", "", "", "", "V-M"},
      {"switch", "device_icons/l3.png", "", "device_icons/l3.png", "V-M"},
  };
  for (const Case& c : cases) {
    const Template t = tmpl("vm", "V", "M", c.category, c.icon);
    deviceFields fields;
    fields.Hostname = c.hostname;
    const auto dev = deviceFromTemplate(t, fields);
    EXPECT_EQ(dev->Icon, c.wantIcon) << c.category << "/" << c.icon;
    EXPECT_EQ(dev->Hostname, c.wantHostname) << c.category << "/" << c.icon;
    // A template without ports still gives a created, empty port collection.
    ASSERT_TRUE(dev->Ports);
    EXPECT_TRUE(dev->Ports->empty());
  }
}

TEST_F(NewDeviceTest, CancelEmptyStoreAndFailingListGiveNoDevice) {
  {
    auto d = Build("vm");
    ASSERT_TRUE(d);
    QMetaObject::invokeMethod(d->Dialog, &QDialog::reject, Qt::QueuedConnection);
    EXPECT_FALSE(d->Exec());
  }
  {
    store->templates.clear();
    auto empty = Build("");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->TemplateBox->count(), 0);
    // Accepting is not enough: with no template to build from, Exec still returns nothing.
    QMetaObject::invokeMethod(empty->Dialog, &QDialog::accept, Qt::QueuedConnection);
    EXPECT_FALSE(empty->Exec());
  }
  // Both records have left their blocks, so their dialogs must be gone as well. This clean start
  // also makes the last check of the test speak for the failing list alone.
  ASSERT_TRUE(window.findChildren<QDialog*>().isEmpty());

  store->listError = "templates: list: database is locked";
  auto failed = NewNewDeviceDialog(store, &window, "vm");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text(), "templates: list: database is locked");
  EXPECT_TRUE(window.findChildren<QDialog*>().isEmpty());
}

TEST_F(NewDeviceTest, RunForADroppedTemplate) {
  struct Case {
    std::string name;
    std::string templateID;
    bool accept;
    std::optional<std::string> listError;
    std::string wantHostname;  // empty: no device
    std::string wantError;
  };
  const std::vector<Case> cases = {
      {"accepted", "vm", true, std::nullopt, "V-M", ""},
      {"other template", "bare", true, std::nullopt, "B-Bare", ""},
      {"cancelled", "vm", false, std::nullopt, "", ""},
      {"list fails", "vm", true, "templates: list: boom", "", "templates: list: boom"},
  };
  for (const Case& c : cases) {
    // Set on every round, including to no value, so that one case's failure does not carry over
    // into the next.
    store->listError = c.listError;
    // Has to be in place before RunNewDevice, which does not return until its dialog is closed.
    ModalAnswer answer([&](QDialog& dialog) {
      if (c.accept) {
        dialog.accept();
      } else {
        dialog.reject();
      }
    });
    const Result<std::shared_ptr<Device>> made = RunNewDevice(store, &window, c.templateID);
    if (!c.wantError.empty()) {
      ASSERT_FALSE(made) << c.name;
      EXPECT_EQ(made.error().text(), c.wantError) << c.name;
      // The list is read before any dialog opens, so on failure there was nothing to answer.
      EXPECT_EQ(answer.answered, 0) << c.name;
      continue;
    }
    ASSERT_TRUE(made) << c.name;
    EXPECT_EQ(answer.answered, 1) << c.name;
    if (c.wantHostname.empty()) {
      // Cancelling is a success that holds a null pointer; only a failing store is an error.
      // Callers have to check both.
      EXPECT_EQ(*made, nullptr) << c.name;
    } else {
      ASSERT_NE(*made, nullptr) << c.name;
      EXPECT_EQ((*made)->Hostname, c.wantHostname) << c.name;
      EXPECT_EQ((*made)->TemplateID, c.templateID) << c.name;
    }
    EXPECT_TRUE(window.findChildren<QDialog*>().isEmpty()) << c.name;
  }
}

TEST_F(NewDeviceTest, DialogGoesWithItsRecord) {
  // A QPointer turns null when its object is deleted. The dialog also has the window as parent, so
  // without deletion by its record it would live on until the window goes.
  QPointer<QDialog> dialog;
  {
    auto d = Build("");
    ASSERT_TRUE(d);
    dialog = d->Dialog;
  }
  EXPECT_TRUE(dialog.isNull());
}

// ---------------------------------------------------------------------------------------------
// Edit-device dialog and "Edit Device"

class EditDeviceTest : public testing::Test {
 protected:
  QMainWindow window;
  std::shared_ptr<FakeStore> store = std::make_shared<FakeStore>();
  std::shared_ptr<Diagram> diagram = test::FreshDiagram();
  std::shared_ptr<Device> device;
  std::unique_ptr<canvas::Canvas> canvas;
  int changes = 0;

  void SetUp() override {
    // The stray spaces are there for editDeviceTemplateLabel, which has to turn them into "V M".
    store->templates = {tmpl("vm", "  V", "M  ")};
    device = test::MakeDevice("d1", 0, 0, {{"p1", "Gi1"}}, "sw1");
    device->TemplateID = "vm";
    applyDeviceFields(*device,
                      {"sw1", "uuid-1", "10.0.0.1", "Hall", "R1", "core", "old notes", {"a", "b"}});
    // The device must be in the diagram before the canvas is made from it, since the tests look up
    // the scene's item for "d1".
    test::Put(*diagram, device);
    canvas = canvas::New(diagram);
    QObject::connect(canvas->Editor.get(), &edit::Editor::changed, [this] { ++changes; });
  }

  // Reads the label drawn in the scene and not the record, so a step that changes the device
  // without refreshing the canvas is noticed.
  std::string ShownHostname() { return str(canvas->Scene->Devices.at("d1")->Label->toPlainText()); }
  QUndoStack& History() { return *canvas->History(); }
};

TEST_F(EditDeviceTest, DialogShowsTheDeviceAndReadsTrimmedFields) {
  auto d = NewEditDeviceDialog(&window, *device, "V M <b>x</b>");
  EXPECT_EQ(d->Dialog->windowTitle(), "Edit Device");
  ASSERT_NE(d->TemplateLabel, nullptr);
  EXPECT_EQ(d->TemplateLabel->text(), "Template: V M <b>x</b>");
  // With plain text the "<b>" of a template name appears as typed; a label left to detect the
  // format itself would render it as bold.
  EXPECT_EQ(d->TemplateLabel->textFormat(), Qt::PlainText);
  EXPECT_EQ(d->Hostname->text(), "sw1");
  EXPECT_EQ(d->UUID->text(), "uuid-1");
  EXPECT_TRUE(d->UUID->isReadOnly());
  EXPECT_EQ(d->IP->text(), "10.0.0.1");
  EXPECT_EQ(d->Location->text(), "Hall");
  EXPECT_EQ(d->Rack->text(), "R1");
  EXPECT_EQ(d->Role->text(), "core");
  EXPECT_EQ(d->Notes->toPlainText(), "old notes");
  EXPECT_EQ(d->Tags->text(), "a, b");

  d->Hostname->setText("  edge1 ");
  d->Notes->setPlainText("  new \n");
  d->Tags->setText(" x,, y ");
  EXPECT_EQ(d->Fields(),
            (deviceFields{"edge1", "uuid-1", "10.0.0.1", "Hall", "R1", "core", "new", {"x", "y"}}));

  auto bare = NewEditDeviceDialog(&window, *device, "");
  // An empty template text makes no label at all, so this pointer may be null and has to be
  // checked before use.
  EXPECT_EQ(bare->TemplateLabel, nullptr);
  for (QLabel* label : bare->Dialog->findChildren<QLabel*>()) {
    EXPECT_FALSE(label->text().startsWith("Template: ")) << str(label->text());
  }
}

TEST_F(EditDeviceTest, TemplateLabelFromTheStore) {
  EXPECT_EQ(editDeviceTemplateLabel(store.get(), *device), "V M");
  device->TemplateID = "gone";
  // A template that is gone, an empty template id and a missing store all give an empty text
  // without an error, which the dialog shows as no template line.
  EXPECT_EQ(editDeviceTemplateLabel(store.get(), *device), "");
  device->TemplateID = "";
  EXPECT_EQ(editDeviceTemplateLabel(store.get(), *device), "");
  device->TemplateID = "vm";
  EXPECT_EQ(editDeviceTemplateLabel(nullptr, *device), "");
}

TEST_F(EditDeviceTest, EditIsOneUndoableStep) {
  const deviceFields before = snapshotDeviceFields(*device);
  struct Case {
    std::string name;
    deviceFields after;
  };
  const std::vector<Case> cases = {
      {"changed", {"edge9", "uuid-1", "10.9.9.9", "Lab", "R7", "edge", "n", {"x"}}},
      {"unchanged", before},
  };
  for (const Case& c : cases) {
    History().clear();
    changes = 0;
    PushEditDevice(*canvas, device, c.after);
    // Holds for "unchanged" too: PushEditDevice does not compare the values, so it adds a step and
    // signals a change even when nothing differs.
    ASSERT_EQ(History().count(), 1) << c.name;
    EXPECT_EQ(History().text(0), "Edit Device") << c.name;
    EXPECT_EQ(snapshotDeviceFields(*device), c.after) << c.name;
    EXPECT_EQ(ShownHostname(), c.after.Hostname) << c.name;
    // One signal per run of the step: QUndoStack::push runs redo at once, giving 1, then the undo
    // gives 2 and the redo 3.
    EXPECT_EQ(changes, 1) << c.name;

    History().undo();
    EXPECT_EQ(snapshotDeviceFields(*device), before) << c.name;
    EXPECT_EQ(ShownHostname(), "sw1") << c.name;
    EXPECT_EQ(changes, 2) << c.name;
    // The record itself, not a copy, is what the step changes.
    EXPECT_EQ(diagram->Devices->at("d1"), device) << c.name;

    History().redo();
    EXPECT_EQ(snapshotDeviceFields(*device), c.after) << c.name;
    EXPECT_EQ(ShownHostname(), c.after.Hostname) << c.name;
    EXPECT_EQ(changes, 3) << c.name;
    // Puts the device back to `before`, which was taken once ahead of the loop and is what the
    // next case compares its undo with.
    History().undo();
  }
}

TEST_F(EditDeviceTest, DoubleClickEditAcceptedCancelledAndUnknown) {
  struct Case {
    std::string name;
    std::string deviceID;
    std::string templateID;
    bool accept;
    int dialogs;
    int steps;
    std::string label;
  };
  const std::vector<Case> cases = {
      {"accepted", "d1", "vm", true, 1, 1, "Template: V M"},
      {"template gone", "d1", "gone", true, 1, 1, ""},
      {"cancelled", "d1", "vm", false, 1, 0, "Template: V M"},
      {"unknown device", "nope", "vm", true, 0, 0, ""},
  };
  for (const Case& c : cases) {
    History().clear();
    // QUndoStack::clear drops the steps without undoing them, so the "edge2" of an accepted case
    // is still in the record and has to be overwritten directly.
    applyDeviceFields(*device, {"sw1", "uuid-1", "10.0.0.1", "Hall", "R1", "core", "", {}});
    device->TemplateID = c.templateID;
    std::string label;
    ModalAnswer answer([&](QDialog& dialog) {
      // Read while the dialog is open, because it no longer exists when EditDevice returns. With
      // no template line `label` stays empty, which is what the "template gone" case expects.
      for (QLabel* l : dialog.findChildren<QLabel*>()) {
        if (l->text().startsWith("Template: ")) label = str(l->text());
      }
      // The field is found by its object name, so the dialog has to keep "Hostname" as that name.
      // The text is typed in the cancelled case too, to show that cancelling discards it.
      dialog.findChild<QLineEdit*>("Hostname")->setText(" edge2 ");
      if (c.accept) {
        dialog.accept();
      } else {
        dialog.reject();
      }
    });
    EditDevice(&window, canvas.get(), store.get(), c.deviceID);
    EXPECT_EQ(answer.answered, c.dialogs) << c.name;
    EXPECT_EQ(History().count(), c.steps) << c.name;
    EXPECT_EQ(label, c.label) << c.name;
    EXPECT_EQ(device->Hostname, c.steps ? "edge2" : "sw1") << c.name;
    EXPECT_TRUE(window.findChildren<QDialog*>().isEmpty()) << c.name;
  }
  // Without a canvas the call has to return without opening a dialog; nothing is set up here to
  // answer one, so the test would hang. The count is 0 because the last case cleared the history
  // and added no step.
  EditDevice(&window, nullptr, store.get(), "d1");
  EXPECT_EQ(History().count(), 0);
}

// ---------------------------------------------------------------------------------------------
// Legend

// The legend as text: headings as they are, rows as "name colour-style".
std::vector<std::string> LegendLines(QWidget* legend) {
  std::vector<std::string> lines;
  auto* layout = qobject_cast<QVBoxLayout*>(legend->layout());
  // A wrong layout or row is returned as text, so the comparison prints what was found instead of
  // the test crashing.
  if (!layout) return {"no vertical layout"};
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    // A layout item is a widget, a layout or a spacer, and gives null for the other two kinds.
    // qobject_cast passes null through, so the branches can simply be tried in turn.
    if (auto* heading = qobject_cast<QLabel*>(item->widget())) {
      lines.push_back(str(heading->text()));
    } else if (auto* row = qobject_cast<QHBoxLayout*>(item->layout())) {
      auto* swatch = qobject_cast<QLabel*>(row->itemAt(0)->widget());
      auto* name = row->count() > 1 ? qobject_cast<QLabel*>(row->itemAt(1)->widget()) : nullptr;
      // A proper row has exactly three parts: the swatch, the name and a spacer that takes up the
      // remaining width.
      if (!swatch || !name || row->count() != 3 || !row->itemAt(2)->spacerItem()) {
        lines.push_back("malformed row");
        continue;
      }
      EXPECT_TRUE(swatch->text().isEmpty());
      // Equal minimum and maximum sizes fix the swatch at 14 by 14 pixels; it has no text that
      // could give it a size.
      EXPECT_EQ(swatch->minimumSize(), QSize(14, 14));
      EXPECT_EQ(swatch->maximumSize(), QSize(14, 14));
      EXPECT_EQ(name->textFormat(), Qt::PlainText);
      lines.push_back(str(name->text()) + " " + str(swatch->styleSheet()));
    } else if (item->spacerItem()) {
      lines.push_back("stretch");
    }
  }
  return lines;
}

// Has to equal the result of legendSwatchStyle character for character, spaces and final semicolon
// included, as the tests compare whole strings.
std::string Swatch(const std::string& color) {
  return "background-color: " + color + "; border: 1px solid #333333;";
}

TEST(Legend, DefaultColours) {
  QWidget parent;
  const DiagramSettings settings = DefaultDiagramSettings();
  QWidget* legend = buildLegendWidget(settings, &parent);
  EXPECT_EQ(legend->parentWidget(), &parent);
  // The order of headings and rows is checked as well as the colours. The closing stretch takes
  // the spare height, so the rows stay together at the top.
  const std::vector<std::string> expected = {
      "Links",
      "copper " + Swatch("#3278c8"),
      "fiber " + Swatch("#1f9d55"),
      "serial " + Swatch("#cc7a00"),
      "logical " + Swatch("#6b6b6b"),
      "Stack Links",
      "stack " + Swatch("#777777"),
      "ring " + Swatch("#4682b4"),
      "mesh " + Swatch("#8a5fb2"),
      "line " + Swatch("#777777"),
      "stretch",
  };
  EXPECT_EQ(LegendLines(legend), expected);
}

TEST(Legend, ChangedMissingAndAbsentColours) {
  QWidget parent;
  DiagramSettings settings = DefaultDiagramSettings();
  (*settings.LinkColors)["fiber"] = "#00ff00";
  // A kind without a colour keeps its row and gets the grey #777777.
  settings.LinkColors->erase("serial");
  (*settings.LinkColors)["Logical"] = "#123456";  // keys are matched exactly
  // With the whole collection absent, the four stack rows are still listed and all turn grey;
  // "ring", for example, goes from #4682b4 to #777777.
  settings.StackLinkColors.reset();
  const std::vector<std::string> expected = {
      "Links",
      "copper " + Swatch("#3278c8"),
      "fiber " + Swatch("#00ff00"),
      "serial " + Swatch("#777777"),
      "logical " + Swatch("#6b6b6b"),
      "Stack Links",
      "stack " + Swatch("#777777"),
      "ring " + Swatch("#777777"),
      "mesh " + Swatch("#777777"),
      "line " + Swatch("#777777"),
      "stretch",
  };
  EXPECT_EQ(LegendLines(buildLegendWidget(settings, &parent)), expected);
}

TEST(Legend, OnlyReadableColoursReachTheStyleSheet) {
  struct Case {
    std::string stored;
    std::string shown;
  };
  // After trimming, the whole text must be six hex digits with an optional "#", which is added if
  // absent; the letters keep their case. Five or seven digits and colour names give #777777. So do
  // the last two entries: they begin with a valid colour, but anything after it would otherwise
  // end up in the style sheet.
  const std::vector<Case> cases = {
      {"#1f9d55", "#1f9d55"},
      {"#ABCDEF", "#ABCDEF"},
      {"  #abcdef\t", "#abcdef"},
      {"a0b1c2", "#a0b1c2"},
      {"", "#777777"},
      {"   ", "#777777"},
      {"red", "#777777"},
      {"#12345", "#777777"},
      {"#1234567", "#777777"},
      {"#gg0000", "#777777"},
      {"#000000; background-image: url(/etc/passwd)", "#777777"},
      {"#000000}QLabel{background-image:url(x.png)", "#777777"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(str(legendSwatchStyle(c.stored)), Swatch(c.shown)) << c.stored;
  }
}

}  // namespace
}  // namespace ws::ui
