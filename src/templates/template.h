#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/reader.h"
#include "json/writer.h"
#include "model/diagram.h"

namespace ws::templates {

// A port of a device template (the diagram's own port record is ws::Port).
struct Port {
  std::string ID;
  std::string Name;
  std::string Kind;
  std::string ComboGroup;
  std::string Side;
  int64_t Order = 0;
  std::string Speed;
  bool PoE = false;
  std::string Role;
  bool VLANCapable = false;
  std::string Notes;
  bool Optional = false;
};

struct LabelLayout {
  std::string HostnamePosition;
  std::string IPPosition;
  std::string Alignment;
  int64_t FontSize = 0;
};

struct Template {
  std::string ID;
  std::string Vendor;
  std::string Model;
  std::string Category;
  std::string Icon;
  Maybe<std::vector<Port>> Ports;
  StringMap Characteristics;
  LabelLayout Labels;
};

void WriteTemplate(json::Writer& w, const Template& t);
void ReadTemplate(json::Reader& r, const json::Value& v, Template& t);

// The template as JSON: indented for files, compact for the store.
Result<std::string> EncodeTemplate(const Template& t, bool indent);
Result<Template> DecodeTemplate(std::string_view text);

// Gives a switch without an icon the switch icon (category compared ignoring letter case).
void applyDefaultIcon(Template& t);

// The built-in catalogue, sorted by file name; switches without an icon get the switch icon.
Result<std::vector<Template>> loadDefaultTemplates();

}  // namespace ws::templates
