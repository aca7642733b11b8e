#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

/// A point on the globe, degrees: longitude east positive, latitude north positive.
struct GeoPoint {
    double lon = 0.0;
    double lat = 0.0;
};

/// A geographic rectangle, degrees: from `west` eastward to `east` and from `south` to `north`. West above
/// east crosses the antimeridian (170, -170 is 20 degrees wide); -180, 180 is the whole circle.
struct ChartArea {
    double west = 0.0;
    double east = 0.0;
    double south = 0.0;
    double north = 0.0;
};

/// Why the area cannot be charted, or nothing when it can: every bound a number, latitudes within -90 to 90
/// with south below north, longitudes within -180 to 180, and some width between west and east.
std::optional<std::string> AreaProblem(const ChartArea& area);

/// The eastward width from west to east in degrees, 0 to 360; 360 for -180 to 180.
double LongitudeSpan(const ChartArea& area);

/// The meridian halfway from west to east, -180 to below 180.
double CentralLongitude(const ChartArea& area);

/// The area from its text "W,E,S,N" (decimal degrees; blanks around a number are allowed), or the message
/// saying what is wrong with it. An area across the antimeridian is asked for with an east given negative
/// (170,-170) or over 180 (170,190, kept as -170); a west above a positive east ("30,20") is refused with a
/// hint, as bounds given the wrong way round.
std::variant<ChartArea, std::string> ParseArea(std::string_view text);

/// The least area that shows every position with a margin of a tenth of its size on each side (at least a
/// degree) and at least kLeastFittedLatitudes by kLeastFittedLongitudes degrees, so that a single station
/// gets a regional map. Longitudes take the shorter way round, crossing the antimeridian when that is
/// narrower. Positions that are not numbers or off the globe are passed over; nothing when none is left.
std::optional<ChartArea> FitArea(const std::vector<GeoPoint>& positions);

/// The least area that holds every position, without FitArea's margin, and otherwise as FitArea: what a
/// chart fitted to its stations shows, the room its station models need round the stations being left to
/// the view, in pixels, so that none of the picture goes to an empty band of degrees.
std::optional<ChartArea> EnclosingArea(const std::vector<GeoPoint>& positions);

inline constexpr double kLeastFittedLatitudes = 6.0;
inline constexpr double kLeastFittedLongitudes = 8.0;

/// Whether the position lies in the area, its edges included.
bool InArea(const ChartArea& area, const GeoPoint& point);

/// Whether the position is on the globe: both numbers, latitude within -90 to 90, longitude within -180 to
/// 180.
bool IsOnGlobe(const GeoPoint& point);
