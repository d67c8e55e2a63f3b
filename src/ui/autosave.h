#pragma once

// Recovery copies of unsaved work. While the document has unsaved changes, a copy of it is
// written now and then into the per-user folder's "recovery" subfolder, with a small sidecar
// saying where it came from. A copy left by a process that no longer runs is offered back at the
// next start. The copy is taken on the GUI thread and written on a worker thread, so the window
// never waits for the disk.

#include <QLockFile>
#include <QObject>
#include <QSettings>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "doc/document.h"
#include "model/diagram.h"
#include "model/error.h"
#include "model/time.h"

class QWidget;

namespace ws::canvas {
struct Canvas;
}

namespace ws::ui {

class DocumentFile;

// The "ui.ini" key and its bounds: 0 turns autosave off; anything from 1 to 4 counts as 5; a
// missing, unreadable or negative value counts as the default.
inline constexpr const char* kAutosaveIntervalKey = "autosave/interval_seconds";
inline constexpr int kDefaultAutosaveSeconds = 60;
inline constexpr int kMinAutosaveSeconds = 5;
// The first change after a save is copied this soon, whatever the interval.
inline constexpr int kFirstChangeDelaySeconds = 5;
int autosaveIntervalSeconds(QSettings& settings);

// "<per-user folder>/recovery"; empty when there is no home.
std::string recoveryFolder();

// The sidecar beside a recovery copy.
struct RecoveryInfo {
  std::string OriginalPath;  // empty for a document never saved (written as null)
  std::string Title;         // the window title when the copy was taken
  Time WrittenAt;
  int64_t Pid = 0;
};
std::string EncodeRecoveryInfo(const RecoveryInfo& info);
Result<RecoveryInfo> DecodeRecoveryInfo(std::string_view text);

// A diagram's records copied by value into flat lists: quick to take on the GUI thread (one
// allocation per device and collection, none per port), made back into a diagram on the worker.
// It shares nothing with the original, so the worker may read it while the original is edited.
template <class T>
using FlatRecords = std::optional<std::vector<std::pair<std::string, T>>>;  // key, record
struct FlatDevice {
  Device Record;  // without its ports, which follow
  FlatRecords<Port> Ports;
};
struct FlatDiagram {
  Diagram Shell;  // the diagram's own fields; its collections are absent here
  FlatRecords<FlatDevice> Devices;
  FlatRecords<Link> Links;
  FlatRecords<Text> Texts;
  FlatRecords<Group> Groups;
  FlatRecords<Stack> Stacks;
};
FlatDiagram FlattenDiagram(const Diagram& diagram);
std::shared_ptr<Diagram> UnflattenDiagram(FlatDiagram flat);

// Everything one recovery write needs. The document it was opened from is shared, not copied:
// nothing changes a document's assets and template files once it is loaded, so the worker copies
// them, off the GUI thread.
struct RecoverySnapshot {
  FlatDiagram Diagram;
  ws::Manifest Manifest;
  std::shared_ptr<const ws::Document> Source;  // none for a document never saved
  RecoveryInfo Info;
};
// Taken on the GUI thread: the diagram, the manifest (a fresh one for a document never saved)
// and the document it was opened from.
RecoverySnapshot TakeRecoverySnapshot(const ws::Diagram& diagram,
                                      std::shared_ptr<const ws::Document> current,
                                      const std::string& appVersion, RecoveryInfo info);
// Writes the copy and then its sidecar, each atomically; any thread.
Status WriteRecovery(RecoverySnapshot& snapshot, const std::string& documentPath,
                     const std::string& sidecarPath);

// One recovery copy left by a process that no longer runs.
struct RecoveryEntry {
  std::string Token;  // the writing run's name for its files
  std::string DocumentPath, SidecarPath;
  RecoveryInfo Info;
  std::shared_ptr<ws::Document> Document;  // none when damaged
  std::string Error;                       // why it cannot be recovered; empty when it can
};

// What the user chose in the "Recover Unsaved Work" dialog.
struct RecoveryDecision {
  enum Action { Recover, Discard, Later } Choice = Later;
  size_t Index = 0;  // the entry recovered or discarded
};

// This run's recovery copies: written on a timer while the window's document is dirty, removed
// when it is saved or discarded and when the program ends normally.
class Autosave : public QObject {
  Q_OBJECT

 public:
  // Creates the recovery folder and takes this run's lock; without them autosave stays off,
  // which one log line says.
  // Copies the diagram of `canvas` for as long as `file` says it is changed.
  Autosave(const DocumentFile& file, canvas::Canvas& canvas);
  ~Autosave() override;

  bool Enabled() const { return enabled_; }
  // Whether a recovery write is due on the timer.
  bool Scheduled() const { return timer_.isActive(); }
  const std::string& Token() const { return token_; }
  std::string DocumentPath() const;
  std::string SidecarPath() const;

  // The window's document changed.
  void Changed();
  // The document on screen was saved, replaced or discarded: this run's copy goes.
  void DocumentClean();
  // Starts a recovery write of the document now, unless one is running or it is clean.
  void WriteNow();
  // Waits for the write in flight, if any, and handles its outcome.
  void WaitForWrite();

  // The copies of runs that no longer run. Their locks are held until ReleaseScanned, so that
  // another instance starting meanwhile does not offer them too.
  std::vector<RecoveryEntry> Scan();
  void ReleaseScanned();
  // Makes a scanned entry this run's own copy, so that it is kept until the document is saved.
  void Adopt(const RecoveryEntry& entry);

 signals:
  // Emitted on the worker thread when a write ends; handled on the GUI thread.
  void writeFinished();

 private:
  std::string pathOf(const std::string& token, const char* extension) const;
  Status prepareFolder();
  void removeOwnFiles();
  void disable(const std::string& why);

  const DocumentFile& file_;
  canvas::Canvas& canvas_;
  QTimer timer_;
  bool enabled_ = false;
  int interval_ = 0;  // seconds; 0 is off
  std::string folder_;
  std::string token_;
  std::unique_ptr<QLockFile> lock_;
  std::thread worker_;
  bool writing_ = false;
  Status outcome_;        // set by the worker, read after joining it
  bool failing_ = false;  // the last write failed; logged once until one succeeds
  // The diagram's UpdatedAt at the last write; none while this run has no copy.
  std::optional<Time> lastWrittenAt_;
  Time pendingAt_;  // the same for the write in flight
  std::vector<std::unique_ptr<QLockFile>> scannedLocks_;
};

// Removes an entry's files.
void DiscardEntry(const RecoveryEntry& entry);

}  // namespace ws::ui
