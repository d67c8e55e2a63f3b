#pragma once

// Holding Space pans the canvas; letting go returns to the tool in use before. It works wherever
// the keyboard is in the window (the canvas, a dock, a floating dock) except in widgets that take
// Space themselves: text fields and buttons.

#include <QObject>
#include <functional>
#include <optional>

class QWidget;

namespace ws::ui {

class SpacePan : public QObject {
 public:
  // Watches the keyboard of the whole application, for as long as `window` lives.
  SpacePan(QWidget* window, std::function<int()> tool, std::function<void(int)> setTool);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool inWindow(const QObject* receiver) const;
  void release();

  QWidget* window_;
  std::function<int()> tool_;
  std::function<void(int)> setTool_;
  std::optional<int> before_;  // the tool to return to while Space is held
};

}  // namespace ws::ui
