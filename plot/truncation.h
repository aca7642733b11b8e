#pragma once

#include <cstdint>
#include <limits>

/// A double cut toward zero to a 32-bit integer (not rounded, not floored), as the plot forms pixel positions
/// and the staff angle: 51.9 gives 51 and -51.5 gives -51. Values beyond the 32-bit range saturate and NaN
/// gives 0, so that no input makes the conversion undefined; no decoded report comes near either case.
constexpr std::int32_t TruncToInt32(double v) {
    constexpr double kLowest = std::numeric_limits<std::int32_t>::lowest();
    constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
    if (!(v == v)) return 0;
    if (v <= kLowest) return std::numeric_limits<std::int32_t>::lowest();
    if (v >= kHighest) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
}
