#include "canvas/link_routing.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace ws::canvas {

namespace {

// Signed distance of a slot from the middle of its group; 0 for the middle one.
double groupDistance(int index, int count) { return index - (count - 1) / 2.0; }

double length(QPointF v) { return std::hypot(v.x(), v.y()); }

struct CellSpan {
  long long firstColumn, lastColumn, firstRow, lastRow;
};

CellSpan coveredCells(const QRectF& rect) {
  // Clamped so that no coordinate, however wild, overflows the cast.
  const auto cell = [](double v) {
    const double c = std::floor(v / kLayoutCellSize);
    return static_cast<long long>(std::abs(c) < 1e9 ? c : (c > 0 ? 1e9 : -1e9));
  };
  return {cell(rect.left()), cell(rect.right()), cell(rect.top()), cell(rect.bottom())};
}

// Labels whose percent falls outside 0.2..0.8 would all pile up at the clamp; sliding them on
// along the chord by how far they overshot keeps them apart. Both overshoots deliberately
// slide towards the end of the link, not away from the nearer clamp.
QPointF overshootAlongChord(const LinkCurve& curve, double t) {
  double overshoot = 0;
  if (t < 0.2) overshoot = (0.2 - t) * 30;
  if (t > 0.8) overshoot = (t - 0.8) * 30;
  const QPointF chord = curve.End - curve.Start;
  const double m = length(chord);
  if (overshoot == 0 || !(m > 0) || !std::isfinite(m)) return {};
  return chord / m * overshoot;
}

QPointF candidateOn(const LinkCurve& curve, const labelSlot& slot, QSizeF labelSize, int k) {
  const double t = labelPercent(slot) + kLabelShifts[k];
  const QPointF onCurve = curve.pointAt(std::clamp(t, 0.2, 0.8)) + overshootAlongChord(curve, t);
  // Later candidates also stand further off, so they can clear a neighbour's label.
  const double distance = labelBaseDistance(slot) + 4.0 * k;
  const QPointF halfSize(labelSize.width() / 2, labelSize.height() / 2);
  return onCurve - halfSize +
         labelNormal(curve.Start, curve.End) * distance * labelSideFactor(slot);
}

}  // namespace

labelSlot loneLinkSlot() {
  return {.Percent = 0.5,
          .CurveOffset = 0,
          .LabelOffset = 2,
          .Separation = 0,
          .Index = 0,
          .Count = 0,
          .NormalSign = 0,
          .Reversed = false};
}

std::vector<labelSlot> computeLabelSlots(int count) {
  std::vector<labelSlot> groupSlots;
  for (int i = 0; i < count; ++i) {
    const double x = groupDistance(i, count);
    const double sign = x < 0 ? -1 : 1;
    // Neighbours in a group put their labels on opposite sides of their curves, so that
    // adjacent labels do not meet in the narrow gap between two curves.
    const bool flip = count >= 2 && i % 2 == 1;
    groupSlots.push_back({.Percent = count < 2 ? 0.5 : 0.2 + 0.6 * i / (count - 1),
                          .CurveOffset = (8.0 * count + 60) * x,
                          .LabelOffset = 2,
                          .Separation = 10 * std::abs(x),
                          .Index = i,
                          .Count = count,
                          .NormalSign = flip ? -sign : sign});
  }
  return groupSlots;
}

std::string endpointGroupKey(const ws::PortRef& port,
                             const std::optional<ws::StackEndpoint>& stack) {
  if (stack) return "stack:" + stack->StackID;
  if (!port.DeviceID.empty()) return "device:" + port.DeviceID;
  if (!port.PortID.empty()) return "port:" + port.PortID;
  return {};
}

std::string connectionKey(const ws::Link& link) {
  std::string a = endpointGroupKey(link.PortA, link.StackA);
  std::string b = endpointGroupKey(link.PortB, link.StackB);
  // A link without anchor ids must not fall into one big group with every other such link.
  if (a.empty()) a = "link:" + link.ID + ":a";
  if (b.empty()) b = "link:" + link.ID + ":b";
  if (b < a) std::swap(a, b);
  return a + "|" + b;
}

bool isOccupied(const QRectF& rect, const LayoutGrid* grid) {
  if (!grid) return false;
  const CellSpan span = coveredCells(rect);
  for (long long row = span.firstRow; row <= span.lastRow; ++row)
    for (long long column = span.firstColumn; column <= span.lastColumn; ++column)
      if (grid->contains(column, row)) return true;
  return false;
}

void markOccupied(const QRectF& rect, LayoutGrid* grid) {
  if (!grid) return;
  const CellSpan span = coveredCells(rect);
  for (long long row = span.firstRow; row <= span.lastRow; ++row)
    for (long long column = span.firstColumn; column <= span.lastColumn; ++column)
      grid->insert(column, row);
}

void releaseOccupied(const QRectF& rect, LayoutGrid* grid) {
  if (!grid) return;
  const CellSpan span = coveredCells(rect);
  for (long long row = span.firstRow; row <= span.lastRow; ++row)
    for (long long column = span.firstColumn; column <= span.lastColumn; ++column)
      grid->erase(column, row);
}

bool isFinite(const LinkCurve& curve) {
  for (const QPointF p : {curve.Start, curve.Control1, curve.Control2, curve.End})
    if (!std::isfinite(p.x()) || !std::isfinite(p.y())) return false;
  return std::isfinite(length(curve.End - curve.Start));
}

QPointF anchorPoint(QPointF ellipseScenePos) { return ellipseScenePos + QPointF(4, 4); }

QPointF sidewaysNormal(QPointF p, QPointF q) {
  const QPointF d = q - p;
  const double l = length(d);
  if (!(l > 0) || !std::isfinite(l)) return {0, 0};
  return {-d.y() / l, d.x() / l};
}

double curveReach(double curveOffset) {
  // Curves pushed further out bend harder, so parallel links do not cross near the anchors.
  return curveOffset != 0 ? 60 + std::abs(curveOffset) : 60;
}

QPointF controlPoint(QPointF point, std::string_view side, double reach) {
  if (side == "top") return {point.x(), point.y() - reach};
  if (side == "bottom") return {point.x(), point.y() + reach};
  if (side == "left") return {point.x() - reach, point.y()};
  return {point.x() + reach, point.y()};
}

namespace {

size_t mixCell(uint64_t cell) {
  // Neighbouring cells differ in their low bits only; spread them over the table.
  cell ^= cell >> 33;
  cell *= 0xff51afd7ed558ccdULL;
  cell ^= cell >> 33;
  return static_cast<size_t>(cell);
}

}  // namespace

size_t LayoutGrid::slotOf(uint64_t cell) const {
  const size_t mask = slots_.size() - 1;
  size_t at = mixCell(cell) & mask;
  while (slots_[at] != kFree && slots_[at] != cell) at = (at + 1) & mask;
  return at;
}

bool LayoutGrid::contains(long long column, long long row) const {
  if (size_ == 0) return false;
  return slots_[slotOf(key(column, row))] != kFree;
}

void LayoutGrid::insert(long long column, long long row) {
  if ((size_ + 1) * 2 > slots_.size()) grow();
  const uint64_t cell = key(column, row);
  const size_t at = slotOf(cell);
  if (slots_[at] == cell) return;
  slots_[at] = cell;
  ++size_;
}

void LayoutGrid::erase(long long column, long long row) {
  if (size_ == 0) return;
  const size_t mask = slots_.size() - 1;
  size_t hole = slotOf(key(column, row));
  if (slots_[hole] == kFree) return;
  slots_[hole] = kFree;
  --size_;
  // Moves later members of the probe run back into the hole, so that every lookup still finds
  // its cell before the first free slot.
  for (size_t at = (hole + 1) & mask; slots_[at] != kFree; at = (at + 1) & mask) {
    const size_t home = mixCell(slots_[at]) & mask;
    const bool reachable = hole <= at ? (home <= hole || home > at) : (home <= hole && home > at);
    if (!reachable) continue;
    slots_[hole] = slots_[at];
    slots_[at] = kFree;
    hole = at;
  }
}

void LayoutGrid::clear() {
  std::fill(slots_.begin(), slots_.end(), kFree);
  size_ = 0;
}

void LayoutGrid::grow() {
  std::vector<uint64_t> old(std::max<size_t>(64, slots_.size() * 2), kFree);
  old.swap(slots_);
  size_ = 0;
  for (const uint64_t cell : old) {
    if (cell == kFree) continue;
    slots_[slotOf(cell)] = cell;
    ++size_;
  }
}

bool operator==(const LayoutGrid& a, const LayoutGrid& b) {
  if (a.size_ != b.size_) return false;
  for (const uint64_t cell : a.slots_)
    if (cell != LayoutGrid::kFree && b.slots_[b.slotOf(cell)] != cell) return false;
  return true;
}

std::vector<std::string> LayoutGrid::names() const {
  std::vector<std::string> out;
  out.reserve(size_);
  for (const uint64_t cell : slots_) {
    if (cell == kFree) continue;
    const auto column = static_cast<int32_t>(static_cast<uint32_t>(cell >> 32));
    const auto row = static_cast<int32_t>(static_cast<uint32_t>(cell));
    out.push_back(std::to_string(column) + "," + std::to_string(row));
  }
  std::sort(out.begin(), out.end());
  return out;
}

QPointF LinkCurve::pointAt(double t) const {
  // De Casteljau, the toolkit's own evaluation of a cubic.
  const double u = 1 - t;
  const auto mix = [&](QPointF a, QPointF b) { return a * u + b * t; };
  const QPointF a = mix(Start, Control1);
  const QPointF b = mix(Control1, Control2);
  const QPointF c = mix(Control2, End);
  return mix(mix(a, b), mix(b, c));
}

QPainterPath LinkCurve::path() const {
  QPainterPath path(Start);
  path.cubicTo(Control1, Control2, End);
  return path;
}

LinkCurve routeCurve(QPointF p, std::string_view sideA, QPointF q, std::string_view sideB,
                     const labelSlot& slot) {
  const QPointF push = sidewaysNormal(p, q) * (slot.CurveOffset + slot.Separation);
  const QPointF start = p + push;
  const QPointF end = q + push;
  const double reach = curveReach(slot.CurveOffset);
  return {start, controlPoint(start, sideA, reach), controlPoint(end, sideB, reach), end};
}

QPainterPath linkPath(QPointF from, const LinkCurve& curve, QPointF to) {
  QPainterPath path(from);
  if (curve.Start != from) path.lineTo(curve.Start);
  path.cubicTo(curve.Control1, curve.Control2, curve.End);
  if (curve.End != to) path.lineTo(to);
  return path;
}

double labelPercent(const labelSlot& slot) {
  double t = slot.Percent;
  if (t < 0 || t > 1) t = 0.5;
  // Follow the curve's sideways push so a shifted curve's label still sits beside it.
  if (slot.CurveOffset != 0) t += slot.CurveOffset / 90;
  if (slot.Count > 1) t += 0.06 * groupDistance(slot.Index, slot.Count);
  return t;
}

QPointF labelNormal(QPointF start, QPointF end) {
  const QPointF up(0, -1);
  const QPointF chord = end - start;
  const double m = length(chord);
  if (!(m > 0) || !std::isfinite(m)) return up;
  QPointF normal(-chord.y() / m, chord.x() / m);
  // Which way the link was drawn must not decide whether its label hangs below it.
  if (chord.x() / m > 0) normal = -normal;
  // Beside a nearly vertical link a label would cover it; above the point it reads better.
  if (std::abs(normal.y()) < 0.2 && std::abs(normal.x()) > 0.4) return up;
  return normal;
}

double labelBaseDistance(const labelSlot& slot) {
  double distance = (slot.LabelOffset > 0 ? slot.LabelOffset : 2) +
                    std::min(6.0, 0.12 * std::abs(slot.CurveOffset));
  if (slot.Count > 1) distance += 3 * std::abs(groupDistance(slot.Index, slot.Count));
  return distance;
}

double labelSideFactor(const labelSlot& slot) { return slot.NormalSign < 0 ? -1 : 1; }

QPointF labelCandidate(const LinkCurve& curve, const labelSlot& slot, QSizeF labelSize, int k) {
  return candidateOn(curve, slot, labelSize, k);
}

LabelPlacement placeLabel(const LinkCurve& curve, const labelSlot& slot, QSizeF labelSize,
                          LayoutGrid* grid) {
  LabelPlacement placement;
  for (int k = 0; k < static_cast<int>(kLabelShifts.size()); ++k) {
    placement = {candidateOn(curve, slot, labelSize, k), k, false};
    const QRectF rect(placement.TopLeft, labelSize);
    if (!isOccupied(rect, grid)) {
      markOccupied(rect, grid);
      placement.Claimed = true;
      return placement;
    }
  }
  // A crowded spot still gets its label, overlapping, rather than losing it.
  return placement;
}

}  // namespace ws::canvas
