#include <gtest/gtest.h>

#include <regex>

#include "model/diagram.h"
#include "model/id.h"
#include "model/path.h"
#include "model/time.h"

namespace ws {
namespace {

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
    EXPECT_EQ(t->FormatRFC3339(), text);
  }
  auto zero = Time::ParseRFC3339("0001-01-01T00:00:00Z");
  EXPECT_TRUE(zero->IsZero());
  // The same instant in two zones compares equal.
  EXPECT_EQ(*Time::ParseRFC3339("2024-05-01T11:30:12+02:00"),
            *Time::ParseRFC3339("2024-05-01T09:30:12Z"));
}

TEST(Time, RejectsMalformedTexts) {
  for (const char* text :
       {"", "2024-05-01", "2024-05-01T09:30:12", "2024-13-01T00:00:00Z", "2023-02-29T00:00:00Z",
        "2024-05-01T24:00:00Z", "2024-05-01T09:30:12.Z", "2024-05-01 09:30:12Z",
        "2024-05-01T09:30:12+0200", "2024-05-01T09:30:12Zx"}) {
    EXPECT_FALSE(Time::ParseRFC3339(text)) << text;
  }
}

TEST(Path, CleansLexically) {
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
  EXPECT_EQ(d.Devices->size(), 2u);
}

}  // namespace
}  // namespace ws
