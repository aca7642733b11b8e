#pragma once

#include <QString>
#include <array>
#include <vector>

#include "platform/color.h"
#include "plot/chart_observation.h"
#include "plot/pixel_box.h"
#include "plot/symbol_stamps.h"
#include "plot/wind_barb.h"

class TextMetrics;

/// What a part of a chart station model stands for.
enum class ModelElement {
    StationMark,       ///< a dot at the station when N is unknown
    CloudCover,        ///< N
    AirTemperature,    ///< TT, whole degrees
    DewPoint,          ///< TdTd, whole degrees
    SeaLevelPressure,  ///< PPP, the last three figures of the pressure in tenths of hPa
    PressureChange,    ///< ppp, tenths of hPa with its sign
    Tendency,          ///< a
    PresentWeather,    ///< ww
    PastWeather1,      ///< W1
    PastWeather2,      ///< W2
    Visibility,        ///< VV as its code figure
    LowCloud,          ///< CL
    MiddleCloud,       ///< CM
    HighCloud,         ///< CH
    LowCloudAmount,    ///< Nh
    CloudBase,         ///< h
    Calm,              ///< the circle around the station for a calm
    Wind,              ///< staff, pennants and barbs
};

/// How a part is drawn.
enum class ModelShape { Text, Stamp, Line, Circle, Disc };

/// One drawing operation of a chart station model, in pixels relative to the station point (y down).
struct ModelItem {
    ModelElement element;
    ModelShape shape;
    /// What it covers: a text's figures (cap height, not its whole cell), a stamp's bitmap, a line's
    /// pixels, a circle's square.
    PixelBox box;
    TColor color = clBlack;
    /// Text: the characters; the top-left corner of their cell is (x1, y1).
    QString text;
    /// Stamp: the symbol file; its top-left corner is (x1, y1).
    TSymbolFamily family = sfWeather;
    int code = 0;
    /// Line: from (x1, y1) to (x2, y2). Circle and Disc: the centre (x1, y1) and the radius r.
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    double r = 0.0;
};

/// A station model laid out: its operations in drawing order and the box that holds them all.
struct ChartStationModel {
    std::vector<ModelItem> items;
    PixelBox box;
};

/// The chart's wind symbol: a staff from just outside the station circle, about half as long as the
/// 200 x 200 model's, with the same rules for pennants and barbs.
inline constexpr WindBarbGeometry kChartBarb = {7.0, 34.0, 6.0, 3.0, 4.0, 3.0, 1.5, 10.0, 5.0, false};

/// The ww symbol that stands for each past weather figure W (WMO 4561), -1 for none: W 0-2 describe the
/// cloud cover and are not plotted.
inline constexpr std::array<int, 10> kPastWeatherSymbol = {
    -1,  // 0 cloud covering half the sky or less
    -1,  // 1 cloud covering more than half the sky during part of the period
    -1,  // 2 cloud covering more than half the sky throughout the period
    31,  // 3 sandstorm, duststorm or blowing snow: the duststorm symbol
    45,  // 4 fog or ice fog or thick haze: fog, sky invisible
    51,  // 5 drizzle
    61,  // 6 rain
    71,  // 7 snow, or rain and snow mixed
    80,  // 8 shower(s)
    95,  // 9 thunderstorm(s)
};

/// The lowest ww that is plotted: 00-03 only tell how the sky developed, and their circles beside the station
/// circle would read as a second station.
inline constexpr int kLeastPlottedPresentWeather = 4;

/// Lays out the compact WMO station model around the station point (0, 0): N as the station circle's fill,
/// TT upper left, TdTd lower left, PPP upper right, ppp and the tendency symbol right, ww left of the circle
/// and VV beyond it, W1 (W2 when it differs) lower right after Nh, CL below with h under it, CM and CH above,
/// and the wind symbol from the circle into the wind (a circle around it for a calm). `northAngleDegrees` is
/// the screen direction of true north at the station (clockwise from +x; -90 when north is up); wind
/// elements are drawn on the anticlockwise side south of the equator. Texts are measured with `metrics`,
/// which must be those of the font the texts will be drawn in.
ChartStationModel LayOutChartStationModel(const ChartObservation& observation, const TextMetrics& metrics,
                                          double northAngleDegrees);
