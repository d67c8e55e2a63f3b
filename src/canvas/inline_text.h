#pragma once

// Text edited in place on the canvas: a group's title, a free text. It shows plain text only, and
// an edit ends as a user expects: Enter (without Shift) or a click elsewhere keeps it, Escape
// puts the text back as it was.

#include <QGraphicsTextItem>
#include <QString>

#include "canvas/item_tags.h"

namespace ws::canvas {

class InlineTextItem : public QGraphicsTextItem {
  Q_OBJECT

 public:
  explicit InlineTextItem(const QString& text, QGraphicsItem* parent = nullptr);

  // Makes the text editable, gives it the keyboard and selects all of it.
  void StartEditing();
  bool Editing() const;
  // Ends an edit in progress as Enter would (keep) or as Escape would (cancel).
  void FinishEditing(bool keep);

 signals:
  // Once per edit that ends by Enter or by focus leaving, with the text as typed (already reset
  // to plain text); the listener decides whether anything changed. Both are told from the event
  // loop, after the key or click that ended the edit, so a listener may delete the item.
  void edited(const QString& text);
  // Escape ended an edit; the text is back as it was before the edit.
  void cancelled();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  QString before_;
  bool finishing_ = false;
};

// A free text of the diagram.
class TextItem final : public InlineTextItem {
 public:
  enum { Type = kTextKind };
  using InlineTextItem::InlineTextItem;
  int type() const override { return Type; }
};

// True when the scene's keyboard focus is on a text being edited in place: keys then belong to
// the text, not to the canvas's own key handling.
bool EditingInPlace(const QGraphicsScene* scene);

}  // namespace ws::canvas
