#pragma once

// Small text rules shared by the canvas: kinds compare trimmed and without case, colours are
// read from "#rrggbb" texts.

#include <optional>
#include <string>
#include <string_view>

namespace ws::canvas {

// Trimmed and lower-cased (ASCII), the form under which kinds are compared and looked up.
std::string normalizedKind(std::string_view kind);
bool isLogicalKind(std::string_view kind);

// Two hexadecimal digits (either case) as a number 0..255; none for anything else.
std::optional<int> hexByte(std::string_view twoDigits);

}  // namespace ws::canvas
