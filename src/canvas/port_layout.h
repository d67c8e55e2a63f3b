#pragma once

// Where port ellipses sit on the border of a box: pure geometry shared by device items and
// stack member bands.

#include <QPointF>
#include <QRectF>
#include <QSizeF>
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

// The size of a box that gives every side room for its ports: at least `size`, and long enough
// along each side that neighbouring ports on it are at least `pitch` apart. A box whose ports
// already fit keeps its size exactly.
QSizeF sizeForPorts(const std::vector<PortPlacing>& ports, QSizeF size, double pitch);

// The top-left corners of the ellipses of ports, in the order given. Each side spreads its ports
// evenly by ascending Order; ports with equal Order keep their given order.
std::vector<QPointF> layoutPorts(const std::vector<PortPlacing>& ports, QRectF box,
                                 PortInset inset);

}  // namespace ws::canvas
