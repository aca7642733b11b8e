#pragma once

#include <QString>
#include <array>
#include <vector>

#include "platform/color.h"
#include "plot/chart_observation.h"
#include "plot/pixel_box.h"
#include "plot/symbol_stamps.h"
#include "plot/wind_barb.h"

class SymbolStore;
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
    AutomaticMark,     ///< the triangle under the station circle of an automatic station (ix 4-7)
    StationId,         ///< the station's identifier under the model, when asked for
};

/// How a part is drawn.
enum class ModelShape { Text, Stamp, Line, Circle, Disc, Triangle };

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
    /// Line: from (x1, y1) to (x2, y2). Circle and Disc: the centre (x1, y1) and the radius r. Triangle
    /// (filled): the corners (x1, y1), (x2, y2) and (x3, y3).
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    double x3 = 0.0;
    double y3 = 0.0;
    double r = 0.0;
};

/// A station model laid out: its operations in drawing order and the box that holds them all.
struct ChartStationModel {
    std::vector<ModelItem> items;
    PixelBox box;
};

/// The chart's wind symbol: a staff from just outside the station circle, about a third as long as the
/// 200 x 200 model's, with the same rules for pennants and barbs.
inline constexpr WindBarbGeometry kChartBarb = {6.0, 22.0, 5.0, 2.5, 3.0, 2.0, 1.0, 8.0, 4.0, false};

/// The lowest ww that is plotted: 00-03 only tell how the sky developed, and their circles beside the station
/// circle would read as a second station.
inline constexpr int kLeastPlottedPresentWeather = 4;

/// The farthest, in pixels along each axis, that a figure is moved off its place to keep clear of the wind
/// symbol.
inline constexpr double kMostFigureShift = 16;

/// Whether the report tells of snow, so that W 3 (and Wa 2, wawa 27-29) means blowing or drifting snow and
/// not a duststorm or sandstorm: the air at 0 degC or below; snow or ice on the ground (sss or E'); or snow
/// in the present weather (kSnowPresentWeather, kSnowAutomaticWeather) or in the other past weather figure
/// (W 7, Wa 7). Otherwise dust or sand is taken, as a 3 most often means in warm, dry places.
bool SnowIndicated(const ChartObservation& observation);

/// Lays out the compact WMO station model around the station point (0, 0): N as the station circle's fill,
/// TT upper left, TdTd lower left, PPP upper right, ppp and the tendency symbol right, ww left of the circle
/// and VV beyond it, W1 (W2 when it differs) lower right after Nh, CL below with h under it, CM and CH above,
/// and the wind symbol from the circle into the wind (a circle around it for a calm). An automatic station
/// has a small triangle under its circle, and CL and h move down to make room for it. ww and W come from
/// the manned station's tables, or through kAutomaticPresentWeather and kAutomaticPastWeatherAsW from the
/// automatic station's. A figure or symbol that the wind symbol would cross is moved off its place, by the
/// least shift (at most kMostFigureShift each way) that keeps it clear of the wind symbol and of the other
/// parts; figures that belong together (VV with ww, ppp with the tendency, W1 with W2, CH with CM, h with
/// CL) move together.
/// `northAngleDegrees` is the screen direction of true north at the station (clockwise from +x; -90 when
/// north is up); wind elements are drawn on the anticlockwise side south of the equator. Texts are measured
/// with `metrics`, which must be those of the font the texts will be drawn in (the chart uses a smaller font
/// than its labels, kChartModelFontPixels). With `symbols`, each symbol is placed and measured by its ink
/// (StampImage::InkBounds), so that a narrow symbol leaves no blank beside the circle and the figures read
/// with it (VV before ww, the tendency after ppp, W2 after W1, CH on CM, h under CL) close up a pixel from
/// it; without them, or for a file that cannot be read, by its whole bitmap. The rows of TT and PPP above
/// and of TdTd and Nh below close up on the middle row (ww, VV, ppp, a), each side on its own, as far as
/// the circle's edges when nothing there is tall; h stays under the lower row. With `withStationId`, the
/// station's identifier goes under the whole model, centred, in grey.
ChartStationModel LayOutChartStationModel(const ChartObservation& observation, const TextMetrics& metrics,
                                          double northAngleDegrees, SymbolStore* symbols = nullptr,
                                          bool withStationId = false);

/// The pixel size of the font the chart model's figures are drawn in.
inline constexpr int kChartModelFontPixels = 9;

/// How many of the model's main elements it shows, the measure of a report's completeness that decluttering
/// ranks by: N, the wind (dd ff, a calm too), TT, TdTd, PPP, the change (ppp or a), the weather (ww or W1W2)
/// and the clouds (CL, CM, CH, Nh or h), each counted once. VV, which nearly every report gives, and the
/// second figure of a pair count nothing, so that a report lacking only those ranks with a whole one; the
/// station mark and identifier are no values.
int ShownElements(const ChartStationModel& model);
