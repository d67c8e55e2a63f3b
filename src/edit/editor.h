#pragma once

// The one way to change a diagram. An editor owns one open diagram and its undo history; every
// gesture, dialog, inspector edit, paste, import and layout hands it a change, which it runs as
// one named, undoable step. Each step writes the records, stamps the diagram and announces what
// it did, so that whatever draws the diagram only has to listen.

#include <QObject>
#include <QUndoStack>
#include <memory>
#include <string>
#include <vector>

#include "edit/change.h"
#include "model/diagram.h"

class QUndoCommand;

namespace ws::edit {

class Editor : public QObject {
  Q_OBJECT

 public:
  explicit Editor(std::shared_ptr<ws::Diagram> diagram, QObject* parent = nullptr);
  ~Editor() override;
  Editor(const Editor&) = delete;
  Editor& operator=(const Editor&) = delete;

  // The diagram on screen, shared with whoever draws it; read it, never write it.
  const std::shared_ptr<ws::Diagram>& Diagram() const { return diagram_; }
  // No undo limit, no merging, no macros: the toolkit's defaults. Its clean state is where the
  // diagram was last saved (MarkSaved).
  QUndoStack* History() const { return history_.get(); }

  // Whether the diagram differs from what was last saved: the history moved away from the saved
  // step, or something changed that no step records (a grid switch, typing folded into the saved
  // step), which only the next save takes back.
  bool Modified() const { return unrecorded_ || !history_->isClean(); }
  // The diagram as it stands is what its file holds.
  void MarkSaved();

  // Opens another diagram: the history starts empty and listeners redraw from scratch.
  void Reset(std::shared_ptr<ws::Diagram> diagram);

  // The building blocks. Each runs as one step named by the change; an empty change is no step.
  // Answers the step pushed, or none.
  const QUndoCommand* Apply(Change change);
  const QUndoCommand* Add(const QString& text, Records records);
  const QUndoCommand* Remove(const QString& text, Records records);
  const QUndoCommand* Revise(const QString& text, Revisions revisions);
  const QUndoCommand* MoveElements(const QString& text, std::vector<Move> moves);
  const QUndoCommand* ChangeSettings(const QString& text, ws::DiagramSettings after);
  // Announces the settings as they stand, with no step and no stamp: whatever is drawn from them
  // is drawn again.
  void RedrawSettings();

  // Named operations that need the diagram to know what they touch.
  // A device goes with every link that ends on it, drawn or not.
  void DeleteDevice(const std::string& deviceID);
  void DeleteLink(const std::string& linkID);
  // Replaces one record's contents; nothing when they are equal.
  template <class T>
  void ReviseRecord(const QString& text, const std::shared_ptr<T>& record, T after) {
    Revisions revisions;
    edit::Revise(revisions, record, std::move(after));
    Revise(text, std::move(revisions));
  }

  // Where the view stands (zoom and centre) goes into the document when it is saved; no step and
  // no change of its own.
  void RecordView(double zoom, double centerX, double centerY);

  // The grid switches are part of the document but of no step: they only stamp it.
  void SetShowGrid(bool shown);
  void SetSnapToGrid(bool snap);

  // Folds a revision into `step` when it is still the newest step: the step holds the records,
  // so its undo and redo carry the new contents. False (and nothing written) otherwise.
  bool FoldIntoNewest(const QUndoCommand* step, const Revisions& revisions);
  // Undoes `step` for good when it is still the newest step: no redo brings it back.
  bool Withdraw(const QUndoCommand* step);

 signals:
  // Announced after the records are written, in this order within one step.
  void recordsRemoved(const ws::edit::Records& records);
  void recordsChanged(const ws::edit::Records& records);
  void recordsAdded(const ws::edit::Records& records);
  void elementsMoved(const std::vector<ws::edit::Move>& moves);
  void settingsChanged();
  void titleChanged();
  void viewFlagsChanged();
  // Another diagram, or the same one to be drawn again from scratch.
  void diagramReset();
  // The diagram was stamped: every step, undo, redo and grid switch ends here.
  void changed();
  // Modified turned on or off: a change since the save, or an undo back to it.
  void modifiedChanged(bool modified);

 private:
  friend class ChangeCommand;
  void run(const Change& change, bool forward);
  void stamp();
  // A change no step can take back: the diagram stays modified until saved.
  void stampUnrecorded();
  void announceModified();
  // Whether `step` is the newest step and not undone: nothing was done after it.
  bool isNewest(const QUndoCommand* step) const;

  std::shared_ptr<ws::Diagram> diagram_;
  std::unique_ptr<QUndoStack> history_;
  bool unrecorded_ = false;
  bool modified_ = false;  // as last announced
};

// Stamps for a diagram: now, but never at or before the previous stamp, so that an edit always
// counts as newer than the last save even when the stored time came from a clock that ran ahead.
ws::Time NextStamp(const ws::Time& previous);

}  // namespace ws::edit
