#pragma once

// Where links and their labels go: pure geometry, shared by LinkItem and the scene's
// RefreshLinks, which only feed anchor positions in and apply the answers to their items.

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/diagram.h"

namespace ws::canvas {

// One link's place within its group of parallel links.
struct labelSlot {
  double Percent = 0.5;    // where along the curve the label goes, 0..1
  double CurveOffset = 0;  // sideways shift of the whole curve; also strengthens the bend
  double LabelOffset = 2;  // base distance of the label from the curve
  double Separation = 0;   // extra sideways shift, growing away from the group's middle
  int Index = 0;           // place in the group, from 0
  int Count = 0;           // size of the group
  double NormalSign = 0;   // negative puts the label on the opposite side
  // The link runs against its group's direction: it is routed from its B end to its A end, so
  // that links drawn either way between the same two devices spread as one group.
  bool Reversed = false;
};

// The slot of a link routed on its own, before the scene has grouped it (AddLink).
labelSlot loneLinkSlot();

// Slots for a group of count links, spread around the group's middle; none for count <= 0.
std::vector<labelSlot> computeLabelSlots(int count);

// What one end of a link is attached to, for grouping: its device or its stack, whatever the port;
// empty when the end names neither.
std::string endpointGroupKey(const ws::PortRef& port,
                             const std::optional<ws::StackEndpoint>& stack);

// The key under which links that join the same two devices (or stacks) group together, whatever
// their ports and direction: parallel cables between two switches run between different ports.
std::string connectionKey(const ws::Link& link);

// Label occupancy for one refresh: the 20-unit cells that placed labels cover, named
// "column,row" (floor(x / 20), floor(y / 20)). Cells are held as packed integers, since a
// refresh probes the grid up to fifteen times per label.
inline constexpr double kLayoutCellSize = 20;

class LayoutGrid {
 public:
  bool contains(long long column, long long row) const;
  void insert(long long column, long long row);
  void erase(long long column, long long row);
  void clear();
  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  // The cells as "column,row" texts, sorted byte-wise.
  std::vector<std::string> names() const;

  friend bool operator==(const LayoutGrid& a, const LayoutGrid& b);

 private:
  // Open addressing with linear probing in a power-of-two table: a refresh of a large diagram
  // probes the grid hundreds of thousands of times, and a node per cell would cost each probe
  // a cache miss. A free slot holds the key of column and row -2^31, which no label reaches:
  // cells are clamped to a billion either way.
  static constexpr uint64_t kFree = 0x8000000080000000ULL;
  static uint64_t key(long long column, long long row) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(column)) << 32) |
           static_cast<uint32_t>(row);
  }
  size_t slotOf(uint64_t cell) const;
  void grow();
  std::vector<uint64_t> slots_;
  size_t size_ = 0;
};

// Edges count as inside, so a rectangle touching a cell border claims the next cell too.
bool isOccupied(const QRectF& rect, const LayoutGrid* grid);
void markOccupied(const QRectF& rect, LayoutGrid* grid);
// Frees the cells a label claimed with markOccupied. Claimed cells never overlap, so no other
// label loses its own.
void releaseOccupied(const QRectF& rect, LayoutGrid* grid);

// The centre of a port ellipse whose top-left corner is at the given scene position.
QPointF anchorPoint(QPointF ellipseScenePos);

// The unit normal of the segment p -> q, (0, 0) when p and q coincide.
QPointF sidewaysNormal(QPointF p, QPointF q);

// How far the control points reach out of the anchors.
double curveReach(double curveOffset);

// Moves point by reach in the direction that leaves a device through side.
QPointF controlPoint(QPointF point, std::string_view side, double reach);

// The cubic curve of one link: from Start through Control1 and Control2 to End.
struct LinkCurve {
  QPointF Start;
  QPointF Control1;
  QPointF Control2;
  QPointF End;

  QPainterPath path() const;
  // The point at parameter t (0..1). For this one-segment path it is what
  // QPainterPath::pointAtPercent answers, without measuring the curve's length twice per call.
  QPointF pointAt(double t) const;
};

// False when any point of the curve, or the distance between its ends, is not a finite number:
// anchors far beyond any screen (a damaged or hand-made file) overflow on the way.
bool isFinite(const LinkCurve& curve);

// The curve between anchors p (on sideA) and q (on sideB), pushed sideways by the slot.
LinkCurve routeCurve(QPointF p, std::string_view sideA, QPointF q, std::string_view sideB,
                     const labelSlot& slot);

// The drawn link: the curve, joined by a straight lead to each anchor that it was pushed away
// from, so that a link always touches both of its ports.
QPainterPath linkPath(QPointF from, const LinkCurve& curve, QPointF to);

// Where along the curve the label starts looking for room (t0).
double labelPercent(const labelSlot& slot);

// Shifts of t0 tried in turn, nearest first.
inline constexpr std::array<double, 15> kLabelShifts = {0,     +0.02, -0.02, +0.04, -0.04,
                                                        +0.06, -0.06, +0.08, -0.08, +0.10,
                                                        -0.10, +0.12, -0.12, +0.14, -0.14};

// The unit direction from the curve to its label for a chord start -> end; never downwards.
QPointF labelNormal(QPointF start, QPointF end);

// The label's distance from the curve at the first candidate.
double labelBaseDistance(const labelSlot& slot);

// +1 or -1: which side of the curve the slot's label goes to.
double labelSideFactor(const labelSlot& slot);

// The top-left corner of a label of the given size at candidate k (0..14).
QPointF labelCandidate(const LinkCurve& curve, const labelSlot& slot, QSizeF labelSize, int k);

struct LabelPlacement {
  QPointF TopLeft;
  int Candidate = 0;     // which of kLabelShifts was taken
  bool Claimed = false;  // false when every candidate overlapped and no cells were marked
};

// Takes the first candidate whose cells are free and marks them in grid.
LabelPlacement placeLabel(const LinkCurve& curve, const labelSlot& slot, QSizeF labelSize,
                          LayoutGrid* grid);

}  // namespace ws::canvas
