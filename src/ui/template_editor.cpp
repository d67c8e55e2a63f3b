#include "ui/template_editor.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

#include "canvas/canvas.h"
#include "ui/prompts.h"
#include "ui/template_dock.h"
#include "ui/text_helpers.h"

namespace ws::ui {

namespace {

const char* const kTitle = "Template Editor";
constexpr int kMaxColumnWidth = 240;

QString toQ(const std::string& s) { return QString::fromStdString(s); }

std::string trimmed(const QString& s) { return s.trimmed().toStdString(); }

std::string rowMessage(int n, std::string_view what, std::string_view quoted = {}) {
  std::string message = "row ";
  message += std::to_string(n);
  message += ": ";
  message += what;
  message += quoted;
  return message;
}

// Sorting the order column by its text would put 10 before 2; numbers sort by value and come
// before cells that hold no number.
class OrderItem : public QTableWidgetItem {
 public:
  using QTableWidgetItem::QTableWidgetItem;

  bool operator<(const QTableWidgetItem& other) const override {
    const std::optional<int64_t> mine = parseSignedInt(trimmed(text()));
    const std::optional<int64_t> theirs = parseSignedInt(trimmed(other.text()));
    if (mine && theirs) return *mine < *theirs;
    if (mine || theirs) return mine.has_value();
    return QTableWidgetItem::operator<(other);
  }
};

// A stored kind or side outside the fixed list would otherwise be rewritten to the first entry
// by an OK that never touched the row (the built-in catalogue has "management" ports), so the
// row's combo carries the stored value as one more entry.
void keepUnlisted(QComboBox* combo, const QString& value) {
  if (value.isEmpty() || combo->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0)
    return;
  combo->addItem(value);
  combo->setCurrentIndex(combo->count() - 1);
}

bool samePort(const ws::Port& a, const ws::Port& b) {
  const auto fields = [](const ws::Port& p) {
    return std::tie(p.ID, p.TemplateID, p.Name, p.Kind, p.ComboGroup, p.Side, p.Order, p.Speed,
                    p.PoE, p.Role, p.VLANCapable, p.Notes, p.Disabled, p.ChannelMembers);
  };
  return fields(a) == fields(b);
}

bool samePorts(const Maybe<RecordMap<ws::Port>>& before, const RecordMap<ws::Port>& after) {
  if (!before || before->size() != after.size()) return false;
  for (const auto& [id, port] : *before) {
    const auto found = after.find(id);
    if (found == after.end()) return false;
    if (!port || !found->second) {
      if (port != found->second) return false;
      continue;
    }
    if (port != found->second && !samePort(*port, *found->second)) return false;
  }
  return true;
}

// The devices of the stack's members of that id.
std::vector<std::string> memberDevices(const ws::Diagram& diagram, const ws::StackEndpoint& end) {
  std::vector<std::string> devices;
  if (!diagram.Stacks) return devices;
  const auto stack = diagram.Stacks->find(end.StackID);
  if (stack == diagram.Stacks->end() || !stack->second || !stack->second->Members) return devices;
  for (const ws::StackMember& member : *stack->second->Members)
    if (member.ID == end.MemberID) devices.push_back(member.DeviceID);
  return devices;
}

// The port ids each device's links end on: on the device itself, or on a stack member standing
// on it, which shows the device's ports.
std::map<std::string, std::set<std::string>> linkedPorts(const ws::Diagram& diagram) {
  std::map<std::string, std::set<std::string>> linked;
  if (!diagram.Links) return linked;
  for (const auto& [id, link] : *diagram.Links) {
    if (!link) continue;
    for (const ws::PortRef* end : {&link->PortA, &link->PortB}) {
      if (!end->DeviceID.empty() && !end->PortID.empty()) linked[end->DeviceID].insert(end->PortID);
    }
    for (const std::optional<ws::StackEndpoint>* end : {&link->StackA, &link->StackB}) {
      if (!*end || (*end)->Abstract || (*end)->PortID.empty()) continue;
      for (const std::string& device : memberDevices(diagram, **end))
        linked[device].insert((*end)->PortID);
    }
  }
  return linked;
}

// Channel member entries naming a port the device no longer has would bundle nothing and
// silently rejoin the channel should a port of that id come back.
void dropMissingMembers(RecordMap<ws::Port>& ports) {
  for (auto& [id, port] : ports) {
    if (!port || port->ChannelMembers.empty()) continue;
    std::vector<std::string> kept;
    for (const std::string& member : port->ChannelMembers) {
      if (ports.contains(trimmed(toQ(member)))) kept.push_back(member);
    }
    if (kept.size() == port->ChannelMembers.size()) continue;
    // A copy: the old record may be compared against, and undo steps may still hold it.
    auto copy = std::make_shared<ws::Port>(*port);
    copy->ChannelMembers = std::move(kept);
    port = std::move(copy);
  }
}

// The editor's table has no columns for these; without carrying them over, every OK would
// strip them from the stored ports.
void carryHiddenFields(std::vector<templates::Port>& ports,
                       const Maybe<std::vector<templates::Port>>& stored) {
  if (!stored) return;
  std::map<std::string, const templates::Port*> byID;
  for (const templates::Port& p : *stored) byID.emplace(p.ID, &p);
  for (templates::Port& p : ports) {
    const auto found = byID.find(p.ID);
    if (found == byID.end()) continue;
    p.Role = found->second->Role;
    p.VLANCapable = found->second->VLANCapable;
  }
}

}  // namespace

// --- cells ---------------------------------------------------------------------------------

std::string cellText(const QTableWidgetItem* item) { return item ? trimmed(item->text()) : ""; }

bool cellCheck(const QTableWidgetItem* item) { return item && item->checkState() == Qt::Checked; }

QTableWidgetItem* makeCheckItem(bool flag) {
  auto* item = new QTableWidgetItem;
  item->setFlags(item->flags() | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
                 Qt::ItemIsEnabled);
  item->setCheckState(flag ? Qt::Checked : Qt::Unchecked);
  return item;
}

std::string comboText(const QWidget* cellWidget) {
  const auto* combo = qobject_cast<const QComboBox*>(cellWidget);
  return combo ? trimmed(combo->currentText()) : "";
}

// --- the diagram ---------------------------------------------------------------------------

RecordMap<ws::Port> rebuildDevicePorts(const ws::Device& device, const templates::Template& t,
                                       const std::set<std::string>& linked) {
  RecordMap<ws::Port> ports = templateToPorts(t);
  if (device.Ports) {
    for (const auto& [id, old] : *device.Ports) {
      if (!old) continue;
      const auto fresh = ports.find(id);
      if (fresh != ports.end()) {
        fresh->second->Disabled = old->Disabled;
        fresh->second->ChannelMembers = old->ChannelMembers;
        continue;
      }
      // Dropping a port a link ends on would leave the link pointing nowhere; the port stays
      // until nothing on the diagram uses it.
      const bool diagramOnly = old->TemplateID.empty() || !old->ChannelMembers.empty();
      if (diagramOnly || linked.contains(id)) ports[id] = old;
    }
  }
  dropMissingMembers(ports);
  return ports;
}

edit::Revisions applyTemplateToDiagram(const ws::Diagram& diagram, const templates::Template& t) {
  edit::Revisions changed;
  if (!diagram.Devices) return changed;
  const std::map<std::string, std::set<std::string>> linked = linkedPorts(diagram);
  const std::set<std::string> none;
  for (const auto& [id, device] : *diagram.Devices) {
    if (!device || device->TemplateID != t.ID) continue;
    const auto links = linked.find(device->ID);
    RecordMap<ws::Port> ports =
        rebuildDevicePorts(*device, t, links == linked.end() ? none : links->second);
    // An unchanged device keeps its records, so an OK without edits changes nothing.
    if (samePorts(device->Ports, ports)) continue;
    ws::Device after = *device;
    // A management port that is gone would name nothing on the device.
    const std::string& management = device->ManagementPortID;
    if (device->Ports && device->Ports->contains(management) && !ports.contains(management))
      after.ManagementPortID.clear();
    after.Ports = std::move(ports);
    edit::Revise(changed, device, std::move(after));
  }
  return changed;
}

// --- the dialog ----------------------------------------------------------------------------

std::optional<NewTemplateFields> AskNewTemplateWithDialog(QWidget* parent) {
  QDialog ask(parent);
  ask.setWindowTitle(QStringLiteral("New Template"));
  auto* form = new QFormLayout(&ask);
  auto* id = new QLineEdit;
  auto* vendor = new QLineEdit;
  auto* model = new QLineEdit;
  form->addRow(QStringLiteral("ID"), id);
  form->addRow(QStringLiteral("Vendor"), vendor);
  form->addRow(QStringLiteral("Model"), model);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &ask, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &ask, &QDialog::reject);
  form->addRow(buttons);
  if (ask.exec() != QDialog::Accepted) return std::nullopt;
  return NewTemplateFields{id->text(), vendor->text(), model->text()};
}

TemplateEditorDialog::~TemplateEditorDialog() {
  for (const QMetaObject::Connection& c : connections_) QObject::disconnect(c);
  if (Dialog) delete Dialog.data();
}

int TemplateEditorDialog::Exec() { return Dialog ? Dialog->exec() : int(QDialog::Rejected); }

void TemplateEditorDialog::selectTemplate(int index) {
  if (index < 0 || size_t(index) >= Templates.size()) return;
  Template = &Templates[size_t(index)];
  Table->setRowCount(0);
  // A sort chosen for the previous template would reorder this one as it is filled.
  Table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  if (!Template->Ports) return;
  for (const templates::Port& port : *Template->Ports) addPortRow(port);
}

void TemplateEditorDialog::fitToColumns() {
  Table->resizeColumnsToContents();
  // A long note or speed text is cut rather than let it make the window huge.
  QHeaderView* header = Table->horizontalHeader();
  for (int column = 0; column < Table->columnCount(); ++column)
    header->resizeSection(column, std::min(header->sectionSize(column), kMaxColumnWidth));
  // Before the dialog is first shown the row numbers have no width yet: the width they ask for
  // is what they will take.
  const QHeaderView* rows = Table->verticalHeader();
  const int rowsWidth = rows->isHidden() ? 0 : std::max(rows->width(), rows->sizeHint().width());
  const int tableWidth = header->length() + rowsWidth + 2 * Table->frameWidth() +
                         Table->verticalScrollBar()->sizeHint().width();
  const QMargins margins = Dialog->layout()->contentsMargins();
  const int width = tableWidth + margins.left() + margins.right();
  Dialog->resize(Dialog->sizeHint().expandedTo(QSize(width, 480)));
}

void TemplateEditorDialog::addRow() {
  const int n = Table->rowCount() + 1;
  templates::Port port;
  port.ID = "port-";
  port.ID += std::to_string(n);
  port.Name = "Port";
  port.Name += std::to_string(n);
  port.Kind = kDefaultPortKind;
  port.Side = kDefaultPortSide;
  port.Order = n;
  addPortRow(port);
}

void TemplateEditorDialog::addPortRow(const templates::Port& port) {
  // With sorting on, every cell set in the sort column moves its row at once, and the cells set
  // after it would land in whatever row took its place. The row is filled unsorted and moves
  // as a whole when sorting resumes (not at all while no column is chosen).
  const bool sorting = Table->isSortingEnabled();
  Table->setSortingEnabled(false);
  const int r = Table->rowCount();
  Table->insertRow(r);
  Table->setItem(r, kColID, new QTableWidgetItem(toQ(port.ID)));
  Table->setItem(r, kColName, new QTableWidgetItem(toQ(port.Name)));
  QComboBox* kind = newKindCombo(toQ(port.Kind));
  keepUnlisted(kind, toQ(port.Kind));
  Table->setCellWidget(r, kColKind, kind);
  Table->setItem(r, kColComboGroup, new QTableWidgetItem(toQ(port.ComboGroup)));
  QComboBox* side = newSideCombo(toQ(port.Side));
  keepUnlisted(side, toQ(port.Side));
  Table->setCellWidget(r, kColSide, side);
  Table->setItem(r, kColOrder, new OrderItem(QString::number(port.Order)));
  Table->setItem(r, kColSpeed, new QTableWidgetItem(toQ(port.Speed)));
  Table->setItem(r, kColPoE, makeCheckItem(port.PoE));
  Table->setItem(r, kColNotes, new QTableWidgetItem(toQ(port.Notes)));
  Table->setItem(r, kColOptional, makeCheckItem(port.Optional));
  if (sorting) Table->setSortingEnabled(true);
}

void TemplateEditorDialog::removeRow() {
  const int row = Table->currentRow();
  if (row >= 0) Table->removeRow(row);
}

void TemplateEditorDialog::bulkAdd() {
  const auto run = RunBulk ? RunBulk : RunBulkAddPorts;
  run(
      Dialog, Table->rowCount(), [this] { return collectIDs(); },
      [this](const templates::Port& port) { addPortRow(port); });
}

void TemplateEditorDialog::newTemplate() {
  const auto ask = AskNewTemplate ? AskNewTemplate : AskNewTemplateWithDialog;
  const std::optional<NewTemplateFields> fields = ask(Dialog);
  if (!fields) return;
  templates::Template t;
  t.ID = fields->ID.trimmed().toStdString();
  t.Vendor = fields->Vendor.trimmed().toStdString();
  t.Model = fields->Model.trimmed().toStdString();
  if (t.ID.empty()) {
    warn("A new template needs an ID.");
    return;
  }
  const bool listed = std::any_of(Templates.begin(), Templates.end(),
                                  [&t](const templates::Template& o) { return o.ID == t.ID; });
  if (listed || (Store && Store->Get(t.ID))) {
    warn("A template with the ID " + quoteText(t.ID) + " already exists.");
    return;
  }
  t.Ports.emplace();
  Templates.push_back(std::move(t));
  // The selector's signal selects it, which also repoints `Template` into the grown list.
  const templates::Template& added = Templates.back();
  SelectBox->addItem(toQ(added.Vendor + " " + added.Model), toQ(added.ID));
  SelectBox->setCurrentIndex(SelectBox->count() - 1);
}

IDSet TemplateEditorDialog::collectIDs() const {
  IDSet ids;
  for (int row = 0; row < Table->rowCount(); ++row) {
    std::string id = cellText(Table->item(row, kColID));
    if (!id.empty()) ids.insert(std::move(id));
  }
  return ids;
}

Result<std::vector<templates::Port>> TemplateEditorDialog::readPorts() const {
  std::vector<templates::Port> ports;
  std::set<std::string> seen;
  const QHeaderView* rows = Table->verticalHeader();
  for (int visual = 0; visual < Table->rowCount(); ++visual) {
    const int row = rows->logicalIndex(visual);
    const int n = visual + 1;
    templates::Port p;
    p.ID = cellText(Table->item(row, kColID));
    p.Name = cellText(Table->item(row, kColName));
    p.Kind = comboText(Table->cellWidget(row, kColKind));
    p.ComboGroup = cellText(Table->item(row, kColComboGroup));
    p.Side = comboText(Table->cellWidget(row, kColSide));
    if (p.Side.empty()) p.Side = kDefaultPortSide;
    const std::string order = cellText(Table->item(row, kColOrder));
    p.Speed = cellText(Table->item(row, kColSpeed));
    p.PoE = cellCheck(Table->item(row, kColPoE));
    p.Notes = cellText(Table->item(row, kColNotes));
    p.Optional = cellCheck(Table->item(row, kColOptional));

    if (p.ID.empty()) return Fail(rowMessage(n, "missing ID"));
    if (seen.contains(p.ID)) return Fail(rowMessage(n, "duplicate ID ", quoteText(p.ID)));
    if (p.Name.empty()) return Fail(rowMessage(n, "missing Name"));
    if (p.Kind.empty()) return Fail(rowMessage(n, "missing Kind"));
    if (order.empty()) {
      p.Order = n;
    } else if (const std::optional<int64_t> value = parseSignedInt(order)) {
      p.Order = *value;
    } else {
      return Fail(rowMessage(n, "invalid Order ", quoteText(order)));
    }
    seen.insert(p.ID);
    ports.push_back(std::move(p));
  }
  return ports;
}

void TemplateEditorDialog::warn(const std::string& text) {
  const auto show = Warn ? Warn : showPlainWarning;
  show(Dialog, QString::fromLatin1(kTitle), toQ(text));
}

bool TemplateEditorDialog::apply() {
  if (!Template) return false;
  Result<std::vector<templates::Port>> ports = readPorts();
  if (!ports) {
    warn(ports.error().text());
    return false;
  }
  carryHiddenFields(*ports, Template->Ports);
  Template->Ports = std::move(*ports);
  if (const Status stored = Store->Upsert(Template); !stored) {
    warn(stored.error().text());
    return false;
  }
  if (!Diagram) return true;
  const edit::Revisions changed = applyTemplateToDiagram(*Template);
  if (!changed.empty() && OnChanged) OnChanged(changed);
  if (OnApply) OnApply();
  return true;
}

edit::Revisions TemplateEditorDialog::applyTemplateToDiagram(const templates::Template& t) {
  return Diagram ? ws::ui::applyTemplateToDiagram(*Diagram, t) : edit::Revisions{};
}

Result<std::unique_ptr<TemplateEditorDialog>> NewTemplateEditorDialog(
    std::shared_ptr<templates::Store> store, QWidget* parent, std::shared_ptr<ws::Diagram> diagram,
    std::function<void()> onApply) {
  if (!store) return Fail("ui: nil template store");
  Result<std::vector<templates::Template>> listed = store->List();
  if (!listed) return Fail(listed.error());

  std::unique_ptr<TemplateEditorDialog> d(new TemplateEditorDialog);
  d->Store = std::move(store);
  d->Templates = std::move(*listed);
  d->Diagram = std::move(diagram);
  d->OnApply = std::move(onApply);

  d->Dialog = new QDialog(parent);
  d->Dialog->setWindowTitle(QString::fromLatin1(kTitle));
  auto* layout = new QVBoxLayout(d->Dialog);

  d->SelectBox = new QComboBox;
  d->NewBtn = new QPushButton(QStringLiteral("New Template"));
  d->NewBtn->setAutoDefault(false);
  auto* selectRow = new QHBoxLayout;
  selectRow->addWidget(d->SelectBox, 1);
  selectRow->addWidget(d->NewBtn);
  layout->addLayout(selectRow);

  d->Table = new QTableWidget(0, kPortColumnCount);
  d->Table->setHorizontalHeaderLabels(
      {"ID", "Name", "Kind", "Combo Group", "Side", "Order", "Speed", "PoE", "Notes", "Optional"});
  d->Table->setSelectionBehavior(QAbstractItemView::SelectRows);
  d->Table->setSelectionMode(QAbstractItemView::SingleSelection);
  d->Table->setSortingEnabled(true);
  // Until the user clicks a header the rows keep the order they were added in.
  d->Table->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
  layout->addWidget(d->Table);

  auto* buttons = new QHBoxLayout;
  d->AddBtn = new QPushButton(QStringLiteral("Add Port"));
  d->BulkBtn = new QPushButton(QStringLiteral("Bulk Add"));
  d->RemoveBtn = new QPushButton(QStringLiteral("Remove Port"));
  buttons->addWidget(d->AddBtn);
  buttons->addWidget(d->BulkBtn);
  buttons->addWidget(d->RemoveBtn);
  layout->addLayout(buttons);

  auto* hint =
      new QLabel(QStringLiteral("Edit ports directly. IDs must be unique within a template."));
  hint->setWordWrap(true);
  hint->setTextFormat(Qt::PlainText);
  layout->addWidget(hint);

  d->Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  layout->addWidget(d->Buttons);

  for (const templates::Template& t : d->Templates) {
    std::string text = t.Vendor;
    text += ' ';
    text += t.Model;
    d->SelectBox->addItem(toQ(text), toQ(t.ID));
  }

  TemplateEditorDialog* self = d.get();
  QDialog* dialog = d->Dialog;
  auto& c = d->connections_;
  c.push_back(QObject::connect(d->SelectBox, &QComboBox::currentIndexChanged, dialog,
                               [self](int index) { self->selectTemplate(index); }));
  d->selectTemplate(d->SelectBox->currentIndex());
  d->fitToColumns();
  c.push_back(
      QObject::connect(d->NewBtn, &QPushButton::clicked, dialog, [self] { self->newTemplate(); }));
  c.push_back(
      QObject::connect(d->AddBtn, &QPushButton::clicked, dialog, [self] { self->addRow(); }));
  c.push_back(
      QObject::connect(d->BulkBtn, &QPushButton::clicked, dialog, [self] { self->bulkAdd(); }));
  c.push_back(
      QObject::connect(d->RemoveBtn, &QPushButton::clicked, dialog, [self] { self->removeRow(); }));
  c.push_back(QObject::connect(d->Buttons, &QDialogButtonBox::accepted, dialog, [self] {
    if (self->apply() && self->Dialog) self->Dialog->accept();
  }));
  c.push_back(QObject::connect(d->Buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject));
  return d;
}

void OpenTemplateEditor(QWidget* parent, canvas::Canvas& canvas,
                        const std::shared_ptr<templates::Store>& store, TemplateDock* dock,
                        const Prompts& prompts) {
  std::shared_ptr<ws::Diagram> diagram = canvas.Diagram();
  // No apply callback: the step rebuilds the scene, and an apply that changed no device leaves
  // nothing to redraw.
  Result<std::unique_ptr<TemplateEditorDialog>> built =
      NewTemplateEditorDialog(store, parent, std::move(diagram), {});
  if (!built) {
    if (prompts.Warning)
      prompts.Warning(parent, QString::fromLatin1(kTitle), toQ(built.error().text()));
    return;
  }
  TemplateEditorDialog& editor = **built;
  // The devices' ports change as one undo step. The template store is not part of the document:
  // its write stays whatever the history does.
  edit::Editor* diagramEditor = canvas.Editor.get();
  editor.OnChanged = [diagramEditor](const edit::Revisions& devices) {
    diagramEditor->Revise(QStringLiteral("Apply Template"), devices);
  };
  if (prompts.Warning) editor.Warn = prompts.Warning;
  editor.Exec();
  // Accepted or not, the store may have changed under the dock.
  if (dock) (void)dock->reload();
}

}  // namespace ws::ui
