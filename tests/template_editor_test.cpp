#include "ui/template_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/view.h"
#include "canvas_fixtures.h"
#include "diagram_state.h"
#include "temp_home_window.h"
#include "ui/bulk_port_dialog.h"
#include "ui/main_window.h"
#include "ui/template_dock.h"

namespace ws::ui {
namespace {

using Strings = std::vector<std::string>;

// Appending: GCC 12 in Release warns falsely about a text put in front of a temporary string.
std::string cat(std::string_view a, std::string_view b) {
  std::string out(a);
  out += b;
  return out;
}

// --- records --------------------------------------------------------------------------------

templates::Port tport(const std::string& id, const std::string& name,
                      const std::string& kind = "RJ45", const std::string& side = "bottom",
                      int64_t order = 0) {
  templates::Port p;
  p.ID = id;
  p.Name = name;
  p.Kind = kind;
  p.Side = side;
  p.Order = order;
  return p;
}

// Ports "p1".."pN" named "P1".."PN" with orders 1..N.
std::vector<templates::Port> numberedPorts(int count, const std::string& idPrefix = "p",
                                           const std::string& namePrefix = "P") {
  std::vector<templates::Port> ports;
  for (int i = 1; i <= count; ++i) {
    ports.push_back(tport(cat(idPrefix, std::to_string(i)), cat(namePrefix, std::to_string(i)),
                          "RJ45", "bottom", i));
  }
  return ports;
}

templates::Template makeTemplate(const std::string& id, const std::string& vendor,
                                 const std::string& model, std::vector<templates::Port> ports) {
  templates::Template t;
  t.ID = id;
  t.Vendor = vendor;
  t.Model = model;
  t.Category = "Switch";
  t.Ports = std::move(ports);
  return t;
}

// A store in memory that can be told to fail.
class FakeStore : public templates::Store {
 public:
  std::vector<templates::Template> templates;
  std::optional<std::string> listError;
  std::optional<std::string> upsertError;
  std::vector<templates::Template> upserted;

  Status Close() override { return {}; }
  Status EnsureDefaults() override { return {}; }
  Result<templates::Template> Get(const std::string& id) override {
    for (const auto& t : templates)
      if (t.ID == id) return t;
    return Fail("templates: not found");
  }
  Result<std::vector<templates::Template>> List() override {
    if (listError) return Fail(*listError);
    return templates;
  }
  Result<std::vector<templates::Template>> Search(const std::string&) override { return templates; }
  Status Upsert(const templates::Template* t) override {
    if (upsertError) return Fail(*upsertError);
    upserted.push_back(*t);
    for (auto& stored : templates)
      if (stored.ID == t->ID) stored = *t;
    return {};
  }
};

// --- table access ---------------------------------------------------------------------------

std::string text(const QTableWidget* table, int row, int column) {
  const QTableWidgetItem* item = table->item(row, column);
  return item ? item->text().toStdString() : "<none>";
}

QComboBox* combo(const QTableWidget* table, int row, int column) {
  return qobject_cast<QComboBox*>(table->cellWidget(row, column));
}

Strings column(const QTableWidget* table, int col) {
  Strings out;
  for (int row = 0; row < table->rowCount(); ++row) out.push_back(text(table, row, col));
  return out;
}

std::string comboShown(const QTableWidget* table, int row, int col) {
  const QComboBox* c = combo(table, row, col);
  return c ? c->currentText().toStdString() : "<none>";
}

Strings comboColumn(const QTableWidget* table, int col) {
  Strings out;
  for (int row = 0; row < table->rowCount(); ++row) out.push_back(comboShown(table, row, col));
  return out;
}

Strings comboEntries(const QComboBox* c) {
  Strings out;
  for (int i = 0; i < c->count(); ++i) out.push_back(c->itemText(i).toStdString());
  return out;
}

void setText(QTableWidget* table, int row, int col, const std::string& value) {
  table->item(row, col)->setText(QString::fromStdString(value));
}

Strings ids(const std::vector<templates::Port>& ports) {
  Strings out;
  for (const auto& p : ports) out.push_back(p.ID);
  return out;
}

Strings keys(const Maybe<RecordMap<ws::Port>>& ports) {
  Strings out;
  if (ports)
    for (const auto& [id, p] : *ports) out.push_back(id);
  return out;
}

void clickHeader(QTableWidget* table, int col) {
  QHeaderView* header = table->horizontalHeader();
  const QPoint at(header->sectionViewportPosition(col) + header->sectionSize(col) / 2,
                  header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

const Strings kKinds = {"RJ45", "SFP",    "SFP+", "QSFP",         "console",
                        "mgmt", "serial", "PSU",  "port-channel", "other"};
const Strings kSides = {"top", "bottom", "left", "right"};

// --- fixture --------------------------------------------------------------------------------

class TemplateEditorTest : public testing::Test {
 protected:
  void SetUp() override {
    store = std::make_shared<FakeStore>();
    store->templates = {
        makeTemplate("acme-24", "Acme", "S24", numberedPorts(24)),
        makeTemplate("beta-4", "Beta", "R4", numberedPorts(4, "ge", "Ge")),
    };
  }

  std::unique_ptr<TemplateEditorDialog> open(std::shared_ptr<ws::Diagram> diagram = nullptr) {
    auto built = NewTemplateEditorDialog(store, nullptr, std::move(diagram), [this] { ++applied; });
    EXPECT_TRUE(built) << (built ? "" : built.error().text());
    if (!built) return nullptr;
    auto d = std::move(*built);
    d->Warn = [this](QWidget*, const QString& title, const QString& message) {
      warnings.push_back(cat(cat(title.toStdString(), ": "), message.toStdString()));
    };
    d->OnChanged = [this](const auto&...) { ++changed; };
    return d;
  }

  std::shared_ptr<FakeStore> store;
  Strings warnings;
  int applied = 0;
  int changed = 0;
};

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
    for (QAction* menu : w->Window->menuBar()->actions()) {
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
    auto listed = w->Templates->List();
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
  auto listed = w->Templates->List();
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
  ASSERT_FALSE(w->Dirty);
  const size_t otherCount = otherDevice->Ports->size();

  templates::Template added = makeTemplate("zz-new", "Zulu", "New", numberedPorts(2));
  const std::string firstID = edited.Ports->at(0).ID;
  whenShown([&](QDialog* dialog) {
    removeLastPort(dialog, edited.ID);
    setText(dialog->findChild<QTableWidget*>(), 0, kColName, "Renamed");
    // Stored behind the dock's back: the dock must show it once the editor closes.
    EXPECT_TRUE(w->Templates->Upsert(&added));
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
  });
  QAction* item = menuItem();
  ASSERT_NE(item, nullptr);
  item->trigger();

  EXPECT_EQ(shownTitle, "Template Editor");
  EXPECT_EQ(shownParent, w->Window);
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  const size_t want = edited.Ports->size() - 1 + 1;  // one port removed, the channel kept
  ASSERT_EQ(device->Ports->size(), want);
  EXPECT_EQ(device->Ports->at(firstID)->Name, "Renamed");
  EXPECT_EQ(device->Ports->at("po1")->ChannelMembers, (Strings{firstID}));
  EXPECT_EQ(otherDevice->Ports->size(), otherCount);
  auto stored = w->Templates->Get(edited.ID);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->Ports->size(), edited.Ports->size() - 1);
  // The scene shows the new port set.
  const auto& items = w->Canvas->Scene->Devices;
  ASSERT_TRUE(items.contains("dev-a"));
  EXPECT_EQ(items.at("dev-a")->Ports.size(), want);
  EXPECT_TRUE(w->Dirty);
  EXPECT_EQ(w->Window->windowTitle(), "Wirescape - Untitled *");
  EXPECT_EQ(w->Canvas->UndoStack->Stack->count(), 1);
  EXPECT_EQ(w->Canvas->UndoStack->Stack->undoText(), "Apply Template");
  EXPECT_TRUE(w->TemplateDock->Items.contains("zz-new"));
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
  canvas::Scene& scene = *w->Canvas->Scene;
  QUndoStack& history = *w->Canvas->UndoStack->Stack;
  ASSERT_TRUE(scene.Links.contains("l1"));
  w->Canvas->View->deleteLink("l1");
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
    EXPECT_TRUE(w->Templates->Upsert(&added));
    dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
  });
  menuItem()->trigger();
  EXPECT_EQ(shownTitle, "Template Editor");
  EXPECT_FALSE(w->Dirty);
  EXPECT_TRUE(w->TemplateDock->Items.contains("zz-new"));
}

TEST_F(WindowEditorTest, ListFailureWarnsAndShowsNoEditor) {
  auto failing = std::make_shared<FakeStore>();
  failing->listError = "templates: list: no such table";
  w->Templates = failing;
  whenShown([](QDialog* dialog) { dialog->reject(); });
  menuItem()->trigger();
  QCoreApplication::processEvents();  // lets the guard run if nothing was shown
  EXPECT_EQ(shownTitle, "");
  EXPECT_EQ(warnings, (Strings{"Template Editor: templates: list: no such table"}));
}

}  // namespace
}  // namespace ws::ui
