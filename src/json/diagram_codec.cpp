#include "json/diagram_codec.h"

namespace ws::json {
namespace {

template <class T, class F>
void writeRecordMap(Writer& w, const Maybe<RecordMap<T>>& m, F writeOne) {
  if (!m) {
    w.Null();
    return;
  }
  w.BeginObject();
  for (const auto& [id, rec] : *m) {
    w.Key(id);
    if (rec) {
      writeOne(w, *rec);
    } else {
      w.Null();
    }
  }
  w.EndObject();
}

template <class T, class F>
void writeList(Writer& w, const Maybe<std::vector<T>>& list, F writeOne) {
  if (!list) {
    w.Null();
    return;
  }
  w.BeginArray();
  for (const T& item : *list) writeOne(w, item);
  w.EndArray();
}

void writePort(Writer& w, const Port& p) {
  w.BeginObject();
  w.KeyString("id", p.ID);
  w.KeyString("template_id", p.TemplateID);
  w.KeyString("name", p.Name);
  w.KeyString("kind", p.Kind);
  w.OmitEmpty("combo_group", p.ComboGroup);
  w.KeyString("side", p.Side);
  w.KeyInt("order", p.Order);
  w.OmitEmpty("speed", p.Speed);
  w.OmitFalse("poe", p.PoE);
  w.OmitEmpty("role", p.Role);
  w.OmitFalse("vlan_capable", p.VLANCapable);
  w.OmitEmpty("notes", p.Notes);
  w.OmitFalse("disabled", p.Disabled);
  if (!p.ChannelMembers.empty()) {
    w.Key("channel_members");
    WriteStringList(w, p.ChannelMembers);
  }
  w.EndObject();
}

void writeDevice(Writer& w, const Device& d) {
  w.BeginObject();
  w.KeyString("id", d.ID);
  w.KeyString("template_id", d.TemplateID);
  w.OmitEmpty("icon", d.Icon);
  w.KeyString("hostname", d.Hostname);
  w.KeyString("uuid", d.UUID);
  w.OmitEmpty("management_ip", d.ManagementIP);
  w.OmitEmpty("management_port_id", d.ManagementPortID);
  w.OmitEmpty("location", d.Location);
  w.OmitEmpty("rack", d.Rack);
  w.OmitEmpty("role", d.Role);
  w.OmitEmpty("notes", d.Notes);
  if (!d.Tags.empty()) {
    w.Key("tags");
    WriteStringList(w, d.Tags);
  }
  w.KeyReal("pos_x", d.PosX);
  w.KeyReal("pos_y", d.PosY);
  w.Key("ports");
  writeRecordMap(w, d.Ports, writePort);
  w.Key("labels");
  w.BeginObject();
  w.KeyBool("show_hostname", d.Labels.ShowHostname);
  w.KeyBool("show_ip", d.Labels.ShowIP);
  w.KeyBool("show_vlan", d.Labels.ShowVLAN);
  w.EndObject();
  w.EndObject();
}

void writePortRef(Writer& w, const PortRef& p) {
  w.BeginObject();
  w.KeyString("device_id", p.DeviceID);
  w.KeyString("port_id", p.PortID);
  w.EndObject();
}

void writeStackEndpoint(Writer& w, std::string_view key, const std::optional<StackEndpoint>& e) {
  if (!e) return;
  w.Key(key);
  w.BeginObject();
  w.KeyString("stack_id", e->StackID);
  w.OmitEmpty("member_id", e->MemberID);
  w.OmitEmpty("port_id", e->PortID);
  w.KeyBool("abstract", e->Abstract);
  w.EndObject();
}

void writeLink(Writer& w, const Link& l) {
  w.BeginObject();
  w.KeyString("id", l.ID);
  w.Key("port_a");
  writePortRef(w, l.PortA);
  w.Key("port_b");
  writePortRef(w, l.PortB);
  writeStackEndpoint(w, "stack_a", l.StackA);
  writeStackEndpoint(w, "stack_b", l.StackB);
  w.KeyString("kind", l.Kind);
  w.OmitEmpty("label", l.Label);
  if (!l.BendPoints.empty()) {
    w.Key("bend_points");
    w.BeginArray();
    for (const Point& p : l.BendPoints) {
      w.BeginObject();
      w.KeyReal("x", p.X);
      w.KeyReal("y", p.Y);
      w.EndObject();
    }
    w.EndArray();
  }
  w.EndObject();
}

void writeText(Writer& w, const Text& t) {
  w.BeginObject();
  w.KeyString("id", t.ID);
  w.KeyString("text", t.Text);
  w.KeyReal("pos_x", t.PosX);
  w.KeyReal("pos_y", t.PosY);
  w.EndObject();
}

void writeGroup(Writer& w, const Group& g) {
  w.BeginObject();
  w.KeyString("id", g.ID);
  w.KeyString("title", g.Title);
  w.KeyReal("pos_x", g.PosX);
  w.KeyReal("pos_y", g.PosY);
  w.KeyReal("width", g.Width);
  w.KeyReal("height", g.Height);
  w.EndObject();
}

void writeStack(Writer& w, const Stack& s) {
  w.BeginObject();
  w.KeyString("id", s.ID);
  w.KeyString("name", s.Name);
  w.KeyString("vendor", s.Vendor);
  w.KeyString("model", s.Model);
  w.KeyReal("pos_x", s.PosX);
  w.KeyReal("pos_y", s.PosY);
  w.Key("members");
  writeList(w, s.Members, [](Writer& w, const StackMember& m) {
    w.BeginObject();
    w.KeyString("id", m.ID);
    w.KeyString("device_id", m.DeviceID);
    w.KeyInt("member_no", m.MemberNo);
    w.OmitEmpty("role", m.Role);
    w.KeyInt("pos_index", m.PosIndex);
    w.EndObject();
  });
  w.Key("ports");
  writeList(w, s.Ports, [](Writer& w, const StackPort& p) {
    w.BeginObject();
    w.KeyString("id", p.ID);
    w.KeyString("name", p.Name);
    w.KeyString("kind", p.Kind);
    w.KeyString("side", p.Side);
    w.KeyInt("order", p.Order);
    w.OmitEmpty("member_id", p.MemberID);
    w.KeyBool("abstract", p.Abstract);
    w.EndObject();
  });
  w.Key("links");
  writeList(w, s.Links, [](Writer& w, const StackLink& l) {
    w.BeginObject();
    w.KeyString("id", l.ID);
    w.KeyString("from", l.From);
    w.KeyString("to", l.To);
    w.KeyString("kind", l.Kind);
    w.OmitEmpty("label", l.Label);
    w.EndObject();
  });
  if (!s.Metadata.empty()) {
    w.Key("metadata");
    WriteStringMap(w, s.Metadata);
  }
  w.EndObject();
}

// Readers. Each takes a non-null value; a value of the wrong type fails the read.

void readPort(Reader& r, const Value& v, Port& p) {
  if (!r.ExpectObject(v, "port")) return;
  r.Str(v, "id", p.ID);
  r.Str(v, "template_id", p.TemplateID);
  r.Str(v, "name", p.Name);
  r.Str(v, "kind", p.Kind);
  r.Str(v, "combo_group", p.ComboGroup);
  r.Str(v, "side", p.Side);
  r.Int(v, "order", p.Order);
  r.Str(v, "speed", p.Speed);
  r.Bool(v, "poe", p.PoE);
  r.Str(v, "role", p.Role);
  r.Bool(v, "vlan_capable", p.VLANCapable);
  r.Str(v, "notes", p.Notes);
  r.Bool(v, "disabled", p.Disabled);
  r.StrList(v, "channel_members", p.ChannelMembers);
}

void readDevice(Reader& r, const Value& v, Device& d) {
  if (!r.ExpectObject(v, "device")) return;
  r.Str(v, "id", d.ID);
  r.Str(v, "template_id", d.TemplateID);
  r.Str(v, "icon", d.Icon);
  r.Str(v, "hostname", d.Hostname);
  r.Str(v, "uuid", d.UUID);
  r.Str(v, "management_ip", d.ManagementIP);
  r.Str(v, "management_port_id", d.ManagementPortID);
  r.Str(v, "location", d.Location);
  r.Str(v, "rack", d.Rack);
  r.Str(v, "role", d.Role);
  r.Str(v, "notes", d.Notes);
  r.StrList(v, "tags", d.Tags);
  r.Real(v, "pos_x", d.PosX);
  r.Real(v, "pos_y", d.PosY);
  ReadRecordMap(r, v, "ports", d.Ports, readPort);
  if (const Value* l = r.Field(v, "labels"); l && r.ExpectObject(*l, "labels")) {
    r.Bool(*l, "show_hostname", d.Labels.ShowHostname);
    r.Bool(*l, "show_ip", d.Labels.ShowIP);
    r.Bool(*l, "show_vlan", d.Labels.ShowVLAN);
  }
}

void readPortRef(Reader& r, const Value& obj, std::string_view key, PortRef& p) {
  const Value* v = r.Field(obj, key);
  if (!v || !r.ExpectObject(*v, key)) return;
  r.Str(*v, "device_id", p.DeviceID);
  r.Str(*v, "port_id", p.PortID);
}

void readStackEndpoint(Reader& r, const Value& obj, std::string_view key,
                       std::optional<StackEndpoint>& out) {
  const Value* v = r.Field(obj, key);
  if (!v || !r.ExpectObject(*v, key)) return;
  out.emplace();
  r.Str(*v, "stack_id", out->StackID);
  r.Str(*v, "member_id", out->MemberID);
  r.Str(*v, "port_id", out->PortID);
  r.Bool(*v, "abstract", out->Abstract);
}

void readLink(Reader& r, const Value& v, Link& l) {
  if (!r.ExpectObject(v, "link")) return;
  r.Str(v, "id", l.ID);
  readPortRef(r, v, "port_a", l.PortA);
  readPortRef(r, v, "port_b", l.PortB);
  readStackEndpoint(r, v, "stack_a", l.StackA);
  readStackEndpoint(r, v, "stack_b", l.StackB);
  r.Str(v, "kind", l.Kind);
  r.Str(v, "label", l.Label);
  std::optional<std::vector<Point>> bends;
  ReadList(r, v, "bend_points", bends, [](Reader& r, const Value& e, Point& p) {
    if (!r.ExpectObject(e, "bend_points")) return;
    r.Real(e, "x", p.X);
    r.Real(e, "y", p.Y);
  });
  if (bends) l.BendPoints = std::move(*bends);
}

void readText(Reader& r, const Value& v, Text& t) {
  if (!r.ExpectObject(v, "text")) return;
  r.Str(v, "id", t.ID);
  r.Str(v, "text", t.Text);
  r.Real(v, "pos_x", t.PosX);
  r.Real(v, "pos_y", t.PosY);
}

void readGroup(Reader& r, const Value& v, Group& g) {
  if (!r.ExpectObject(v, "group")) return;
  r.Str(v, "id", g.ID);
  r.Str(v, "title", g.Title);
  r.Real(v, "pos_x", g.PosX);
  r.Real(v, "pos_y", g.PosY);
  r.Real(v, "width", g.Width);
  r.Real(v, "height", g.Height);
}

void readStack(Reader& r, const Value& v, Stack& s) {
  if (!r.ExpectObject(v, "stack")) return;
  r.Str(v, "id", s.ID);
  r.Str(v, "name", s.Name);
  r.Str(v, "vendor", s.Vendor);
  r.Str(v, "model", s.Model);
  r.Real(v, "pos_x", s.PosX);
  r.Real(v, "pos_y", s.PosY);
  ReadList(r, v, "members", s.Members, [](Reader& r, const Value& e, StackMember& m) {
    if (!r.ExpectObject(e, "members")) return;
    r.Str(e, "id", m.ID);
    r.Str(e, "device_id", m.DeviceID);
    r.Int(e, "member_no", m.MemberNo);
    r.Str(e, "role", m.Role);
    r.Int(e, "pos_index", m.PosIndex);
  });
  ReadList(r, v, "ports", s.Ports, [](Reader& r, const Value& e, StackPort& p) {
    if (!r.ExpectObject(e, "ports")) return;
    r.Str(e, "id", p.ID);
    r.Str(e, "name", p.Name);
    r.Str(e, "kind", p.Kind);
    r.Str(e, "side", p.Side);
    r.Int(e, "order", p.Order);
    r.Str(e, "member_id", p.MemberID);
    r.Bool(e, "abstract", p.Abstract);
  });
  ReadList(r, v, "links", s.Links, [](Reader& r, const Value& e, StackLink& l) {
    if (!r.ExpectObject(e, "links")) return;
    r.Str(e, "id", l.ID);
    r.Str(e, "from", l.From);
    r.Str(e, "to", l.To);
    r.Str(e, "kind", l.Kind);
    r.Str(e, "label", l.Label);
  });
  std::optional<StringMap> meta;
  r.StrMap(v, "metadata", meta);
  if (meta) s.Metadata = std::move(*meta);
}

// What ReadDiagram reads, so that parsing keeps nothing else. Every field a reader above reads
// has its key here; a key missing here would be read as missing.
struct DiagramShapes {
  static constexpr auto Record = Shape::Kind::Record;
  static constexpr auto Map = Shape::Kind::Map;
  static constexpr auto List = Shape::Kind::List;
  // The shared record's own block and the map node that holds it.
  static constexpr size_t kHeld = 128;

  Shape scalar;
  Shape text{Shape::Kind::Scalar, {}, nullptr, sizeof(std::string)};
  Shape texts{List, {}, &text};
  Shape textMap{Map, {}, &text};
  Shape port{Record,
             {{"id", &scalar},
              {"template_id", &scalar},
              {"name", &scalar},
              {"kind", &scalar},
              {"combo_group", &scalar},
              {"side", &scalar},
              {"order", &scalar},
              {"speed", &scalar},
              {"poe", &scalar},
              {"role", &scalar},
              {"vlan_capable", &scalar},
              {"notes", &scalar},
              {"disabled", &scalar},
              {"channel_members", &texts}},
             nullptr,
             sizeof(Port) + kHeld};
  Shape ports{Map, {}, &port};
  Shape labels{Record, {{"show_hostname", &scalar}, {"show_ip", &scalar}, {"show_vlan", &scalar}}};
  Shape device{Record,
               {{"id", &scalar},
                {"template_id", &scalar},
                {"icon", &scalar},
                {"hostname", &scalar},
                {"uuid", &scalar},
                {"management_ip", &scalar},
                {"management_port_id", &scalar},
                {"location", &scalar},
                {"rack", &scalar},
                {"role", &scalar},
                {"notes", &scalar},
                {"tags", &texts},
                {"pos_x", &scalar},
                {"pos_y", &scalar},
                {"ports", &ports},
                {"labels", &labels}},
               nullptr,
               sizeof(Device) + kHeld};
  Shape portRef{Record, {{"device_id", &scalar}, {"port_id", &scalar}}};
  Shape stackEnd{
      Record,
      {{"stack_id", &scalar}, {"member_id", &scalar}, {"port_id", &scalar}, {"abstract", &scalar}},
      nullptr,
      sizeof(StackEndpoint)};
  Shape point{Record, {{"x", &scalar}, {"y", &scalar}}, nullptr, sizeof(Point)};
  Shape points{List, {}, &point};
  Shape link{Record,
             {{"id", &scalar},
              {"port_a", &portRef},
              {"port_b", &portRef},
              {"stack_a", &stackEnd},
              {"stack_b", &stackEnd},
              {"kind", &scalar},
              {"label", &scalar},
              {"bend_points", &points}},
             nullptr,
             sizeof(Link) + kHeld};
  Shape freeText{Record,
                 {{"id", &scalar}, {"text", &scalar}, {"pos_x", &scalar}, {"pos_y", &scalar}},
                 nullptr,
                 sizeof(Text) + kHeld};
  Shape group{Record,
              {{"id", &scalar},
               {"title", &scalar},
               {"pos_x", &scalar},
               {"pos_y", &scalar},
               {"width", &scalar},
               {"height", &scalar}},
              nullptr,
              sizeof(Group) + kHeld};
  Shape member{Record,
               {{"id", &scalar},
                {"device_id", &scalar},
                {"member_no", &scalar},
                {"role", &scalar},
                {"pos_index", &scalar}},
               nullptr,
               sizeof(StackMember)};
  Shape stackPort{Record,
                  {{"id", &scalar},
                   {"name", &scalar},
                   {"kind", &scalar},
                   {"side", &scalar},
                   {"order", &scalar},
                   {"member_id", &scalar},
                   {"abstract", &scalar}},
                  nullptr,
                  sizeof(StackPort)};
  Shape stackLink{
      Record,
      {{"id", &scalar}, {"from", &scalar}, {"to", &scalar}, {"kind", &scalar}, {"label", &scalar}},
      nullptr,
      sizeof(StackLink)};
  Shape members{List, {}, &member};
  Shape stackPorts{List, {}, &stackPort};
  Shape stackLinks{List, {}, &stackLink};
  Shape stack{Record,
              {{"id", &scalar},
               {"name", &scalar},
               {"vendor", &scalar},
               {"model", &scalar},
               {"pos_x", &scalar},
               {"pos_y", &scalar},
               {"members", &members},
               {"ports", &stackPorts},
               {"links", &stackLinks},
               {"metadata", &textMap}},
              nullptr,
              sizeof(Stack) + kHeld};
  Shape devices{Map, {}, &device};
  Shape links{Map, {}, &link};
  Shape freeTexts{Map, {}, &freeText};
  Shape groups{Map, {}, &group};
  Shape stacks{Map, {}, &stack};
  Shape settings{Record, {{"link_colors", &textMap}, {"stack_link_colors", &textMap}}};
  Shape view{Record,
             {{"zoom", &scalar},
              {"center_x", &scalar},
              {"center_y", &scalar},
              {"show_grid", &scalar},
              {"snap_to_grid", &scalar}}};
  Shape diagram{Record,
                {{"id", &scalar},
                 {"title", &scalar},
                 {"created_at", &scalar},
                 {"updated_at", &scalar},
                 {"devices", &devices},
                 {"links", &links},
                 {"texts", &freeTexts},
                 {"groups", &groups},
                 {"stacks", &stacks},
                 {"settings", &settings},
                 {"view", &view}}};
};

}  // namespace

const Shape& DiagramShape() {
  static const DiagramShapes shapes;
  return shapes.diagram;
}

void WriteStringMap(Writer& w, const std::optional<StringMap>& m) {
  if (!m) {
    w.Null();
    return;
  }
  w.BeginObject();
  for (const auto& [k, v] : *m) {
    w.Key(k);
    w.String(v);
  }
  w.EndObject();
}

void WriteStringList(Writer& w, const std::vector<std::string>& list) {
  w.BeginArray();
  for (const auto& s : list) w.String(s);
  w.EndArray();
}

void WriteDiagram(Writer& w, const Diagram& d) {
  w.BeginObject();
  w.KeyString("id", d.ID);
  w.KeyString("title", d.Title);
  w.Key("created_at");
  w.Time(d.CreatedAt);
  w.Key("updated_at");
  w.Time(d.UpdatedAt);
  w.Key("devices");
  writeRecordMap(w, d.Devices, writeDevice);
  w.Key("links");
  writeRecordMap(w, d.Links, writeLink);
  w.Key("texts");
  writeRecordMap(w, d.Texts, writeText);
  w.Key("groups");
  writeRecordMap(w, d.Groups, writeGroup);
  w.Key("stacks");
  writeRecordMap(w, d.Stacks, writeStack);
  w.Key("settings");
  w.BeginObject();
  w.Key("link_colors");
  WriteStringMap(w, d.Settings.LinkColors);
  w.Key("stack_link_colors");
  WriteStringMap(w, d.Settings.StackLinkColors);
  w.EndObject();
  w.Key("view");
  w.BeginObject();
  w.KeyReal("zoom", d.View.Zoom);
  w.KeyReal("center_x", d.View.CenterX);
  w.KeyReal("center_y", d.View.CenterY);
  w.KeyBool("show_grid", d.View.ShowGrid);
  w.KeyBool("snap_to_grid", d.View.SnapToGrid);
  w.EndObject();
  w.EndObject();
}

void ReadDiagram(Reader& r, const Value& v, Diagram& d) {
  if (v.is_null() || !r.ExpectObject(v, "diagram")) return;
  r.Str(v, "id", d.ID);
  r.Str(v, "title", d.Title);
  r.Time(v, "created_at", d.CreatedAt);
  r.Time(v, "updated_at", d.UpdatedAt);
  ReadRecordMap(r, v, "devices", d.Devices, readDevice);
  ReadRecordMap(r, v, "links", d.Links, readLink);
  ReadRecordMap(r, v, "texts", d.Texts, readText);
  ReadRecordMap(r, v, "groups", d.Groups, readGroup);
  ReadRecordMap(r, v, "stacks", d.Stacks, readStack);
  if (const Value* s = r.Field(v, "settings"); s && r.ExpectObject(*s, "settings")) {
    r.StrMap(*s, "link_colors", d.Settings.LinkColors);
    r.StrMap(*s, "stack_link_colors", d.Settings.StackLinkColors);
  }
  if (const Value* s = r.Field(v, "view"); s && r.ExpectObject(*s, "view")) {
    r.Real(*s, "zoom", d.View.Zoom);
    r.Real(*s, "center_x", d.View.CenterX);
    r.Real(*s, "center_y", d.View.CenterY);
    r.Bool(*s, "show_grid", d.View.ShowGrid);
    r.Bool(*s, "snap_to_grid", d.View.SnapToGrid);
  }
}

Result<std::string> EncodeDiagram(const Diagram& d, bool indent) {
  Writer w(indent);
  WriteDiagram(w, d);
  return w.Finish();
}

Status DecodeDiagram(std::string_view text, Diagram& d, uint64_t allowance) {
  auto v = ParsePruned(text, DiagramShape(), allowance);
  if (!v) return Fail(v.error());
  const TreeReleaser release(*v);
  Reader r;
  ReadDiagram(r, *v, d);
  if (!r.ok()) return Fail(r.error());
  return {};
}

}  // namespace ws::json
