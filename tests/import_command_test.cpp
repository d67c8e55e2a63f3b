// wirescape-import run as a process, as a documentation pipeline runs it: good, damaged,
// unknown and missing inputs, bad options, and --into leaving its document as it was.

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "doc/document.h"
#include "neighbour_fixtures.h"
#include "templates/store.h"
#include "test_support.h"

namespace ws::test {
namespace {

// Both rows start at access-1, so this file alone describes three devices and two cables.
constexpr const char* kAccessCables =
    "side_a_device,side_a_name,side_b_device,side_b_name\n"
    "access-1,Gi0/1,core-sw1,Te1/1/1\n"
    "access-1,Gi0/5,phone-12,Port 1\n";

// Result of one run. Status is the exit code, or -1 when the program did not end normally, so a
// crash can never pass for one of the codes the tests expect.
struct Outcome {
  int Status = -1;
  std::string Out, Err;
};

// Each test gets two fresh temporary folders: home stands in for the user's home directory, files
// holds inputs and outputs. They are kept apart so that nothing a test writes can disturb the
// check on the configuration folder.
class ImportCommand : public testing::Test {
 protected:
  // Runs the program in a home that has no configuration folder, which must stay absent.
  Outcome Import(const QStringList& args) {
    // The rest of the environment is kept, so the program starts as usual; only the two variables
    // that lead to the user's settings are redirected. Without that, templates on the developer's
    // machine could change the results.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(home.path()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home.path() + "/config"));
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(WS_IMPORT_BINARY, args);
    // ASSERT macros cannot be used in a function that returns a value, hence EXPECT: a run that
    // exceeds 60 seconds is reported and the function still returns.
    EXPECT_TRUE(p.waitForFinished(60000));
    // Checked after every run, so each test that calls Import also proves that the program created
    // no folder, or kept the one that was there.
    EXPECT_EQ(std::filesystem::exists(home.path() + "/config"), hasStore)
        << "no per-user folder made";
    // The exit code means something only after a normal exit, so the exit status is asked first.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            p.readAllStandardOutput().toStdString(), p.readAllStandardError().toStdString()};
  }
  QString File(const std::string& name) { return QString::fromStdString(files.file(name)); }
  // Binary mode keeps the bytes untranslated for exact comparison. A file that cannot be opened
  // reads as an empty string.
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // A collection that was never created counts as empty, so callers need not test for it before
  // dereferencing.
  static size_t Count(const auto& records) { return records ? records->size() : 0; }

  void SetUp() override {
    WriteFile(files.file("core.txt"), kCoreCdp);
    WriteFile(files.file("access.csv"), kAccessCables);
    WriteFile(files.file("notes.txt"), "Remember to label the rack.\n");
    WriteFile(files.file("broken.txt"),
              "sw9#show cdp neighbors detail\n-----\nDevice ID: x\nPlatform: y\n");
    // A valid heading with no rows: the format is recognised but there is nothing to import.
    WriteFile(files.file("header.csv"), "side_a_device,side_a_name,side_b_device,side_b_name\n");
  }

  TempDir home, files;
  bool hasStore = false;  // the home has a template store of the user's own
};

TEST_F(ImportCommand, WritesTheDiagramAndPrintsTheSummary) {
  // The output path comes before the inputs, and an input may be written as name=path.
  const Outcome run =
      Import({File("net.topox"), File("core.txt"), "access-1=" + File("access.csv")});
  ASSERT_EQ(run.Status, 0) << run.Err;
  // rfind with position 0 only tests the start of the text, so the summary may go on after these
  // two lines.
  EXPECT_EQ(run.Out.rfind("Devices added: 4\nLinks added: 3\n", 0), 0u) << run.Out;
  EXPECT_EQ(run.Err, "");
  const auto doc = Load(files.file("net.topox"));
  ASSERT_TRUE(doc) << doc.error().text();
  EXPECT_EQ(Count((*doc)->Diagram->Devices), 4u);
  EXPECT_EQ(Count((*doc)->Diagram->Links), 3u);

  // Into that document: only what is new is added, and the document itself stays as it was.
  const std::string before = Bytes(files.file("net.topox"));
  // Of the two ends only ap-3 is new, and core.txt is given a second time. The run must therefore
  // add one device and one link, taking the totals from 4 to 5 and from 3 to 4.
  WriteFile(files.file("more.csv"),
            "side_a_device,side_a_name,side_b_device,side_b_name\naccess-1,Gi0/6,ap-3,eth0\n");
  const Outcome into = Import({"--into", File("net.topox"), File("more.topox"), File("core.txt"),
                               "access-1=" + File("more.csv")});
  ASSERT_EQ(into.Status, 0) << into.Err;
  EXPECT_EQ(into.Out.rfind("Devices added: 1\nLinks added: 1\n", 0), 0u) << into.Out;
  // Comparing bytes also catches a rewrite that changes nothing but the layout or a time stamp.
  EXPECT_EQ(Bytes(files.file("net.topox")), before);
  const auto more = Load(files.file("more.topox"));
  ASSERT_TRUE(more);
  EXPECT_EQ(Count((*more)->Diagram->Devices), 5u);
  EXPECT_EQ(Count((*more)->Diagram->Links), 4u);
}

// Runs each faulty command line in turn and checks three things: the exit code, the start of the
// error text, and that no output appeared. Status 1 stands for a problem with an input or
// document, status 2 for a wrong command line.
TEST_F(ImportCommand, BadInputsWriteNothing) {
  struct Case {
    const char* name;
    QStringList inputs;
    int status;
    std::string err;  // its first line
  };
  const Case cases[] = {
      {"unknown format",
       {File("core.txt"), File("notes.txt")},
       1,
       "wirescape-import: notes.txt: no known neighbour format"},
      {"damaged block",
       {File("broken.txt")},
       1,
       "wirescape-import: broken.txt: Cisco CDP: line 3: no Interface"},
      {"missing file", {File("absent.txt")}, 1, "wirescape-import: absent.txt: "},
      // A nightly run must not replace a drawing with an empty one.
      {"no neighbours",
       {File("header.csv")},
       1,
       "wirescape-import: header.csv: no neighbours found"},
      {"no neighbours beside a good file",
       {File("core.txt"), File("header.csv")},
       1,
       "wirescape-import: header.csv: no neighbours found"},
      {"missing document",
       {"--into", File("absent.topox"), File("core.txt")},
       1,
       "wirescape-import: cannot open "},
      {"unknown option",
       {"--colour", File("core.txt")},
       2,
       "wirescape-import: unknown option --colour"},
      {"no input",
       {},
       2,
       "wirescape-import: needs at least one input, or --into DOC and a layout to lay DOC out"},
      {"an unknown layout",
       {"--layout", "tidy", File("core.txt")},
       2,
       "wirescape-import: --layout takes layered, organic or none, not tidy"},
  };
  for (const Case& c : cases) {
    QStringList args = c.inputs;
    // The output goes before the inputs, after any options.
    const qsizetype at = args.size() >= 2 && args[0].startsWith("--") ? 2 : 0;
    // For --into DOC core.txt the position is 2, giving --into DOC out.topox core.txt. With plain
    // inputs it is 0, and the size test keeps an empty list from being indexed.
    args.insert(at, File("out.topox"));
    const Outcome run = Import(args);
    EXPECT_EQ(run.Status, c.status) << c.name;
    // Only the expected prefix is compared, because some messages go on with text that depends on
    // the system or the path. A shorter error text simply compares unequal.
    EXPECT_EQ(run.Err.substr(0, c.err.size()), c.err) << c.name << ": " << run.Err;
    // All cases share this output path, so a file left by one would make the later ones fail too.
    EXPECT_FALSE(std::filesystem::exists(files.file("out.topox"))) << c.name;
  }
}

// Names that carry terminal escapes (a title change, a screen clear) or a right-to-left mark are
// imported without them and never reach the terminal raw, in the summary or in an error.
TEST_F(ImportCommand, ControlCharactersNeverReachTheTerminal) {
  // Without the escape and bell bytes the first host becomes ]0;ownedsw1; without the
  // right-to-left mark and the escape the second becomes sw2[2J. The last row cables sw1 to
  // itself, which adds the device but no link. That makes three hosts and one link.
  WriteFile(files.file("evil.csv"),
            "side_a_device,side_a_name,side_b_device,side_b_name\n"
            "\x1b]0;owned\x07sw1,Gi1,\xE2\x80\x8Fsw2\x1b[2J,Gi1\n"
            "sw1,Gi2,sw1,Gi2\n");
  const Outcome run = Import({File("net.topox"), File("evil.csv")});
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_EQ(run.Out.find('\x1b'), std::string::npos) << run.Out;
  EXPECT_NE(run.Out.find("sw1 Gi2: reported as cabled to itself"), std::string::npos) << run.Out;
  const auto doc = Load(files.file("net.topox"));
  ASSERT_TRUE(doc) << doc.error().text();
  std::vector<std::string> hosts;
  for (const auto& [id, device] : *(*doc)->Diagram->Devices) hosts.push_back(device->Hostname);
  // The devices are keyed by ID, so sorting by host name makes the comparison independent of the
  // IDs.
  std::sort(hosts.begin(), hosts.end());
  EXPECT_EQ(hosts, (std::vector<std::string>{"]0;ownedsw1", "sw1", "sw2[2J"}));
  EXPECT_EQ(Count((*doc)->Diagram->Links), 1u);

  // A file name is outside text too.
  WriteFile(files.file("bad\x1b[2J.csv"), "side_a_device,side_a_name,side_b_device,side_b_name\n");
  const Outcome named = Import({File("out.topox"), File("bad\x1b[2J.csv")});
  EXPECT_EQ(named.Status, 1);
  // The input name holds a real escape byte, while the expected text holds a backslash, x1B and so
  // on as visible characters. The whole error output is compared, so nothing else may be printed.
  EXPECT_EQ(named.Err, "wirescape-import: bad\\x1B[2J.csv: no neighbours found\n");
}

// The user's own templates are used, and their store is only read.
TEST_F(ImportCommand, ReadsTheUsersTemplatesWithoutWritingThem) {
  const std::string db = home.path() + "/config/Wirescape/templates.db";
  {
    // The inner scope ends before the file's bytes are recorded and the program runs, so the test
    // holds no store of its own open meanwhile.
    auto store = templates::OpenSQLite(db);
    ASSERT_TRUE(store) << store.error().text();
    templates::Template own;
    own.ID = "acme-sw9000";
    own.Vendor = "Acme";
    own.Model = "SW9000-24";
    own.Category = "switch";
    ASSERT_TRUE((*store)->Upsert(&own));
  }
  // From here on Import expects the configuration folder to exist.
  hasStore = true;
  const std::string before = Bytes(db);
  // Lists the folder so that a journal or other file left beside the database is noticed too.
  // Directory order is unspecified, hence the sort.
  const auto listing = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(home.path() + "/config/Wirescape"))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> filesBefore = listing();
  // The platform text joins the vendor and model of the template stored above, so leaf-4 should be
  // given that template's ID.
  WriteFile(files.file("acme.txt"),
            "dist-1#show cdp neighbors detail\n-------------------------\nDevice ID: leaf-4\n"
            "Platform: Acme SW9000-24,  Capabilities: Switch\n"
            "Interface: Ethernet1/1,  Port ID (outgoing port): port1\n");
  const Outcome run = Import({File("acme.topox"), File("acme.txt")});
  ASSERT_EQ(run.Status, 0) << run.Err;
  const auto doc = Load(files.file("acme.topox"));
  ASSERT_TRUE(doc);
  // Stays empty if leaf-4 was not imported, so the comparison below fails in that case as well.
  std::string leafTemplate;
  for (const auto& [id, device] : *(*doc)->Diagram->Devices)
    if (device->Hostname == "leaf-4") leafTemplate = device->TemplateID;
  EXPECT_EQ(leafTemplate, "acme-sw9000");
  EXPECT_EQ(Bytes(db), before);
  EXPECT_EQ(listing(), filesBefore);
}

// Importing into a drawing places only the new devices; without inputs the whole document is laid
// out, in either style, and keeps every device and link.
TEST_F(ImportCommand, LaysOutNewDevicesOrAWholeDocument) {
  // Maps host name to position, so that devices can be matched between documents. A document that
  // does not load gives an empty map, which the size and emptiness checks below turn into a
  // failure.
  const auto positions = [](const std::string& path) {
    std::map<std::string, std::pair<double, double>> at;
    const auto doc = Load(path);
    if (doc)
      for (const auto& [id, device] : *(*doc)->Diagram->Devices)
        at[device->Hostname] = {device->PosX, device->PosY};
    return at;
  };
  // The starting drawing is made without a layout, so the positions from the two styles have
  // something to differ from.
  ASSERT_EQ(Import({"--layout", "none", File("net.topox"), File("core.txt")}).Status, 0);
  const auto grid = positions(files.file("net.topox"));
  ASSERT_FALSE(grid.empty());

  WriteFile(files.file("more.csv"),
            "side_a_device,side_a_name,side_b_device,side_b_name\naccess-1,Gi0/6,ap-3,eth0\n");
  const Outcome into =
      Import({"--into", File("net.topox"), File("more.topox"), "access-1=" + File("more.csv")});
  ASSERT_EQ(into.Status, 0) << into.Err;
  const auto more = positions(files.file("more.topox"));
  // Positions must be exactly equal, not just close. A host missing from the new document makes
  // at() throw, which fails the test.
  for (const auto& [host, at] : grid) EXPECT_EQ(more.at(host), at) << host;
  EXPECT_EQ(more.size(), grid.size() + 1);  // ap-3

  for (const char* style : {"layered", "organic"}) {
    // Both passes read net.topox and write laid.topox, so the second style starts from the
    // original positions and not from the first result.
    const Outcome run =
        Import({"--into", File("net.topox"), "--layout", style, File("laid.topox")});
    ASSERT_EQ(run.Status, 0) << style << ": " << run.Err;
    const auto laid = positions(files.file("laid.topox"));
    ASSERT_EQ(laid.size(), grid.size()) << style;
    // One moved device is enough for the maps to differ; equal sizes were established just above.
    EXPECT_NE(laid, grid) << style;
    const auto doc = Load(files.file("laid.topox"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(Count((*doc)->Diagram->Links),
              Count((*Load(files.file("net.topox")))->Diagram->Links));
  }
}

// Both options work without an output or input argument and print to standard output. Only the
// beginning is compared, so the version number may change.
TEST_F(ImportCommand, HelpAndVersion) {
  const Outcome help = Import({"--help"});
  EXPECT_EQ(help.Status, 0);
  EXPECT_EQ(help.Out.rfind("usage: wirescape-import ", 0), 0u);
  const Outcome version = Import({"--version"});
  EXPECT_EQ(version.Status, 0);
  EXPECT_EQ(version.Out.rfind("wirescape-import ", 0), 0u);
}

}  // namespace
}  // namespace ws::test
