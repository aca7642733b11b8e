#pragma once

// The panels of a meteogram, drawn on a paint surface along a shared time axis (chart/meteogram.h puts them
// together).

#include <QFont>
#include <QPointF>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "chart/meteogram.h"
#include "chart/meteogram_axes.h"
#include "platform/color.h"
#include "platform/text_metrics.h"
#include "plot/pixel_box.h"
#include "plot/symbol_stamps.h"

class PaintSurface;
class SymbolStore;

/// The band above a panel that holds its heading and legend, pixels.
inline constexpr double kMeteogramHeadingBand = 18;

// Colours of the meteogram's own parts, 0x00BBGGRR; the series take the station model's colours.
inline constexpr TColor kMeteogramTextColor = 0x202020;
inline constexpr TColor kMeteogramLabelColor = 0x505050;
inline constexpr TColor kMaxTemperatureColor = 0x0050E0;
inline constexpr TColor kMinTemperatureColor = 0xB07000;
inline constexpr TColor kLongPrecipitationColor = 0xF2D9B3;
inline constexpr TColor kShortPrecipitationColor = 0xD9A060;

// Values beyond these are no observation; they would only squash the scales.
inline constexpr double kMeteogramMostDegreesC = 100;
inline constexpr double kMeteogramMostPrecipitationMm = 2000;
inline constexpr double kMeteogramMostPrecipitationHours = 48;

/// The value when it is a finite number from `least` to `most`, else nothing.
std::optional<double> Within(const std::optional<double>& value, double least, double most);

/// The meteogram's font: the canvas font's family at `pixels`, smoothed.
QFont MeteogramFont(int pixels, bool bold);

/// The shared time axis and the boxes of the rows and panels, pixels.
struct MeteogramLayout {
    UtcTime from;
    UtcTime to;
    double left = 0;
    double right = 0;
    PixelBox weather;
    PixelBox cloud;
    PixelBox temperature;
    PixelBox pressure;
    PixelBox tendency;
    PixelBox wind;
    PixelBox precipitation;
    double axisTop = 0;

    /// The x of a time; `to` must lie after `from`.
    double X(UtcTime time) const {
        const double span = static_cast<double>((to - from).count());
        return left + static_cast<double>((time - from).count()) / span * (right - left);
    }
    double PixelsPerHour() const { return (right - left) * 60 / static_cast<double>((to - from).count()); }
};

/// Draws the parts of a meteogram for the points (in time order, one per time) on the surface; breakBefore[i]
/// says that the line from point i-1 to point i crosses a missing time. Keeps references to all it is given.
class MeteogramPainter {
  public:
    MeteogramPainter(PaintSurface& surface, const MeteogramLayout& layout,
                     const std::vector<MeteogramPoint>& points, const std::vector<bool>& breakBefore,
                     SymbolStore& symbols);

    /// The gaps' shading and the time grid in the box.
    void Backdrop(const PixelBox& box);
    /// The box's outline.
    void Frame(const PixelBox& box);
    /// Horizontal lines and their labels left of the box.
    void ValueGrid(const PixelBox& box, const ValueScale& scale, int decimals);
    /// The panel's heading above it, then a legend of (sample, text) entries.
    void Heading(const PixelBox& box, const QString& heading,
                 const std::vector<std::pair<std::function<void(QPointF)>, QString>>& legend);
    /// The row's name left of it.
    void RowLabel(const PixelBox& box, const QString& text);
    /// One value over time as a `<g data-series="NAME">` of polylines, broken at gaps and missing values,
    /// with a dot at each value.
    void Series(const char* name, TColor color, const PixelBox& box, const ValueScale& scale,
                const std::function<std::optional<double>(const MeteogramPoint&)>& value);
    /// A triangle pointing up (a maximum) or down (a minimum) at the value.
    void Extreme(QPointF at, bool up, TColor color);
    /// The reported maxima and minima, each with its value beside it when the panel has room there.
    void Extremes(const PixelBox& box, const ValueScale& scale);
    /// One symbol per time, centred on it and in the row's middle; one that would touch the one before is
    /// left out. Returns how many were drawn.
    int Symbols(const PixelBox& box, TSymbolFamily family,
                const std::function<std::optional<int>(const MeteogramPoint&)>& code);
    /// N's symbol with its figure beside it: the small circle alone is hard to read at a glance.
    void CloudCover(const PixelBox& box);
    /// The tendency symbol and ppp under the pressure panel, for each time that has room.
    void Tendencies(const PixelBox& box);
    /// A wind symbol at each time that has room, each a `<g data-time data-wind-kt data-wind-dir>`.
    void Winds(const PixelBox& box, bool southern);
    /// A bar over each period, longer periods under shorter ones, each a
    /// `<g data-time data-precipitation-mm data-precipitation-hours>`.
    void Precipitation(const PixelBox& box, const ValueScale& scale);
    /// Hours under each tick, the days under them.
    void TimeAxis();
    /// A note in the box's upper left corner, for a panel with nothing to draw.
    void Message(const PixelBox& box, const QString& text);
    /// The y of a value on a panel's scale.
    static double ValueY(const PixelBox& box, const ValueScale& scale, double v);

  private:
    PaintSurface& m_surface;
    const MeteogramLayout& m_layout;
    const std::vector<MeteogramPoint>& m_points;
    const std::vector<bool>& m_breakBefore;
    SymbolStore& m_symbols;
    QFont m_font;
    QFont m_small;
    QFont m_heading;
    TextMetrics m_metrics;
    TextMetrics m_smallMetrics;
    std::vector<UtcTime> m_ticks;
};
