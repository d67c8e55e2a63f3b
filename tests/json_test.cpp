/*
 * Pins the JSON form of a diagram in both directions. Writer tests compare the output with literal
 * text, and reader tests feed good and broken text and compare the resulting Diagram or the start
 * of the error. Round trips encode, decode and encode again, so that a field lost in reading shows
 * as a difference. DecodeDiagram is also held against a reference path built here from ParseFirst
 * and ReadDiagram, which must give the same diagram or the same error. The last tests look at the
 * direct reader, the pruned tree and the memory allowance separately.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "json/diagram_codec.h"
#include "json/pruned.h"
#include "json/reader.h"
#include "json/writer.h"
#include "model/diagram.h"
#include "rich_diagram.h"

namespace ws::json {
namespace {

// For finite numbers only; a refused value is reported as a failure and whatever was written so
// far is returned.
std::string real(double v) {
  std::string out;
  EXPECT_TRUE(AppendReal(out, v));
  return out;
}

// The result includes the surrounding quotes.
std::string escaped(std::string_view s) {
  std::string out;
  AppendQuoted(out, s);
  return out;
}

// The file layout to the byte: two spaces per level, empty objects closed on the same line, colour
// keys in alphabetical order and no newline at the end.
const char kNewDiagram[] = R"({
  "id": "d1",
  "title": "Untitled Diagram",
  "created_at": "2024-05-01T09:30:12.123456Z",
  "updated_at": "2024-05-01T09:30:12.123456Z",
  "devices": {},
  "links": {},
  "texts": {},
  "groups": {},
  "stacks": {},
  "settings": {
    "link_colors": {
      "copper": "#3278c8",
      "fiber": "#1f9d55",
      "logical": "#6b6b6b",
      "serial": "#cc7a00"
    },
    "stack_link_colors": {
      "line": "#777777",
      "mesh": "#8a5fb2",
      "ring": "#4682b4",
      "stack": "#777777"
    }
  },
  "view": {
    "zoom": 1,
    "center_x": 0,
    "center_y": 0,
    "show_grid": true,
    "snap_to_grid": false
  }
})";

TEST(Writer, NewDiagramInTheFileLayout) {
  auto d = NewDiagram("d1");
  // 1714555812 seconds is 09:30:12 UTC on 1 May 2024. The 123456000 nanoseconds are written as
  // .123456, since trailing zeros of the fraction are dropped.
  d->CreatedAt = d->UpdatedAt = Time::FromUnix(1714555812, 123456000);
  auto text = EncodeDiagram(*d, true);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, kNewDiagram);

  // The freshly made times are one UTC instant.
  auto fresh = EncodeDiagram(*NewDiagram("d1"), true);
  // NewDiagram reads the clock, so the text itself cannot be predicted. The two times are compared
  // with each other instead, and the final Z shows they are written as UTC.
  Diagram back;
  ASSERT_TRUE(DecodeDiagram(*fresh, back));
  EXPECT_EQ(back.CreatedAt.FormatRFC3339(), back.UpdatedAt.FormatRFC3339());
  EXPECT_EQ(back.CreatedAt.FormatRFC3339().back(), 'Z');
}

// The caller gives only keys and values; commas and colons come from the writer. The nested list
// and the empty containers check that a comma also follows a container that has just been closed.
TEST(Writer, CompactLayoutHasNoWhiteSpace) {
  Writer w(false);
  w.BeginObject();
  w.KeyString("a", "x y");
  w.Key("list");
  w.BeginArray();
  w.Int(1);
  w.Bool(false);
  w.Null();
  w.EndArray();
  w.Key("empty");
  w.BeginObject();
  w.EndObject();
  w.Key("none");
  w.BeginArray();
  w.EndArray();
  w.EndObject();
  EXPECT_EQ(*w.Finish(), R"({"a":"x y","list":[1,false,null],"empty":{},"none":[]})");
}

TEST(Writer, RealsInShortestRoundTripForm) {
  // Values from 0.000001 up to, but not including, 1e21 are written as plain decimals, others with
  // an exponent that has no padding zeros. 123456789012345678 has no exact double, so the shortest
  // digits that read back to the same value are written and filled up with a zero. Negative zero
  // keeps its sign.
  const std::pair<double, const char*> cases[] = {
      {1.0, "1"},
      {100.5, "100.5"},
      {0.000001, "0.000001"},
      {1e-7, "1e-7"},
      {1e21, "1e+21"},
      {-0.0, "-0"},
      {0.0, "0"},
      {0.1, "0.1"},
      {123456789012345678.0, "123456789012345680"},
      {1.5e300, "1.5e+300"},
      {-2.5e-10, "-2.5e-10"},
      {1e20, "100000000000000000000"},
  };
  for (auto [v, text] : cases) EXPECT_EQ(real(v), text) << text;
}

// JSON has no notation for infinity or NaN. The bad number sits inside a device, so the test also
// shows that a failure deep in a record reaches the caller of EncodeDiagram as an error and not as
// partial text.
TEST(Writer, NonFiniteRealFailsTheWrite) {
  for (double bad : {std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), std::nan("")}) {
    Device dev;
    dev.PosX = bad;
    Diagram d;
    Ensure(d.Devices)["x"] = std::make_shared<Device>(dev);
    auto text = EncodeDiagram(d, true);
    ASSERT_FALSE(text);
    EXPECT_EQ(text.error().text().rfind("json: unsupported value: ", 0), 0u) << text.error().text();
  }
}

TEST(Writer, EscapesTexts) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain é ✓", "\"plain é ✓\""},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\n\r\t\b\f\x01\x1f", R"("\n\r\t\u0008\u000c\u0001\u001f")"},
      {"<a>&", R"("\u003ca\u003e\u0026")"},
      {"\xe2\x80\xa8\xe2\x80\xa9", R"("\u2028\u2029")"},
      {"x\xffy", R"("x\ufffdy")"},
      {"\xc3", R"("\ufffd")"},                      // truncated sequence
      {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},  // surrogate
      {"\xc0\xaf", R"("\ufffd\ufffd")"},            // overlong
      {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(escaped(in), out) << out;
}

TEST(Codec, HostnameWithSpecialCharactersRoundTrips) {
  Diagram d;
  auto dev = std::make_shared<Device>();
  dev->ID = "dev1";
  // Mixes characters that are escaped and come back unchanged with one invalid byte, which does
  // not: 0xFF is written as the replacement character and read back as its three UTF-8 bytes.
  dev->Hostname = "<sw>&\xe2\x80\xa8\x07\xff";
  Ensure(d.Devices)["dev1"] = dev;
  auto text = EncodeDiagram(d, true);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find(R"("hostname": "\u003csw\u003e\u0026\u2028\u0007\ufffd")"),
            std::string::npos)
      << *text;
  Diagram back;
  ASSERT_TRUE(DecodeDiagram(*text, back));
  EXPECT_EQ(back.Devices->at("dev1")->Hostname, "<sw>&\xe2\x80\xa8\x07\xef\xbf\xbd");
}

// Keys such as icon, tags and notes are left out when empty, while IDs, host name, position and
// labels are always written. Exact fragments are searched for, so a key that appears, disappears
// or moves within these records fails the test.
TEST(Codec, DeviceAndLinkKeysFollowTheOmitRules) {
  Diagram d;
  auto dev = std::make_shared<Device>();
  dev->ID = "a";
  // Creates the port collection without adding a port, so it is written as {} and not as null.
  Ensure(dev->Ports);
  Ensure(d.Devices)["a"] = dev;
  auto link = std::make_shared<Link>();
  link->ID = "l";
  // Inside a stack endpoint the empty member and port IDs are left out. The link's other stack
  // endpoint is never set, so stack_a is missing altogether, whereas port_a and port_b appear even
  // when empty.
  link->StackB = StackEndpoint{"s1", "", "", true};
  Ensure(d.Links)["l"] = link;
  Writer w(false);
  WriteDiagram(w, d);
  const std::string text = *w.Finish();
  EXPECT_NE(
      text.find(
          R"("a":{"id":"a","template_id":"","hostname":"","uuid":"","pos_x":0,"pos_y":0,"ports":{},"labels":{"show_hostname":false,"show_ip":false,"show_vlan":false}})"),
      std::string::npos)
      << text;
  EXPECT_NE(
      text.find(
          R"("l":{"id":"l","port_a":{"device_id":"","port_id":""},"port_b":{"device_id":"","port_id":""},"stack_b":{"stack_id":"s1","abstract":true},"kind":""})"),
      std::string::npos)
      << text;
  // Collections never created are null.
  EXPECT_NE(text.find(R"("texts":null)"), std::string::npos);
  EXPECT_NE(text.find(R"("settings":{"link_colors":null,"stack_link_colors":null})"),
            std::string::npos);
}

// An empty list and a null one are different states and both must survive. The offset of +02:00
// and all nine fraction digits must survive too, so a time may not be converted to UTC on the way.
TEST(Codec, NullLinksOfAStackStayNullAndTimesKeepTheirForm) {
  const char* in = R"({"id":"x","created_at":"2024-05-01T11:30:12.123456789+02:00",
    "updated_at":"2024-05-01T09:30:12Z",
    "stacks":{"s":{"id":"s","members":[],"links":null}}})";
  Diagram d;
  ASSERT_TRUE(DecodeDiagram(in, d));
  const Stack& s = *d.Stacks->at("s");
  // The empty list gives a collection that exists and holds nothing; null gives no collection at
  // all.
  EXPECT_TRUE(s.Members && s.Members->empty());
  EXPECT_FALSE(s.Links);
  Writer w(false);
  WriteDiagram(w, d);
  const std::string text = *w.Finish();
  // The input has no ports key, yet null is written: a missing collection and a null one end up
  // the same.
  EXPECT_NE(text.find(R"("members":[],"ports":null,"links":null)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("created_at":"2024-05-01T11:30:12.123456789+02:00")"), std::string::npos);
  EXPECT_NE(text.find(R"("devices":null)"), std::string::npos);
}

TEST(Reader, FollowsTheReadingRules) {
  // Unknown keys ignored, letter-case fallback, null as missing, only the first value read.
  const char* in = R"({"ID":"exact-loses","id":"d","TITLE":"T","unknown":[1,2],
    "view":{"Zoom":2.5,"show_grid":null},"devices":{"a":{"pos_x":3,"order":1}}} trailing {)";
  Diagram d;
  // Set beforehand because false is what an untouched Diagram would hold anyway: only a true that
  // survives shows that null leaves the field alone.
  d.View.ShowGrid = true;
  ASSERT_TRUE(DecodeDiagram(in, d));
  EXPECT_EQ(d.ID, "d");
  EXPECT_EQ(d.Title, "T");
  EXPECT_EQ(d.View.Zoom, 2.5);
  EXPECT_TRUE(d.View.ShowGrid);
  EXPECT_EQ(d.Devices->at("a")->PosX, 3.0);
  EXPECT_FALSE(d.Links);
}

TEST(Reader, RefusesBadInput) {
  // An integer field refuses every number written with a fraction or exponent, even 1e2, which is
  // a whole number. Type errors name the offending key, and a wrong outermost value is reported as
  // the field diagram. For broken syntax only the json: prefix is fixed.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"devices":{"a":{"ports":{"p":{"order":1.5}}}}})",
       "json: cannot unmarshal number 1.5 into field order"},
      {R"({"devices":{"a":{"ports":{"p":{"order":1e2}}}}})", "json: cannot unmarshal number"},
      {R"({"devices":{"a":{"ports":{"p":{"order":"1"}}}}})",
       "json: cannot unmarshal string into field order"},
      {R"({"title":5})", "json: cannot unmarshal number 5 into field title"},
      {R"({"view":{"show_grid":"yes"}})", "json: cannot unmarshal string into field show_grid"},
      {R"({"devices":[]})", "json: cannot unmarshal array into field devices"},
      {R"({"created_at":"yesterday"})", "json: cannot parse time"},
      {R"({"title":)", "json: "},
      {"", "json: "},
      {"[1,2]", "json: cannot unmarshal array into field diagram"},
  };
  for (auto [in, prefix] : cases) {
    Diagram d;
    auto s = DecodeDiagram(in, d);
    ASSERT_FALSE(s) << in;
    EXPECT_EQ(s.error().text().rfind(prefix, 0), 0u) << in << " -> " << s.error().text();
  }
}

// A null entry leaves no record behind, not even an empty one, so code walking the map meets no
// null pointer from it.
TEST(Reader, NullRecordEntriesAreSkippedAndInvalidUtf8IsReplaced) {
  Diagram d;
  ASSERT_TRUE(DecodeDiagram("{\"devices\":{\"a\":null,\"b\":{\"hostname\":\"x\xffy\"}}}", d));
  EXPECT_EQ(d.Devices->count("a"), 0u);
  EXPECT_EQ(d.Devices->at("b")->Hostname, "x\xef\xbf\xbdy");
}

TEST(Codec, FullDiagramRoundTripsByteForByte) {
  // NewDiagram already creates the collections, which is why records can be put into them directly
  // further down.
  auto d = NewDiagram("d");
  auto dev = std::make_shared<Device>();
  dev->ID = "dev";
  dev->Icon = "device_icons/switch.png";
  dev->Tags = {"core", "lab"};
  dev->PosX = -12.25;
  auto port = std::make_shared<Port>();
  port->ID = "po1";
  port->Kind = "port-channel";
  port->ChannelMembers = {"gi1", "gi2"};
  port->PoE = true;
  Ensure(dev->Ports)["po1"] = port;
  (*d->Devices)["dev"] = dev;
  auto link = std::make_shared<Link>();
  link->ID = "l";
  link->PortA = {"dev", "po1"};
  link->StackA = StackEndpoint{"s", "m", "p", false};
  link->BendPoints = {{1.5, 2}};
  link->Label = "Po1";
  (*d->Links)["l"] = link;
  auto stack = std::make_shared<Stack>();
  stack->ID = "s";
  // These lists are filled by position, so they depend on the order in which the structs declare
  // their fields.
  stack->Members = std::vector<StackMember>{{"m", "dev", 1, "master", 0}};
  stack->Ports = std::vector<StackPort>{{"p", "P", "stack", "top", 1, "m", false}};
  stack->Links = std::vector<StackLink>{{"k", "m", "m", "ring", "r"}};
  // Given in the order b, a; the last check of this test expects them sorted in the text.
  stack->Metadata = {{"b", "2"}, {"a", "1"}};
  (*d->Stacks)["s"] = stack;
  auto text = EncodeDiagram(*d, true);
  ASSERT_TRUE(text);
  Diagram back;
  ASSERT_TRUE(DecodeDiagram(*text, back));
  EXPECT_EQ(*EncodeDiagram(back, true), *text);
  // Equal texts alone would not show a field that the writer leaves out both times, so a few
  // decoded values are looked at directly.
  EXPECT_EQ(back.Devices->at("dev")->Ports->at("po1")->ChannelMembers.size(), 2u);
  EXPECT_EQ(back.Links->at("l")->StackA->MemberID, "m");
  EXPECT_LT(text->find("\"a\": \"1\""), text->find("\"b\": \"2\""));
}

TEST(Codec, RichDiagramRoundTripsByteForByte) {
  // Both layouts must be readable and reproducible, not only the indented one used for files.
  for (const bool indent : {true, false}) {
    const std::string text = *EncodeDiagram(*test::RichDiagram(), indent);
    Diagram back;
    ASSERT_TRUE(DecodeDiagram(text, back));
    EXPECT_EQ(*EncodeDiagram(back, indent), text);
  }
}

// A diagram holding one record of every kind with every field at its zero value, so that every
// field that may be left out is.
std::shared_ptr<Diagram> bareRecords() {
  auto d = std::make_shared<Diagram>();
  auto dev = std::make_shared<Device>();
  Ensure(dev->Ports)["p"] = std::make_shared<Port>();
  // Device d has a port collection and e has none, so one text shows both the written records and
  // the null. The stacks s and z below are paired for the same reason.
  d->Devices = RecordMap<Device>{{"d", dev}, {"e", std::make_shared<Device>()}};
  d->Links = RecordMap<Link>{{"l", std::make_shared<Link>()}};
  d->Texts = RecordMap<Text>{{"t", std::make_shared<Text>()}};
  d->Groups = RecordMap<Group>{{"g", std::make_shared<Group>()}};
  auto stack = std::make_shared<Stack>();
  stack->Members = std::vector<StackMember>(1);
  stack->Ports = std::vector<StackPort>(1);
  stack->Links = std::vector<StackLink>(1);
  d->Stacks = RecordMap<Stack>{{"s", stack}, {"z", std::make_shared<Stack>()}};
  // An empty map is written as {}, while the stack link colours, left unset, are written as null.
  d->Settings.LinkColors = StringMap{};
  return d;
}

// The key order and the omit rules are part of the file format, so every record kind is pinned
// to its exact bytes: once with every field set, once with every field at its zero value. Reading
// the bytes back must give them again, so a field the reader misses shows as well.
TEST(Codec, EveryRecordKindInItsExactBytes) {
  // Adjacent raw strings are joined by the compiler, so the line breaks here are not part of the
  // expected text. The zero case shows which keys stay: order, pos_index and abstract are written
  // even when 0 or false, while a port's poe and disabled disappear.
  const struct {
    const char* name;
    std::shared_ptr<Diagram> diagram;
    std::string want;
  } cases[] = {
      {"every field set", test::RichDiagram(),
       R"({"id":"diagram-1","title":"Campus \u003ccore\u003e \u0026 \"edge\"","created_at":"2024-05-01T09:30:12.123456789Z","updated_at":"2024-05-01T10:39:59.000005Z",)"
       R"("devices":{"dev-1":{"id":"dev-1","template_id":"cisco-x","icon":"device_icons/router.png","hostname":"core-1","uuid":"uuid-1","management_ip":"10.0.0.1","management_port_id":"gi1","location":"hall","rack":"r2","role":"core","notes":"é ✓ \u2028","tags":["a","b"],"pos_x":-12.25,"pos_y":1e+21,)"
       R"("ports":{"gi1":{"id":"gi1","template_id":"tp-gi1","name":"Gi1/0/1","kind":"RJ45","combo_group":"combo-1","side":"left","order":3,"speed":"10G","poe":true,"role":"uplink","vlan_capable":true,"notes":"spare\nline","disabled":true,"channel_members":["gi2","gi3"]}},)"
       R"("labels":{"show_hostname":true,"show_ip":true,"show_vlan":true}}},)"
       R"("links":{"link-1":{"id":"link-1","port_a":{"device_id":"dev-1","port_id":"gi1"},"port_b":{"device_id":"dev-2","port_id":"gi9"},)"
       R"("stack_a":{"stack_id":"stack-1","member_id":"m1","port_id":"sp1","abstract":true},)"
       R"("stack_b":{"stack_id":"stack-1","member_id":"m2","port_id":"sp2","abstract":false},"kind":"fiber","label":"to core",)"
       R"("bend_points":[{"x":1.5,"y":-2},{"x":3,"y":4.125}]}},)"
       R"("texts":{"text-1":{"id":"text-1","text":"note","pos_x":5,"pos_y":6}},)"
       R"("groups":{"group-1":{"id":"group-1","title":"floor","pos_x":1,"pos_y":2,"width":300,"height":200}},)"
       R"("stacks":{"stack-1":{"id":"stack-1","name":"pair","vendor":"v","model":"m","pos_x":7,"pos_y":8,)"
       R"("members":[{"id":"m1","device_id":"dev-1","member_no":1,"role":"active","pos_index":0},{"id":"m2","device_id":"","member_no":2,"pos_index":1}],)"
       R"("ports":[{"id":"sp1","name":"S1","kind":"stack","side":"top","order":1,"member_id":"m1","abstract":true}],)"
       R"("links":[{"id":"sl1","from":"m1","to":"m2","kind":"ring","label":"r"}],)"
       R"("metadata":{"floor":"2","site":"x"}}},)"
       R"("settings":{"link_colors":{"copper":"#3278c8","custom":"#010203","fiber":"#1f9d55","logical":"#6b6b6b","serial":"#cc7a00"},"stack_link_colors":{"line":"#777777","mesh":"#8a5fb2","ring":"#4682b4","stack":"#777777"}},)"
       R"("view":{"zoom":1.75,"center_x":-40.5,"center_y":1e-7,"show_grid":true,"snap_to_grid":true}})"},
      {"every field zero", bareRecords(),
       R"({"id":"","title":"","created_at":"0001-01-01T00:00:00Z","updated_at":"0001-01-01T00:00:00Z",)"
       R"("devices":{"d":{"id":"","template_id":"","hostname":"","uuid":"","pos_x":0,"pos_y":0,)"
       R"("ports":{"p":{"id":"","template_id":"","name":"","kind":"","side":"","order":0}},)"
       R"("labels":{"show_hostname":false,"show_ip":false,"show_vlan":false}},)"
       R"("e":{"id":"","template_id":"","hostname":"","uuid":"","pos_x":0,"pos_y":0,"ports":null,)"
       R"("labels":{"show_hostname":false,"show_ip":false,"show_vlan":false}}},)"
       R"("links":{"l":{"id":"","port_a":{"device_id":"","port_id":""},"port_b":{"device_id":"","port_id":""},"kind":""}},)"
       R"("texts":{"t":{"id":"","text":"","pos_x":0,"pos_y":0}},)"
       R"("groups":{"g":{"id":"","title":"","pos_x":0,"pos_y":0,"width":0,"height":0}},)"
       R"("stacks":{"s":{"id":"","name":"","vendor":"","model":"","pos_x":0,"pos_y":0,)"
       R"("members":[{"id":"","device_id":"","member_no":0,"pos_index":0}],)"
       R"("ports":[{"id":"","name":"","kind":"","side":"","order":0,"abstract":false}],)"
       R"("links":[{"id":"","from":"","to":"","kind":""}]},)"
       R"("z":{"id":"","name":"","vendor":"","model":"","pos_x":0,"pos_y":0,)"
       R"("members":null,"ports":null,"links":null}},)"
       R"("settings":{"link_colors":{},"stack_link_colors":null},)"
       R"("view":{"zoom":0,"center_x":0,"center_y":0,"show_grid":false,"snap_to_grid":false}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = *EncodeDiagram(*c.diagram, false);
    EXPECT_EQ(text, c.want);
    Diagram back;
    ASSERT_TRUE(DecodeDiagram(text, back));
    // Compared with the text and not with the literal, so a reader fault is told apart from a
    // writer fault caught above.
    EXPECT_EQ(*EncodeDiagram(back, false), text);
  }
}

// What reading a text through the whole parsed tree gives: the diagram in the compact layout,
// or the error.
std::string readThroughFullTree(std::string_view text) {
  auto v = ParseFirst(text);
  if (!v) return "error: " + v.error().text();
  Reader r;
  Diagram d;
  ReadDiagram(r, *v, d);
  // ReadDiagram returns nothing; a reading error is held by the reader and has to be asked for
  // afterwards.
  if (!r.ok()) return "error: " + r.error().text();
  return EncodeDiagram(d, false).value_or("unencodable");
}

// The same result by way of DecodeDiagram, the route under test.
std::string readThroughPrunedTree(std::string_view text) {
  Diagram d;
  if (auto s = DecodeDiagram(text, d); !s) return "error: " + s.error().text();
  return EncodeDiagram(d, false).value_or("unencodable");
}

// Collects the path of every value, parents before children. Containers are included as well as
// plain values, and so is the root, whose path is empty.
void collectPointers(const Value& v, const Value::json_pointer& at,
                     std::vector<Value::json_pointer>& out) {
  out.push_back(at);
  if (v.is_object()) {
    for (const auto& [key, member] : v.items()) collectPointers(member, at / key, out);
  } else if (v.is_array()) {
    for (size_t i = 0; i < v.size(); ++i) collectPointers(v[i], at / i, out);
  }
}

// The pruned parse must read every text as the whole tree did: the same diagram, or the same
// first error. Every value of the rich diagram is swapped for values of each type, and every key
// is written in capitals; texts no tree can express follow.
TEST(Reader, PrunedParseReadsEveryTextAsTheWholeTreeDid) {
  const Value rich = Value::parse(*EncodeDiagram(*test::RichDiagram(), false));
  std::vector<Value::json_pointer> pointers;
  collectPointers(rich, Value::json_pointer(), pointers);
  // One value of each JSON type, and numbers that integer fields may refuse: a fraction, and the
  // largest unsigned 64-bit number, which does not fit a signed one.
  const Value swaps[] = {nullptr,
                         true,
                         7,
                         -1.5,
                         "s",
                         18446744073709551615u,
                         Value::array({1, Value::object()}),
                         Value::object({{"id", "q"}, {"q", {1}}})};
  std::vector<std::string> texts;
  // Each path yields eight texts with a swapped value and, if it names a member of an object, one
  // more with its key in capitals.
  for (const auto& at : pointers) {
    for (const Value& swap : swaps) {
      // A fresh copy each time, so every text differs from the rich diagram in exactly one place.
      Value copy = rich;
      copy[at] = swap;
      texts.push_back(copy.dump());
    }
    // The root has no key and array elements have only an index, so neither can be renamed. The
    // root must be sorted out first, because back() throws on an empty path.
    if (at.empty() || !rich[at.parent_pointer()].is_object()) continue;
    Value copy = rich;
    std::string upper = at.back();
    // The cast to unsigned char matters: toupper is undefined for the negative values a plain char
    // can have.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    Value& parent = copy[at.parent_pointer()];
    // The value is copied out before erase destroys it, and then stored under the new key.
    Value moved = parent[at.back()];
    parent.erase(at.back());
    parent[upper] = moved;
    texts.push_back(copy.dump());
  }
  const std::string deepOpen(5000, '['), deepClose(5000, ']');
  // Repeated keys, broken syntax, invalid UTF-8 and odd number spellings cannot come from dump(),
  // as a parsed object holds each key once. No result is stated; the two routes only have to
  // agree. Some strings are split after a hex escape because a following b would otherwise be read
  // as another hex digit.
  const std::string written[] = {
      R"({"title":"a","title":"b"})",
      R"({"Title":"a","title":"b","TITLE":"c"})",
      R"({"TITLE":"c","Title":"a"})",
      R"({"title":null,"Title":"x"})",
      R"({"devices":{"a":{"id":"x"}},"devices":null})",
      R"({"devices":{"a":{"hostname":"x"},"a":5}})",
      R"({"devices":{"a":5,"a":{"hostname":"x"}}})",
      R"({"devices":{"b":5,"a":{"id":7}}})",
      R"({"links":{"x":5},"devices":{"y":5}})",
      R"({"devices":{"a":{"PORTS":{"p":{"ID":"x","Order":2}}}}})",
      R"({"devices":"x"})",
      R"({"stacks":{"s":{"members":[null,{"id":{"a":1}}]}}})",
      R"({"stacks":{"s":{"members":"x","metadata":{"a":null,"b":[]}}}})",
      R"({"title":"t"} {"title":"u"})",
      "{\"title\":\"t\"} garbage \xff",
      "{\"title\":\"a\xff"
      "b\"}",
      "{\"title\":\"a\xc0\xaf"
      "b\",\"x\":\"\xff\"}",
      "{\"x\":\"\xed\xa0\x80\",\"title\":\"t\"}",
      "{\"title\":\"a\"\xff}",
      "\xff",
      "\xEF\xBB\xBF{\"title\":\"t\"}",
      "",
      " \n",
      "{",
      R"({"title":)",
      R"({"a" 1})",
      "[1,2",
      R"({"title":"t",})",
      "nul",
      R"({"x":[1,2,}})",
      R"({"title":1e400})",
      R"({"x":1e400,"title":"t"})",
      R"({"devices":{"a":{"ports":{"p":{"order":18446744073709551615}}}}})",
      R"({"devices":{"a":{"ports":{"p":{"order":-9223372036854775808}}}}})",
      R"({"devices":{"a":{"ports":{"p":{"order":9223372036854775808}}}}})",
      R"({"devices":{"a":{"ports":{"p":{"order":1.0}}}}})",
      R"({"view":{"zoom":1E2,"center_x":-0}})",
      "{\"x\":" + deepOpen + deepClose + ",\"title\":\"t\"}",
      "{\"title\":" + deepOpen + deepClose + "}",
      "{\"x\":" + deepOpen,
      "null",
      "5",
      "\"s\"",
      "[]",
      "true",
      // What reading without a tree must hand over to the tree, or read exactly as it does.
      rich.dump(),
      *EncodeDiagram(*test::RichDiagram(), true),
      R"({"view":{"zoom":-0.0,"center_x":1e-400,"center_y":123456789012345678901234}})",
      R"({"view":{"zoom":18446744073709551615,"center_x":-9223372036854775809}})",
      R"({"title":"\ud83d\ude00 \u00e9 \u0000 \/"})",
      R"({"title":"\udc00"})",
      R"({"title":"\ud800"})",
      R"({"title":"\ud800\u0041"})",
      "{\"title\":\"a\tb\"}",
      "{\"title\":\"a\x01b\"}",
      R"({"created_at":"yesterday"})",
      R"({"devices":{"a":null,"a":{"hostname":"x"}}})",
      R"({"devices":{"a":{"hostname":"x"},"a":null}})",
      R"({"devices":{"a":null,"a":null,"b":{}}})",
      R"({"settings":{"link_colors":{"a":"1","a":"2"}}})",
      R"({"settings":{"link_colors":{"a":"1","A":null,"b":5}}})",
      R"({"stacks":{"s":{"metadata":{"k":"v"},"metadata":{"j":"w"}}}})",
      R"({"links":{"l":{"bend_points":[{"x":1},null,{"y":2,"Y":3}],"stack_a":{"stack_id":"s"}}}})",
      R"({"links":{"l":{"stack_a":null,"stack_b":{"abstract":"no"}}}})",
      R"({"devices":{"a":{"tags":["x",null,"y"],"labels":{"show_ip":true}}}})",
      R"({"devices":{"a":{"tags":["x",1]}}})",
      "{\"x\":" + std::string(20000, '[') + std::string(20000, ']') + ",\"title\":\"t\"}",
  };
  texts.insert(texts.end(), std::begin(written), std::end(written));
  for (const std::string& text : texts) {
    // The message is cut to 300 characters, since some texts hold thousands of brackets.
    EXPECT_EQ(readThroughPrunedTree(text), readThroughFullTree(text)) << text.substr(0, 300);
  }
}

// The texts the program writes are read without a tree; anything the reading rules treat
// otherwise than plainly goes the long way.
TEST(Reader, ReadsWrittenTextsDirectly) {
  const std::string written = *EncodeDiagram(*test::RichDiagram(), true);
  const struct {
    std::string text;
    Direct want;
  } cases[] = {
      {written, Direct::Read},
      {*EncodeDiagram(*test::RichDiagram(), false), Direct::Read},
      {R"({"title":"t","unknown":{"a":[1,{"b":null}]}} trailing)", Direct::Read},
      {R"({"Title":"t"})", Direct::Declined},
      {R"({"title":"t","title":"u"})", Direct::Declined},
      {R"({"title":5})", Direct::Declined},
      {"{\"title\":\"\xff\"}", Direct::Declined},
      {R"({"title":"t")", Direct::Declined},
      {"null", Direct::Declined},
      {R"({"devices":{"a":{},"b":{},"c":{}}})", Direct::OutOfMemory},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    Diagram d;
    // The last case has three devices and room for two, so it must run out. All others get an
    // unlimited allowance, so that memory cannot be the reason for their answer.
    const uint64_t allowance = c.want == Direct::OutOfMemory ? 2 * sizeof(Device) : UINT64_MAX;
    EXPECT_EQ(ReadDirect(c.text, DiagramBinding(), &d, allowance), c.want);
    if (c.want == Direct::Read) {
      // A direct read must also be a correct one, so its diagram is compared with the reference
      // route.
      EXPECT_EQ(readThroughFullTree(c.text), *EncodeDiagram(d, false));
    }
  }
}

TEST(Reader, PrunedTreeKeepsOnlyWhatIsRead) {
  // The unknown x and zz vanish. Values of the wrong type keep their type but lose their content:
  // the object under title becomes {}, the list under ports [] and the text under view an empty
  // string. That is enough for the reader to raise the same type error as with the full tree. ID
  // stays, because it can still match id when letter case is ignored.
  auto v = ParsePruned(
      R"({"x":[{}],"title":{"a":[1]},"devices":{"d":{"zz":1,"ID":"i","ports":[1]}},"view":"v"})",
      DiagramShape(), UINT64_MAX);
  ASSERT_TRUE(v) << v.error().text();
  EXPECT_EQ(v->dump(), R"({"devices":{"d":{"ID":"i","ports":[]}},"title":{},"view":""})");
}

// What is skipped costs nothing; what is kept is charged with the records it becomes, so that a
// small text cannot build many times its size.
TEST(Reader, AllowanceBoundsWhatIsBuilt) {
  // Builds head, then n copies of item separated by commas, then tail.
  const auto repeat = [](const std::string& head, const std::string& item, int n,
                         const std::string& tail) {
    std::string s = head;
    for (int i = 0; i < n; ++i) s += (i ? "," : "") + item;
    return s + tail;
  };
  // A thousand empty devices with the keys 0 to 999 take less than 9 KB of text, but each becomes
  // a whole Device in memory.
  std::string devices = R"({"devices":{)";
  for (int i = 0; i < 1000; ++i) devices += (i ? ",\"" : "\"") + std::to_string(i) + "\":{}";
  devices += "}}";
  const std::string longText(1 << 20, 'x');
  struct Case {
    const char* name;
    std::string text;
    uint64_t allowance;
    bool fits;
  };
  // The same text appears with too little and with enough room, so the limit is shown to come from
  // the allowance and not from the text. 64 KiB leaves about 65 bytes for each of the 1000
  // devices, and fewer than seven for each of the 10000 null members. The 1 MiB text costs too
  // much as a title with an allowance of 1 MiB, yet passes with 1024 bytes under an unknown key.
  const Case cases[] = {
      {"objects under an unknown key", repeat(R"({"x":[)", "{}", 100000, R"(],"title":"t"})"), 1024,
       true},
      {"a long text under an unknown key", R"({"x":")" + longText + R"(","title":"t"})", 1024,
       true},
      {"empty devices", devices, 64 << 10, false},
      {"empty devices with room", devices, 4 << 20, true},
      {"null stack members", repeat(R"({"stacks":{"s":{"members":[)", "null", 10000, "]}}}"),
       64 << 10, false},
      {"a long title", R"({"title":")" + longText + R"("})", 1 << 20, false},
      {"a long title with room", R"({"title":")" + longText + R"("})", 4 << 20, true},
  };
  for (const Case& c : cases) {
    Diagram d;
    auto s = DecodeDiagram(c.text, d, c.allowance);
    if (c.fits) {
      // The message is built only when the check fails, so error() is not called on a successful
      // result.
      EXPECT_TRUE(s) << c.name << ": " << s.error().text();
    } else {
      ASSERT_FALSE(s) << c.name;
      // The whole message is compared, so a syntax or type error cannot pass for running out of
      // room.
      EXPECT_EQ(s.error().text(), kOutOfMemory) << c.name;
    }
  }
}

}  // namespace
}  // namespace ws::json
