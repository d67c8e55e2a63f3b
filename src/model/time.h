#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ws {

// An instant with nanosecond precision that remembers the zone offset it was read or made
// with. Equality and ordering compare instants; the offset only affects formatting.
struct Time {
  // Seconds since 1970-01-01T00:00:00Z of 0001-01-01T00:00:00Z, the zero time.
  static constexpr int64_t kZeroUnix = -62135596800;

  int64_t unixSeconds = kZeroUnix;
  int32_t nanos = 0;          // 0..999999999
  int32_t offsetSeconds = 0;  // east of UTC

  static Time NowUTC();
  static Time NowLocal();
  static Time FromUnix(int64_t seconds, int32_t nanos, int32_t offsetSeconds = 0);

  bool IsZero() const { return unixSeconds == kZeroUnix && nanos == 0; }
  Time UTC() const { return FromUnix(unixSeconds, nanos, 0); }

  // RFC 3339 with up to nine fraction digits, trailing zeros dropped, "Z" for a zero offset.
  std::string FormatRFC3339() const;
  static std::optional<Time> ParseRFC3339(std::string_view text);

  friend bool operator==(const Time& a, const Time& b) {
    return a.unixSeconds == b.unixSeconds && a.nanos == b.nanos;
  }
  friend std::strong_ordering operator<=>(const Time& a, const Time& b) {
    if (auto c = a.unixSeconds <=> b.unixSeconds; c != 0) return c;
    return a.nanos <=> b.nanos;
  }
};

}  // namespace ws
