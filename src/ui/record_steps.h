#pragma once

// Undo steps for the dialogs that change the diagram in one sweep: the stacks, the project
// settings, a template applied to its devices. Such a step keeps the records it touched as they
// were before and after the change and puts them back whole, so that undo and redo only ever
// move between states the user really had, whatever the change did in between.

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model/diagram.h"

namespace ws::canvas {
struct Canvas;
}

namespace ws::ui {

// A record as it was at one moment: the shared record itself, which other steps and items may
// hold, and a copy of its contents then. Putting it back writes the contents into that same
// record, so that whatever holds it still reaches the diagram.
template <class T>
struct RecordCopy {
  std::shared_ptr<T> Record;
  T Contents;

  void PutBack() const { *Record = Contents; }
};

template <class T>
RecordCopy<T> CopyRecord(const std::shared_ptr<T>& record) {
  return {record, *record};
}

// Some records of one id-keyed collection at one moment, and whether the collection existed
// (a collection that was never created is written differently from an empty one).
template <class T>
struct RecordsAt {
  bool Present = false;
  std::map<std::string, RecordCopy<T>> Records;
};

// Every record of the collection.
template <class T>
RecordsAt<T> CopyRecords(const Maybe<RecordMap<T>>& collection) {
  RecordsAt<T> state{collection.has_value(), {}};
  if (!collection) return state;
  for (const auto& [id, record] : *collection)
    if (record) state.Records.emplace(id, CopyRecord(record));
  return state;
}

// Brings the collection back to `state` for every id that `state` or `other` names: the records
// of `state` return as themselves with their contents then, ids that only `other` names leave.
// Ids neither names are not touched.
template <class T>
void PutBack(Maybe<RecordMap<T>>& collection, const RecordsAt<T>& state,
             const RecordsAt<T>& other) {
  if (collection) {
    for (const auto& [id, copy] : other.Records)
      if (!state.Records.contains(id)) collection->erase(id);
  }
  for (const auto& [id, copy] : state.Records) {
    copy.PutBack();
    Ensure(collection)[id] = copy.Record;
  }
  if (state.Present) {
    Ensure(collection);
  } else if (collection && collection->empty()) {
    collection.reset();
  }
}

// Whether both name the same records with equal contents; `same` compares two contents.
template <class T>
bool SameRecords(const RecordsAt<T>& a, const RecordsAt<T>& b,
                 const std::function<bool(const T&, const T&)>& same) {
  if (a.Present != b.Present || a.Records.size() != b.Records.size()) return false;
  for (const auto& [id, copy] : a.Records) {
    const auto found = b.Records.find(id);
    if (found == b.Records.end() || found->second.Record != copy.Record ||
        !same(copy.Contents, found->second.Contents))
      return false;
  }
  return true;
}

// A device with its ports, which are shared records of their own.
struct DeviceCopy {
  RecordCopy<ws::Device> Device;
  std::vector<RecordCopy<ws::Port>> Ports;

  void PutBack() const;
};

DeviceCopy CopyDevice(const std::shared_ptr<ws::Device>& device);

// Pushes one step called `text` onto the canvas's history. Its redo runs `toAfter`, its undo
// `toBefore`; either then rebuilds the scene, runs `redrawn` when given and stamps the diagram.
// The diagram already holds the state after the change: the push's redo writes that state again
// and draws it.
void PushRecordsStep(canvas::Canvas& canvas, const QString& text, std::function<void()> toBefore,
                     std::function<void()> toAfter, std::function<void()> redrawn = {});

}  // namespace ws::ui
