#include "canvas/port_layout.h"

#include <algorithm>
#include <array>

namespace ws::canvas {

PortSide portSide(std::string_view side) {
  if (side == "top") return PortSide::Top;
  if (side == "bottom") return PortSide::Bottom;
  if (side == "left") return PortSide::Left;
  return PortSide::Right;
}

QSizeF sizeForPorts(const std::vector<PortPlacing>& ports, QSizeF size, double pitch) {
  std::array<size_t, 4> counts{};
  for (const PortPlacing& port : ports) ++counts[static_cast<size_t>(portSide(port.Side))];
  // A side of n ports spreads them length / (n + 1) apart.
  const auto needed = [&](PortSide a, PortSide b) {
    const size_t n = std::max(counts[static_cast<size_t>(a)], counts[static_cast<size_t>(b)]);
    return pitch * static_cast<double>(n + 1);
  };
  return {std::max(size.width(), needed(PortSide::Top, PortSide::Bottom)),
          std::max(size.height(), needed(PortSide::Left, PortSide::Right))};
}

std::vector<QPointF> layoutPorts(const std::vector<PortPlacing>& ports, QRectF box,
                                 PortInset inset) {
  std::array<std::vector<size_t>, 4> groups;
  for (size_t i = 0; i < ports.size(); ++i)
    groups[static_cast<size_t>(portSide(ports[i].Side))].push_back(i);

  std::vector<QPointF> places(ports.size());
  for (size_t side = 0; side < groups.size(); ++side) {
    std::vector<size_t>& group = groups[side];
    std::stable_sort(group.begin(), group.end(),
                     [&](size_t a, size_t b) { return ports[a].Order < ports[b].Order; });
    const double n = static_cast<double>(group.size());
    for (size_t place = 0; place < group.size(); ++place) {
      const double k = static_cast<double>(place) + 1;
      const double alongX = box.left() + box.width() * k / (n + 1);
      const double alongY = box.top() + box.height() * k / (n + 1);
      QPointF& at = places[group[place]];
      switch (static_cast<PortSide>(side)) {
        case PortSide::Top:
          at = {alongX, box.top() - inset.Outside};
          break;
        case PortSide::Bottom:
          at = {alongX, box.bottom() - inset.Inside};
          break;
        case PortSide::Left:
          at = {box.left() - inset.Outside, alongY};
          break;
        case PortSide::Right:
          at = {box.right() - inset.Inside, alongY};
          break;
      }
    }
  }
  return places;
}

}  // namespace ws::canvas
