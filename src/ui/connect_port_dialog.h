#pragma once

// "Connect Port…": links a port of one device to a port of another device picked from lists
// instead of aimed at with the mouse; the way to link the ports of crowded devices, and to link
// from the keyboard. The link is made as a drag between the two ports makes it ("Add Link").

#include <QDialog>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace ws::canvas {
struct Canvas;
}

namespace ws::ui {

// One port the dialog offers.
struct PortChoice {
  std::string DeviceID;
  std::string PortID;  // the port's key in the device's port map
  std::string Device;  // the host name, else the id
  std::string Name;    // the port's name, else its key
  std::string Kind;
  bool InUse = false;  // a link ends at it
};

// Whether every word of the filter occurs in the choice's device, name or kind, letter case
// ignored; an empty filter matches everything.
bool choiceMatches(const PortChoice& choice, const QString& filter);

class ConnectPortDialog {
 public:
  // The most rows the list of other devices' ports shows at once; typing narrows it.
  static constexpr size_t kMaxShown = 500;

  QPointer<QDialog> Dialog;
  QLineEdit* FromFilter = nullptr;
  QTreeWidget* FromPorts = nullptr;  // this device's ports; item data: the index in From
  QLineEdit* ToFilter = nullptr;
  QTreeWidget* ToPorts = nullptr;  // the other devices' ports; item data: the index in To
  QLabel* ToCount = nullptr;
  QLabel* StatusLabel = nullptr;
  QPushButton* ConnectButton = nullptr;
  std::vector<PortChoice> From;
  std::vector<PortChoice> To;

  // Runs modally; the dialog's result code.
  int Exec();
  // Makes the link between the chosen ports as one step; false, with the reason in the status
  // line, when a choice is missing or a port is no longer drawn.
  bool handleConnect();
  void filterFrom();
  void filterTo();

 private:
  friend std::unique_ptr<ConnectPortDialog> NewConnectPortDialog(QWidget* parent,
                                                                 canvas::Canvas& canvas,
                                                                 const std::string& deviceID);
  ConnectPortDialog() = default;
  const PortChoice* chosen(const QTreeWidget* list, const std::vector<PortChoice>& choices) const;
  void updateButton();

  canvas::Canvas* canvas_ = nullptr;
};

// The dialog for linking a port of the device; none when the canvas does not draw that device.
std::unique_ptr<ConnectPortDialog> NewConnectPortDialog(QWidget* parent, canvas::Canvas& canvas,
                                                        const std::string& deviceID);

// The dialog over the window, run modally.
void OpenConnectPortDialog(QWidget* parent, canvas::Canvas& canvas, const std::string& deviceID);

}  // namespace ws::ui
