// Neighbour tables as devices print them and inventories export them, merged into a diagram. One
// input holds up to four files; whatever the readers accept, the import must leave a diagram
// whose links join ports it has, one cable to a port, with names that a document can hold and a
// screen shows as they are, and that the document format writes and reads back. The same files
// imported again go through the merge a second time, as a user repeating an import does.

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_targets.h"
#include "json/diagram_codec.h"
#include "model/id.h"
#include "neighbours/merge.h"
#include "neighbours/port_names.h"
#include "neighbours/read.h"
#include "support.h"
#include "templates/template.h"

namespace ws::fuzz {
namespace {

constexpr std::string_view kTarget = "neighbours";
constexpr size_t kMaxFiles = 4;
// The longest name the readers let through.
using neighbours::kMaxNameBytes;

using PortKey = std::pair<std::string, std::string>;  // device id, port id

// The input cut at its first three NUL bytes: each piece is one file, and the last keeps the
// rest. An input that starts with a UTF-16 or UTF-32 byte order mark is one wide file, whose
// NUL bytes are its own.
std::vector<std::string_view> files(std::string_view input) {
  if (input.starts_with("\xFF\xFE") || input.starts_with("\xFE\xFF") ||
      input.starts_with(std::string_view("\0\0\xFE\xFF", 4)))
    return {input};
  std::vector<std::string_view> out;
  while (out.size() + 1 < kMaxFiles) {
    const size_t end = input.find('\0');
    if (end == std::string_view::npos) break;
    out.push_back(input.substr(0, end));
    input.remove_prefix(end + 1);
  }
  out.push_back(input);
  return out;
}

const std::vector<templates::Template>& catalogue() {
  static const std::vector<templates::Template> loaded = [] {
    auto list = templates::loadDefaultTemplates();
    if (!list) {
      Report(kTarget, "the built-in templates do not load: " + list.error().text());
      return std::vector<templates::Template>();
    }
    return std::move(*list);
  }();
  return loaded;
}

// A device as the New Device dialog makes one from a template, every port of it included, so
// that reported interfaces are matched against the template's port names.
std::shared_ptr<Device> fromTemplate(const templates::Template& t) {
  auto device = std::make_shared<Device>();
  device->ID = NewID();
  device->TemplateID = t.ID;
  device->Icon = t.Icon;
  device->Labels = DeviceLabels{.ShowHostname = true, .ShowIP = true, .ShowVLAN = false};
  auto& ports = Ensure(device->Ports);
  if (!t.Ports) return device;
  for (const templates::Port& tp : *t.Ports) {
    auto p = std::make_shared<Port>();
    p->ID = tp.ID;
    p->TemplateID = tp.ID;
    p->Name = tp.Name;
    p->Kind = tp.Kind;
    p->ComboGroup = tp.ComboGroup;
    p->Side = tp.Side;
    p->Order = tp.Order;
    p->Speed = tp.Speed;
    p->PoE = tp.PoE;
    p->Role = tp.Role;
    p->VLANCapable = tp.VLANCapable;
    p->Notes = tp.Notes;
    ports[tp.ID] = std::move(p);
  }
  return device;
}

// A name in a finding's message: its start, with anything unprintable as \xNN.
std::string shown(std::string_view name) {
  constexpr size_t kShown = 80;
  std::string out = "\"";
  for (const char c : name.substr(0, kShown)) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b < 0x7F && c != '"' && c != '\\') {
      out += c;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      out += hex;
    }
  }
  out += name.size() > kShown ? "\"..." : "\"";
  return out;
}

struct Control {
  size_t At;         // byte offset
  std::string Code;  // U+XXXX
};

// The first control character of UTF-8 text that `allowed` does not hold: C0 and DEL, C1, and
// the bidirectional controls that make a name display as another. Scanning bytes suffices: the
// lead bytes looked for are never continuation bytes.
std::optional<Control> controlCharacter(std::string_view text, std::string_view allowed = {}) {
  const auto at = [&](size_t i) -> unsigned {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned b = at(i), next = at(i + 1), third = at(i + 2);
    unsigned code = 0;
    if ((b < 0x20 && allowed.find(text[i]) == std::string_view::npos) || b == 0x7F) {
      code = b;
    } else if (b == 0xC2 && next >= 0x80 && next <= 0x9F) {
      code = next;
    } else if (b == 0xD8 && next == 0x9C) {
      code = 0x061C;
    } else if (b == 0xE2 && next == 0x80 &&
               (third == 0x8E || third == 0x8F || (third >= 0xAA && third <= 0xAE))) {
      code = 0x2000 + (third & 0x3F);
    } else if (b == 0xE2 && next == 0x81 && third >= 0xA6 && third <= 0xA9) {
      code = 0x2040 + (third & 0x3F);
    } else {
      continue;
    }
    char name[8];
    std::snprintf(name, sizeof name, "U+%04X", code);
    return Control{i, name};
  }
  return std::nullopt;
}

void checkName(std::string_view stage, std::string_view what, std::string_view name) {
  if (name.size() > kMaxNameBytes) {
    Report(kTarget, std::string(stage) + ": a " + std::string(what) + " of " +
                        std::to_string(name.size()) + " bytes: " + shown(name));
  }
  if (const auto control = controlCharacter(name)) {
    Report(kTarget, std::string(stage) + ": a " + std::string(what) + " holding " + control->Code +
                        ": " + shown(name));
  }
}

// The host names and port names the import put into the diagram: those of devices `before` did
// not have, and of ports added to devices it had.
void checkNewNames(std::string_view stage, const RecordMap<Device>& before, const Diagram& after) {
  if (!after.Devices) return;
  for (const auto& [id, device] : *after.Devices) {
    if (!device) continue;
    const auto old = before.find(id);
    const Device* had = old == before.end() ? nullptr : old->second.get();
    if (!had) checkName(stage, "host name", device->Hostname);
    if (!device->Ports) continue;
    for (const auto& [key, port] : *device->Ports) {
      if (!port || (had && had->Ports && had->Ports->contains(key))) continue;
      checkName(stage, "port name", port->Name.str());
    }
  }
}

// A link's end in a finding: the device's host name and the port's name where they exist.
std::string describe(const Diagram& d, const PortRef& end) {
  const std::shared_ptr<Device> device = FindRecord(d.Devices, end.DeviceID);
  if (!device) return "port " + shown(end.PortID) + " of missing device " + shown(end.DeviceID);
  const std::shared_ptr<Port> port = FindRecord(device->Ports, end.PortID);
  if (!port) return "missing port " + shown(end.PortID) + " of " + shown(device->Hostname);
  return shown(device->Hostname) + " " + shown(port->Name.str());
}

// Every link joins two different ports the diagram has; an end on a stack is not a port.
void checkLinks(std::string_view stage, const Diagram& d) {
  if (!d.Links) return;
  const auto known = [&](const PortRef& end) {
    const std::shared_ptr<Device> device = FindRecord(d.Devices, end.DeviceID);
    return device && FindRecord(device->Ports, end.PortID) != nullptr;
  };
  for (const auto& [id, link] : *d.Links) {
    if (!link) {
      Report(kTarget, std::string(stage) + ": link " + id + " has no record");
      continue;
    }
    const PortRef& a = link->PortA;
    const PortRef& b = link->PortB;
    if (!link->StackA && !link->StackB && a.DeviceID == b.DeviceID && a.PortID == b.PortID) {
      Report(kTarget, std::string(stage) + ": link " + shown(link->Label) + " joins " +
                          describe(d, a) + " to itself");
    }
    for (const auto& [end, stacked] :
         {std::pair{&a, link->StackA.has_value()}, std::pair{&b, link->StackB.has_value()}}) {
      if (stacked || known(*end)) continue;
      Report(kTarget,
             std::string(stage) + ": link " + shown(link->Label) + " ends at " + describe(d, *end));
    }
  }
}

// One cable to a port: a port at the end of two new cables was reported to two places at once.
// A channel's logical link shares its ports' devices with its members' cables, not their ports.
void checkOneCablePerPort(std::string_view stage, const Diagram& d,
                          const neighbours::ImportPlan& plan) {
  std::map<PortKey, std::string> cableAt;  // port -> the label of its first new cable
  for (const auto& link : plan.NewLinks) {
    if (!link || link->Kind == "logical" || link->StackA || link->StackB) continue;
    for (const PortRef* end : {&link->PortA, &link->PortB}) {
      const auto [first, fresh] = cableAt.emplace(PortKey{end->DeviceID, end->PortID}, link->Label);
      if (fresh) continue;
      Report(kTarget, std::string(stage) + ": " + describe(d, *end) + " ends two new links: " +
                          shown(first->second) + " and " + shown(link->Label));
    }
  }
}

void checkSummary(std::string_view stage, const neighbours::ImportPlan& plan) {
  const std::string text = neighbours::SummaryText(plan.Summary);
  if (const auto control = controlCharacter(text, "\n")) {
    const size_t start = text.rfind('\n', control->At) + 1;  // 0 on the first line
    const std::string_view line =
        std::string_view(text).substr(start, text.find('\n', control->At) - start);
    Report(kTarget,
           std::string(stage) + ": the summary holds " + control->Code + ": " + shown(line));
  }
}

// Plans the import into d and applies it, checking the plan and then the diagram.
neighbours::ImportSummary importInto(std::string_view stage, Diagram& d,
                                     const std::vector<neighbours::ImportInput>& inputs) {
  const RecordMap<Device> before = d.Devices ? *d.Devices : RecordMap<Device>();
  const neighbours::ImportPlan plan = neighbours::PlanImport(d, inputs, catalogue(), fromTemplate);
  checkSummary(stage, plan);
  neighbours::ApplyPlan(d, plan);
  checkOneCablePerPort(stage, d, plan);
  checkLinks(stage, d);
  checkNewNames(stage, before, d);
  return plan.Summary;
}

// The imported diagram as the document stores it: it must write, and read back to itself.
void checkSaved(const Diagram& d) {
  const Result<std::string> written = json::EncodeDiagram(d, true);
  if (!written) {
    Report(kTarget, "the imported diagram cannot be encoded: " + written.error().text());
    return;
  }
  Diagram read;
  if (auto s = json::DecodeDiagram(*written, read); !s) {
    Report(kTarget, "the imported diagram's encoding does not decode: " + s.error().text());
    return;
  }
  const Result<std::string> rewritten = json::EncodeDiagram(read, true);
  if (!rewritten || WithoutNegativeZero(*written) != WithoutNegativeZero(*rewritten)) {
    Report(kTarget,
           "the imported diagram reads back differently: " +
               (rewritten ? FirstDifference(*written, *rewritten) : rewritten.error().text()));
  }
}

}  // namespace

int FuzzNeighbours(const uint8_t* data, size_t size) {
  const std::vector<std::string_view> pieces =
      files(std::string_view(reinterpret_cast<const char*>(data), size));
  std::vector<neighbours::ImportInput> inputs;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const std::string name = "dev" + std::to_string(i + 1);
    Result<neighbours::NeighbourTable> table = neighbours::ReadNeighbourText(pieces[i]);
    if (!table) {
      Note(kTarget, name + ": refused: " + table.error().text());
      continue;
    }
    Note(kTarget, name + ": " + std::string(neighbours::FormatName(table->Kind)) + ", " +
                      std::to_string(table->Neighbours.size()) + " neighbours");
    const std::string local = neighbours::LocalDeviceName(*table, {}, name);
    inputs.push_back({name, local, std::move(*table)});
  }
  if (inputs.empty()) return 0;

  const std::shared_ptr<Diagram> diagram = NewDiagram(NewID());
  const neighbours::ImportSummary first = importInto("import", *diagram, inputs);
  Note(kTarget, "import: " + std::to_string(first.DevicesAdded) + " devices, " +
                    std::to_string(first.LinksAdded) + " links");
  // A second import of the same files should add nothing; what it adds is only noted for now.
  const neighbours::ImportSummary again = importInto("re-import", *diagram, inputs);
  Note(kTarget, "re-import added " + std::to_string(again.DevicesAdded) + " devices, " +
                    std::to_string(again.LinksAdded) + " links, " +
                    std::to_string(again.PortsAdded) + " ports, " +
                    std::to_string(again.ChannelsAdded) + " channels");
  checkSaved(*diagram);
  return 0;
}

}  // namespace ws::fuzz
