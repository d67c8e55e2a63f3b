/*
 * Ties the diagram's records to their JSON keys and turns a diagram into JSON text and back. Each
 * Layout overload lists one record's keys once, and the walk passed in decides what is done with
 * them, so writing and reading share a single order and spelling. Encoding runs the writer over
 * that description. Decoding first tries ReadDirect with the binding, and only when that declines
 * parses the text into a tree limited by the shape, from which ReadDiagram fills the record.
 */
#include "json/diagram_codec.h"

namespace ws::json {

// The record layouts of "diagram.json", each record's fields in the order they are written.

template <class Walk>
void Layout(Walk& w, Like<Port> auto& p) {
  w.Text("id", p.ID);
  w.Text("template_id", p.TemplateID);
  PortAttributes(w, p);
  w.Bool("disabled", p.Disabled, Empty::Omit);
  w.Texts("channel_members", p.ChannelMembers, Empty::Omit);
}

template <class Walk>
void Layout(Walk& w, Like<DeviceLabels> auto& l) {
  w.Bool("show_hostname", l.ShowHostname);
  w.Bool("show_ip", l.ShowIP);
  w.Bool("show_vlan", l.ShowVLAN);
}

// ReadDirect marks the fields it has met as bits of one 64-bit word, so a record can have at most
// 64 fields; this one has 16. A key that matches one of these only when case is ignored makes it
// decline.
template <class Walk>
void Layout(Walk& w, Like<Device> auto& d) {
  w.Text("id", d.ID);
  w.Text("template_id", d.TemplateID);
  w.Text("icon", d.Icon, Empty::Omit);
  w.Text("hostname", d.Hostname);
  w.Text("uuid", d.UUID);
  w.Text("management_ip", d.ManagementIP, Empty::Omit);
  w.Text("management_port_id", d.ManagementPortID, Empty::Omit);
  w.Text("location", d.Location, Empty::Omit);
  w.Text("rack", d.Rack, Empty::Omit);
  w.Text("role", d.Role, Empty::Omit);
  w.Text("notes", d.Notes, Empty::Omit);
  w.Texts("tags", d.Tags, Empty::Omit);
  w.Real("pos_x", d.PosX);
  w.Real("pos_y", d.PosY);
  w.Records("ports", d.Ports, "port");
  w.Object("labels", d.Labels);
}

template <class Walk>
void Layout(Walk& w, Like<PortRef> auto& p) {
  w.Text("device_id", p.DeviceID);
  w.Text("port_id", p.PortID);
}

template <class Walk>
void Layout(Walk& w, Like<StackEndpoint> auto& e) {
  w.Text("stack_id", e.StackID);
  w.Text("member_id", e.MemberID, Empty::Omit);
  w.Text("port_id", e.PortID, Empty::Omit);
  w.Bool("abstract", e.Abstract);
}

template <class Walk>
void Layout(Walk& w, Like<Point> auto& p) {
  w.Real("x", p.X);
  w.Real("y", p.Y);
}

template <class Walk>
void Layout(Walk& w, Like<Link> auto& l) {
  w.Text("id", l.ID);
  w.Object("port_a", l.PortA);
  w.Object("port_b", l.PortB);
  w.Object("stack_a", l.StackA);  // left out when absent
  w.Object("stack_b", l.StackB);
  w.Text("kind", l.Kind);
  w.Text("label", l.Label, Empty::Omit);
  w.List("bend_points", l.BendPoints, Empty::Omit);
}

template <class Walk>
void Layout(Walk& w, Like<Text> auto& t) {
  w.Text("id", t.ID);
  w.Text("text", t.Text);
  w.Real("pos_x", t.PosX);
  w.Real("pos_y", t.PosY);
}

template <class Walk>
void Layout(Walk& w, Like<Group> auto& g) {
  w.Text("id", g.ID);
  w.Text("title", g.Title);
  w.Real("pos_x", g.PosX);
  w.Real("pos_y", g.PosY);
  w.Real("width", g.Width);
  w.Real("height", g.Height);
}

template <class Walk>
void Layout(Walk& w, Like<StackMember> auto& m) {
  w.Text("id", m.ID);
  w.Text("device_id", m.DeviceID);
  // ReadDirect takes only whole numbers here: 2 is stored, while 2.0 counts as a float and sends
  // the entire text to the slower parse.
  w.Int("member_no", m.MemberNo);
  w.Text("role", m.Role, Empty::Omit);
  w.Int("pos_index", m.PosIndex);
}

template <class Walk>
void Layout(Walk& w, Like<StackPort> auto& p) {
  w.Text("id", p.ID);
  w.Text("name", p.Name);
  w.Text("kind", p.Kind);
  w.Text("side", p.Side);
  w.Int("order", p.Order);
  w.Text("member_id", p.MemberID, Empty::Omit);
  w.Bool("abstract", p.Abstract);
}

template <class Walk>
void Layout(Walk& w, Like<StackLink> auto& l) {
  w.Text("id", l.ID);
  w.Text("from", l.From);
  w.Text("to", l.To);
  w.Text("kind", l.Kind);
  w.Text("label", l.Label, Empty::Omit);
}

template <class Walk>
void Layout(Walk& w, Like<Stack> auto& s) {
  w.Text("id", s.ID);
  w.Text("name", s.Name);
  w.Text("vendor", s.Vendor);
  w.Text("model", s.Model);
  w.Real("pos_x", s.PosX);
  w.Real("pos_y", s.PosY);
  // In a direct read a null element of a List still adds an entry, whereas a null member of
  // Records, such as a device, makes none.
  w.List("members", s.Members);
  w.List("ports", s.Ports);
  w.List("links", s.Links);
  w.TextMap("metadata", s.Metadata, Empty::Omit);
}

template <class Walk>
void Layout(Walk& w, Like<DiagramSettings> auto& s) {
  w.TextMap("link_colors", s.LinkColors);
  w.TextMap("stack_link_colors", s.StackLinkColors);
}

template <class Walk>
void Layout(Walk& w, Like<ViewState> auto& v) {
  w.Real("zoom", v.Zoom);
  w.Real("center_x", v.CenterX);
  w.Real("center_y", v.CenterY);
  w.Bool("show_grid", v.ShowGrid);
  w.Bool("snap_to_grid", v.SnapToGrid);
}

template <class Walk>
void Layout(Walk& w, Like<Diagram> auto& d) {
  w.Text("id", d.ID);
  w.Text("title", d.Title);
  w.Time("created_at", d.CreatedAt);
  w.Time("updated_at", d.UpdatedAt);
  w.Records("devices", d.Devices, "device");
  w.Records("links", d.Links, "link");
  w.Records("texts", d.Texts, "text");
  w.Records("groups", d.Groups, "group");
  w.Records("stacks", d.Stacks, "stack");
  w.Object("settings", d.Settings);
  w.Object("view", d.View);
}

const Binding& DiagramBinding() {
  // Both are static, so the binding is built on the first call and later calls return the same
  // reference.
  static BindingBook book;
  static const Binding& diagram = book.Record<Diagram>();
  return diagram;
}

const Shape& DiagramShape() {
  static ShapeBook book;
  static const Shape& diagram = book.Record<Diagram>(0);
  return diagram;
}

void WriteDiagram(Writer& w, const Diagram& d) { WriteRecord(w, d); }

void ReadDiagram(Reader& r, const Value& v, Diagram& d) {
  // A null value leaves d untouched, so a d that starts as a zero record stays one.
  if (!v.is_null()) ReadRecord(r, v, "diagram", d);
}

namespace {

// Roughly what the file layout of the diagram takes, from the records that make up most of it.
size_t estimatedSize(const Diagram& d) {
  // Two devices with 24 ports each and 10 links give 4096 + 2 * 600 + 48 * 300 + 10 * 400 = 23696
  // bytes. Stacks add nothing to the sum.
  constexpr size_t kPerPort = 300, kPerDevice = 600, kPerLink = 400, kPerOther = 300;
  size_t bytes = 4096;
  if (d.Devices) {
    for (const auto& [id, device] : *d.Devices) {
      bytes += kPerDevice;
      // A null device still counts its 600 bytes, but it must not be dereferenced for its ports.
      if (device && device->Ports) bytes += kPerPort * device->Ports->size();
    }
  }
  if (d.Links) bytes += kPerLink * d.Links->size();
  if (d.Texts) bytes += kPerOther * d.Texts->size();
  if (d.Groups) bytes += kPerOther * d.Groups->size();
  return bytes;
}

}  // namespace

Result<std::string> EncodeDiagram(const Diagram& d, bool indent) {
  Writer w(indent);
  w.Reserve(estimatedSize(d));
  WriteDiagram(w, d);
  return w.Finish();
}

Status DecodeDiagram(std::string_view text, Diagram& d, uint64_t allowance,
                     std::string_view nullError) {
  // Read into a copy, so that a declined read leaves d as it came.
  Diagram direct = d;
  switch (ReadDirect(text, DiagramBinding(), &direct, allowance)) {
    case Direct::Read:
      d = std::move(direct);
      return {};
    // Running out ends the decode here; the slower parse is not tried and d is unchanged.
    case Direct::OutOfMemory:
      return Fail(kOutOfMemory);
    case Direct::Declined:
      break;
  }
  // Starts again from the beginning of the text with the full allowance, whatever the direct read
  // had used.
  auto v = ParsePruned(text, DiagramShape(), allowance);
  if (!v) return Fail(v.error());
  const TreeReleaser release(*v);
  // ReadDirect declines a top-level null, so that case is always settled here.
  if (v->is_null() && !nullError.empty()) return Fail(std::string(nullError));
  Reader r;
  ReadDiagram(r, *v, d);
  // This route fills d itself rather than a copy, so after an error d may already hold some of the
  // fields.
  if (!r.ok()) return Fail(r.error());
  return {};
}

}  // namespace ws::json
