#pragma once

// The "Port Channels" dialog bundles existing physical links between two devices into a port
// channel: a "port-channel" port on each device listing its member ports, and one logical link
// between the two channel ports. Accepting pushes one undoable "Create Port Channel" step; the
// dialog itself never touches the diagram.

#include <QDialog>
#include <QMetaObject>
#include <QPointer>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "edit/change.h"
#include "model/diagram.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QWidget;

namespace ws::edit {
class Editor;
}

namespace ws::canvas {
struct Canvas;
}

namespace ws::ui {

inline constexpr size_t kMaxChannelMembers = 16;

// The device's "port-channel" port of that name (letter case ignored), or a new one added to the
// device. An empty name stands for "Port Channel <first six characters of the device id>".
// No port for a missing device; `second` says whether the port was created.
// A port it creates takes `reuseID` when that is given and free, so that doing a step again
// makes the very port the first time made.
std::pair<std::shared_ptr<ws::Port>, bool> findOrCreatePort(ws::Device* device,
                                                            const std::string& name,
                                                            const std::string& reuseID = {});

// Trimmed, without blanks and repeats, in order of first appearance, at most 16.
std::vector<std::string> normalizeMembers(const std::vector<std::string>& members);

// For each of the two devices, its own port at the end of every listed link, in link order.
// Missing and logical links are skipped.
std::map<std::string, std::vector<std::string>> collectMemberPorts(
    const ws::Diagram& diagram, const ws::Device& first, const ws::Device& second,
    const std::vector<std::string>& linkIDs);

// The "Create Port Channel" step: the two devices with their channel ports (made, or copied from
// the ports of that name they have) listing the ticked members, and the logical link between
// them. The diagram itself is left as it is.
edit::Change portChannelChange(const ws::Diagram& diagram, const std::shared_ptr<ws::Device>& first,
                               const std::string& firstPortName,
                               const std::shared_ptr<ws::Device>& second,
                               const std::string& secondPortName,
                               const std::vector<std::string>& memberLinkIDs,
                               const std::string& label);

class PortChannelDialog {
 public:
  ~PortChannelDialog();
  PortChannelDialog(const PortChannelDialog&) = delete;
  PortChannelDialog& operator=(const PortChannelDialog&) = delete;

  QPointer<QDialog> Dialog;
  edit::Editor* Editor = nullptr;        // the channel goes through it as one step
  std::shared_ptr<ws::Diagram> Diagram;  // the editor's, read only
  QComboBox* FromDevice = nullptr;       // item data: the device id
  QComboBox* ToDevice = nullptr;
  QLineEdit* FromPort = nullptr;
  QLineEdit* ToPort = nullptr;
  QLineEdit* LabelEdit = nullptr;
  QLabel* MembersLabel = nullptr;
  QListWidget* MembersList = nullptr;  // checkable items, Qt::UserRole: the link id
  QLabel* StatusLabel = nullptr;

  // Runs modally; the dialog's result code.
  int Exec();

  // OK: checks the choices, shows what is missing in the status label, and otherwise pushes the
  // step. True when the dialog may close.
  bool handleCreate();
  void populateDeviceCombos();
  void updateCandidates();
  std::string linkEndpointLabel(const std::string& deviceID, const std::string& portID) const;
  // The non-logical links between the two devices, either way round.
  std::vector<std::shared_ptr<ws::Link>> linksBetween(const std::string& a,
                                                      const std::string& b) const;
  std::vector<std::string> selectedMemberLinks() const;
  static std::string deviceID(const QComboBox* combo);
  void createPortChannelCommand(const std::string& firstDeviceID, const std::string& secondDeviceID,
                                const std::vector<std::string>& memberLinkIDs,
                                const std::string& firstPortName, const std::string& secondPortName,
                                const std::string& label);

 private:
  friend std::unique_ptr<PortChannelDialog> NewPortChannelDialog(QWidget* parent,
                                                                 edit::Editor* editor);
  PortChannelDialog() = default;
  void setStatus(const char* text);

  std::vector<QMetaObject::Connection> connections_;
};

std::unique_ptr<PortChannelDialog> NewPortChannelDialog(QWidget* parent, edit::Editor* editor);

// "Diagram" > "Port Channels": the dialog over the window, run modally, when the window has a
// canvas with a scene, a diagram and an undo history.
void OpenPortChannelDialog(QWidget* parent, canvas::Canvas& canvas);

}  // namespace ws::ui
