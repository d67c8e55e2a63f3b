// The JSON reading rules on arbitrary text: the diagram, the manifest and a template. Whatever
// the reader accepts, the writer must write, and that writing must read back to itself: the
// clipboard, the document and the template store all rely on it.

#include <string_view>

#include "doc/document.h"
#include "fuzz_targets.h"
#include "json/diagram_codec.h"
#include "support.h"
#include "templates/template.h"

namespace ws::fuzz {
namespace {

constexpr std::string_view kTarget = "json";

// decode(text) -> encode -> decode -> encode: both encodings must be the same text. A decode
// failure of the input ends the check; one of the program's own output is a finding.
template <class Decode, class Encode>
void roundTrip(std::string_view what, std::string_view text, Decode decode, Encode encode) {
  auto first = decode(text);
  if (!first) {
    Note(kTarget, std::string(what) + ": refused: " + first.error().text());
    return;
  }
  Note(kTarget, std::string(what) + ": decoded");
  const Result<std::string> written = encode(*first);
  if (!written) return;  // a value the format cannot hold (a non-finite real) is refused
  auto second = decode(*written);
  if (!second) {
    Report(kTarget,
           std::string(what) + ": its own encoding does not decode: " + second.error().text());
    return;
  }
  const Result<std::string> rewritten = encode(*second);
  if (!rewritten) {
    Report(kTarget, std::string(what) +
                        ": the decoded encoding cannot be encoded: " + rewritten.error().text());
    return;
  }
  if (WithoutNegativeZero(*written) != WithoutNegativeZero(*rewritten)) {
    Report(kTarget, std::string(what) +
                        ": encoding is not stable: " + FirstDifference(*written, *rewritten));
  }
}

Result<Diagram> decodeDiagram(std::string_view text) {
  Diagram d;
  if (auto s = json::DecodeDiagram(text, d); !s) return Fail(s.error());
  return d;
}

Result<Manifest> decodeManifest(std::string_view text) {
  Manifest m;
  if (auto s = DecodeManifest(text, m); !s) return Fail(s.error());
  return m;
}

}  // namespace

int FuzzJson(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (const bool indent : {true, false}) {
    roundTrip(indent ? "diagram (indented)" : "diagram (compact)", text, decodeDiagram,
              [indent](const Diagram& d) { return json::EncodeDiagram(d, indent); });
  }
  roundTrip("manifest", text, decodeManifest,
            [](const Manifest& m) -> Result<std::string> { return EncodeManifest(m); });
  for (const bool indent : {true, false}) {
    roundTrip(
        indent ? "template (indented)" : "template (compact)", text, templates::DecodeTemplate,
        [indent](const templates::Template& t) { return templates::EncodeTemplate(t, indent); });
  }
  return 0;
}

}  // namespace ws::fuzz
