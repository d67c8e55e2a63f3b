#pragma once

// The template editor's tests: template records, a template store in memory, access to the port
// table, and the fixture that opens the editor on that store.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QTest>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "edit/editor.h"
#include "templates/store.h"
#include "templates/template.h"
#include "ui/template_editor.h"

namespace ws::ui::editor_test {

using Strings = std::vector<std::string>;

// Appending: GCC 12 in Release warns falsely about a text put in front of a temporary string.
inline std::string cat(std::string_view a, std::string_view b) {
  std::string out(a);
  out += b;
  return out;
}

// --- records --------------------------------------------------------------------------------

inline templates::Port tport(const std::string& id, const std::string& name,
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
inline std::vector<templates::Port> numberedPorts(int count, const std::string& idPrefix = "p",
                                                  const std::string& namePrefix = "P") {
  std::vector<templates::Port> ports;
  for (int i = 1; i <= count; ++i) {
    ports.push_back(tport(cat(idPrefix, std::to_string(i)), cat(namePrefix, std::to_string(i)),
                          "RJ45", "bottom", i));
  }
  return ports;
}

inline templates::Template makeTemplate(const std::string& id, const std::string& vendor,
                                        const std::string& model,
                                        std::vector<templates::Port> ports) {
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

inline std::string text(const QTableWidget* table, int row, int column) {
  const QTableWidgetItem* item = table->item(row, column);
  return item ? item->text().toStdString() : "<none>";
}

inline QComboBox* combo(const QTableWidget* table, int row, int column) {
  return qobject_cast<QComboBox*>(table->cellWidget(row, column));
}

inline Strings column(const QTableWidget* table, int col) {
  Strings out;
  for (int row = 0; row < table->rowCount(); ++row) out.push_back(text(table, row, col));
  return out;
}

inline std::string comboShown(const QTableWidget* table, int row, int col) {
  const QComboBox* c = combo(table, row, col);
  return c ? c->currentText().toStdString() : "<none>";
}

inline Strings comboColumn(const QTableWidget* table, int col) {
  Strings out;
  for (int row = 0; row < table->rowCount(); ++row) out.push_back(comboShown(table, row, col));
  return out;
}

inline Strings comboEntries(const QComboBox* c) {
  Strings out;
  for (int i = 0; i < c->count(); ++i) out.push_back(c->itemText(i).toStdString());
  return out;
}

inline void setText(QTableWidget* table, int row, int col, const std::string& value) {
  table->item(row, col)->setText(QString::fromStdString(value));
}

inline Strings ids(const std::vector<templates::Port>& ports) {
  Strings out;
  for (const auto& p : ports) out.push_back(p.ID);
  return out;
}

inline Strings keys(const Maybe<RecordMap<ws::Port>>& ports) {
  Strings out;
  if (ports)
    for (const auto& [id, p] : *ports) out.push_back(id);
  return out;
}

inline void clickHeader(QTableWidget* table, int col) {
  QHeaderView* header = table->horizontalHeader();
  const QPoint at(header->sectionViewportPosition(col) + header->sectionSize(col) / 2,
                  header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

inline const Strings kKinds = {"RJ45", "SFP",    "SFP+", "QSFP",         "console",
                               "mgmt", "serial", "PSU",  "port-channel", "other"};
inline const Strings kSides = {"top", "bottom", "left", "right"};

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
    // The dialog hands its change over; the editor stores it, as the window's does.
    editor = diagram ? std::make_unique<edit::Editor>(diagram) : nullptr;
    auto built = NewTemplateEditorDialog(store, nullptr, std::move(diagram), [this] { ++applied; });
    EXPECT_TRUE(built) << (built ? "" : built.error().text());
    if (!built) return nullptr;
    auto d = std::move(*built);
    d->Warn = [this](QWidget*, const QString& title, const QString& message) {
      warnings.push_back(cat(cat(title.toStdString(), ": "), message.toStdString()));
    };
    d->OnChanged = [this](const edit::Revisions& devices) {
      ++changed;
      if (editor) editor->Revise("Apply Template", devices);
    };
    return d;
  }

  std::shared_ptr<FakeStore> store;
  std::unique_ptr<edit::Editor> editor;
  Strings warnings;
  int applied = 0;
  int changed = 0;
};

}  // namespace ws::ui::editor_test
