#pragma once

// Where port ellipses sit on the border of a box: pure geometry shared by device items and
// stack member bands.

#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ws::canvas {

enum class PortSide { Top, Bottom, Left, Right };

// Sides compare exactly; anything that is not "top", "bottom" or "left" sits on the right.
PortSide portSide(std::string_view side);

struct PortPlacing {
  std::string Side;
  int64_t Order = 0;
};

// How far a port ellipse's top-left corner sits outside the box's top and left edges, and
// inside its bottom and right edges, so that the ellipse straddles the border.
struct PortInset {
  double Outside = 0;
  double Inside = 0;
};

// The top-left corners of the ellipses of ports, in the order given. Each side spreads its ports
// evenly by ascending Order; ports with equal Order keep their given order.
std::vector<QPointF> layoutPorts(const std::vector<PortPlacing>& ports, QRectF box,
                                 PortInset inset);

}  // namespace ws::canvas
