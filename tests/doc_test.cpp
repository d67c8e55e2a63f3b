#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/stat.h>
#include <zip.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <new>
#include <set>
#include <vector>

#include "doc/document.h"
#include "doc/zip_writer.h"
#include "json/diagram_codec.h"
#include "rich_diagram.h"
#include "test_support.h"

namespace ws {
namespace {

// The largest single allocation made through operator new while tracking is on.
std::atomic<bool> trackAllocations = false;
std::atomic<size_t> largestAllocation = 0;
// Allocations counted while tracking; when failIn is set, the allocation it counts down to fails.
std::atomic<long> allocations = 0;
std::atomic<long> failIn = 0;
// Bytes held through operator new, and the most held since peakBytes was last reset.
std::atomic<int64_t> heldBytes = 0;
std::atomic<int64_t> peakBytes = 0;

using Entries = std::vector<std::pair<std::string, std::string>>;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

void writeArchive(const std::string& path, const Entries& entries) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_TRUE(f);
  ZipWriter zip(f);
  for (const auto& [name, data] : entries) ASSERT_TRUE(zip.Add(name, data));
  ASSERT_TRUE(zip.Finish());
  std::fclose(f);
}

uint32_t le32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}
uint16_t le16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                               (static_cast<unsigned char>(b[at + 1]) << 8));
}

// Central-directory fields of an entry, by their offset in its record.
constexpr size_t kCompressedSize = 20;
constexpr size_t kSize = 24;

// Overwrites a field of the central record of entry `index`, as a damaged or hostile archive
// would hold it.
void setCentralField(std::string& archive, int index, size_t field, uint32_t value) {
  size_t cd = le32(archive, archive.size() - 22 + 16);
  for (int i = 0; i < index; ++i) cd += 46 + le16(archive, cd + 28);
  for (int i = 0; i < 4; ++i)
    archive[cd + field + i] = static_cast<char>((value >> (8 * i)) & 0xff);
}

struct ArchiveEntry {
  std::string name;
  uint16_t method;
  time_t mtime;
};

std::vector<ArchiveEntry> listArchive(const std::string& path, std::string* comment = nullptr) {
  int err = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
  EXPECT_TRUE(za) << "libzip error " << err;
  if (!za) return {};
  std::vector<ArchiveEntry> out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(za, i, 0, &st);
    out.push_back({st.name, st.comp_method, st.mtime});
  }
  if (comment) {
    int len = 0;
    const char* c = zip_get_archive_comment(za, &len, 0);
    *comment = c ? std::string(c, len) : "";
  }
  zip_discard(za);
  return out;
}

const char kManifestV1[] = R"({"format_version": 1, "app_version": "t"})";

TEST(Save, WritesManifestThenDiagramInTheDocumentLayout) {
  TempDir dir;
  const std::string path = dir.file("a.topox");
  auto doc = NewDocument(NewDiagram("d"), "0.1.0");
  ASSERT_TRUE(Save(path, doc.get()));

  std::string comment = "unset";
  const auto entries = listArchive(path, &comment);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "manifest.json");
  EXPECT_EQ(entries[1].name, "diagram.json");
  for (const auto& e : entries) EXPECT_EQ(e.method, ZIP_CM_DEFLATE) << e.name;
  EXPECT_EQ(comment, "");

  // Local header: data descriptor flag, deflate, zero time and date, sizes left zero.
  const std::string bytes = ReadFile(path);
  ASSERT_EQ(le32(bytes, 0), 0x04034b50u);
  EXPECT_EQ(le16(bytes, 6) & 0x0008, 0x0008);
  EXPECT_EQ(le16(bytes, 8), 8);
  EXPECT_EQ(le16(bytes, 10), 0);
  EXPECT_EQ(le16(bytes, 12), 0);
  EXPECT_EQ(le32(bytes, 18), 0u);
  EXPECT_EQ(bytes.substr(30, 13), "manifest.json");
  // Central directory: zero times too, and no comment after the end record.
  const size_t end = bytes.rfind(std::string("PK\x05\x06", 4));
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(end + 22, bytes.size());
  size_t cd = le32(bytes, end + 16);
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(le32(bytes, cd), 0x02014b50u);
    EXPECT_EQ(le32(bytes, cd + 12), 0u) << "time and date of entry " << i;
    cd += 46 + le16(bytes, cd + 28);
  }

  auto loaded = Load(path);
  ASSERT_TRUE(loaded) << loaded.error().text();
  const Manifest& m = (*loaded)->Manifest;
  EXPECT_EQ(m.FormatVersion, 1);
  EXPECT_EQ(m.AppVersion, "0.1.0");
  EXPECT_GE(m.ModifiedAt, m.CreatedAt);
  EXPECT_EQ(m.ModifiedAt.unixSeconds - m.CreatedAt.unixSeconds <= 1, true);
  EXPECT_EQ(*json::EncodeDiagram(*(*loaded)->Diagram, true),
            *json::EncodeDiagram(*doc->Diagram, true));
  EXPECT_TRUE((*loaded)->Assets.empty());
}

std::string entryText(const std::string& path, const char* name) {
  int err = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &err);
  EXPECT_TRUE(za) << "libzip error " << err;
  if (!za) return {};
  std::string out;
  zip_stat_t st;
  if (zip_stat(za, name, 0, &st) == 0) {
    zip_file_t* f = zip_fopen(za, name, 0);
    out.resize(st.size);
    EXPECT_EQ(zip_fread(f, out.data(), st.size), static_cast<zip_int64_t>(st.size));
    zip_fclose(f);
  } else {
    ADD_FAILURE() << "no entry " << name;
  }
  zip_discard(za);
  return out;
}

// The manifest's key order is part of the file format: its bytes are pinned, and the saved
// entry holds exactly those bytes for the manifest that loads back from it.
TEST(Save, ManifestInItsExactBytes) {
  const Manifest m{1, "0.1.0", Time::FromUnix(1714555812, 123456000),
                   Time::FromUnix(1714559999, 0)};
  const std::string text = EncodeManifest(m);
  EXPECT_EQ(text,
            "{\n  \"format_version\": 1,\n  \"app_version\": \"0.1.0\",\n"
            "  \"created_at\": \"2024-05-01T09:30:12.123456Z\",\n"
            "  \"modified_at\": \"2024-05-01T10:39:59Z\"\n}");
  Manifest back;
  ASSERT_TRUE(DecodeManifest(text, back));
  EXPECT_EQ(EncodeManifest(back), text);

  TempDir dir;
  const std::string path = dir.file("a.topox");
  auto doc = NewDocument(NewDiagram("d"), "0.1.0");
  ASSERT_TRUE(Save(path, doc.get()));
  auto loaded = Load(path);
  ASSERT_TRUE(loaded) << loaded.error().text();
  EXPECT_EQ(entryText(path, "manifest.json"), EncodeManifest((*loaded)->Manifest));
  EXPECT_EQ(entryText(path, "diagram.json"), *json::EncodeDiagram(*doc->Diagram, true));
}

TEST(Save, AssetsAndTemplatesFollowTheJSONEntriesAndReadBack) {
  TempDir dir;
  const std::string path = dir.file("a.topox");
  auto doc = NewDocument(NewDiagram("d"), "0.1.0");
  doc->Assets["a.png"] = std::string("\x89PNG\0\1", 6);
  doc->Templates["x.json"] = "{}";
  ASSERT_TRUE(Save(path, doc.get()));
  const auto entries = listArchive(path);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[2].name, "assets/a.png");
  EXPECT_EQ(entries[3].name, "templates/x.json");
  auto loaded = Load(path);
  ASSERT_TRUE(loaded);
  EXPECT_EQ((*loaded)->Assets, doc->Assets);
  EXPECT_EQ((*loaded)->Templates, doc->Templates);
}

TEST(Load, ReadsArchivesOfOtherWriters) {
  for (const char* name : {"with_directories.zip", "with_data_descriptors.zip"}) {
    auto doc = Load(std::string(WS_TEST_DATA) + "/archives/" + name);
    ASSERT_TRUE(doc) << name << ": " << doc.error().text();
    EXPECT_EQ((*doc)->Diagram->Title, "From elsewhere") << name;
    EXPECT_EQ((*doc)->Manifest.AppVersion, "other");
  }
  auto doc = Load(std::string(WS_TEST_DATA) + "/archives/with_directories.zip");
  // Only direct children of the two folders count; deeper and top-level extras are ignored.
  EXPECT_EQ((*doc)->Assets, (std::map<std::string, std::string>{{"a.png", "PNG"}}));
  EXPECT_EQ((*doc)->Templates, (std::map<std::string, std::string>{{"x.json", "{}"}}));
}

TEST(Load, FolderRulesAfterCleaningEntryNames) {
  TempDir dir;
  const std::string path = dir.file("a.topox");
  writeArchive(path, {{"manifest.json", kManifestV1},
                      {"assets//./a.png", "1"},
                      {"assets/x/../b.png", "2"},
                      {"assets/deep/c.png", "3"},
                      {"other/d.png", "4"},
                      {"templates/a.png", "5"},
                      {"assets/a.png", "6"},
                      {"diagram.json", "{}"}});
  auto doc = Load(path);
  ASSERT_TRUE(doc) << doc.error().text();
  EXPECT_EQ((*doc)->Assets, (std::map<std::string, std::string>{{"a.png", "6"}, {"b.png", "2"}}));
  EXPECT_EQ((*doc)->Templates.at("a.png"), "5");
  // An empty diagram leaves the collections absent, and adding to them is still safe.
  Diagram& d = *(*doc)->Diagram;
  EXPECT_FALSE(d.Devices);
  Ensure(d.Devices)["x"] = std::make_shared<Device>();
  EXPECT_EQ(d.Devices->size(), 1u);
}

TEST(Load, ErrorTable) {
  TempDir dir;
  struct Case {
    const char* name;
    Entries entries;
    const char* want;
    bool prefixOnly;
  };
  const Case cases[] = {
      {"only diagram", {{"diagram.json", "{}"}}, "doc: missing manifest", false},
      {"no version", {{"manifest.json", R"({"app_version":"x"})"}}, "doc: missing manifest", false},
      {"version 2",
       {{"manifest.json", R"({"format_version":2})"}},
       "doc: unsupported format version",
       false},
      {"bad diagram",
       {{"manifest.json", kManifestV1}, {"diagram.json", "{\"title\":"}},
       "json: ",
       true},
      {"bad manifest",
       {{"manifest.json", R"({"format_version":"1"})"}},
       "json: cannot unmarshal string",
       true},
      {"manifest without a diagram",
       {{"manifest.json", kManifestV1}},
       "doc: missing diagram",
       false},
      {"null diagram",
       {{"manifest.json", kManifestV1}, {"diagram.json", "null"}},
       "doc: missing diagram",
       false},
      {"two diagrams",
       {{"manifest.json", kManifestV1},
        {"diagram.json", R"({"devices":{"a":{"id":"a"}}})"},
        {"diagram.json", R"({"devices":{"b":{"id":"b"}}})"}},
       "doc: duplicate entry diagram.json",
       false},
      {"two manifests",
       {{"manifest.json", kManifestV1}, {"diagram.json", "{}"}, {"manifest.json", kManifestV1}},
       "doc: duplicate entry manifest.json",
       false},
      {"two devices claim one id",
       {{"manifest.json", kManifestV1},
        {"diagram.json", R"({"devices":{"k1":{"id":"d1"},"k2":{"id":"d1"}}})"}},
       "doc: duplicate id d1",
       false},
      {"a key that is another record's id",
       {{"manifest.json", kManifestV1},
        {"diagram.json", R"({"links":{"l1":{"id":"l2"},"l2":{"id":""}}})"}},
       "doc: duplicate id l2",
       false},
  };
  for (const Case& c : cases) {
    const std::string path = dir.file(std::string(c.name) + ".topox");
    writeArchive(path, c.entries);
    auto doc = Load(path);
    ASSERT_FALSE(doc) << c.name;
    if (c.prefixOnly) {
      EXPECT_EQ(doc.error().text().rfind(c.want, 0), 0u) << c.name << ": " << doc.error().text();
    } else {
      EXPECT_EQ(doc.error().text(), c.want) << c.name;
    }
  }
  EXPECT_EQ(Save(dir.file("x"), nullptr).error().text(), "doc: missing diagram");
  Document empty;
  EXPECT_EQ(Save(dir.file("x"), &empty).error().text(), "doc: missing diagram");
  EXPECT_FALSE(std::filesystem::exists(dir.file("x")));
  EXPECT_EQ(Migrate(1, nullptr).error().text(), "doc: missing diagram");
  auto doc2 = NewDocument(NewDiagram("d"), "v");
  const std::string missing = dir.file("no/such/folder/a.topox");
  EXPECT_EQ(Save(missing, doc2.get()).error().text(),
            "open " + missing + ": no such file or directory");
}

// Headers that state other sizes than their entries hold, and archives beyond the size caps,
// fail the load. Memory follows the data that really arrives, never a size a header claims.
TEST(Load, SizeClaimsAndCaps) {
  TempDir dir;
  struct Patch {
    int entry;
    size_t field;
    uint32_t value;
  };
  struct Case {
    const char* name;
    Entries entries;
    std::vector<Patch> patches;
    const char* want;  // empty: loads
  };
  const Entries fiveAssets = {{"manifest.json", kManifestV1},
                              {"assets/1", "a"},
                              {"assets/2", "b"},
                              {"assets/3", "c"},
                              {"assets/4", "d"},
                              {"assets/5", "e"}};
  const Entries fiveIgnored = {{"manifest.json", kManifestV1},
                               {"other/1", "a"},
                               {"other/2", "b"},
                               {"other/3", "c"},
                               {"other/4", "d"},
                               {"other/5", "e"},
                               {"diagram.json", "{}"}};
  const uint32_t k220MiB = 220u << 20;
  const std::vector<Patch> claim220MiBEach = {{1, kSize, k220MiB},
                                              {2, kSize, k220MiB},
                                              {3, kSize, k220MiB},
                                              {4, kSize, k220MiB},
                                              {5, kSize, k220MiB}};
  const Case cases[] = {
      {"claims more than it holds",
       {{"manifest.json", kManifestV1}, {"assets/a.bin", "tiny"}},
       {{1, kSize, k220MiB}},
       "doc: entry size mismatch: assets/a.bin"},
      {"claims less than it holds",
       {{"manifest.json", kManifestV1}, {"diagram.json", R"({"title":"t"}  )"}},
       {{1, kSize, 13}},
       "doc: entry size mismatch: diagram.json"},
      {"compressed data cut short",
       {{"manifest.json", kManifestV1}, {"assets/a.bin", "some bytes"}},
       {{1, kCompressedSize, 2}},
       "CRC error"},
      {"claims more than an entry may hold",
       {{"manifest.json", kManifestV1}, {"assets/big.bin", "tiny"}},
       {{1, kSize, 512u << 20}},
       "doc: entry too large: assets/big.bin"},
      {"claims more than a document may hold", fiveAssets, claim220MiBEach,
       "doc: archive too large: its entries hold more than 1 GiB"},
      {"ignored entries are never read", fiveIgnored, claim220MiBEach, ""},
  };
  for (const Case& c : cases) {
    const std::string path = dir.file("a.topox");
    writeArchive(path, c.entries);
    std::string bytes = ReadFile(path);
    for (const Patch& p : c.patches) setCentralField(bytes, p.entry, p.field, p.value);
    WriteFile(path, bytes);
    largestAllocation = 0;
    trackAllocations = true;
    auto doc = Load(path);
    trackAllocations = false;
    EXPECT_LT(largestAllocation, 1u << 20) << c.name;
    if (*c.want) {
      ASSERT_FALSE(doc) << c.name;
      EXPECT_EQ(doc.error().text(), c.want) << c.name;
    } else {
      EXPECT_TRUE(doc) << c.name << ": " << doc.error().text();
    }
  }
}

// Foreign or hand-edited files may file records under other keys; every record is found by its
// own id once loaded, and one written by this program reads back unchanged.
TEST(Load, KeysEveryRecordByItsOwnID) {
  TempDir dir;
  const std::string path = dir.file("keys.topox");
  writeArchive(path, {{"manifest.json", kManifestV1},
                      {"diagram.json", R"({"devices":{"k1":{"id":"d1"},"d2":{"id":""}},
                        "links":{"x":{"id":"l1"}},"texts":{"t":{"id":"t1"}},
                        "groups":{"g":{"id":"g1"}},"stacks":{"s":{"id":"s1"}}})"}});
  auto doc = Load(path);
  ASSERT_TRUE(doc) << doc.error().text();
  const Diagram& d = *(*doc)->Diagram;
  const auto keys = [](const auto& records) {
    std::vector<std::string> out;
    for (const auto& [key, record] : *records) out.push_back(key + "=" + record->ID);
    return out;
  };
  EXPECT_EQ(keys(d.Devices), (std::vector<std::string>{"d1=d1", "d2=d2"}));
  EXPECT_EQ(keys(d.Links), (std::vector<std::string>{"l1=l1"}));
  EXPECT_EQ(keys(d.Texts), (std::vector<std::string>{"t1=t1"}));
  EXPECT_EQ(keys(d.Groups), (std::vector<std::string>{"g1=g1"}));
  EXPECT_EQ(keys(d.Stacks), (std::vector<std::string>{"s1=s1"}));

  const std::string again = dir.file("again.topox");
  ASSERT_TRUE(Save(again, doc->get()));
  auto reread = Load(again);
  ASSERT_TRUE(reread);
  EXPECT_EQ(json::EncodeDiagram(*(*reread)->Diagram, true).value(),
            json::EncodeDiagram(d, true).value());
}

TEST(Load, NonArchivesFailWithTheReaderTextAndStayUntouched) {
  TempDir dir;
  const std::string good = dir.file("good.topox");
  auto doc = NewDocument(NewDiagram("d"), "v");
  ASSERT_TRUE(Save(good, doc.get()));
  const std::string bytes = ReadFile(good);
  const std::string truncated = dir.file("truncated.topox");
  WriteFile(truncated, bytes.substr(0, bytes.size() / 2));
  const std::string text = dir.file("text.topox");
  WriteFile(text, "this is not an archive, just some words that go on for a while");

  for (const std::string& p : {truncated, text}) {
    const std::string before = ReadFile(p);
    auto loaded = Load(p);
    ASSERT_FALSE(loaded) << p;
    EXPECT_EQ(loaded.error().text(), "Not a zip archive") << p;
    EXPECT_EQ(ReadFile(p), before);
  }
  auto missing = Load(dir.file("missing.topox"));
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().text().find("No such file"), std::string::npos)
      << missing.error().text();
}

TEST(Save, FailureLeavesTheExistingFileAndNoLeftovers) {
  TempDir dir;
  const std::string path = dir.file("keep.topox");
  auto doc = NewDocument(NewDiagram("d"), "v");
  doc->Diagram->Title = "first";
  ASSERT_TRUE(Save(path, doc.get()));
  const std::string before = ReadFile(path);

  auto dev = std::make_shared<Device>();
  dev->PosX = std::numeric_limits<double>::quiet_NaN();
  (*doc->Diagram->Devices)["bad"] = dev;
  doc->Diagram->Title = "second";
  auto s = Save(path, doc.get());
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().text(), "json: unsupported value: NaN");
  EXPECT_EQ(ReadFile(path), before);
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1u);
}

// A disk that fills up during the write: the error names the step, the file stays as it was.
TEST(Save, AFullDiskLeavesTheExistingFileAndNoLeftovers) {
  TempDir dir;
  const std::string path = dir.file("keep.topox");
  auto doc = NewDocument(NewDiagram("d"), "v");
  ASSERT_TRUE(Save(path, doc.get()));
  const std::string before = ReadFile(path);
  doc->Diagram->Title = std::string(100000, 'x');
  Status s;
  {
    const test::FileSizeLimit limit(before.size() + 64);
    s = Save(path, doc.get());
  }
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().text().rfind("write " + path + ": ", 0), 0u) << s.error().text();
  EXPECT_EQ(ReadFile(path), before);
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1u);
}

// A document that could not be opened again, or that a plain (not zip64) archive cannot hold,
// is refused before anything is written.
TEST(Save, RefusesWhatCouldNotBeOpenedAgain) {
  TempDir dir;
  const std::string path = dir.file("keep.topox");
  ASSERT_TRUE(Save(path, NewDocument(NewDiagram("d"), "v").get()));
  const std::string before = ReadFile(path);
  const std::pair<std::function<void(Document&)>, std::string> cases[] = {
      {[](Document& d) { d.Diagram->Title.assign(kMaxEntrySize, 'x'); },
       "doc: entry too large: diagram.json"},
      {[](Document& d) {
         for (int i = 0; i < 5; ++i) d.Templates[std::to_string(i)].assign(kMaxTotalSize / 5, 'x');
       },
       "doc: archive too large: its entries hold more than 1 GiB"},
      {[](Document& d) {
         for (int i = 0; i < 65534; ++i) d.Assets[std::to_string(i)] = "";
       },
       "doc: too many entries: 65536, a zip archive holds at most 65535"},
  };
  for (const auto& [fill, want] : cases) {
    auto doc = NewDocument(NewDiagram("d"), "v");
    fill(*doc);
    auto s = Save(path, doc.get());
    ASSERT_FALSE(s) << want;
    EXPECT_EQ(s.error().text(), want);
    EXPECT_EQ(ReadFile(path), before) << want;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << want;
  }
}

TEST(Save, PermissionsOfNewAndReplacedFiles) {
  TempDir dir;
  const mode_t old = umask(022);
  auto doc = NewDocument(NewDiagram("d"), "v");
  const std::string fresh = dir.file("new.topox");
  ASSERT_TRUE(Save(fresh, doc.get()));
  struct stat st {};
  stat(fresh.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0644u);

  chmod(fresh.c_str(), 0600);
  ASSERT_TRUE(Save(fresh, doc.get()));
  stat(fresh.c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A symbolic link stays a link; the file behind it gets the new contents.
  const std::string link = dir.file("link.topox");
  ASSERT_EQ(symlink(fresh.c_str(), link.c_str()), 0);
  doc->Diagram->Title = "via link";
  ASSERT_TRUE(Save(link, doc.get()));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ((*Load(fresh))->Diagram->Title, "via link");
  umask(old);
}

// Every entry Load reads, named as ZIP tools that write CP437 name them (not UTF-8, not flagged)
// or as UTF-8: the names are written back byte for byte, flagged UTF-8 only when they are, so
// the saved file opens again with the same entries.
TEST(Save, EntryNamesAreWrittenBackAsRead) {
  TempDir dir;
  const std::string path = dir.file("cp437.topox");
  const std::string cp437 = "caf\x82.png", cp437Template =
                                               "\x94"
                                               "bersicht.json";
  const std::string utf8 = "caf\xc3\xa8.png";
  writeArchive(path, {{"manifest.json", kManifestV1},
                      {"diagram.json", "{}"},
                      {"assets/" + cp437, "1"},
                      {"assets/" + utf8, "2"},
                      {"templates/" + cp437Template, "{}"}});
  auto doc = Load(path);
  ASSERT_TRUE(doc) << doc.error().text();
  const std::map<std::string, std::string> assets{{cp437, "1"}, {utf8, "2"}};
  EXPECT_EQ((*doc)->Assets, assets);

  const std::string saved = dir.file("saved.topox");
  ASSERT_TRUE(Save(saved, doc->get()));
  auto again = Load(saved);
  ASSERT_TRUE(again) << again.error().text();
  EXPECT_EQ((*again)->Assets, assets);
  EXPECT_EQ((*again)->Templates, (std::map<std::string, std::string>{{cp437Template, "{}"}}));
  EXPECT_EQ(listArchive(saved).size(), 5u);  // a consistent archive, checked by libzip

  // The general-purpose flag of each central record: bit 11 is the UTF-8 flag.
  const std::string bytes = ReadFile(saved);
  std::map<std::string, bool> flagged;
  size_t cd = le32(bytes, bytes.size() - 22 + 16);
  for (int i = 0; i < 5; ++i) {
    flagged[bytes.substr(cd + 46, le16(bytes, cd + 28))] = le16(bytes, cd + 8) & 0x0800;
    cd += 46 + le16(bytes, cd + 28);
  }
  EXPECT_EQ(flagged, (std::map<std::string, bool>{{"manifest.json", false},
                                                  {"diagram.json", false},
                                                  {"assets/" + cp437, false},
                                                  {"assets/" + utf8, true},
                                                  {"templates/" + cp437Template, false}}));
}

// Whatever goes wrong between writing and renaming, a save that could not be opened again never
// replaces the file: the written archive is read back first.
TEST(Save, RefusesAnArchiveThatCannotBeReadBack) {
  TempDir dir;
  const std::string path = dir.file("keep.topox");
  auto doc = NewDocument(test::RichDiagram(), "v");
  doc->Assets["a.bin"] = std::string(1000, 'a');
  int checked = 0;
  BeforeSaveCheck = [&](const std::string&) { ++checked; };
  ASSERT_TRUE(Save(path, doc.get()));
  EXPECT_EQ(checked, 1);
  const std::string before = ReadFile(path);

  // Where the deflated data of the entry at `index` begins, from its local header.
  const auto dataOf = [](const std::string& b, int index) {
    size_t cd = le32(b, b.size() - 22 + 16);
    for (int i = 0; i < index; ++i) cd += 46 + le16(b, cd + 28);
    const size_t local = le32(b, cd + 42);
    return local + 30 + le16(b, local + 26) + le16(b, local + 28);
  };
  const std::pair<std::function<void(std::string&)>, std::string> damages[] = {
      {[](std::string& b) { b.resize(b.size() / 2); }, "Not a zip archive"},
      {[&](std::string& b) { b[dataOf(b, 1) + 40] ^= 0x55; }, "Zlib error"},
      {[&](std::string& b) { b[dataOf(b, 2) + 4] ^= 0x01; }, "CRC error"},
  };
  for (const auto& [damage, reason] : damages) {
    BeforeSaveCheck = [&](const std::string& written) {
      std::string b = ReadFile(written);
      damage(b);
      WriteFile(written, b);
    };
    auto s = Save(path, doc.get());
    ASSERT_FALSE(s) << reason;
    EXPECT_EQ(s.error().text().rfind("doc: saved archive cannot be read: " + reason, 0), 0u)
        << s.error().text();
    EXPECT_EQ(ReadFile(path), before) << reason;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << reason;
  }
  BeforeSaveCheck = nullptr;
}

// Each allocation of a load in turn fails: every one becomes an error naming the entry being
// read, and none escapes.
TEST(Load, EveryAllocationFailureIsAnError) {
  TempDir dir;
  const std::string path = dir.file("a.topox");
  auto doc = NewDocument(test::RichDiagram(), "v");
  doc->Assets["a.bin"] = std::string(5000, 'a');
  doc->Templates["t.json"] = "{}";
  ASSERT_TRUE(Save(path, doc.get()));

  ASSERT_TRUE(Load(path));  // once, so that what is made once per process is not counted
  allocations = 0;
  trackAllocations = true;
  ASSERT_TRUE(Load(path));
  trackAllocations = false;
  const long count = allocations;
  ASSERT_GT(count, 50);  // the records and the parser's stack are counted
  std::set<std::string> named;
  for (long k = 1; k <= count; ++k) {
    failIn = k;
    trackAllocations = true;
    auto loaded = Load(path);
    trackAllocations = false;
    failIn = 0;
    ASSERT_FALSE(loaded) << "allocation " << k;
    const std::string& text = loaded.error().text();
    const std::string prefix = "doc: out of memory reading ";
    ASSERT_EQ(text.rfind(prefix, 0), 0u) << "allocation " << k << ": " << text;
    named.insert(text.substr(prefix.size()));
  }
  EXPECT_EQ(named, (std::set<std::string>{"assets/a.bin", "diagram.json", "manifest.json",
                                          "templates/t.json"}));
}

// JSON that no reader looks at is never built, however large the tree it would make: the load
// holds the entry's text and the parser's copy of a run of text without strings or numbers (kept
// for its error messages, growing by doubling), a few times the text where the tree would be
// tens of times. Records that would take more than the decoding allowance fail the load instead
// of exhausting memory.
TEST(Load, HostileJSONStaysSmall) {
  TempDir dir;
  const auto repeat = [](const std::string& head, const std::string& item, size_t bytes,
                         const std::string& tail) {
    std::string s = head;
    while (s.size() < bytes) s += item;
    return s + tail;
  };
  const size_t mb = 1 << 20;
  struct Case {
    const char* name;
    std::string manifest;
    std::string diagram;
    const char* want;  // empty: loads
  };
  const Case cases[] = {
      {"objects under an unknown key", kManifestV1, repeat(R"({"x":[)", "{},", mb, "{}]}"), ""},
      {"numbers under an unknown key", kManifestV1, repeat(R"({"x":[)", "0,", mb, "0]}"), ""},
      {"objects under an unknown key of the manifest",
       repeat(R"({"format_version":1,"x":[)", "{},", mb, "{}]}"), "{}", ""},
      // The same port over and over: each is charged as it comes, before anything is built.
      {"ports beyond the allowance", kManifestV1,
       repeat(R"({"devices":{"d":{"ports":{)", R"("p":{},)", 16 * mb, R"("p":{}}}}})"),
       "doc: out of memory reading diagram.json"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.file("hostile.topox");
    writeArchive(path, {{"manifest.json", c.manifest}, {"diagram.json", c.diagram}});
    const int64_t text = static_cast<int64_t>(c.manifest.size() + c.diagram.size());
    const int64_t start = heldBytes;
    peakBytes = start;
    auto doc = Load(path);
    EXPECT_LT(peakBytes - start, 6 * text + static_cast<int64_t>(mb)) << c.name;
    if (*c.want) {
      ASSERT_FALSE(doc) << c.name;
      EXPECT_EQ(doc.error().text(), c.want) << c.name;
    } else {
      EXPECT_TRUE(doc) << c.name << ": " << doc.error().text();
    }
  }
}

// Every field of every record survives a save and a load, and the diagram entry of the saved
// file is the same bytes the writer makes.
TEST(Load, RichDocumentRoundTripsByteForByte) {
  TempDir dir;
  const auto diagramEntry = [](const std::string& path) {
    int err = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &err);
    zip_stat_t st;
    zip_stat(za, "diagram.json", 0, &st);
    std::string bytes(st.size, '\0');
    zip_file_t* f = zip_fopen(za, "diagram.json", 0);
    zip_fread(f, bytes.data(), st.size);
    zip_fclose(f);
    zip_discard(za);
    return bytes;
  };
  auto doc = NewDocument(test::RichDiagram(), "v");
  const std::string first = dir.file("first.topox"), second = dir.file("second.topox");
  ASSERT_TRUE(Save(first, doc.get()));
  auto loaded = Load(first);
  ASSERT_TRUE(loaded) << loaded.error().text();
  ASSERT_TRUE(Save(second, loaded->get()));
  const std::string written = *json::EncodeDiagram(*test::RichDiagram(), true);
  EXPECT_EQ(diagramEntry(first), written);
  EXPECT_EQ(diagramEntry(second), written);
}

TEST(Migrate, OldDocumentWithoutTimesAndSettingsGetsThem) {
  TempDir dir;
  const std::string path = dir.file("old.topox");
  writeArchive(path, {{"manifest.json", R"({"format_version": -1})"},
                      {"diagram.json", R"({"id":"old","devices":{"a":{"id":"a"}}})"}});
  const Time before = Time::NowUTC();
  auto doc = Load(path);
  ASSERT_TRUE(doc) << doc.error().text();
  const Diagram& d = *(*doc)->Diagram;
  EXPECT_GE(d.CreatedAt, before);
  EXPECT_GE(d.UpdatedAt, before);
  EXPECT_LE(d.CreatedAt, Time::NowUTC());
  EXPECT_EQ(d.Settings.LinkColors, DefaultDiagramSettings().LinkColors);
  EXPECT_EQ(d.Settings.StackLinkColors, DefaultDiagramSettings().StackLinkColors);
  EXPECT_TRUE(d.Stacks && d.Stacks->empty());
  EXPECT_EQ(d.Devices->size(), 1u);
  EXPECT_FALSE(d.Links);  // left as it was
  EXPECT_EQ((*doc)->Manifest.FormatVersion, -1);

  // A version-1 diagram is returned as it is: the same record.
  auto same = std::make_shared<Diagram>();
  EXPECT_EQ(Migrate(1, same)->get(), same.get());
  // Existing times and colours survive migration.
  auto kept = std::make_shared<Diagram>();
  kept->CreatedAt = Time::FromUnix(1000, 0);
  kept->Settings.LinkColors = StringMap{{"copper", "#000000"}};
  kept->Settings.StackLinkColors = StringMap{};
  auto m = Migrate(0, kept);
  EXPECT_EQ((*m)->CreatedAt, Time::FromUnix(1000, 0));
  EXPECT_EQ((*m)->Settings.LinkColors->at("copper"), "#000000");
}

}  // namespace
}  // namespace ws

// The replacement pair allocates with malloc and frees with free; GCC, seeing only the inlined
// free, takes it for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
  if (ws::trackAllocations) {
    if (n > ws::largestAllocation) ws::largestAllocation = n;
    ++ws::allocations;
    if (ws::failIn > 0 && --ws::failIn == 0) throw std::bad_alloc();
  }
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  const int64_t held = ws::heldBytes += static_cast<int64_t>(malloc_usable_size(p));
  if (held > ws::peakBytes) ws::peakBytes = held;
  return p;
}
void operator delete(void* p) noexcept {
  ws::heldBytes -= static_cast<int64_t>(malloc_usable_size(p));
  std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }
#pragma GCC diagnostic pop
