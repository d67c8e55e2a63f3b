#pragma once

// The two modal dialogs around a single device: the new-device dialog turns a template into a
// `Device` record, the edit-device dialog changes a placed device's descriptive fields, which
// land on the diagram as one undoable "Edit Device" step.

#include <QDialog>
#include <QPointer>
#include <QUndoCommand>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/diagram.h"
#include "model/error.h"
#include "templates/store.h"
#include "templates/template.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace ws::canvas {
struct Canvas;
class Scene;
}  // namespace ws::canvas

namespace ws::ui {

// The values the edit dialog changes; `IP` is the device's `ManagementIP`.
struct deviceFields {
  std::string Hostname;
  std::string UUID;
  std::string IP;
  std::string Location;
  std::string Rack;
  std::string Role;
  std::string Notes;
  std::vector<std::string> Tags;

  bool operator==(const deviceFields&) const = default;
};

// Pieces between commas, trimmed, empty ones dropped; order and repeats kept.
std::vector<std::string> splitTags(std::string_view text);
// Trimmed non-empty tags joined by ", ".
std::string joinTags(const std::vector<std::string>& tags);

deviceFields snapshotDeviceFields(const Device& device);
void applyDeviceFields(Device& device, const deviceFields& fields);

// A new device (fresh id, position zero) with a copy of every template port. `fields` are the
// dialog's values as read; an empty host name becomes "<vendor>-<model>" and a switch without
// an icon gets the switch icon.
std::shared_ptr<Device> deviceFromTemplate(const templates::Template& t,
                                           const deviceFields& fields);

// The field widgets both device dialogs show, named after the record fields so that tests and the
// window can find them in either dialog.
struct DeviceFieldWidgets {
  QLineEdit* Hostname = nullptr;
  QLineEdit* UUID = nullptr;  // read only
  QLineEdit* IP = nullptr;
  QLineEdit* Location = nullptr;
  QLineEdit* Rack = nullptr;
  QLineEdit* Role = nullptr;
  QPlainTextEdit* Notes = nullptr;
  QLineEdit* Tags = nullptr;

  // The widgets' values, trimmed.
  deviceFields Fields() const;
};

struct NewDevice {
  std::shared_ptr<ws::Device> Device;
  templates::Template Template;
};

class NewDeviceDialog : public DeviceFieldWidgets {
 public:
  ~NewDeviceDialog();
  NewDeviceDialog(const NewDeviceDialog&) = delete;
  NewDeviceDialog& operator=(const NewDeviceDialog&) = delete;

  // Deleted with this record (or earlier with its parent).
  QPointer<QDialog> Dialog;
  // Entry i stands for `Templates[i]`.
  QComboBox* TemplateBox = nullptr;
  std::shared_ptr<templates::Store> Store;
  std::vector<templates::Template> Templates;

  // Runs modally; none when cancelled or when no template is chosen.
  std::optional<NewDevice> Exec();
  // What accepting the dialog gives for the values now in its widgets.
  std::optional<NewDevice> deviceFromInputs() const;

 private:
  friend Result<std::unique_ptr<NewDeviceDialog>> NewNewDeviceDialog(
      std::shared_ptr<templates::Store> store, QWidget* parent, const std::string& templateID);
  NewDeviceDialog() = default;
};

// The dialog with the template of `templateID` selected (the first one when empty or unknown);
// the store's error when its templates cannot be listed.
Result<std::unique_ptr<NewDeviceDialog>> NewNewDeviceDialog(std::shared_ptr<templates::Store> store,
                                                            QWidget* parent,
                                                            const std::string& templateID);

// The drop of a template: the dialog with that template chosen, run modally. The device the user
// confirmed (position zero; the caller places it), none when cancelled, or the store's error
// when the dialog could not be built (then nothing was shown).
Result<std::shared_ptr<Device>> RunNewDevice(std::shared_ptr<templates::Store> store,
                                             QWidget* parent, const std::string& templateID);

class EditDeviceDialog : public DeviceFieldWidgets {
 public:
  ~EditDeviceDialog();
  EditDeviceDialog(const EditDeviceDialog&) = delete;
  EditDeviceDialog& operator=(const EditDeviceDialog&) = delete;

  QPointer<QDialog> Dialog;
  QLabel* TemplateLabel = nullptr;  // only when a template label was given

  // Runs modally; whether the user accepted.
  bool Exec();

 private:
  friend std::unique_ptr<EditDeviceDialog> NewEditDeviceDialog(QWidget* parent,
                                                               const Device& device,
                                                               const std::string& templateLabel);
  EditDeviceDialog() = default;
};

// Filled from the device; a non-empty label adds the line "Template: <label>".
std::unique_ptr<EditDeviceDialog> NewEditDeviceDialog(QWidget* parent, const Device& device,
                                                      const std::string& templateLabel);

// "<vendor> <model>" of the device's template, or empty when it has none or the store cannot
// give it.
std::string editDeviceTemplateLabel(templates::Store* store, const Device& device);

// Hands the accepted dialog's fields to the editor as one "Edit Device" step, which applies it
// at once; also when nothing changed.
void PushEditDevice(canvas::Canvas& canvas, const std::shared_ptr<Device>& device,
                    const deviceFields& after);

// The whole double-click edit: nothing for an unknown id or a missing canvas or diagram;
// otherwise the dialog, and on acceptance one "Edit Device" step.
void EditDevice(QWidget* parent, canvas::Canvas* canvas, templates::Store* store,
                const std::string& deviceID);

}  // namespace ws::ui
