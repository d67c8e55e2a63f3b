#include "edit/editor.h"

#include <QUndoCommand>
#include <array>
#include <utility>

#include "edit/link_rules.h"

namespace ws::edit {

ws::Time NextStamp(const ws::Time& previous) {
  const ws::Time now = ws::Time::NowUTC();
  if (now > previous) return now;
  int64_t seconds = previous.unixSeconds;
  int32_t nanos = previous.nanos + 1;
  if (nanos >= 1'000'000'000) {
    nanos = 0;
    ++seconds;
  }
  return ws::Time::FromUnix(seconds, nanos, 0);
}

namespace {

template <class T>
void file(Maybe<RecordMap<T>>& collection, const std::vector<std::shared_ptr<T>>& records) {
  for (const auto& record : records)
    if (record) Ensure(collection)[record->ID] = record;
}

template <class T>
void unfile(Maybe<RecordMap<T>>& collection, const std::vector<std::shared_ptr<T>>& records) {
  if (!collection) return;
  for (const auto& record : records)
    if (record) collection->erase(record->ID);
}

template <class T>
void write(const std::vector<Revision<T>>& revisions, bool forward) {
  for (const Revision<T>& revision : revisions)
    *revision.Record = forward ? revision.After : revision.Before;
}

// Links go first and come back last: they need the elements they end on.
void put(ws::Diagram& d, const Records& r) {
  file(d.Devices, r.Devices);
  file(d.Stacks, r.Stacks);
  file(d.Texts, r.Texts);
  file(d.Groups, r.Groups);
  file(d.Links, r.Links);
}

void take(ws::Diagram& d, const Records& r) {
  unfile(d.Links, r.Links);
  unfile(d.Groups, r.Groups);
  unfile(d.Texts, r.Texts);
  unfile(d.Stacks, r.Stacks);
  unfile(d.Devices, r.Devices);
}

template <class T>
void setPlace(const std::shared_ptr<T>& record, const ws::Point& at) {
  if (!record) return;
  record->PosX = at.X;
  record->PosY = at.Y;
}

void place(ws::Diagram& d, const Move& move, const ws::Point& at) {
  switch (move.Kind) {
    case Element::Device:
      setPlace(FindRecord(d.Devices, move.ID), at);
      break;
    case Element::Text:
      setPlace(FindRecord(d.Texts, move.ID), at);
      break;
    case Element::Stack:
      setPlace(FindRecord(d.Stacks, move.ID), at);
      break;
    case Element::Group:
      setPlace(FindRecord(d.Groups, move.ID), at);
      break;
  }
}

// Which collections existed: an undo that empties one the step created takes it away again, so
// that a collection that was never created is written as it was read.
std::array<bool, 5> presence(const ws::Diagram& d) {
  return {d.Devices.has_value(), d.Stacks.has_value(), d.Texts.has_value(), d.Groups.has_value(),
          d.Links.has_value()};
}

template <class T>
void dropIfCreated(Maybe<RecordMap<T>>& collection, bool existed) {
  if (!existed && collection && collection->empty()) collection.reset();
}

void restorePresence(ws::Diagram& d, const std::array<bool, 5>& existed) {
  dropIfCreated(d.Devices, existed[0]);
  dropIfCreated(d.Stacks, existed[1]);
  dropIfCreated(d.Texts, existed[2]);
  dropIfCreated(d.Groups, existed[3]);
  dropIfCreated(d.Links, existed[4]);
}

// Every revised record gets its contents after (forward) or before the change.
void writeRevisions(const Revisions& r, bool forward) {
  write(r.Devices, forward);
  write(r.Texts, forward);
  write(r.Groups, forward);
  write(r.Links, forward);
  write(r.Stacks, forward);
}

}  // namespace

// One step: the change forwards on redo, backwards on undo, on the diagram it was made for.
class ChangeCommand : public QUndoCommand {
 public:
  ChangeCommand(Editor* editor, std::shared_ptr<ws::Diagram> diagram, Change change)
      : QUndoCommand(change.Text),
        editor_(editor),
        diagram_(std::move(diagram)),
        change_(std::move(change)) {}

  void redo() override {
    if (!existed_) existed_ = presence(*diagram_);
    editor_->run(change_, true);
  }
  void undo() override {
    editor_->run(change_, false);
    if (existed_) restorePresence(*diagram_, *existed_);
  }

 private:
  Editor* editor_;
  std::shared_ptr<ws::Diagram> diagram_;
  Change change_;
  std::optional<std::array<bool, 5>> existed_;
};

Editor::Editor(std::shared_ptr<ws::Diagram> diagram, QObject* parent)
    : QObject(parent), diagram_(std::move(diagram)), history_(std::make_unique<QUndoStack>()) {
  if (diagram_) FillLinkLabels(*diagram_);
  connect(history_.get(), &QUndoStack::cleanChanged, this, [this] { announceModified(); });
}

Editor::~Editor() {
  // The steps refer to this editor; they go first, without telling anyone the history emptied.
  QObject::disconnect(history_.get(), nullptr, this, nullptr);
  history_.reset();
}

void Editor::Reset(std::shared_ptr<ws::Diagram> diagram) {
  if (!diagram) return;
  diagram_ = std::move(diagram);
  FillLinkLabels(*diagram_);
  // The old history refers to records of the old diagram.
  unrecorded_ = false;
  history_->clear();
  emit diagramReset();
  announceModified();
}

void Editor::MarkSaved() {
  unrecorded_ = false;
  history_->setClean();
  announceModified();
}

void Editor::announceModified() {
  if (Modified() == modified_) return;
  modified_ = !modified_;
  emit modifiedChanged(modified_);
}

void Editor::run(const Change& c, bool forward) {
  ws::Diagram& d = *diagram_;
  const Records& gone = forward ? c.Removed : c.Added;
  const Records& back = forward ? c.Added : c.Removed;
  take(d, gone);
  writeRevisions(c.Revised, forward);
  put(d, back);
  // A link drawn for the first time shows where it runs, unless it was given a label.
  for (const auto& link : back.Links)
    if (link && link->Label.empty()) link->Label = DefaultLinkLabel(d, *link);
  std::vector<Move> moves;
  for (const Move& move : c.Moves) {
    place(d, move, forward ? move.To : move.From);
    moves.push_back(forward ? move : Move{move.Kind, move.ID, move.To, move.From});
  }
  if (c.Settings) d.Settings = forward ? c.Settings->second : c.Settings->first;
  if (c.Title) d.Title = forward ? c.Title->second : c.Title->first;

  if (!gone.empty()) emit recordsRemoved(gone);
  if (!c.Revised.empty()) emit recordsChanged(c.Revised.records());
  if (!back.empty()) emit recordsAdded(back);
  if (!moves.empty()) emit elementsMoved(moves);
  if (c.Settings) emit settingsChanged();
  if (c.Title) emit titleChanged();
  stamp();
}

void Editor::stamp() {
  if (diagram_) diagram_->UpdatedAt = NextStamp(diagram_->UpdatedAt);
  emit changed();
}

void Editor::stampUnrecorded() {
  unrecorded_ = true;
  stamp();
  announceModified();
}

const QUndoCommand* Editor::Apply(Change change) {
  if (!diagram_ || change.empty()) return nullptr;
  auto* step = new ChangeCommand(this, diagram_, std::move(change));
  history_->push(step);  // runs it
  return step;
}

const QUndoCommand* Editor::Add(const QString& text, Records records) {
  return Apply({.Text = text, .Added = std::move(records)});
}

const QUndoCommand* Editor::Remove(const QString& text, Records records) {
  return Apply({.Text = text, .Removed = std::move(records)});
}

const QUndoCommand* Editor::Revise(const QString& text, Revisions revisions) {
  return Apply({.Text = text, .Revised = std::move(revisions)});
}

const QUndoCommand* Editor::MoveElements(const QString& text, std::vector<Move> moves) {
  return Apply({.Text = text, .Moves = std::move(moves)});
}

const QUndoCommand* Editor::ChangeSettings(const QString& text, ws::DiagramSettings after) {
  if (!diagram_ || Same(diagram_->Settings, after)) return nullptr;
  return Apply({.Text = text, .Settings = std::make_pair(diagram_->Settings, std::move(after))});
}

void Editor::RedrawSettings() {
  if (diagram_) emit settingsChanged();
}

void Editor::DeleteDevice(const std::string& deviceID) {
  if (!diagram_) return;
  auto device = FindRecord(diagram_->Devices, deviceID);
  if (!device) return;
  // Every link on it goes, drawn or not: a link left behind could never be selected again.
  Records gone{.Devices = {std::move(device)}};
  if (diagram_->Links) {
    for (const auto& [id, link] : *diagram_->Links)
      if (link && LinkEndsOnDevice(*link, deviceID)) gone.Links.push_back(link);
  }
  Remove("Delete Device", std::move(gone));
}

void Editor::DeleteLink(const std::string& linkID) {
  if (!diagram_) return;
  if (auto link = FindRecord(diagram_->Links, linkID)) Remove("Delete Link", {.Links = {link}});
}

void Editor::RecordView(double zoom, double centerX, double centerY) {
  if (!diagram_) return;
  diagram_->View.Zoom = zoom;
  diagram_->View.CenterX = centerX;
  diagram_->View.CenterY = centerY;
}

void Editor::SetShowGrid(bool shown) {
  if (!diagram_ || diagram_->View.ShowGrid == shown) return;
  diagram_->View.ShowGrid = shown;
  emit viewFlagsChanged();
  stampUnrecorded();
}

void Editor::SetSnapToGrid(bool snap) {
  if (!diagram_ || diagram_->View.SnapToGrid == snap) return;
  diagram_->View.SnapToGrid = snap;
  emit viewFlagsChanged();
  stampUnrecorded();
}

bool Editor::FoldIntoNewest(const QUndoCommand* step, const Revisions& revisions) {
  if (!isNewest(step)) return false;
  writeRevisions(revisions, true);
  if (!revisions.empty()) emit recordsChanged(revisions.records());
  // Folded into the saved step, the change is in no step's undo: undoing it would not come back
  // to what was saved.
  if (history_->isClean()) {
    stampUnrecorded();
  } else {
    stamp();
  }
  return true;
}

bool Editor::isNewest(const QUndoCommand* step) const {
  const int at = history_->index();
  return step && at > 0 && at == history_->count() && history_->command(at - 1) == step;
}

bool Editor::Withdraw(const QUndoCommand* step) {
  if (!isNewest(step)) return false;
  // The stack skips the undo of a command marked obsolete and only drops it: undone here first.
  auto* newest = const_cast<QUndoCommand*>(step);
  newest->undo();
  newest->setObsolete(true);
  history_->undo();
  return true;
}

}  // namespace ws::edit
