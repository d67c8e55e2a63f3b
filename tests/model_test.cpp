/*
 * Pins down what callers of the model layer can rely on, from file checks and timestamps to the
 * storage behind shared texts. The folder and permission tests build a small tree in a temporary
 * folder, run one function over it and compare the entries or the exact error text. The value
 * tests mostly run tables of inputs beside their expected results. The shared-text tests compare
 * addresses as well as contents, since an equal address shows that two texts share storage.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <thread>
#include <vector>

#include "model/diagram.h"
#include "model/fs.h"
#include "model/id.h"
#include "model/path.h"
#include "model/shared_text.h"
#include "model/time.h"
#include "test_support.h"

namespace ws {
namespace {

// A folder walk goes in name order, enters only the folders it is let into, never follows a
// link to a folder, and reports a broken link as such.
TEST(WalkFolder, OrderSkipsAndLinks) {
  test::TempDir dir;
  const std::string root = dir.file("in");
  std::filesystem::create_directories(root + "/b/deep");
  std::filesystem::create_directories(root + "/skipped");
  std::filesystem::create_directories(dir.file("elsewhere"));
  test::WriteFile(root + "/c.txt", "");
  test::WriteFile(root + "/a.txt", "");
  test::WriteFile(root + "/b/deep/x", "");
  test::WriteFile(root + "/skipped/y", "");
  test::WriteFile(dir.file("elsewhere/z"), "");
  // The target lies outside root and holds a file, so following the link would add linked/z to the
  // list.
  std::filesystem::create_directory_symlink(dir.file("elsewhere"), root + "/linked");
  ASSERT_EQ(symlink("missing", (root + "/broken").c_str()), 0);
  ASSERT_EQ(symlink("a.txt", (root + "/good").c_str()), 0);

  std::vector<std::string> seen;
  const auto enter = [](const std::string& name) { return name != "skipped"; };
  ASSERT_TRUE(WalkFolder(root, enter, [&](const FolderEntry& e) -> Status {
    EXPECT_EQ(e.Path, root + "/" + e.Relative);
    seen.push_back(e.Relative + (e.BrokenLink ? " (broken)" : ""));
    return {};
  }));
  // Folders and the link to a folder give no entry of their own. c.txt was made before a.txt, so
  // creation order cannot pass for name order.
  EXPECT_EQ(seen,
            (std::vector<std::string>{"a.txt", "b/deep/x", "broken (broken)", "c.txt", "good"}));

  // The first error ends the walk and is returned.
  int visits = 0;
  auto s = WalkFolder(root, enter, [&](const FolderEntry&) -> Status {
    ++visits;
    return Fail("stop");
  });
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().text(), "stop");
  EXPECT_EQ(visits, 1);
  EXPECT_FALSE(
      WalkFolder(dir.file("none"), enter, [](const FolderEntry&) -> Status { return {}; }));
}

// A save may replace a file only where the file and its folder can be written; a file or folder
// without any write permission is read-only even for root, so this holds in every test run.
TEST(CheckWritable, FileAndFolderLinksFollowed) {
  test::TempDir dir;
  const std::string rw = dir.file("rw"), locked = dir.file("locked");
  std::filesystem::create_directories(rw);
  std::filesystem::create_directories(locked);
  test::WriteFile(rw + "/doc.topox", "");
  test::WriteFile(rw + "/ro.topox", "");
  test::WriteFile(locked + "/doc.topox", "");
  ASSERT_EQ(symlink("../rw/doc.topox", (locked + "/link.topox").c_str()), 0);
  ASSERT_EQ(symlink("ro.topox", (rw + "/link-ro.topox").c_str()), 0);
  ASSERT_EQ(chmod((rw + "/ro.topox").c_str(), 0444), 0);
  // Write permission goes last, because without it an ordinary user could no longer create the
  // files and the link in this folder.
  ASSERT_EQ(chmod(locked.c_str(), 0555), 0);

  // An empty text means the save may go ahead. Links are judged by their target: link.topox passes
  // though its own folder is locked, and link-ro.topox fails under the name ro.topox. A file that
  // does not exist yet is judged by its folder.
  const std::pair<std::string, std::string> cases[] = {
      {rw + "/doc.topox", ""},
      {rw + "/new.topox", ""},
      {rw + "/ro.topox", "open " + rw + "/ro.topox: permission denied"},
      {rw + "/link-ro.topox", "open " + rw + "/ro.topox: permission denied"},
      {locked + "/doc.topox", "open " + locked + ": permission denied"},
      {locked + "/new.topox", "open " + locked + ": permission denied"},
      {locked + "/link.topox", ""},
      {dir.file("missing/x.topox"), "open " + dir.file("missing") + ": no such file or directory"},
      {rw, "open " + rw + ": is a directory"},
  };
  for (const auto& [path, want] : cases) {
    const Status s = CheckWritable(path);
    EXPECT_EQ(s ? "" : s.error().text(), want) << path;
  }
  // Deleting entries needs write permission on their folder, so it is given back before dir is
  // destroyed. The loop above uses EXPECT, so a failed case still reaches this line.
  chmod(locked.c_str(), 0755);
}

TEST(NewID, IsThirtyTwoLowerHexAndUnique) {
  const std::regex hex("^[0-9a-f]{32}$");
  const std::string a = NewID(), b = NewID();
  EXPECT_TRUE(std::regex_match(a, hex)) << a;
  EXPECT_TRUE(std::regex_match(b, hex)) << b;
  EXPECT_NE(a, b);
}

TEST(Time, FormatsRFC3339) {
  struct Case {
    Time t;
    const char* text;
  };
  // Seconds count from 1970 in UTC, and the third argument shifts the clock shown: 09:30:12 with 2
  // * 3600 reads 11:30:12+02:00. Trailing zeros of the fraction are dropped, so 500000000 ns gives
  // .5, and 0 ns gives no fraction.
  const Case cases[] = {
      {Time{}, "0001-01-01T00:00:00Z"},
      {Time::FromUnix(1714555812, 123456000), "2024-05-01T09:30:12.123456Z"},
      {Time::FromUnix(1714555812, 0), "2024-05-01T09:30:12Z"},
      {Time::FromUnix(1714555812, 1), "2024-05-01T09:30:12.000000001Z"},
      {Time::FromUnix(1714555812, 500000000, 2 * 3600), "2024-05-01T11:30:12.5+02:00"},
      {Time::FromUnix(1714555812, 0, -(5 * 3600 + 30 * 60)), "2024-05-01T04:00:12-05:30"},
      {Time::FromUnix(951782400, 0), "2000-02-29T00:00:00Z"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.t.FormatRFC3339(), c.text);
}

TEST(Time, ParsesWhatItFormatsAndKeepsTheOffset) {
  for (const char* text : {"0001-01-01T00:00:00Z", "2024-05-01T09:30:12.123456789Z",
                           "2024-05-01T11:30:12.5+02:00", "1999-12-31T23:59:59-05:30"}) {
    auto t = Time::ParseRFC3339(text);
    ASSERT_TRUE(t) << text;
    // Text to Time and back must give the same characters, so the offset has to be kept and not
    // folded into UTC.
    EXPECT_EQ(t->FormatRFC3339(), text);
  }
  auto zero = Time::ParseRFC3339("0001-01-01T00:00:00Z");
  EXPECT_TRUE(zero->IsZero());
  // The same instant in two zones compares equal.
  EXPECT_EQ(*Time::ParseRFC3339("2024-05-01T11:30:12+02:00"),
            *Time::ParseRFC3339("2024-05-01T09:30:12Z"));
}

TEST(Time, RejectsMalformedTexts) {
  // Near misses that must be refused, such as month 13, 29 February in 2023, hour 24, a dot
  // without digits, an offset without its colon and a letter after the Z.
  for (const char* text :
       {"", "2024-05-01", "2024-05-01T09:30:12", "2024-13-01T00:00:00Z", "2023-02-29T00:00:00Z",
        "2024-05-01T24:00:00Z", "2024-05-01T09:30:12.Z", "2024-05-01 09:30:12Z",
        "2024-05-01T09:30:12+0200", "2024-05-01T09:30:12Zx"}) {
    EXPECT_FALSE(Time::ParseRFC3339(text)) << text;
  }
}

TEST(Path, CleansLexically) {
  // Parent steps cancel the name before them: a/b/../../.. uses up both names and leaves one ..
  // over. Nothing lies above the root, so /../a becomes /a.
  const std::pair<const char*, const char*> clean[] = {
      {"", "."},        {"a//b", "a/b"}, {"./a/./b/", "a/b"},    {"a/../b", "b"},
      {"../a", "../a"}, {"/../a", "/a"}, {"a/b/../../..", ".."}, {"/", "/"},
  };
  for (auto [in, out] : clean) EXPECT_EQ(CleanPath(in), out) << in;
  EXPECT_EQ(PathDir("assets/a.png"), "assets");
  EXPECT_EQ(PathDir("assets//./a.png"), "assets");
  EXPECT_EQ(PathDir("assets/x/a.png"), "assets/x");
  EXPECT_EQ(PathDir("diagram.json"), ".");
  EXPECT_EQ(PathBase("assets/a.png"), "a.png");
  EXPECT_EQ(PathBase("assets/"), "assets");
}

TEST(NewDiagram, HasEmptyCollectionsDefaultColoursAndView) {
  auto d = NewDiagram("d1");
  EXPECT_EQ(d->ID, "d1");
  EXPECT_EQ(d->Title, "Untitled Diagram");
  EXPECT_EQ(d->CreatedAt, d->UpdatedAt);
  EXPECT_EQ(d->CreatedAt.offsetSeconds, 0);
  EXPECT_FALSE(d->CreatedAt.IsZero());
  // The collections are optional, and one missing from a file has no value, so a new diagram must
  // hold them present.
  for (auto present : {d->Devices.has_value(), d->Links.has_value(), d->Texts.has_value(),
                       d->Groups.has_value(), d->Stacks.has_value()}) {
    EXPECT_TRUE(present);
  }
  EXPECT_EQ(d->Settings.LinkColors->at("fiber"), "#1f9d55");
  EXPECT_EQ(d->Settings.StackLinkColors->at("mesh"), "#8a5fb2");
  EXPECT_EQ(d->View.Zoom, 1.0);
  EXPECT_TRUE(d->View.ShowGrid);
  EXPECT_FALSE(d->View.SnapToGrid);

  // Each call hands out maps of its own.
  DiagramSettings a = DefaultDiagramSettings(), b = DefaultDiagramSettings();
  (*a.LinkColors)["copper"] = "#000000";
  EXPECT_EQ(b.LinkColors->at("copper"), "#3278c8");
}

TEST(Ensure, CreatesAnAbsentCollectionOnce) {
  Diagram d;  // as read from a file without "devices"
  ASSERT_FALSE(d.Devices);
  Ensure(d.Devices)["x"] = std::make_shared<Device>();
  Ensure(d.Devices)["y"] = std::make_shared<Device>();
  // Had the second call made a new collection, x would be lost and the size would be 1.
  EXPECT_EQ(d.Devices->size(), 2u);
}

}  // namespace
}  // namespace ws

namespace ws {
namespace {

// Shared texts read as the text they were made from, whatever their length and however many
// distinct texts the program has met; a repeated short text is held once.
TEST(SharedText, ReadsAsItsTextAndHoldsARepeatedOneOnce) {
  const std::string longText(200, 'x');
  for (const std::string& text : {std::string(), std::string("RJ45"), longText}) {
    const SharedText a(text);
    SharedText b = a;
    const SharedText c(text.c_str());
    EXPECT_EQ(a.str(), text);
    EXPECT_EQ(b, text);
    EXPECT_EQ(a, c);
    EXPECT_EQ(a.empty(), text.empty());
    b = SharedText("other");
    EXPECT_EQ(a.str(), text) << "a copy changed its original";
    EXPECT_EQ(b, "other");
  }
  // Both temporaries live until the comparison is done, so equal addresses mean one stored text,
  // and the different ones below mean two.
  EXPECT_EQ(&SharedText("Gi1/0/1").str(), &SharedText(std::string("Gi1/0/1")).str());
  EXPECT_NE(&SharedText(longText).str(), &SharedText(longText).str()) << "long texts are owned";
}

// Filled in a child process, so that the pool of this one keeps taking texts.
TEST(SharedText, TextsBeyondAFullPoolAreOwnedAndReadRight) {
  // The child exits with 0 only if all 70000 texts read back right, port-1 still shares its early
  // copy, and port-69999 gets storage of its own. The count must stay above what the pool holds,
  // or the last check fails.
  EXPECT_EXIT(
      {
        std::vector<SharedText> many;
        for (int i = 0; i < 70000; ++i) many.emplace_back("port-" + std::to_string(i));
        bool right = true;
        for (int i = 0; i < 70000; ++i) right = right && many[i] == "port-" + std::to_string(i);
        const bool first = &SharedText("port-1").str() == &many[1].str();
        const bool last = &SharedText("port-69999").str() != &many.back().str();
        std::exit(right && first && last ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(SharedText, ThreadsMakingTheSameTextsShareThem) {
  constexpr int kThreads = 4, kTexts = 500;
  // Sized before the threads start, so the outer vector does not move and each thread appends only
  // to its own element without a lock.
  std::vector<std::vector<SharedText>> made(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&made, t] {
      for (int round = 0; round < 20; ++round)
        for (int i = 0; i < kTexts; ++i) made[t].emplace_back("kind-" + std::to_string(i));
    });
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    // 20 rounds of 500 texts make 10000 entries per thread. The size is asserted first because the
    // same index is used on made[0] below.
    ASSERT_EQ(made[t].size(), size_t{20 * kTexts});
    for (size_t i = 0; i < made[t].size(); ++i) {
      ASSERT_EQ(made[t][i], "kind-" + std::to_string(i % kTexts));
      ASSERT_EQ(&made[t][i].str(), &made[0][i].str()) << "thread " << t << ", text " << i;
    }
  }
}

}  // namespace
}  // namespace ws
