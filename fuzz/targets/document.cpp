// Documents as they arrive by mail and chat: opened, shown, saved and opened again. A document
// that opens must save, and what it saves must open to the same diagram; a save that cannot be
// read back would have replaced the user's good file with a broken one.

#include "doc/document.h"

#include <QApplication>

#include "canvas/scene.h"
#include "fuzz_targets.h"
#include "json/diagram_codec.h"
#include "support.h"

namespace ws::fuzz {
namespace {

constexpr std::string_view kTarget = "document";

// The first difference between two file maps, or nothing when they are equal.
std::string compareFiles(const char* folder, const std::map<std::string, std::string>& a,
                         const std::map<std::string, std::string>& b) {
  if (a == b) return {};
  auto ia = a.begin();
  auto ib = b.begin();
  while (ia != a.end() && ib != b.end() && *ia == *ib) ++ia, ++ib;
  if (ia == a.end() || ib == b.end() || ia->first != ib->first) {
    const std::string name = ia != a.end() ? ia->first : ib->first;
    return std::string(folder) + name + " is in only one of the two documents";
  }
  return std::string(folder) + ia->first + " changed: " + FirstDifference(ia->second, ib->second);
}

}  // namespace

int FuzzDocument(const uint8_t* data, size_t size) {
  EnsureApplication();
  const std::string input = WriteScratch("input.topox", data, size);
  if (input.empty()) return 0;
  auto first = Load(input);
  if (!first) {
    Note(kTarget, "refused: " + first.error().text());  // the right answer to a damaged file
    return 0;
  }
  std::shared_ptr<Document> doc = *first;

  {
    // What opening a document in the window does to it: every element becomes an item, links
    // are routed, and the scene fills in what it fills in (an empty link label) before saving.
    canvas::Scene scene(doc->Diagram);
    scene.RebuildFromDiagram();
    scene.ApplyPalette(QApplication::palette());
    scene.RefreshLinks();
  }

  doc->Manifest.FormatVersion = kFormatVersion;
  const std::string output = ScratchDir() + "/saved.topox";
  if (auto saved = Save(output, doc.get()); !saved) {
    // A refused save leaves the old file as it was; a value the file format cannot hold (a
    // non-finite coordinate) is refused this way.
    Note(kTarget, "save refused: " + saved.error().text());
    return 0;
  }
  auto second = Load(output);
  if (!second) {
    Report(kTarget, "the saved document cannot be opened: " + second.error().text());
    return 0;
  }

  const auto before = json::EncodeDiagram(*doc->Diagram, true);
  const auto after = json::EncodeDiagram(*(*second)->Diagram, true);
  if (!before || !after) {
    Report(kTarget, "a reopened diagram cannot be encoded: " +
                        (before ? after.error() : before.error()).text());
    return 0;
  }
  if (WithoutNegativeZero(*before) != WithoutNegativeZero(*after)) {
    Report(kTarget,
           "the reopened diagram differs from the saved one: " + FirstDifference(*before, *after));
    return 0;
  }
  for (const std::string& diff :
       {compareFiles("assets/", doc->Assets, (*second)->Assets),
        compareFiles("templates/", doc->Templates, (*second)->Templates)}) {
    if (!diff.empty()) {
      Report(kTarget, "the reopened document differs: " + diff);
      return 0;
    }
  }
  Note(kTarget, "saved and reopened unchanged");
  return 0;
}

}  // namespace ws::fuzz
