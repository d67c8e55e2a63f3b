#include "doc/document.h"

#include <zip.h>

#include <algorithm>
#include <new>
#include <optional>
#include <set>
#include <vector>

#include "doc/zip_writer.h"
#include "json/diagram_codec.h"
#include "json/pruned.h"
#include "model/fs.h"
#include "model/path.h"

namespace ws {

// The layout of "manifest.json".
template <class Walk>
void Layout(Walk& w, json::Like<Manifest> auto& m) {
  w.Int("format_version", m.FormatVersion);
  w.Text("app_version", m.AppVersion);
  w.Time("created_at", m.CreatedAt);
  w.Time("modified_at", m.ModifiedAt);
}

namespace {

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

const char kArchiveTooLarge[] = "doc: archive too large: its entries hold more than 1 GiB";

// Refuses, before anything is written, a document that Load would refuse or that a plain ZIP
// archive cannot hold: a file this program cannot open again is no save.
Status checkSizes(const Document& doc, size_t manifestSize, size_t diagramSize) {
  const uint64_t entries = 2 + doc.Assets.size() + doc.Templates.size();
  if (entries > ZipWriter::kMaxEntries) {
    return Fail("doc: too many entries: " + std::to_string(entries) +
                ", a zip archive holds at most " + std::to_string(ZipWriter::kMaxEntries));
  }
  if (diagramSize > kMaxEntrySize) return Fail("doc: entry too large: diagram.json");
  uint64_t total = manifestSize + diagramSize;
  for (const auto& [folder, files] :
       {std::pair{"assets/", &doc.Assets}, {"templates/", &doc.Templates}}) {
    for (const auto& [name, bytes] : *files) {
      if (bytes.size() > kMaxEntrySize) return Fail("doc: entry too large: " + (folder + name));
      total += bytes.size();
    }
  }
  if (total > kMaxTotalSize) return Fail(kArchiveTooLarge);
  return {};
}

Status writeEntries(ZipWriter& zip, const Document& doc, const std::string& manifest,
                    const std::string& diagram) {
  if (auto s = zip.Add("manifest.json", manifest); !s) return s;
  if (auto s = zip.Add("diagram.json", diagram); !s) return s;
  for (const auto& [name, bytes] : doc.Assets) {
    if (auto s = zip.Add("assets/" + name, bytes); !s) return s;
  }
  for (const auto& [name, bytes] : doc.Templates) {
    if (auto s = zip.Add("templates/" + name, bytes); !s) return s;
  }
  return zip.Finish();
}

struct ZipCloser {
  void operator()(zip_t* za) const { zip_discard(za); }
};

// The archive reader's text for an error code of zip_open.
std::string zipText(int code) {
  zip_error_t err;
  zip_error_init_with_code(&err, code);
  std::string text = zip_error_strerror(&err);
  zip_error_fini(&err);
  return text;
}

// An entry Load reads, with the size its headers state when they state one.
struct Wanted {
  zip_uint64_t index;
  std::string name;
  std::optional<uint64_t> claimed;
};

bool isRead(const std::string& name) {
  if (name == "diagram.json" || name == "manifest.json") return true;
  // A directory entry ("assets/") holds no file of the folder.
  if (name.empty() || name.back() == '/') return false;
  const std::string folder = PathDir(name);
  return folder == "assets" || folder == "templates";
}

// The entries to read, in archive order. An archive whose headers admit to more than the caps
// is refused before anything is inflated.
Result<std::vector<Wanted>> plan(zip_t* za) {
  std::vector<Wanted> out;
  std::set<std::string> documentEntries;
  uint64_t total = 0;
  const zip_int64_t count = zip_get_num_entries(za, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    const char* raw = zip_get_name(za, index, ZIP_FL_ENC_RAW);
    if (!raw) return Fail(zip_strerror(za));
    std::string name = raw;
    if (!isRead(name)) continue;
    // Two of either would be merged into one diagram without a word, and a save would write
    // the merge.
    if ((name == "diagram.json" || name == "manifest.json") && !documentEntries.insert(name).second)
      return Fail("doc: duplicate entry " + name);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, index, ZIP_FL_ENC_RAW, &st) != 0) return Fail(zip_strerror(za));
    std::optional<uint64_t> claimed;
    if (st.valid & ZIP_STAT_SIZE) {
      if (st.size > kMaxEntrySize) return Fail("doc: entry too large: " + name);
      total += st.size;
      if (total > kMaxTotalSize) return Fail(kArchiveTooLarge);
      claimed = st.size;
    }
    out.push_back({index, std::move(name), claimed});
  }
  return out;
}

struct ZipFileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// Reads one entry whole into out, or only inflates and checks it when out is null. Memory is
// taken up only as inflated data arrives: the buffer is reserved at the claimed size, which the
// system hands out as untouched pages, and reading stops as soon as the entry outgrows its claim
// or a cap. The claims were checked against the caps, so together they bound what a load can
// take, however many entries share one stream of data.
Status readEntry(zip_t* za, const Wanted& entry, uint64_t& budget, std::string* out) {
  std::unique_ptr<zip_file_t, ZipFileCloser> f(zip_fopen_index(za, entry.index, 0));
  if (!f) return Fail(zip_strerror(za));
  uint64_t size = 0;
  char buf[65536];
  for (;;) {
    const zip_int64_t n = zip_fread(f.get(), buf, sizeof buf);
    if (n < 0) return Fail(zip_file_strerror(f.get()));
    if (n == 0) break;
    size += static_cast<uint64_t>(n);
    if (entry.claimed && size > *entry.claimed) {
      return Fail("doc: entry size mismatch: " + entry.name);
    }
    if (size > kMaxEntrySize) return Fail("doc: entry too large: " + entry.name);
    if (size > budget) return Fail(kArchiveTooLarge);
    if (!out) continue;
    if (size > out->capacity()) {
      // The claim at once, so that a large entry is not copied again at every doubling.
      out->reserve(std::max(size, entry.claimed.value_or(2 * out->capacity())));
    }
    out->append(buf, static_cast<size_t>(n));
  }
  if (entry.claimed && size != *entry.claimed) {
    return Fail("doc: entry size mismatch: " + entry.name);
  }
  budget -= size;
  return {};
}

const json::Shape& manifestShape() {
  static json::ShapeBook book;
  static const json::Shape& manifest = book.Record<Manifest>(0);
  return manifest;
}

Status decodeDiagram(std::string_view text, Diagram& d) {
  // A null diagram is a damaged file, not an empty diagram: saving it would write nothing back.
  return json::DecodeDiagram(text, d, kMaxDecodedSize, "doc: missing diagram");
}

std::string outOfMemory(const std::string& entry) { return "doc: out of memory reading " + entry; }

// Reads and decodes every wanted entry into the parts of a document.
Status readEntries(zip_t* za, const std::vector<Wanted>& wanted, Manifest& manifest,
                   Diagram& diagram, bool& haveDiagram, std::map<std::string, std::string>& assets,
                   std::map<std::string, std::string>& templates) {
  uint64_t budget = kMaxTotalSize;
  const auto readOne = [&](const Wanted& entry) -> Status {
    std::string bytes;
    if (auto s = readEntry(za, entry, budget, &bytes); !s) return s;
    if (entry.name == "diagram.json") {
      haveDiagram = true;
      return decodeDiagram(bytes, diagram);
    }
    if (entry.name == "manifest.json") return DecodeManifest(bytes, manifest);
    auto& folder = PathDir(entry.name) == "assets" ? assets : templates;
    folder[PathBase(entry.name)] = std::move(bytes);
    return {};
  };
  for (const Wanted& entry : wanted) {
    Status s;
    try {
      s = readOne(entry);
    } catch (const std::bad_alloc&) {
      return Fail(outOfMemory(entry.name));
    }
    if (!s && s.error().text() == json::kOutOfMemory) return Fail(outOfMemory(entry.name));
    if (!s) return s;
  }
  return {};
}

// Opens a written archive as Load would and inflates every entry Load reads, keeping nothing.
Status checkArchive(const std::string& path) {
  int code = 0;
  std::unique_ptr<zip_t, ZipCloser> za(zip_open(path.c_str(), ZIP_RDONLY, &code));
  if (!za) return Fail(zipText(code));
  auto wanted = plan(za.get());
  if (!wanted) return Fail(wanted.error());
  uint64_t budget = kMaxTotalSize;
  for (const Wanted& entry : *wanted) {
    if (auto s = readEntry(za.get(), entry, budget, nullptr); !s) return s;
  }
  return {};
}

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
  json::WriteRecord(w, m);
  return *w.Finish();  // holds no reals, so it cannot fail
}

Status DecodeManifest(std::string_view text, Manifest& m) {
  auto v = json::ParsePruned(text, manifestShape(), kMaxDecodedSize);
  if (!v) return Fail(v.error());
  const json::TreeReleaser release(*v);
  json::Reader r;
  if (!v->is_null()) json::ReadRecord(r, *v, "manifest", m);
  if (!r.ok()) return Fail(r.error());
  return {};
}

Status Save(const std::string& path, Document* doc) {
  if (!doc || !doc->Diagram) return Fail("doc: missing diagram");
  doc->Manifest.ModifiedAt = Time::NowUTC();
  const std::string manifest = EncodeManifest(doc->Manifest);
  auto diagram = json::EncodeDiagram(*doc->Diagram, true);
  if (!diagram) return Fail(diagram.error());
  if (auto s = checkSizes(*doc, manifest.size(), diagram->size()); !s) return s;
  const auto write = [&](std::FILE* out) {
    ZipWriter zip(out);
    return writeEntries(zip, *doc, manifest, *diagram);
  };
  // The old file is replaced only by an archive that opens again.
  const auto check = [](const std::string& written) -> Status {
    if (BeforeSaveCheck) BeforeSaveCheck(written);
    if (auto s = checkArchive(written); !s) {
      return Fail("doc: saved archive cannot be read: " + s.error().text());
    }
    return {};
  };
  return WriteFileAtomically(path, 0666, write, check);
}

Result<std::shared_ptr<Document>> Load(const std::string& path) {
  int code = 0;
  std::unique_ptr<zip_t, ZipCloser> za(zip_open(path.c_str(), ZIP_RDONLY, &code));
  if (!za) return Fail(zipText(code));
  // Whatever fails to allocate while the parts are read and put together fails the load with an
  // error; the program goes on.
  try {
    auto wanted = plan(za.get());
    if (!wanted) return Fail(wanted.error());
    Manifest manifest;
    auto diagram = std::make_shared<Diagram>();
    std::map<std::string, std::string> assets, templates;
    bool haveDiagram = false;
    if (auto s = readEntries(za.get(), *wanted, manifest, *diagram, haveDiagram, assets, templates);
        !s)
      return Fail(s.error());

    if (manifest.FormatVersion == 0) return Fail("doc: missing manifest");
    auto migrated = Migrate(manifest.FormatVersion, diagram);
    if (!migrated) return Fail(migrated.error());
    if (!haveDiagram) return Fail("doc: missing diagram");
    if (auto s = keyRecordsByID(**migrated); !s) return Fail(s.error());

    auto doc = std::make_shared<Document>();
    doc->Manifest = manifest;
    doc->Diagram = *migrated;
    doc->Assets = std::move(assets);
    doc->Templates = std::move(templates);
    return doc;
  } catch (const std::bad_alloc&) {
    return Fail(outOfMemory("diagram.json"));
  }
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
