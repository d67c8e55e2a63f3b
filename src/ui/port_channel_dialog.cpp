/*
 * Builds a port channel between two devices: a port of kind "port-channel" on each, holding its
 * member ports, and one logical link joining the two. Choosing devices in the dialog refills the
 * list of links between them, and accepting runs handleCreate, which checks the choices and hands
 * them on by ID to createPortChannelCommand. There portChannelChange prepares revised copies of
 * both devices and the new link as one edit::Change for the editor to apply. The dialog object and
 * its QDialog are separate, tied by signal handlers that must be cut before either goes.
 */
#include "ui/port_channel_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QString>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "canvas/canvas.h"
#include "edit/editor.h"
#include "model/id.h"

namespace ws::ui {

namespace {

QString toQ(const std::string& s) { return QString::fromStdString(s); }

// Trimming goes through Qt so that the same white space counts here as in the widgets.
std::string trimmed(const std::string& s) { return toQ(s).trimmed().toStdString(); }

// Compared as Qt strings, so case is ignored for letters outside ASCII too.
bool sameIgnoringCase(const std::string& a, const std::string& b) {
  return toQ(a).compare(toQ(b), Qt::CaseInsensitive) == 0;
}

// Kinds are matched loosely: " Logical " counts as logical.
bool isLogical(const std::string& kind) { return sameIgnoringCase(trimmed(kind), "logical"); }

// The first n characters; ids are hex, but a hand-edited file may hold anything, and a cut
// through a multi-byte character would not survive the trip into Qt.
std::string idPrefix(const std::string& id, qsizetype n) {
  // left() gives the whole string when it is shorter than n, so short IDs need no test.
  return QString::fromStdString(id).left(n).toStdString();
}

const char* const kDefaultLabel = "Port Channel";

}  // namespace

// --- the channel in the records ----------------------------------------------------------------

std::pair<std::shared_ptr<ws::Port>, bool> findOrCreatePort(ws::Device* device,
                                                            const std::string& name,
                                                            const std::string& reuseID) {
  // The bool tells whether the port was made by this call; channelPortOf relies on it to know if
  // the port is shared with the old record.
  if (!device) return {nullptr, false};
  RecordMap<ws::Port>& ports = Ensure(device->Ports);
  std::string wanted = trimmed(name);
  // A blank name is derived from the device: ID "a1b2c3d4" gives "Port Channel a1b2c3".
  if (wanted.empty()) wanted = "Port Channel " + idPrefix(device->ID, 6);
  // Name and kind must both match. An ordinary port called "Po1" is therefore left alone, and a
  // channel port of the same name is added beside it.
  for (const auto& [key, port] : ports) {
    if (port && sameIgnoringCase(port->Name, wanted) &&
        sameIgnoringCase(port->Kind, "port-channel"))
      return {port, false};
  }
  auto port = std::make_shared<ws::Port>();
  // The caller's ID is used if it is free on this device. A taken one must be replaced, because
  // the assignment below would overwrite the port that holds it.
  port->ID = reuseID;
  while (port->ID.empty() || ports.contains(port->ID)) port->ID = NewID();
  port->Name = wanted;
  port->Kind = "port-channel";
  port->Side = "top";
  // Counted before the new port goes in: a device with 4 ports gives it order 5.
  port->Order = int64_t(ports.size()) + 1;
  ports[port->ID] = port;
  return {port, true};
}

// Trims each ID and drops blanks and repeats, keeping the order of first appearance: {" p1", "p1",
// "", "p2"} becomes {"p1", "p2"}.
std::vector<std::string> normalizeMembers(const std::vector<std::string>& members) {
  std::vector<std::string> taken;
  for (const std::string& entry : members) {
    // The limit counts IDs kept, not entries read, so blanks and repeats use up no place.
    if (taken.size() >= kMaxChannelMembers) break;
    std::string id = trimmed(entry);
    if (id.empty() || std::find(taken.begin(), taken.end(), id) != taken.end()) continue;
    taken.push_back(std::move(id));
  }
  return taken;
}

std::map<std::string, std::vector<std::string>> collectMemberPorts(
    const ws::Diagram& diagram, const ws::Device& first, const ws::Device& second,
    const std::vector<std::string>& linkIDs) {
  // Both devices get an entry at once, so one without members has an empty list, not a missing
  // key.
  std::map<std::string, std::vector<std::string>> ports{{first.ID, {}}, {second.ID, {}}};
  for (const std::string& linkID : linkIDs) {
    const std::shared_ptr<ws::Link> link = FindRecord(diagram.Links, linkID);
    // IDs that no longer lead to a link are passed over, and a logical link cannot be a member of
    // a channel.
    if (!link || isLogical(link->Kind)) continue;
    for (const ws::Device* device : {&first, &second}) {
      // A link may be stored in either direction, so each device is looked for at both ends: a
      // link from B:p7 to A:p2 adds p2 under A and p7 under B.
      if (link->PortA.DeviceID == device->ID) {
        ports[device->ID].push_back(link->PortA.PortID);
      } else if (link->PortB.DeviceID == device->ID) {
        ports[device->ID].push_back(link->PortB.PortID);
      }
    }
  }
  return ports;
}

namespace {

// The device's channel port of that name as a record of `after`'s own: a port the device has
// is copied, so that the step can put the old record back.
std::shared_ptr<ws::Port> channelPortOf(ws::Device& after, const std::string& name) {
  // The name is matched within `after`, which still holds the same port records as the device it
  // was copied from.
  auto [port, created] = findOrCreatePort(&after, name);
  if (!port || created) return port;
  auto copy = std::make_shared<ws::Port>(*port);
  // The slot is found by the record itself, so the copy takes over the same key. Without this swap
  // the members would be written to a port the device does not hold.
  for (auto& [key, held] : *after.Ports)
    if (held == port) held = copy;
  return copy;
}

}  // namespace

edit::Change portChannelChange(const ws::Diagram& diagram, const std::shared_ptr<ws::Device>& first,
                               const std::string& firstPortName,
                               const std::shared_ptr<ws::Device>& second,
                               const std::string& secondPortName,
                               const std::vector<std::string>& memberLinkIDs,
                               const std::string& label) {
  // Needs two different, non-null devices. Each gets its own before-and-after entry, so one device
  // passed twice would be revised twice from the same starting state.
  edit::Change change{.Text = QStringLiteral("Create Port Channel")};
  ws::Device a = *first, b = *second;
  // Never null here: findOrCreatePort returns no port only for a null device.
  const std::shared_ptr<ws::Port> p1 = channelPortOf(a, firstPortName);
  const std::shared_ptr<ws::Port> p2 = channelPortOf(b, secondPortName);
  std::map<std::string, std::vector<std::string>> members =
      collectMemberPorts(diagram, *first, *second, memberLinkIDs);
  // A reused port takes the new members in place of its old ones: the channel is what was ticked.
  p1->ChannelMembers = normalizeMembers(members[first->ID]);
  // Two links ending on the same port give its ID twice; normalizeMembers keeps it once.
  p2->ChannelMembers = normalizeMembers(members[second->ID]);

  auto link = std::make_shared<ws::Link>();
  while (link->ID.empty() || FindRecord(diagram.Links, link->ID)) link->ID = NewID();
  link->PortA = {first->ID, p1->ID};
  link->PortB = {second->ID, p2->ID};
  // This kind keeps the new link out of linksBetween and collectMemberPorts, so a channel is not
  // offered as a member of another.
  link->Kind = "logical";
  link->Label = label;
  // Each entry is the diagram's record, its state before and its state after. The move comes last,
  // once the channel port is in the copy.
  change.Revised.Devices.push_back({first, *first, std::move(a)});
  change.Revised.Devices.push_back({second, *second, std::move(b)});
  change.Added.Links = {link};
  return change;
}

// --- the dialog ----------------------------------------------------------------------------

PortChannelDialog::~PortChannelDialog() {
  // The handlers hold a plain pointer to this object, so they are cut first and cannot run while
  // the dialog is being deleted.
  for (const QMetaObject::Connection& c : connections_) QObject::disconnect(c);
  // A parent deletes its dialogs only when it goes itself; one per opening would pile up.
  if (Dialog) delete Dialog.data();
}

// With no dialog left the answer is the same as for a cancel.
int PortChannelDialog::Exec() { return Dialog ? Dialog->exec() : int(QDialog::Rejected); }

void PortChannelDialog::setStatus(const char* text) {
  StatusLabel->setText(QString::fromUtf8(text));
}

// The ID comes from the item's data, as its text shows only a shortened one. An empty result means
// no device is chosen.
std::string PortChannelDialog::deviceID(const QComboBox* combo) {
  if (!combo || combo->currentIndex() < 0) return {};
  return combo->currentData().toString().toStdString();
}

void PortChannelDialog::populateDeviceCombos() {
  FromDevice->clear();
  ToDevice->clear();
  if (!Diagram || !Diagram->Devices) return;
  for (const auto& [id, device] : *Diagram->Devices) {  // the map keeps plain string order
    if (!device) continue;
    const std::string shortID = idPrefix(id, 6);
    // Host "sw1" with ID "a1b2c3d4" is listed as "sw1 (a1b2c3)"; without a hostname the template
    // ID and short ID stand in for it.
    const std::string name =
        device->Hostname.empty() ? device->TemplateID + " " + shortID : device->Hostname;
    const QString text = toQ(name + " (" + shortID + ")");
    FromDevice->addItem(text, toQ(id));
    ToDevice->addItem(text, toQ(id));
  }
  // Starts the two combos on different devices. With a single device both show it, and
  // updateCandidates asks for two.
  if (ToDevice->count() >= 2) ToDevice->setCurrentIndex(1);
}

std::string PortChannelDialog::linkEndpointLabel(const std::string& deviceID,
                                                 const std::string& portID) const {
  const std::shared_ptr<ws::Device> device =
      Diagram ? FindRecord(Diagram->Devices, deviceID) : nullptr;
  // Falls back step by step so that a link with a missing end can still be listed: no device gives
  // the bare port ID, no port name gives the port ID after the host.
  if (!device) return portID;
  const std::shared_ptr<ws::Port> port = FindRecord(device->Ports, portID);
  const std::string portName = port && !port->Name.empty() ? port->Name.str() : portID;
  return device->Hostname + ":" + portName;
}

std::vector<std::shared_ptr<ws::Link>> PortChannelDialog::linksBetween(const std::string& a,
                                                                       const std::string& b) const {
  std::vector<std::shared_ptr<ws::Link>> found;
  if (!Diagram || !Diagram->Links) return found;
  for (const auto& [id, link] : *Diagram->Links) {
    if (!link || isLogical(link->Kind)) continue;
    const std::string& da = link->PortA.DeviceID;
    const std::string& db = link->PortB.DeviceID;
    // Direction does not matter: a link stored from b to a is found as well.
    if ((da == a && db == b) || (da == b && db == a)) found.push_back(link);
  }
  return found;
}

void PortChannelDialog::updateCandidates() {
  // Cleared before the checks, so that after an early return no ticked link of the previous pair
  // is left for selectedMemberLinks to find.
  MembersList->clear();
  const std::string a = deviceID(FromDevice);
  const std::string b = deviceID(ToDevice);
  if (a.empty() || b.empty() || a == b) {
    setStatus("Select two different devices.");
    return;
  }
  std::vector<std::shared_ptr<ws::Link>> candidates = linksBetween(a, b);
  if (candidates.empty()) {
    setStatus("No existing links between the chosen devices.");
    return;
  }
  StatusLabel->clear();
  std::sort(candidates.begin(), candidates.end(),
            [](const auto& x, const auto& y) { return x->ID < y->ID; });
  for (const std::shared_ptr<ws::Link>& link : candidates) {
    const std::string text =
        idPrefix(link->ID, 8) + " [" + linkEndpointLabel(link->PortA.DeviceID, link->PortA.PortID) +
        " \u2194 " + linkEndpointLabel(link->PortB.DeviceID, link->PortB.PortID) + "]";
    // Passing the list as parent appends the item and gives the list ownership.
    auto* item = new QListWidgetItem(toQ(text), MembersList);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // The text carries only the first 8 characters of the ID, so the full one is kept here for
    // selectedMemberLinks.
    item->setData(Qt::UserRole, toQ(link->ID));
    // Every candidate starts ticked, so the user unticks what should stay out; the check box shows
    // only once a state is set.
    item->setCheckState(Qt::Checked);
  }
}

// IDs come back in row order, which carries through to normalizeMembers: past kMaxChannelMembers
// it is the links lowest in the list that lose their place.
std::vector<std::string> PortChannelDialog::selectedMemberLinks() const {
  std::vector<std::string> ids;
  for (int row = 0; row < MembersList->count(); ++row) {
    const QListWidgetItem* item = MembersList->item(row);
    if (item->checkState() == Qt::Checked)
      ids.push_back(item->data(Qt::UserRole).toString().toStdString());
  }
  return ids;
}

// True lets the dialog close. A failed check on the choices returns false with its reason in the
// status line, so the dialog stays open for a correction.
bool PortChannelDialog::handleCreate() {
  if (!Diagram || !Editor) return false;
  const std::string a = deviceID(FromDevice);
  const std::string b = deviceID(ToDevice);
  if (a.empty() || b.empty()) {
    setStatus("Select both devices.");
    return false;
  }
  if (a == b) {
    setStatus("Devices must be different.");
    return false;
  }
  const std::vector<std::string> members = selectedMemberLinks();
  if (members.empty()) {
    setStatus("Select at least one physical member link.");
    return false;
  }
  std::string label = LabelEdit->text().trimmed().toStdString();
  if (label.empty()) label = kDefaultLabel;
  // Blank port names are passed on as they are; findOrCreatePort makes up a name for them.
  createPortChannelCommand(a, b, members, FromPort->text().trimmed().toStdString(),
                           ToPort->text().trimmed().toStdString(), label);
  return true;
}

void PortChannelDialog::createPortChannelCommand(const std::string& firstDeviceID,
                                                 const std::string& secondDeviceID,
                                                 const std::vector<std::string>& memberLinkIDs,
                                                 const std::string& firstPortName,
                                                 const std::string& secondPortName,
                                                 const std::string& label) {
  if (!Diagram || !Editor) return;
  // The IDs are looked up afresh, and if either device is gone nothing is applied.
  const std::shared_ptr<ws::Device> first = FindRecord(Diagram->Devices, firstDeviceID);
  const std::shared_ptr<ws::Device> second = FindRecord(Diagram->Devices, secondDeviceID);
  if (!first || !second) return;
  Editor->Apply(portChannelChange(*Diagram, first, firstPortName, second, secondPortName,
                                  memberLinkIDs, label));
}

std::unique_ptr<PortChannelDialog> NewPortChannelDialog(QWidget* parent, edit::Editor* editor) {
  std::unique_ptr<PortChannelDialog> d(new PortChannelDialog);
  d->Editor = editor;
  // Without an editor there is no diagram either: the combos stay empty and handleCreate refuses.
  if (editor) d->Diagram = editor->Diagram();
  d->Dialog = new QDialog(parent);
  d->Dialog->setWindowTitle(QStringLiteral("Port Channels"));
  d->Dialog->resize(520, 420);

  auto* layout = new QVBoxLayout(d->Dialog);
  // These widgets are made without a parent; adding them through the dialog's layout makes the
  // dialog their owner.
  d->FromDevice = new QComboBox;
  d->ToDevice = new QComboBox;
  d->FromPort = new QLineEdit;
  d->ToPort = new QLineEdit;
  d->LabelEdit = new QLineEdit(QString::fromUtf8(kDefaultLabel));
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Device A"), d->FromDevice);
  form->addRow(QStringLiteral("Port name (A)"), d->FromPort);
  form->addRow(QStringLiteral("Device B"), d->ToDevice);
  form->addRow(QStringLiteral("Port name (B)"), d->ToPort);
  form->addRow(QStringLiteral("Channel label"), d->LabelEdit);
  layout->addLayout(form);

  d->MembersLabel = new QLabel(QStringLiteral("Available member links (check to include):"));
  layout->addWidget(d->MembersLabel);
  d->MembersList = new QListWidget;
  // Rows cannot be selected, so the check boxes alone show what will be included.
  d->MembersList->setSelectionMode(QAbstractItemView::NoSelection);
  layout->addWidget(d->MembersList);
  d->StatusLabel = new QLabel;
  d->StatusLabel->setTextFormat(Qt::PlainText);
  layout->addWidget(d->StatusLabel);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  layout->addWidget(buttons);

  // Filled before the signals are connected: the one candidate refresh below is enough.
  d->populateDeviceCombos();

  // Returning d moves the unique_ptr but not the object, so this pointer stays good in the
  // handlers until the destructor disconnects them.
  PortChannelDialog* self = d.get();
  QDialog* dialog = d->Dialog;
  for (QComboBox* combo : {d->FromDevice, d->ToDevice}) {
    // A combo with nothing chosen reports index -1, which is ignored here.
    d->connections_.push_back(
        QObject::connect(combo, &QComboBox::currentIndexChanged, dialog, [self](int index) {
          if (index >= 0) self->updateCandidates();
        }));
  }
  // The buttons go through handleCreate instead of straight to accept(), so OK closes the dialog
  // only when the choices pass.
  d->connections_.push_back(
      QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [self, dialog] {
        if (self->handleCreate()) dialog->accept();
      }));
  d->connections_.push_back(
      QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject));
  d->updateCandidates();
  return d;
}

void OpenPortChannelDialog(QWidget* parent, canvas::Canvas& canvas) {
  canvas::Canvas* c = &canvas;
  if (!c->Scene || !c->Diagram()) return;
  std::unique_ptr<PortChannelDialog> dialog = NewPortChannelDialog(parent, c->Editor.get());
  // Exec blocks until the dialog closes, so the object outlives its signals and is deleted on
  // return.
  dialog->Exec();
}

}  // namespace ws::ui
