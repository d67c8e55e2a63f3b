/*
 * Generates a numbered run of switch-style ports from a handful of settings and shows them in a
 * dialog before they are handed to the table editor. The free functions do the work without
 * touching a widget: they format and clean an ID, test it against the table and the ports made so
 * far, and then skip or renumber on a collision. The dialog gathers its fields into a config, runs
 * that generator after each change to fill the preview, and runs it again on OK. Both runs ask the
 * caller's callback for the current table IDs, so no result is kept between them.
 */
#include "ui/bulk_port_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>
#include <utility>

namespace ws::ui {

namespace {

// Both the initial text of the format field and the fallback for a blank format.
const char* const kDefaultIDFormat = "{prefix}{n}";

// The length is passed along because a string_view need not end in a null character.
QString toQ(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Trimming goes through Qt so that the same white space counts here as in the line edits.
std::string trimmed(std::string_view s) { return toQ(s).trimmed().toStdString(); }

std::string fieldText(const QLineEdit* edit) { return edit->text().trimmed().toStdString(); }

std::string comboText(const QComboBox* combo) {
  return combo->currentText().trimmed().toStdString();
}

// Each occurrence is replaced once; text put in is never searched again.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  // `from` must not be empty, since an empty match would never move `start` forward. The result is
  // built in a separate string, so callers may pass a view of the very string they assign the
  // result to.
  std::string out;
  size_t start = 0;
  for (size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, start)) {
    out.append(text.substr(start, at - start));
    out.append(to);
    start = at + from.size();
  }
  out.append(text.substr(start));
  return out;
}

// The range is set first because setValue clamps to the current one, which is 0 to 99 in a new
// spin box. The widget has no parent here; it gets one when it is added to the form.
QSpinBox* newSpin(int min, int max, int value) {
  auto* spin = new QSpinBox;
  spin->setRange(min, max);
  spin->setValue(value);
  return spin;
}

QLineEdit* newEdit(const QString& text) { return new QLineEdit(text); }

QString previewLine(const std::string& id, const std::string& name) {
  return toQ(id) + QStringLiteral("  ") + QChar(0x2014) + QStringLiteral("  ") + toQ(name);
}

QString skippedLine(const std::string& entry) {
  return toQ(entry) + QStringLiteral("  ") + QChar(0x2014) + QStringLiteral("  skipped");
}

}  // namespace

// A null set counts as empty, and an empty ID is never reported as taken, so callers have to test
// for an empty ID themselves.
bool hasID(const IDSet* set, std::string_view id) {
  return set != nullptr && !id.empty() && set->find(std::string(id)) != set->end();
}

// Trimming comes first so that outer spaces vanish instead of turning into dashes: " Gi1/0/1 "
// becomes "gi1-0-1".
std::string sanitizeID(std::string_view text) {
  std::string id = trimmed(text);
  id = replaceAll(std::move(id), " ", "-");
  id = replaceAll(std::move(id), "/", "-");
  id = replaceAll(std::move(id), "\\", "-");
  id = replaceAll(std::move(id), ":", "-");
  return toQ(id).toLower().toStdString();
}

std::string buildID(std::string_view format, std::string_view prefix, std::string_view name,
                    int n) {
  // Only the blank test uses the trimmed format; outer spaces in the format itself are dropped by
  // sanitizeID at the end.
  std::string id = trimmed(format).empty() ? std::string(kDefaultIDFormat) : std::string(format);
  // With prefix "Gi1/0/" and n = 3, "{prefix}{n}" becomes "{prefix}3", then "Gi1/0/3", and is
  // returned as "gi1-0-3". The prefix goes in last, so a placeholder typed inside it is not
  // expanded on its own pass.
  id = replaceAll(std::move(id), "{n}", std::to_string(n));
  id = replaceAll(std::move(id), "{name}", name);
  id = replaceAll(std::move(id), "{prefix}", prefix);
  return sanitizeID(id);
}

std::string findNextID(std::string_view format, std::string_view prefix, std::string_view name,
                       int n, const IDSet* existing, const IDSet* generated) {
  auto taken = [&](const std::string& id) { return hasID(existing, id) || hasID(generated, id); };
  // Without a number in the format every port would get the same ID, so suffixes tell them
  // apart instead.
  if (format.find("{n}") == std::string_view::npos) {
    // The format "{name}" with the name "Gi1/0/1" gives the base "gi1-0-1", and the candidates run
    // from "gi1-0-1-1" to "gi1-0-1-999".
    const std::string base = buildID(format, prefix, name, n);
    if (base.empty()) return {};
    for (int k = 1; k <= 999; ++k) {
      std::string candidate = base + "-" + std::to_string(k);
      if (!taken(candidate)) return candidate;
    }
    return {};
  }
  // Tries up to 1000 numbers, beginning with `n` itself, which a caller coming from a collision
  // finds taken again. Only "{n}" moves on; `name` keeps its original number.
  for (int m = n; m <= n + 999; ++m) {
    std::string candidate = buildID(format, prefix, name, m);
    if (!taken(candidate)) return candidate;
  }
  return {};
}

bulkResult buildBulkPorts(const bulkConfig& c, const IDSet& existing) {
  bulkResult result;
  IDSet generated;
  auto skip = [&](const std::string& entry) {
    result.Skipped.push_back(entry);
    ++result.SkippedCount;
  };
  for (int i = 0; i < c.Count; ++i) {
    const int n = c.StartNumber + i;
    const std::string name = c.Prefix + std::to_string(n);
    std::string id = buildID(c.IDFormat, c.Prefix, name, n);
    // Happens, for example, with the format "{prefix}" and a blank prefix. It must be tested
    // before the collision check, which treats an empty ID as free.
    if (id.empty()) {
      skip(name);
      continue;
    }
    // Letting a collision through would hand the editor a duplicate it then refuses, so
    // with neither policy chosen the port is skipped.
    if (hasID(&existing, id) || hasID(&generated, id)) {
      if (!c.AutoRenumber) {
        skip(id);
        continue;
      }
      // If "gi1-0-1" is in the table, port 1 takes "gi1-0-2"; port 2 then collides with that and
      // takes "gi1-0-3". The names stay "Gi1/0/1" and "Gi1/0/2".
      id = findNextID(c.IDFormat, c.Prefix, name, n, &existing, &generated);
      if (id.empty()) {
        skip(name);
        continue;
      }
    }
    // Recorded at once, so that later ports in the same run see this ID as taken.
    generated.insert(id);
    templates::Port port;
    port.ID = id;
    port.Name = name;
    port.Kind = c.Kind;
    port.ComboGroup = c.ComboGroup;
    port.Side = c.Side;
    port.Speed = c.Speed;
    port.Notes = c.Notes;
    // The order follows the loop index, so skipped ports leave their gap in the sequence.
    port.Order = int64_t(c.OrderStart) + int64_t(c.OrderStep) * i;
    port.PoE = c.PoE;
    port.Optional = c.Optional;
    result.Ports.push_back(std::move(port));
  }
  return result;
}

BulkPortDialog::BulkPortDialog(QWidget* parent, int tableRowCount, std::function<IDSet()> tableIDs,
                               std::function<void(const templates::Port&)> addPortRow)
    : QDialog(parent), TableIDs(std::move(tableIDs)), AddPortRow(std::move(addPortRow)) {
  setWindowTitle(QStringLiteral("Bulk Add Ports"));
  auto* layout = new QVBoxLayout(this);

  Form = new QFormLayout;
  layout->addLayout(Form);
  buildForm();
  // A table of 24 rows gives 25. The spin box clamps the value to its upper limit of 1024.
  OrderStartSpin->setValue(tableRowCount + 1);

  FilterCombo = new QComboBox;
  FilterCombo->addItem(QStringLiteral("Show All"), QStringLiteral("all"));
  FilterCombo->addItem(QStringLiteral("Show Added Only"), QStringLiteral("added"));
  FilterCombo->addItem(QStringLiteral("Show Skipped Only"), QStringLiteral("skipped"));
  layout->addWidget(FilterCombo);

  PreviewLabel = new QLabel(QStringLiteral("Preview: 0 ports"));
  PreviewLabel->setTextFormat(Qt::PlainText);
  layout->addWidget(PreviewLabel);

  PreviewList = new QListWidget;
  PreviewList->setMinimumHeight(140);
  layout->addWidget(PreviewList);

  Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  layout->addWidget(Buttons);
  connections_.push_back(connect(Buttons, &QDialogButtonBox::accepted, this, [this] { commit(); }));
  connections_.push_back(connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject));

  // Connected only now: a refresh reads the filter, list and label, so a signal from the setup
  // above would have reached widgets not yet created. The first preview is therefore requested by
  // hand.
  connectPreview();
  refreshPreview();
}

BulkPortDialog::~BulkPortDialog() {
  for (const auto& connection : connections_) disconnect(connection);
}

void BulkPortDialog::buildForm() {
  CountSpin = newSpin(1, 128, 8);
  PrefixEdit = newEdit(QStringLiteral("Gi1/0/"));
  IDFormatEdit = newEdit(QString::fromLatin1(kDefaultIDFormat));
  StartNumberSpin = newSpin(1, 1024, 1);
  // The template editor's own combos, so generated rows show their kind and side unchanged
  // in its port table.
  KindCombo = newKindCombo(QString::fromLatin1(kDefaultPortKind));
  SideCombo = newSideCombo(QString::fromLatin1(kDefaultPortSide));
  OrderStartSpin = newSpin(1, 1024, 1);
  OrderStepSpin = newSpin(1, 16, 1);
  SpeedEdit = newEdit({});
  ComboGroupEdit = newEdit({});
  SkipExistingBox = new QCheckBox(QStringLiteral("Skip existing IDs"));
  SkipExistingBox->setChecked(true);
  AutoRenumberBox = new QCheckBox(QStringLiteral("Auto-renumber on collision"));
  PoEBox = new QCheckBox(QStringLiteral("Enable PoE"));
  NotesEdit = newEdit({});
  OptionalBox = new QCheckBox(QStringLiteral("Optional Port"));

  Form->addRow(QStringLiteral("Count"), CountSpin);
  Form->addRow(QStringLiteral("Name Prefix"), PrefixEdit);
  Form->addRow(QStringLiteral("ID Format"), IDFormatEdit);
  Form->addRow(QStringLiteral("Start Number"), StartNumberSpin);
  Form->addRow(QStringLiteral("Kind"), KindCombo);
  Form->addRow(QStringLiteral("Side"), SideCombo);
  Form->addRow(QStringLiteral("Order Start"), OrderStartSpin);
  Form->addRow(QStringLiteral("Order Step"), OrderStepSpin);
  Form->addRow(QStringLiteral("Speed"), SpeedEdit);
  Form->addRow(QStringLiteral("Combo Group"), ComboGroupEdit);
  Form->addRow(QStringLiteral("Collision Policy"), SkipExistingBox);
  Form->addRow(QString(), AutoRenumberBox);
  Form->addRow(QStringLiteral("PoE"), PoEBox);
  Form->addRow(QStringLiteral("Notes"), NotesEdit);
  Form->addRow(QStringLiteral("Optional"), OptionalBox);
}

// Connections whose handlers use this object belong in `connections_`, so that the destructor can
// cut them.
void BulkPortDialog::connectPreview() {
  auto preview = [this] { refreshPreview(); };
  for (QSpinBox* spin : {CountSpin, StartNumberSpin, OrderStartSpin, OrderStepSpin}) {
    connections_.push_back(connect(spin, &QSpinBox::valueChanged, this, preview));
  }
  for (QLineEdit* edit : {PrefixEdit, IDFormatEdit, SpeedEdit, ComboGroupEdit, NotesEdit}) {
    connections_.push_back(connect(edit, &QLineEdit::textChanged, this, preview));
  }
  for (QComboBox* combo : {KindCombo, SideCombo, FilterCombo}) {
    connections_.push_back(connect(combo, &QComboBox::currentIndexChanged, this, preview));
  }
  for (QCheckBox* box : {SkipExistingBox, AutoRenumberBox, PoEBox, OptionalBox}) {
    connections_.push_back(connect(box, &QCheckBox::stateChanged, this, preview));
  }
}

bulkConfig BulkPortDialog::bulkConfigFromInputs() const {
  bulkConfig c;
  c.Count = CountSpin->value();
  c.StartNumber = StartNumberSpin->value();
  c.OrderStart = OrderStartSpin->value();
  c.OrderStep = OrderStepSpin->value();
  c.Prefix = fieldText(PrefixEdit);
  c.IDFormat = fieldText(IDFormatEdit);
  c.Kind = comboText(KindCombo);
  c.Side = comboText(SideCombo);
  c.Speed = fieldText(SpeedEdit);
  c.ComboGroup = fieldText(ComboGroupEdit);
  c.Notes = fieldText(NotesEdit);
  c.PoE = PoEBox->isChecked();
  c.Optional = OptionalBox->isChecked();
  c.AutoRenumber = AutoRenumberBox->isChecked();
  // With renumbering off a collision can only be skipped, so the flag is set even when its box is
  // cleared. The generator itself branches on `AutoRenumber` alone.
  c.SkipExisting = SkipExistingBox->isChecked() || !c.AutoRenumber;
  return c;
}

bulkResult BulkPortDialog::buildBulkPorts() const {
  // The qualified name is needed because this member hides the free function. Without a callback
  // the table counts as empty.
  return ws::ui::buildBulkPorts(bulkConfigFromInputs(), TableIDs ? TableIDs() : IDSet{});
}

void BulkPortDialog::refreshPreview() {
  const bulkResult result = buildBulkPorts();
  const QString filter = FilterCombo->currentData().toString();
  PreviewList->clear();
  // The filter compares the item's data, not its label. Under "all", the added ports come first
  // and the skipped ones after them, not in generation order.
  if (filter != QStringLiteral("skipped")) {
    for (const auto& port : result.Ports) PreviewList->addItem(previewLine(port.ID, port.Name));
  }
  if (filter != QStringLiteral("added")) {
    for (const auto& entry : result.Skipped) PreviewList->addItem(skippedLine(entry));
  }
  // The totals ignore the filter: 8 requested ports with 2 collisions read "Preview: 6 ports
  // (skipped 2)" in every view.
  PreviewLabel->setText(QStringLiteral("Preview: %1 ports (skipped %2)")
                            .arg(result.Ports.size())
                            .arg(result.SkippedCount));
}

// The table may have changed while the dialog was open, so the ports are built once more
// rather than taken from the last preview.
void BulkPortDialog::commit() {
  // The whole batch is built before the first row is handed over, so the new rows cannot collide
  // with their own batch.
  const bulkResult result = buildBulkPorts();
  if (AddPortRow) {
    for (const auto& port : result.Ports) AddPortRow(port);
  }
  accept();
}

int RunBulkAddPorts(QWidget* parent, int tableRowCount, std::function<IDSet()> tableIDs,
                    std::function<void(const templates::Port&)> addPortRow) {
  // The ports have already been handed over when exec returns, since the OK handler does that
  // before accepting; Cancel hands over none.
  BulkPortDialog dialog(parent, tableRowCount, std::move(tableIDs), std::move(addPortRow));
  return dialog.exec();
}

}  // namespace ws::ui
