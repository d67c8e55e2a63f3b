#include "ui/connect_port_dialog.h"

#include <QCollator>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "canvas/canvas.h"
#include "canvas/device_item.h"
#include "canvas/scene.h"
#include "canvas/view_gestures.h"
#include "edit/editor.h"

namespace ws::ui {
namespace {

QString toQ(const std::string& s) { return QString::fromStdString(s); }

std::set<std::pair<std::string, std::string>> portsInUse(const ws::Diagram& d) {
  std::set<std::pair<std::string, std::string>> used;
  if (!d.Links) return used;
  for (const auto& [id, link] : *d.Links) {
    if (!link) continue;
    if (!link->StackA) used.insert({link->PortA.DeviceID, link->PortA.PortID});
    if (!link->StackB) used.insert({link->PortB.DeviceID, link->PortB.PortID});
  }
  return used;
}

// The ports of one device, in the order the device lists them (then by name, numbers counted as
// numbers).
void addChoices(const ws::Device& device, const std::set<std::pair<std::string, std::string>>& used,
                std::vector<PortChoice>& out) {
  if (!device.Ports) return;
  std::vector<std::pair<int64_t, PortChoice>> ports;
  for (const auto& [key, port] : *device.Ports) {
    if (!port) continue;
    ports.push_back({port->Order,
                     {device.ID, key, device.Hostname.empty() ? device.ID : device.Hostname,
                      port->Name.empty() ? key : port->Name.str(), port->Kind,
                      used.contains({device.ID, key})}});
  }
  QCollator collator;
  collator.setNumericMode(true);
  std::stable_sort(ports.begin(), ports.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    return collator.compare(toQ(a.second.Name), toQ(b.second.Name)) < 0;
  });
  for (auto& [order, choice] : ports) out.push_back(std::move(choice));
}

QTreeWidget* newList(const QStringList& headers) {
  auto* list = new QTreeWidget();
  list->setHeaderLabels(headers);
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
  return list;
}

QTreeWidgetItem* newRow(const PortChoice& choice, size_t index, bool withDevice) {
  QStringList columns;
  if (withDevice) columns << toQ(choice.Device);
  columns << toQ(choice.Name) << toQ(choice.Kind)
          << (choice.InUse ? QStringLiteral("yes") : QString());
  auto* row = new QTreeWidgetItem(columns);
  row->setData(0, Qt::UserRole, qulonglong(index));
  return row;
}

// The first row still shown becomes the choice, so that typing and Enter are enough.
void chooseFirstShown(QTreeWidget* list) {
  QTreeWidgetItem* current = list->currentItem();
  if (current && !current->isHidden()) return;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = list->topLevelItem(i);
    if (row->isHidden()) continue;
    list->setCurrentItem(row);
    return;
  }
  list->setCurrentItem(nullptr);
}

}  // namespace

bool choiceMatches(const PortChoice& choice, const QString& filter) {
  const QString text = toQ(choice.Device) + ' ' + toQ(choice.Name) + ' ' + toQ(choice.Kind);
  for (const QString& word : filter.split(' ', Qt::SkipEmptyParts))
    if (!text.contains(word, Qt::CaseInsensitive)) return false;
  return true;
}

std::unique_ptr<ConnectPortDialog> NewConnectPortDialog(QWidget* parent, canvas::Canvas& canvas,
                                                        const std::string& deviceID) {
  const std::shared_ptr<ws::Diagram>& d = canvas.Diagram();
  if (!canvas.Scene || !d || !canvas.Scene->Devices.contains(deviceID)) return nullptr;
  const std::shared_ptr<ws::Device> device = FindRecord(d->Devices, deviceID);
  if (!device) return nullptr;

  std::unique_ptr<ConnectPortDialog> dialog(new ConnectPortDialog());
  dialog->canvas_ = &canvas;
  const auto used = portsInUse(*d);
  addChoices(*device, used, dialog->From);
  // Devices in host-name order; only those the canvas draws as devices can be linked here.
  std::vector<std::shared_ptr<ws::Device>> others;
  for (const auto& [id, item] : canvas.Scene->Devices)
    if (id != deviceID)
      if (auto other = FindRecord(d->Devices, id)) others.push_back(std::move(other));
  QCollator collator;
  collator.setNumericMode(true);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  std::stable_sort(others.begin(), others.end(), [&](const auto& a, const auto& b) {
    return collator.compare(toQ(a->Hostname.empty() ? a->ID : a->Hostname),
                            toQ(b->Hostname.empty() ? b->ID : b->Hostname)) < 0;
  });
  for (const auto& other : others) addChoices(*other, used, dialog->To);

  auto* window = new QDialog(parent);
  dialog->Dialog = window;
  window->setWindowTitle(QStringLiteral("Connect Port"));
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  auto* layout = new QVBoxLayout(window);

  const QString host = toQ(device->Hostname.empty() ? device->ID : device->Hostname);
  auto* fromTitle = new QLabel(QStringLiteral("Port of %1").arg(host));
  fromTitle->setTextFormat(Qt::PlainText);  // a host name is shown as typed
  dialog->FromFilter = new QLineEdit();
  dialog->FromFilter->setPlaceholderText(QStringLiteral("Filter ports"));
  dialog->FromFilter->setClearButtonEnabled(true);
  dialog->FromPorts =
      newList({QStringLiteral("Port"), QStringLiteral("Kind"), QStringLiteral("In use")});
  for (size_t i = 0; i < dialog->From.size(); ++i)
    dialog->FromPorts->addTopLevelItem(newRow(dialog->From[i], i, false));

  auto* toTitle = new QLabel(QStringLiteral("To a port of another device"));
  dialog->ToFilter = new QLineEdit();
  dialog->ToFilter->setPlaceholderText(QStringLiteral("Filter by device, port or kind"));
  dialog->ToFilter->setClearButtonEnabled(true);
  dialog->ToPorts = newList({QStringLiteral("Device"), QStringLiteral("Port"),
                             QStringLiteral("Kind"), QStringLiteral("In use")});
  dialog->ToCount = new QLabel();
  dialog->StatusLabel = new QLabel();

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
  dialog->ConnectButton =
      buttons->addButton(QStringLiteral("Connect"), QDialogButtonBox::AcceptRole);

  for (QWidget* widget : std::initializer_list<QWidget*>{
           fromTitle, dialog->FromFilter, dialog->FromPorts, toTitle, dialog->ToFilter,
           dialog->ToPorts, dialog->ToCount, dialog->StatusLabel, buttons})
    layout->addWidget(widget);
  // Only a button already in the dialog can be its default: Enter then connects.
  dialog->ConnectButton->setDefault(true);
  window->resize(520, 600);

  ConnectPortDialog* self = dialog.get();
  QObject::connect(dialog->FromFilter, &QLineEdit::textChanged, window,
                   [self] { self->filterFrom(); });
  QObject::connect(dialog->ToFilter, &QLineEdit::textChanged, window, [self] { self->filterTo(); });
  QObject::connect(dialog->FromPorts, &QTreeWidget::currentItemChanged, window,
                   [self] { self->updateButton(); });
  QObject::connect(dialog->ToPorts, &QTreeWidget::currentItemChanged, window,
                   [self] { self->updateButton(); });
  QObject::connect(buttons, &QDialogButtonBox::accepted, window, [self] {
    if (self->handleConnect()) self->Dialog->accept();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, window, &QDialog::reject);

  dialog->filterTo();
  dialog->FromPorts->setCurrentItem(nullptr);
  dialog->updateButton();
  dialog->FromFilter->setFocus();
  return dialog;
}

void ConnectPortDialog::filterFrom() {
  const QString filter = FromFilter->text();
  for (int i = 0; i < FromPorts->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = FromPorts->topLevelItem(i);
    row->setHidden(!choiceMatches(From[row->data(0, Qt::UserRole).toULongLong()], filter));
  }
  chooseFirstShown(FromPorts);
  updateButton();
}

void ConnectPortDialog::filterTo() {
  // The rows are made afresh for each filter, at most kMaxShown of them: a large network has
  // hundreds of thousands of ports.
  const QString filter = ToFilter->text();
  ToPorts->clear();
  size_t matches = 0;
  QList<QTreeWidgetItem*> rows;
  for (size_t i = 0; i < To.size(); ++i) {
    if (!choiceMatches(To[i], filter)) continue;
    if (++matches <= kMaxShown) rows.push_back(newRow(To[i], i, true));
  }
  ToPorts->addTopLevelItems(rows);
  ToCount->setText(
      matches > kMaxShown
          ? QStringLiteral("Showing %1 of %2 ports; type to narrow.").arg(kMaxShown).arg(matches)
          : QString());
  ToCount->setVisible(matches > kMaxShown);
  if (!filter.isEmpty()) chooseFirstShown(ToPorts);
  updateButton();
}

const PortChoice* ConnectPortDialog::chosen(const QTreeWidget* list,
                                            const std::vector<PortChoice>& choices) const {
  const QTreeWidgetItem* row = list->currentItem();
  if (!row || row->isHidden()) return nullptr;
  const size_t index = row->data(0, Qt::UserRole).toULongLong();
  return index < choices.size() ? &choices[index] : nullptr;
}

void ConnectPortDialog::updateButton() {
  ConnectButton->setEnabled(chosen(FromPorts, From) && chosen(ToPorts, To));
}

bool ConnectPortDialog::handleConnect() {
  const PortChoice* from = chosen(FromPorts, From);
  const PortChoice* to = chosen(ToPorts, To);
  if (!from || !to) {
    StatusLabel->setText(QStringLiteral("Choose a port on each side."));
    return false;
  }
  canvas::Scene& scene = *canvas_->Scene;
  const auto endpoint = [&](const PortChoice& choice) -> std::optional<canvas::ConnectEndpoint> {
    const std::shared_ptr<canvas::DeviceItem> device =
        canvas::findOr(scene.Devices, choice.DeviceID);
    if (!device) return std::nullopt;
    std::shared_ptr<canvas::PortItem> port = canvas::findOr(device->Ports, choice.PortID);
    if (!port) return std::nullopt;
    return canvas::ConnectEndpoint{std::move(port), choice.DeviceID, choice.PortID, {}, {}, false};
  };
  const std::optional<canvas::ConnectEndpoint> a = endpoint(*from);
  const std::optional<canvas::ConnectEndpoint> b = endpoint(*to);
  const auto links = [&] {
    const std::shared_ptr<ws::Diagram>& d = canvas_->Diagram();
    return d && d->Links ? d->Links->size() : size_t{0};
  };
  const size_t before = links();
  if (a && b) canvas::AddLinkBetween(scene, *canvas_->Editor, *a, *b);
  if (links() == before) {
    StatusLabel->setText(QStringLiteral("The port is no longer on the canvas."));
    return false;
  }
  return true;
}

int ConnectPortDialog::Exec() { return Dialog ? Dialog->exec() : QDialog::Rejected; }

void OpenConnectPortDialog(QWidget* parent, canvas::Canvas& canvas, const std::string& deviceID) {
  std::unique_ptr<ConnectPortDialog> dialog = NewConnectPortDialog(parent, canvas, deviceID);
  if (!dialog) return;
  dialog->Exec();
  delete dialog->Dialog.data();
}

}  // namespace ws::ui
