/*
 * Normalises kinds for comparison and reads hex pairs digit by digit, one bad digit rejecting the
 * pair.
 */
#include "canvas/text_util.h"

#include "model/text.h"

namespace ws::canvas {
namespace {

std::optional<int> hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

}  // namespace

std::string normalizedKind(std::string_view kind) { return AsciiLower(TrimSpace(kind)); }

bool isLogicalKind(std::string_view kind) { return normalizedKind(kind) == "logical"; }

std::optional<int> hexByte(std::string_view twoDigits) {
  if (twoDigits.size() != 2) return std::nullopt;
  const std::optional<int> high = hexDigit(twoDigits[0]);
  const std::optional<int> low = hexDigit(twoDigits[1]);
  if (!high || !low) return std::nullopt;
  // The first digit counts sixteens: "a0" gives 10 * 16 + 0 = 160, and "ff" gives 255, the largest
  // result.
  return *high * 16 + *low;
}

}  // namespace ws::canvas
