// The chart's legend (what it says, where it goes, its scale bar) and charts drawn enlarged for big outputs.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "chart/chart.h"
#include "chart/chart_layout.h"
#include "chart/chart_legend.h"
#include "chart/declutter.h"
#include "chart/map_projection.h"
#include "platform/canvas.h"
#include "platform/text_metrics.h"

namespace {

// A station every `step` degrees over the area, each with a full set of the figures the legend explains.
std::vector<ChartObservation> grid(double west, double east, double south, double north, double step,
                                   double leaveOutNorthOf = 90, double leaveOutEastOf = 180) {
    std::vector<ChartObservation> stations;
    int number = 0;
    // The 1e-9 slack keeps the north and east edges in the grid, since repeated additions of a
    // step such as 0.5 can overshoot the edge by a rounding error.
    for (double lat = south; lat <= north + 1e-9; lat += step) {
        for (double lon = west; lon <= east + 1e-9; lon += step) {
            // A station is skipped only when it is both north of leaveOutNorthOf and east of
            // leaveOutEastOf, which empties one corner; with the defaults of 90 and 180 no station
            // is skipped. For example, grid(0, 20, 42, 56, 0.5, 50, 12) drops every point above 50
            // N that is also east of 12 E.
            if (lat > leaveOutNorthOf && lon > leaveOutEastOf) continue;
            ChartObservation o;
            // Names count up from 10000, so every station in one call gets its own five-digit
            // name.
            o.station = std::to_string(10000 + number++);
            o.latitude = lat;
            o.longitude = lon;
            o.airTemperatureC = 12.3;
            o.dewPointC = 8.1;
            // Pressure rises northward and eastward, from 1014 hPa at 42 N 0 E to about 1021.5 hPa
            // at 56 N 20 E, so the field has a gradient for isobars to follow.
            o.seaLevelPressureHpa = 1000 + lat / 3 + lon / 7;
            o.pressureChangeHpa = -1.2;
            o.tendency = 7;
            o.windDirectionDegrees = 250;
            o.windSpeedKnots = 25;
            o.totalCloudOktas = 5;
            o.visibilityCode = 65;
            stations.push_back(o);
        }
    }
    return stations;
}

// A one-degree grid over 0 to 20 E and 42 to 56 N gives 21 by 15, or 315, stations, and the
// request asks for a legend.
ChartRequest europe() {
    ChartRequest request;
    request.area = ChartArea{0, 20, 42, 56};
    request.stations = grid(0, 20, 42, 56, 1.0);
    request.legend = true;
    return request;
}

// Great-circle distance on a sphere of mean Earth radius, used as a measure of distance that is
// independent of the projection code.
double haversineKm(GeoPoint a, GeoPoint b) {
    constexpr double kRadiusKm = 6371.0088;
    const double toRad = std::numbers::pi / 180;
    const double dLat = (b.lat - a.lat) * toRad;
    const double dLon = (b.lon - a.lon) * toRad;
    // h is the haversine of the central angle between the two points, and the angle is then
    // 2·asin(√h).
    const double h = std::pow(std::sin(dLat / 2), 2) +
                     std::cos(a.lat * toRad) * std::cos(b.lat * toRad) * std::pow(std::sin(dLon / 2), 2);
    return 2 * kRadiusKm * std::asin(std::sqrt(h));
}

TEST(RoundScaleKm, TakesTheLongestOneTwoOrFiveStepWithin) {
    const struct Row {
        double most;
        double km;
    } rows[] = {{1, 1},       {1.9, 1}, {2, 2},     {4.99, 2},  {5, 5},
                {9.99, 5},    {10, 10}, {137, 100}, {499, 200}, {1999.9999999999, 2000},
                {0.03, 0.02}, {0, 0},   {-3, 0},    {NAN, 0}};
    // Each row expects the largest 1, 2 or 5 times a power of ten that does not exceed the
    // argument: 137 gives 100 and 499 gives 200. 1999.9999999999 still gives 2000, so a value a
    // hair under a step is taken as that step. Zero, negative values and NaN give 0.
    for (const Row& row : rows) EXPECT_DOUBLE_EQ(RoundScaleKm(row.most), row.km) << row.most;
}

// The legend names the units of every figure, the wind symbol's parts, the interval of each field drawn and
// the projection, each text inside the legend's box, none over another.
TEST(ChartLegend, ItsItemsAreLaidOutInItsBox) {
    ChartRequest request = europe();
    request.analysis.isothermIntervalC = 2;
    request.analysis.isallobarIntervalHpa = 0.5;
    const ChartLayout layout = LayOutChart(request);
    ASSERT_TRUE(layout.Valid()) << layout.result.errors.front();
    ASSERT_TRUE(layout.legend.has_value());
    const ChartLegend& legend = *layout.legend;
    // The legend box must lie wholly inside the map frame.
    EXPECT_TRUE(layout.result.frame.Contains(legend.box));

    const QString degrees = QString::fromUtf8("\u00B0C");
    // The order of these texts is the order the legend must lay them out in. The last one is built
    // from legend.scaleBarKm, so the test does not fix the bar's distance.
    const std::vector<QString> expected = {
        QStringLiteral("TT, TdTd: temperature, dew point, ") + degrees,
        QStringLiteral("PPP: hPa in tenths, without the leading 9 or 10 (132: 1013.2)"),
        QStringLiteral("ppp a: tendency, tenths of hPa per 3 h"),
        QStringLiteral("VV: visibility, its code figure"),
        QStringLiteral("Wind, kt:"),
        QStringLiteral("5"),
        QStringLiteral("10"),
        QStringLiteral("50"),
        QStringLiteral("Isobars every 4 hPa"),
        QStringLiteral("Isotherms every 2 ") + degrees,
        QStringLiteral("Isallobars every 0.5 hPa in 3 h"),
        QStringLiteral("Lambert Conformal Conic"),
        QString::number(legend.scaleBarKm) + QStringLiteral(" km"),
    };
    // The counts must match before the loop below indexes both lists by the same i.
    ASSERT_EQ(legend.texts.size(), expected.size());
    // Measured in the chart's font and in the wider fallback an SVG viewer may take for it.
    QFont fallbackFont = CanvasFont();
    fallbackFont.setFamily(QStringLiteral("DejaVu Sans"));
    const TextMetrics metrics(CanvasFont());
    const TextMetrics fallback(fallbackFont);
    std::vector<PixelBox> boxes;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const LegendText& text = legend.texts[i];
        EXPECT_EQ(text.text, expected[i]) << i;
        // Each text's box takes the wider advance and the taller height of the two fonts, so the
        // checks hold whichever font renders it.
        const int advance = std::max(metrics.Advance(text.text), fallback.Advance(text.text));
        const PixelBox box{text.topLeft.x(), text.topLeft.y(), text.topLeft.x() + advance,
                           text.topLeft.y() + std::max(metrics.Height(), fallback.Height())};
        EXPECT_TRUE(legend.box.Contains(box)) << text.text.toStdString();
        // Each box is compared with every earlier box, so no pair of texts may overlap.
        for (const PixelBox& other : boxes) EXPECT_FALSE(other.Overlaps(box)) << text.text.toStdString();
        boxes.push_back(box);
    }
    // The wind samples: a staff with one line (5 kt), with one (10 kt), and a pennant's three.
    EXPECT_EQ(legend.windLines.size(), 2u + 2u + 4u);
    // The bounding box of each wind line, built from its end points in either order, must lie
    // inside the legend box.
    for (const QLineF& line : legend.windLines) {
        EXPECT_TRUE(
            legend.box.Contains(PixelBox{std::min(line.x1(), line.x2()), std::min(line.y1(), line.y2()),
                                         std::max(line.x1(), line.x2()), std::max(line.y1(), line.y2())}));
    }
    EXPECT_FALSE(legend.scaleBar.isNull());
    // Beyond the bar itself, the legend box must also hold 4 pixels above it and 1 pixel below it.
    EXPECT_TRUE(legend.box.Contains(PixelBox{legend.scaleBar.x1(), legend.scaleBar.y1() - 4,
                                             legend.scaleBar.x2(), legend.scaleBar.y2() + 1}));

    // Labels of the analysis fields must keep clear of the legend box.
    for (const AnalysisMark& mark : layout.result.analysisMarks)
        EXPECT_FALSE(mark.box.Overlaps(legend.box)) << "a label under the legend: " << mark.text;

    // Without isobars the legend names none, and without asking there is no legend.
    request.analysis.isobarIntervalHpa.reset();
    request.analysis.isothermIntervalC.reset();
    request.analysis.isallobarIntervalHpa.reset();
    const ChartLayout plain = LayOutChart(request);
    ASSERT_TRUE(plain.legend.has_value());
    for (const LegendText& text : plain.legend->texts)
        EXPECT_FALSE(text.text.startsWith(QStringLiteral("Iso")));
    request.legend = false;
    EXPECT_FALSE(LayOutChart(request).legend.has_value());
}

// The legend takes the corner where the fewest stations are, and no drawn model meets it: decluttering
// treats its box as taken.
TEST(ChartLegend, NoDrawnModelMeetsItsBox) {
    const struct Row {
        const char* name;
        std::vector<ChartObservation> stations;
        // The legend's corner is checked only when a row names one.
        std::optional<LegendCorner> corner;  // where it must go; nothing: any corner
    } rows[] = {
        {"stations everywhere", grid(0, 20, 42, 56, 0.5), std::nullopt},
        {"none in the north-east", grid(0, 20, 42, 56, 0.5, 50, 12), LegendCorner::TopRight},
    };
    for (const Row& row : rows) {
        ChartRequest request = europe();
        request.stations = row.stations;
        const ChartLayout layout = LayOutChart(request);
        ASSERT_TRUE(layout.Valid() && layout.legend) << row.name;
        const PixelBox& box = layout.legend->box;
        const PixelBox& frame = layout.result.frame;
        // The box counts as left when its gap to the frame's left edge is smaller than its gap to
        // the right edge, and as top likewise.
        const bool left = box.left - frame.left < frame.right - box.right;
        const bool top = box.top - frame.top < frame.bottom - box.bottom;
        const LegendCorner corner = top ? (left ? LegendCorner::TopLeft : LegendCorner::TopRight)
                                        : (left ? LegendCorner::BottomLeft : LegendCorner::BottomRight);
        if (row.corner) {
            EXPECT_EQ(corner, *row.corner) << row.name;
        }
        int drawn = 0;
        int underIt = 0;
        for (const StationPlacement& placement : layout.result.placements) {
            if (placement.outcome != StationOutcome::Drawn) {
                // Models that were not drawn but whose box overlaps the legend are counted as ones
                // that gave way to it.
                if (box.Overlaps(placement.Box())) ++underIt;
                continue;
            }
            ++drawn;
            // The legend box is wrapped as a footprint whose only box, and whose bounds, are the
            // legend box itself. Every drawn model's footprint must not meet it.
            EXPECT_FALSE(FootprintsMeet(*placement.footprint, ModelFootprint{{box}, {}, box}, 0))
                << row.name << ": station at " << placement.x << ", " << placement.y;
        }
        EXPECT_GT(drawn, 20) << row.name;
        if (!row.corner) {
            // With stations all over the map no corner is empty, so some models must have been
            // left out under the legend box.
            EXPECT_GT(underIt, 0) << row.name << ": some models gave way";
        }
    }
}

// The scale bar stands for the distance it spans where it is drawn: its pixels per km are those of the map
// between two points a degree apart along the parallel through the bar's middle, within 2 %.
TEST(ChartLegend, ScaleBarMatchesTheProjectionWhereItIsDrawn) {
    const struct Row {
        const char* name;
        ChartArea area;
        std::optional<std::string> projection;
    } rows[] = {
        {"Lambert conformal conic", {0, 20, 42, 56}, std::nullopt},
        {"Mercator across the equator", {95, 125, -10, 12}, std::nullopt},
        {"north polar stereographic", {-30, 40, 60, 85}, std::nullopt},
        {"plate carree", {-60, 60, -80, 80}, std::nullopt},
        {"a CRS", {-10, 30, 35, 60}, std::string("EPSG:3035")},
    };
    for (const Row& row : rows) {
        ChartRequest request;
        request.area = row.area;
        request.projection = row.projection;
        request.legend = true;
        const ChartLayout layout = LayOutChart(request);
        ASSERT_TRUE(layout.Valid() && layout.legend) << row.name;
        const ChartLegend& legend = *layout.legend;
        ASSERT_FALSE(legend.scaleBar.isNull()) << row.name;
        // The bar must be between 50 and 126 pixels long.
        EXPECT_GE(legend.scaleBar.length(), 50) << row.name << ": a bar worth reading";
        EXPECT_LE(legend.scaleBar.length(), 126) << row.name;

        const ChartResult& result = layout.result;
        // The projection is rebuilt from the string and the continuousAround value the chart
        // reports, so the map is measured with the same projection it was drawn with.
        auto made = MapProjection::Create(result.projection, result.continuousAround);
        ASSERT_TRUE(std::holds_alternative<MapProjection>(made)) << row.name;
        const MapProjection& projection = std::get<MapProjection>(made);
        const double middleX = (result.frame.left + result.frame.right) / 2;
        const double middleY = (result.frame.top + result.frame.bottom) / 2;
        const auto pixelOf = [&](GeoPoint point) {
            const MapPoint p = *projection.Forward(point);
            // The frame's middle shows result.centre, and pixel y grows downward, hence the
            // flipped sign. For example, a point 10 map units east of centre at 0.5 pixels per
            // unit lies 5 pixels right of the middle.
            return QPointF(middleX + (p.x - result.centre.x) * result.pixelsPerUnit,
                           middleY - (p.y - result.centre.y) * result.pixelsPerUnit);
        };
        const QPointF middle = legend.scaleBar.center();
        // pixelOf is undone here to find the geographic point under the middle of the bar.
        const std::optional<GeoPoint> at =
            projection.Inverse({result.centre.x + (middle.x() - middleX) / result.pixelsPerUnit,
                                result.centre.y - (middle.y() - middleY) / result.pixelsPerUnit});
        ASSERT_TRUE(at) << row.name;
        // Two points half a degree on either side of that point, along its parallel, span one
        // degree.
        const GeoPoint west{at->lon - 0.5, at->lat};
        const GeoPoint east{at->lon + 0.5, at->lat};
        // The map's pixels per km at the bar is the on-screen length of that degree divided by its
        // great-circle distance.
        const double mapPixelsPerKm = QLineF(pixelOf(west), pixelOf(east)).length() / haversineKm(west, east);
        const double barPixelsPerKm = legend.scaleBar.length() / legend.scaleBarKm;
        // The bar's own pixels per km must agree with the map's to within 2 %.
        EXPECT_NEAR(barPixelsPerKm / mapPixelsPerKm, 1.0, 0.02)
            << row.name << " at " << at->lon << ", " << at->lat;
    }
}

// The distances the scale bar is measured with, against one known: London to Paris, about 344 km.
TEST(MapProjection, MeasuresGeodesicDistances) {
    auto made = MapProjection::Create("+proj=merc +ellps=WGS84");
    ASSERT_TRUE(std::holds_alternative<MapProjection>(made));
    const MapProjection& projection = std::get<MapProjection>(made);
    const GeoPoint london{-0.1278, 51.5074};
    const GeoPoint paris{2.3522, 48.8566};
    const std::optional<double> metres = projection.DistanceMetres(london, paris);
    ASSERT_TRUE(metres);
    EXPECT_NEAR(*metres / 1000, 343.9, 0.5);
    // The projection's geodesic distance, on the WGS84 ellipsoid, must agree with the spherical
    // haversine to within 0.5 %.
    EXPECT_NEAR(*metres / 1000, haversineKm(london, paris), 0.005 * haversineKm(london, paris));
    // A latitude of 91 degrees is off the Earth, and no distance is returned for it.
    EXPECT_FALSE(projection.DistanceMetres(london, GeoPoint{0, 91}));
    EXPECT_EQ(projection.Description(), "Mercator");
}

// A chart twice the default's size at scale 2 draws the same stations as the default, its models twice as
// big; a scale out of range, or one that leaves too small a chart, is refused.
TEST(ChartScale, TwiceTheSizeAtScaleTwoDrawsTheSameStationsTwiceAsBig) {
    ChartRequest request = europe();
    request.stations = grid(0, 20, 42, 56, 0.5);
    const ChartResult plain = RenderChart(request, ChartFormat::Png);
    request.width = 2 * kDefaultChartWidth;
    request.height = 2 * kDefaultChartHeight;
    request.scale = 2;
    const ChartResult scaled = RenderChart(request, ChartFormat::Png);
    ASSERT_TRUE(plain.errors.empty() && scaled.errors.empty());
    const QImage picture = QImage::fromData(reinterpret_cast<const uchar*>(scaled.bytes.data()),
                                            static_cast<int>(scaled.bytes.size()), "PNG");
    // Twice the default size comes out at 2400 by 1800 pixels, so the default chart is 1200 by
    // 900.
    EXPECT_EQ(picture.size(), QSize(2400, 1800));
    EXPECT_GT(plain.drawn, 20);
    EXPECT_EQ(scaled.drawn, plain.drawn);
    ASSERT_EQ(scaled.placements.size(), plain.placements.size());
    for (std::size_t i = 0; i < plain.placements.size(); ++i) {
        const StationPlacement& a = plain.placements[i];
        const StationPlacement& b = scaled.placements[i];
        EXPECT_EQ(a.outcome, b.outcome) << i;
        if (a.outcome != StationOutcome::Drawn) continue;
        EXPECT_DOUBLE_EQ(b.Box().Width(), 2 * a.Box().Width()) << i;
        EXPECT_DOUBLE_EQ(b.Box().Height(), 2 * a.Box().Height()) << i;
        // Positions double with an offset of up to 2 pixels: a model at x = 100 in the default
        // chart must lie between 200 and 202 at scale 2.
        EXPECT_NEAR(b.x, 2 * a.x + 1, 1) << i;
        EXPECT_NEAR(b.y, 2 * a.y + 1, 1) << i;
    }
    // The map frame doubles in width along with the models.
    EXPECT_DOUBLE_EQ(scaled.frame.Width(), 2 * plain.frame.Width());

    const struct Row {
        const char* name;
        int width;
        double scale;
        std::string error;
    } refused[] = {
        {"below 0.5", 1200, 0.4, "the chart's scale must be 0.5 to 4"},
        {"above 4", 1200, 4.5, "the chart's scale must be 0.5 to 4"},
        {"not a number", 1200, NAN, "the chart's scale must be 0.5 to 4"},
        {"too small a chart", 1200, 4,
         "the chart size divided by its scale must be at least 320 pixels each way"},
    };
    for (const Row& row : refused) {
        // The same request is reused with a square size, so only the scale and the size decide the
        // refusal.
        request.width = request.height = row.width;
        request.scale = row.scale;
        const ChartResult result = RenderChart(request, ChartFormat::Png);
        // A refused request yields no image and exactly one error message.
        EXPECT_TRUE(result.bytes.empty()) << row.name;
        ASSERT_EQ(result.errors.size(), 1u) << row.name;
        EXPECT_EQ(result.errors.front(), row.error) << row.name;
    }
}

}  // namespace
