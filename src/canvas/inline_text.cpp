#include "canvas/inline_text.h"

#include <QGraphicsScene>
#include <QKeyEvent>
#include <QTextCursor>

namespace ws::canvas {

InlineTextItem::InlineTextItem(const QString& text, QGraphicsItem* parent)
    : QGraphicsTextItem(parent) {
  setPlainText(text);
}

void InlineTextItem::StartEditing() {
  if (Editing()) return;
  before_ = toPlainText();
  setTextInteractionFlags(Qt::TextEditorInteraction);
  setFocus(Qt::MouseFocusReason);
  QTextCursor all(document());
  all.select(QTextCursor::Document);
  setTextCursor(all);
}

bool InlineTextItem::Editing() const { return textInteractionFlags().testFlag(Qt::TextEditable); }

void InlineTextItem::FinishEditing(bool keep) {
  if (!Editing() || finishing_) return;
  // Losing the focus below comes back here; one ending per edit.
  finishing_ = true;
  // Whatever was pasted in, only its plain text stays.
  const QString text = keep ? toPlainText() : before_;
  setTextInteractionFlags(Qt::NoTextInteraction);
  QTextCursor cursor = textCursor();
  cursor.clearSelection();
  setTextCursor(cursor);
  setPlainText(text);
  clearFocus();
  finishing_ = false;
  // Told once the event that ended the edit is over: the owner may delete this very item in
  // answer (an empty text, a text placed and cancelled).
  QMetaObject::invokeMethod(
      this,
      [this, keep, text] {
        if (keep) {
          emit edited(text);
        } else {
          emit cancelled();
        }
      },
      Qt::QueuedConnection);
}

void InlineTextItem::keyPressEvent(QKeyEvent* event) {
  if (Editing()) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & Qt::ShiftModifier)) {
      FinishEditing(true);
      event->accept();
      return;
    }
    if (event->key() == Qt::Key_Escape) {
      FinishEditing(false);
      event->accept();
      return;
    }
  }
  QGraphicsTextItem::keyPressEvent(event);
}

void InlineTextItem::focusOutEvent(QFocusEvent* event) {
  QGraphicsTextItem::focusOutEvent(event);
  // A context menu of the text itself, or another window, takes the focus for a while; the edit
  // goes on when it comes back.
  if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
    return;
  FinishEditing(true);
}

bool EditingInPlace(const QGraphicsScene* scene) {
  if (!scene) return false;
  const auto* text = dynamic_cast<const InlineTextItem*>(scene->focusItem());
  return text && text->Editing();
}

}  // namespace ws::canvas
