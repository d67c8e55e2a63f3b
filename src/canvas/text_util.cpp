#include "canvas/text_util.h"

#include <algorithm>

namespace ws::canvas {
namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::optional<int> hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

}  // namespace

std::string_view trimSpace(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

std::string normalizedKind(std::string_view kind) {
  std::string lower(trimSpace(kind));
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return lower;
}

bool isLogicalKind(std::string_view kind) { return normalizedKind(kind) == "logical"; }

std::optional<int> hexByte(std::string_view twoDigits) {
  if (twoDigits.size() != 2) return std::nullopt;
  const std::optional<int> high = hexDigit(twoDigits[0]);
  const std::optional<int> low = hexDigit(twoDigits[1]);
  if (!high || !low) return std::nullopt;
  return *high * 16 + *low;
}

}  // namespace ws::canvas
