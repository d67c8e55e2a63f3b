#include "ui/autosave.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <utility>

#include "canvas/canvas.h"
#include "json/layout.h"
#include "model/fs.h"
#include "model/id.h"
#include "model/path.h"
#include "ui/document_file.h"
#include "ui/settings_values.h"
#include "ui/window_state.h"

namespace ws::ui {

// The layout of a recovery copy's sidecar.
template <class Walk>
void Layout(Walk& w, json::Like<RecoveryInfo> auto& info) {
  w.Text("original_path", info.OriginalPath, json::Empty::Null);
  w.Text("title", info.Title);
  w.Time("written_at", info.WrittenAt);
  w.Int("pid", info.Pid);
}

namespace {

// A sidecar is a few hundred bytes; anything far larger is not one.
constexpr uint64_t kSidecarCap = 64 << 10;

// A run names its files "<pid>-<8 hex digits>": the process id alone could come back after a
// reboot and overwrite a copy still waiting to be recovered.
bool isToken(std::string_view s) {
  const size_t dash = s.find('-');
  if (dash == 0 || dash == std::string_view::npos || s.size() - dash - 1 != 8) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const bool digit = c >= '0' && c <= '9';
    if (i < dash ? !digit : i > dash && !(digit || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// The run a file of the recovery folder belongs to: "<token>.topox", "<token>.json",
// "<token>.lock", or a temporary file ".<token>.<ext>.tmp-XXXXXX" a killed write left behind.
// Empty for anything else, which is never touched.
std::string tokenOf(const std::string& name, bool& temporary) {
  temporary = name.starts_with('.');
  const std::string_view rest = std::string_view(name).substr(temporary ? 1 : 0);
  const size_t dot = rest.find('.');
  if (dot == std::string_view::npos) return "";
  const std::string_view token = rest.substr(0, dot), ext = rest.substr(dot);
  if (!isToken(token)) return "";
  const bool known = temporary ? ext.starts_with(".topox.tmp-") || ext.starts_with(".json.tmp-")
                               : ext == ".topox" || ext == ".json" || ext == ".lock";
  return known ? std::string(token) : "";
}

void removeFile(const std::string& path) { (void)unlink(path.c_str()); }

template <class T>
FlatRecords<T> flatten(const Maybe<RecordMap<T>>& records) {
  if (!records) return std::nullopt;
  FlatRecords<T> flat(std::in_place);
  flat->reserve(records->size());
  for (const auto& [key, record] : *records) {
    if (record) flat->emplace_back(key, *record);
  }
  return flat;
}

// The device without its ports, which are copied on their own; the record is only read. Every
// field but the ports, in the record's order.
Device copyWithoutPorts(const Device& d) {
  return Device{
      d.ID,         d.TemplateID, d.Icon, d.Hostname, d.UUID, d.ManagementIP, d.ManagementPortID,
      d.Location,   d.Rack,       d.Role, d.Notes,    d.Tags, d.PosX,         d.PosY,
      std::nullopt, d.Labels};
}

template <class R, class T, class Make>
Maybe<RecordMap<R>> unflatten(FlatRecords<T>& flat, Make make) {
  if (!flat) return std::nullopt;
  Maybe<RecordMap<R>> records(std::in_place);
  // The keys come in map order: each goes in at the end without a search.
  for (auto& [key, record] : *flat) records->emplace_hint(records->end(), key, make(record));
  return records;
}
template <class T>
Maybe<RecordMap<T>> unflatten(FlatRecords<T>& flat) {
  return unflatten<T>(flat, [](T& record) { return std::make_shared<T>(std::move(record)); });
}

}  // namespace

int autosaveIntervalSeconds(QSettings& settings) {
  const std::optional<int> stored = settingsInt(settings, kAutosaveIntervalKey);
  const int seconds = stored.value_or(-1);
  if (seconds < 0) return kDefaultAutosaveSeconds;
  if (seconds == 0) return 0;
  return std::max(seconds, kMinAutosaveSeconds);
}

std::string recoveryFolder() {
  const std::string folder = configFolder();
  return folder.empty() ? "" : folder + "/recovery";
}

std::string EncodeRecoveryInfo(const RecoveryInfo& info) {
  json::Writer w(true);
  json::WriteRecord(w, info);
  return *w.Finish();  // holds no reals, so it cannot fail
}

Result<RecoveryInfo> DecodeRecoveryInfo(std::string_view text) {
  auto v = json::ParseFirst(text);
  if (!v) return Fail(Error::Wrap("recovery: sidecar: ", v.error()));
  json::Reader r;
  RecoveryInfo info;
  json::ReadRecord(r, *v, "sidecar", info);
  if (!r.ok()) return Fail(Error::Wrap("recovery: sidecar: ", r.error()));
  if (info.WrittenAt.IsZero() || info.Pid <= 0) return Fail("recovery: sidecar: incomplete");
  return info;
}

FlatDiagram FlattenDiagram(const Diagram& diagram) {
  FlatDiagram flat;
  Diagram& shell = flat.Shell;
  shell.ID = diagram.ID;
  shell.Title = diagram.Title;
  shell.CreatedAt = diagram.CreatedAt;
  shell.UpdatedAt = diagram.UpdatedAt;
  shell.Settings = diagram.Settings;
  shell.View = diagram.View;
  if (diagram.Devices) {
    flat.Devices.emplace();
    flat.Devices->reserve(diagram.Devices->size());
    for (const auto& [key, device] : *diagram.Devices) {
      if (!device) continue;
      flat.Devices->emplace_back(key,
                                 FlatDevice{copyWithoutPorts(*device), flatten(device->Ports)});
    }
  }
  flat.Links = flatten(diagram.Links);
  flat.Texts = flatten(diagram.Texts);
  flat.Groups = flatten(diagram.Groups);
  flat.Stacks = flatten(diagram.Stacks);
  return flat;
}

std::shared_ptr<Diagram> UnflattenDiagram(FlatDiagram flat) {
  auto d = std::make_shared<Diagram>(std::move(flat.Shell));
  d->Devices = unflatten<Device>(flat.Devices, [](FlatDevice& device) {
    auto record = std::make_shared<Device>(std::move(device.Record));
    record->Ports = unflatten(device.Ports);
    return record;
  });
  d->Links = unflatten(flat.Links);
  d->Texts = unflatten(flat.Texts);
  d->Groups = unflatten(flat.Groups);
  d->Stacks = unflatten(flat.Stacks);
  return d;
}

RecoverySnapshot TakeRecoverySnapshot(const Diagram& diagram,
                                      std::shared_ptr<const ws::Document> current,
                                      const std::string& appVersion, RecoveryInfo info) {
  RecoverySnapshot snapshot;
  if (current) {
    snapshot.Manifest = current->Manifest;
  } else {
    const Time now = Time::NowUTC();
    snapshot.Manifest = Manifest{kFormatVersion, appVersion, now, now};
  }
  snapshot.Manifest.FormatVersion = kFormatVersion;
  snapshot.Manifest.AppVersion = appVersion;
  snapshot.Source = std::move(current);
  snapshot.Diagram = FlattenDiagram(diagram);
  snapshot.Info = std::move(info);
  return snapshot;
}

Status WriteRecovery(RecoverySnapshot& snapshot, const std::string& documentPath,
                     const std::string& sidecarPath) {
  ws::Document doc;
  doc.Manifest = snapshot.Manifest;
  if (snapshot.Source) {
    doc.Assets = snapshot.Source->Assets;
    doc.Templates = snapshot.Source->Templates;
  }
  doc.Diagram = UnflattenDiagram(std::move(snapshot.Diagram));
  // The copy first: a sidecar always speaks of a complete copy.
  if (auto s = Save(documentPath, &doc); !s) return s;
  return WriteFileAtomically(sidecarPath, 0600, EncodeRecoveryInfo(snapshot.Info));
}

Autosave::Autosave(const DocumentFile& file, canvas::Canvas& canvas)
    : file_(file), canvas_(canvas) {
  token_ = std::to_string(getpid()) + "-" + NewID().substr(0, 8);
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, [this] { WriteNow(); });
  connect(this, &Autosave::writeFinished, this, &Autosave::WaitForWrite, Qt::QueuedConnection);
  interval_ = autosaveIntervalSeconds(*qsettings());

  folder_ = recoveryFolder();
  if (auto s = prepareFolder(); !s) {
    disable(s.error().text());
  } else {
    enabled_ = true;
  }
}

Status Autosave::prepareFolder() {
  if (folder_.empty()) return Fail("no per-user folder");
  if (auto s = MakeDirAll(PathDir(folder_)); !s) return s;
  // Private: the copies hold the user's unsaved work.
  if (mkdir(folder_.c_str(), 0700) != 0 && errno != EEXIST) {
    return Fail(SysError("mkdir", folder_, errno));
  }
  struct stat info {};
  if (stat(folder_.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return Fail(SysError("mkdir", folder_, ENOTDIR));
  }
  if (access(folder_.c_str(), W_OK | X_OK) != 0) return Fail(SysError("open", folder_, errno));
  const std::string lockPath = pathOf(token_, ".lock");
  lock_ = std::make_unique<QLockFile>(QString::fromStdString(lockPath));
  if (!lock_->tryLock(0)) return Fail("cannot lock " + lockPath);
  return {};
}

Autosave::~Autosave() {
  WaitForWrite();
  // A normal end: nothing is left to recover.
  if (enabled_) removeOwnFiles();
  ReleaseScanned();
  if (lock_) lock_->unlock();
}

void Autosave::disable(const std::string& why) {
  enabled_ = false;
  appendWindowStateLog("autosave off: " + why);
}

std::string Autosave::pathOf(const std::string& token, const char* extension) const {
  return folder_ + "/" + token + extension;
}
std::string Autosave::DocumentPath() const { return pathOf(token_, ".topox"); }
std::string Autosave::SidecarPath() const { return pathOf(token_, ".json"); }

void Autosave::Changed() {
  if (!enabled_ || interval_ == 0 || timer_.isActive() || writing_) return;
  // The first change after a save is copied soon; later ones within the interval.
  const int seconds = lastWrittenAt_ ? interval_ : std::min(kFirstChangeDelaySeconds, interval_);
  timer_.start(seconds * 1000);
}

void Autosave::DocumentClean() {
  WaitForWrite();  // else the write in flight would bring the copy back
  timer_.stop();
  if (enabled_) removeOwnFiles();
  lastWrittenAt_.reset();
}

void Autosave::WriteNow() {
  if (!enabled_ || writing_) return;
  const auto& diagram = canvas_.Diagram();
  if (!file_.Dirty() || !diagram) return;
  if (lastWrittenAt_ == diagram->UpdatedAt) return;  // the copy is current
  timer_.stop();                                     // this write is the one that was due
  // A recovery folder removed while the program runs is made again, with this run's lock in it;
  // when that fails, the write below fails and says so once.
  if (struct stat info{}; stat(folder_.c_str(), &info) != 0) {
    lock_.reset();
    (void)prepareFolder();
  }
  canvas::RecordViewState(canvas_);
  Time now = Time::NowLocal();
  now.nanos = 0;
  RecoveryInfo info{file_.Path(), file_.WindowTitle(diagram->Title).toStdString(), now,
                    static_cast<int64_t>(getpid())};
  auto snapshot = std::make_unique<RecoverySnapshot>(
      TakeRecoverySnapshot(*diagram, file_.Document(), file_.AppVersion(), std::move(info)));
  pendingAt_ = diagram->UpdatedAt;
  writing_ = true;
  worker_ = std::thread([this, snapshot = std::move(snapshot), documentPath = DocumentPath(),
                         sidecarPath = SidecarPath()]() mutable {
    outcome_ = WriteRecovery(*snapshot, documentPath, sidecarPath);
    snapshot.reset();  // the copy is freed here, not on the GUI thread
    emit writeFinished();
  });
}

void Autosave::WaitForWrite() {
  if (!writing_) return;  // already handled
  worker_.join();
  writing_ = false;
  if (outcome_) {
    lastWrittenAt_ = pendingAt_;
    failing_ = false;
    // A change made while the copy was being written is not in it yet.
    const auto& diagram = canvas_.Diagram();
    if (file_.Dirty() && diagram && diagram->UpdatedAt != *lastWrittenAt_) Changed();
    return;
  }
  // One line per run of failures: the user is never disturbed, the log is not flooded.
  if (!failing_) appendWindowStateLog("autosave failed: " + outcome_.error().text());
  failing_ = true;
}

void Autosave::removeOwnFiles() {
  removeFile(DocumentPath());
  removeFile(SidecarPath());
}

std::vector<RecoveryEntry> Autosave::Scan() {
  std::vector<RecoveryEntry> entries;
  if (folder_.empty()) return entries;
  auto names = ReadDirNames(folder_);
  if (!names) return entries;
  // Each other run's files: the temporaries a killed write left, and whether a copy is there.
  struct runFiles {
    std::vector<std::string> temporaries;
    bool hasCopy = false;
  };
  std::map<std::string, runFiles> runs;  // by token
  for (const std::string& name : *names) {
    bool temporary = false;
    const std::string token = tokenOf(name, temporary);
    if (token.empty() || token == token_) continue;
    runFiles& run = runs[token];
    if (temporary) {
      run.temporaries.push_back(name);
    } else if (!name.ends_with(".lock")) {
      run.hasCopy = true;
    }
  }
  for (const auto& [token, run] : runs) {
    auto lock = std::make_unique<QLockFile>(QString::fromStdString(pathOf(token, ".lock")));
    if (!lock->tryLock(0)) continue;  // that run is still going: its copy is its own
    for (const std::string& name : run.temporaries) removeFile(folder_ + "/" + name);
    if (!run.hasCopy) continue;  // a run that ended with nothing to recover; its lock goes now
    RecoveryEntry entry;
    entry.Token = token;
    entry.DocumentPath = pathOf(token, ".topox");
    entry.SidecarPath = pathOf(token, ".json");
    if (auto text = ReadWholeFile(entry.SidecarPath, kSidecarCap); !text) {
      entry.Error = text.error().text();
    } else if (auto info = DecodeRecoveryInfo(*text); !info) {
      entry.Error = info.error().text();
    } else if (auto doc = Load(entry.DocumentPath); !doc) {
      entry.Info = *info;
      entry.Error = doc.error().text();
    } else {
      entry.Info = *info;
      entry.Document = *doc;
    }
    scannedLocks_.push_back(std::move(lock));
    entries.push_back(std::move(entry));
  }
  // Newest first; damaged ones, which carry no time, last.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return b.Info.WrittenAt < a.Info.WrittenAt;
  });
  return entries;
}

void Autosave::ReleaseScanned() {
  for (auto& lock : scannedLocks_) lock->unlock();
  scannedLocks_.clear();
}

void Autosave::Adopt(const RecoveryEntry& entry) {
  if (!enabled_ || !entry.Document) return;
  WaitForWrite();
  // This run's sidecar first, then the copy moves under this run's name: whatever happens in
  // between, one complete copy with its sidecar stays on disk.
  RecoveryInfo info = entry.Info;
  info.Pid = getpid();
  info.Title =
      file_.WindowTitle(canvas_.Diagram() ? canvas_.Diagram()->Title : std::string()).toStdString();
  Status s = WriteFileAtomically(SidecarPath(), 0600, EncodeRecoveryInfo(info));
  if (s && rename(entry.DocumentPath.c_str(), DocumentPath().c_str()) != 0) {
    s = Fail(SysError("rename", entry.DocumentPath, errno));
  }
  if (!s) {
    removeFile(SidecarPath());
    appendWindowStateLog("autosave failed: " + s.error().text());
    return;
  }
  removeFile(entry.SidecarPath);
  lastWrittenAt_ = canvas_.Diagram() ? canvas_.Diagram()->UpdatedAt : Time{};
}

void DiscardEntry(const RecoveryEntry& entry) {
  removeFile(entry.DocumentPath);
  removeFile(entry.SidecarPath);
}

}  // namespace ws::ui
