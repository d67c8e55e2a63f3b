#pragma once

#include <string>
#include <string_view>

#include "json/direct.h"
#include "json/layout.h"
#include "model/diagram.h"

namespace ws::json {

// The diagram as JSON in the file layout (indent) or the compact layout.
Result<std::string> EncodeDiagram(const Diagram& d, bool indent);
// Decodes the first JSON value of text into d, which starts as a zero record, and fails with
// kOutOfMemory when what it builds would take more than `allowance` bytes. A text the program
// could have written is read directly into d; any other goes through a parse that keeps only
// what ReadDiagram reads. A null diagram reads as a zero one, or fails with `nullError` when
// that is given.
Status DecodeDiagram(std::string_view text, Diagram& d, uint64_t allowance = UINT64_MAX,
                     std::string_view nullError = {});
// What ReadDiagram reads, for ParsePruned.
const Shape& DiagramShape();
// The diagram's fields, for ReadDirect.
const Binding& DiagramBinding();

// The fields a device port shares with the template port it is made from, under the same keys and
// in the same order in a diagram and in a template file.
template <class Walk, class P>
void PortAttributes(Walk& w, P& p) {
  w.Text("name", p.Name);
  w.Text("kind", p.Kind);
  w.Text("combo_group", p.ComboGroup, Empty::Omit);
  w.Text("side", p.Side);
  w.Int("order", p.Order);
  w.Text("speed", p.Speed, Empty::Omit);
  w.Bool("poe", p.PoE, Empty::Omit);
  w.Text("role", p.Role, Empty::Omit);
  w.Bool("vlan_capable", p.VLANCapable, Empty::Omit);
  w.Text("notes", p.Notes, Empty::Omit);
}

void WriteDiagram(Writer& w, const Diagram& d);
void ReadDiagram(Reader& r, const Value& v, Diagram& d);

}  // namespace ws::json
