#include "ui/inspector.h"

#include <QComboBox>
#include <QDockWidget>
#include <QFormLayout>
#include <QGraphicsScene>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>

#include "canvas/canvas.h"
#include "canvas/item_tags.h"
#include "canvas/scene.h"
#include "canvas/view.h"
#include "edit/editor.h"
#include "edit/link_rules.h"
#include "ui/address_field.h"
#include "ui/window_state.h"

namespace ws::ui {
namespace {

const char kHint[] = "Select a device or link to edit properties.";
constexpr int kInspectorMinWidth = 240;

std::string trim(const std::string& s) {
  const char* blanks = " \t\n\r\v\f";
  const size_t first = s.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// Document data shown in the inspector never renders as markup.
QLabel* plainLabel(const std::string& text) {
  auto* label = new QLabel(QString::fromStdString(text));
  label->setTextFormat(Qt::PlainText);
  // Long values (UUIDs, endpoints) must not widen the dock.
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return label;
}

QLabel* messageLabel(const QString& text) {
  auto* label = new QLabel(text);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  return label;
}

// Every inspector page claims the same minimum width, so the dock keeps its width as the pages
// change: a dock that grows shrinks and scrolls the canvas view while the mouse button is still
// down on the device just selected, and the toolkit drags that device along with the scroll.
QWidget* fixedWidthPage(QWidget* widget) {
  widget->setMinimumWidth(kInspectorMinWidth);
  widget->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  return widget;
}

}  // namespace

std::string joinHostPort(const std::string& host, const std::string& port) {
  const std::string h = trim(host), p = trim(port);
  if (h.empty()) return p;
  if (p.empty()) return h;
  return h + ":" + p;
}

std::string wrapEndpointLabel(const std::string& text) {
  const size_t blank = text.find(' ');
  if (text.empty() || blank == std::string::npos || blank == 0 || blank == text.size() - 1) {
    return text;
  }
  const size_t rest = text.find_first_not_of(' ', blank);
  // Only blanks after the first one: there is no second line to break to.
  if (rest == std::string::npos) return text;
  return text.substr(0, blank) + "\n" + text.substr(rest);
}

Inspector::Inspector(QMainWindow* window, canvas::Canvas& canvas,
                     const std::shared_ptr<templates::Store>& templates)
    : QObject(window), window_(window), canvas_(canvas), templates_(templates) {
  dock_ = new QDockWidget("Inspector", window);
  dock_->setObjectName("InspectorDock");
  dock_->setVisible(WindowStateKeeper::InspectorVisible());
  dock_->setWidget(fixedWidthPage(messageLabel(kHint)));
  window->addDockWidget(Qt::RightDockWidgetArea, dock_);
  if (canvas_.Scene) {
    connect(canvas_.Scene->QScene.get(), &QGraphicsScene::selectionChanged, this,
            [this] { Refresh(); });
  }
  Refresh();
}

void Inspector::showPage(QWidget* widget) {
  if (QWidget* old = dock_->widget()) old->deleteLater();
  dock_->setWidget(fixedWidthPage(widget));
}

void Inspector::Refresh() {
  if (!canvas_.Scene) return;
  const QList<QGraphicsItem*> items =
      enforceSingleSelection(canvas_.Scene->QScene->selectedItems());
  if (items.size() >= 2) {
    std::vector<std::string> devices;
    for (const QGraphicsItem* item : items)
      if (item->type() == canvas::kDeviceKind) devices.push_back(canvas::itemID(item));
    if (devices.size() == size_t(items.size())) {
      showDevices(devices);
    } else {
      showPage(messageLabel("Multiple items selected."));
    }
    return;
  }
  const QGraphicsItem* item = items.isEmpty() ? nullptr : items.front();
  switch (item ? item->type() : 0) {
    case canvas::kLinkKind:
      showLink(canvas::itemID(item));
      break;
    case canvas::kDeviceKind:
      showDevice(canvas::itemID(item));
      break;
    case canvas::kGroupKind:
      showGroup(canvas::itemID(item));
      break;
    case canvas::kTextKind:
      showText(canvas::itemID(item));
      break;
    default:
      showPage(messageLabel(kHint));
  }
}

QList<QGraphicsItem*> Inspector::enforceSingleSelection(QList<QGraphicsItem*> items) {
  if (!canvas_.View || canvas_.View->Tool() == canvas::ToolEdit || items.size() <= 1) {
    return items;
  }
  QGraphicsItem* kept = items.back();
  for (QGraphicsItem* item : items) {
    if (item != kept) item->setSelected(false);
  }
  return {kept};
}

void Inspector::showDevice(const std::string& deviceID) {
  const std::shared_ptr<ws::Device> found = FindRecord(canvas_.Diagram()->Devices, deviceID);
  if (!found) {
    showPage(messageLabel("Device not found."));
    return;
  }
  const ws::Device& device = *found;
  const std::optional<templates::Template> tmpl = templateByID(device.TemplateID);
  const auto fromTemplate = [&](const std::string templates::Template::*field) {
    return tmpl ? (*tmpl).*field : std::string("Unknown");
  };

  auto* form = new QWidget(window_);
  auto* layout = new QFormLayout(form);
  auto* hostname = new QLineEdit(QString::fromStdString(device.Hostname));
  auto* ip = new QLineEdit(QString::fromStdString(device.ManagementIP));
  markInvalidAddresses(ip);
  layout->addRow("Hostname", hostname);
  layout->addRow("Management IP", ip);
  layout->addRow("Template", plainLabel(device.TemplateID));
  layout->addRow("UUID", plainLabel(device.UUID));
  layout->addRow("Vendor", plainLabel(fromTemplate(&templates::Template::Vendor)));
  layout->addRow("Model", plainLabel(fromTemplate(&templates::Template::Model)));
  layout->addRow("Category", plainLabel(fromTemplate(&templates::Template::Category)));
  layout->addRow("Ports", plainLabel(std::to_string(device.Ports ? device.Ports->size() : 0)));
  QObject::connect(hostname, &QLineEdit::editingFinished, form,
                   [this, deviceID, hostname] { ReviseHostname(deviceID, hostname->text()); });
  QObject::connect(ip, &QLineEdit::editingFinished, form,
                   [this, deviceID, ip] { ReviseManagementIP(deviceID, ip->text()); });
  showPage(form);
}

void Inspector::showLink(const std::string& linkID) {
  const std::shared_ptr<ws::Link> found = FindRecord(canvas_.Diagram()->Links, linkID);
  if (!found) {
    showPage(messageLabel("Link not found."));
    return;
  }
  const ws::Link& link = *found;
  auto* form = new QWidget(window_);
  auto* layout = new QFormLayout(form);
  auto* label = new QLineEdit(QString::fromStdString(link.Label));
  layout->addRow("Label", label);
  // The known kinds, and whatever other kind the file holds, so that showing it changes nothing.
  auto* kind = new QComboBox;
  for (const char* known : kLinkKinds) kind->addItem(QString::fromLatin1(known));
  if (kind->findText(QString::fromStdString(link.Kind)) < 0)
    kind->addItem(QString::fromStdString(link.Kind));
  kind->setCurrentText(QString::fromStdString(link.Kind));
  layout->addRow("Kind", kind);
  const ws::Diagram& d = *canvas_.Diagram();
  const std::string kindA = edit::EndPortKind(d, link.PortA, link.StackA);
  const std::string kindB = edit::EndPortKind(d, link.PortB, link.StackB);
  if (edit::PortMediaDiffer(kindA, kindB)) {
    QLabel* warning =
        plainLabel("The ports are of different media: " + kindA + " and " + kindB + ".");
    warning->setWordWrap(true);
    layout->addRow(warning);
  }
  layout->addRow("Endpoints", plainLabel(wrapEndpointLabel(LinkEndpointsLabel(d, link))));
  QObject::connect(label, &QLineEdit::editingFinished, form,
                   [this, linkID, label] { ReviseLinkLabel(linkID, label->text()); });
  QObject::connect(kind, &QComboBox::activated, form,
                   [this, linkID, kind] { ReviseLinkKind(linkID, kind->currentText()); });
  showPage(form);
}

namespace {

// One inspector edit: the text trimmed, an unchanged value no step.
template <class T>
void reviseField(edit::Editor& editor, const QString& stepText, const std::shared_ptr<T>& record,
                 std::string T::*field, const QString& typed) {
  if (!record) return;
  const std::string value = trim(typed.toStdString());
  if (value == (*record).*field) return;
  T after = *record;
  after.*field = value;
  editor.ReviseRecord(stepText, record, std::move(after));
}

}  // namespace

void Inspector::ReviseHostname(const std::string& deviceID, const QString& text) {
  reviseField(*canvas_.Editor, "Edit Hostname", FindRecord(canvas_.Diagram()->Devices, deviceID),
              &ws::Device::Hostname, text);
}

void Inspector::ReviseManagementIP(const std::string& deviceID, const QString& text) {
  reviseField(*canvas_.Editor, "Edit Management IP",
              FindRecord(canvas_.Diagram()->Devices, deviceID), &ws::Device::ManagementIP, text);
}

void Inspector::ReviseLinkKind(const std::string& linkID, const QString& kind) {
  reviseField(*canvas_.Editor, "Edit Link", FindRecord(canvas_.Diagram()->Links, linkID),
              &ws::Link::Kind, kind);
}

void Inspector::ReviseLinkLabel(const std::string& linkID, const QString& text) {
  reviseField(*canvas_.Editor, "Edit Link Label", FindRecord(canvas_.Diagram()->Links, linkID),
              &ws::Link::Label, text);
}

std::optional<templates::Template> Inspector::templateByID(const std::string& templateID) const {
  if (templateID.empty() || !templates_) return std::nullopt;
  auto t = templates_->Get(templateID);
  if (!t) return std::nullopt;
  return *t;
}

std::string EndpointLabel(const ws::Diagram& d, const std::string& deviceID,
                          const std::string& portID,
                          const std::optional<ws::StackEndpoint>& stack) {
  const auto deviceByID = [&](const std::string& id) { return FindRecord(d.Devices, id); };
  const auto portName = [](const ws::Device& device, const std::string& id) {
    if (device.Ports) {
      auto it = device.Ports->find(id);
      if (it != device.Ports->end() && it->second && !it->second->Name.empty())
        return it->second->Name.str();
    }
    return id;
  };
  if (!stack) {
    const auto device = deviceByID(deviceID);
    return device ? joinHostPort(device->Hostname, portName(*device, portID)) : portID;
  }
  const std::shared_ptr<ws::Stack> s = FindRecord(d.Stacks, stack->StackID);
  if (stack->Abstract) {
    if (!s) return "Stack";
    if (std::string name = trim(s->Name); !name.empty()) return name;
    if (std::string vm = trim(s->Vendor + " " + s->Model); !vm.empty()) return vm;
    return "Stack";
  }
  if (s && s->Members) {
    for (const ws::StackMember& m : *s->Members) {
      if (m.ID != stack->MemberID) continue;
      if (const auto device = deviceByID(m.DeviceID)) {
        return joinHostPort(device->Hostname, portName(*device, stack->PortID));
      }
      break;
    }
  }
  return joinHostPort("", stack->PortID);
}

std::string LinkEndpointsLabel(const ws::Diagram& diagram, const ws::Link& link) {
  const std::string a = EndpointLabel(diagram, link.PortA.DeviceID, link.PortA.PortID, link.StackA);
  const std::string b = EndpointLabel(diagram, link.PortB.DeviceID, link.PortB.PortID, link.StackB);
  return a.empty() || b.empty() ? "" : a + " -> " + b;
}

}  // namespace ws::ui
