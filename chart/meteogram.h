#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "decode/synop_report.h"
#include "observation/utc_time.h"

inline constexpr int kDefaultMeteogramWidth = 1200;
inline constexpr int kDefaultMeteogramHeight = 1000;
/// The smallest and largest meteogram sides, pixels: below these the panels have no room for their scales.
inline constexpr int kLeastMeteogramWidth = 480;
inline constexpr int kLeastMeteogramHeight = 560;
inline constexpr int kMostMeteogramSide = 8192;

/// What a meteogram draws of one observation. Every value is optional: an absent one leaves its place empty
/// and breaks its line there.
struct MeteogramPoint {
    UtcTime time;
    std::optional<double> airTemperatureC;       ///< TTT
    std::optional<double> dewPointC;             ///< TdTdTd
    std::optional<double> maxTemperatureC;       ///< TxTxTx of section 3
    std::optional<double> minTemperatureC;       ///< TnTnTn of section 3
    std::optional<double> seaLevelPressureHpa;   ///< PPPP
    std::optional<double> stationPressureHpa;    ///< P0P0P0P0, drawn when no time has PPPP
    std::optional<double> pressureChangeHpa;     ///< ppp over the last 3 hours, negative for a fall
    std::optional<int> tendency;                 ///< a, 0-8 (WMO 0200)
    std::optional<double> windDirectionDegrees;  ///< dd, true north; 0 calm
    bool windVariable = false;                   ///< dd 99
    std::optional<double> windSpeedKnots;        ///< ff
    std::optional<int> totalCloudOktas;          ///< N, 0-9; 10 when reported as '/'
    std::optional<int> presentWeather;           ///< ww, 0-99 (WMO 4677), a manned station's only
    std::optional<double> precipitationMm;       ///< RRR, section 1's group, else section 3's
    std::optional<double> precipitationHours;    ///< tR of that group, the period ending at `time`
};

/// What the meteogram draws of one report observed at `time`: the chart model's choices (knots as sent, N
/// '/' as 10, weather symbols only from a manned station's tables), with the precipitation of section 1 or,
/// without it, of section 3.
MeteogramPoint MeteogramPointOf(const SynopReport& report, UtcTime time);

/// What to draw and how.
struct MeteogramRequest {
    std::string station;      ///< IIiii or the call sign
    std::string stationName;  ///< from the station table; may be empty
    /// Position and height for the title, when the station table knows them.
    std::optional<double> latitude;
    std::optional<double> longitude;
    std::optional<double> elevationMetres;
    /// One per observation time, in any order; a second point at a time already given is left out.
    std::vector<MeteogramPoint> points;
    /// The time axis; without them it is fitted to the points (and the precipitation periods).
    std::optional<UtcTime> from;
    std::optional<UtcTime> to;
    int width = kDefaultMeteogramWidth;  ///< pixels (SVG user units, PDF points)
    int height = kDefaultMeteogramHeight;
    /// The folder holding res/ with the symbol files; empty for the current directory.
    std::filesystem::path symbolRoot;
};

/// The meteogram made, or why it could not be.
struct MeteogramResult {
    /// The encoded file; empty when it could not be made (see errors).
    std::string bytes;
    int times = 0;  ///< observation times drawn
    int gaps = 0;   ///< breaks in the series where an expected time is missing
    /// What went wrong, each once: a bad request (and then no bytes), or symbol files that could not be read
    /// (the meteogram is still made, without them).
    std::vector<std::string> errors;
};

/// Where a series of times is broken: the indices i (1 and up) at which the line from time i-1 to time i
/// must not be drawn because an expected time is missing between them. The expected spacing is the median
/// of the intervals; an interval beyond 1.5 times it is a gap. `times` must be sorted and distinct.
std::vector<std::size_t> SeriesBreaks(const std::vector<UtcTime>& times);

/// Draws one station's observations over time in stacked panels on a shared time axis: present weather and
/// total cloud symbols, temperature and dew point (with the reported maxima and minima), sea-level pressure
/// with its 3-hour tendency, wind barbs and precipitation bars over their periods, with the station and the
/// period in the title. Lines are never joined across a gap or a missing value. In the SVG each series is a
/// `<g data-series="temperature|dew-point|pressure">` of its polylines and each wind symbol and
/// precipitation bar a `<g data-time="..."` with the value drawn. Never throws for a bad request; needs the
/// application object.
MeteogramResult RenderMeteogram(const MeteogramRequest& request, ChartFormat format);
