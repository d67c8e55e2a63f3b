#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "model/diagram.h"
#include "model/error.h"
#include "model/time.h"

namespace ws {

inline constexpr int64_t kFormatVersion = 1;
// What one document may hold, inflated: no entry above kMaxEntrySize and no more than
// kMaxTotalSize in all the entries that are read. A hostile file must not exhaust memory, and
// Save refuses what Load would refuse, so every file written opens again.
inline constexpr uint64_t kMaxEntrySize = 256ull << 20;
inline constexpr uint64_t kMaxTotalSize = 1ull << 30;
// What decoding one JSON entry may build (the records made from it, and its parsed form when it
// has to be read the long way) beside the entries' bytes; beyond it the load fails as out of
// memory. Hostile JSON can make records many times the size of its text. A diagram the program
// wrote is read straight into its records, about twice its text, so the allowance admits more
// diagram text than an entry may hold; read the long way it takes about seven times its text.
inline constexpr uint64_t kMaxDecodedSize = 640ull << 20;

struct Manifest {
  int64_t FormatVersion = 0;
  std::string AppVersion;
  Time CreatedAt;
  Time ModifiedAt;
};

struct Document {
  ws::Manifest Manifest;
  std::shared_ptr<ws::Diagram> Diagram;  // shared with the canvas, never copied
  std::map<std::string, std::string> Assets;
  std::map<std::string, std::string> Templates;
};

std::shared_ptr<Document> NewDocument(std::shared_ptr<Diagram> diagram,
                                      const std::string& appVersion);

struct Factory {
  std::string AppVersion;
  std::shared_ptr<Document> New(std::shared_ptr<Diagram> diagram) const {
    return NewDocument(std::move(diagram), AppVersion);
  }
};

// Writes the document as a ZIP archive. The archive is built in a temporary file beside the
// target and renamed over it only when complete and opened again by Load's reader, so a failed
// save leaves the old file intact. A document beyond the size caps or the plain ZIP format's
// bounds is refused before anything is written.
Status Save(const std::string& path, Document* doc);
// Reads a document. A file that would need more memory than the caps allow, or than there is,
// fails with "doc: out of memory reading <entry>".
Result<std::shared_ptr<Document>> Load(const std::string& path);
// Brings a diagram of an older format version up to the current one.
Result<std::shared_ptr<Diagram>> Migrate(int64_t version, std::shared_ptr<Diagram> diagram);

// The manifest as JSON (file layout), and its reader.
std::string EncodeManifest(const Manifest& m);
Status DecodeManifest(std::string_view text, Manifest& m);

// Called with the written temporary archive just before Save checks it; a seam for tests, which
// damage the archive here.
inline std::function<void(const std::string& path)> BeforeSaveCheck;

}  // namespace ws
