#include "canvas/link_routing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace ws::canvas {
namespace {

constexpr double kTolerance = 1e-9;

// Text and a number, joined by appending: GCC 12 misreports "text" + std::to_string(n).
template <class Number>
std::string Join(std::string text, Number n) {
  text += std::to_string(n);
  return text;
}

void ExpectPoint(QPointF actual, QPointF expected, const std::string& what) {
  EXPECT_NEAR(actual.x(), expected.x(), kTolerance) << what << " x";
  EXPECT_NEAR(actual.y(), expected.y(), kTolerance) << what << " y";
}

// The cubic Bezier point at parameter t, written out independently of the toolkit.
QPointF CubicAt(const LinkCurve& c, double t) {
  const double u = 1 - t;
  return c.Start * (u * u * u) + c.Control1 * (3 * u * u * t) + c.Control2 * (3 * u * t * t) +
         c.End * (t * t * t);
}

// A grid holding the cells named "column,row".
LayoutGrid Grid(const std::vector<std::pair<long long, long long>>& cells) {
  LayoutGrid grid;
  for (const auto& [column, row] : cells) grid.insert(column, row);
  return grid;
}

// A right-hand port at (100, 50) linked to a left-hand port at (300, 50).
const QPointF kLeftAnchor(100, 50);
const QPointF kRightAnchor(300, 50);
const QSizeF kLabel(36, 14);
const QPointF kHalfLabel(18, 7);

TEST(ComputeLabelSlots, SpreadsEachGroupSizeAroundItsMiddle) {
  struct Expected {
    double percent, curveOffset, separation, normalSign;
  };
  struct Case {
    int count;
    std::vector<Expected> expected;
  };
  const Case cases[] = {
      {-1, {}},
      {0, {}},
      {1, {{0.5, 0, 0, +1}}},
      {2, {{0.2, -38, 5, -1}, {0.8, +38, 5, -1}}},
      {3, {{0.2, -84, 10, -1}, {0.5, 0, 0, -1}, {0.8, +84, 10, +1}}},
      {4, {{0.2, -138, 15, -1}, {0.4, -46, 5, +1}, {0.6, +46, 5, +1}, {0.8, +138, 15, -1}}},
  };
  for (const Case& c : cases) {
    const std::vector<labelSlot> groupSlots = computeLabelSlots(c.count);
    ASSERT_EQ(groupSlots.size(), c.expected.size()) << "count " << c.count;
    for (size_t i = 0; i < groupSlots.size(); ++i) {
      const std::string where = Join(Join("count ", c.count) + " slot ", i);
      EXPECT_NEAR(groupSlots[i].Percent, c.expected[i].percent, kTolerance) << where;
      EXPECT_DOUBLE_EQ(groupSlots[i].CurveOffset, c.expected[i].curveOffset) << where;
      EXPECT_DOUBLE_EQ(groupSlots[i].Separation, c.expected[i].separation) << where;
      EXPECT_EQ(groupSlots[i].NormalSign, c.expected[i].normalSign) << where;
      EXPECT_EQ(groupSlots[i].LabelOffset, 2) << where;
      EXPECT_EQ(groupSlots[i].Index, static_cast<int>(i)) << where;
      EXPECT_EQ(groupSlots[i].Count, c.count) << where;
    }
  }
}

TEST(LoneLinkSlot, IsCentredUnshiftedAndBelongsToNoGroup) {
  const labelSlot lone = loneLinkSlot();
  EXPECT_EQ(lone.Percent, 0.5);
  EXPECT_EQ(lone.CurveOffset, 0);
  EXPECT_EQ(lone.LabelOffset, 2);
  EXPECT_EQ(lone.Separation, 0);
  EXPECT_EQ(lone.Index, 0);
  EXPECT_EQ(lone.Count, 0);
  EXPECT_EQ(lone.NormalSign, 0);
}

ws::Link DeviceLink(std::string id, ws::PortRef a, ws::PortRef b) {
  ws::Link link;
  link.ID = std::move(id);
  link.PortA = std::move(a);
  link.PortB = std::move(b);
  return link;
}

TEST(ConnectionKey, BuildsOneKeyPerPairOfDevicesOrStacks) {
  ws::Link stackMemberPort = DeviceLink("l4", {}, {"d1", "p1"});
  stackMemberPort.StackA = ws::StackEndpoint{"s1", "m1", "sp1", false};
  ws::Link stackMember = DeviceLink("l5", {}, {"d1", "p7"});
  stackMember.StackA = ws::StackEndpoint{"s1", "m2", "", false};
  ws::Link stackAbstract = DeviceLink("l6", {"ignored", "ignored"}, {});
  stackAbstract.StackA = ws::StackEndpoint{"s1", "m1", "sp1", true};
  stackAbstract.StackB = ws::StackEndpoint{"s2", "m2", "", false};

  struct Case {
    const char* name;
    ws::Link link;
    const char* key;
  };
  const Case cases[] = {
      {"device ports", DeviceLink("l1", {"d1", "p1"}, {"d2", "p2"}), "device:d1|device:d2"},
      {"reversed device ports", DeviceLink("l2", {"d2", "p2"}, {"d1", "p1"}),
       "device:d1|device:d2"},
      {"other ports of the same devices", DeviceLink("l2b", {"d1", "p5"}, {"d2", "p6"}),
       "device:d1|device:d2"},
      {"device without port id", DeviceLink("l3", {"d1", ""}, {"d2", "p2"}), "device:d1|device:d2"},
      {"stack member port", stackMemberPort, "device:d1|stack:s1"},
      {"another member of the stack", stackMember, "device:d1|stack:s1"},
      {"abstract stack beats its ids", stackAbstract, "stack:s1|stack:s2"},
      {"port id only", DeviceLink("l7", {"", "p9"}, {"d1", "p1"}), "device:d1|port:p9"},
      {"no ids at all", DeviceLink("l8", {}, {}), "link:l8:a|link:l8:b"},
      {"one side without ids", DeviceLink("l9", {"d1", "p1"}, {}), "device:d1|link:l9:b"},
      {"byte order, upper case first", DeviceLink("l10", {"a", "1"}, {"B", "1"}),
       "device:B|device:a"},
      {"byte order, UTF-8 after ASCII", DeviceLink("l11", {"\xc3\xa9", "1"}, {"z", "1"}),
       "device:z|device:\xc3\xa9"},
  };
  for (const Case& c : cases) EXPECT_EQ(connectionKey(c.link), c.key) << c.name;
}

TEST(ControlPoint, LeavesThroughTheSideAndTreatsEveryOtherSideAsRight) {
  struct Case {
    const char* side;
    QPointF expected;
  };
  const Case cases[] = {
      {"top", {10, -30}}, {"bottom", {10, 60}}, {"left", {-35, 15}}, {"right", {55, 15}},
      {"Top", {55, 15}},  {"", {55, 15}},       {" left", {55, 15}},
  };
  for (const Case& c : cases)
    ExpectPoint(controlPoint({10, 15}, c.side, 45), c.expected, std::string("side ") + c.side);
}

TEST(Occupancy, CoversEveryCellUnderTheRectangleEdgesIncluded) {
  struct Case {
    QRectF rect;
    std::vector<std::pair<long long, long long>> cells;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {{5, 5, 10, 10}, {{0, 0}}, {"0,0"}},
      {{0, 0, 20, 20}, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, {"0,0", "0,1", "1,0", "1,1"}},
      {{-25, -5, 10, 10},
       {{-1, -1}, {-1, 0}, {-2, -1}, {-2, 0}},
       {"-1,-1", "-1,0", "-2,-1", "-2,0"}},
      {{30, 41, 45, 1}, {{1, 2}, {2, 2}, {3, 2}}, {"1,2", "2,2", "3,2"}},
  };
  for (const Case& c : cases) {
    LayoutGrid grid;
    markOccupied(c.rect, &grid);
    EXPECT_EQ(grid.names(), c.names);
    EXPECT_EQ(grid, Grid(c.cells));
    for (const auto& cell : c.cells) {
      const LayoutGrid single = Grid({cell});
      EXPECT_TRUE(isOccupied(c.rect, &single)) << cell.first << "," << cell.second;
    }
  }
}

TEST(Occupancy, FreeBesideTheRectangleAndWithoutAGrid) {
  const LayoutGrid grid = Grid({{2, 0}, {0, 2}, {-1, 0}, {0, -1}});
  EXPECT_FALSE(isOccupied({0, 0, 39.9, 39.9}, &grid));
  EXPECT_TRUE(isOccupied({0, 0, 40, 10}, &grid));
  EXPECT_FALSE(isOccupied({0, 0, 10, 10}, nullptr));
  markOccupied({0, 0, 10, 10}, nullptr);  // must not crash
}

// Cells come and go while a device is dragged; the grid must hold exactly what a set would.
TEST(Occupancy, TheGridAgreesWithASetThroughInsertsAndErasures) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> coordinate(-40, 40);
  std::uniform_int_distribution<int> action(0, 2);
  LayoutGrid grid;
  std::set<std::pair<long long, long long>> expected;
  for (int step = 0; step < 20000; ++step) {
    const long long column = coordinate(random), row = coordinate(random);
    if (action(random) == 0) {
      grid.erase(column, row);
      expected.erase({column, row});
    } else {
      grid.insert(column, row);
      expected.insert({column, row});
    }
    if (step % 1000 == 0) grid.erase(-1, -1);  // the cell whose key is all ones
    if (step % 1000 == 0) expected.erase({-1, -1});
  }
  ASSERT_EQ(grid.size(), expected.size());
  for (long long column = -41; column <= 41; ++column)
    for (long long row = -41; row <= 41; ++row)
      ASSERT_EQ(grid.contains(column, row), expected.contains({column, row}))
          << column << "," << row;
  LayoutGrid same;
  for (const auto& [column, row] : expected) same.insert(column, row);
  EXPECT_EQ(grid, same);
  same.insert(1000, 1000);
  EXPECT_FALSE(grid == same);
  grid.clear();
  EXPECT_TRUE(grid.empty());
  EXPECT_FALSE(grid.contains(0, 0));
}

TEST(RouteGeometry, AnchorIsTheEllipseCentreAndNormalIsUnitOrZero) {
  ExpectPoint(anchorPoint({138, 31}), {142, 35}, "anchor");
  ExpectPoint(sidewaysNormal({0, 0}, {3, 4}), {-0.8, 0.6}, "normal");
  ExpectPoint(sidewaysNormal({7, 7}, {7, 7}), {0, 0}, "zero-length normal");
  EXPECT_EQ(curveReach(0), 60);
  EXPECT_EQ(curveReach(-38), 98);
}

TEST(LinkCurve, PointAtIsWhereTheToolkitPutsThatPercentOfTheCurve) {
  const LinkCurve curves[] = {
      {{100, 50}, {160, 50}, {240, 50}, {300, 50}},
      {{0, 0}, {0, -98}, {-120, 300}, {40, 250}},
      {{5, 5}, {5, 5}, {5, 5}, {5, 5}},
  };
  for (const LinkCurve& curve : curves) {
    const QPainterPath path = curve.path();
    for (double t : {0.0, 0.2, 0.36, 0.5, 0.77, 0.8, 1.0})
      ExpectPoint(curve.pointAt(t), path.pointAtPercent(t), Join("t ", t));
  }
}

TEST(LabelNormal, NeverPointsDownAndGoesStraightUpBesideVerticalLinks) {
  const double s = 1 / std::sqrt(2.0);
  struct Case {
    const char* name;
    QPointF start, end, normal;
  };
  const Case cases[] = {
      {"left to right", {0, 0}, {200, 0}, {0, -1}},
      {"right to left", {200, 0}, {0, 0}, {0, -1}},
      {"down-right", {0, 0}, {100, 100}, {s, -s}},
      {"down-left", {0, 0}, {-100, 100}, {-s, -s}},
      {"up-right", {0, 0}, {100, -100}, {-s, -s}},
      {"downwards", {0, 0}, {0, 200}, {0, -1}},
      {"upwards", {0, 200}, {0, 0}, {0, -1}},
      {"nearly vertical", {0, 0}, {30, 200}, {0, -1}},
      {"steep but not vertical", {0, 0}, {60, 200}, QPointF(200, -60) / std::hypot(60, 200)},
      {"zero length", {5, 5}, {5, 5}, {0, -1}},
  };
  for (const Case& c : cases) ExpectPoint(labelNormal(c.start, c.end), c.normal, c.name);
}

TEST(LabelSlotMetrics, StartPercentAndBaseDistanceFallBackAndFollowTheGroup) {
  struct Case {
    const char* name;
    labelSlot slot;
    double percent, distance;
  };
  const Case cases[] = {
      {"lone", loneLinkSlot(), 0.5, 2},
      {"percent below 0", {.Percent = -0.1, .LabelOffset = 3}, 0.5, 3},
      {"percent above 1", {.Percent = 1.5, .LabelOffset = 3}, 0.5, 3},
      {"zero label offset", {.Percent = 0.3, .LabelOffset = 0}, 0.3, 2},
      {"negative label offset", {.Percent = 0.3, .LabelOffset = -5}, 0.3, 2},
      {"small bend", {.Percent = 0.3, .CurveOffset = -9, .LabelOffset = 2}, 0.2, 2 + 1.08},
      {"bend capped at 6", {.Percent = 0.3, .CurveOffset = 90, .LabelOffset = 2}, 1.3, 8},
      {"group of one ignores its place",
       {.Percent = 0.5, .LabelOffset = 2, .Index = 3, .Count = 1},
       0.5,
       2},
      {"last of five",
       {.Percent = 0.5, .LabelOffset = 2, .Index = 4, .Count = 5},
       0.5 + 0.12,
       2 + 6},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(labelPercent(c.slot), c.percent, kTolerance) << c.name;
    EXPECT_NEAR(labelBaseDistance(c.slot), c.distance, kTolerance) << c.name;
  }
}

TEST(LabelCandidate, WalksOutwardsAlternatelyAndStandsFurtherOffEachTime) {
  const LinkCurve curve = routeCurve(kLeftAnchor, "right", kRightAnchor, "left", loneLinkSlot());
  const double shifts[15] = {0,     +0.02, -0.02, +0.04, -0.04, +0.06, -0.06, +0.08,
                             -0.08, +0.10, -0.10, +0.12, -0.12, +0.14, -0.14};
  for (int k = 0; k < 15; ++k) {
    const QPointF centre = CubicAt(curve, 0.5 + shifts[k]) + QPointF(0, -(2 + 4.0 * k));
    ExpectPoint(labelCandidate(curve, loneLinkSlot(), kLabel, k), centre - kHalfLabel,
                Join("candidate ", k));
  }
}

TEST(Routing, LoneRightToLeftLinkBendsSixtyOutAndLabelsTwoAboveTheMiddle) {
  const LinkCurve curve = routeCurve(kLeftAnchor, "right", kRightAnchor, "left", loneLinkSlot());
  ExpectPoint(curve.Start, {100, 50}, "start");
  ExpectPoint(curve.Control1, {160, 50}, "control 1");
  ExpectPoint(curve.Control2, {240, 50}, "control 2");
  ExpectPoint(curve.End, {300, 50}, "end");
  const QPainterPath path = curve.path();
  ASSERT_EQ(path.elementCount(), 4);
  EXPECT_EQ(path.elementAt(1).type, QPainterPath::CurveToElement);

  LayoutGrid grid;
  const LabelPlacement label = placeLabel(curve, loneLinkSlot(), kLabel, &grid);
  EXPECT_EQ(label.Candidate, 0);
  EXPECT_TRUE(label.Claimed);
  ExpectPoint(label.TopLeft + kHalfLabel, {200, 48}, "label centre");
  EXPECT_EQ(grid.names(), (std::vector<std::string>{"10,2", "9,2"}));
}

TEST(Routing, TwoLinkGroupPushesCurvesApartAndHangsBothLabelsBelow) {
  const std::vector<labelSlot> groupSlots = computeLabelSlots(2);
  ASSERT_EQ(groupSlots.size(), 2u);
  const double t0 = 0.2 - 38.0 / 90 - 0.03;
  const double t1 = 0.8 + 38.0 / 90 + 0.03;
  EXPECT_NEAR(labelPercent(groupSlots[0]), t0, kTolerance);
  EXPECT_NEAR(labelPercent(groupSlots[1]), t1, kTolerance);
  // 2 + 0.12 * 38 for the bend, 3 * 0.5 for the place in the group.
  EXPECT_NEAR(labelBaseDistance(groupSlots[0]), 8.06, kTolerance);
  EXPECT_NEAR(labelBaseDistance(groupSlots[1]), 8.06, kTolerance);

  struct Case {
    double push;       // along the normal (0, 1) of the left-to-right link
    double reach;      // 60 + 38
    double curveX;     // the cubic at the clamped percent, 0.2 and 0.8
    double overshoot;  // (0.2 - t0) * 30 and (t1 - 0.8) * 30, along the chord (1, 0)
  };
  const Case cases[] = {{-33, 98, 149.024, (0.2 - t0) * 30}, {+43, 98, 250.976, (t1 - 0.8) * 30}};
  LayoutGrid grid;
  for (size_t i = 0; i < 2; ++i) {
    const Case& c = cases[i];
    const std::string where = Join("slot ", i);
    const LinkCurve curve = routeCurve(kLeftAnchor, "right", kRightAnchor, "left", groupSlots[i]);
    ExpectPoint(curve.Start, {100, 50 + c.push}, where + " start");
    ExpectPoint(curve.End, {300, 50 + c.push}, where + " end");
    ExpectPoint(curve.Control1, {100 + c.reach, 50 + c.push}, where + " control 1");
    ExpectPoint(curve.Control2, {300 - c.reach, 50 + c.push}, where + " control 2");

    const LabelPlacement label = placeLabel(curve, groupSlots[i], kLabel, &grid);
    EXPECT_EQ(label.Candidate, 0) << where;
    ExpectPoint(label.TopLeft + kHalfLabel, {c.curveX + c.overshoot, 50 + c.push + 8.06},
                where + " label centre");
  }
}

TEST(Routing, VerticalLinkPutsItsLabelStraightAboveTheCurvePoint) {
  const LinkCurve curve = routeCurve({100, 50}, "bottom", {100, 250}, "top", loneLinkSlot());
  ExpectPoint(curve.Control1, {100, 110}, "control 1");
  ExpectPoint(curve.Control2, {100, 190}, "control 2");
  const LabelPlacement label = placeLabel(curve, loneLinkSlot(), kLabel, nullptr);
  EXPECT_EQ(label.Candidate, 0);
  ExpectPoint(label.TopLeft + kHalfLabel, {100, 148}, "label centre");
}

TEST(PlaceLabel, TakesTheFirstCandidateClearOfClaimedCellsAndClaimsIt) {
  const LinkCurve curve = routeCurve(kLeftAnchor, "right", kRightAnchor, "left", loneLinkSlot());
  // Row 2 (y 40..60) is taken. A 15-high label reaches below y = 40 for candidates 0 to 3;
  // candidate 4 (shift -0.04, distance 18) spans y 24.5..39.5.
  LayoutGrid grid;
  markOccupied({-200, 40, 800, 10}, &grid);
  const size_t before = grid.size();
  const LabelPlacement label = placeLabel(curve, loneLinkSlot(), {40, 15}, &grid);
  EXPECT_EQ(label.Candidate, 4);
  EXPECT_TRUE(label.Claimed);
  const QPointF centre = CubicAt(curve, 0.46);
  ExpectPoint(label.TopLeft, {centre.x() - 20, 24.5}, "label");
  EXPECT_EQ(grid.size(), before + 3);
  for (long long column : {8, 9, 10}) EXPECT_TRUE(grid.contains(column, 1)) << column;
}

TEST(PlaceLabel, OverlapsAtTheLastCandidateWhenEveryPlaceIsTaken) {
  const LinkCurve curve = routeCurve(kLeftAnchor, "right", kRightAnchor, "left", loneLinkSlot());
  // One cell under each candidate's top-left corner is enough to turn it away; the rest of
  // the last candidate's cells stay free and must stay so.
  LayoutGrid grid;
  for (int k = 0; k < 15; ++k)
    markOccupied({labelCandidate(curve, loneLinkSlot(), kLabel, k), QSizeF(0, 0)}, &grid);
  const LayoutGrid before = grid;
  const LabelPlacement label = placeLabel(curve, loneLinkSlot(), kLabel, &grid);
  EXPECT_EQ(label.Candidate, 14);
  EXPECT_FALSE(label.Claimed);
  // Shift -0.14 and distance 2 + 4 * 14.
  ExpectPoint(label.TopLeft + kHalfLabel, {170.70976, 50 - 58}, "label centre");
  EXPECT_EQ(grid, before);
}

}  // namespace
}  // namespace ws::canvas
