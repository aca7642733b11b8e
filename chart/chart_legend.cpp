#include "chart/chart_legend.h"

#include <QFont>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "chart/chart.h"
#include "chart/map_projection.h"
#include "chart/map_view.h"
#include "platform/canvas.h"
#include "platform/paint_surface.h"
#include "platform/text_metrics.h"
#include "plot/chart_station_model.h"
#include "plot/wind_barb.h"

namespace {

// Layout pixels: the room inside the legend's frame, its distance from the map's frame, the gap between
// rows and between a sample and its label.
constexpr double kPadding = 5;
constexpr double kInset = 4;
constexpr double kRowGap = 2;
constexpr double kLabelGap = 3;
constexpr double kSampleGap = 10;
// The scale bar is as long as a round distance allows up to this many pixels; its end ticks stand this
// high.
constexpr double kMostBarPixels = 120;
constexpr double kTickPixels = 4;
// The speeds whose symbols the legend shows: the half barb, the barb and the pennant.
constexpr std::array<int, 3> kSampleKnots = {5, 10, 50};

constexpr TColor kLegendFill = 0xFFFFFF;
constexpr TColor kLegendFrame = 0x808080;
constexpr TColor kLegendText = 0x404040;
constexpr TColor kLegendInk = 0x000000;

const QString kDegreesC = QString::fromUtf8("\u00B0C");

QString interval(double value) { return QString::number(value, 'g', 6); }

QPointF moved(QPointF point, double dx, double dy) { return {point.x() + dx, point.y() + dy}; }

// The legend's box at a corner of the frame.
PixelBox boxAt(LegendCorner corner, const PixelBox& frame, double width, double height) {
    const bool left = corner == LegendCorner::BottomLeft || corner == LegendCorner::TopLeft;
    const bool top = corner == LegendCorner::TopLeft || corner == LegendCorner::TopRight;
    const double x = std::round(left ? frame.left + kInset : frame.right - kInset - width);
    const double y = std::round(top ? frame.top + kInset : frame.bottom - kInset - height);
    return {x, y, x + width, y + height};
}

// Metres along the map from the pixel `from` for `pixels` to the right, or nothing off the globe.
std::optional<double> metresAlong(const MapView& view, const MapProjection& projection, QPointF from,
                                  double pixels) {
    const std::optional<GeoPoint> a = view.PositionOf(from);
    const std::optional<GeoPoint> b = view.PositionOf(moved(from, pixels, 0));
    if (!a || !b) return std::nullopt;
    const std::optional<double> metres = projection.DistanceMetres(*a, *b);
    if (!metres || !(*metres > 0)) return std::nullopt;
    return metres;
}

}  // namespace

QPolygonF PennantPolygon(double x1, double y1, double x2, double y2, double x3, double y3) {
    // An unsmoothed line covers the pixels whose top-left corners its points are; their middles are half a
    // pixel further on.
    return QPolygonF({QPointF(x1 + 0.5, y1 + 0.5), QPointF(x2 + 0.5, y2 + 0.5), QPointF(x3 + 0.5, y3 + 0.5)});
}

LegendWording WordLegend(const ChartAnalysis& analysis, const MapProjection& projection) {
    LegendWording wording;
    wording.figures = {
        QStringLiteral("TT, TdTd: temperature, dew point, ") + kDegreesC,
        QStringLiteral("PPP: hPa in tenths, without the leading 9 or 10 (132: 1013.2)"),
        QStringLiteral("ppp a: tendency, tenths of hPa per 3 h"),
        QStringLiteral("VV: visibility, its code figure"),
    };
    wording.wind = QStringLiteral("Wind, kt:");
    if (analysis.isobarIntervalHpa)
        wording.analysis.push_back(
            QStringLiteral("Isobars every %1 hPa").arg(interval(*analysis.isobarIntervalHpa)));
    if (analysis.isothermIntervalC)
        wording.analysis.push_back(
            QStringLiteral("Isotherms every %1 ").arg(interval(*analysis.isothermIntervalC)) + kDegreesC);
    if (analysis.isallobarIntervalHpa) {
        wording.analysis.push_back(
            QStringLiteral("Isallobars every %1 hPa in 3 h").arg(interval(*analysis.isallobarIntervalHpa)));
    }
    const std::string description = projection.Description();
    if (!description.empty()) wording.projection = QString::fromStdString(description);
    return wording;
}

double RoundScaleKm(double mostKm) {
    if (!std::isfinite(mostKm) || !(mostKm > 0)) return 0;
    const double power = std::pow(10.0, std::floor(std::log10(mostKm)));
    for (const double step : {5.0, 2.0, 1.0}) {
        // A hair's tolerance, so that 200 km measured as 199.9999999 stays 200.
        if (step * power <= mostKm * (1 + 1e-9)) return step * power;
    }
    return power;
}

ChartLegend LayOutLegend(const LegendWording& wording, const MapView& view, const MapProjection& projection,
                         const std::vector<ChartObservation>& stations, double modelReach,
                         const TextMetrics& metrics) {
    ChartLegend legend;
    // An SVG viewer without the font takes a wider fallback; texts are measured in the wider of the two, so
    // that the legend holds them in any.
    QFont wide = CanvasFont();
    wide.setFamily(QStringLiteral("DejaVu Sans"));
    const TextMetrics fallback(wide);
    const auto advance = [&](const QString& text) {
        return static_cast<double>(std::max(metrics.Advance(text), fallback.Advance(text)));
    };
    const double lineHeight = std::max(metrics.Height(), fallback.Height());
    double y = 0;
    double width = 0;
    const auto addText = [&](double x, double top, const QString& text) {
        legend.texts.push_back({QPointF(x, top), text});
        width = std::max(width, x + advance(text));
    };
    for (const QString& line : wording.figures) {
        addText(0, y, line);
        y += lineHeight + kRowGap;
    }

    // The wind samples stand on one row after their heading, each symbol with its speed beside it.
    addText(0, y + (kChartBarb.staffLength - lineHeight) / 2, wording.wind);
    double x = advance(wording.wind) + kSampleGap;
    for (const int knots : kSampleKnots) {
        const WindBarbDrawing barb = WindBarbOf(knots, -90, 0, 0, kChartBarb);
        const std::vector<BarbLine>& lines = barb.lines;
        double left = std::numeric_limits<double>::infinity();
        double right = -left;
        double top = left;
        for (const BarbLine& line : lines) {
            left = std::min({left, double(line.x1), double(line.x2)});
            right = std::max({right, double(line.x1), double(line.x2)});
            top = std::min({top, double(line.y1), double(line.y2)});
        }
        const double dx = x - left;
        const double dy = y - top;
        for (const BarbLine& line : lines)
            legend.windLines.emplace_back(line.x1 + dx, line.y1 + dy, line.x2 + dx, line.y2 + dy);
        for (const BarbTriangle& pennant : barb.pennants) {
            legend.windPennants.push_back(PennantPolygon(pennant.base.x1 + dx, pennant.base.y1 + dy,
                                                         pennant.base.x2 + dx, pennant.base.y2 + dy,
                                                         pennant.apexX + dx, pennant.apexY + dy));
        }
        const QString speed = QString::number(knots);
        addText(x + (right - left) + kLabelGap, y + (kChartBarb.staffLength - lineHeight) / 2, speed);
        x += (right - left) + kLabelGap + advance(speed) + kSampleGap;
    }
    y += std::max<double>(kChartBarb.staffLength, lineHeight) + kRowGap;

    for (const QString& line : wording.analysis) {
        addText(0, y, line);
        y += lineHeight + kRowGap;
    }
    if (!wording.projection.isEmpty()) {
        addText(0, y, wording.projection);
        y += lineHeight + kRowGap;
    }
    // The bar's row: room for the longest bar and a label as wide as any it can have.
    const double barRowTop = y;
    width = std::max(width, kMostBarPixels + 2 * kLabelGap + advance(QStringLiteral("50000 km")));
    y += lineHeight;

    const double boxWidth = std::ceil(width) + 2 * kPadding;
    const double boxHeight = std::ceil(y) + 2 * kPadding;
    const PixelBox& frame = view.Frame();
    if (boxWidth + 2 * kInset > frame.Width() || boxHeight + 2 * kInset > frame.Height()) return {};

    // The corner that hides the fewest stations' models: those whose point lies within a model's reach.
    std::vector<double> xs(stations.size());
    std::vector<double> ys(stations.size());
    for (std::size_t i = 0; i < stations.size(); ++i) {
        xs[i] = stations[i].longitude;
        ys[i] = stations[i].latitude;
    }
    view.ToPixelsInPlace(xs, ys);
    LegendCorner best = LegendCorner::BottomLeft;
    std::size_t fewest = std::numeric_limits<std::size_t>::max();
    for (const LegendCorner corner : {LegendCorner::BottomLeft, LegendCorner::BottomRight,
                                      LegendCorner::TopLeft, LegendCorner::TopRight}) {
        const PixelBox reach = boxAt(corner, frame, boxWidth, boxHeight).Grown(modelReach);
        std::size_t hidden = 0;
        for (std::size_t i = 0; i < xs.size(); ++i) {
            if (xs[i] >= reach.left && xs[i] < reach.right && ys[i] >= reach.top && ys[i] < reach.bottom)
                ++hidden;
        }
        if (hidden < fewest) {
            fewest = hidden;
            best = corner;
        }
    }
    legend.box = boxAt(best, frame, boxWidth, boxHeight);
    const double left = legend.box.left + kPadding;
    const double top = legend.box.top + kPadding;
    for (LegendText& text : legend.texts) text.topLeft = moved(text.topLeft, left, top);
    for (QLineF& line : legend.windLines) line.translate(left, top);
    for (QPolygonF& pennant : legend.windPennants) pennant.translate(left, top);

    // The bar measures the map where it is drawn: a round distance no longer than kMostBarPixels there,
    // then its length made exact for that distance along the bar itself.
    const QPointF barStart(left, std::round(top + barRowTop + lineHeight / 2));
    if (const std::optional<double> most = metresAlong(view, projection, barStart, kMostBarPixels)) {
        const double km = RoundScaleKm(*most / 1000);
        double pixels = kMostBarPixels * km * 1000 / *most;
        if (const std::optional<double> along = metresAlong(view, projection, barStart, pixels))
            pixels *= km * 1000 / *along;
        if (km > 0 && pixels > 0 && pixels <= kMostBarPixels * 1.05) {
            legend.scaleBar = QLineF(barStart, moved(barStart, pixels, 0));
            legend.scaleBarKm = km;
            legend.texts.push_back(
                {QPointF(std::ceil(barStart.x() + pixels) + 2 * kLabelGap, top + barRowTop),
                 QString::number(km, 'g', 10) + QStringLiteral(" km")});
        }
    }
    return legend;
}

void PaintLegend(PaintSurface& surface, const ChartLegend& legend) {
    if (legend.box.Empty()) return;
    const QRectF box(legend.box.left, legend.box.top, legend.box.Width(), legend.box.Height());
    surface.FillRect(box, kLegendFill);
    surface.StrokeRect(box, LinePen{kLegendFrame, 1, false, false});
    const QFont font = CanvasFont();
    for (const LegendText& text : legend.texts) surface.Text(text.topLeft, text.text, font, kLegendText);
    const LinePen ink{kLegendInk, 1, false, false};
    for (const QLineF& line : legend.windLines) surface.Line(line.p1(), line.p2(), ink);
    for (const QPolygonF& pennant : legend.windPennants) surface.FillRings({pennant}, kLegendInk);
    if (legend.scaleBar.isNull()) return;
    const LinePen bar{kLegendInk, 2, false, false};
    surface.Line(legend.scaleBar.p1(), legend.scaleBar.p2(), bar);
    for (const QPointF end : {legend.scaleBar.p1(), legend.scaleBar.p2()})
        surface.Line(end, moved(end, 0, -kTickPixels), ink);
}
