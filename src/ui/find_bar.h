#pragma once

// "Find Device": a small bar over the top right of the canvas that lists, as the user types, the
// devices whose host name, management address, UUID, location or a tag holds the typed text, and
// brings the chosen one into view.

#include <QFrame>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/diagram.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

namespace ws::ui {

struct DeviceMatch {
  std::string DeviceID;
  QString Label;  // the host name, and the matching value when the host name is not it
};

// The devices matching the query (trimmed, any letter case, anywhere in a field), ordered by
// label and then id; none for an empty query.
std::vector<DeviceMatch> FindDevices(const ws::Diagram& diagram, const QString& query);

class FindBar : public QFrame {
 public:
  // Sits on `view`, following its size.
  explicit FindBar(QWidget* view);

  // The diagram searched, read anew at every search.
  std::function<std::shared_ptr<ws::Diagram>()> Diagram;
  // Brings a device into view and selects it; false when the canvas no longer shows it.
  std::function<bool(const std::string& deviceID)> OnShowDevice;

  QLineEdit* Query = nullptr;
  QLabel* Count = nullptr;
  QListWidget* Matches = nullptr;
  QToolButton* Previous = nullptr;
  QToolButton* Next = nullptr;
  QToolButton* Close = nullptr;

  // Shows the bar with the query selected for typing over, and searches again.
  void Open();
  // Hides the bar and gives the keyboard back to the canvas.
  void Dismiss();
  // Searches again, keeping the current device when it still matches.
  void Refresh();
  // Shows the current match.
  void ShowCurrent();
  // Moves to the next (1) or previous (-1) match, wrapping around, and shows it.
  void Step(int delta);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void place();
  void updateCount();
  std::string currentID() const;
};

}  // namespace ws::ui
