#include "chart/meteogram.h"

#include <QFont>
#include <QString>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <numbers>

#include "chart/meteogram_axes.h"
#include "platform/canvas.h"
#include "platform/paint_surface.h"
#include "platform/stamp_image.h"
#include "platform/text_metrics.h"
#include "plot/chart_station_model.h"
#include "plot/model_colors.h"
#include "plot/pixel_box.h"
#include "plot/symbol_store.h"
#include "plot/truncation.h"
#include "plot/wind_barb.h"

namespace {

using Minutes = std::chrono::minutes;

// The bands of the picture, pixels.
constexpr double kLeftMargin = 66;
constexpr double kRightMargin = 18;
constexpr double kTitleBand = 50;
constexpr double kHeadingBand = 18;
constexpr double kWeatherRow = 30;
constexpr double kCloudRow = 24;
constexpr double kTendencyRow = 20;
constexpr double kWindRow = 82;
constexpr double kAxisBand = 42;
constexpr double kPanelGap = 6;
// The value panels share what is left in these proportions: temperature, pressure, precipitation.
constexpr double kTemperatureShare = 3.0;
constexpr double kPressureShare = 2.4;
constexpr double kPrecipitationShare = 1.4;
// Value labels keep this far apart on a scale; symbols along the time axis this far apart.
constexpr double kLeastTickPixels = 26;
constexpr double kLeastHourLabelPixels = 34;
constexpr double kSymbolGap = 3;
constexpr double kLeastBarbSpacing = 24;
constexpr double kLeastWindFigureSpacing = 48;

// The wind symbol along the time axis: a staff from the observation's point, short enough that a wind from
// north or south stays within its row.
constexpr WindBarbGeometry kMeteogramBarb = {0.0, 30.0, 6.0, 3.0, 4.0, 3.0, 1.5, 10.0, 5.0, false};
constexpr double kCalmRadius = 4.5;
constexpr double kLeastWindKnots = 0.5;

// Colours, 0x00BBGGRR.
constexpr TColor kFrameColor = 0x808080;
constexpr TColor kGridColor = 0xE4E4E4;
constexpr TColor kDayLineColor = 0xA8A8A8;
constexpr TColor kGapColor = 0xEEEEEE;
constexpr TColor kTextColor = 0x202020;
constexpr TColor kLabelColor = 0x505050;
constexpr TColor kMaxTemperatureColor = 0x0050E0;
constexpr TColor kMinTemperatureColor = 0xB07000;
constexpr TColor kLongPrecipitationColor = 0xF2D9B3;
constexpr TColor kShortPrecipitationColor = 0xD9A060;
constexpr TColor kPrecipitationEdgeColor = 0x96501E;
// A period this long or longer is drawn in the paler colour, under the shorter ones.
constexpr double kLongPrecipitationHours = 12;

// Values beyond these are no observation; they would only squash the scales.
constexpr double kMostDegreesC = 100;
constexpr double kLeastPressureHpa = 850;
constexpr double kLeastStationPressureHpa = 300;
constexpr double kMostPressureHpa = 1100;
constexpr double kMostPressureChangeHpa = 100;
constexpr double kMostPrecipitationMm = 2000;
constexpr double kMostPrecipitationHours = 48;
constexpr double kMostWindKnots = 1000;

// How far the fitted time axis reaches past the first and last points.
constexpr Minutes kLeastAxisMargin{60};
constexpr Minutes kLoneAxisMargin{180};

QFont labelFont(int pixels, bool bold) {
    QFont font = CanvasFont();
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

SurfaceFormat surfaceFormatOf(ChartFormat format) {
    switch (format) {
        case ChartFormat::Svg:
            return SurfaceFormat::Svg;
        case ChartFormat::Pdf:
            return SurfaceFormat::Pdf;
        case ChartFormat::Png:
            break;
    }
    return SurfaceFormat::Png;
}

std::string shortest(double v) {
    char text[32];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, v);
    return std::string(text, written.ptr);
}

QString qs(const std::string& text) { return QString::fromStdString(text); }

std::optional<double> within(const std::optional<double>& value, double least, double most) {
    if (!value || !std::isfinite(*value) || *value < least || *value > most) return std::nullopt;
    return value;
}

template <class T>
std::optional<T> reported(const Observed<T>& value) {
    return value.isReported() ? std::optional<T>(value.value) : std::nullopt;
}

// A value for a label: one decimal, without a trailing ".0" when `dropWhole`.
QString decimal(double value, bool dropWhole) {
    if (dropWhole && std::fabs(value - std::round(value)) < 0.05) return QString::number(std::lround(value));
    return QString::number(value, 'f', 1);
}

// ppp with its sign, in hPa: "+1.2", "-0.4", "0.0".
QString changeLabel(double hpa) {
    const QString figures = QString::number(std::fabs(hpa), 'f', 1);
    if (std::llround(std::fabs(hpa) * 10) == 0) return figures;
    return (hpa < 0 ? QStringLiteral("-") : QStringLiteral("+")) + figures;
}

QRectF rectOf(const PixelBox& box) { return QRectF(box.left, box.top, box.Width(), box.Height()); }

// The points to draw: in time order, one per time (the first given), within the axis when one is asked.
std::vector<MeteogramPoint> orderedPoints(const MeteogramRequest& request) {
    std::vector<MeteogramPoint> points;
    for (const MeteogramPoint& point : request.points) {
        if (request.from && point.time < *request.from) continue;
        if (request.to && point.time > *request.to) continue;
        points.push_back(point);
    }
    std::stable_sort(points.begin(), points.end(),
                     [](const MeteogramPoint& a, const MeteogramPoint& b) { return a.time < b.time; });
    points.erase(
        std::unique(points.begin(), points.end(),
                    [](const MeteogramPoint& a, const MeteogramPoint& b) { return a.time == b.time; }),
        points.end());
    return points;
}

std::optional<UtcTime> precipitationStart(const MeteogramPoint& point) {
    const auto hours = within(point.precipitationHours, 0, kMostPrecipitationHours);
    if (!hours || !within(point.precipitationMm, 0, kMostPrecipitationMm)) return std::nullopt;
    return point.time - Minutes(std::lround(*hours * 60));
}

// The shared time axis and the picture's boxes.
struct Layout {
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

    double X(UtcTime time) const {
        const double span = static_cast<double>((to - from).count());
        return left + static_cast<double>((time - from).count()) / span * (right - left);
    }
    double PixelsPerHour() const { return (right - left) * 60 / static_cast<double>((to - from).count()); }
};

Layout layOut(const MeteogramRequest& request, UtcTime from, UtcTime to) {
    Layout layout;
    layout.from = from;
    layout.to = to;
    layout.left = kLeftMargin;
    layout.right = request.width - kRightMargin;
    const auto row = [&layout](double top, double height) {
        return PixelBox{layout.left, top, layout.right, top + height};
    };
    const double fixed = kTitleBand + kWeatherRow + kCloudRow + 4 * kHeadingBand + kTendencyRow + kWindRow +
                         kAxisBand + 4 * kPanelGap;
    const double share =
        (request.height - fixed) / (kTemperatureShare + kPressureShare + kPrecipitationShare);
    double top = kTitleBand;
    layout.weather = row(top, kWeatherRow);
    layout.cloud = row(layout.weather.bottom, kCloudRow);
    top = layout.cloud.bottom + kPanelGap + kHeadingBand;
    layout.temperature = row(top, std::floor(share * kTemperatureShare));
    top = layout.temperature.bottom + kPanelGap + kHeadingBand;
    layout.pressure = row(top, std::floor(share * kPressureShare));
    layout.tendency = row(layout.pressure.bottom, kTendencyRow);
    layout.wind = row(layout.tendency.bottom + kPanelGap + kHeadingBand, kWindRow);
    top = layout.wind.bottom + kPanelGap + kHeadingBand;
    layout.precipitation = row(top, std::floor(share * kPrecipitationShare));
    layout.axisTop = layout.precipitation.bottom;
    return layout;
}

// The drawing, with what every part shares.
class Painter {
  public:
    Painter(PaintSurface& surface, const Layout& layout, const std::vector<MeteogramPoint>& points,
            const std::vector<bool>& breakBefore, SymbolStore& symbols)
        : m_surface(surface),
          m_layout(layout),
          m_points(points),
          m_breakBefore(breakBefore),
          m_symbols(symbols),
          m_font(labelFont(12, false)),
          m_small(labelFont(11, false)),
          m_heading(labelFont(12, true)),
          m_metrics(m_font),
          m_smallMetrics(m_small) {
        m_ticks = TimeTicks(layout.from, layout.to, TickHours(layout.PixelsPerHour(), kLeastHourLabelPixels));
    }

    void Backdrop(const PixelBox& box) {
        // A missing time shades the stretch it leaves empty, so that a gap reads as one.
        for (std::size_t i = 1; i < m_points.size(); ++i) {
            if (!m_breakBefore[i]) continue;
            const double a = m_layout.X(m_points[i - 1].time);
            const double b = m_layout.X(m_points[i].time);
            m_surface.FillRect(QRectF(a, box.top, b - a, box.Height()), kGapColor);
        }
        for (const UtcTime tick : m_ticks) {
            const bool midnight = tick == std::chrono::floor<std::chrono::days>(tick);
            const double x = std::round(m_layout.X(tick)) + 0.5;
            m_surface.Line(QPointF(x, box.top), QPointF(x, box.bottom),
                           LinePen{midnight ? kDayLineColor : kGridColor, 1, false, false});
        }
    }

    void Frame(const PixelBox& box) {
        m_surface.StrokeRect(rectOf(box), LinePen{kFrameColor, 1, false, false});
    }

    // Horizontal lines and their labels left of the box.
    void ValueGrid(const PixelBox& box, const ValueScale& scale, int decimals) {
        for (double v = scale.low; v <= scale.high + scale.step / 2; v += scale.step) {
            const double y = std::round(yOf(box, scale, v)) + 0.5;
            if (v > scale.low + scale.step / 2 && v < scale.high - scale.step / 2) {
                m_surface.Line(QPointF(box.left, y), QPointF(box.right, y),
                               LinePen{kGridColor, 1, false, false});
            }
            const QString text = QString::number(std::fabs(v) < scale.step / 1000 ? 0.0 : v, 'f', decimals);
            const double width = m_metrics.Advance(text);
            // The lowest label stays within the panel's height, clear of the row or axis under it.
            const double top = std::min(y - m_metrics.Height() / 2.0, box.bottom - m_metrics.Height() + 2);
            m_surface.Text(QPointF(box.left - 5 - width, top), text, m_font, kLabelColor);
        }
    }

    // The panel's heading above it, then a legend of (sample, text) entries.
    void Heading(const PixelBox& box, const QString& heading,
                 const std::vector<std::pair<std::function<void(QPointF)>, QString>>& legend) {
        const double top = box.top - kHeadingBand + 2;
        const int room = static_cast<int>(box.Width());
        m_surface.Text(QPointF(box.left, top), TextMetrics(m_heading).Elided(heading, room), m_heading,
                       kTextColor);
        double x = box.left + TextMetrics(m_heading).Advance(heading) + 24;
        // On a narrow picture the legend stops at the frame's edge: whole entries, the last one cut short.
        for (const auto& [sample, text] : legend) {
            const int left = static_cast<int>(box.right - x - 22);
            if (left < m_metrics.Advance(QStringLiteral("m..."))) break;
            sample(QPointF(x, top + m_metrics.Height() / 2.0));
            x += 22;
            const QString shown = m_metrics.Elided(text, left);
            m_surface.Text(QPointF(x, top), shown, m_font, kLabelColor);
            if (shown != text) break;
            x += m_metrics.Advance(text) + 16;
        }
    }

    void RowLabel(const PixelBox& box, const QString& text) {
        const double width = m_metrics.Advance(text);
        m_surface.Text(QPointF(box.left - 5 - width, (box.top + box.bottom) / 2 - m_metrics.Height() / 2.0),
                       text, m_font, kLabelColor);
    }

    void Series(const char* name, TColor color, const PixelBox& box, const ValueScale& scale,
                const std::function<std::optional<double>(const MeteogramPoint&)>& value) {
        m_surface.BeginGroup(QPointF(0, 0), {{"data-series", name}});
        QPolygonF line;
        const LinePen pen{color, 1.8, false, true};
        const auto flush = [&] {
            if (line.size() >= 2) m_surface.Polyline(line, pen);
            line.clear();
        };
        for (std::size_t i = 0; i < m_points.size(); ++i) {
            const std::optional<double> v = value(m_points[i]);
            if (!v || m_breakBefore[i]) flush();
            if (v) line << QPointF(m_layout.X(m_points[i].time), yOf(box, scale, *v));
        }
        flush();
        for (const MeteogramPoint& point : m_points) {
            if (const std::optional<double> v = value(point)) {
                m_surface.Disc(QPointF(m_layout.X(point.time), yOf(box, scale, *v)), 2.6, color);
            }
        }
        m_surface.EndGroup();
    }

    // A triangle pointing up (a maximum) or down (a minimum) at the value.
    void Extreme(QPointF at, bool up, TColor color) {
        const double s = up ? -1 : 1;
        QPolygonF triangle;
        triangle << QPointF(at.x() - 4.5, at.y() - 3 * s) << QPointF(at.x() + 4.5, at.y() - 3 * s)
                 << QPointF(at.x(), at.y() + 4.5 * s) << QPointF(at.x() - 4.5, at.y() - 3 * s);
        m_surface.FillRings({triangle}, color);
    }

    // The reported maxima and minima, each with its value beside it when the panel has room there.
    void Extremes(const PixelBox& box, const ValueScale& scale) {
        for (const MeteogramPoint& point : m_points) {
            const double x = m_layout.X(point.time);
            const auto mark = [&](const std::optional<double>& value, bool up, TColor color) {
                if (!value) return;
                const double y = yOf(box, scale, *value);
                Extreme(QPointF(x, y), up, color);
                const QString text = QString::number(*value, 'f', 1);
                const double width = m_smallMetrics.Advance(text);
                const double top = std::round(y - m_smallMetrics.Height() / 2.0);
                if (x + 7 + width > box.right - 2 || top < box.top + 1 ||
                    top + m_smallMetrics.Height() > box.bottom)
                    return;
                m_surface.Text(QPointF(std::round(x + 7), top), text, m_small, color);
            };
            mark(within(point.maxTemperatureC, -kMostDegreesC, kMostDegreesC), true, kMaxTemperatureColor);
            mark(within(point.minTemperatureC, -kMostDegreesC, kMostDegreesC), false, kMinTemperatureColor);
        }
    }

    // One symbol per time, centred on it and in the row's middle; one that would touch the one before is
    // left out.
    // Returns how many were drawn.
    int Symbols(const PixelBox& box, TSymbolFamily family,
                const std::function<std::optional<int>(const MeteogramPoint&)>& code) {
        double lastRight = -1e9;
        int drawn = 0;
        for (const MeteogramPoint& point : m_points) {
            const std::optional<int> c = code(point);
            if (!c) continue;
            const StampImage* stamp = m_symbols.Stamp(family, *c);
            if (stamp == nullptr) continue;
            const double left = std::round(m_layout.X(point.time) - stamp->Width() / 2.0);
            if (left < lastRight + kSymbolGap) continue;
            m_surface.Stamp(QPointF(left, std::round((box.top + box.bottom - stamp->Height()) / 2)), *stamp);
            lastRight = left + stamp->Width();
            ++drawn;
        }
        return drawn;
    }

    // N's symbol with its figure beside it: the small circle alone is hard to read at a glance.
    void CloudCover(const PixelBox& box) {
        double lastRight = -1e9;
        const double middle = (box.top + box.bottom) / 2;
        for (const MeteogramPoint& point : m_points) {
            if (!point.totalCloudOktas || *point.totalCloudOktas < 0 || *point.totalCloudOktas > 10) continue;
            const int oktas = *point.totalCloudOktas;
            const StampImage* stamp = m_symbols.Stamp(sfCloudCover, oktas);
            if (stamp == nullptr) continue;
            const QString text = oktas == 10 ? QStringLiteral("/") : QString::number(oktas);
            const double left = std::round(m_layout.X(point.time) - stamp->Width() / 2.0);
            const double right = left + stamp->Width() + 2 + m_smallMetrics.Advance(text);
            if (left < lastRight + 2 * kSymbolGap || right > box.right) continue;
            m_surface.Stamp(QPointF(left, std::round(middle - stamp->Height() / 2.0)), *stamp);
            m_surface.Text(
                QPointF(left + stamp->Width() + 2, std::round(middle - m_smallMetrics.Height() / 2.0)), text,
                m_small, kCloudColor);
            lastRight = right;
        }
    }

    // The tendency symbol and ppp under the pressure panel, for each time that has room.
    void Tendencies(const PixelBox& box) {
        double lastRight = -1e9;
        for (const MeteogramPoint& point : m_points) {
            const auto change =
                within(point.pressureChangeHpa, -kMostPressureChangeHpa, kMostPressureChangeHpa);
            const bool symbol = point.tendency && *point.tendency >= 0 && *point.tendency <= 8;
            if (!change && !symbol) continue;
            const QString text = change ? changeLabel(*change) : QString();
            const double textWidth = change ? m_smallMetrics.Advance(text) : 0;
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
                m_surface.Text(
                    QPointF(left + symbolWidth, (box.top + box.bottom - m_smallMetrics.Height()) / 2), text,
                    m_small, kPressureColor);
            }
            lastRight = left + textWidth + symbolWidth;
        }
    }

    void Winds(const PixelBox& box, bool southern) {
        const double y = std::round((box.top + box.bottom) / 2);
        double lastX = -1e9;
        WindBarbGeometry geometry = kMeteogramBarb;
        geometry.counterClockwise = southern;
        for (std::size_t i = 0; i < m_points.size(); ++i) {
            const MeteogramPoint& point = m_points[i];
            const auto speed = within(point.windSpeedKnots, 0, kMostWindKnots);
            const auto direction = point.windDirectionDegrees;
            const bool calm = speed ? *speed < kLeastWindKnots : direction && *direction == 0;
            const bool pointed =
                speed && direction && *direction > 0 && *direction <= 360 && !point.windVariable;
            if (!calm && !pointed && !speed) continue;
            const double x = std::round(m_layout.X(point.time));
            if (x - lastX < kLeastBarbSpacing) continue;
            lastX = x;
            std::vector<GroupAttribute> attributes = {{"data-time", FormatUtcTime(point.time)}};
            if (speed) attributes.push_back({"data-wind-kt", shortest(*speed)});
            if (direction && pointed) attributes.push_back({"data-wind-dir", shortest(*direction)});
            m_surface.BeginGroup(QPointF(x, y), attributes);
            const LinePen pen{kWindColor, 1.3, false, true};
            if (calm) {
                m_surface.Circle(QPointF(0, 0), kCalmRadius, pen);
            } else if (!pointed) {
                // A speed without a direction to point it: the speed alone, as figures.
                const QString text = QString::number(std::lround(*speed)) + QStringLiteral(" kt");
                m_surface.Text(QPointF(-m_smallMetrics.Advance(text) / 2.0, -m_smallMetrics.Height() / 2.0),
                               text, m_small, kWindColor);
            } else {
                const int angle = TruncToInt32(std::round(std::remainder(*direction - 90, 360.0)));
                std::vector<BarbLine> lines = WindBarbLines(*speed, angle, 0, 0, geometry);
                if (lines.empty()) {
                    // Too light for a barb, but a staff still shows where the wind comes from.
                    const double radians = angle * std::numbers::pi / 180;
                    lines.push_back({0, 0, TruncToInt32(geometry.staffLength * std::cos(radians)),
                                     TruncToInt32(geometry.staffLength * std::sin(radians))});
                }
                for (const BarbLine& line : lines) {
                    m_surface.Line(QPointF(line.x1, line.y1), QPointF(line.x2, line.y2), pen);
                }
                m_surface.Disc(QPointF(0, 0), 2, kWindColor);
                // With room between the times, the speed in figures beside the point, away from the staff.
                const double before = i > 0 ? x - m_layout.X(m_points[i - 1].time) : 1e9;
                const double after = i + 1 < m_points.size() ? m_layout.X(m_points[i + 1].time) - x : 1e9;
                if (std::min(before, after) >= kLeastWindFigureSpacing) {
                    const QString text = QString::number(std::lround(*speed));
                    const double width = m_smallMetrics.Advance(text);
                    const bool staffRight = std::cos(angle * std::numbers::pi / 180) > 0.1;
                    m_surface.Text(QPointF(staffRight ? -5 - width : 5, -m_smallMetrics.Height() / 2.0), text,
                                   m_small, kLabelColor);
                }
            }
            m_surface.EndGroup();
        }
    }

    void Precipitation(const PixelBox& box, const ValueScale& scale) {
        struct Bar {
            const MeteogramPoint* point;
            double mm;
            std::optional<double> hours;
        };
        std::vector<Bar> bars;
        for (const MeteogramPoint& point : m_points) {
            if (const auto mm = within(point.precipitationMm, 0, kMostPrecipitationMm)) {
                bars.push_back({&point, *mm, within(point.precipitationHours, 0, kMostPrecipitationHours)});
            }
        }
        // Longer periods first, so that the shorter ones within them stay in sight.
        std::stable_sort(bars.begin(), bars.end(), [](const Bar& a, const Bar& b) {
            return a.hours.value_or(0) > b.hours.value_or(0);
        });
        std::vector<PixelBox> labels;
        for (const Bar& bar : bars) {
            std::vector<GroupAttribute> attributes = {{"data-time", FormatUtcTime(bar.point->time)},
                                                      {"data-precipitation-mm", shortest(bar.mm)}};
            if (bar.hours) attributes.push_back({"data-precipitation-hours", shortest(*bar.hours)});
            m_surface.BeginGroup(QPointF(0, 0), attributes);
            const double right = m_layout.X(bar.point->time);
            const double left = std::max(
                box.left,
                bar.hours ? m_layout.X(bar.point->time - Minutes(std::lround(*bar.hours * 60))) : right - 6);
            const double top = yOf(box, scale, bar.mm);
            if (bar.mm > 0 && right > left) {
                const bool longPeriod = bar.hours.value_or(0) >= kLongPrecipitationHours;
                const QRectF rect(left, top, right - left, box.bottom - top);
                m_surface.FillRect(rect, longPeriod ? kLongPrecipitationColor : kShortPrecipitationColor);
                m_surface.StrokeRect(rect, LinePen{kPrecipitationEdgeColor, 1, false, true});
                const QString text = decimal(bar.mm, true);
                const double width = m_smallMetrics.Advance(text);
                const double height = m_smallMetrics.Height();
                const double labelLeft = std::round((left + right - width) / 2);
                const double labelTop = std::max(box.top + 1, top - height - 1);
                const PixelBox label{labelLeft, labelTop, labelLeft + width, labelTop + height};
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

    // Hours under each tick, the days under them.
    void TimeAxis() {
        const double hourTop = m_layout.axisTop + 4;
        const double dayTop = hourTop + m_metrics.Height() + 3;
        const int step = TickHours(m_layout.PixelsPerHour(), kLeastHourLabelPixels);
        if (step < 24) {
            for (const UtcTime tick : m_ticks) {
                const QString text =
                    QStringLiteral("%1").arg(SplitUtcTime(tick).hour, 2, 10, QLatin1Char('0'));
                const double left = std::round(m_layout.X(tick) - m_metrics.Advance(text) / 2.0);
                // A label cut by the frame's corner would run into "UTC" or off the picture.
                if (left < m_layout.left - 1 || left + m_metrics.Advance(text) > m_surface.Width() - 2)
                    continue;
                m_surface.Text(QPointF(left, hourTop), text, m_font, kLabelColor);
            }
            m_surface.Text(QPointF(m_layout.left - 5 - m_metrics.Advance(QStringLiteral("UTC")), hourTop),
                           QStringLiteral("UTC"), m_font, kLabelColor);
        }
        // Each day's label centred on the part of it the axis shows, as full as the room allows.
        const std::chrono::days days{1};
        const double dayPixels = m_layout.PixelsPerHour() * 24;
        DayLabelForm form = DayLabelForm::Day;
        for (const DayLabelForm f :
             {DayLabelForm::Full, DayLabelForm::WeekdayDayMonth, DayLabelForm::DayMonth}) {
            if (m_metrics.Advance(qs(DayLabel(m_layout.from, f))) + 24 <= dayPixels) {
                form = f;
                break;
            }
        }
        double lastRight = -1e9;
        for (UtcTime day = std::chrono::floor<std::chrono::days>(m_layout.from); day < m_layout.to;
             day += days) {
            const double a = std::max(m_layout.left, m_layout.X(day));
            const double b = std::min(m_layout.right, m_layout.X(day + days));
            // Day numbers alone still name the month at its first day and at the first day shown.
            QString text = qs(DayLabel(day, form));
            if (form == DayLabelForm::Day && (lastRight < 0 || SplitUtcTime(day).day == 1)) {
                const QString named = qs(DayLabel(day, DayLabelForm::DayMonth));
                if (m_metrics.Advance(named) + 4 <= b - a) text = named;
            }
            const double width = m_metrics.Advance(text);
            // A day cut short by the axis keeps its label only when the label fits the part shown.
            if (b - a < width + 4) continue;
            const double left = std::round((a + b - width) / 2);
            if (left < lastRight + 6) continue;
            m_surface.Text(QPointF(left, dayTop), text, form == DayLabelForm::Day ? m_font : m_heading,
                           kTextColor);
            lastRight = left + width;
        }
    }

    void Message(const PixelBox& box, const QString& text) {
        const double top =
            std::min(box.top + 6, std::round((box.top + box.bottom - m_smallMetrics.Height()) / 2));
        m_surface.Text(QPointF(box.left + 8, top), text, m_small, kLabelColor);
    }

    static double yOf(const PixelBox& box, const ValueScale& scale, double v) {
        return box.bottom - (v - scale.low) / (scale.high - scale.low) * box.Height();
    }

  private:
    PaintSurface& m_surface;
    const Layout& m_layout;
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

// The range of the values the getters give over the points, or nothing when none has a value.
std::optional<std::pair<double, double>> rangeOf(
    const std::vector<MeteogramPoint>& points,
    const std::vector<std::function<std::optional<double>(const MeteogramPoint&)>>& values) {
    std::optional<std::pair<double, double>> range;
    for (const MeteogramPoint& point : points) {
        for (const auto& value : values) {
            const std::optional<double> v = value(point);
            if (!v) continue;
            if (!range) range = std::pair{*v, *v};
            range->first = std::min(range->first, *v);
            range->second = std::max(range->second, *v);
        }
    }
    return range;
}

int maxTicksFor(const PixelBox& box) {
    return std::max(2, static_cast<int>(box.Height() / kLeastTickPixels));
}

int decimalsFor(const ValueScale& scale) { return scale.step < 1 - 1e-9 ? 1 : 0; }

std::string titleText(const MeteogramRequest& request) {
    std::string title = request.station;
    if (!request.stationName.empty()) title += "  " + request.stationName;
    return title;
}

std::string subtitleText(const MeteogramRequest& request, const std::vector<MeteogramPoint>& points,
                         int gaps) {
    std::string text = FullTimeLabel(points.front().time);
    if (points.size() > 1) text += "  to  " + FullTimeLabel(points.back().time);
    text += "   \u00b7   " + std::to_string(points.size()) +
            (points.size() == 1 ? " observation time" : " observation times");
    if (gaps > 0) text += ", " + std::to_string(gaps) + (gaps == 1 ? " gap" : " gaps");
    if (request.latitude && request.longitude) {
        const auto degrees = [](double v, char positive, char negative) {
            return QString::number(std::fabs(v), 'f', 2).toStdString() + "\u00b0" +
                   (v < 0 ? negative : positive);
        };
        text += "   \u00b7   " + degrees(*request.latitude, 'N', 'S') + " " +
                degrees(*request.longitude, 'E', 'W');
        if (request.elevationMetres)
            text += ", " + std::to_string(std::lround(*request.elevationMetres)) + " m";
    }
    return text;
}

std::function<void(QPointF)> lineSample(PaintSurface& surface, TColor color) {
    return [&surface, color](QPointF at) {
        surface.Line(at + QPointF(-2, 0), at + QPointF(16, 0), LinePen{color, 1.8, false, true});
        surface.Disc(at + QPointF(7, 0), 2.6, color);
    };
}

}  // namespace

MeteogramPoint MeteogramPointOf(const SynopReport& report, UtcTime time) {
    const CommonValues& v = report.values;
    MeteogramPoint point;
    point.time = time;
    point.airTemperatureC = reported(v.airTemperatureC);
    point.dewPointC = reported(v.dewPointC);
    point.maxTemperatureC = reported(v.maxTemperatureC);
    point.minTemperatureC = reported(v.minTemperatureC);
    point.seaLevelPressureHpa = reported(v.seaLevelPressureHpa);
    point.stationPressureHpa = reported(v.stationPressureHpa);
    point.pressureChangeHpa = reported(v.pressureChange3hHpa);
    point.tendency = reported(v.tendencyCharacteristic);
    if (v.weatherTables == WeatherTables::Manned) point.presentWeather = reported(v.presentWeather);
    point.totalCloudOktas = reported(v.totalCloudOktas);
    if (v.totalCloudOktas.state == ValueState::NotReported) point.totalCloudOktas = 10;
    if (v.precipitationMm.isReported()) {
        point.precipitationMm = v.precipitationMm.value;
        point.precipitationHours = reported(v.precipitationPeriodH);
    } else if (v.precipitationSection3Mm.isReported()) {
        point.precipitationMm = v.precipitationSection3Mm.value;
        point.precipitationHours = reported(v.precipitationSection3PeriodH);
    }
    if (v.calm) {
        point.windDirectionDegrees = 0.0;
        point.windSpeedKnots = 0.0;
        return point;
    }
    point.windVariable = v.windVariable;
    point.windDirectionDegrees = reported(v.windDirectionDeg);
    // Knots as sent: through m/s and back they come out a hair under, and 49 kt loses its pennant.
    if (report.windUnit == WindUnit::Knots) {
        point.windSpeedKnots = reported(v.windSpeedAsReported);
    } else if (v.windSpeedMs.isReported()) {
        point.windSpeedKnots = v.windSpeedMs.value * kKnotsPerMetrePerSecond;
    }
    return point;
}

std::vector<std::size_t> SeriesBreaks(const std::vector<UtcTime>& times) {
    std::vector<std::size_t> breaks;
    if (times.size() < 3) return breaks;
    std::vector<Minutes::rep> intervals;
    intervals.reserve(times.size() - 1);
    for (std::size_t i = 1; i < times.size(); ++i) intervals.push_back((times[i] - times[i - 1]).count());
    std::vector<Minutes::rep> sorted = intervals;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t middle = sorted.size() / 2;
    const double median = sorted.size() % 2 == 1
                              ? static_cast<double>(sorted[middle])
                              : static_cast<double>(sorted[middle - 1] + sorted[middle]) / 2;
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        if (static_cast<double>(intervals[i]) > 1.5 * median) breaks.push_back(i + 1);
    }
    return breaks;
}

MeteogramResult RenderMeteogram(const MeteogramRequest& request, ChartFormat format) {
    MeteogramResult result;
    if (request.width < kLeastMeteogramWidth || request.width > kMostMeteogramSide ||
        request.height < kLeastMeteogramHeight || request.height > kMostMeteogramSide) {
        result.errors.push_back("the meteogram's size must be " + std::to_string(kLeastMeteogramWidth) +
                                " to " + std::to_string(kMostMeteogramSide) + " pixels wide and " +
                                std::to_string(kLeastMeteogramHeight) + " to " +
                                std::to_string(kMostMeteogramSide) + " high");
        return result;
    }
    if (request.from && request.to && *request.to <= *request.from) {
        result.errors.push_back("the meteogram's period must end after it begins");
        return result;
    }
    const std::vector<MeteogramPoint> points = orderedPoints(request);
    if (points.empty()) {
        result.errors.push_back("no observation of station " + request.station + " to draw");
        return result;
    }

    std::vector<UtcTime> times;
    for (const MeteogramPoint& point : points) times.push_back(point.time);
    std::vector<bool> breakBefore(points.size(), false);
    for (const std::size_t i : SeriesBreaks(times)) breakBefore[i] = true;
    result.times = static_cast<int>(points.size());
    result.gaps = static_cast<int>(std::count(breakBefore.begin(), breakBefore.end(), true));

    // The axis: as asked, or the points and their precipitation periods with a margin.
    UtcTime first = times.front();
    for (const MeteogramPoint& point : points) {
        if (const auto start = precipitationStart(point)) first = std::min(first, *start);
    }
    Minutes margin = kLoneAxisMargin;
    if (times.size() > 1) {
        margin = std::max(kLeastAxisMargin,
                          (times.back() - times.front()) / static_cast<long>(times.size() - 1) / 2);
    }
    const UtcTime from = request.from.value_or(first - margin);
    const UtcTime to = request.to.value_or(std::max(times.back(), from) + margin);
    const Layout layout = layOut(request, from, to);

    const QString title = qs(titleText(request));
    PaintSurface surface(surfaceFormatOf(format), request.width, request.height, title);
    SymbolStore symbols(request.symbolRoot);
    Painter painter(surface, layout, points, breakBefore, symbols);

    const auto temperature = [](const MeteogramPoint& p) {
        return within(p.airTemperatureC, -kMostDegreesC, kMostDegreesC);
    };
    const auto dewPoint = [](const MeteogramPoint& p) {
        return within(p.dewPointC, -kMostDegreesC, kMostDegreesC);
    };
    const auto maximum = [](const MeteogramPoint& p) {
        return within(p.maxTemperatureC, -kMostDegreesC, kMostDegreesC);
    };
    const auto minimum = [](const MeteogramPoint& p) {
        return within(p.minTemperatureC, -kMostDegreesC, kMostDegreesC);
    };
    const std::function<std::optional<double>(const MeteogramPoint&)> seaLevelPressure =
        [](const MeteogramPoint& p) {
            return within(p.seaLevelPressureHpa, kLeastPressureHpa, kMostPressureHpa);
        };
    // A mountain station that reports no sea-level pressure still has its own pressure to show.
    const bool atSeaLevel = rangeOf(points, {seaLevelPressure}).has_value();
    const std::function<std::optional<double>(const MeteogramPoint&)> pressure =
        atSeaLevel ? seaLevelPressure
                   : std::function<std::optional<double>(const MeteogramPoint&)>([](const MeteogramPoint& p) {
                         return within(p.stationPressureHpa, kLeastStationPressureHpa, kMostPressureHpa);
                     });
    const auto precipitation = [](const MeteogramPoint& p) {
        return within(p.precipitationMm, 0, kMostPrecipitationMm);
    };

    const auto temperatureRange = rangeOf(points, {temperature, dewPoint, maximum, minimum});
    const ValueScale temperatureScale =
        temperatureRange ? NiceScale(temperatureRange->first - 0.5, temperatureRange->second + 0.5, 4,
                                     maxTicksFor(layout.temperature), false)
                         : ValueScale{0, 10, 5};
    const auto pressureRange = rangeOf(points, {pressure});
    const ValueScale pressureScale = pressureRange
                                         ? NiceScale(pressureRange->first - 0.5, pressureRange->second + 0.5,
                                                     4, maxTicksFor(layout.pressure), false)
                                         : ValueScale{1000, 1020, 10};
    const auto precipitationRange = rangeOf(points, {precipitation});
    const ValueScale precipitationScale =
        NiceScale(0, precipitationRange ? precipitationRange->second * 1.15 : 1, 1,
                  std::min(5, maxTicksFor(layout.precipitation)), true);

    for (const PixelBox* box : {&layout.weather, &layout.cloud, &layout.temperature, &layout.pressure,
                                &layout.tendency, &layout.wind, &layout.precipitation}) {
        painter.Backdrop(*box);
    }
    painter.ValueGrid(layout.temperature, temperatureScale, decimalsFor(temperatureScale));
    painter.ValueGrid(layout.pressure, pressureScale, decimalsFor(pressureScale));
    painter.ValueGrid(layout.precipitation, precipitationScale, decimalsFor(precipitationScale));

    const int weatherSymbols =
        painter.Symbols(layout.weather, sfWeather, [](const MeteogramPoint& p) -> std::optional<int> {
            if (!p.presentWeather || *p.presentWeather < kLeastPlottedPresentWeather ||
                *p.presentWeather > 99) {
                return std::nullopt;
            }
            return p.presentWeather;
        });
    if (weatherSymbols == 0) {
        painter.Message(layout.weather, QStringLiteral("no present weather of note reported (ww 04-99)"));
    }
    painter.CloudCover(layout.cloud);
    if (!temperatureRange) painter.Message(layout.temperature, QStringLiteral("no temperature reported"));
    painter.Series("dew-point", kDewPointColor, layout.temperature, temperatureScale, dewPoint);
    painter.Series("temperature", kTemperatureColor, layout.temperature, temperatureScale, temperature);
    painter.Extremes(layout.temperature, temperatureScale);
    if (!pressureRange) painter.Message(layout.pressure, QStringLiteral("no pressure reported"));
    painter.Series("pressure", kPressureColor, layout.pressure, pressureScale, pressure);
    painter.Tendencies(layout.tendency);
    painter.Winds(layout.wind, request.latitude.value_or(0) < 0);
    if (!precipitationRange) {
        painter.Message(layout.precipitation, QStringLiteral("no precipitation amount reported"));
    } else if (precipitationRange->second == 0) {
        painter.Message(layout.precipitation, QStringLiteral("0 mm in every period reported"));
    }
    painter.Precipitation(layout.precipitation, precipitationScale);

    for (const PixelBox* box : {&layout.weather, &layout.cloud, &layout.temperature, &layout.pressure,
                                &layout.tendency, &layout.wind, &layout.precipitation}) {
        painter.Frame(*box);
    }
    painter.RowLabel(layout.weather, QStringLiteral("Weather"));
    painter.RowLabel(layout.cloud, QStringLiteral("Cloud"));
    painter.RowLabel(layout.tendency, QStringLiteral("Tendency"));
    painter.Heading(
        layout.temperature, QStringLiteral("Temperature (\u00b0C)"),
        {{lineSample(surface, kTemperatureColor), QStringLiteral("air")},
         {lineSample(surface, kDewPointColor), QStringLiteral("dew point")},
         {[&painter](QPointF at) { painter.Extreme(at + QPointF(7, 1), true, kMaxTemperatureColor); },
          QStringLiteral("maximum")},
         {[&painter](QPointF at) { painter.Extreme(at + QPointF(7, 0), false, kMinTemperatureColor); },
          QStringLiteral("minimum")}});
    painter.Heading(layout.pressure,
                    atSeaLevel || !pressureRange
                        ? QStringLiteral("Pressure at sea level (hPa)")
                        : QStringLiteral("Pressure at the station (hPa), no sea-level pressure reported"),
                    {{lineSample(surface, kPressureColor), QStringLiteral("pressure")},
                     {[](QPointF) {}, QStringLiteral("under it: the 3-hour tendency and change (hPa)")}});
    painter.Heading(
        layout.wind, QStringLiteral("Wind (kt)"),
        {{[](QPointF) {}, QStringLiteral("the staff points to where the wind comes from, north up; "
                                         "half barb 5 kt, barb 10 kt, pennant 50 kt; circle: calm")}});
    painter.Heading(layout.precipitation, QStringLiteral("Precipitation (mm)"),
                    {{[&surface](QPointF at) {
                          surface.FillRect(QRectF(at.x(), at.y() - 5, 16, 10), kShortPrecipitationColor);
                      },
                      QStringLiteral("periods under 12 h")},
                     {[&surface](QPointF at) {
                          surface.FillRect(QRectF(at.x(), at.y() - 5, 16, 10), kLongPrecipitationColor);
                      },
                      QStringLiteral("12 h and longer; each bar spans its period up to the observation")}});
    painter.TimeAxis();
    result.errors.insert(result.errors.end(), symbols.Errors().begin(), symbols.Errors().end());

    const QFont heading = labelFont(17, true);
    const QFont subtitle = labelFont(13, false);
    surface.Text(QPointF(kLeftMargin, 6),
                 TextMetrics(heading).Elided(title, request.width - 2 * static_cast<int>(kLeftMargin)),
                 heading, kTextColor);
    surface.Text(QPointF(kLeftMargin, 28),
                 TextMetrics(subtitle).Elided(qs(subtitleText(request, points, result.gaps)),
                                              request.width - static_cast<int>(kLeftMargin + kRightMargin)),
                 subtitle, kLabelColor);

    EncodedFile file = surface.Finish();
    if (!file.error.empty()) {
        result.errors.push_back(file.error);
    } else {
        result.bytes = std::move(file.bytes);
    }
    return result;
}
