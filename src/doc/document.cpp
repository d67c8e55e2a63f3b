#include "doc/document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "doc/zip_writer.h"
#include "json/diagram_codec.h"
#include "model/fs.h"
#include "model/path.h"

namespace ws {
namespace {

mode_t currentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

// The file the save lands on: a symbolic link is followed so that the link survives.
std::string saveTarget(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = realpath(path.c_str(), nullptr)) {
      std::string out = real;
      std::free(real);
      return out;
    }
  }
  return path;
}

// Keys every record by its own id, an empty id taking its key. Everything that edits a diagram
// finds records by their ids; a record filed under another key could be shown but never
// deleted, and of two records with one id only one could be shown.
template <class T>
Status keyByID(Maybe<RecordMap<T>>& records) {
  if (!records) return {};
  RecordMap<T> keyed;
  for (auto& [key, record] : *records) {
    if (!record) continue;
    if (record->ID.empty()) record->ID = key;
    if (!keyed.emplace(record->ID, record).second) return Fail("doc: duplicate id " + record->ID);
  }
  *records = std::move(keyed);
  return {};
}

Status keyRecordsByID(Diagram& d) {
  Status s = keyByID(d.Devices);
  if (s) s = keyByID(d.Links);
  if (s) s = keyByID(d.Texts);
  if (s) s = keyByID(d.Groups);
  if (s) s = keyByID(d.Stacks);
  return s;
}

Status writeEntries(ZipWriter& zip, const Document& doc) {
  if (auto s = zip.Add("manifest.json", EncodeManifest(doc.Manifest)); !s) return s;
  auto diagram = json::EncodeDiagram(*doc.Diagram, true);
  if (!diagram) return Fail(diagram.error());
  if (auto s = zip.Add("diagram.json", *diagram); !s) return s;
  for (const auto& [name, bytes] : doc.Assets) {
    if (auto s = zip.Add("assets/" + name, bytes); !s) return s;
  }
  for (const auto& [name, bytes] : doc.Templates) {
    if (auto s = zip.Add("templates/" + name, bytes); !s) return s;
  }
  return zip.Finish();
}

std::string zipText(zip_error_t* err) { return zip_error_strerror(err); }

// Reads one entry whole, refusing sizes above the cap before allocating anything.
Result<std::string> readAll(zip_t* za, zip_uint64_t index, const std::string& name) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(za, index, ZIP_FL_ENC_RAW, &st) != 0) return Fail(zip_strerror(za));
  if ((st.valid & ZIP_STAT_SIZE) && st.size > kMaxEntrySize) {
    return Fail("doc: entry too large: " + name);
  }
  zip_file_t* f = zip_fopen_index(za, index, 0);
  if (!f) return Fail(zip_strerror(za));
  std::string data;
  data.reserve(static_cast<size_t>(st.valid & ZIP_STAT_SIZE ? st.size : 0));
  char buf[65536];
  for (;;) {
    const zip_int64_t n = zip_fread(f, buf, sizeof buf);
    if (n < 0) {
      std::string text = zip_file_strerror(f);
      zip_fclose(f);
      return Fail(text);
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
    if (data.size() > kMaxEntrySize) {
      zip_fclose(f);
      return Fail("doc: entry too large: " + name);
    }
  }
  zip_fclose(f);
  return data;
}

struct ZipCloser {
  void operator()(zip_t* za) const { zip_discard(za); }
};

}  // namespace

std::shared_ptr<Document> NewDocument(std::shared_ptr<Diagram> diagram,
                                      const std::string& appVersion) {
  const Time now = Time::NowUTC();
  auto doc = std::make_shared<Document>();
  doc->Manifest = ws::Manifest{kFormatVersion, appVersion, now, now};
  doc->Diagram = std::move(diagram);
  return doc;
}

std::string EncodeManifest(const Manifest& m) {
  json::Writer w(true);
  w.BeginObject();
  w.KeyInt("format_version", m.FormatVersion);
  w.KeyString("app_version", m.AppVersion);
  w.Key("created_at");
  w.Time(m.CreatedAt);
  w.Key("modified_at");
  w.Time(m.ModifiedAt);
  w.EndObject();
  return *w.Finish();  // holds no reals, so it cannot fail
}

Status DecodeManifest(std::string_view text, Manifest& m) {
  auto v = json::ParseFirst(text);
  if (!v) return Fail(v.error());
  json::Reader r;
  if (!v->is_null() && r.ExpectObject(*v, "manifest")) {
    r.Int(*v, "format_version", m.FormatVersion);
    r.Str(*v, "app_version", m.AppVersion);
    r.Time(*v, "created_at", m.CreatedAt);
    r.Time(*v, "modified_at", m.ModifiedAt);
  }
  if (!r.ok()) return Fail(r.error());
  return {};
}

Status Save(const std::string& path, Document* doc) {
  if (!doc || !doc->Diagram) return Fail("doc: missing diagram");
  doc->Manifest.ModifiedAt = Time::NowUTC();

  const std::string target = saveTarget(path);
  struct stat existing {};
  const bool replacing = stat(target.c_str(), &existing) == 0;
  if (replacing && access(target.c_str(), W_OK) != 0) return Fail(SysError("open", path, errno));
  const mode_t mode = replacing ? (existing.st_mode & 07777) : (0666 & ~currentUmask());

  std::string tmp = PathDir(target) + "/." + PathBase(target) + ".tmp-XXXXXX";
  const int fd = mkstemp(tmp.data());
  if (fd < 0) return Fail(SysError("open", path, errno));
  std::FILE* out = fdopen(fd, "wb");
  if (!out) {
    const int err = errno;
    close(fd);
    unlink(tmp.c_str());
    return Fail(SysError("open", path, err));
  }

  ZipWriter zip(out);
  Status result = writeEntries(zip, *doc);
  if (result && std::fflush(out) != 0) result = Fail(SysError("write", path, errno));
  if (result && fchmod(fd, mode) != 0) result = Fail(SysError("chmod", path, errno));
  if (result && fsync(fd) != 0) result = Fail(SysError("sync", path, errno));
  if (std::fclose(out) != 0 && result) result = Fail(SysError("close", path, errno));
  if (result && rename(tmp.c_str(), target.c_str()) != 0) {
    result = Fail(SysError("rename", path, errno));
  }
  if (!result) unlink(tmp.c_str());
  return result;
}

Result<std::shared_ptr<Document>> Load(const std::string& path) {
  int code = 0;
  std::unique_ptr<zip_t, ZipCloser> za(zip_open(path.c_str(), ZIP_RDONLY, &code));
  if (!za) {
    zip_error_t err;
    zip_error_init_with_code(&err, code);
    std::string text = zipText(&err);
    zip_error_fini(&err);
    return Fail(text);
  }

  Manifest manifest;
  auto diagram = std::make_shared<Diagram>();
  std::map<std::string, std::string> assets, templates;

  const zip_int64_t count = zip_get_num_entries(za.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = zip_get_name(za.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (!raw) return Fail(zip_strerror(za.get()));
    const std::string name = raw;
    const std::string folder = PathDir(name);
    const bool isJSON = name == "diagram.json" || name == "manifest.json";
    // A directory entry ("assets/") holds no file of the folder.
    const bool isDirectory = !name.empty() && name.back() == '/';
    if (!isJSON && (isDirectory || (folder != "assets" && folder != "templates"))) continue;

    auto bytes = readAll(za.get(), static_cast<zip_uint64_t>(i), name);
    if (!bytes) return Fail(bytes.error());
    if (name == "diagram.json") {
      if (auto s = json::DecodeDiagram(*bytes, *diagram); !s) return Fail(s.error());
    } else if (name == "manifest.json") {
      if (auto s = DecodeManifest(*bytes, manifest); !s) return Fail(s.error());
    } else {
      (folder == "assets" ? assets : templates)[PathBase(name)] = std::move(*bytes);
    }
  }

  if (manifest.FormatVersion == 0) return Fail("doc: missing manifest");
  if (auto s = keyRecordsByID(*diagram); !s) return Fail(s.error());
  auto migrated = Migrate(manifest.FormatVersion, diagram);
  if (!migrated) return Fail(migrated.error());

  auto doc = std::make_shared<Document>();
  doc->Manifest = manifest;
  doc->Diagram = *migrated;
  doc->Assets = std::move(assets);
  doc->Templates = std::move(templates);
  return doc;
}

Result<std::shared_ptr<Diagram>> Migrate(int64_t version, std::shared_ptr<Diagram> diagram) {
  if (!diagram) return Fail("doc: missing diagram");
  if (version > kFormatVersion) return Fail("doc: unsupported format version");
  if (version == kFormatVersion) return diagram;

  auto copy = std::make_shared<Diagram>(*diagram);
  if (copy->CreatedAt.IsZero()) copy->CreatedAt = Time::NowUTC();
  if (copy->UpdatedAt.IsZero()) copy->UpdatedAt = Time::NowUTC();
  if (!copy->Stacks) copy->Stacks.emplace();
  if (!copy->Settings.LinkColors || !copy->Settings.StackLinkColors) {
    copy->Settings = DefaultDiagramSettings();
  }
  return copy;
}

}  // namespace ws
