/*
 * Checks bulk port generation on two levels: first the plain functions that turn a bulkConfig and
 * a set of taken IDs into a bulkResult, then the Qt dialog that collects the same settings from
 * its widgets. The function tests run tables of cases, each starting from a default config or from
 * literal arguments. The dialog tests reach the editor through two callbacks, one that returns the
 * IDs now in the table and one that receives each added port. Widget tests need a live
 * QApplication, which a global test environment creates before the first test and destroys after
 * the last.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/bulk_port_dialog.h"

namespace ws::ui {
namespace {

// The QApplication lives for the test run only, so listing the tests needs no display.
class QtEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    // Must come before the constructor below, since Qt picks its platform plugin there. A value
    // already set in the environment is kept, so the tests can still be run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  // Destroys the application while the test run is still ending, not during static destruction,
  // where Qt's own globals may already be gone.
  void TearDown() override { app_.reset(); }

 private:
  // QApplication takes argc by reference and needs argc and argv to stay valid for its whole life,
  // so they are members, not locals of SetUp. They stand before app_ because members are destroyed
  // in reverse order.
  int argc_ = 1;
  char name_[16] = "bulk_port_test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

// The initializer registers the environment before main runs. GoogleTest takes ownership of the
// pointer, so nothing here may delete it.
testing::Environment* const qtEnvironment = testing::AddGlobalTestEnvironment(new QtEnvironment);

using Strings = std::vector<std::string>;

// IDs prefix+from .. prefix+to, for filling a table up to a boundary.
IDSet numbered(const std::string& prefix, int from, int to) {
  // Both ends are included: 1 to 999 gives 999 IDs, and a from above to gives an empty set.
  IDSet ids;
  for (int k = from; k <= to; ++k) ids.insert(prefix + std::to_string(k));
  return ids;
}

// This helper and the two after it each pull one column out of the result in port order, so a
// single comparison checks length, order and values, and a failure prints the whole column.
Strings ids(const bulkResult& r) {
  Strings out;
  for (const auto& p : r.Ports) out.push_back(p.ID);
  return out;
}

Strings names(const bulkResult& r) {
  Strings out;
  for (const auto& p : r.Ports) out.push_back(p.Name);
  return out;
}

std::vector<int64_t> orders(const bulkResult& r) {
  std::vector<int64_t> out;
  for (const auto& p : r.Ports) out.push_back(p.Order);
  return out;
}

// The expected names wherever the default eight ports survive, including cases in which their IDs
// were renumbered.
const Strings kGi1to8 = {"Gi1/0/1", "Gi1/0/2", "Gi1/0/3", "Gi1/0/4",
                         "Gi1/0/5", "Gi1/0/6", "Gi1/0/7", "Gi1/0/8"};

// One scenario for buildBulkPorts. configure edits a default config, so a case states just what
// differs from the defaults. wantSkipped also supplies the expected SkippedCount.
struct BulkCase {
  const char* label;
  std::function<void(bulkConfig&)> configure;
  IDSet existing;
  Strings wantIDs;
  Strings wantNames;
  std::vector<int64_t> wantOrders;
  Strings wantSkipped;
};

TEST(BuildBulkPorts, WorkedExamples) {
  // Sets the order start and nothing else; the skipping comes from the default policy meeting the
  // taken ID. A skipped port still uses up its order number: from 2, the third port would get 4,
  // so the list runs 2, 3, 5 and leaves a gap.
  auto skipWithGi3 = [](bulkConfig& c) { c.OrderStart = 2; };
  const std::vector<BulkCase> cases = {
      {"defaults on an empty table",
       [](bulkConfig&) {},
       {},
       {"gi1-0-1", "gi1-0-2", "gi1-0-3", "gi1-0-4", "gi1-0-5", "gi1-0-6", "gi1-0-7", "gi1-0-8"},
       kGi1to8,
       {1, 2, 3, 4, 5, 6, 7, 8},
       {}},
      {"skip with gi1-0-3 taken",
       skipWithGi3,
       {"gi1-0-3"},
       {"gi1-0-1", "gi1-0-2", "gi1-0-4", "gi1-0-5", "gi1-0-6", "gi1-0-7", "gi1-0-8"},
       {"Gi1/0/1", "Gi1/0/2", "Gi1/0/4", "Gi1/0/5", "Gi1/0/6", "Gi1/0/7", "Gi1/0/8"},
       {2, 3, 5, 6, 7, 8, 9},
       {"gi1-0-3"}},
      {"both boxes unchecked acts as skip",
       [](bulkConfig& c) {
         c.OrderStart = 2;
         // Turning off both policies must not let a taken ID through. The expected values equal
         // those of the skip case above.
         c.SkipExisting = false;
         c.AutoRenumber = false;
       },
       {"gi1-0-3"},
       {"gi1-0-1", "gi1-0-2", "gi1-0-4", "gi1-0-5", "gi1-0-6", "gi1-0-7", "gi1-0-8"},
       {"Gi1/0/1", "Gi1/0/2", "Gi1/0/4", "Gi1/0/5", "Gi1/0/6", "Gi1/0/7", "Gi1/0/8"},
       {2, 3, 5, 6, 7, 8, 9},
       {"gi1-0-3"}},
      {"auto-renumber with gi1-0-3 taken keeps the names",
       [](bulkConfig& c) {
         c.OrderStart = 2;
         // Renumbering cascades. Port 3 finds gi1-0-3 taken and moves to gi1-0-4, so port 4
         // collides with an ID made in this same run and moves to gi1-0-5, up to gi1-0-9 for port
         // 8. Names keep their own numbers, and the orders have no gap because no port is dropped.
         c.AutoRenumber = true;
       },
       {"gi1-0-3"},
       {"gi1-0-1", "gi1-0-2", "gi1-0-4", "gi1-0-5", "gi1-0-6", "gi1-0-7", "gi1-0-8", "gi1-0-9"},
       kGi1to8,
       {2, 3, 4, 5, 6, 7, 8, 9},
       {}},
      {"auto-renumber wins when skip is unchecked too",
       [](bulkConfig& c) {
         c.SkipExisting = false;
         c.AutoRenumber = true;
         // Four ports are enough to show the shift: 3 becomes 4 and 4 becomes 5, while the names
         // stay 3 and 4.
         c.Count = 4;
       },
       {"gi1-0-3"},
       {"gi1-0-1", "gi1-0-2", "gi1-0-4", "gi1-0-5"},
       {"Gi1/0/1", "Gi1/0/2", "Gi1/0/3", "Gi1/0/4"},
       {1, 2, 3, 4},
       {}},
      {"{prefix} format with auto-renumber",
       [](bulkConfig& c) {
         // Without {n} all eight ports start from the same ID, gi1-0-. The first keeps it and the
         // others get a suffix of -1 to -7, hence the double dash. In the next case, with the skip
         // policy, the first port is kept and the other seven are reported under that same ID,
         // duplicates included.
         c.IDFormat = "{prefix}";
         c.AutoRenumber = true;
       },
       {},
       {"gi1-0-", "gi1-0--1", "gi1-0--2", "gi1-0--3", "gi1-0--4", "gi1-0--5", "gi1-0--6",
        "gi1-0--7"},
       kGi1to8,
       {1, 2, 3, 4, 5, 6, 7, 8},
       {}},
      {"{prefix} format with skip",
       [](bulkConfig& c) { c.IDFormat = "{prefix}"; },
       {},
       {"gi1-0-"},
       {"Gi1/0/1"},
       {1},
       {"gi1-0-", "gi1-0-", "gi1-0-", "gi1-0-", "gi1-0-", "gi1-0-", "gi1-0-"}},
      {"order step 2 from 10",
       [](bulkConfig& c) {
         c.OrderStart = 10;
         // The order is start plus index times step, so the eighth port gets 10 + 7 * 2 = 24.
         c.OrderStep = 2;
       },
       {},
       {"gi1-0-1", "gi1-0-2", "gi1-0-3", "gi1-0-4", "gi1-0-5", "gi1-0-6", "gi1-0-7", "gi1-0-8"},
       kGi1to8,
       {10, 12, 14, 16, 18, 20, 22, 24},
       {}},
      {"prefix with a colon and a backslash",
       [](bulkConfig& c) {
         // The literal stands for Te1:0\X. Colon and backslash turn into dashes in the ID, while
         // the name keeps the prefix exactly as given.
         c.Prefix = "Te1:0\\X";
         c.Count = 3;
       },
       {},
       {"te1-0-x1", "te1-0-x2", "te1-0-x3"},
       {"Te1:0\\X1", "Te1:0\\X2", "Te1:0\\X3"},
       {1, 2, 3},
       {}},
      {"start number and {name} format",
       [](bulkConfig& c) {
         c.IDFormat = "{name}";
         // The trailing space matters: the name is prefix plus number, "Eth 48", and the space
         // becomes the dash in eth-48. buildBulkPorts uses the prefix untrimmed; trimming happens
         // where the dialog reads its inputs.
         c.Prefix = "Eth ";
         c.StartNumber = 48;
         c.Count = 2;
       },
       {},
       {"eth-48", "eth-49"},
       {"Eth 48", "Eth 49"},
       {1, 2},
       {}},
      {"an empty ID is skipped by its name",
       [](bulkConfig& c) {
         c.IDFormat = "{prefix}";
         // An empty prefix makes the whole ID empty, and there is no base to put a suffix on, so
         // even auto-renumber cannot help. The skipped entry falls back to the port's name, which
         // here is the bare number.
         c.Prefix = "";
         c.Count = 2;
         c.AutoRenumber = true;
       },
       {},
       {},
       {},
       {},
       {"1", "2"}},
      {"renumbering that finds no free ID skips by name",
       [](bulkConfig& c) {
         c.IDFormat = "uplink";
         c.Prefix = "Up";
         c.Count = 2;
         c.AutoRenumber = true;
       },
       [] {
         // Takes every suffix the search will try, and then the bare ID as well. Without that last
         // insert the first port would simply get "uplink" and not be skipped.
         IDSet s = numbered("uplink-", 1, 999);
         s.insert("uplink");
         return s;
       }(),
       {},
       {},
       {},
       {"Up1", "Up2"}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.label);
    // A fresh config for each case, so settings made by one configure do not leak into the next.
    bulkConfig c;
    tc.configure(c);
    const bulkResult r = buildBulkPorts(c, tc.existing);
    EXPECT_EQ(ids(r), tc.wantIDs);
    EXPECT_EQ(names(r), tc.wantNames);
    EXPECT_EQ(orders(r), tc.wantOrders);
    EXPECT_EQ(r.Skipped, tc.wantSkipped);
    // The count includes repeated entries, so it must match the length of the list and not the
    // number of distinct IDs.
    EXPECT_EQ(r.SkippedCount, int(tc.wantSkipped.size()));
  }
}

// Checks the settings that are copied unchanged to each generated port, once with the defaults and
// once with every such field set to something else.
TEST(BuildBulkPorts, EveryPortCarriesTheSharedFields) {
  struct Case {
    const char* label;
    bulkConfig config;
  };
  bulkConfig plain;
  bulkConfig full;
  full.Kind = "SFP+";
  full.Side = "left";
  full.Speed = "10G";
  full.ComboGroup = "uplink";
  full.Notes = "rear panel";
  full.PoE = true;
  full.Optional = true;
  full.Count = 3;
  for (const Case& tc : {Case{"defaults", plain}, Case{"every field set", full}}) {
    SCOPED_TRACE(tc.label);
    const bulkResult r = buildBulkPorts(tc.config, {});
    // No ID is taken and the default format gives distinct IDs, so no port may be missing. The
    // assert also keeps an empty result from passing because the loop below had nothing to check.
    ASSERT_EQ(int(r.Ports.size()), tc.config.Count);
    for (const auto& p : r.Ports) {
      EXPECT_EQ(p.Kind, tc.config.Kind);
      EXPECT_EQ(p.Side, tc.config.Side);
      EXPECT_EQ(p.Speed, tc.config.Speed);
      EXPECT_EQ(p.ComboGroup, tc.config.ComboGroup);
      EXPECT_EQ(p.Notes, tc.config.Notes);
      EXPECT_EQ(p.PoE, tc.config.PoE);
      EXPECT_EQ(p.Optional, tc.config.Optional);
      // Role and VLANCapable are not taken from these settings, so they stay at their empty values
      // even when the other fields are filled.
      EXPECT_EQ(p.Role, "");
      EXPECT_FALSE(p.VLANCapable);
    }
  }
  // The loop compares ports with the config itself and would not notice a changed default, so the
  // two defaults that matter are pinned here.
  EXPECT_EQ(plain.Kind, "RJ45");
  EXPECT_EQ(plain.Side, "bottom");
}

TEST(BuildID, FillsPlaceholdersInOrderAndSanitizes) {
  struct Case {
    const char* format;
    const char* prefix;
    const char* name;
    int n;
    const char* want;
  };
  // An empty or blank format gives the same ID as {prefix}{n}. Each occurrence of a placeholder is
  // filled, so {n}{n} with 2 gives 22, and an unknown one stays as text. Text brought in by a
  // placeholder is not expanded again: prefix X{n} ends up as x{n}, not x3. Sanitizing covers the
  // whole result, literal parts of the format included.
  const Case cases[] = {
      {"{prefix}{n}", "Gi1/0/", "Gi1/0/1", 1, "gi1-0-1"},
      {"", "Gi1/0/", "Gi1/0/1", 1, "gi1-0-1"},
      {"  \t ", "Gi1/0/", "Gi1/0/2", 2, "gi1-0-2"},
      {"{name}", "Gi1/0/", "Gi1/0/5", 5, "gi1-0-5"},
      {"port-{n}", "Gi1/0/", "Gi1/0/7", 7, "port-7"},
      {"{n}{n}", "", "2", 2, "22"},
      {"{prefix}", "X{n}", "X{n}3", 3, "x{n}"},
      {"{name}", "A{n}", "A{n}4", 4, "a{n}4"},
      {" Sw {n} ", "", "1", 3, "sw-3"},
      {"A\\B:C/D E{n}", "", "9", 9, "a-b-c-d-e9"},
      {"{prefix}", "", "1", 1, ""},
      {"{unknown}-{n}", "", "1", 1, "{unknown}-1"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.format);
    EXPECT_EQ(buildID(tc.format, tc.prefix, tc.name, tc.n), tc.want);
  }
}

TEST(SanitizeID, NormalisesSeparatorsAndCase) {
  struct Case {
    const char* text;
    const char* want;
  };
  // Outer whitespace is dropped, but inside the text each separator gets its own dash, so two
  // spaces give two dashes. Underscore, dot and plus are kept. The last pair shows that
  // lowercasing also covers a non-ASCII UTF-8 letter; its literal is split because a \x escape
  // swallows all following hex digits, and B and C are such digits.
  const Case cases[] = {
      {"  Gi1/0/1  ", "gi1-0-1"},
      {"Eth1:0\\1", "eth1-0-1"},
      {"a b  c", "a-b--c"},
      {"", ""},
      {"   ", ""},
      {"x_y.z+1", "x_y.z+1"},
      {"\xC3\x84"
       "BC",
       "\xC3\xA4"
       "bc"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.text);
    EXPECT_EQ(sanitizeID(tc.text), tc.want);
  }
}

TEST(HasID, NeedsASetAndANonEmptyID) {
  // Holds the empty string on purpose: a false answer for an empty ID then proves that hasID
  // rejects it, rather than just failing to find it. Matching is exact, so differing case counts
  // as absent.
  const IDSet withEmpty = {"", "gi1-0-1"};
  struct Case {
    const char* label;
    const IDSet* set;
    const char* id;
    bool want;
  };
  const Case cases[] = {
      {"no set", nullptr, "gi1-0-1", false},          {"empty id", &withEmpty, "", false},
      {"present", &withEmpty, "gi1-0-1", true},       {"absent", &withEmpty, "gi1-0-2", false},
      {"case differs", &withEmpty, "GI1-0-1", false},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.label);
    EXPECT_EQ(hasID(tc.set, tc.id), tc.want);
  }
}

// Covers both search strategies of findNextID, each at its last usable candidate and one past it.
// An empty result means that no free ID was found.
TEST(FindNextID, TriesNumbersOrSuffixesUntilFree) {
  struct Case {
    const char* label;
    const char* format;
    const char* prefix;
    int n;
    IDSet existing;
    IDSet generated;
    // Passes null for both sets, which must behave as if nothing were taken.
    bool noSets;
    std::string want;
  };
  // With {n} in the format the search starts at n itself and tries a thousand numbers: from 3 that
  // is 3 to 1002, so IDs taken up to 1001 still leave one. Without {n} it appends -1 to -999 to
  // the base and does not offer the bare base, even when that is free, as the "last suffix" case
  // shows. An empty format builds gi1-0-3 but contains no {n}, so it goes by suffix and gives
  // gi1-0-3-1.
  const std::vector<Case> cases = {
      {"next number", "{prefix}{n}", "Gi1/0/", 3, {"gi1-0-3"}, {}, false, "gi1-0-4"},
      {"generated counts too",
       "{prefix}{n}",
       "Gi1/0/",
       3,
       {"gi1-0-3"},
       {"gi1-0-4"},
       false,
       "gi1-0-5"},
      {"n itself when free", "{prefix}{n}", "Gi1/0/", 3, {}, {}, false, "gi1-0-3"},
      {"no sets means nothing is taken", "{prefix}{n}", "Gi1/0/", 3, {}, {}, true, "gi1-0-3"},
      {"last of the thousand numbers",
       "{prefix}{n}",
       "Gi1/0/",
       3,
       numbered("gi1-0-", 3, 1001),
       {},
       false,
       "gi1-0-1002"},
      {"all thousand numbers taken",
       "{prefix}{n}",
       "Gi1/0/",
       3,
       numbered("gi1-0-", 3, 1002),
       {},
       false,
       ""},
      {"suffix without {n}", "{prefix}", "Gi1/0/", 3, {"gi1-0-"}, {}, false, "gi1-0--1"},
      {"suffix skips taken ones",
       "{prefix}",
       "Gi1/0/",
       3,
       {"gi1-0-", "gi1-0--1"},
       {"gi1-0--2"},
       false,
       "gi1-0--3"},
      {"empty format takes the suffix path", "", "Gi1/0/", 3, {"gi1-0-3"}, {}, false, "gi1-0-3-1"},
      {"last suffix", "{prefix}", "P", 1, numbered("p-", 1, 998), {}, false, "p-999"},
      {"all suffixes taken", "{prefix}", "P", 1, numbered("p-", 1, 999), {}, false, ""},
      {"empty base", "{prefix}", "", 1, {}, {}, false, ""},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.label);
    // Builds the name as prefix plus number, the same form that the generated ports carry.
    const std::string name = std::string(tc.prefix) + std::to_string(tc.n);
    const IDSet* existing = tc.noSets ? nullptr : &tc.existing;
    const IDSet* generated = tc.noSets ? nullptr : &tc.generated;
    EXPECT_EQ(findNextID(tc.format, tc.prefix, name, tc.n, existing, generated), tc.want);
  }
}

// The dialog over a stand-in for the editor's table.
struct DialogFixture {
  // The dialog's callbacks capture this and read these vectors live, so a test can change the
  // table while the dialog is open. A fixture must stay where it was built, since a moved one
  // would leave the callbacks pointing at the old object.
  std::vector<templates::Port> table;
  std::vector<templates::Port> added;
  // Declared last so that it is destroyed first, while the vectors its callbacks refer to still
  // exist.
  std::unique_ptr<BulkPortDialog> dialog;

  explicit DialogFixture(std::vector<std::string> tableIDs = {}) {
    // The table has to be filled before the dialog is created, because the constructor receives
    // the row count and the preview is already there once it returns.
    for (const auto& id : tableIDs) {
      templates::Port p;
      p.ID = id;
      table.push_back(p);
    }
    dialog = std::make_unique<BulkPortDialog>(
        nullptr, int(table.size()),
        [this] {
          IDSet ids;
          for (const auto& p : table) {
            // IDs are trimmed and blank ones left out, so a row holding " gi1-0-1 " still blocks
            // gi1-0-1.
            const std::string id = QString::fromStdString(p.ID).trimmed().toStdString();
            if (!id.empty()) ids.insert(id);
          }
          return ids;
        },
        [this](const templates::Port& p) { added.push_back(p); });
  }

  // Reads the preview as the user sees it, top to bottom, with the filter applied.
  Strings lines() const {
    Strings out;
    for (int i = 0; i < dialog->PreviewList->count(); ++i) {
      out.push_back(dialog->PreviewList->item(i)->text().toStdString());
    }
    return out;
  }
  std::string label() const { return dialog->PreviewLabel->text().toStdString(); }
};

// An em dash with two spaces on each side. Since toStdString returns UTF-8, the comparison relies
// on the compiler encoding this literal as UTF-8 too.
const std::string kDash = "  \u2014  ";

std::string line(const std::string& id, const std::string& name) { return id + kDash + name; }
// entry is the ID of the skipped port, or its name when the ID is empty, as in the skipped list of
// bulkResult.
std::string skipped(const std::string& entry) { return entry + kDash + "skipped"; }

// A row without a label yields an empty string, which the form test expects for the second
// collision checkbox. A label slot holding some other widget yields a marker that matches no
// expected text.
std::string formLabel(QFormLayout* form, int row) {
  QLayoutItem* item = form->itemAt(row, QFormLayout::LabelRole);
  if (item == nullptr || item->widget() == nullptr) return "";
  auto* label = qobject_cast<QLabel*>(item->widget());
  return label ? label->text().toStdString() : "<not a label>";
}

QWidget* formField(QFormLayout* form, int row) {
  QLayoutItem* item = form->itemAt(row, QFormLayout::FieldRole);
  return item ? item->widget() : nullptr;
}

Strings comboEntries(const QComboBox* combo) {
  Strings out;
  for (int i = 0; i < combo->count(); ++i) out.push_back(combo->itemText(i).toStdString());
  return out;
}

TEST(BulkPortDialog, FormRowsWithDefaultsAndRanges) {
  DialogFixture f;
  BulkPortDialog& d = *f.dialog;
  EXPECT_EQ(d.windowTitle().toStdString(), "Bulk Add Ports");

  struct Row {
    const char* label;
    QWidget* field;
  };
  // Lists the rows from top to bottom. Fields are compared by pointer, so a correct label next to
  // the wrong widget also fails. The row with no label continues "Collision Policy" above it.
  const std::vector<Row> rows = {
      {"Count", d.CountSpin},
      {"Name Prefix", d.PrefixEdit},
      {"ID Format", d.IDFormatEdit},
      {"Start Number", d.StartNumberSpin},
      {"Kind", d.KindCombo},
      {"Side", d.SideCombo},
      {"Order Start", d.OrderStartSpin},
      {"Order Step", d.OrderStepSpin},
      {"Speed", d.SpeedEdit},
      {"Combo Group", d.ComboGroupEdit},
      {"Collision Policy", d.SkipExistingBox},
      {"", d.AutoRenumberBox},
      {"PoE", d.PoEBox},
      {"Notes", d.NotesEdit},
      {"Optional", d.OptionalBox},
  };
  // Rows are matched by index, so with a different count the comparisons below would report
  // misleading mismatches.
  ASSERT_EQ(d.Form->rowCount(), int(rows.size()));
  for (int i = 0; i < int(rows.size()); ++i) {
    SCOPED_TRACE(rows[i].label);
    EXPECT_EQ(formLabel(d.Form, i), rows[i].label);
    EXPECT_EQ(formField(d.Form, i), rows[i].field);
  }

  struct Spin {
    const char* label;
    QSpinBox* spin;
    int min, max, value;
  };
  for (const Spin& s :
       {Spin{"Count", d.CountSpin, 1, 128, 8}, Spin{"Start Number", d.StartNumberSpin, 1, 1024, 1},
        Spin{"Order Start", d.OrderStartSpin, 1, 1024, 1},
        Spin{"Order Step", d.OrderStepSpin, 1, 16, 1}}) {
    SCOPED_TRACE(s.label);
    EXPECT_EQ(s.spin->minimum(), s.min);
    EXPECT_EQ(s.spin->maximum(), s.max);
    EXPECT_EQ(s.spin->value(), s.value);
  }

  struct Edit {
    QLineEdit* edit;
    const char* text;
  };
  for (const Edit& e : {Edit{d.PrefixEdit, "Gi1/0/"}, Edit{d.IDFormatEdit, "{prefix}{n}"},
                        Edit{d.SpeedEdit, ""}, Edit{d.ComboGroupEdit, ""}, Edit{d.NotesEdit, ""}}) {
    EXPECT_EQ(e.edit->text().toStdString(), e.text);
  }

  struct Box {
    QCheckBox* box;
    const char* text;
    bool checked;
  };
  for (const Box& b :
       {Box{d.SkipExistingBox, "Skip existing IDs", true},
        Box{d.AutoRenumberBox, "Auto-renumber on collision", false},
        Box{d.PoEBox, "Enable PoE", false}, Box{d.OptionalBox, "Optional Port", false}}) {
    SCOPED_TRACE(b.text);
    EXPECT_EQ(b.box->text().toStdString(), b.text);
    EXPECT_EQ(b.box->isChecked(), b.checked);
  }

  EXPECT_EQ(comboEntries(d.KindCombo), (Strings{"RJ45", "SFP", "SFP+", "QSFP", "console", "mgmt",
                                                "serial", "PSU", "port-channel", "other"}));
  EXPECT_EQ(d.KindCombo->currentText().toStdString(), "RJ45");
  EXPECT_EQ(comboEntries(d.SideCombo), (Strings{"top", "bottom", "left", "right"}));
  EXPECT_EQ(d.SideCombo->currentText().toStdString(), "bottom");
  EXPECT_FALSE(d.KindCombo->isEditable());
  EXPECT_FALSE(d.SideCombo->isEditable());

  EXPECT_EQ(comboEntries(d.FilterCombo),
            (Strings{"Show All", "Show Added Only", "Show Skipped Only"}));
  EXPECT_EQ(d.FilterCombo->currentIndex(), 0);
  Strings filterData;
  // Each filter entry carries a short key as item data next to its visible text; both lists must
  // keep the same order.
  for (int i = 0; i < d.FilterCombo->count(); ++i) {
    filterData.push_back(d.FilterCombo->itemData(i).toString().toStdString());
  }
  EXPECT_EQ(filterData, (Strings{"all", "added", "skipped"}));
  EXPECT_GE(d.PreviewList->minimumHeight(), 140);
  // QLabel by default guesses whether its text is rich text; plain text turns that guess off.
  EXPECT_EQ(d.PreviewLabel->textFormat(), Qt::PlainText);
}

TEST(BulkPortDialog, OrderStartFollowsTheTable) {
  struct Case {
    int rows;
    int want;
  };
  // The start value is the row count plus one, so new ports sort after the existing rows. It is
  // capped by the spin box maximum: 2000 rows give 1024, not 2001.
  for (const Case& tc : {Case{0, 1}, Case{1, 2}, Case{24, 25}, Case{2000, 1024}}) {
    SCOPED_TRACE(tc.rows);
    // No button is pressed here, so there is no need for a callback that receives ports.
    BulkPortDialog d(
        nullptr, tc.rows, [] { return IDSet{}; }, nullptr);
    EXPECT_EQ(d.OrderStartSpin->value(), tc.want);
  }
}

TEST(BulkPortDialog, PreviewOfTheDefaultsOnAnEmptyTable) {
  DialogFixture f;
  EXPECT_EQ(f.label(), "Preview: 8 ports (skipped 0)");
  Strings want;
  for (int n = 1; n <= 8; ++n) {
    want.push_back(line("gi1-0-" + std::to_string(n), "Gi1/0/" + std::to_string(n)));
  }
  EXPECT_EQ(f.lines(), want);
  // Building the preview must not hand any port to the editor; that waits for OK.
  EXPECT_TRUE(f.added.empty());
}

TEST(BulkPortDialog, PreviewFilterWithATakenID) {
  DialogFixture f({"gi1-0-3"});
  const Strings addedLines = {line("gi1-0-1", "Gi1/0/1"), line("gi1-0-2", "Gi1/0/2"),
                              line("gi1-0-4", "Gi1/0/4"), line("gi1-0-5", "Gi1/0/5"),
                              line("gi1-0-6", "Gi1/0/6"), line("gi1-0-7", "Gi1/0/7"),
                              line("gi1-0-8", "Gi1/0/8")};
  Strings all = addedLines;
  // Skipped entries come after all the added ones, not at their place in the number sequence.
  all.push_back(skipped("gi1-0-3"));
  struct Case {
    int filter;
    Strings want;
  };
  // Back to "Show All" last, so the filter is seen to rebuild the list both ways.
  for (const Case& tc :
       {Case{0, all}, Case{1, addedLines}, Case{2, {skipped("gi1-0-3")}}, Case{0, all}}) {
    SCOPED_TRACE(tc.filter);
    f.dialog->FilterCombo->setCurrentIndex(tc.filter);
    EXPECT_EQ(f.lines(), tc.want);
    // The filter changes just the list. The label keeps the counts for the full result, even when
    // a single line is shown.
    EXPECT_EQ(f.label(), "Preview: 7 ports (skipped 1)");
  }
  // One row in the table moves the order start from 1 to 2.
  EXPECT_EQ(f.dialog->OrderStartSpin->value(), 2);
  EXPECT_TRUE(f.added.empty());
}

TEST(BulkPortDialog, PreviewFollowsEveryInput) {
  struct Case {
    const char* label;
    std::function<void(BulkPortDialog&)> change;
    Strings wantLines;
    const char* wantLabel;
  };
  // Each case changes the inputs and expects the preview to follow without any further call.
  // gi1-0-3 is taken in all of them, but it matters just where the numbering reaches 3.
  const std::vector<Case> cases = {
      {"count",
       [](BulkPortDialog& d) { d.CountSpin->setValue(2); },
       {line("gi1-0-1", "Gi1/0/1"), line("gi1-0-2", "Gi1/0/2")},
       "Preview: 2 ports (skipped 0)"},
      {"prefix typed",
       [](BulkPortDialog& d) {
         d.CountSpin->setValue(2);
         d.PrefixEdit->clear();
         // Sends real key events, so the preview is refreshed by typing. The outer spaces must be
         // gone from both ID and name.
         QTest::keyClicks(d.PrefixEdit, "  Te1:0\\X ");
       },
       {line("te1-0-x1", "Te1:0\\X1"), line("te1-0-x2", "Te1:0\\X2")},
       "Preview: 2 ports (skipped 0)"},
      {"id format typed",
       [](BulkPortDialog& d) {
         d.CountSpin->setValue(2);
         d.IDFormatEdit->clear();
         QTest::keyClicks(d.IDFormatEdit, "port{n}");
       },
       {line("port1", "Gi1/0/1"), line("port2", "Gi1/0/2")},
       "Preview: 2 ports (skipped 0)"},
      {"start number",
       [](BulkPortDialog& d) {
         d.CountSpin->setValue(1);
         d.StartNumberSpin->setValue(48);
       },
       {line("gi1-0-48", "Gi1/0/48")},
       "Preview: 1 ports (skipped 0)"},
      {"auto-renumber",
       [](BulkPortDialog& d) {
         d.CountSpin->setValue(4);
         // The third port moves to gi1-0-4 and pushes the fourth to gi1-0-5, so four ports remain
         // and none is skipped.
         d.AutoRenumberBox->setChecked(true);
       },
       {line("gi1-0-1", "Gi1/0/1"), line("gi1-0-2", "Gi1/0/2"), line("gi1-0-4", "Gi1/0/3"),
        line("gi1-0-5", "Gi1/0/4")},
       "Preview: 4 ports (skipped 0)"},
      {"both boxes unchecked",
       [](BulkPortDialog& d) {
         d.CountSpin->setValue(4);
         // Auto-renumber is off by default, so this leaves both boxes unchecked, and the taken ID
         // must still be skipped.
         d.SkipExistingBox->setChecked(false);
       },
       {line("gi1-0-1", "Gi1/0/1"), line("gi1-0-2", "Gi1/0/2"), line("gi1-0-4", "Gi1/0/4"),
        skipped("gi1-0-3")},
       "Preview: 3 ports (skipped 1)"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.label);
    DialogFixture f({"gi1-0-3"});
    f.dialog->CountSpin->setValue(5);  // A change the case's own must overwrite.
    tc.change(*f.dialog);
    EXPECT_EQ(f.lines(), tc.wantLines);
    EXPECT_EQ(f.label(), tc.wantLabel);
  }
}

TEST(BulkPortDialog, ConfigFromInputsIsTrimmed) {
  DialogFixture f;
  BulkPortDialog& d = *f.dialog;
  d.CountSpin->setValue(3);
  d.StartNumberSpin->setValue(5);
  d.OrderStartSpin->setValue(10);
  d.OrderStepSpin->setValue(2);
  // The text inputs are given outer spaces here so that the comparisons below prove the trimming.
  d.PrefixEdit->setText("  Eth1/ ");
  d.IDFormatEdit->setText(" {name} ");
  d.KindCombo->setCurrentText("SFP+");
  d.SideCombo->setCurrentText("right");
  d.SpeedEdit->setText(" 10G ");
  d.ComboGroupEdit->setText(" g1 ");
  d.NotesEdit->setText(" front ");
  d.PoEBox->setChecked(true);
  d.OptionalBox->setChecked(true);
  // Reverses both policy defaults, so a config that ignored the boxes would fail below.
  d.SkipExistingBox->setChecked(false);
  d.AutoRenumberBox->setChecked(true);
  const bulkConfig c = d.bulkConfigFromInputs();
  EXPECT_EQ(c.Count, 3);
  EXPECT_EQ(c.StartNumber, 5);
  EXPECT_EQ(c.OrderStart, 10);
  EXPECT_EQ(c.OrderStep, 2);
  EXPECT_EQ(c.Prefix, "Eth1/");
  EXPECT_EQ(c.IDFormat, "{name}");
  EXPECT_EQ(c.Kind, "SFP+");
  EXPECT_EQ(c.Side, "right");
  EXPECT_EQ(c.Speed, "10G");
  EXPECT_EQ(c.ComboGroup, "g1");
  EXPECT_EQ(c.Notes, "front");
  EXPECT_TRUE(c.PoE);
  EXPECT_TRUE(c.Optional);
  EXPECT_FALSE(c.SkipExisting);
  EXPECT_TRUE(c.AutoRenumber);

  d.AutoRenumberBox->setChecked(false);
  // With both boxes off the dialog reports SkipExisting as true although its box is unchecked,
  // which matches how buildBulkPorts treats that combination.
  EXPECT_TRUE(d.bulkConfigFromInputs().SkipExisting);
}

TEST(BulkPortDialog, OkAddsThePortsAgainstTheTableAtThatMoment) {
  DialogFixture f({"gi1-0-3"});
  BulkPortDialog& d = *f.dialog;
  d.CountSpin->setValue(4);
  d.KindCombo->setCurrentText("SFP");
  d.PoEBox->setChecked(true);
  EXPECT_EQ(f.label(), "Preview: 3 ports (skipped 1)");
  // The table changes behind the open dialog; OK must not use the last preview.
  templates::Port taken;
  // Taken with outer spaces, which the fixture's callback trims before the lookup, so this row now
  // blocks the first port.
  taken.ID = " gi1-0-1 ";
  f.table.push_back(taken);
  // click() runs the accept handler before it returns, so the result code and the added ports can
  // be checked right away.
  d.Buttons->button(QDialogButtonBox::Ok)->click();
  EXPECT_EQ(d.result(), QDialog::Accepted);
  // Of the numbers 1 to 4, 1 and 3 are now taken, which leaves two ports. The assert guards the
  // indexing below.
  ASSERT_EQ(f.added.size(), 2u);
  EXPECT_EQ(f.added[0].ID, "gi1-0-2");
  EXPECT_EQ(f.added[0].Name, "Gi1/0/2");
  // The order start stays at 2, set when the dialog opened on one row; the row added later does
  // not move it. The second port gets 2 + 1 = 3 and the fourth 2 + 3 = 5, with the skipped ones
  // using up 2 and 4.
  EXPECT_EQ(f.added[0].Order, 3);
  EXPECT_EQ(f.added[1].ID, "gi1-0-4");
  EXPECT_EQ(f.added[1].Name, "Gi1/0/4");
  EXPECT_EQ(f.added[1].Order, 5);
  for (const auto& p : f.added) {
    EXPECT_EQ(p.Kind, "SFP");
    EXPECT_EQ(p.Side, "bottom");
    EXPECT_TRUE(p.PoE);
  }
}

TEST(BulkPortDialog, CancelAddsNothing) {
  DialogFixture f;
  // The preview holds eight ports at this point, and none of them may reach the callback.
  f.dialog->Buttons->button(QDialogButtonBox::Cancel)->click();
  EXPECT_EQ(f.dialog->result(), QDialog::Rejected);
  EXPECT_TRUE(f.added.empty());
}

TEST(BulkPortDialog, RunBulkAddPortsReturnsTheResultCode) {
  struct Case {
    QDialogButtonBox::StandardButton button;
    int wantCode;
    size_t wantAdded;
  };
  for (const Case& tc : {Case{QDialogButtonBox::Ok, QDialog::Accepted, 8},
                         Case{QDialogButtonBox::Cancel, QDialog::Rejected, 0}}) {
    SCOPED_TRACE(tc.wantCode);
    std::vector<templates::Port> added;
    bool pressed = false;
    // Queued so that it runs inside the modal loop that exec started.
    QTimer::singleShot(0, [&] {
      // RunBulkAddPorts does not hand out its dialog, so it has to be found among the
      // application's top-level windows.
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* d = dynamic_cast<BulkPortDialog*>(w);
        if (d == nullptr) continue;
        // Read before the click, because the click closes the dialog and it would no longer be
        // visible.
        pressed = d->isVisible() && d->isModal();
        d->Buttons->button(tc.button)->click();
      }
    });
    // Blocks until the queued click ends the modal loop, so the locals captured by reference are
    // still alive when the lambda runs.
    const int code = RunBulkAddPorts(
        nullptr, 0, [] { return IDSet{}; }, [&](const templates::Port& p) { added.push_back(p); });
    // Shows that the dialog was really open and modal when its button was pressed.
    EXPECT_TRUE(pressed);
    EXPECT_EQ(code, tc.wantCode);
    EXPECT_EQ(added.size(), tc.wantAdded);
  }
}

}  // namespace
}  // namespace ws::ui
