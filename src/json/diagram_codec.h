#pragma once

#include <string>
#include <string_view>

#include "json/layout.h"
#include "model/diagram.h"

namespace ws::json {

// The diagram as JSON in the file layout (indent) or the compact layout.
Result<std::string> EncodeDiagram(const Diagram& d, bool indent);
// Decodes the first JSON value of text into d, which starts as a zero record. The parse keeps
// only what ReadDiagram reads, and fails with kOutOfMemory when that and the records made from
// it would take more than `allowance` bytes.
Status DecodeDiagram(std::string_view text, Diagram& d, uint64_t allowance = UINT64_MAX);
// What ReadDiagram reads, for ParsePruned.
const Shape& DiagramShape();

void WriteDiagram(Writer& w, const Diagram& d);
void ReadDiagram(Reader& r, const Value& v, Diagram& d);

}  // namespace ws::json
