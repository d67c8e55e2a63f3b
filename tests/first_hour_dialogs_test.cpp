// What a new user meets in the first hour, on real widgets and the real window offscreen: how
// numbers and counts read, management addresses that are no address, the stacking dialog's lists
// and placement, a template made from scratch, and several devices edited at once.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QUndoStack>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/device_item.h"
#include "canvas/group_item.h"
#include "canvas/scene.h"
#include "canvas/view.h"
#include "canvas_fixtures.h"
#include "edit/editor.h"
#include "temp_home_window.h"
#include "templates/netbox_import.h"
#include "ui/address_field.h"
#include "ui/device_dialogs.h"
#include "ui/recent_files.h"
#include "ui/stack_placement.h"
#include "ui/stacking_dialog.h"
#include "ui/template_editor.h"
#include "ui/text_helpers.h"

namespace ws::ui {
namespace {

using test::MakeDevice;
using test::Put;

// UTF-8 text, so widget strings compare with plain literals and gtest prints them readably on
// failure.
std::string str(const QString& s) { return s.toStdString(); }

// --- plain rules ------------------------------------------------------------------------------

TEST(FirstHourText, NumbersShowAtMostTwoDecimals) {
  struct Case {
    double value;
    std::string shown;
  };
  // 0.125 is exact in binary, so it is a true tie and pins rounding up to 0.13. -0.001 rounds to
  // zero and must lose its sign, or a field would read "-0". 99.999 carries to 100 and drops its
  // decimals, while 120 and 1e7 keep the zeros that belong to the integer and never turn into
  // exponent form.
  const std::vector<Case> cases = {
      {120.123456, "120.12"}, {120, "120"},      {-100, "-100"}, {420.5, "420.5"},
      {0.125, "0.13"},        {0.1, "0.1"},      {-0.001, "0"},  {99.999, "100"},
      {-35.678, "-35.68"},    {1e7, "10000000"}, {0, "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(str(numberText(c.value)), c.shown) << c.value;
}

TEST(FirstHourText, TheImportSummaryCountsInTheSingularForOne) {
  struct Case {
    int imported;
    std::string summary;
  };
  // Zero takes the plural, and 11 would catch a rule that looks only at the last digit.
  const std::vector<Case> cases = {{0, "Imported 0 device types"},
                                   {1, "Imported 1 device type"},
                                   {2, "Imported 2 device types"},
                                   {11, "Imported 11 device types"}};
  for (const Case& c : cases) {
    // The other fields of the result keep their defaults, so the summary has to be the count
    // sentence alone.
    templates::DeviceTypeImport result;
    result.Imported = c.imported;
    EXPECT_EQ(templates::DeviceTypeImportSummary(result), c.summary);
  }
}

TEST(FirstHourText, ManagementAddresses) {
  struct Case {
    const char* text;
    bool valid;
  };
  // Blank text passes, as the address is optional, and spaces at either end are ignored. The
  // prefix runs from 0 to 32 for IPv4 and to 128 for IPv6, so /33 fails on the one and /64 passes
  // on the other. It must be digits only: "+8" and " 8" are there because a lenient number parser
  // such as QString::toInt takes both. "10.0.0" is the short form that some address parsers
  // complete by themselves.
  const std::vector<Case> cases = {
      {"", true},
      {"   ", true},
      {"10.0.0.1", true},
      {" 192.168.1.254 ", true},
      {"10.0.0.1/24", true},
      {"10.0.0.1/32", true},
      {"10.0.0.1/0", true},
      {"2001:db8::1", true},
      {"::1", true},
      {"fe80::1/64", true},
      {"2001:db8::/128", true},
      {"::ffff:10.0.0.1", true},
      {"10.0.0.1/33", false},
      {"2001:db8::1/129", false},
      {"10.0.0.256", false},
      {"10.0.0", false},
      {"10.0.0.1.5", false},
      {"10.0.0.1/", false},
      {"10.0.0.1/-1", false},
      {"10.0.0.1/+8", false},
      {"10.0.0.1/ 8", false},
      {"10.0.0.1/8/8", false},
      {"2001:db8:::1", false},
      {"switch-01", false},
      {"10.0.0.1 mgmt", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isManagementAddress(c.text), c.valid) << c.text;
}

TEST(FirstHourText, AStackGoesBesideItsFirstMemberClearOfDevices) {
  const QRectF anchor(0, 0, 140, 70);
  const QSizeF size(220, 110);
  struct Case {
    const char* name;
    std::vector<QRectF> taken;
    QPointF at;
  };
  // The gap is 40: the anchor ends at x 140, so a free spot starts at 180. A stack there covers x
  // 180 to 400 and y 0 to 110, which hits the device at 300; that one ends at 440, so the next try
  // is 480. In the third case the stack at 480 hits the device spanning 500 to 640 and goes on to
  // 680. The last two devices share the x range but not the height, so they must not push the
  // stack away.
  const std::vector<Case> cases = {
      {"free", {anchor}, {180, 0}},
      {"device in the way", {anchor, QRectF(300, 50, 140, 70)}, {480, 0}},
      // Moving past one device lands on the next; the search goes on past both.
      {"two in a row", {anchor, QRectF(300, 50, 140, 70), QRectF(500, -20, 140, 70)}, {680, 0}},
      {"far above", {anchor, QRectF(180, -500, 140, 70)}, {180, 0}},
      {"just clear below", {anchor, QRectF(180, 150, 140, 70)}, {180, 0}},
  };
  for (const Case& c : cases) {
    const QPointF at = placeBeside(anchor, size, c.taken);
    EXPECT_EQ(at, c.at) << c.name;
    const QRectF box(at, size);
    // The anchor is in the taken list too, so this also proves that the stack does not cover its
    // own first member. Rectangles that merely share an edge do not intersect in Qt.
    for (const QRectF& rect : c.taken) EXPECT_FALSE(box.intersects(rect)) << c.name;
  }
}

// --- the window ---------------------------------------------------------------------------------

class FirstHourWindowTest : public test::TempHomeWindowTest {
 protected:
  // Looked up on each call, so after load() a test reads the diagram it loaded and not the one the
  // window opened with.
  Diagram& diagram() { return *w->Canvas()->Diagram(); }
  canvas::Scene& scene() { return *w->Canvas()->Scene; }
  QUndoStack& history() { return *w->Canvas()->History(); }
  // Fetched anew each time, because the selection decides what the dock holds: a page with forms,
  // or for a mixed selection a bare QLabel. A pointer kept across a change of selection may belong
  // to an earlier page.
  QWidget* page() { return w->InspectorDock()->widget(); }
  // The inspector's line edit on the row with this label.
  QLineEdit* field(const QString& label) {
    // Goes through the rows of every form on the page, since one page may hold several, and
    // compares the label text exactly.
    for (QFormLayout* form : page()->findChildren<QFormLayout*>()) {
      for (int row = 0; row < form->rowCount(); ++row) {
        // A row that spans both columns has no label item, so the item is tested before its widget
        // is asked for. A label that is no QLabel ends up as null as well and the row is skipped.
        auto* name = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)
                                               ? form->itemAt(row, QFormLayout::LabelRole)->widget()
                                               : nullptr);
        if (!name || name->text() != label) continue;
        // The first row with this label decides. If its field is some other widget the answer is
        // null, and no later row is tried.
        return qobject_cast<QLineEdit*>(form->itemAt(row, QFormLayout::FieldRole)->widget());
      }
    }
    return nullptr;
  }
  // As the user leaves a field after typing in it.
  static void type(QLineEdit* edit, const QString& text) {
    // setText() clears the modified flag that real typing sets, so the flag has to be raised after
    // it and before the signal. The tests that emit editingFinished() alone stand for a user who
    // passes through without typing, and they expect no step in the history.
    edit->setText(text);
    edit->setModified(true);
    emit edit->editingFinished();
  }
  // Taken by value: a test that passes its own pointer keeps it after the move and can go on
  // reading the objects it built.
  void load(std::shared_ptr<Diagram> d) {
    w->loadDiagramData(std::move(d));
    w->setTool(canvas::ToolEdit);
  }
  // Whether every column of the table ends inside its viewport.
  static bool allColumnsShow(const QTableWidget* table) {
    const QHeaderView* header = table->horizontalHeader();
    for (int c = 0; c < table->columnCount(); ++c) {
      // The position is relative to the viewport and so includes any scrolling; adding the width
      // gives the right edge of the column. Three columns of 100 fit a viewport of 300, but at 299
      // the last one ends a pixel outside and the answer is false.
      if (header->sectionViewportPosition(c) + header->sectionSize(c) > table->viewport()->width())
        return false;
    }
    return true;
  }
};

TEST_F(FirstHourWindowTest, RecentFilesShowTheirFullPathAsTooltip) {
  // Both files have the same name, so the menu texts are equal and only the tooltip tells them
  // apart. The one added last comes first.
  w->Recent().Add("/projects/site-a/core.topox");
  w->Recent().Add("/projects/site-b/core.topox");
  QMenu* menu = w->Recent().Menu();
  ASSERT_EQ(menu->actions().size(), 2);
  // QMenu shows no action tooltips unless told to, so right tooltip texts alone would never reach
  // the user.
  EXPECT_TRUE(menu->toolTipsVisible());
  EXPECT_EQ(str(menu->actions()[0]->text()), "core.topox");
  EXPECT_EQ(str(menu->actions()[0]->toolTip()), "/projects/site-b/core.topox");
  EXPECT_EQ(str(menu->actions()[1]->toolTip()), "/projects/site-a/core.topox");
}

TEST_F(FirstHourWindowTest, InspectorNumbersAreRoundedOnlyOnScreen) {
  auto d = test::FreshDiagram();
  auto group = std::make_shared<Group>();
  *group = {"g1", "Core", 120.123456, -35.678, 300.5, 200};
  // The test keeps its own pointer to the group, and the checks below read the stored values
  // through it, past the rounding on the page.
  Ensure(d->Groups)["g1"] = group;
  load(d);
  scene().Groups.at("g1")->setSelected(true);
  // Only this lookup is checked for null; the other labels are expected on the same page.
  QLineEdit* x = field("X");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(str(x->text()), "120.12");
  EXPECT_EQ(str(field("Y")->text()), "-35.68");
  EXPECT_EQ(str(field("Width")->text()), "300.5");

  // Passing through the field stores nothing.
  emit x->editingFinished();
  emit field("Y")->editingFinished();
  // If the shown text were parsed back on leaving the field, this would now be 120.12 and the
  // position would drift just from tabbing through. The empty history also rules out a step that
  // changes nothing.
  EXPECT_EQ(group->PosX, 120.123456);
  EXPECT_EQ(group->PosY, -35.678);
  EXPECT_EQ(history().count(), 0);

  type(x, "130.5");
  EXPECT_EQ(group->PosX, 130.5);
  // Typing in X must not write the other fields back from the screen: Y still has its third
  // decimal, though its field shows -35.68.
  EXPECT_EQ(group->PosY, -35.678);
  EXPECT_EQ(history().count(), 1);
}

// The warning shows in both places a management address is typed, and what is typed is kept.
TEST_F(FirstHourWindowTest, AnInvalidManagementAddressIsMarkedButStored) {
  auto d = test::FreshDiagram();
  Put(*d, MakeDevice("d1", 0, 0, {}, "sw1"));
  load(d);
  const QColor warning(QString::fromLatin1(kWarningColor));

  scene().Devices.at("d1")->Rect->setSelected(true);
  QLineEdit* inspectorIP = field("Management IP");
  ASSERT_NE(inspectorIP, nullptr);
  // The dialog is never shown; its field is driven directly, next to the inspector's field for the
  // same device.
  std::unique_ptr<EditDeviceDialog> dialog =
      NewEditDeviceDialog(w.get(), *diagram().Devices->at("d1"), "");
  // The colour of an unmarked field, used as the measure for both fields. Were it equal to the
  // warning colour, the comparisons in the loop would hold whether or not anything was marked,
  // hence the assertion.
  const QColor normal = dialog->IP->palette().color(QPalette::Text);
  ASSERT_NE(normal, warning);

  struct Case {
    QString text;
    bool marked;
  };
  const std::vector<Case> cases = {
      {"10.1.1.1", false},    {"mgmt", true},       {"10.1.1.1/24", false},
      {"2001:db8::5", false}, {"10.1.1.300", true}, {"", false},
  };
  for (QLineEdit* ip : {inspectorIP, dialog->IP}) {
    for (const Case& c : cases) {
      // setText() emits textChanged but neither textEdited nor editingFinished, so the mark has to
      // follow the text itself and not wait until the field is left.
      ip->setText(c.text);
      EXPECT_EQ(ip->palette().color(QPalette::Text), c.marked ? warning : normal) << str(c.text);
      EXPECT_EQ(str(ip->toolTip()), c.marked ? "Not an IPv4 or IPv6 address" : "") << str(c.text);
    }
  }
  type(inspectorIP, "mgmt-vlan");
  EXPECT_EQ(diagram().Devices->at("d1")->ManagementIP, "mgmt-vlan");
  // A page opened on a stored bad address shows the warning from the start.
  scene().QScene->clearSelection();
  // Clearing and selecting again brings up the page anew, and the field is looked up afresh
  // instead of through the earlier pointer. No text is set this time, so the tooltip can only come
  // from the stored "mgmt-vlan".
  scene().Devices.at("d1")->Rect->setSelected(true);
  EXPECT_EQ(str(field("Management IP")->toolTip()), "Not an IPv4 or IPv6 address");
}

TEST_F(FirstHourWindowTest, SeveralDevicesShareOneEditStep) {
  auto d = test::FreshDiagram();
  // The three devices agree on everything but the role, which gives one differing field among
  // shared ones.
  const std::vector<std::tuple<const char*, const char*, const char*, std::vector<std::string>>>
      rows = {{"d1", "HQ", "core", {"a", "b"}},
              {"d2", "HQ", "access", {"a", "b"}},
              {"d3", "HQ", "access", {"a", "b"}}};
  for (const auto& [id, location, role, tags] : rows) {
    auto device = MakeDevice(id, 0, 0, {}, id);
    device->Location = location;
    device->Role = role;
    device->Rack = "R1";
    device->Tags = tags;
    Put(*d, device);
  }
  // Stays unselected throughout and shows that an edit reaches the selected devices alone.
  Put(*d, MakeDevice("other", 500, 0, {}, "other"));
  load(d);
  for (const char* id : {"d1", "d2", "d3"}) scene().Devices.at(id)->Rect->setSelected(true);

  ASSERT_NE(field("Location"), nullptr);
  EXPECT_EQ(str(field("Location")->text()), "HQ");
  EXPECT_EQ(str(field("Role")->text()), "");
  // The text is empty and the hint sits in the placeholder, so "(several)" can never be taken for
  // a role and stored.
  EXPECT_EQ(str(field("Role")->placeholderText()), "(several)");
  EXPECT_EQ(str(field("Rack")->text()), "R1");
  EXPECT_EQ(str(field("Tags")->text()), "a, b");

  // Leaving the differing field alone keeps every device's own value.
  emit field("Role")->editingFinished();
  // An unmodified field must store nothing. Writing its empty text back would wipe "core" and
  // "access" from the three devices.
  EXPECT_EQ(history().count(), 0);
  type(field("Location"), " Branch ");
  // One step for three devices, so a single undo takes the whole edit back. The spaces around
  // "Branch" are trimmed before it is stored.
  ASSERT_EQ(history().count(), 1);
  EXPECT_EQ(str(history().undoText()), "Edit Devices");
  // Shown and typed as one line with commas, stored as a list: "edge, poe" becomes the two tags
  // "edge" and "poe" without the space.
  type(field("Tags"), "edge, poe");
  ASSERT_EQ(history().count(), 2);
  // Refers to the map and not to single devices, so the checks after undo look each device up
  // again.
  const auto& devices = *diagram().Devices;
  for (const char* id : {"d1", "d2", "d3"}) {
    EXPECT_EQ(devices.at(id)->Location, "Branch") << id;
    EXPECT_EQ(devices.at(id)->Tags, (std::vector<std::string>{"edge", "poe"})) << id;
    EXPECT_EQ(devices.at(id)->Rack, "R1") << id;
  }
  EXPECT_EQ(devices.at("d1")->Role, "core");
  EXPECT_EQ(devices.at("d2")->Role, "access");
  EXPECT_EQ(devices.at("other")->Location, "");

  // Newest first: this takes back the tags, the next one the location.
  history().undo();
  history().undo();
  for (const char* id : {"d1", "d2", "d3"}) {
    EXPECT_EQ(devices.at(id)->Location, "HQ") << id;
    EXPECT_EQ(devices.at(id)->Tags, (std::vector<std::string>{"a", "b"})) << id;
  }
  EXPECT_EQ(str(field("Location")->text()), "HQ");  // the page follows undo

  // A device with something else selected: nothing to share.
  auto group = std::make_shared<Group>();
  *group = {"g1", "Core", 0, 300, 100, 100};
  Ensure(diagram().Groups)["g1"] = group;
  // The group was put straight into the diagram, past the editor, so the scene has no item for it
  // until it is rebuilt. The selection has to be made after that, on the items the scene then
  // holds.
  scene().RebuildFromDiagram();
  scene().Devices.at("d1")->Rect->setSelected(true);
  scene().Groups.at("g1")->setSelected(true);
  // The dock's widget is itself the label here, with no form around it.
  auto* label = qobject_cast<QLabel*>(page());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(str(label->text()), "Multiple items selected.");
}

// --- stacking ---------------------------------------------------------------------------------

class FirstHourStackingTest : public FirstHourWindowTest {
 protected:
  std::unique_ptr<StackingDialog> open() {
    auto d = NewStackingDialog(w.get(), w->Canvas()->Editor.get(), {});
    // Warnings land in the fixture's list as "title: text" and no message box has to be answered.
    // The lambda holds this, so the dialog must not outlive the fixture.
    d->Warn = [this](QWidget*, const QString& title, const QString& text) {
      warnings.push_back(str(title) + ": " + str(text));
    };
    return d;
  }
  static std::vector<std::string> comboTexts(const QComboBox* combo) {
    std::vector<std::string> texts;
    for (int i = 0; i < combo->count(); ++i) texts.push_back(str(combo->itemText(i)));
    return texts;
  }
  static std::string rowDevice(StackingDialog& d, int row) {
    auto* combo = qobject_cast<QComboBox*>(d.MembersTable->cellWidget(row, 1));
    return combo ? str(combo->currentData().toString()) : "<none>";
  }
};

TEST_F(FirstHourStackingTest, ListsAreByHostNameAndAddMemberProposesTheSelection) {
  auto d = test::FreshDiagram();
  // Ids in another order than the names, so that sorting by id would show.
  Put(*d, MakeDevice("a1", 0, 0, {}, "zeta"));
  Put(*d, MakeDevice("b2", 0, 0, {}, "Alpha"));
  Put(*d, MakeDevice("c3", 0, 0, {}, "mike"));
  Put(*d, MakeDevice("d4", 0, 0, {}, "bravo"));
  load(d);
  auto dialog = open();
  // Given in the order of the ids, but a1 is "zeta" and c3 is "mike", so proposals by name run the
  // other way: c3 for the first member, a1 for the second. The third finds no selected device left
  // and stays on "Alpha", which is b2.
  dialog->SelectedDevices = {"a1", "c3"};
  QTest::mouseClick(dialog->AddStackBtn, Qt::LeftButton);
  QTest::mouseClick(dialog->AddMemberBtn, Qt::LeftButton);
  auto* combo = qobject_cast<QComboBox*>(dialog->MembersTable->cellWidget(0, 1));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(comboTexts(combo), (std::vector<std::string>{"Alpha", "bravo", "mike", "zeta"}));
  // The selected devices by name, then no proposal: the combo's first entry.
  QTest::mouseClick(dialog->AddMemberBtn, Qt::LeftButton);
  QTest::mouseClick(dialog->AddMemberBtn, Qt::LeftButton);
  EXPECT_EQ(rowDevice(*dialog, 0), "c3");
  EXPECT_EQ(rowDevice(*dialog, 1), "a1");
  EXPECT_EQ(rowDevice(*dialog, 2), "b2");
}

TEST_F(FirstHourStackingTest, TablesShowEveryColumnAndCloseCloses) {
  auto d = test::FreshDiagram();
  // A long host name makes the device column ask for much room, which is what could push later
  // columns out of view.
  Put(*d, MakeDevice("a1", 0, 0, {}, "a-rather-long-host-name-for-a-switch"));
  load(d);
  auto dialog = open();
  QTest::mouseClick(dialog->AddStackBtn, Qt::LeftButton);
  QTest::mouseClick(dialog->AddMemberBtn, Qt::LeftButton);
  QTest::mouseClick(dialog->AddLinkBtn, Qt::LeftButton);
  dialog->Dialog->show();
  // Column and viewport widths are final only once the window has been laid out and shown, so
  // measuring waits for that.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog->Dialog));
  EXPECT_TRUE(allColumnsShow(dialog->MembersTable));
  EXPECT_TRUE(allColumnsShow(dialog->LinksTable));
  ASSERT_NE(dialog->CloseBtn, nullptr);
  EXPECT_EQ(str(dialog->CloseBtn->text()), "Close");
  QTest::mouseClick(dialog->CloseBtn, Qt::LeftButton);
  EXPECT_FALSE(dialog->Dialog->isVisible());
  // Close ends the dialog as a rejection, so a caller that looks at the result does not take it
  // for an acceptance.
  EXPECT_EQ(dialog->Dialog->result(), QDialog::Rejected);
}

TEST_F(FirstHourStackingTest, ANewStackIsPlacedBesideItsFirstMemberOffEveryDevice) {
  auto d = test::FreshDiagram();
  Put(*d, MakeDevice("m1", 0, 0, {}, "member"));
  Put(*d, MakeDevice("n1", 200, 0, {}, "neighbour"));
  Put(*d, MakeDevice("n2", 600, 100, {}, "further"));
  load(d);
  auto dialog = open();
  canvas::Scene* s = &scene();
  // Gives the dialog the area a device really covers in the scene. The scene is captured as a
  // plain pointer and must outlive the dialog.
  dialog->DeviceArea = [s](const Device& device) {
    return s->Devices.at(device.ID)->Rect->sceneBoundingRect();
  };
  dialog->SelectedDevices = {"m1"};
  QTest::mouseClick(dialog->AddStackBtn, Qt::LeftButton);
  QTest::mouseClick(dialog->AddMemberBtn, Qt::LeftButton);
  QTest::mouseClick(dialog->SaveBtn, Qt::LeftButton);
  // There must be exactly one stack, in the diagram and in the scene alike, as begin() is taken
  // for the new one below.
  ASSERT_EQ(diagram().Stacks->size(), 1u);
  const auto stack = diagram().Stacks->begin()->second;
  ASSERT_EQ(scene().Stacks.size(), 1u);
  const QRectF box = scene().Stacks.begin()->second->Rect->sceneBoundingRect();
  const QRectF first = scene().Devices.at("m1")->Rect->sceneBoundingRect();
  EXPECT_GT(stack->PosX, first.right());
  // The search moves only sideways: the stack goes right until it is clear, and its top stays
  // level with the first member.
  EXPECT_EQ(stack->PosY, first.top());
  for (const auto& [id, item] : scene().Devices)
    EXPECT_FALSE(box.intersects(item->Rect->sceneBoundingRect())) << id;

  // Saved again with its members, the stack stays where it is (or where the user put it).
  const double x = stack->PosX;
  QTest::mouseClick(dialog->SaveBtn, Qt::LeftButton);
  EXPECT_EQ(stack->PosX, x);
}

// --- template editor ----------------------------------------------------------------------------

class FirstHourTemplateTest : public FirstHourWindowTest {
 protected:
  // Creation can fail, and a function that returns a value cannot use ASSERT. So the failure is
  // recorded here and null returned, and each test asserts on the dialog before using it.
  std::unique_ptr<TemplateEditorDialog> open() {
    auto built = NewTemplateEditorDialog(store, w.get(), w->Canvas()->Diagram(), {});
    EXPECT_TRUE(built);
    if (!built) return nullptr;
    std::unique_ptr<TemplateEditorDialog> d = std::move(*built);
    d->Warn = [this](QWidget*, const QString& title, const QString& text) {
      warnings.push_back(str(title) + ": " + str(text));
    };
    return d;
  }
};

TEST_F(FirstHourTemplateTest, NewTemplateRefusesAnEmptyOrTakenID) {
  auto d = open();
  ASSERT_TRUE(d);
  // Any id already in the store will do; the first entry of the list supplies one.
  const std::string taken = str(d->SelectBox->itemData(0).toString());
  struct Case {
    std::optional<NewTemplateFields> answer;
    std::string warning;
  };
  // No answer means the question was cancelled, which must pass without a warning. The other ids
  // are judged after trimming: blanks alone count as none, and a leading space does not make a
  // taken id a new one.
  const std::vector<Case> cases = {
      {std::nullopt, ""},
      {NewTemplateFields{"", "Acme", "X1"}, "Template Editor: A new template needs an ID."},
      {NewTemplateFields{"   ", "Acme", "X1"}, "Template Editor: A new template needs an ID."},
      {NewTemplateFields{QString::fromStdString(" " + taken), "Acme", "X1"},
       "Template Editor: A template with the ID \"" + taken + "\" already exists."},
  };
  const int count = d->SelectBox->count();
  for (const Case& c : cases) {
    warnings.clear();
    d->AskNewTemplate = [&c](QWidget*) { return c.answer; };
    QTest::mouseClick(d->NewBtn, Qt::LeftButton);
    EXPECT_EQ(warnings,
              c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning});
    // A refusal must leave no trace: neither an extra entry in the list nor a changed selection.
    EXPECT_EQ(d->SelectBox->count(), count);
    EXPECT_EQ(d->SelectBox->currentIndex(), 0);
  }
}

TEST_F(FirstHourTemplateTest, NewTemplateIsEditedAndStoredAsAnyOther) {
  auto d = open();
  ASSERT_TRUE(d);
  d->AskNewTemplate = [](QWidget*) {
    return std::optional<NewTemplateFields>{{" lab-sw8 ", " Lab ", " SW8 "}};
  };
  QTest::mouseClick(d->NewBtn, Qt::LeftButton);
  EXPECT_TRUE(warnings.empty());
  // The entry reads vendor and model, each trimmed before they are joined, so " Lab " and " SW8 "
  // give "Lab SW8".
  EXPECT_EQ(str(d->SelectBox->currentText()), "Lab SW8");
  EXPECT_EQ(str(d->SelectBox->currentData().toString()), "lab-sw8");
  ASSERT_NE(d->Template, nullptr);
  EXPECT_EQ(d->Template->ID, "lab-sw8");
  EXPECT_EQ(d->Table->rowCount(), 0);
  EXPECT_FALSE(store->Get("lab-sw8"));  // nothing stored before OK

  QTest::mouseClick(d->AddBtn, Qt::LeftButton);
  QTest::mouseClick(d->AddBtn, Qt::LeftButton);
  // Called directly and not through OK, so the template is stored while the dialog stays in use
  // for the second attempt below.
  ASSERT_TRUE(d->apply());
  auto stored = store->Get("lab-sw8");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->Vendor, "Lab");
  EXPECT_EQ(stored->Model, "SW8");
  ASSERT_TRUE(stored->Ports);
  ASSERT_EQ(stored->Ports->size(), 2u);
  // Ids are numbered by row from one, so the entry at index 1 is "port-2".
  EXPECT_EQ(stored->Ports->at(1).ID, "port-2");

  // Now it exists: a second one of that id is refused.
  QTest::mouseClick(d->NewBtn, Qt::LeftButton);
  // No warning had been recorded before this click, so the list must hold this one alone.
  EXPECT_EQ(warnings, std::vector<std::string>{
                          "Template Editor: A template with the ID \"lab-sw8\" already exists."});
}

TEST_F(FirstHourTemplateTest, OpensWideEnoughForEveryColumn) {
  auto d = open();
  ASSERT_TRUE(d);
  d->Dialog->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d->Dialog));
  const QList<QTableWidget*> tables = d->Dialog->findChildren<QTableWidget*>();
  // With no table found the loop below would check nothing and the test would pass.
  ASSERT_FALSE(tables.isEmpty());
  for (const QTableWidget* table : tables) {
    // Columns are easily wide enough for a table without rows, so there has to be some content to
    // fit.
    ASSERT_GT(table->rowCount(), 0);
    EXPECT_TRUE(allColumnsShow(table))
        << "columns " << table->horizontalHeader()->length() << " in " << table->viewport()->width()
        << " (rows header " << table->verticalHeader()->width() << ", table " << table->width()
        << ", dialog " << d->Dialog->width() << ")";
    EXPECT_FALSE(table->horizontalScrollBar()->isVisible());
  }
}

}  // namespace
}  // namespace ws::ui
