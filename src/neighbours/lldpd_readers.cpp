// lldpd's neighbour output ("lldpcli show neighbors [details]") in the four machine formats it
// writes: -f json, -f json0, -f xml and -f keyvalue. The format is recognised from the content
// alone; the file's name says nothing.

#include <QString>
#include <QXmlStreamReader>
#include <algorithm>
#include <array>
#include <cstddef>
#include <exception>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "neighbours/neighbour_table.h"
#include "neighbours/port_names.h"

namespace ws::neighbours {
namespace {

using Json = nlohmann::json;

// What one chassis and one port of an interface block said, before the choices of which field
// names the device and which names the port.
struct ChassisData {
  std::string Name;
  std::string Id;
  std::string Descr;
  std::vector<std::string> ManagementIPs;
  std::vector<std::string> Capabilities;  // the enabled ones, in the order written
};

struct PortData {
  std::string IdType;
  std::string Id;
  std::string Descr;
  std::string Aggregation;  // the aggregate the port belongs to, by its id, when aggregated
};

// One <interface> entry. lldpd writes one per neighbour, so an interface with two neighbours
// appears twice; chassis and ports are still kept as lists so that a block listing several pairs
// yields them all.
struct Block {
  std::string Interface;
  int Line = 0;
  std::vector<ChassisData> Chassis;
  std::vector<PortData> Ports;

  static Block Start(std::string iface, int line) {
    Block b;
    b.Interface = std::move(iface);
    b.Line = line;
    return b;
  }
};

bool equalFold(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

bool isIpv4(std::string_view s) {
  int parts = 0;
  while (true) {
    size_t digits = 0;
    int value = 0;
    while (digits < s.size() && s[digits] >= '0' && s[digits] <= '9') {
      value = value * 10 + (s[digits] - '0');
      if (++digits > 3) return false;
    }
    if (digits == 0 || value > 255) return false;
    ++parts;
    s.remove_prefix(digits);
    if (s.empty()) return parts == 4;
    if (s.front() != '.' || parts == 4) return false;
    s.remove_prefix(1);
  }
}

// lldpd spells a flag "on"/"off" in XML and key-value and true/false in JSON.
bool isOn(std::string_view value) {
  return equalFold(value, "on") || equalFold(value, "yes") || equalFold(value, "true") ||
         value == "1";
}

void addCapability(ChassisData& chassis, std::string type, bool enabled) {
  if (!enabled || type.empty()) return;
  if (std::ranges::find(chassis.Capabilities, type) != chassis.Capabilities.end()) return;
  chassis.Capabilities.push_back(std::move(type));
}

void addManagementIP(ChassisData& chassis, std::string ip) {
  if (!ip.empty()) chassis.ManagementIPs.push_back(std::move(ip));
}

// The neighbours a block names, in order. A chassis that names neither its system nor its id
// gives nothing to draw, and a missing port is left empty rather than guessed.
void appendNeighbours(const Block& block, std::vector<Neighbour>& out) {
  for (size_t i = 0; i < block.Chassis.size(); ++i) {
    const ChassisData& chassis = block.Chassis[i];
    Neighbour n;
    n.RemoteDevice = !chassis.Name.empty() ? chassis.Name : chassis.Id;
    if (n.RemoteDevice.empty()) continue;
    n.LocalPort = block.Interface;
    n.Line = block.Line;
    if (i < block.Ports.size()) {
      const PortData& port = block.Ports[i];
      // A MAC, an address or an ifIndex as port id says nothing a diagram can match a port by;
      // the description usually carries the interface name then.
      const bool named = equalFold(port.IdType, "ifname") || equalFold(port.IdType, "local");
      n.RemotePort = ChoosePort(port.Id, port.Descr, named);
      n.RemoteAggregate = port.Aggregation;
    }
    n.RemotePlatform = chassis.Descr;
    const auto v4 = std::ranges::find_if(chassis.ManagementIPs, isIpv4);
    if (v4 != chassis.ManagementIPs.end()) {
      n.RemoteManagementIP = *v4;
    } else if (!chassis.ManagementIPs.empty()) {
      n.RemoteManagementIP = chassis.ManagementIPs.front();
    }
    n.Capabilities = chassis.Capabilities;
    out.push_back(std::move(n));
  }
}

std::string_view skipBomAndSpace(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' ||
                           text.front() == '\r')) {
    text.remove_prefix(1);
  }
  return text;
}

int lineAt(std::string_view text, size_t offset) {
  offset = std::min(offset, text.size());
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + offset, '\n'));
}

// Deeper than any lldpd output goes. A 16 MiB file of nothing but nesting would otherwise cost
// gigabytes in a parsed tree or in the XML reader's element stack.
constexpr int kMaxDepth = 64;

// ---------------------------------------------------------------------------------------------
// JSON (-f json and -f json0)

// Far more than any device's neighbours take (a detailed neighbour is a few hundred values), and
// few enough that the parsed tree stays within some hundred megabytes whatever the file holds.
// lldpd writes one value per 6 to 14 bytes of text, so a budget that followed the file's size
// closely would refuse real files; a file of nothing but tiny values costs about ten times its
// size here.
constexpr size_t kMaxJsonValues = 2'000'000;

struct JsonScan {
  bool HasLldpKey = false;
  int TooDeepLine = 0;  // nonzero: where the nesting first passes kMaxDepth
};

// One pass over the raw text, before any parsing: whether the top object has an "lldp" member
// (damaged files must still be recognised, so this cannot wait for a parse) and whether the
// nesting stays shallow.
JsonScan scanJson(std::string_view text) {
  JsonScan scan;
  int depth = 0;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') {
      const size_t start = ++i;
      while (i < text.size() && text[i] != '"') i += text[i] == '\\' ? 2 : 1;
      const std::string_view body = text.substr(start, std::min(i, text.size()) - start);
      ++i;
      if (depth == 1 && body == "lldp") {
        size_t j = i;
        while (j < text.size() &&
               (text[j] == ' ' || text[j] == '\t' || text[j] == '\n' || text[j] == '\r')) {
          ++j;
        }
        if (j < text.size() && text[j] == ':') scan.HasLldpKey = true;
      }
      continue;
    }
    if (c == '{' || c == '[') {
      if (++depth > kMaxDepth) {
        scan.TooDeepLine = lineAt(text, i);
        return scan;
      }
    } else if (c == '}' || c == ']') {
      if (--depth <= 0) return scan;  // the top value has ended
    }
    ++i;
  }
  return scan;
}

// Each invalid UTF-8 byte becomes U+FFFD: a device's description in Latin-1 should not cost the
// whole file. Newlines stay where they were, so lines still count right.
std::string repairUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const size_t len = DecodeUtf8(s, i).second;
    if (len == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(s.substr(i, len));
      i += len;
    }
  }
  return out;
}

// nlohmann's message without its tag, its own position (the line is given separately) and the
// text it last read, which can be as long as a whole unterminated string.
std::string jsonErrorText(std::string what) {
  if (const size_t close = what.find("] ");
      !what.empty() && what[0] == '[' && close != std::string::npos) {
    what.erase(0, close + 2);
  }
  if (what.starts_with("parse error")) {
    if (const size_t colon = what.find(": "); colon != std::string::npos) what.erase(0, colon + 2);
  }
  if (const size_t lastRead = what.find("; last read: "); lastRead != std::string::npos) {
    const size_t expected = what.rfind("; expected ");
    what.erase(lastRead, expected != std::string::npos && expected > lastRead ? expected - lastRead
                                                                              : std::string::npos);
  }
  if (what.size() > 120) what = what.substr(0, 117) + "...";
  return what;
}

// lldpd's json writes a one-element list as the element itself; json0 always writes the list.
std::vector<const Json*> elements(const Json* v) {
  std::vector<const Json*> out;
  if (!v) return out;
  if (v->is_array()) {
    for (const Json& e : *v) out.push_back(&e);
  } else {
    out.push_back(v);
  }
  return out;
}

const Json* member(const Json& obj, std::string_view key) {
  if (!obj.is_object()) return nullptr;
  const auto it = obj.find(key);
  return it != obj.end() ? &*it : nullptr;
}

// A text however it is wrapped: "x" (json), [{"value": "x"}] (json0), {"value": "x"}. Anything
// else reads as empty: a number where a name belongs is not a name.
std::string text(const Json* v) {
  for (int guard = 0; v && guard < kMaxDepth; ++guard) {
    if (v->is_string()) return v->get<std::string>();
    if (v->is_array()) {
      v = v->empty() ? nullptr : &v->front();
    } else {
      v = member(*v, "value");
    }
  }
  return {};
}

bool flag(const Json* v) {
  for (int guard = 0; v && guard < kMaxDepth; ++guard) {
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_string()) return isOn(v->get_ref<const std::string&>());
    if (v->is_array()) {
      v = v->empty() ? nullptr : &v->front();
    } else {
      v = member(*v, "value");
    }
  }
  return false;
}

using Keys = std::array<std::string_view, 7>;
constexpr Keys kInterfaceKeys = {"chassis", "port", "via", "rid", "age", "vlan", "ppvid"};
constexpr Keys kChassisKeys = {"id", "name", "descr", "mgmt-ip", "mgmt-iface", "capability", ""};
constexpr Keys kPortKeys = {"id",   "descr", "ttl", "mfs", "aggregation", "auto-negotiation",
                            "power"};

bool hasAnyKey(const Json& obj, const Keys& keys) {
  return obj.is_object() && std::ranges::any_of(keys, [&](std::string_view k) {
           return !k.empty() && obj.contains(k);
         });
}

struct Entry {
  std::string Name;
  const Json* Body;
};

// The entries under a key, in either shape lldpd uses: json keys an entry that has a name by
// that name ({"eth0": {...}}), json0 and unnamed entries are the object itself with the name,
// if any, as a member. An object is taken as keyed only when every member is an object that
// looks like an entry; a device named "id" is then still read right.
std::vector<Entry> entries(const Json* v, const Keys& keys) {
  std::vector<Entry> out;
  for (const Json* e : elements(v)) {
    if (!e->is_object()) continue;
    bool keyed = !e->empty();
    for (auto it = e->begin(); keyed && it != e->end(); ++it) {
      const std::vector<const Json*> inner = elements(&*it);
      keyed = !inner.empty() && hasAnyKey(*inner.front(), keys);
    }
    if (!keyed) {
      out.push_back({text(member(*e, "name")), e});
      continue;
    }
    for (const auto& item : e->items()) {
      for (const Json* body : elements(&item.value())) {
        if (body->is_object()) out.push_back({item.key(), body});
      }
    }
  }
  return out;
}

ChassisData readJsonChassis(const Entry& entry) {
  const Json& c = *entry.Body;
  ChassisData chassis;
  chassis.Name = entry.Name;
  chassis.Id = text(member(c, "id"));
  chassis.Descr = text(member(c, "descr"));
  for (const Json* ip : elements(member(c, "mgmt-ip"))) addManagementIP(chassis, text(ip));
  for (const Json* cap : elements(member(c, "capability"))) {
    addCapability(chassis, text(member(*cap, "type")), flag(member(*cap, "enabled")));
  }
  return chassis;
}

PortData readJsonPort(const Entry& entry) {
  PortData port;
  const Json* id = member(*entry.Body, "id");
  const std::vector<const Json*> ids = elements(id);
  if (!ids.empty()) port.IdType = text(member(*ids.front(), "type"));
  port.Id = text(id);
  port.Descr = text(member(*entry.Body, "descr"));
  port.Aggregation = text(member(*entry.Body, "aggregation"));
  return port;
}

// Builds the tree as nlohmann's own builder does, but stops once it holds kMaxJsonValues. The
// library's callback parser cannot serve: it searches the whole enclosing list each time an
// object ends, which takes minutes on a long list.
class TreeBuilder final : public nlohmann::json_sax<Json> {
 public:
  TreeBuilder(Json& root, size_t budget) : root_(root), budget_(budget) {}

  bool null() override { return add(nullptr); }
  bool boolean(bool v) override { return add(v); }
  bool number_integer(number_integer_t v) override { return add(v); }
  bool number_unsigned(number_unsigned_t v) override { return add(v); }
  bool number_float(number_float_t v, const string_t&) override { return add(v); }
  bool string(string_t& v) override { return add(std::move(v)); }
  bool binary(binary_t&) override { return true; }  // JSON text holds none
  bool start_object(std::size_t) override { return open(Json::object()); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool key(string_t& name) override {
    if (!spend()) return false;
    member_ = &(*stack_.back())[name];
    return true;
  }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& e) override {
    errorByte_ = position;
    error_ = e.what();
    return false;
  }

  bool overBudget() const { return values_ > budget_; }
  const std::string& error() const { return error_; }
  size_t errorByte() const { return errorByte_; }

 private:
  bool spend() { return ++values_ <= budget_; }

  // Where the value now arriving goes: the root, a new list element, or the member just keyed.
  Json* place() {
    if (stack_.empty()) return &root_;
    Json& top = *stack_.back();
    if (top.is_array()) {
      top.get_ref<Json::array_t&>().emplace_back();
      return &top.back();
    }
    return member_;
  }

  template <class V>
  bool add(V&& v) {
    if (!spend()) return false;
    *place() = Json(std::forward<V>(v));
    return true;
  }

  bool open(Json container) {
    if (!spend()) return false;
    Json* slot = place();
    *slot = std::move(container);
    stack_.push_back(slot);
    return true;
  }

  bool close() {
    stack_.pop_back();
    return true;
  }

  Json& root_;
  size_t budget_;
  std::vector<Json*> stack_;  // the open containers, innermost last
  Json* member_ = nullptr;
  size_t values_ = 0;
  size_t errorByte_ = 0;
  std::string error_;
};

Result<NeighbourTable> readJson(std::string_view raw) {
  const std::string repaired = repairUtf8(raw);
  const JsonScan scan = scanJson(repaired);
  if (scan.TooDeepLine > 0) {
    return Fail("lldpd JSON: line " + std::to_string(scan.TooDeepLine) + ": nested more than " +
                std::to_string(kMaxDepth) + " levels deep");
  }
  Json doc;
  TreeBuilder builder(doc, kMaxJsonValues);
  // Not strict: a prompt pasted after the output is left unread.
  if (!Json::sax_parse(repaired.begin(), repaired.end(), &builder, Json::input_format_t::json,
                       /*strict=*/false)) {
    if (builder.overBudget()) {
      return Fail("lldpd JSON: more than " + CountText(kMaxJsonValues) +
                  " values, far more than any neighbour list");
    }
    // The position is 1-based and counts the character that failed.
    const size_t at = builder.errorByte() > 0 ? builder.errorByte() - 1 : 0;
    return Fail("lldpd JSON: line " + std::to_string(lineAt(repaired, at)) + ": " +
                jsonErrorText(builder.error()));
  }

  const Json* lldp = member(doc, "lldp");
  if (!lldp || !(lldp->is_object() || lldp->is_array())) {
    return Fail("lldpd JSON: \"lldp\" holds no interface list");
  }
  NeighbourTable table;
  table.Kind = lldp->is_array() ? Format::LldpdJson0 : Format::LldpdJson;
  for (const Json* root : elements(lldp)) {
    if (!root->is_object()) continue;
    for (const Entry& iface : entries(member(*root, "interface"), kInterfaceKeys)) {
      const Json* chassis = member(*iface.Body, "chassis");
      // json never lists a lone chassis; a list there is json0's mark even when "lldp" itself
      // was written as an object.
      if (chassis && chassis->is_array()) table.Kind = Format::LldpdJson0;
      Block block = Block::Start(iface.Name, 0);
      for (const Entry& c : entries(chassis, kChassisKeys)) {
        block.Chassis.push_back(readJsonChassis(c));
      }
      for (const Entry& p : entries(member(*iface.Body, "port"), kPortKeys)) {
        block.Ports.push_back(readJsonPort(p));
      }
      appendNeighbours(block, table.Neighbours);
      if (table.Neighbours.size() > kMaxImportEntries) return Fail("lldpd JSON: " + TooManyEntries());
    }
  }
  return table;
}

// ---------------------------------------------------------------------------------------------
// XML (-f xml)

// Whether the root element is <lldp>, past a declaration and comments. The reader proper would
// report a damaged file as an error before reaching the root, so this looks at the text.
bool startsWithLldpElement(std::string_view text) {
  while (true) {
    text = skipBomAndSpace(text);
    if (text.starts_with("<?")) {
      const size_t end = text.find("?>");
      if (end == std::string_view::npos) return false;
      text.remove_prefix(end + 2);
    } else if (text.starts_with("<!--")) {
      const size_t end = text.find("-->");
      if (end == std::string_view::npos) return false;
      text.remove_prefix(end + 3);
    } else {
      break;
    }
  }
  if (!text.starts_with("<lldp")) return false;
  if (text.size() == 5) return true;
  const char next = text[5];
  return next == '>' || next == '/' || next == ' ' || next == '\t' || next == '\n' || next == '\r';
}

std::string utf8(QStringView s) { return s.toString().toStdString(); }

Result<NeighbourTable> readXml(std::string_view raw) {
  // Decoded here rather than by the reader: invalid bytes become U+FFFD instead of failing the
  // file, and lldpd writes UTF-8 whatever a declaration claims.
  QXmlStreamReader xml(QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size())));
  NeighbourTable table;
  table.Kind = Format::LldpdXml;
  enum class Section { None, Chassis, Port };
  enum class Field {
    None,
    ChassisId,
    ChassisName,
    ChassisDescr,
    ManagementIP,
    PortId,
    PortDescr,
    PortAggregation
  };
  Section section = Section::None;
  Block block;
  bool inInterface = false;
  int depth = 0;
  // Skipping and text reading are done here rather than by the reader's own helpers, which
  // would follow a hostile nesting millions of levels down before the depth check sees it.
  int skipDepth = 0;  // nonzero: inside an element this reader has no use for
  Field field = Field::None;
  int fieldDepth = 0;
  QString fieldText;

  const auto store = [&] {
    // Hand-indented files put line breaks around a value; no name or address holds them.
    std::string value = fieldText.trimmed().toStdString();
    switch (field) {
      case Field::ChassisId:
        block.Chassis.back().Id = std::move(value);
        break;
      case Field::ChassisName:
        block.Chassis.back().Name = std::move(value);
        break;
      case Field::ChassisDescr:
        block.Chassis.back().Descr = std::move(value);
        break;
      case Field::ManagementIP:
        addManagementIP(block.Chassis.back(), std::move(value));
        break;
      case Field::PortId:
        block.Ports.back().Id = std::move(value);
        break;
      case Field::PortDescr:
        block.Ports.back().Descr = std::move(value);
        break;
      case Field::PortAggregation:
        block.Ports.back().Aggregation = std::move(value);
        break;
      case Field::None:
        break;
    }
    field = Field::None;
  };
  const auto readText = [&](Field f) {
    field = f;
    fieldDepth = depth;
    fieldText.clear();
  };

  const auto tooMany = [&] {
    return Fail("lldpd XML: line " + std::to_string(xml.lineNumber()) + ": " + TooManyEntries());
  };
  while (!xml.atEnd()) {
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::Characters) {
      if (field != Field::None && depth == fieldDepth) fieldText += xml.text();
      continue;
    }
    if (token == QXmlStreamReader::EndElement) {
      if (skipDepth == depth) {
        skipDepth = 0;
      } else if (skipDepth == 0 && field != Field::None) {
        if (depth == fieldDepth) store();
      } else if (skipDepth == 0 && depth == 3) {
        section = Section::None;
      } else if (skipDepth == 0 && depth == 2 && inInterface) {
        appendNeighbours(block, table.Neighbours);
        inInterface = false;
        if (table.Neighbours.size() > kMaxImportEntries) return tooMany();
      }
      --depth;
      continue;
    }
    if (token != QXmlStreamReader::StartElement) continue;
    if (++depth > kMaxDepth) {
      return Fail("lldpd XML: line " + std::to_string(xml.lineNumber()) + ": nested more than " +
                  std::to_string(kMaxDepth) + " levels deep");
    }
    if (skipDepth != 0 || field != Field::None) continue;
    const QStringView name = xml.name();
    if (depth == 1) continue;  // <lldp>
    if (depth == 2 && name == u"interface") {
      block =
          Block::Start(utf8(xml.attributes().value("name")), static_cast<int>(xml.lineNumber()));
      inInterface = true;
    } else if (depth == 3 && (name == u"chassis" || name == u"port")) {
      // lldpd lists one neighbour per interface entry; even a hub's port has only a few.
      if (std::max(block.Chassis.size(), block.Ports.size()) >= kMaxDeviceEntries) {
        return Fail("lldpd XML: line " + std::to_string(xml.lineNumber()) +
                    ": one interface lists more than " + CountText(kMaxDeviceEntries) +
                    " neighbours, the most one device takes");
      }
      section = name == u"chassis" ? Section::Chassis : Section::Port;
      if (section == Section::Chassis)
        block.Chassis.emplace_back();
      else
        block.Ports.emplace_back();
    } else if (depth == 4 && section == Section::Chassis && name == u"capability") {
      const QXmlStreamAttributes attrs = xml.attributes();
      addCapability(block.Chassis.back(), utf8(attrs.value("type")),
                    isOn(utf8(attrs.value("enabled"))));
      skipDepth = depth;
    } else if (depth == 4 && section == Section::Chassis && name == u"id") {
      readText(Field::ChassisId);
    } else if (depth == 4 && section == Section::Chassis && name == u"name") {
      readText(Field::ChassisName);
    } else if (depth == 4 && section == Section::Chassis && name == u"descr") {
      readText(Field::ChassisDescr);
    } else if (depth == 4 && section == Section::Chassis && name == u"mgmt-ip") {
      readText(Field::ManagementIP);
    } else if (depth == 4 && section == Section::Port && name == u"id") {
      block.Ports.back().IdType = utf8(xml.attributes().value("type"));
      readText(Field::PortId);
    } else if (depth == 4 && section == Section::Port && name == u"descr") {
      readText(Field::PortDescr);
    } else if (depth == 4 && section == Section::Port && name == u"aggregation") {
      readText(Field::PortAggregation);
    } else {
      skipDepth = depth;
    }
  }
  if (xml.hasError()) {
    return Fail("lldpd XML: line " + std::to_string(xml.lineNumber()) + ": " +
                xml.errorString().toStdString());
  }
  return table;
}

// ---------------------------------------------------------------------------------------------
// Key-value (-f keyvalue)

// What follows the interface name in a key. Interface names may hold dots themselves
// ("eth0.100"), so the name ends where one of these begins.
constexpr std::array<std::string_view, 11> kInterfaceChildren = {
    "via",   "rid", "age",      "chassis",      "port",  "vlan",
    "ppvid", "pi",  "lldp-med", "unknown-tlvs", "status"};

// The id subtypes lldpd names chassis and port ids by: "chassis.mac=...", "port.ifname=...".
constexpr std::array<std::string_view, 8> kIdTypes = {"ifname", "ifalias", "local",     "mac",
                                                      "ip",     "agentid", "unhandled", "id"};

bool isIdType(std::string_view s) { return std::ranges::find(kIdTypes, s) != kIdTypes.end(); }

bool startsKeyValue(std::string_view text) { return skipBomAndSpace(text).starts_with("lldp."); }

Result<NeighbourTable> readKeyValue(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  NeighbourTable table;
  table.Kind = Format::LldpdKeyValue;
  Block block;
  bool inBlock = false;
  bool sawVia = false;
  bool sawRid = false;
  const auto finishBlock = [&] {
    if (inBlock) appendNeighbours(block, table.Neighbours);
    inBlock = false;
    return table.Neighbours.size() <= kMaxImportEntries;
  };
  int lineNo = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t eol = std::min(text.find('\n', pos), text.size());
    std::string_view line = text.substr(pos, eol - pos);
    pos = eol + 1;
    ++lineNo;
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    const auto fail = [&](std::string_view why) {
      return Fail("lldpd key-value: line " + std::to_string(lineNo) + ": " + std::string(why));
    };
    if (!line.starts_with("lldp.")) return fail("does not start with \"lldp.\"");
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return fail("no \"=\" after the key");
    const std::string_view key = line.substr(5, eq - 5);
    const std::string_view value = line.substr(eq + 1);

    // Split "eth0.100.chassis.name" into the interface, the child and what follows it.
    std::string_view iface;
    std::string_view child;
    std::string_view rest;
    for (size_t dot = key.find('.'); dot != std::string_view::npos; dot = key.find('.', dot + 1)) {
      const std::string_view after = key.substr(dot + 1);
      const std::string_view segment = after.substr(0, after.find('.'));
      if (std::ranges::find(kInterfaceChildren, segment) != kInterfaceChildren.end()) {
        iface = key.substr(0, dot);
        child = segment;
        rest = segment.size() < after.size() ? after.substr(segment.size() + 1) : "";
        break;
      }
    }
    if (child.empty()) continue;  // nothing this reader uses

    // A new block begins with another interface, or with the same interface reported again
    // for a second neighbour.
    const bool repeated = (child == "via" && sawVia) || (child == "rid" && sawRid) ||
                          (child == "chassis" && rest == "name" && !block.Chassis.empty() &&
                           !block.Chassis.front().Name.empty());
    if (!inBlock || iface != block.Interface || repeated) {
      if (!finishBlock()) return fail(TooManyEntries());
      block = Block::Start(std::string(iface), lineNo);
      inBlock = true;
      sawVia = false;
      sawRid = false;
    }
    sawVia = sawVia || child == "via";
    sawRid = sawRid || child == "rid";

    if (child == "chassis" && !rest.empty()) {
      if (block.Chassis.empty()) block.Chassis.emplace_back();
      ChassisData& chassis = block.Chassis.front();
      if (rest == "name") {
        chassis.Name = value;
      } else if (rest == "descr") {
        chassis.Descr = value;
      } else if (rest == "mgmt-ip") {
        addManagementIP(chassis, std::string(value));
      } else if (isIdType(rest)) {
        chassis.Id = value;
      } else if (rest.ends_with(".enabled")) {
        const std::string_view type = rest.substr(0, rest.size() - 8);
        if (type.find('.') == std::string_view::npos) {
          addCapability(chassis, std::string(type), isOn(value));
        }
      }
    } else if (child == "port" && !rest.empty()) {
      if (block.Ports.empty()) block.Ports.emplace_back();
      PortData& port = block.Ports.front();
      if (rest == "descr") {
        port.Descr = value;
      } else if (rest == "aggregation") {
        port.Aggregation = value;
      } else if (isIdType(rest)) {
        port.IdType = rest;
        port.Id = value;
      }
    }
  }
  if (!finishBlock()) return Fail("lldpd key-value: " + TooManyEntries());
  return table;
}

// Allocation can fail inside the JSON library or Qt; it must not end the program.
template <class F>
std::optional<Result<NeighbourTable>> guarded(Format format, F read) {
  try {
    return read();
  } catch (const std::bad_alloc&) {
    return Fail(std::string(FormatName(format)) + ": out of memory");
  } catch (const std::exception& e) {
    return Fail(std::string(FormatName(format)) + ": " + e.what());
  }
}

}  // namespace

std::optional<Result<NeighbourTable>> ReadLldpd(std::string_view text) {
  const std::string_view start = skipBomAndSpace(text);
  if (start.starts_with('{')) {
    if (!scanJson(start).HasLldpKey) return std::nullopt;
    return guarded(Format::LldpdJson, [&] { return readJson(text); });
  }
  if (start.starts_with('<')) {
    if (!startsWithLldpElement(start)) return std::nullopt;
    return guarded(Format::LldpdXml, [&] { return readXml(text); });
  }
  if (startsKeyValue(start)) {
    return guarded(Format::LldpdKeyValue, [&] { return readKeyValue(text); });
  }
  return std::nullopt;
}

}  // namespace ws::neighbours
