#include "templates/template.h"

#include <QDir>
#include <QFile>
#include <algorithm>

#include "json/diagram_codec.h"

static void initDefaultTemplates() { Q_INIT_RESOURCE(default_templates); }

namespace ws::templates {

// The record layouts of a template file, each record's fields in the order they are written.

template <class Walk>
void Layout(Walk& w, json::Like<Port> auto& p) {
  w.Text("id", p.ID);
  json::PortAttributes(w, p);
  w.Bool("optional", p.Optional, json::Empty::Omit);
}

template <class Walk>
void Layout(Walk& w, json::Like<LabelLayout> auto& l) {
  w.Text("hostname_position", l.HostnamePosition);
  w.Text("ip_position", l.IPPosition);
  w.Text("alignment", l.Alignment);
  w.Int("font_size", l.FontSize);
}

template <class Walk>
void Layout(Walk& w, json::Like<Template> auto& t) {
  w.Text("id", t.ID);
  w.Text("vendor", t.Vendor);
  w.Text("model", t.Model);
  w.Text("category", t.Category);
  w.Text("icon", t.Icon);
  w.List("ports", t.Ports);
  w.TextMap("characteristics", t.Characteristics, json::Empty::Omit);
  w.Object("labels", t.Labels);
}

void WriteTemplate(json::Writer& w, const Template& t) { json::WriteRecord(w, t); }

void ReadTemplate(json::Reader& r, const json::Value& v, Template& t) {
  if (!v.is_null()) json::ReadRecord(r, v, "template", t);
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
