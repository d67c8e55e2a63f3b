// The template editor dialog on real widgets offscreen: building it on the store, its cells,
// validation with its exact messages, adding, removing and sorting rows, and bulk add.

#include "ui/template_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "template_editor_fixture.h"
#include "ui/bulk_port_dialog.h"

namespace ws::ui {
namespace {

using namespace editor_test;

// --- construction ---------------------------------------------------------------------------

TEST_F(TemplateEditorTest, BuildsTheDialogOnTheFirstTemplate) {
  auto d = open();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->Dialog->windowTitle(), "Template Editor");
  ASSERT_EQ(d->SelectBox->count(), 2);
  EXPECT_EQ(d->SelectBox->itemText(0), "Acme S24");
  EXPECT_EQ(d->SelectBox->itemData(0).toString(), "acme-24");
  EXPECT_EQ(d->SelectBox->itemText(1), "Beta R4");
  EXPECT_EQ(d->SelectBox->itemData(1).toString(), "beta-4");

  ASSERT_EQ(d->Table->columnCount(), 10);
  Strings headers;
  for (int c = 0; c < 10; ++c)
    headers.push_back(d->Table->horizontalHeaderItem(c)->text().toStdString());
  EXPECT_EQ(headers, (Strings{"ID", "Name", "Kind", "Combo Group", "Side", "Order", "Speed", "PoE",
                              "Notes", "Optional"}));
  EXPECT_EQ(d->Table->selectionBehavior(), QAbstractItemView::SelectRows);
  EXPECT_EQ(d->Table->selectionMode(), QAbstractItemView::SingleSelection);
  EXPECT_TRUE(d->Table->isSortingEnabled());
  EXPECT_EQ(d->AddBtn->text(), "Add Port");
  EXPECT_EQ(d->BulkBtn->text(), "Bulk Add");
  EXPECT_EQ(d->RemoveBtn->text(), "Remove Port");
  const auto labels = d->Dialog->findChildren<QLabel*>();
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels[0]->text(), "Edit ports directly. IDs must be unique within a template.");
  EXPECT_TRUE(labels[0]->wordWrap());

  ASSERT_NE(d->Template, nullptr);
  EXPECT_EQ(d->Template->ID, "acme-24");
  EXPECT_EQ(d->Table->rowCount(), 24);
  EXPECT_EQ(ids(*d->readPorts()), ids(numberedPorts(24)));  // stored order, not sorted
}

TEST_F(TemplateEditorTest, ListFailureIsReturnedAndNothingIsBuilt) {
  store->listError = "templates: list: disk gone";
  auto built = NewTemplateEditorDialog(store, nullptr, nullptr, nullptr);
  ASSERT_FALSE(built);
  EXPECT_EQ(built.error().text(), "templates: list: disk gone");
}

TEST_F(TemplateEditorTest, EmptyStoreShowsNothingAndOkDoesNothing) {
  store->templates.clear();
  auto d = open();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->Template, nullptr);
  EXPECT_EQ(d->Table->rowCount(), 0);
  d->Dialog->show();
  d->Buttons->button(QDialogButtonBox::Ok)->click();
  EXPECT_TRUE(d->Dialog->isVisible());
  EXPECT_TRUE(store->upserted.empty());
  EXPECT_TRUE(warnings.empty());
  d->Buttons->button(QDialogButtonBox::Cancel)->click();
  EXPECT_FALSE(d->Dialog->isVisible());
  EXPECT_EQ(d->Dialog->result(), QDialog::Rejected);
}

TEST_F(TemplateEditorTest, SwitchingTemplatesShowsThemAndDropsEdits) {
  auto d = open();
  setText(d->Table, 0, kColName, "Edited");
  d->SelectBox->setCurrentIndex(1);
  EXPECT_EQ(d->Template->ID, "beta-4");
  EXPECT_EQ(column(d->Table, kColID), (Strings{"ge1", "ge2", "ge3", "ge4"}));
  d->SelectBox->setCurrentIndex(0);
  EXPECT_EQ(text(d->Table, 0, kColName), "P1");
  d->selectTemplate(7);  // outside the list: nothing happens
  EXPECT_EQ(d->Template->ID, "acme-24");
  EXPECT_EQ(d->Table->rowCount(), 24);
}

// --- cells ----------------------------------------------------------------------------------

TEST(TemplateEditorCells, CheckItemsAndEmptyCells) {
  for (const bool flag : {true, false}) {
    std::unique_ptr<QTableWidgetItem> item(makeCheckItem(flag));
    EXPECT_TRUE(item->text().isEmpty());
    EXPECT_TRUE(item->flags() & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(item->flags() & Qt::ItemIsSelectable);
    EXPECT_TRUE(item->flags() & Qt::ItemIsEnabled);
    EXPECT_EQ(item->checkState(), flag ? Qt::Checked : Qt::Unchecked);
    EXPECT_EQ(cellCheck(item.get()), flag);
  }
  EXPECT_FALSE(cellCheck(nullptr));
  EXPECT_EQ(cellText(nullptr), "");
  QTableWidgetItem spaced("  Gi1/0/1 \t");
  EXPECT_EQ(cellText(&spaced), "Gi1/0/1");
  EXPECT_EQ(comboText(nullptr), "");
  QLabel notACombo("RJ45");
  EXPECT_EQ(comboText(&notACombo), "");
}

TEST(TemplateEditorCells, CombosSelectExactEntriesOnly) {
  struct Case {
    bool kind;
    const char* value;
    const char* shown;
  } cases[] = {
      {true, "SFP+", "SFP+"},       {true, "port-channel", "port-channel"},
      {true, "", "RJ45"},           {true, "sfp", "RJ45"},  // letter case counts
      {true, "management", "RJ45"}, {false, "left", "left"},
      {false, "", "top"},           {false, "Bottom", "top"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<QComboBox> box(c.kind ? newKindCombo(c.value) : newSideCombo(c.value));
    EXPECT_EQ(comboEntries(box.get()), c.kind ? kKinds : kSides) << c.value;
    EXPECT_EQ(box->currentText().toStdString(), c.shown) << c.value;
    EXPECT_FALSE(box->isEditable());
  }
  std::unique_ptr<QComboBox> box(newKindCombo("QSFP"));
  setComboSelection(box.get(), "");
  EXPECT_EQ(box->currentText(), "QSFP");  // an empty value changes nothing
  setComboSelection(box.get(), "serial");
  EXPECT_EQ(box->currentText(), "serial");
  EXPECT_EQ(comboText(box.get()), "serial");
}

TEST_F(TemplateEditorTest, PortRowShowsEveryField) {
  auto d = open();
  templates::Port p = tport("uplink", "Te1/1", "SFP+", "left", -3);
  p.ComboGroup = "g1";
  p.Speed = "10G";
  p.PoE = true;
  p.Notes = "to core";
  p.Optional = true;
  d->addPortRow(p);
  const int r = d->Table->rowCount() - 1;
  EXPECT_EQ(r, 24);
  EXPECT_EQ(text(d->Table, r, kColID), "uplink");
  EXPECT_EQ(text(d->Table, r, kColName), "Te1/1");
  EXPECT_EQ(combo(d->Table, r, kColKind)->currentText(), "SFP+");
  EXPECT_EQ(text(d->Table, r, kColComboGroup), "g1");
  EXPECT_EQ(combo(d->Table, r, kColSide)->currentText(), "left");
  EXPECT_EQ(text(d->Table, r, kColOrder), "-3");
  EXPECT_EQ(text(d->Table, r, kColSpeed), "10G");
  EXPECT_EQ(d->Table->item(r, kColPoE)->checkState(), Qt::Checked);
  EXPECT_EQ(text(d->Table, r, kColNotes), "to core");
  EXPECT_EQ(d->Table->item(r, kColOptional)->checkState(), Qt::Checked);
  EXPECT_EQ(d->Table->item(r - 1, kColPoE)->checkState(), Qt::Unchecked);

  auto read = d->readPorts();
  ASSERT_TRUE(read) << read.error().text();
  const templates::Port& back = read->back();
  EXPECT_EQ(back.ID, "uplink");
  EXPECT_EQ(back.Kind, "SFP+");
  EXPECT_EQ(back.Side, "left");
  EXPECT_EQ(back.Order, -3);
  EXPECT_EQ(back.ComboGroup, "g1");
  EXPECT_EQ(back.Speed, "10G");
  EXPECT_TRUE(back.PoE);
  EXPECT_EQ(back.Notes, "to core");
  EXPECT_TRUE(back.Optional);
}

// The fixed lists cannot show every stored value; an OK that never touched the row must not
// rewrite it.
TEST_F(TemplateEditorTest, UnlistedStoredKindAndSideSurviveUnchanged) {
  store->templates[0].Ports->at(0).Kind = "management";
  store->templates[0].Ports->at(1).Side = "rear";
  store->templates[0].Ports->at(2).Side = "";
  auto d = open();
  QComboBox* kind = combo(d->Table, 0, kColKind);
  Strings withExtra = kKinds;
  withExtra.push_back("management");
  EXPECT_EQ(comboEntries(kind), withExtra);
  EXPECT_EQ(kind->currentText(), "management");
  EXPECT_EQ(combo(d->Table, 1, kColSide)->currentText(), "rear");
  EXPECT_EQ(combo(d->Table, 2, kColSide)->currentText(), "top");  // nothing to keep
  EXPECT_EQ(comboEntries(combo(d->Table, 3, kColKind)), kKinds);

  auto read = d->readPorts();
  ASSERT_TRUE(read);
  EXPECT_EQ(read->at(0).Kind, "management");
  EXPECT_EQ(read->at(1).Side, "rear");
  kind->setCurrentIndex(1);  // the user can still pick a listed kind
  EXPECT_EQ(d->readPorts()->at(0).Kind, "SFP");
}

// --- validation -----------------------------------------------------------------------------

struct ReadCase {
  const char* label;
  std::function<void(QTableWidget*)> edit;
  std::string wantError;  // empty: the read succeeds
  std::function<void(const std::vector<templates::Port>&)> check = nullptr;
};

TEST_F(TemplateEditorTest, ReadPortsValidatesRowByRow) {
  store->templates[0].Ports = numberedPorts(8);
  const std::vector<ReadCase> cases = {
      {"duplicate on rows 2 and 5", [](QTableWidget* t) { setText(t, 4, kColID, "p2"); },
       "row 5: duplicate ID \"p2\""},
      {"duplicate compared after trimming", [](QTableWidget* t) { setText(t, 4, kColID, " p2 "); },
       "row 5: duplicate ID \"p2\""},
      {"duplicate is case-sensitive", [](QTableWidget* t) { setText(t, 4, kColID, "P2"); }, ""},
      {"quote and backslash escaped",
       [](QTableWidget* t) {
         setText(t, 0, kColID, "a\"b\\c");
         setText(t, 2, kColID, "a\"b\\c");
       },
       "row 3: duplicate ID \"a\\\"b\\\\c\""},
      {"missing ID", [](QTableWidget* t) { setText(t, 2, kColID, "   "); }, "row 3: missing ID"},
      {"missing ID before missing Name",
       [](QTableWidget* t) {
         setText(t, 3, kColID, "");
         setText(t, 3, kColName, "");
       },
       "row 4: missing ID"},
      {"missing Name", [](QTableWidget* t) { setText(t, 2, kColName, ""); }, "row 3: missing Name"},
      {"missing Kind", [](QTableWidget* t) { combo(t, 5, kColKind)->setCurrentIndex(-1); },
       "row 6: missing Kind"},
      {"first failing row wins",
       [](QTableWidget* t) {
         setText(t, 6, kColName, "");
         setText(t, 1, kColOrder, "x");
       },
       "row 2: invalid Order \"x\""},
      {"order with a letter", [](QTableWidget* t) { setText(t, 3, kColOrder, "1a"); },
       "row 4: invalid Order \"1a\""},
      {"order sign alone", [](QTableWidget* t) { setText(t, 0, kColOrder, "-"); },
       "row 1: invalid Order \"-\""},
      {"order beyond 64 bits",
       [](QTableWidget* t) { setText(t, 0, kColOrder, "9223372036854775808"); },
       "row 1: invalid Order \"9223372036854775808\""},
      {"order with a fraction", [](QTableWidget* t) { setText(t, 7, kColOrder, "2.5"); },
       "row 8: invalid Order \"2.5\""},
      {"empty order on row 7 stores 7", [](QTableWidget* t) { setText(t, 6, kColOrder, ""); }, "",
       [](const std::vector<templates::Port>& ports) { EXPECT_EQ(ports[6].Order, 7); }},
      {"signed orders",
       [](QTableWidget* t) {
         setText(t, 0, kColOrder, "-1");
         setText(t, 1, kColOrder, "+12");
         setText(t, 2, kColOrder, " 40 ");
         setText(t, 3, kColOrder, "-9223372036854775808");
       },
       "",
       [](const std::vector<templates::Port>& ports) {
         EXPECT_EQ(ports[0].Order, -1);
         EXPECT_EQ(ports[1].Order, 12);
         EXPECT_EQ(ports[2].Order, 40);
         EXPECT_EQ(ports[3].Order, INT64_MIN);
       }},
      {"fields trimmed, role and VLAN left off",
       [](QTableWidget* t) {
         setText(t, 0, kColName, "  Gi1/0/1  ");
         setText(t, 0, kColSpeed, " 1G ");
       },
       "",
       [](const std::vector<templates::Port>& ports) {
         ASSERT_EQ(ports.size(), 8u);
         EXPECT_EQ(ports[0].Name, "Gi1/0/1");
         EXPECT_EQ(ports[0].Speed, "1G");
         EXPECT_EQ(ports[0].Side, "bottom");
         EXPECT_EQ(ports[0].Role, "");
         EXPECT_FALSE(ports[0].VLANCapable);
       }},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.label);
    auto d = open();
    c.edit(d->Table);
    auto read = d->readPorts();
    if (c.wantError.empty()) {
      ASSERT_TRUE(read) << read.error().text();
      if (c.check) c.check(*read);
    } else {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error().text(), c.wantError);
    }
  }
}

TEST_F(TemplateEditorTest, FailedValidationWarnsStoresNothingAndStaysOpen) {
  auto d = open();
  setText(d->Table, 1, kColID, "dup");
  setText(d->Table, 4, kColID, "dup");
  d->Dialog->show();
  d->Buttons->button(QDialogButtonBox::Ok)->click();
  EXPECT_EQ(warnings, (Strings{"Template Editor: row 5: duplicate ID \"dup\""}));
  EXPECT_TRUE(store->upserted.empty());
  EXPECT_TRUE(d->Dialog->isVisible());
  EXPECT_EQ(text(d->Table, 4, kColID), "dup");  // the table is left as it was
  EXPECT_EQ(d->Template->Ports->at(1).ID, "p2");
}

TEST_F(TemplateEditorTest, StoreFailureWarnsAndKeepsTheNewPortsInMemory) {
  store->upsertError = "templates: upsert: database is locked";
  auto d = open(ws::NewDiagram("d"));
  setText(d->Table, 0, kColName, "Renamed");
  EXPECT_FALSE(d->apply());
  EXPECT_EQ(warnings, (Strings{"Template Editor: templates: upsert: database is locked"}));
  EXPECT_EQ(d->Template->Ports->at(0).Name, "Renamed");
  EXPECT_EQ(applied, 0);
}

// --- rows -----------------------------------------------------------------------------------

TEST_F(TemplateEditorTest, AddPortTwiceAfterTwentyFourPorts) {
  auto d = open();
  QTest::mouseClick(d->AddBtn, Qt::LeftButton);
  QTest::mouseClick(d->AddBtn, Qt::LeftButton);
  ASSERT_EQ(d->Table->rowCount(), 26);
  for (const int n : {25, 26}) {
    const int r = n - 1;
    EXPECT_EQ(text(d->Table, r, kColID), cat("port-", std::to_string(n)));
    EXPECT_EQ(text(d->Table, r, kColName), cat("Port", std::to_string(n)));
    EXPECT_EQ(text(d->Table, r, kColOrder), std::to_string(n));
    EXPECT_EQ(combo(d->Table, r, kColKind)->currentText(), "RJ45");
    EXPECT_EQ(combo(d->Table, r, kColSide)->currentText(), "bottom");
    EXPECT_EQ(text(d->Table, r, kColSpeed), "");
    EXPECT_EQ(d->Table->item(r, kColPoE)->checkState(), Qt::Unchecked);
    EXPECT_EQ(d->Table->item(r, kColOptional)->checkState(), Qt::Unchecked);
  }
}

TEST_F(TemplateEditorTest, RemovePortTakesTheCurrentRowOnly) {
  auto d = open();
  d->Table->setCurrentCell(-1, -1);
  QTest::mouseClick(d->RemoveBtn, Qt::LeftButton);
  EXPECT_EQ(d->Table->rowCount(), 24);
  d->Table->setCurrentCell(2, 0);
  QTest::mouseClick(d->RemoveBtn, Qt::LeftButton);
  ASSERT_EQ(d->Table->rowCount(), 23);
  EXPECT_EQ(text(d->Table, 1, kColID), "p2");
  EXPECT_EQ(text(d->Table, 2, kColID), "p4");
  EXPECT_EQ(combo(d->Table, 2, kColKind)->currentText(), "RJ45");
}

// A row's cells must travel together whatever the sort: every cell of a row is read back and
// compared with what the row of that ID was given.
void expectRowsWhole(const QTableWidget* table) {
  for (int r = 0; r < table->rowCount(); ++r) {
    const std::string id = text(table, r, kColID);
    SCOPED_TRACE(cat("row of ", id));
    EXPECT_EQ(text(table, r, kColName), cat("N-", id));
    EXPECT_EQ(text(table, r, kColComboGroup), cat("g-", id));
    EXPECT_EQ(text(table, r, kColSpeed), cat("s-", id));
    EXPECT_EQ(text(table, r, kColNotes), cat("n-", id));
    const bool flagged = id == "a" || id == "new";
    EXPECT_EQ(cellCheck(table->item(r, kColPoE)), flagged);
    EXPECT_EQ(cellCheck(table->item(r, kColOptional)), !flagged);
  }
}

templates::Port sortable(const std::string& id, const std::string& kind, const std::string& side,
                         int64_t order) {
  templates::Port p = tport(id, cat("N-", id), kind, side, order);
  p.ComboGroup = cat("g-", id);
  p.Speed = cat("s-", id);
  p.Notes = cat("n-", id);
  p.PoE = id == "a" || id == "new";
  p.Optional = !p.PoE;
  return p;
}

TEST_F(TemplateEditorTest, SortingByHeaderMovesWholeRowsOnly) {
  store->templates[0].Ports = {sortable("c", "SFP", "top", 10), sortable("a", "QSFP", "left", 2),
                               sortable("b", "console", "right", 1)};
  auto d = open();
  d->Dialog->show();
  // Unsorted until a header is clicked: the stored order.
  EXPECT_EQ(column(d->Table, kColID), (Strings{"c", "a", "b"}));
  expectRowsWhole(d->Table);

  clickHeader(d->Table, kColName);
  EXPECT_EQ(column(d->Table, kColID), (Strings{"a", "b", "c"}));
  expectRowsWhole(d->Table);

  clickHeader(d->Table, kColOrder);  // by value, not by text
  EXPECT_EQ(column(d->Table, kColOrder), (Strings{"1", "2", "10"}));
  EXPECT_EQ(comboColumn(d->Table, kColKind), (Strings{"console", "QSFP", "SFP"}));
  EXPECT_EQ(comboColumn(d->Table, kColSide), (Strings{"right", "left", "top"}));
  expectRowsWhole(d->Table);

  // A row added under a sort lands whole in its place.
  d->addPortRow(sortable("new", "PSU", "bottom", 5));
  EXPECT_EQ(column(d->Table, kColID), (Strings{"b", "a", "new", "c"}));
  EXPECT_EQ(comboColumn(d->Table, kColKind), (Strings{"console", "QSFP", "PSU", "SFP"}));
  EXPECT_EQ(comboColumn(d->Table, kColSide), (Strings{"right", "left", "bottom", "top"}));
  expectRowsWhole(d->Table);

  clickHeader(d->Table, kColID);
  d->addPortRow(sortable("bb", "mgmt", "left", 0));
  EXPECT_EQ(column(d->Table, kColID), (Strings{"a", "b", "bb", "c", "new"}));
  EXPECT_EQ(comboColumn(d->Table, kColKind), (Strings{"QSFP", "console", "mgmt", "SFP", "PSU"}));
  expectRowsWhole(d->Table);

  // Validation reads the rows as shown.
  setText(d->Table, 4, kColOrder, "");
  auto read = d->readPorts();
  ASSERT_TRUE(read);
  EXPECT_EQ(ids(*read), (Strings{"a", "b", "bb", "c", "new"}));
  EXPECT_EQ(read->at(4).Order, 5);
}

TEST_F(TemplateEditorTest, SwitchingTemplatesForgetsTheSort) {
  auto d = open();
  d->Dialog->show();
  clickHeader(d->Table, kColName);
  d->SelectBox->setCurrentIndex(1);
  d->SelectBox->setCurrentIndex(0);
  EXPECT_EQ(ids(*d->readPorts()), ids(numberedPorts(24)));  // not "P1", "P10", "P11", ...
}

TEST_F(TemplateEditorTest, AddedRowsKeepTheirOrderWithoutASort) {
  store->templates[0].Ports = {tport("z", "Z"), tport("a", "A")};
  auto d = open();
  d->addPortRow(tport("m", "M"));
  d->addRow();
  EXPECT_EQ(column(d->Table, kColID), (Strings{"z", "a", "m", "port-4"}));
  EXPECT_EQ(column(d->Table, kColName), (Strings{"Z", "A", "M", "Port4"}));
}

// --- bulk add -------------------------------------------------------------------------------

TEST_F(TemplateEditorTest, BulkAddHandsTheTableToTheGenerator) {
  auto d = open();
  int rowCount = -1;
  IDSet seen;
  QWidget* parent = nullptr;
  d->RunBulk = [&](QWidget* p, int rows, std::function<IDSet()> tableIDs,
                   std::function<void(const templates::Port&)> addPortRow) {
    parent = p;
    rowCount = rows;
    seen = tableIDs();
    addPortRow(tport("x1", "X1", "SFP", "top", 30));
    return int(QDialog::Accepted);
  };
  setText(d->Table, 0, kColID, "  spaced  ");
  setText(d->Table, 1, kColID, "");
  QTest::mouseClick(d->BulkBtn, Qt::LeftButton);
  EXPECT_EQ(parent, d->Dialog.data());
  EXPECT_EQ(rowCount, 24);
  EXPECT_EQ(seen.size(), 23u);
  EXPECT_TRUE(seen.contains("spaced"));
  EXPECT_FALSE(seen.contains(""));
  ASSERT_EQ(d->Table->rowCount(), 25);
  EXPECT_EQ(text(d->Table, 24, kColID), "x1");
  EXPECT_EQ(combo(d->Table, 24, kColKind)->currentText(), "SFP");
}

TEST_F(TemplateEditorTest, BulkAddThroughTheRealGenerator) {
  store->templates[0].Ports = {tport("gi1-0-3", "Gi1/0/3")};
  auto d = open();
  std::string title;
  QTimer::singleShot(0, [&] {
    auto* bulk = dynamic_cast<BulkPortDialog*>(QApplication::activeModalWidget());
    if (!bulk) {
      for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* open = qobject_cast<QDialog*>(top); open && open->isVisible()) open->reject();
      return;
    }
    title = bulk->windowTitle().toStdString();
    bulk->CountSpin->setValue(4);
    bulk->Buttons->button(QDialogButtonBox::Ok)->click();
  });
  QTest::mouseClick(d->BulkBtn, Qt::LeftButton);
  EXPECT_EQ(title, "Bulk Add Ports");
  // gi1-0-3 is taken and skipped; orders start one past the table and keep the gap.
  EXPECT_EQ(column(d->Table, kColID), (Strings{"gi1-0-3", "gi1-0-1", "gi1-0-2", "gi1-0-4"}));
  EXPECT_EQ(column(d->Table, kColName), (Strings{"Gi1/0/3", "Gi1/0/1", "Gi1/0/2", "Gi1/0/4"}));
  EXPECT_EQ(column(d->Table, kColOrder), (Strings{"0", "2", "3", "5"}));
}

}  // namespace
}  // namespace ws::ui
