#include "chart/chart_area.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace {

constexpr double kMarginFraction = 0.1;
constexpr double kLeastMarginDegrees = 1.0;

// Into [-180, 180).
double wrapped(double lon) {
    const double w = std::fmod(lon + 180.0, 360.0);
    return (w < 0 ? w + 360.0 : w) - 180.0;
}

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// The i-th comma-separated field of the text, trimmed.
std::string_view trimmedNumber(std::string_view text, std::size_t i) {
    for (; i > 0; --i) text.remove_prefix(text.find(',') + 1);
    return trimmed(text.substr(0, text.find(',')));
}

// [low, high] grown to at least `least` around its middle, then kept within [floor, ceiling].
std::pair<double, double> atLeast(double low, double high, double least, double floor, double ceiling) {
    if (high - low < least) {
        const double middle = (low + high) / 2;
        low = middle - least / 2;
        high = middle + least / 2;
    }
    return {std::max(low, floor), std::min(high, ceiling)};
}

}  // namespace

bool IsOnGlobe(const GeoPoint& point) {
    return std::isfinite(point.lon) && std::isfinite(point.lat) && std::fabs(point.lat) <= 90 &&
           std::fabs(point.lon) <= 180;
}

bool InArea(const ChartArea& area, const GeoPoint& point) {
    if (!IsOnGlobe(point) || point.lat < area.south || point.lat > area.north) return false;
    const double east = std::fmod(point.lon - area.west + 720.0, 360.0);
    return east <= LongitudeSpan(area) || LongitudeSpan(area) >= 360;
}

std::optional<std::string> AreaProblem(const ChartArea& area) {
    if (!std::isfinite(area.west) || !std::isfinite(area.east) || !std::isfinite(area.south) ||
        !std::isfinite(area.north)) {
        return "the area's bounds must be numbers";
    }
    if (std::fabs(area.south) > 90 || std::fabs(area.north) > 90) {
        return "the area's latitudes must lie within -90 to 90";
    }
    if (area.south >= area.north) return "the area's south must lie below its north";
    if (std::fabs(area.west) > 180 || std::fabs(area.east) > 180) {
        return "the area's longitudes must lie within -180 to 180";
    }
    if (LongitudeSpan(area) <= 0) return "the area's west and east must differ";
    return std::nullopt;
}

double LongitudeSpan(const ChartArea& area) {
    if (area.west == -180 && area.east == 180) return 360;
    const double span = area.east - area.west;
    return span < 0 ? span + 360 : span;
}

double CentralLongitude(const ChartArea& area) { return wrapped(area.west + LongitudeSpan(area) / 2); }

std::variant<ChartArea, std::string> ParseArea(std::string_view text) {
    std::array<double, 4> bounds{};
    constexpr std::array<const char*, 4> kNames = {"west", "east", "south", "north"};
    std::size_t start = 0;
    for (std::size_t i = 0; i < bounds.size(); ++i) {
        const std::size_t comma = text.find(',', start);
        if ((i + 1 < bounds.size()) == (comma == std::string_view::npos)) {
            return std::string("the area must be four numbers W,E,S,N");
        }
        const std::string_view field = trimmed(
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        const char* end = field.data() + field.size();
        const std::from_chars_result read = std::from_chars(field.data(), end, bounds[i]);
        if (field.empty() || read.ec != std::errc() || read.ptr != end) {
            return "the area's " + std::string(kNames[i]) + " is not a number: '" + std::string(field) + "'";
        }
        start = comma + 1;
    }
    ChartArea area{bounds[0], bounds[1], bounds[2], bounds[3]};
    // An east over 180 is the same meridian a turn on: the area crosses the antimeridian, as the user says.
    const bool eastBeyond = area.east > 180 && area.east <= area.west + 360 && area.west >= -180;
    if (eastBeyond) area.east -= 360;
    if (std::optional<std::string> problem = AreaProblem(area)) return *problem;
    // West above east crosses the antimeridian only when the user says so, with an east given negative or
    // over 180; "30,20" is more likely two bounds swapped than a map of 350 degrees.
    if (area.west > area.east && !eastBeyond && !(area.east < 0 && area.west >= 0) &&
        !(area.west == 180 && area.east == -180)) {
        return "the area's west (" + std::string(trimmedNumber(text, 0)) + ") lies east of its east (" +
               std::string(trimmedNumber(text, 1)) +
               "): swap them, or to cross the antimeridian give the east as a negative longitude or one over "
               "180 (170,-170 or 170,190 are 20 degrees wide)";
    }
    return area;
}

namespace {

// The least area holding every position with `marginFraction` of its size (at least `leastMarginDegrees`)
// round it and at least the least fitted size.
std::optional<ChartArea> areaAround(const std::vector<GeoPoint>& positions, double marginFraction,
                                    double leastMarginDegrees) {
    std::vector<double> lons;
    double south = 90;
    double north = -90;
    for (const GeoPoint& point : positions) {
        if (!IsOnGlobe(point)) continue;
        lons.push_back(wrapped(point.lon));
        south = std::min(south, point.lat);
        north = std::max(north, point.lat);
    }
    if (lons.empty()) return std::nullopt;

    // The narrowest arc holding every longitude leaves out the widest gap between neighbours on the circle.
    std::sort(lons.begin(), lons.end());
    double west = lons.front();
    double span = lons.back() - lons.front();
    double widestGap = 360 - span;  // from the last round to the first
    for (std::size_t i = 1; i < lons.size(); ++i) {
        const double gap = lons[i] - lons[i - 1];
        if (gap > widestGap) {
            widestGap = gap;
            west = lons[i];
            span = 360 - gap;
        }
    }

    const double latMargin = std::max(leastMarginDegrees, marginFraction * (north - south));
    const auto [fittedSouth, fittedNorth] =
        atLeast(south - latMargin, north + latMargin, kLeastFittedLatitudes, -90, 90);

    const double lonMargin = std::max(leastMarginDegrees, marginFraction * span);
    const auto [low, high] =
        atLeast(west - lonMargin, west + span + lonMargin, kLeastFittedLongitudes, -1e9, 1e9);
    if (high - low >= 360) return ChartArea{-180, 180, fittedSouth, fittedNorth};
    const double fittedWest = wrapped(low);
    double fittedEast = wrapped(high);
    if (fittedEast == -180) fittedEast = 180;
    return ChartArea{fittedWest, fittedEast, fittedSouth, fittedNorth};
}

}  // namespace

std::optional<ChartArea> FitArea(const std::vector<GeoPoint>& positions) {
    return areaAround(positions, kMarginFraction, kLeastMarginDegrees);
}

std::optional<ChartArea> EnclosingArea(const std::vector<GeoPoint>& positions) {
    return areaAround(positions, 0, 0);
}
