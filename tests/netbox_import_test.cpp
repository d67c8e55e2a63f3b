/*
 * Checks how the YAML text of a NetBox device type becomes a template, and how a folder of such
 * files ends up in a template store. The mapping tests hand text straight to DeviceTypeTemplate
 * and compare the id, characteristics and ports it returns. The import tests build a folder on
 * disk, list it, pass the list to ImportDeviceTypeFiles and read the store back, so the order of
 * the listing decides the order of results and skipped files. Error messages are compared word for
 * word, which means that rewording one in the importer breaks cases here.
 */
#include "templates/netbox_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "netbox_fixtures.h"
#include "test_support.h"

namespace ws::templates {
namespace {

using test::TempDir;
using test::WriteFile;
using namespace test::netbox;

// Builds an expected port. ComboGroup and Optional are left out because expectPorts holds them to
// fixed values for every port.
Port port(std::string id, std::string name, std::string kind, std::string side, int64_t order,
          std::string speed, bool poe = false) {
  Port p;
  p.ID = std::move(id);
  p.Name = std::move(name);
  p.Kind = std::move(kind);
  p.Side = std::move(side);
  p.Order = order;
  p.Speed = std::move(speed);
  p.PoE = poe;
  return p;
}

// Compares the ports by position, so their order matters as much as their content. The size is
// asserted first because the loop indexes both lists; a fatal failure ends this helper but not the
// test that called it.
void expectPorts(const Template& t, const std::vector<Port>& want) {
  ASSERT_TRUE(t.Ports);
  ASSERT_EQ(t.Ports->size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    const Port& got = (*t.Ports)[i];
    // Counts from 1, as Order does in the expected lists, so a failure message names the port by
    // its order number.
    SCOPED_TRACE("port " + std::to_string(i + 1));
    EXPECT_EQ(got.ID, want[i].ID);
    EXPECT_EQ(got.Name, want[i].Name);
    EXPECT_EQ(got.Kind, want[i].Kind);
    EXPECT_EQ(got.Side, want[i].Side);
    EXPECT_EQ(got.Order, want[i].Order);
    EXPECT_EQ(got.Speed, want[i].Speed);
    EXPECT_EQ(got.PoE, want[i].PoE);
    EXPECT_EQ(got.ComboGroup, "");
    EXPECT_FALSE(got.Optional);
  }
}

// Takes the layout of the first built-in template. If the catalogue fails to load or is empty, the
// test is marked as failed and a default layout is returned, so front() is not called on an empty
// list.
LabelLayout catalogueLabels() {
  auto defaults = loadDefaultTemplates();
  EXPECT_TRUE(defaults && !defaults->empty());
  return defaults && !defaults->empty() ? defaults->front().Labels : LabelLayout{};
}

// The expected values come from the catalogue and not from literals, so a change to that first
// template's labels needs no edit here.
void expectLabels(const LabelLayout& got) {
  const LabelLayout want = catalogueLabels();
  EXPECT_EQ(got.HostnamePosition, want.HostnamePosition);
  EXPECT_EQ(got.IPPosition, want.IPPosition);
  EXPECT_EQ(got.Alignment, want.Alignment);
  EXPECT_EQ(got.FontSize, want.FontSize);
}

// Letters are lower-cased, and hyphens at either end are dropped, which is why "///" leaves
// nothing. In "Grüße 2" the two non-ASCII letters stand together and so give a single hyphen.
TEST(NetBoxSlug, RunsOfOtherCharactersBecomeOneHyphen) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"GigabitEthernet1/0/1", "gigabitethernet1-0-1"},
      {"  --Hewlett Packard  Enterprise!! ", "hewlett-packard-enterprise"},
      {"RB5009UG+S+IN", "rb5009ug-s-in"},
      {"Grüße 2", "gr-e-2"},
      {"///", ""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(Slug(in), want) << in;
}

TEST(NetBoxMapping, SwitchWithUplinksConsoleAndManagement) {
  auto t = DeviceTypeTemplate(switchYAML());
  ASSERT_TRUE(t) << t.error().text();
  // The vendor's slug is put in front of the file's own slug: "cisco" and "c9300l-48p-4g".
  EXPECT_EQ(t->ID, "cisco-c9300l-48p-4g");
  EXPECT_EQ(t->Vendor, "Cisco");
  EXPECT_EQ(t->Model, "Catalyst 9300L-48P-4G");
  EXPECT_EQ(t->Category, "switch");
  EXPECT_EQ(t->Icon, "device_icons/switch.png");
  // The whole map is compared, so nothing else may come over: is_full_depth is dropped, and only
  // the first line of the comments reaches the notes.
  EXPECT_EQ(t->Characteristics,
            (StringMap{{"notes",
                        "Imported from NetBox device type c9300l-48p-4g: Stackable access switch."},
                       {"part_number", "C9300L-48P-4G"},
                       {"u_height", "1"}}));
  expectLabels(t->Labels);
  std::vector<Port> want;
  for (int i = 1; i <= 48; ++i) {
    const std::string n = std::to_string(i);
    // The id is the slug of the port's name, and poe_mode pse, a port that supplies power, sets
    // PoE.
    want.push_back(port("gigabitethernet1-0-" + n, "GigabitEthernet1/0/" + n, "RJ45", "bottom", i,
                        "1G", true));
  }
  for (int i = 1; i <= 4; ++i) {
    const std::string n = std::to_string(i);
    // Order runs on across the groups: the uplinks take 49 to 52, after the 48 copper ports.
    want.push_back(
        port("gigabitethernet1-1-" + n, "GigabitEthernet1/1/" + n, "SFP", "top", 48 + i, "1G"));
  }
  // mgmt_only overrides the kind that 1000base-t would give, while the speed still comes from the
  // type. The power port PS-A yields no port, or the count would be 55.
  want.push_back(port("gigabitethernet0-0", "GigabitEthernet0/0", "management", "right", 53, "1G"));
  // Console ports follow the interfaces. Their kind is "console" whatever connector the file
  // names, and they carry no speed.
  want.push_back(port("con-0", "con 0", "console", "right", 54, ""));
  expectPorts(*t, want);
}

TEST(NetBoxMapping, RouterLeavesOutLogicalAndCellularInterfaces) {
  auto t = DeviceTypeTemplate(kRouterYAML);
  ASSERT_TRUE(t) << t.error().text();
  EXPECT_EQ(t->ID, "mikrotik-rb5009ug-s-in");  // already prefixed; only lower-cased
  EXPECT_EQ(t->Vendor, "MikroTik");
  EXPECT_EQ(t->Model, "RB5009UG+S+IN");
  EXPECT_EQ(t->Category, "other");
  EXPECT_EQ(t->Icon, "");
  // The fixture has no part number, height or comments, so those keys are absent rather than
  // empty, and the note ends after the slug.
  EXPECT_EQ(t->Characteristics,
            (StringMap{{"notes", "Imported from NetBox device type mikrotik-rb5009ug-s-in"}}));
  expectLabels(t->Labels);
  // Only kept interfaces are numbered: bridge, loopback0 and bond1 are left out, so Port/1 follows
  // as 3. Port/1 and port-1 share the slug "port-1", and the later one gets "-2". The unknown type
  // t1 is kept as the kind, on the right side and without a speed. A disabled interface such as
  // ether1 still counts as a port.
  expectPorts(*t, {
                      port("ether1", "ether1", "RJ45", "bottom", 1, "2.5G"),
                      port("sfp-sfpplus1", "sfp-sfpplus1", "SFP+", "top", 2, "10G"),
                      port("port-1", "Port/1", "SFP+", "top", 3, "25G"),
                      port("port-1-2", "port-1", "QSFP", "top", 4, "100G"),
                      port("fe0", "fe0", "RJ45", "bottom", 5, "100M"),
                      port("serial0", "serial0", "t1", "right", 6, ""),
                  });
}

TEST(NetBoxMapping, AccessPointWithoutSlug) {
  auto t = DeviceTypeTemplate(kAPYAML);
  ASSERT_TRUE(t) << t.error().text();
  // With no slug in the file, the id is made from the manufacturer and the model.
  EXPECT_EQ(t->ID, "ubiquiti-u6-pro");
  EXPECT_EQ(t->Vendor, "Ubiquiti");
  EXPECT_EQ(t->Model, "U6 Pro");
  EXPECT_EQ(t->Category, "ap");
  EXPECT_EQ(t->Icon, "device_icons/ap.png");
  EXPECT_EQ(t->Characteristics,
            (StringMap{{"notes", "Imported from NetBox device type ubiquiti-u6-pro"}}));
  // poe_mode pd means that the port draws power, so PoE stays false; it marks ports that supply
  // it. Both radios are left out.
  expectPorts(*t, {port("eth0", "eth0", "RJ45", "bottom", 1, "1G", false)});
}

TEST(NetBoxMapping, IdAndRateRules) {
  struct Case {
    std::string fields, id;
  };
  // The vendor prefix is left off only when the slug already starts with it and a hyphen.
  // "UbiquitiX" merely begins with the same letters, so it becomes "ubiquiti-ubiquitix". An empty
  // slug counts as none, and the model is used.
  const std::vector<Case> cases = {
      {"manufacturer: Ubiquiti\nmodel: X\nslug: ubiquiti-es-24-500w\n", "ubiquiti-es-24-500w"},
      {"manufacturer: Ubiquiti\nmodel: X\nslug: UbiquitiX\n", "ubiquiti-ubiquitix"},
      {"manufacturer: Juniper Networks\nmodel: EX2300-C 12P\nslug: ''\n",
       "juniper-networks-ex2300-c-12p"},
  };
  for (const Case& c : cases) {
    // One port is added to every case because a device type without ports is refused.
    auto t = DeviceTypeTemplate(c.fields + "interfaces:\n  - {name: p1, type: 1000base-t}\n");
    ASSERT_TRUE(t) << c.fields << t.error().text();
    EXPECT_EQ(t->ID, c.id) << c.fields;
  }
  // Kind and speed are worked out separately: 100base-t1 matches no known connector and keeps its
  // type as the kind, yet still gives 100M, while cisco-stackwise gives no speed at all.
  const std::vector<std::tuple<std::string, std::string, std::string>> types = {
      {"5gbase-t", "RJ45", "5G"},
      {"10gbase-t", "RJ45", "10G"},
      {"50gbase-x-sfp56", "SFP+", "50G"},
      {"40gbase-x-qsfpp", "QSFP", "40G"},
      {"200gbase-x-qsfp56", "QSFP", "200G"},
      {"400gbase-x-osfp", "QSFP", "400G"},
      {"cisco-stackwise", "cisco-stackwise", ""},
      {"100base-t1", "100base-t1", "100M"},
  };
  for (const auto& [type, kind, speed] : types) {
    auto t = DeviceTypeTemplate(
        "manufacturer: A\nmodel: B\ninterfaces:\n  - {name: p, type: " + type + "}\n");
    ASSERT_TRUE(t) << type << t.error().text();
    EXPECT_EQ((*t->Ports)[0].Kind, kind) << type;
    EXPECT_EQ((*t->Ports)[0].Speed, speed) << type;
  }
}

TEST(NetBoxMapping, BadInputGivesAnErrorNeverACrash) {
  const std::string head = "manufacturer: Acme\nmodel: M\n";
  // The 100 brackets are closed again, so the text is well formed and only its depth can be the
  // reason for refusal.
  std::string deep = head + "comments: ";
  for (int i = 0; i < 100; ++i) deep += "[";
  for (int i = 0; i < 100; ++i) deep += "]";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {kBrokenYAML, "yaml: end of sequence flow not found at line 3"},
      {laughsYAML(), "yaml: more than 100000 nodes once aliases are expanded"},
      {deep, "yaml: nested deeper than 64 levels at line 3"},
      {head + "a: &x [*x]\ninterfaces: []\n", "yaml: nested deeper than 64 levels at line 3"},
      {std::string(200000, '['), "yaml: nested deeper than 64 levels at line 1"},
      {"- a\n- b\n", "not a device type: the document is no mapping"},
      {"", "not a device type: the document is no mapping"},
      {"model: M\ninterfaces: [{name: p, type: 1000base-t}]\n", "missing manufacturer"},
      {"manufacturer: [Acme]\nmodel: M\n", "manufacturer: not text at line 1"},
      {"manufacturer: \"Acme \xff\"\nmodel: M\n", "manufacturer: not UTF-8 text at line 1"},
      {head + "interfaces:\n  - {name: \"eth\xc3\", type: 1000base-t}\n",
       "interfaces item 1 name: not UTF-8 text at line 4"},
      {"manufacturer: Acme\n", "missing model"},
      {head + "interfaces:\n  - {name: lo, type: virtual}\n", "no ports"},
      {head + "interfaces:\n  name: eth0\n  type: 1000base-t\n",
       "interfaces: a mapping where a list is expected at line 4"},
      {head + "console-ports: console\n", "console-ports: not a list at line 3"},
      {head + "interfaces:\n  - eth0\n", "interfaces item 1: not a mapping at line 4"},
      {head + "interfaces:\n  - {name: p, type: 1000base-t}\n  - {name: {a: b}, type: x}\n",
       "interfaces item 2 name: not text at line 5"},
      {head + "interfaces:\n  - {type: 1000base-t}\n", "interfaces item 1: missing name at line 4"},
      {head + "interfaces:\n  - {name: eth0}\n", "interfaces item 1: missing type at line 4"},
      {head +
           "interfaces:\n  - {name: eth0, type: 1000base-t}\n  - {name: eth0, type: 1000base-t}\n",
       "duplicate port name \"eth0\""},
      {head + "interfaces:\n  - {name: con, type: 1000base-t}\nconsole-ports:\n  - {name: con}\n",
       "duplicate port name \"con\""},
  };
  for (const auto& [yaml, want] : cases) {
    auto t = DeviceTypeTemplate(yaml);
    // Fatal, because the next line reads the error, which a successful result does not have. The
    // text is cut to 200 characters since one case is 200000 long.
    ASSERT_FALSE(t) << yaml.substr(0, 200);
    EXPECT_EQ(t.error().text(), want) << yaml.substr(0, 200);
  }
}

// Gives each test a fresh SQLite store and a small device type library that mixes good files,
// faulty ones and ones the listing must pass over.
class NetBoxImport : public testing::Test {
 protected:
  void SetUp() override {
    auto opened = OpenSQLite(dir.file("templates.db"));
    ASSERT_TRUE(opened) << opened.error().text();
    store = *opened;
    namespace fs = std::filesystem;
    fs::create_directories(dir.file("lib/Cisco"));
    fs::create_directories(dir.file("lib/MikroTik"));
    // The YAML files in these two folders describe modules and racks, not devices, so the listing
    // has to leave both folders out.
    fs::create_directories(dir.file("lib/module-types"));
    fs::create_directories(dir.file("lib/rack-types"));
    fs::create_directories(dir.file("elsewhere"));
    WriteFile(dir.file("lib/Cisco/c9300l.yaml"), switchYAML());
    WriteFile(dir.file("lib/Cisco/broken.yml"), kBrokenYAML);
    // The extension in capitals checks that case does not matter when files are picked.
    WriteFile(dir.file("lib/MikroTik/rb5009.YAML"), kRouterYAML);
    WriteFile(dir.file("lib/MikroTik/laughs.yaml"), laughsYAML());
    WriteFile(dir.file("lib/MikroTik/notes.txt"), "not a device type");
    WriteFile(dir.file("lib/Ubiquiti.yaml"), kAPYAML);
    WriteFile(dir.file("lib/module-types/psu.yaml"), "manufacturer: A\nmodel: PSU\n");
    WriteFile(dir.file("lib/rack-types/rack.yaml"), "manufacturer: A\nmodel: Rack\n");
    WriteFile(dir.file("elsewhere/linked.yaml"), kAPYAML);
    // The folder behind the link holds a valid device type, so following the link would show up as
    // an extra name in the listing.
    fs::create_directory_symlink(dir.file("elsewhere"), dir.file("lib/linked"));
    // Half a valid device type: what comes before the fault must not be stored either.
    WriteFile(dir.file("lib/Cisco/dup.yaml"),
              "manufacturer: Cisco\nmodel: Dup\ninterfaces:\n  - {name: p, type: 1000base-t}\n"
              "  - {name: p, type: 1000base-t}\n");
    // Past the size cap by one byte; valid YAML so only the size can refuse it.
    std::string big = std::string(kAPYAML) + "comments: \"";
    // The filler makes up the cap less the present size less 1, and the closing quote and newline
    // add 2, which comes to the cap plus 1.
    big += std::string(kMaxDeviceTypeBytes - big.size() - 1, 'x') + "\"\n";
    ASSERT_EQ(big.size(), kMaxDeviceTypeBytes + 1);
    WriteFile(dir.file("lib/big.yaml"), big);
  }

  // If the store cannot be read, the test is marked as failed and the result is empty, so an empty
  // list alone does not prove an empty store.
  std::vector<std::string> storedIDs() {
    auto list = store->List();
    EXPECT_TRUE(list);
    std::vector<std::string> ids;
    if (list) {
      for (const Template& t : *list) ids.push_back(t.ID);
    }
    return ids;
  }

  TempDir dir;
  std::shared_ptr<SQLiteStore> store;
};

TEST_F(NetBoxImport, FolderImportsGoodFilesAndNamesTheOthers) {
  auto files = ListDeviceTypeFiles(dir.file("lib"));
  ASSERT_TRUE(files) << files.error().text();
  std::vector<std::string> names;
  for (const DeviceTypeFile& f : *files) names.push_back(f.Name);
  // Names are relative to the listed folder and sorted by byte value, so capitals come before
  // small letters and big.yaml is last.
  EXPECT_EQ(names, (std::vector<std::string>{"Cisco/broken.yml", "Cisco/c9300l.yaml",
                                             "Cisco/dup.yaml", "MikroTik/laughs.yaml",
                                             "MikroTik/rb5009.YAML", "Ubiquiti.yaml", "big.yaml"}));

  const DeviceTypeImport result = ImportDeviceTypeFiles(*store, *files);
  // Seven files are listed: three are stored and the four faulty ones are named in the summary
  // below.
  EXPECT_EQ(result.Imported, 3);
  EXPECT_FALSE(result.Cancelled);
  EXPECT_EQ(DeviceTypeImportSummary(result),
            "Imported 3 device types\n\nSkipped:\n"
            "Cisco/broken.yml: yaml: end of sequence flow not found at line 3\n"
            "Cisco/dup.yaml: duplicate port name \"p\"\n"
            "MikroTik/laughs.yaml: yaml: more than 100000 nodes once aliases are expanded\n"
            "big.yaml: file too large: 4194305 bytes, the limit is 4 MiB");
  EXPECT_EQ(storedIDs(), (std::vector<std::string>{"cisco-c9300l-48p-4g", "mikrotik-rb5009ug-s-in",
                                                   "ubiquiti-u6-pro"}));

  // The same files again update the same templates: the slug, not the model, makes the id.
  std::string router = kRouterYAML;
  // 13 is the length of "RB5009UG+S+IN". The slug spells it with hyphens, so the search finds the
  // model line and the slug stays as it was.
  router.replace(router.find("RB5009UG+S+IN"), 13, "RB5009UG+S+IN rev 2");
  WriteFile(dir.file("lib/MikroTik/rb5009.YAML"), router);
  // The earlier listing is used again: file contents are read during the import, so the rewritten
  // router is picked up.
  EXPECT_EQ(ImportDeviceTypeFiles(*store, *files).Imported, 3);
  EXPECT_EQ(storedIDs().size(), 3u);
  auto updated = store->Get("mikrotik-rb5009ug-s-in");
  ASSERT_TRUE(updated);
  EXPECT_EQ(updated->Model, "RB5009UG+S+IN rev 2");
}

TEST_F(NetBoxImport, CancelKeepsWhatWasStored) {
  auto files = ListDeviceTypeFiles(dir.file("lib"));
  ASSERT_TRUE(files);
  std::vector<size_t> asked;
  // The callback gets the number of files already handled and is asked before each next one;
  // returning false stops the import.
  const DeviceTypeImport result = ImportDeviceTypeFiles(*store, *files, [&](size_t done) {
    asked.push_back(done);
    return done < 5;
  });
  EXPECT_TRUE(result.Cancelled);
  EXPECT_EQ(asked, (std::vector<size_t>{0, 1, 2, 3, 4, 5}));
  // Five files were handled before the stop: broken, c9300l, dup, laughs and rb5009. Two of them
  // were good, and Ubiquiti.yaml was not reached.
  EXPECT_EQ(result.Imported, 2);
  EXPECT_EQ(storedIDs(),
            (std::vector<std::string>{"cisco-c9300l-48p-4g", "mikrotik-rb5009ug-s-in"}));
  // The first 35 characters are exactly this heading; the list of skipped files comes after it.
  EXPECT_EQ(DeviceTypeImportSummary(result).substr(0, 35), "Imported 2 device types (cancelled)");
}

// Keeps templates in memory and refuses every list that holds the template `refused`.
class RefusingStore : public Store {
 public:
  Status Close() override { return {}; }
  Status EnsureDefaults() override { return {}; }
  Result<Template> Get(const std::string& id) override {
    if (!rows.contains(id)) return Fail("sql: no rows in result set");
    return rows.at(id);
  }
  // Empty whatever has been stored; the test looks at the rows directly.
  Result<std::vector<Template>> List() override { return std::vector<Template>{}; }
  Result<std::vector<Template>> Search(const std::string&) override { return List(); }
  // Goes through UpsertAll so that a single template is refused by the same rule as a list.
  Status Upsert(const Template* t) override { return UpsertAll({t}); }
  Status UpsertAll(const std::vector<const Template*>& list) override {
    // The whole list is checked before anything is written, so a refused list leaves no part of
    // itself behind.
    for (const Template* t : list) {
      if (t->ID == refused) return Fail("templates: upsert: disk I/O error");
    }
    // Stores a copy, because the list holds only pointers to templates owned by the caller.
    for (const Template* t : list) rows[t->ID] = *t;
    return {};
  }

  std::string refused;
  std::map<std::string, Template> rows;
};

TEST_F(NetBoxImport, AFileTheStoreRefusesIsSkippedAlone) {
  auto files = ListDeviceTypeFiles(dir.file("lib"));
  ASSERT_TRUE(files);
  RefusingStore refusing;
  refusing.refused = "mikrotik-rb5009ug-s-in";
  const DeviceTypeImport result = ImportDeviceTypeFiles(refusing, *files);
  EXPECT_EQ(result.Imported, 2);
  // The four faulty files and the router that the store refused.
  ASSERT_EQ(result.Skipped.size(), 5u);
  // Skipped files keep the order of the listing: broken, dup and laughs come before the router,
  // which puts it at index 3.
  EXPECT_EQ(result.Skipped[3], "MikroTik/rb5009.YAML: templates: upsert: disk I/O error");
  EXPECT_EQ(refusing.rows.size(), 2u);
  EXPECT_TRUE(refusing.rows.contains("cisco-c9300l-48p-4g"));
  // This file comes after the refused router, so its presence shows that the import carried on.
  EXPECT_TRUE(refusing.rows.contains("ubiquiti-u6-pro"));
}

TEST_F(NetBoxImport, MissingFolderAndFileFail) {
  EXPECT_FALSE(ListDeviceTypeFiles(dir.file("nowhere")));
  // The path exists but is a file, and only a folder can be listed.
  EXPECT_FALSE(ListDeviceTypeFiles(dir.file("lib/Ubiquiti.yaml")));
  EXPECT_FALSE(ImportDeviceTypeFile(*store, dir.file("nowhere.yaml")));
  EXPECT_TRUE(storedIDs().empty());
}

}  // namespace
}  // namespace ws::templates
