/*
 * Paints the parts of a meteogram onto a PaintSurface: gap shading and grid, frames, value grids,
 * headings with legends, line series, extreme markers, weather, cloud and tendency symbols, wind
 * barbs, precipitation bars and the time axis. Horizontal positions come from the layout's X and
 * vertical ones from ValueY against a panel's ValueScale. The tick list is computed once in the
 * constructor and shared by Backdrop and TimeAxis. breakBefore is read at the same index as each
 * point. The symbol, wind and label rows drop an item that would crowd one already drawn to its
 * left, so earlier points win.
 */
#include "chart/meteogram_painter.h"

#include <QPolygonF>
#include <QRectF>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

#include "platform/canvas.h"
#include "platform/paint_surface.h"
#include "platform/stamp_image.h"
#include "plot/chart_station_model.h"
#include "plot/model_colors.h"
#include "plot/symbol_store.h"
#include "plot/truncation.h"
#include "plot/wind_barb.h"

namespace {

using Minutes = std::chrono::minutes;

// Labels on a time axis keep this far apart; symbols along it this far apart.
constexpr double kLeastHourLabelPixels = 34;
// The smallest gap between neighbouring symbols. The cloud and tendency rows use twice this gap.
constexpr double kSymbolGap = 3;
// Wind symbols closer than this to the previous one are skipped.
constexpr double kLeastBarbSpacing = 24;
// Speed figures beside a barb need this much room to both neighbouring times.
constexpr double kLeastWindFigureSpacing = 48;

// The wind symbol along the time axis: a staff from the observation's point, short enough that a wind from
// north or south stays within its row.
constexpr WindBarbGeometry kMeteogramBarb = {0.0, 30.0, 6.0, 3.0, 4.0, 3.0, 1.5, 10.0, 5.0, false};
// The radius of the circle drawn for calm.
constexpr double kCalmRadius = 4.5;
// A reported speed below this counts as calm.
constexpr double kLeastWindKnots = 0.5;
// Speeds and pressure changes outside these bounds are dropped through Within.
constexpr double kMostWindKnots = 1000;
constexpr double kMostPressureChangeHpa = 100;

// Colours, 0x00BBGGRR.
constexpr TColor kFrameColor = 0x808080;
// Midnight ticks take the darker day colour, and other ticks the grid colour. The gap colour
// shades a missing time.
constexpr TColor kGridColor = 0xE4E4E4;
constexpr TColor kDayLineColor = 0xA8A8A8;
constexpr TColor kGapColor = 0xEEEEEE;
constexpr TColor kPrecipitationEdgeColor = 0x96501E;
// A period this long or longer is drawn in the paler colour, under the shorter ones.
constexpr double kLongPrecipitationHours = 12;

std::string shortest(double v) {
    char text[32];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, v);
    return std::string(text, written.ptr);
}

// A value for a label: one decimal, without a trailing ".0" when `dropWhole`.
QString decimal(double value, bool dropWhole) {
    // Within 0.05 of a whole number counts as whole: 4.96 gives "5", while 4.94 gives "4.9".
    if (dropWhole && std::fabs(value - std::round(value)) < 0.05) return QString::number(std::lround(value));
    return QString::number(value, 'f', 1);
}

// ppp with its sign, in hPa: "+1.2", "-0.4", "0.0".
QString changeLabel(double hpa) {
    const QString figures = QString::number(std::fabs(hpa), 'f', 1);
    // A change that rounds to 0.0 at one decimal takes no sign: -0.04 gives "0.0".
    if (std::llround(std::fabs(hpa) * 10) == 0) return figures;
    return (hpa < 0 ? QStringLiteral("-") : QStringLiteral("+")) + figures;
}

QRectF rectOf(const PixelBox& box) { return QRectF(box.left, box.top, box.Width(), box.Height()); }

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// Rejects an absent, NaN or infinite value and one outside least..most. Both ends are inclusive.
std::optional<double> Within(const std::optional<double>& value, double least, double most) {
    if (!value || !std::isfinite(*value) || *value < least || *value > most) return std::nullopt;
    return value;
}

QFont MeteogramFont(int pixels, bool bold) {
    QFont font = CanvasFont();
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

MeteogramPainter::MeteogramPainter(PaintSurface& surface, const MeteogramLayout& layout,
                                   const std::vector<MeteogramPoint>& points,
                                   const std::vector<bool>& breakBefore, SymbolStore& symbols)
    : m_surface(surface),
      m_layout(layout),
      m_points(points),
      m_breakBefore(breakBefore),
      m_symbols(symbols),
      m_font(MeteogramFont(12, false)),
      m_small(MeteogramFont(11, false)),
      m_heading(MeteogramFont(12, true)),
      m_metrics(m_font),
      m_smallMetrics(m_small) {
    // The same step as TimeAxis computes, so the grid lines fall exactly on the hour labels.
    m_ticks = TimeTicks(layout.from, layout.to, TickHours(layout.PixelsPerHour(), kLeastHourLabelPixels));
}

void MeteogramPainter::Backdrop(const PixelBox& box) {
    // A missing time shades the stretch it leaves empty, so that a gap reads as one.
    for (std::size_t i = 1; i < m_points.size(); ++i) {
        // breakBefore[i] marks a missing time between points i-1 and i. Index 0 is never read
        // here.
        if (!m_breakBefore[i]) continue;
        const double a = m_layout.X(m_points[i - 1].time);
        const double b = m_layout.X(m_points[i].time);
        m_surface.FillRect(QRectF(a, box.top, b - a, box.Height()), kGapColor);
    }
    for (const UtcTime tick : m_ticks) {
        // A tick is at midnight when it equals the floor of its own day.
        const bool midnight = tick == std::chrono::floor<std::chrono::days>(tick);
        // Rounding to a whole pixel and adding 0.5 centres the 1 px line on a pixel, which keeps
        // it sharp.
        const double x = std::round(m_layout.X(tick)) + 0.5;
        m_surface.Line(QPointF(x, box.top), QPointF(x, box.bottom),
                       LinePen{midnight ? kDayLineColor : kGridColor, 1, false, false});
    }
}

void MeteogramPainter::Frame(const PixelBox& box) {
    m_surface.StrokeRect(rectOf(box), LinePen{kFrameColor, 1, false, false});
}

void MeteogramPainter::ValueGrid(const PixelBox& box, const ValueScale& scale, int decimals) {
    // Each value from its own multiple of the step, so that no rounding error gathers along the scale.
    const long steps = std::lround((scale.high - scale.low) / scale.step);
    for (long k = 0; k <= steps; ++k) {
        const double v = scale.low + static_cast<double>(k) * scale.step;
        const double y = std::round(ValueY(box, scale, v)) + 0.5;
        // Only interior values get a grid line. The lowest and highest get labels alone.
        if (v > scale.low + scale.step / 2 && v < scale.high - scale.step / 2) {
            m_surface.Line(QPointF(box.left, y), QPointF(box.right, y), LinePen{kGridColor, 1, false, false});
        }
        // A value within a thousandth of a step of zero prints as 0, so a rounding residue such as
        // -5e-17 does not show as "-0.0".
        const QString text = QString::number(std::fabs(v) < scale.step / 1000 ? 0.0 : v, 'f', decimals);
        const double width = m_metrics.Advance(text);
        // The lowest label stays within the panel's height, clear of the row or axis under it.
        const double top = std::min(y - m_metrics.Height() / 2.0, box.bottom - m_metrics.Height() + 2);
        m_surface.Text(QPointF(box.left - 5 - width, top), text, m_font, kMeteogramLabelColor);
    }
}

void MeteogramPainter::Heading(const PixelBox& box, const QString& heading,
                               const std::vector<std::pair<std::function<void(QPointF)>, QString>>& legend) {
    // The heading sits in the band above the panel box.
    const double top = box.top - kMeteogramHeadingBand + 2;
    const int room = static_cast<int>(box.Width());
    m_surface.Text(QPointF(box.left, top), TextMetrics(m_heading).Elided(heading, room), m_heading,
                   kMeteogramTextColor);
    // The legend starts 24 px past the heading's full width, even when the heading itself was
    // elided.
    double x = box.left + TextMetrics(m_heading).Advance(heading) + 24;
    // On a narrow picture the legend stops at the frame's edge: whole entries, the last one cut short.
    for (const auto& [sample, text] : legend) {
        // The room left for an entry's text after its 22 px sample.
        const int left = static_cast<int>(box.right - x - 22);
        // Stops when there is less room than "m...", so no entry shrinks to a bare ellipsis.
        if (left < m_metrics.Advance(QStringLiteral("m..."))) break;
        sample(QPointF(x, top + m_metrics.Height() / 2.0));
        x += 22;
        const QString shown = m_metrics.Elided(text, left);
        m_surface.Text(QPointF(x, top), shown, m_font, kMeteogramLabelColor);
        // Once a text has been elided, no later entry can fit.
        if (shown != text) break;
        x += m_metrics.Advance(text) + 16;
    }
}

void MeteogramPainter::RowLabel(const PixelBox& box, const QString& text) {
    const double width = m_metrics.Advance(text);
    // Right-aligned 5 px left of the box and centred on its height.
    m_surface.Text(QPointF(box.left - 5 - width, (box.top + box.bottom) / 2 - m_metrics.Height() / 2.0), text,
                   m_font, kMeteogramLabelColor);
}

void MeteogramPainter::Series(const char* name, TColor color, const PixelBox& box, const ValueScale& scale,
                              const std::function<std::optional<double>(const MeteogramPoint&)>& value) {
    // Polylines and discs go in one group carrying data-series, as the SVG output describes.
    m_surface.BeginGroup(QPointF(0, 0), {{"data-series", name}});
    QPolygonF line;
    const LinePen pen{color, 1.8, false, true};
    const auto flush = [&] {
        // A lone point makes no polyline. The disc pass still marks it.
        if (line.size() >= 2) m_surface.Polyline(line, pen);
        line.clear();
    };
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        const std::optional<double> v = value(m_points[i]);
        // A missing value or a break ends the current line. A following value then starts a new
        // one. For values at t0 and t1, none at t2 and one at t3, the polyline is t0-t1, and t3
        // gets only its disc.
        if (!v || m_breakBefore[i]) flush();
        if (v) line << QPointF(m_layout.X(m_points[i].time), ValueY(box, scale, *v));
    }
    flush();
    // Discs are drawn in a second pass, so they sit on top of every line.
    for (const MeteogramPoint& point : m_points) {
        if (const std::optional<double> v = value(point)) {
            m_surface.Disc(QPointF(m_layout.X(point.time), ValueY(box, scale, *v)), 2.6, color);
        }
    }
    m_surface.EndGroup();
}

void MeteogramPainter::Extreme(QPointF at, bool up, TColor color) {
    // Screen y grows downward, so s = -1 puts the apex 4.5 px above the value for a maximum, and s
    // = 1 puts it below for a minimum.
    const double s = up ? -1 : 1;
    QPolygonF triangle;
    triangle << QPointF(at.x() - 4.5, at.y() - 3 * s) << QPointF(at.x() + 4.5, at.y() - 3 * s)
             << QPointF(at.x(), at.y() + 4.5 * s) << QPointF(at.x() - 4.5, at.y() - 3 * s);
    m_surface.FillRings({triangle}, color);
}

void MeteogramPainter::Extremes(const PixelBox& box, const ValueScale& scale) {
    for (const MeteogramPoint& point : m_points) {
        const double x = m_layout.X(point.time);
        const auto mark = [&](const std::optional<double>& value, bool up, TColor color) {
            if (!value) return;
            const double y = ValueY(box, scale, *value);
            Extreme(QPointF(x, y), up, color);
            const QString text = QString::number(*value, 'f', 1);
            const double width = m_smallMetrics.Advance(text);
            const double top = std::round(y - m_smallMetrics.Height() / 2.0);
            // The label is skipped if it would pass the right edge or leave the box vertically.
            // The marker itself is still drawn.
            if (x + 7 + width > box.right - 2 || top < box.top + 1 ||
                top + m_smallMetrics.Height() > box.bottom)
                return;
            m_surface.Text(QPointF(std::round(x + 7), top), text, m_small, color);
        };
        mark(Within(point.maxTemperatureC, -kMeteogramMostDegreesC, kMeteogramMostDegreesC), true,
             kMaxTemperatureColor);
        mark(Within(point.minTemperatureC, -kMeteogramMostDegreesC, kMeteogramMostDegreesC), false,
             kMinTemperatureColor);
    }
}

// Returns how many symbols were drawn. A code with no stamp in the store is skipped without taking
// room.
int MeteogramPainter::Symbols(const PixelBox& box, TSymbolFamily family,
                              const std::function<std::optional<int>(const MeteogramPoint&)>& code) {
    double lastRight = -1e9;
    int drawn = 0;
    for (const MeteogramPoint& point : m_points) {
        const std::optional<int> c = code(point);
        if (!c) continue;
        const StampImage* stamp = m_symbols.Stamp(family, *c);
        if (stamp == nullptr) continue;
        const double left = std::round(m_layout.X(point.time) - stamp->Width() / 2.0);
        // A symbol starting within kSymbolGap of the previous one's right edge is dropped.
        if (left < lastRight + kSymbolGap) continue;
        m_surface.Stamp(QPointF(left, std::round((box.top + box.bottom - stamp->Height()) / 2)), *stamp);
        lastRight = left + stamp->Width();
        ++drawn;
    }
    return drawn;
}

void MeteogramPainter::CloudCover(const PixelBox& box) {
    double lastRight = -1e9;
    const double middle = (box.top + box.bottom) / 2;
    for (const MeteogramPoint& point : m_points) {
        // Oktas 0-10 are accepted, with 10 written as "/".
        if (!point.totalCloudOktas || *point.totalCloudOktas < 0 || *point.totalCloudOktas > 10) continue;
        const int oktas = *point.totalCloudOktas;
        const StampImage* stamp = m_symbols.Stamp(sfCloudCover, oktas);
        if (stamp == nullptr) continue;
        const QString text = oktas == 10 ? QStringLiteral("/") : QString::number(oktas);
        const double left = std::round(m_layout.X(point.time) - stamp->Width() / 2.0);
        const double right = left + stamp->Width() + 2 + m_smallMetrics.Advance(text);
        // Also dropped when the symbol and its figures would pass the box's right edge.
        if (left < lastRight + 2 * kSymbolGap || right > box.right) continue;
        m_surface.Stamp(QPointF(left, std::round(middle - stamp->Height() / 2.0)), *stamp);
        m_surface.Text(QPointF(left + stamp->Width() + 2, std::round(middle - m_smallMetrics.Height() / 2.0)),
                       text, m_small, kCloudColor);
        lastRight = right;
    }
}

void MeteogramPainter::Tendencies(const PixelBox& box) {
    double lastRight = -1e9;
    for (const MeteogramPoint& point : m_points) {
        const auto change = Within(point.pressureChangeHpa, -kMostPressureChangeHpa, kMostPressureChangeHpa);
        // Only codes 0-8 have a tendency symbol.
        const bool symbol = point.tendency && *point.tendency >= 0 && *point.tendency <= 8;
        if (!change && !symbol) continue;
        const QString text = change ? changeLabel(*change) : QString();
        const double textWidth = change ? m_smallMetrics.Advance(text) : 0;
        // The symbol's room comes from the family's file table plus 1 px. The change figures
        // follow it, and the pair is centred on the time.
        const double symbolWidth = symbol ? FilesOf(sfTendency).width + 1 : 0;
        const double left = std::round(m_layout.X(point.time) - (textWidth + symbolWidth) / 2);
        if (left < lastRight + 2 * kSymbolGap || left + textWidth + symbolWidth > box.right) continue;
        if (symbol) {
            if (const StampImage* stamp = m_symbols.Stamp(sfTendency, *point.tendency)) {
                m_surface.Stamp(QPointF(left, std::round((box.top + box.bottom - stamp->Height()) / 2)),
                                *stamp);
            }
        }
        if (change) {
            m_surface.Text(QPointF(left + symbolWidth, (box.top + box.bottom - m_smallMetrics.Height()) / 2),
                           text, m_small, kPressureColor);
        }
        lastRight = left + textWidth + symbolWidth;
    }
}

void MeteogramPainter::Winds(const PixelBox& box, bool southern) {
    const double y = std::round((box.top + box.bottom) / 2);
    double lastX = -1e9;
    WindBarbGeometry geometry = kMeteogramBarb;
    // counterClockwise is set for the southern hemisphere.
    geometry.counterClockwise = southern;
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        const MeteogramPoint& point = m_points[i];
        const auto speed = Within(point.windSpeedKnots, 0, kMostWindKnots);
        const auto direction = point.windDirectionDegrees;
        // With a speed, calm means below 0.5 kt. Without one, calm means a direction of 0.
        const bool calm = speed ? *speed < kLeastWindKnots : direction && *direction == 0;
        // Drawing a barb needs a speed, a direction of 1-360 and no variable flag.
        const bool pointed = speed && direction && *direction > 0 && *direction <= 360 && !point.windVariable;
        // A speed with no usable direction is still shown, as figures.
        if (!calm && !pointed && !speed) continue;
        const double x = std::round(m_layout.X(point.time));
        // Thinning is by pixels, so the earlier of two close times keeps its symbol.
        if (x - lastX < kLeastBarbSpacing) continue;
        lastX = x;
        std::vector<GroupAttribute> attributes = {{"data-time", FormatUtcTime(point.time)}};
        if (speed) attributes.push_back({"data-wind-kt", shortest(*speed)});
        if (direction && pointed) attributes.push_back({"data-wind-dir", shortest(*direction)});
        // The group's origin is the point, so the symbol below is drawn about (0, 0).
        m_surface.BeginGroup(QPointF(x, y), attributes);
        const LinePen pen{kWindColor, 1.3, false, true};
        if (calm) {
            m_surface.Circle(QPointF(0, 0), kCalmRadius, pen);
        } else if (!pointed) {
            // A speed without a direction to point it: the speed alone, as figures.
            const QString text = QString::number(std::lround(*speed)) + QStringLiteral(" kt");
            m_surface.Text(QPointF(-m_smallMetrics.Advance(text) / 2.0, -m_smallMetrics.Height() / 2.0), text,
                           m_small, kWindColor);
        } else {
            // Converts bearing, clockwise from north, to a screen angle from +x with y down. dd 90
            // gives 0, a staff pointing right toward the east. dd 360 gives remainder(270, 360) =
            // -90, whose negative sine points up, toward north.
            const int angle = TruncToInt32(std::round(std::remainder(*direction - 90, 360.0)));
            WindBarbDrawing barb = WindBarbOf(*speed, angle, 0, 0, geometry);
            std::vector<BarbLine>& lines = barb.lines;
            if (lines.empty()) {
                // Too light for a barb, but a staff still shows where the wind comes from.
                const double radians = angle * std::numbers::pi / 180;
                lines.push_back({0, 0, TruncToInt32(geometry.staffLength * std::cos(radians)),
                                 TruncToInt32(geometry.staffLength * std::sin(radians))});
            }
            // Pennants solid, as on the chart; the smooth lines run through the corners themselves.
            for (const BarbTriangle& pennant : barb.pennants) {
                m_surface.FillRings({QPolygonF({QPointF(pennant.base.x1, pennant.base.y1),
                                                QPointF(pennant.base.x2, pennant.base.y2),
                                                QPointF(pennant.apexX, pennant.apexY)})},
                                    kWindColor);
            }
            for (const BarbLine& line : lines) {
                m_surface.Line(QPointF(line.x1, line.y1), QPointF(line.x2, line.y2), pen);
            }
            m_surface.Disc(QPointF(0, 0), 2, kWindColor);
            // With room between the times, the speed in figures beside the point, away from the staff.
            const double before = i > 0 ? x - m_layout.X(m_points[i - 1].time) : 1e9;
            // A missing neighbour counts as far away.
            const double after = i + 1 < m_points.size() ? m_layout.X(m_points[i + 1].time) - x : 1e9;
            if (std::min(before, after) >= kLeastWindFigureSpacing) {
                const QString text = QString::number(std::lround(*speed));
                const double width = m_smallMetrics.Advance(text);
                // The figures go on the side away from the staff: to the left when the staff
                // points right, otherwise to the right.
                const bool staffRight = std::cos(angle * std::numbers::pi / 180) > 0.1;
                m_surface.Text(QPointF(staffRight ? -5 - width : 5, -m_smallMetrics.Height() / 2.0), text,
                               m_small, kMeteogramLabelColor);
            }
        }
        m_surface.EndGroup();
    }
}

void MeteogramPainter::Precipitation(const PixelBox& box, const ValueScale& scale) {
    struct Bar {
        const MeteogramPoint* point;
        double mm;
        std::optional<double> hours;
    };
    std::vector<Bar> bars;
    for (const MeteogramPoint& point : m_points) {
        // Only amounts from 0 to the maximum become bars. A period outside its range is treated as
        // unknown.
        if (const auto mm = Within(point.precipitationMm, 0, kMeteogramMostPrecipitationMm)) {
            bars.push_back(
                {&point, *mm, Within(point.precipitationHours, 0, kMeteogramMostPrecipitationHours)});
        }
    }
    // Longer periods first, so that the shorter ones within them stay in sight.
    std::stable_sort(bars.begin(), bars.end(),
                     [](const Bar& a, const Bar& b) { return a.hours.value_or(0) > b.hours.value_or(0); });
    std::vector<PixelBox> labels;
    for (const Bar& bar : bars) {
        std::vector<GroupAttribute> attributes = {{"data-time", FormatUtcTime(bar.point->time)},
                                                  {"data-precipitation-mm", shortest(bar.mm)}};
        if (bar.hours) attributes.push_back({"data-precipitation-hours", shortest(*bar.hours)});
        m_surface.BeginGroup(QPointF(0, 0), attributes);
        const double right = m_layout.X(bar.point->time);
        // A 6 h period ending at 12:00 spans 06:00-12:00, clipped to the box's left edge. Without
        // a period, the bar is 6 px wide and ends at the time.
        const double left =
            std::max(box.left, bar.hours ? m_layout.X(bar.point->time - Minutes(std::lround(*bar.hours * 60)))
                                         : right - 6);
        const double top = ValueY(box, scale, bar.mm);
        // A zero amount still emits its group and attributes but draws no bar.
        if (bar.mm > 0 && right > left) {
            const bool longPeriod = bar.hours.value_or(0) >= kLongPrecipitationHours;
            const QRectF rect(left, top, right - left, box.bottom - top);
            m_surface.FillRect(rect, longPeriod ? kLongPrecipitationColor : kShortPrecipitationColor);
            m_surface.StrokeRect(rect, LinePen{kPrecipitationEdgeColor, 1, false, true});
            const QString text = decimal(bar.mm, true);
            const double width = m_smallMetrics.Advance(text);
            const double height = m_smallMetrics.Height();
            const double labelLeft = std::round((left + right - width) / 2);
            // The label sits just above the bar, but never above the box's top.
            const double labelTop = std::max(box.top + 1, top - height - 1);
            const PixelBox label{labelLeft, labelTop, labelLeft + width, labelTop + height};
            // A label within 2 px of one already placed is skipped. Because of the sort, labels of
            // longer periods are placed first.
            const bool free = std::none_of(labels.begin(), labels.end(), [&](const PixelBox& other) {
                return other.Grown(2).Overlaps(label);
            });
            if (free && label.left >= box.left && label.right <= box.right) {
                m_surface.Text(QPointF(label.left, label.top), text, m_small, kPrecipitationEdgeColor);
                labels.push_back(label);
            }
        }
        m_surface.EndGroup();
    }
}

void MeteogramPainter::TimeAxis() {
    const double hourTop = m_layout.axisTop + 4;
    const double dayTop = hourTop + m_metrics.Height() + 3;
    // The same step the constructor used for m_ticks.
    const int step = TickHours(m_layout.PixelsPerHour(), kLeastHourLabelPixels);
    // Hour labels are drawn only when ticks are less than a day apart.
    if (step < 24) {
        for (const UtcTime tick : m_ticks) {
            const QString text = QStringLiteral("%1").arg(SplitUtcTime(tick).hour, 2, 10, QLatin1Char('0'));
            const double left = std::round(m_layout.X(tick) - m_metrics.Advance(text) / 2.0);
            // A label cut by the frame's corner would run into "UTC" or off the picture.
            if (left < m_layout.left - 1 || left + m_metrics.Advance(text) > m_surface.Width() - 2) continue;
            m_surface.Text(QPointF(left, hourTop), text, m_font, kMeteogramLabelColor);
        }
        m_surface.Text(QPointF(m_layout.left - 5 - m_metrics.Advance(QStringLiteral("UTC")), hourTop),
                       QStringLiteral("UTC"), m_font, kMeteogramLabelColor);
    }
    // Each day's label centred on the part of it the axis shows, as full as the room allows.
    const std::chrono::days days{1};
    const double dayPixels = m_layout.PixelsPerHour() * 24;
    DayLabelForm form = DayLabelForm::Day;
    // The fullest form whose label for the first day, plus 24 px, fits in one day's width is
    // chosen. That one form is then used for every day, and Day is the fallback.
    for (const DayLabelForm f : {DayLabelForm::Full, DayLabelForm::WeekdayDayMonth, DayLabelForm::DayMonth}) {
        if (m_metrics.Advance(qs(DayLabel(m_layout.from, f))) + 24 <= dayPixels) {
            form = f;
            break;
        }
    }
    double lastRight = -1e9;
    // Days run from midnight of `from` until `to`. The first and last may be only partly shown.
    for (UtcTime day = std::chrono::floor<std::chrono::days>(m_layout.from); day < m_layout.to; day += days) {
        const double a = std::max(m_layout.left, m_layout.X(day));
        const double b = std::min(m_layout.right, m_layout.X(day + days));
        // Day numbers alone still name the month at its first day and at the first day shown.
        QString text = qs(DayLabel(day, form));
        // lastRight still below zero means no day label has been drawn yet.
        if (form == DayLabelForm::Day && (lastRight < 0 || SplitUtcTime(day).day == 1)) {
            const QString named = qs(DayLabel(day, DayLabelForm::DayMonth));
            if (m_metrics.Advance(named) + 4 <= b - a) text = named;
        }
        const double width = m_metrics.Advance(text);
        // A day cut short by the axis keeps its label only when the label fits the part shown.
        if (b - a < width + 4) continue;
        const double left = std::round((a + b - width) / 2);
        // Labels closer than 6 px to the previous one are skipped.
        if (left < lastRight + 6) continue;
        // Day numbers alone use the regular font. Fuller labels use the bold heading font.
        m_surface.Text(QPointF(left, dayTop), text, form == DayLabelForm::Day ? m_font : m_heading,
                       kMeteogramTextColor);
        lastRight = left + width;
    }
}

void MeteogramPainter::Message(const PixelBox& box, const QString& text) {
    // Near the top of the box, or centred when the box is too short for that.
    const double top =
        std::min(box.top + 6, std::round((box.top + box.bottom - m_smallMetrics.Height()) / 2));
    m_surface.Text(QPointF(box.left + 8, top), text, m_small, kMeteogramLabelColor);
}

double MeteogramPainter::ValueY(const PixelBox& box, const ValueScale& scale, double v) {
    // Linear, with low at the bottom and high at the top. For a box 100..300, a scale 0..20 and v
    // 5, the result is 300 - 0.25 × 200 = 250. It needs high greater than low.
    return box.bottom - (v - scale.low) / (scale.high - scale.low) * box.Height();
}
