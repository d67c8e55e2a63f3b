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

#include "canvas/scene.h"
#include "canvas/undo.h"
#include "model/id.h"
#include "ui/main_window.h"

namespace ws::ui {

namespace {

QString toQ(const std::string& s) { return QString::fromStdString(s); }

// Trimming goes through Qt so that the same white space counts here as in the widgets.
std::string trimmed(const std::string& s) { return toQ(s).trimmed().toStdString(); }

bool sameIgnoringCase(const std::string& a, const std::string& b) {
  return toQ(a).compare(toQ(b), Qt::CaseInsensitive) == 0;
}

bool isLogical(const std::string& kind) { return sameIgnoringCase(trimmed(kind), "logical"); }

// The first n characters; ids are hex, but a hand-edited file may hold anything, and a cut
// through a multi-byte character would not survive the trip into Qt.
std::string idPrefix(const std::string& id, qsizetype n) {
  return QString::fromStdString(id).left(n).toStdString();
}

template <class T>
std::shared_ptr<T> lookup(const Maybe<RecordMap<T>>& records, const std::string& id) {
  if (!records) return nullptr;
  const auto found = records->find(id);
  return found == records->end() ? nullptr : found->second;
}

const char* const kDefaultLabel = "Port Channel";

}  // namespace

// --- the channel in the records ----------------------------------------------------------------

std::pair<std::shared_ptr<ws::Port>, bool> findOrCreatePort(ws::Device* device,
                                                            const std::string& name,
                                                            const std::string& reuseID) {
  if (!device) return {nullptr, false};
  RecordMap<ws::Port>& ports = Ensure(device->Ports);
  std::string wanted = trimmed(name);
  if (wanted.empty()) wanted = "Port Channel " + idPrefix(device->ID, 6);
  for (const auto& [key, port] : ports) {
    if (port && sameIgnoringCase(port->Name, wanted) &&
        sameIgnoringCase(port->Kind, "port-channel"))
      return {port, false};
  }
  auto port = std::make_shared<ws::Port>();
  port->ID = reuseID;
  while (port->ID.empty() || ports.contains(port->ID)) port->ID = NewID();
  port->Name = wanted;
  port->Kind = "port-channel";
  port->Side = "top";
  port->Order = int64_t(ports.size()) + 1;
  ports[port->ID] = port;
  return {port, true};
}

std::vector<std::string> normalizeMembers(const std::vector<std::string>& members) {
  std::vector<std::string> taken;
  for (const std::string& entry : members) {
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
  std::map<std::string, std::vector<std::string>> ports{{first.ID, {}}, {second.ID, {}}};
  for (const std::string& linkID : linkIDs) {
    const std::shared_ptr<ws::Link> link = lookup(diagram.Links, linkID);
    if (!link || isLogical(link->Kind)) continue;
    for (const ws::Device* device : {&first, &second}) {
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

void refreshScene(canvas::Scene* scene) {
  if (!scene) return;
  // The rebuild registers the logical link afresh, which hides (or shows again) its members.
  scene->RebuildFromDiagram();
  scene->UpdateTimestamp();
}

}  // namespace

void applyPortChannel(ws::Diagram& diagram, canvas::Scene* scene, ws::Device& first,
                      const std::string& firstPortName, ws::Device& second,
                      const std::string& secondPortName, portChannelState& state) {
  // A redo makes the ports and the link under the ids the first run picked, so that later steps
  // which name them (a label edit, a deletion) still find them.
  const auto [p1, created1] = findOrCreatePort(&first, firstPortName, state.fromPortID);
  const auto [p2, created2] = findOrCreatePort(&second, secondPortName, state.toPortID);
  state.fromPortID = p1->ID;
  state.toPortID = p2->ID;
  state.fromCreated = created1;
  state.toCreated = created2;
  state.fromMembers = p1->ChannelMembers;
  state.toMembers = p2->ChannelMembers;

  std::map<std::string, std::vector<std::string>> members =
      collectMemberPorts(diagram, first, second, state.memberLinkIDs);
  // A reused port takes the new members in place of its old ones: the channel is what was ticked.
  p1->ChannelMembers = normalizeMembers(members[first.ID]);
  p2->ChannelMembers = normalizeMembers(members[second.ID]);

  RecordMap<ws::Link>& links = Ensure(diagram.Links);
  if (!state.link) state.link = std::make_shared<ws::Link>();
  const std::shared_ptr<ws::Link> link = state.link;
  while (link->ID.empty() || links.contains(link->ID)) link->ID = NewID();
  link->PortA = {first.ID, p1->ID};
  link->PortB = {second.ID, p2->ID};
  link->Kind = "logical";
  link->Label = state.label;
  links[link->ID] = link;
  state.linkID = link->ID;
  refreshScene(scene);
}

void revertPortChannel(ws::Diagram& diagram, canvas::Scene* scene, ws::Device& first,
                       ws::Device& second, const portChannelState& state) {
  if (diagram.Links) diagram.Links->erase(state.linkID);
  const auto restore = [](ws::Device& device, const std::string& portID,
                          const std::vector<std::string>& members, bool created) {
    if (!device.Ports) return;
    const auto found = device.Ports->find(portID);
    if (found == device.Ports->end()) return;
    if (found->second) found->second->ChannelMembers = members;
    if (created) device.Ports->erase(found);
  };
  restore(first, state.fromPortID, state.fromMembers, state.fromCreated);
  restore(second, state.toPortID, state.toMembers, state.toCreated);
  refreshScene(scene);
}

// --- the dialog ----------------------------------------------------------------------------

PortChannelDialog::~PortChannelDialog() {
  for (const QMetaObject::Connection& c : connections_) QObject::disconnect(c);
  // A parent deletes its dialogs only when it goes itself; one per opening would pile up.
  if (Dialog) delete Dialog.data();
}

int PortChannelDialog::Exec() { return Dialog ? Dialog->exec() : int(QDialog::Rejected); }

void PortChannelDialog::setStatus(const char* text) {
  StatusLabel->setText(QString::fromUtf8(text));
}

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
    const std::string name =
        device->Hostname.empty() ? device->TemplateID + " " + shortID : device->Hostname;
    const QString text = toQ(name + " (" + shortID + ")");
    FromDevice->addItem(text, toQ(id));
    ToDevice->addItem(text, toQ(id));
  }
  if (ToDevice->count() >= 2) ToDevice->setCurrentIndex(1);
}

std::string PortChannelDialog::linkEndpointLabel(const std::string& deviceID,
                                                 const std::string& portID) const {
  const std::shared_ptr<ws::Device> device = Diagram ? lookup(Diagram->Devices, deviceID) : nullptr;
  if (!device) return portID;
  const std::shared_ptr<ws::Port> port = lookup(device->Ports, portID);
  const std::string portName = port && !port->Name.empty() ? port->Name : portID;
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
    if ((da == a && db == b) || (da == b && db == a)) found.push_back(link);
  }
  return found;
}

void PortChannelDialog::updateCandidates() {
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
    auto* item = new QListWidgetItem(toQ(text), MembersList);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setData(Qt::UserRole, toQ(link->ID));
    item->setCheckState(Qt::Checked);
  }
}

std::vector<std::string> PortChannelDialog::selectedMemberLinks() const {
  std::vector<std::string> ids;
  for (int row = 0; row < MembersList->count(); ++row) {
    const QListWidgetItem* item = MembersList->item(row);
    if (item->checkState() == Qt::Checked)
      ids.push_back(item->data(Qt::UserRole).toString().toStdString());
  }
  return ids;
}

bool PortChannelDialog::handleCreate() {
  if (!Diagram || !Scene || !Undo) return false;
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
  if (!Diagram || !Undo) return;
  const std::shared_ptr<ws::Device> first = lookup(Diagram->Devices, firstDeviceID);
  const std::shared_ptr<ws::Device> second = lookup(Diagram->Devices, secondDeviceID);
  if (!first || !second) return;
  auto state = std::make_shared<portChannelState>();
  state->memberLinkIDs = memberLinkIDs;
  state->label = label;
  // The step outlives this dialog: it holds the records and the scene, never the widgets.
  canvas::Scene* scene = Scene;
  std::shared_ptr<ws::Diagram> diagram = Diagram;
  Undo->Push(canvas::NewCommand(
      QStringLiteral("Create Port Channel"),
      [=] {
        applyPortChannel(*diagram, scene, *first, firstPortName, *second, secondPortName, *state);
      },
      [=] { revertPortChannel(*diagram, scene, *first, *second, *state); }));
}

std::unique_ptr<PortChannelDialog> NewPortChannelDialog(QWidget* parent,
                                                        std::shared_ptr<ws::Diagram> diagram,
                                                        canvas::Scene* scene,
                                                        canvas::UndoStack* undo) {
  std::unique_ptr<PortChannelDialog> d(new PortChannelDialog);
  d->Diagram = std::move(diagram);
  d->Scene = scene;
  d->Undo = undo;
  d->Dialog = new QDialog(parent);
  d->Dialog->setWindowTitle(QStringLiteral("Port Channels"));
  d->Dialog->resize(520, 420);

  auto* layout = new QVBoxLayout(d->Dialog);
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
  d->MembersList->setSelectionMode(QAbstractItemView::NoSelection);
  layout->addWidget(d->MembersList);
  d->StatusLabel = new QLabel;
  d->StatusLabel->setTextFormat(Qt::PlainText);
  layout->addWidget(d->StatusLabel);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  layout->addWidget(buttons);

  // Filled before the signals are connected: the one candidate refresh below is enough.
  d->populateDeviceCombos();

  PortChannelDialog* self = d.get();
  QDialog* dialog = d->Dialog;
  for (QComboBox* combo : {d->FromDevice, d->ToDevice}) {
    d->connections_.push_back(
        QObject::connect(combo, &QComboBox::currentIndexChanged, dialog, [self](int index) {
          if (index >= 0) self->updateCandidates();
        }));
  }
  d->connections_.push_back(
      QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [self, dialog] {
        if (self->handleCreate()) dialog->accept();
      }));
  d->connections_.push_back(
      QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject));
  d->updateCandidates();
  return d;
}

void OpenPortChannelDialog(MainWindow& window) {
  canvas::Canvas* c = window.Canvas.get();
  if (!c || !c->Scene || !c->Diagram || !c->UndoStack) return;
  std::unique_ptr<PortChannelDialog> dialog =
      NewPortChannelDialog(window.Window, c->Diagram, c->Scene.get(), c->UndoStack.get());
  dialog->Exec();
}

}  // namespace ws::ui
