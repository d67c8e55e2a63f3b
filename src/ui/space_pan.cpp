#include "ui/space_pan.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "canvas/inline_text.h"
#include "canvas/view.h"

namespace ws::ui {
namespace {

// The graphics view a widget is, or whose viewport it is.
const QGraphicsView* graphicsView(const QWidget* w) {
  if (const auto* view = qobject_cast<const QGraphicsView*>(w)) return view;
  return w->parentWidget() ? qobject_cast<const QGraphicsView*>(w->parentWidget()) : nullptr;
}

bool takesSpace(const QWidget* w) {
  // A text being edited on the canvas takes its keys through the view.
  if (const QGraphicsView* view = graphicsView(w); view && canvas::EditingInPlace(view->scene()))
    return true;
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
         qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
         qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractButton*>(w);
}

}  // namespace

SpacePan::SpacePan(QWidget* window, std::function<int()> tool, std::function<void(int)> setTool)
    : QObject(window), window_(window), tool_(std::move(tool)), setTool_(std::move(setTool)) {
  qApp->installEventFilter(this);
}

bool SpacePan::inWindow(const QObject* receiver) const {
  const auto* w = qobject_cast<const QWidget*>(receiver);
  if (!w || takesSpace(w)) return false;
  const QWidget* top = w->window();
  if (top == window_) return true;
  return qobject_cast<const QDockWidget*>(top) && top->parentWidget() == window_;
}

void SpacePan::release() {
  if (!before_) return;
  // A tool chosen while Space was down stays.
  if (tool_() == canvas::ToolPan) setTool_(*before_);
  before_.reset();
}

bool SpacePan::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::WindowDeactivate && watched == window_) release();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Space) return false;
  if (key->isAutoRepeat()) return before_.has_value();  // held down: nothing more to do
  if (type == QEvent::KeyRelease) {
    if (!before_) return false;
    release();
    return true;
  }
  if (before_ || key->modifiers() != Qt::NoModifier || !inWindow(watched)) return false;
  // Not in the middle of a gesture: a link being drawn or a device being dragged would be cut
  // off by the change of tool.
  if (QApplication::mouseButtons() != Qt::NoButton) return false;
  const int current = tool_();
  if (current == canvas::ToolPan) return false;
  before_ = current;
  setTool_(canvas::ToolPan);
  return true;
}

}  // namespace ws::ui
