#include "templates/template.h"

#include <QDir>
#include <QFile>
#include <algorithm>

#include "json/diagram_codec.h"

static void initDefaultTemplates() { Q_INIT_RESOURCE(default_templates); }

namespace ws::templates {
namespace {

void writePort(json::Writer& w, const Port& p) {
  w.BeginObject();
  w.KeyString("id", p.ID);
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
  w.OmitFalse("optional", p.Optional);
  w.EndObject();
}

void readPort(json::Reader& r, const json::Value& v, Port& p) {
  if (!r.ExpectObject(v, "ports")) return;
  r.Str(v, "id", p.ID);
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
  r.Bool(v, "optional", p.Optional);
}

}  // namespace

void WriteTemplate(json::Writer& w, const Template& t) {
  w.BeginObject();
  w.KeyString("id", t.ID);
  w.KeyString("vendor", t.Vendor);
  w.KeyString("model", t.Model);
  w.KeyString("category", t.Category);
  w.KeyString("icon", t.Icon);
  w.Key("ports");
  if (t.Ports) {
    w.BeginArray();
    for (const Port& p : *t.Ports) writePort(w, p);
    w.EndArray();
  } else {
    w.Null();
  }
  if (!t.Characteristics.empty()) {
    w.Key("characteristics");
    json::WriteStringMap(w, t.Characteristics);
  }
  w.Key("labels");
  w.BeginObject();
  w.KeyString("hostname_position", t.Labels.HostnamePosition);
  w.KeyString("ip_position", t.Labels.IPPosition);
  w.KeyString("alignment", t.Labels.Alignment);
  w.KeyInt("font_size", t.Labels.FontSize);
  w.EndObject();
  w.EndObject();
}

void ReadTemplate(json::Reader& r, const json::Value& v, Template& t) {
  if (v.is_null() || !r.ExpectObject(v, "template")) return;
  r.Str(v, "id", t.ID);
  r.Str(v, "vendor", t.Vendor);
  r.Str(v, "model", t.Model);
  r.Str(v, "category", t.Category);
  r.Str(v, "icon", t.Icon);
  json::ReadList(r, v, "ports", t.Ports, readPort);
  std::optional<StringMap> characteristics;
  r.StrMap(v, "characteristics", characteristics);
  if (characteristics) t.Characteristics = std::move(*characteristics);
  if (const json::Value* l = r.Field(v, "labels"); l && r.ExpectObject(*l, "labels")) {
    r.Str(*l, "hostname_position", t.Labels.HostnamePosition);
    r.Str(*l, "ip_position", t.Labels.IPPosition);
    r.Str(*l, "alignment", t.Labels.Alignment);
    r.Int(*l, "font_size", t.Labels.FontSize);
  }
}

Result<std::string> EncodeTemplate(const Template& t, bool indent) {
  json::Writer w(indent);
  WriteTemplate(w, t);
  return w.Finish();
}

Result<Template> DecodeTemplate(std::string_view text) {
  auto v = json::ParseFirst(text);
  if (!v) return Fail(v.error());
  json::Reader r;
  Template t;
  ReadTemplate(r, *v, t);
  if (!r.ok()) return Fail(r.error());
  return t;
}

void applyDefaultIcon(Template& t) {
  if (t.Icon.empty() && json::EqualFold(t.Category, "switch")) t.Icon = "device_icons/switch.png";
}

Result<std::vector<Template>> loadDefaultTemplates() {
  static const bool registered = (initDefaultTemplates(), true);
  (void)registered;
  const QString folder = QStringLiteral(":/templates/defaults");
  std::vector<std::string> names;
  for (const QString& name : QDir(folder).entryList(QDir::Files, QDir::Unsorted)) {
    names.push_back(name.toStdString());
  }
  std::sort(names.begin(), names.end());  // byte order: "-" sorts before "."

  std::vector<Template> out;
  for (const std::string& name : names) {
    if (!name.ends_with(".json")) continue;
    const std::string path = "templates/defaults/" + name;
    QFile file(folder + "/" + QString::fromStdString(name));
    if (!file.open(QIODevice::ReadOnly)) return Fail("open " + path + ": file does not exist");
    const QByteArray bytes = file.readAll();
    auto t = DecodeTemplate(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    if (!t) return Fail(t.error());
    applyDefaultIcon(*t);
    out.push_back(std::move(*t));
  }
  return out;
}

}  // namespace ws::templates
