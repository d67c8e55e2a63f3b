#include "ui/stacking_dialog.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>

#include "canvas/canvas.h"
#include "canvas/scene.h"
#include "model/id.h"
#include "ui/main_window.h"
#include "ui/record_steps.h"
#include "ui/text_helpers.h"

namespace ws::ui {

namespace {

QString toQ(const std::string& s) { return QString::fromStdString(s); }
std::string trimmedText(const QString& s) { return s.trimmed().toStdString(); }

std::string idPrefix(const std::string& id, qsizetype n) {
  return QString::fromStdString(id).left(n).toStdString();
}

// "row %d: ..." with the row counted from 1.
std::string rowMessage(const char* prefix, int row, const std::string& rest) {
  return std::string(prefix) + std::to_string(row) + ": " + rest;
}

enum MemberColumn {
  kMemberID = 0,
  kMemberDevice = 1,
  kMemberNo = 2,
  kMemberRole = 3,
  kMemberPos = 4
};
enum LinkColumn { kLinkFrom = 0, kLinkTo = 1, kLinkKind = 2, kLinkLabel = 3 };

std::string cellText(const QTableWidget* table, int row, int column) {
  const QTableWidgetItem* item = table->item(row, column);
  return item ? trimmedText(item->text()) : std::string();
}

// The id behind the current entry of a combo cell; empty when there is no entry.
std::string comboID(const QTableWidget* table, int row, int column) {
  const auto* combo = qobject_cast<const QComboBox*>(table->cellWidget(row, column));
  if (!combo || combo->currentIndex() < 0) return {};
  return combo->currentData().toString().toStdString();
}

void selectData(QComboBox* combo, const std::string& id) {
  if (id.empty()) return;
  const int index = combo->findData(toQ(id));
  if (index >= 0) combo->setCurrentIndex(index);
}

QTableWidget* newTable(const QStringList& headers) {
  auto* table = new QTableWidget(0, int(headers.size()));
  table->setHorizontalHeaderLabels(headers);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  return table;
}

QHBoxLayout* buttonRow(QPushButton* a, QPushButton* b) {
  auto* row = new QHBoxLayout;
  row->addWidget(a);
  row->addWidget(b);
  return row;
}

// Field by field: the records have no comparison of their own.
auto fields(const ws::StackMember& m) {
  return std::tie(m.ID, m.DeviceID, m.MemberNo, m.Role, m.PosIndex);
}
auto fields(const ws::StackPort& p) {
  return std::tie(p.ID, p.Name, p.Kind, p.Side, p.Order, p.MemberID, p.Abstract);
}
auto fields(const ws::StackLink& l) { return std::tie(l.ID, l.From, l.To, l.Kind, l.Label); }

template <class T>
bool sameList(const Maybe<std::vector<T>>& a, const Maybe<std::vector<T>>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || std::equal(a->begin(), a->end(), b->begin(), b->end(),
                          [](const T& x, const T& y) { return fields(x) == fields(y); });
}

bool sameStack(const ws::Stack& a, const ws::Stack& b) {
  return std::tie(a.ID, a.Name, a.Vendor, a.Model, a.PosX, a.PosY, a.Metadata) ==
             std::tie(b.ID, b.Name, b.Vendor, b.Model, b.PosX, b.PosY, b.Metadata) &&
         sameList(a.Members, b.Members) && sameList(a.Ports, b.Ports) && sameList(a.Links, b.Links);
}

// The ids of the members that are gone from the stack or stand on another device now.
std::set<std::string> movedMembers(const Maybe<std::vector<ws::StackMember>>& before,
                                   const std::vector<ws::StackMember>& after) {
  std::set<std::string> moved;
  if (!before) return moved;
  for (const ws::StackMember& m : *before) {
    const bool stays = std::any_of(after.begin(), after.end(), [&](const ws::StackMember& n) {
      return n.ID == m.ID && n.DeviceID == m.DeviceID;
    });
    if (!stays) moved.insert(m.ID);
  }
  return moved;
}

// Links ending on a stack that is gone (on one of `members` of it, when given) would stay in the
// file with an end the scene cannot draw, where the user could never select them to delete
// them: they go with what they ended on.
void dropLinksOn(ws::Diagram& diagram, const std::string& stackID,
                 const std::set<std::string>* members) {
  if (!diagram.Links) return;
  std::erase_if(*diagram.Links, [&](const auto& entry) {
    const std::shared_ptr<ws::Link>& link = entry.second;
    if (!link) return false;
    for (const std::optional<ws::StackEndpoint>* end : {&link->StackA, &link->StackB}) {
      if (*end && (*end)->StackID == stackID && (!members || members->contains((*end)->MemberID)))
        return true;
    }
    return false;
  });
}

}  // namespace

Result<int64_t> parseIntCell(const QTableWidgetItem* item, int row, const std::string& column) {
  const std::string text = item ? trimmedText(item->text()) : std::string();
  if (text.empty()) return Fail(rowMessage("row ", row + 1, "missing " + column));
  const auto invalid = [&] {
    return Fail(rowMessage("row ", row + 1, "invalid " + column + " " + quoteText(text)));
  };
  const std::optional<int64_t> value = parseSignedInt(text);
  if (!value) return invalid();
  return *value;
}

// --- the dialog ----------------------------------------------------------------------------

StackingDialog::~StackingDialog() {
  // Tearing the widgets down moves the list's current row; that must not reach this record.
  for (const QMetaObject::Connection& c : connections_) QObject::disconnect(c);
  if (Dialog) delete Dialog.data();
}

int StackingDialog::Exec() { return Dialog ? Dialog->exec() : int(QDialog::Rejected); }

std::shared_ptr<ws::Stack> StackingDialog::currentStack() const {
  if (CurrentID.empty() || !Diagram || !Diagram->Stacks) return nullptr;
  const auto found = Diagram->Stacks->find(CurrentID);
  return found == Diagram->Stacks->end() ? nullptr : found->second;
}

void StackingDialog::applied() {
  if (OnApply) OnApply();
  if (OnChanged) OnChanged();
}

void StackingDialog::loadStacks() {
  StacksList->clear();
  if (Diagram && Diagram->Stacks) {
    for (const auto& [id, stack] : *Diagram->Stacks) {  // the map keeps plain string order
      if (!stack) continue;
      std::string text = stack->Name;
      if (text.empty()) {
        text = stack->Vendor.empty() && stack->Model.empty() ? "Stack " + idPrefix(id, 8)
                                                             : stack->Vendor + " " + stack->Model;
      }
      auto* item = new QListWidgetItem(toQ(text), StacksList);
      item->setData(Qt::UserRole, toQ(id));
    }
  }
  if (StacksList->count() > 0 && CurrentID.empty()) StacksList->setCurrentRow(0);
}

void StackingDialog::loadSelection() {
  const QListWidgetItem* item = StacksList->currentItem();
  if (!item || !Diagram || !Diagram->Stacks) return;
  const auto found = Diagram->Stacks->find(item->data(Qt::UserRole).toString().toStdString());
  if (found == Diagram->Stacks->end() || !found->second) return;
  const ws::Stack& stack = *found->second;
  CurrentID = stack.ID;
  NameEdit->setText(toQ(stack.Name));
  VendorEdit->setText(toQ(stack.Vendor));
  ModelEdit->setText(toQ(stack.Model));
  MembersTable->setRowCount(0);
  if (stack.Members) {
    for (const ws::StackMember& m : *stack.Members)
      addMemberRow(m.ID, m.DeviceID, m.MemberNo, m.Role, m.PosIndex);
  }
  LinksTable->setRowCount(0);
  if (stack.Links) {
    for (const ws::StackLink& l : *stack.Links) addLinkRow(l.ID, l.From, l.To, l.Kind, l.Label);
  }
  refreshLinkCombos();
}

void StackingDialog::addStack() {
  if (!Diagram) return;
  auto stack = std::make_shared<ws::Stack>();
  RecordMap<ws::Stack>& stacks = Ensure(Diagram->Stacks);
  do {
    stack->ID = NewID();
  } while (stacks.contains(stack->ID));
  stack->Name = "New Stack";
  stack->Members.emplace();
  stack->Ports.emplace();
  stack->Links.emplace();
  stacks[stack->ID] = stack;
  CurrentID = stack->ID;
  loadStacks();
  selectByID(stack->ID);
  applied();
}

void StackingDialog::removeStack() {
  if (CurrentID.empty() || !Diagram) return;
  if (Diagram->Stacks) Diagram->Stacks->erase(CurrentID);
  dropLinksOn(*Diagram, CurrentID, nullptr);
  CurrentID.clear();
  clearForm();
  loadStacks();
  applied();
}

void StackingDialog::selectByID(const std::string& stackID) {
  for (int row = 0; row < StacksList->count(); ++row) {
    if (StacksList->item(row)->data(Qt::UserRole).toString().toStdString() == stackID) {
      StacksList->setCurrentRow(row);
      return;
    }
  }
}

void StackingDialog::clearForm() {
  NameEdit->clear();
  VendorEdit->clear();
  ModelEdit->clear();
  MembersTable->setRowCount(0);
  LinksTable->setRowCount(0);
}

void StackingDialog::failSave(const ws::Stack& before, const ws::Stack& now, const Error& error) {
  // What the save stored before it stopped stays stored: the document has changed all the same.
  const bool changed = before.Name != now.Name || before.Vendor != now.Vendor ||
                       before.Model != now.Model || !sameList(before.Members, now.Members);
  if (changed && OnChanged) OnChanged();
  const auto warn = Warn ? Warn : showPlainWarning;
  warn(Dialog, QStringLiteral("Stacking Support"), toQ(error.text()));
}

bool StackingDialog::saveStack() {
  const std::shared_ptr<ws::Stack> stack = currentStack();
  if (!stack) return false;
  const ws::Stack before = *stack;
  stack->Name = trimmedText(NameEdit->text());
  stack->Vendor = trimmedText(VendorEdit->text());
  stack->Model = trimmedText(ModelEdit->text());

  Result<std::vector<ws::StackMember>> members = readMembers();
  if (!members) {
    failSave(before, *stack, members.error());
    return false;
  }
  const std::set<std::string> moved = movedMembers(stack->Members, *members);
  stack->Members = std::move(*members);
  if (!moved.empty()) dropLinksOn(*Diagram, stack->ID, &moved);

  Result<std::vector<ws::StackLink>> links = readLinks();
  if (!links) {
    failSave(before, *stack, links.error());
    return false;
  }
  // An empty table means no stored links, checked box or not: the scene draws the default chain
  // for a stack without links, so there is nothing to generate into the record.
  stack->Links = std::move(*links);
  return true;
}

Result<std::vector<ws::StackMember>> StackingDialog::readMembers() const {
  std::vector<ws::StackMember> members;
  for (int row = 0; row < MembersTable->rowCount(); ++row) {
    ws::StackMember m;
    m.ID = cellText(MembersTable, row, kMemberID);
    if (m.ID.empty()) return Fail(rowMessage("row ", row + 1, "missing member ID"));
    m.DeviceID = comboID(MembersTable, row, kMemberDevice);
    if (m.DeviceID.empty()) return Fail(rowMessage("row ", row + 1, "missing device"));
    Result<int64_t> number = parseIntCell(MembersTable->item(row, kMemberNo), row, "Member #");
    if (!number) return Fail(number.error());
    Result<int64_t> pos = parseIntCell(MembersTable->item(row, kMemberPos), row, "Pos");
    if (!pos) return Fail(pos.error());
    m.MemberNo = *number;
    m.PosIndex = *pos;
    m.Role = cellText(MembersTable, row, kMemberRole);
    members.push_back(std::move(m));
  }
  return members;
}

Result<std::vector<ws::StackLink>> StackingDialog::readLinks() const {
  std::vector<ws::StackLink> links;
  for (int row = 0; row < LinksTable->rowCount(); ++row) {
    ws::StackLink l;
    l.From = comboID(LinksTable, row, kLinkFrom);
    l.To = comboID(LinksTable, row, kLinkTo);
    if (l.From.empty() || l.To.empty())
      return Fail(rowMessage("link row ", row + 1, "missing member"));
    l.ID = NewID();
    l.Kind = cellText(LinksTable, row, kLinkKind);
    if (l.Kind.empty()) l.Kind = "stack";
    l.Label = cellText(LinksTable, row, kLinkLabel);
    links.push_back(std::move(l));
  }
  return links;
}

void StackingDialog::addMemberRow(const std::string& id, const std::string& deviceID,
                                  int64_t memberNo, const std::string& role, int64_t pos) {
  const int row = MembersTable->rowCount();
  MembersTable->insertRow(row);
  MembersTable->setItem(row, kMemberID, new QTableWidgetItem(toQ(id)));
  MembersTable->setCellWidget(row, kMemberDevice, newDeviceCombo(deviceID));
  MembersTable->setItem(row, kMemberNo, new QTableWidgetItem(QString::number(memberNo)));
  MembersTable->setItem(row, kMemberRole, new QTableWidgetItem(toQ(role)));
  MembersTable->setItem(row, kMemberPos, new QTableWidgetItem(QString::number(pos)));
}

void StackingDialog::appendNewMember() {
  const int64_t next = MembersTable->rowCount() + 1;
  addMemberRow(NewID(), {}, next, {}, next);
}

void StackingDialog::addLinkRow(const std::string& /*id*/, const std::string& from,
                                const std::string& to, const std::string& kind,
                                const std::string& label) {
  const int row = LinksTable->rowCount();
  LinksTable->insertRow(row);
  LinksTable->setCellWidget(row, kLinkFrom, newMemberCombo(from));
  LinksTable->setCellWidget(row, kLinkTo, newMemberCombo(to));
  LinksTable->setItem(row, kLinkKind, new QTableWidgetItem(toQ(kind)));
  LinksTable->setItem(row, kLinkLabel, new QTableWidgetItem(toQ(label)));
}

QComboBox* StackingDialog::newDeviceCombo(const std::string& deviceID) const {
  auto* combo = new QComboBox;
  if (Diagram && Diagram->Devices) {
    for (const auto& [id, device] : *Diagram->Devices) {
      if (!device) continue;
      combo->addItem(toQ(device->Hostname.empty() ? idPrefix(id, 8) : device->Hostname), toQ(id));
    }
  }
  selectData(combo, deviceID);
  return combo;
}

QComboBox* StackingDialog::newMemberCombo(const std::string& memberID) const {
  return newMemberComboWithList(memberID, collectMemberIDs());
}

QComboBox* StackingDialog::newMemberComboWithList(const std::string& memberID,
                                                  const std::vector<std::string>& memberIDs) const {
  auto* combo = new QComboBox;
  for (const std::string& id : memberIDs) combo->addItem(toQ(idPrefix(id, 8)), toQ(id));
  selectData(combo, memberID);
  return combo;
}

void StackingDialog::refreshLinkCombos() {
  const std::vector<std::string> members = collectMemberIDs();
  for (int row = 0; row < LinksTable->rowCount(); ++row) {
    for (int column : {int(kLinkFrom), int(kLinkTo)}) {
      // Replacing the cell widget deletes the old combo.
      LinksTable->setCellWidget(row, column,
                                newMemberComboWithList(comboID(LinksTable, row, column), members));
    }
  }
}

std::vector<std::string> StackingDialog::collectMemberIDs() const {
  std::vector<std::string> ids;
  for (int row = 0; row < MembersTable->rowCount(); ++row) {
    std::string id = cellText(MembersTable, row, kMemberID);
    if (!id.empty()) ids.push_back(std::move(id));
  }
  return ids;
}

std::unique_ptr<StackingDialog> NewStackingDialog(QWidget* parent,
                                                  std::shared_ptr<ws::Diagram> diagram,
                                                  std::function<void()> onApply) {
  std::unique_ptr<StackingDialog> d(new StackingDialog);
  d->Diagram = std::move(diagram);
  d->OnApply = std::move(onApply);
  d->Dialog = new QDialog(parent);
  d->Dialog->setWindowTitle(QStringLiteral("Stacking Support"));
  d->Dialog->resize(720, 480);

  d->StacksList = new QListWidget;
  d->AddStackBtn = new QPushButton(QStringLiteral("Add Stack"));
  d->RemoveStack = new QPushButton(QStringLiteral("Remove Stack"));
  auto* left = new QVBoxLayout;
  left->addWidget(d->StacksList);
  left->addWidget(d->AddStackBtn);
  left->addWidget(d->RemoveStack);

  d->NameEdit = new QLineEdit;
  d->VendorEdit = new QLineEdit;
  d->ModelEdit = new QLineEdit;
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Name"), d->NameEdit);
  form->addRow(QStringLiteral("Vendor"), d->VendorEdit);
  form->addRow(QStringLiteral("Model"), d->ModelEdit);
  d->MembersTable = newTable({"Member ID", "Device", "Member #", "Role", "Pos"});
  d->AddMemberBtn = new QPushButton(QStringLiteral("Add Member"));
  d->RemoveMember = new QPushButton(QStringLiteral("Remove Member"));
  d->LinksTable = newTable({"From Member", "To Member", "Kind", "Label"});
  d->AddLinkBtn = new QPushButton(QStringLiteral("Add Stack Link"));
  d->RemoveLink = new QPushButton(QStringLiteral("Remove Stack Link"));
  d->AutoLinks = new QCheckBox(QStringLiteral("Auto-generate links when empty"));
  d->AutoLinks->setChecked(true);
  d->SaveBtn = new QPushButton(QStringLiteral("Save Stack"));
  auto* right = new QVBoxLayout;
  right->addLayout(form);
  right->addWidget(d->MembersTable);
  right->addLayout(buttonRow(d->AddMemberBtn, d->RemoveMember));
  right->addWidget(d->LinksTable);
  right->addLayout(buttonRow(d->AddLinkBtn, d->RemoveLink));
  right->addWidget(d->AutoLinks);
  right->addWidget(d->SaveBtn);

  auto* columns = new QHBoxLayout(d->Dialog);
  columns->addLayout(left);
  columns->addLayout(right);

  d->loadStacks();

  StackingDialog* self = d.get();
  QDialog* dialog = d->Dialog;
  auto& c = d->connections_;
  c.push_back(QObject::connect(d->StacksList, &QListWidget::currentRowChanged, dialog,
                               [self] { self->loadSelection(); }));
  c.push_back(QObject::connect(d->AddStackBtn, &QPushButton::clicked, dialog,
                               [self] { self->addStack(); }));
  c.push_back(QObject::connect(d->RemoveStack, &QPushButton::clicked, dialog,
                               [self] { self->removeStack(); }));
  c.push_back(QObject::connect(d->AddMemberBtn, &QPushButton::clicked, dialog, [self] {
    self->appendNewMember();
    self->refreshLinkCombos();
  }));
  c.push_back(QObject::connect(d->RemoveMember, &QPushButton::clicked, dialog, [self] {
    const int row = self->MembersTable->currentRow();
    if (row < 0) return;
    self->MembersTable->removeRow(row);
    self->refreshLinkCombos();
  }));
  c.push_back(QObject::connect(d->AddLinkBtn, &QPushButton::clicked, dialog,
                               [self] { self->addLinkRow(NewID(), {}, {}, "stack", {}); }));
  c.push_back(QObject::connect(d->RemoveLink, &QPushButton::clicked, dialog, [self] {
    const int row = self->LinksTable->currentRow();
    if (row >= 0) self->LinksTable->removeRow(row);
  }));
  c.push_back(QObject::connect(d->SaveBtn, &QPushButton::clicked, dialog, [self] {
    if (!self->saveStack()) return;
    self->loadStacks();
    self->applied();
  }));
  // The list was filled before anything listened; the form shows its current stack from the start.
  d->loadSelection();
  return d;
}

namespace {

// The diagram as the last step left it: every stack, and which links there were.
struct stacksRecorded {
  RecordsAt<ws::Stack> Stacks;
  Maybe<RecordMap<ws::Link>> Links;
};

stacksRecorded recordStacks(const ws::Diagram& diagram) {
  return {CopyRecords(diagram.Stacks), diagram.Links};
}

// What one stored change did: the stacks before and after, and the links it took away.
struct stacksChange {
  RecordsAt<ws::Stack> StacksBefore, StacksAfter;
  RecordsAt<ws::Link> LinksBefore, LinksAfter;
};

// One "Edit Stacks" step from what was recorded to the diagram now; `recorded` moves on to now.
void pushStacksStep(canvas::Canvas& canvas, stacksRecorded& recorded) {
  const std::shared_ptr<ws::Diagram> diagram = canvas.Diagram;
  auto change = std::make_shared<stacksChange>();
  change->StacksBefore = std::exchange(recorded.Stacks, CopyRecords(diagram->Stacks));
  change->StacksAfter = recorded.Stacks;
  change->LinksBefore.Present = recorded.Links.has_value();
  change->LinksAfter.Present = diagram->Links.has_value();
  if (recorded.Links) {
    for (const auto& [id, link] : *recorded.Links) {
      if (link && !(diagram->Links && diagram->Links->contains(id)))
        change->LinksBefore.Records.emplace(id, CopyRecord(link));
    }
  }
  recorded.Links = diagram->Links;
  if (change->LinksBefore.Records.empty() &&
      SameRecords<ws::Stack>(change->StacksBefore, change->StacksAfter, sameStack))
    return;
  PushRecordsStep(
      canvas, QStringLiteral("Edit Stacks"),
      [diagram, change] {
        PutBack(diagram->Stacks, change->StacksBefore, change->StacksAfter);
        PutBack(diagram->Links, change->LinksBefore, change->LinksAfter);
      },
      [diagram, change] {
        PutBack(diagram->Stacks, change->StacksAfter, change->StacksBefore);
        PutBack(diagram->Links, change->LinksAfter, change->LinksBefore);
      });
}

}  // namespace

void OpenStackingDialog(MainWindow& window) {
  canvas::Canvas* c = window.Canvas.get();
  if (!c || !c->Scene || !c->Diagram || !c->UndoStack) return;
  // No apply callback: each step rebuilds the scene, also for what a failing save stored.
  std::unique_ptr<StackingDialog> dialog = NewStackingDialog(window.Window, c->Diagram, {});
  // One step per stored change: the dialog has no OK or Cancel, each change is drawn as it is
  // stored, so every one of them is a state the user has seen.
  stacksRecorded recorded = recordStacks(*c->Diagram);
  dialog->OnChanged = [c, &recorded] { pushStacksStep(*c, recorded); };
  if (window.prompts.Warning) dialog->Warn = window.prompts.Warning;
  dialog->Exec();
}

}  // namespace ws::ui
