// The chart in two steps: a layout (a plain value) and its painting onto any surface or painter, and the
// thinning that keeps a chart of very many reports from laying out models that cannot be drawn.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "chart/chart_layout.h"
#include "chart/chart_observation_of.h"
#include "chart/declutter.h"
#include "decode/bulletin_reader.h"
#include "decode/report_decoder.h"
#include "observation/station_table.h"
#include "platform/paint_surface.h"
#include "tests/test_files.h"

namespace {

// The Cuban bulletin's stations with a position, as the chart command reads them.
ChartRequest cubanRequest() {
    ChartRequest request;
    const StationTable table = StationTable::Load("data/stations.tsv");
    for (const BulletinReport& report : ReadBulletinReports(readFile(kCubanBulletins))) {
        if (report.nil) continue;
        ChartObservation observation = ChartObservationOf(DecodeReport(report.text), table);
        if (!std::isnan(observation.latitude)) request.stations.push_back(observation);
    }
    request.title = "SMCU20 MUHV 310000";
    return request;
}

QImage pngOf(const ChartResult& result) {
    return QImage::fromData(reinterpret_cast<const uchar*>(result.bytes.data()),
                            static_cast<int>(result.bytes.size()), "PNG")
        .convertToFormat(QImage::Format_RGB32);
}

// The layout painted through a painter on a white raster, as the window paints it.
QImage paintedOnAPainter(const ChartLayout& layout, bool backgroundThenModels) {
    QImage picture(layout.width, layout.height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    PaintSurface surface(painter, layout.width, layout.height);
    if (backgroundThenModels) {
        PaintChartBackground(surface, layout);
        PaintChartModels(surface, layout);
    } else {
        PaintChart(surface, layout);
    }
    painter.end();
    return picture;
}

bool sameOutcomes(const ChartResult& a, const ChartResult& b) {
    if (a.placements.size() != b.placements.size()) return false;
    for (std::size_t i = 0; i < a.placements.size(); ++i) {
        const StationPlacement& p = a.placements[i];
        const StationPlacement& q = b.placements[i];
        if (p.outcome != q.outcome || p.x != q.x || p.y != q.y) return false;
    }
    return true;
}

}  // namespace

TEST(ChartLayout, PaintedOnAnyPainterItIsTheChartsPicture) {
    struct Case {
        const char* name;
        void (*change)(ChartRequest&);
    };
    const Case rows[] = {{"fitted, with isobars", [](ChartRequest&) {}},
                         {"isotherms too", [](ChartRequest& r) { r.analysis.isothermIntervalC = 1; }},
                         {"a globe view", [](ChartRequest& r) {
                              r.projection = "+proj=ortho +lat_0=20 +lon_0=-60";
                              r.area = ChartArea{-100, -20, 0, 50};
                          }}};
    for (const Case& row : rows) {
        ChartRequest request = cubanRequest();
        row.change(request);
        const ChartLayout layout = LayOutChart(request);
        ASSERT_TRUE(layout.Valid()) << row.name;
        ASSERT_GT(layout.models.size(), 0u) << row.name;
        const ChartResult png = RenderChart(request, ChartFormat::Png);
        ASSERT_FALSE(png.bytes.empty()) << row.name;
        EXPECT_TRUE(sameOutcomes(layout.result, png)) << row.name;
        EXPECT_EQ(layout.result.drawn, png.drawn) << row.name;
        EXPECT_EQ(static_cast<int>(layout.models.size()), png.drawn) << row.name;
        const QImage expected = pngOf(png);
        EXPECT_TRUE(paintedOnAPainter(layout, false) == expected) << row.name;
        // The window paints the map, then the models over it: the models lie inside the frame and the
        // texts outside it, so the picture is the same.
        EXPECT_TRUE(paintedOnAPainter(layout, true) == expected) << row.name;
        // A layout is a value: painted again, it gives the same picture.
        EXPECT_TRUE(paintedOnAPainter(layout, false) == expected) << row.name;
    }
}

TEST(ChartLayout, ACacheKeepsSymbolsAndMapDataAndTheChoiceOfModels) {
    ChartRequest request = cubanRequest();
    ChartCache cache;
    const ChartLayout plain = LayOutChart(request);
    const ChartLayout first = LayOutChart(request, &cache);
    const ChartLayout again = LayOutChart(request, &cache);
    ASSERT_TRUE(first.Valid());
    EXPECT_TRUE(first.result.errors.empty());
    EXPECT_EQ(first.symbols, again.symbols);
    EXPECT_TRUE(sameOutcomes(plain.result, first.result));
    EXPECT_TRUE(sameOutcomes(first.result, again.result));
    // Map data read for a wider window show the same coasts inside the frame.
    EXPECT_FALSE(first.coastlines.empty());
    EXPECT_EQ(first.coastlines.size(), again.coastlines.size());
    EXPECT_TRUE(paintedOnAPainter(first, false) == paintedOnAPainter(again, false));

    // Map data that cannot be read are reported each time, from the cache too.
    request.dataRoot = "no such folder";
    const ChartLayout missing = LayOutChart(request, &cache);
    const ChartLayout missingAgain = LayOutChart(request, &cache);
    ASSERT_FALSE(missing.result.errors.empty());
    EXPECT_EQ(missing.result.errors, missingAgain.result.errors);
    EXPECT_TRUE(missingAgain.Valid());
}

TEST(ChartLayout, ABadRequestIsNotLaidOut) {
    ChartRequest request = cubanRequest();
    request.width = 10;
    const ChartLayout layout = LayOutChart(request);
    EXPECT_FALSE(layout.Valid());
    ASSERT_EQ(layout.result.errors.size(), 1u);
    EXPECT_TRUE(layout.models.empty());
}

// Far more reports than the frame can show: most are thinned away before a model is laid out, and what is
// drawn is still chosen by completeness and spread, never overlapping.
TEST(ChartLayout, ThinningKeepsTheMostCompleteReportsApart) {
    ChartRequest request;
    request.area = ChartArea{-10, 30, 40, 60};
    request.width = 800;
    request.height = 600;
    request.analysis.isobarIntervalHpa.reset();
    std::mt19937 random(5);
    std::uniform_real_distribution<double> lat(40, 60);
    std::uniform_real_distribution<double> lon(-10, 30);
    for (int i = 0; i < 40'000; ++i) {
        ChartObservation sparse;
        // Appended, not "s" + ...: GCC 12 warns falsely of an overlapping copy in the optimised build.
        sparse.station = std::string("s").append(std::to_string(i));
        sparse.latitude = lat(random);
        sparse.longitude = lon(random);
        sparse.airTemperatureC = 10;
        request.stations.push_back(sparse);
    }
    // A few complete reports well apart, late in the input: thinning by input order would lose them.
    std::vector<std::size_t> complete;
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            ChartObservation full;
            full.station = std::string("c").append(std::to_string(row * 4 + column));
            full.latitude = 44 + 6 * row;
            full.longitude = -4 + 10 * column;
            full.airTemperatureC = 12;
            full.dewPointC = 8;
            full.seaLevelPressureHpa = 1012;
            full.pressureChangeHpa = -1.2;
            full.tendency = 7;
            full.windDirectionDegrees = 270;
            full.windSpeedKnots = 15;
            full.totalCloudOktas = 6;
            full.presentWeather = 61;
            full.pastWeather1 = 6;
            full.pastWeather2 = 2;
            full.visibilityCode = 65;
            full.lowCloud = 5;
            full.lowCloudAmount = 4;
            full.cloudBaseCode = 5;
            complete.push_back(request.stations.size());
            request.stations.push_back(full);
        }
    }
    const ChartLayout layout = LayOutChart(request);
    ASSERT_TRUE(layout.Valid());
    const ChartResult& result = layout.result;
    for (const std::size_t i : complete)
        EXPECT_EQ(result.placements[i].outcome, StationOutcome::Drawn) << request.stations[i].station;
    EXPECT_EQ(result.drawn + result.leftOut + result.outsideMap + result.withoutPosition,
              static_cast<int>(request.stations.size()));
    EXPECT_EQ(static_cast<int>(layout.models.size()), result.drawn);
    // Most left out were never laid out: no box.
    int unmeasured = 0;
    std::vector<const StationPlacement*> drawn;
    for (const StationPlacement& placement : result.placements) {
        if (placement.outcome == StationOutcome::LeftOut && placement.Box().Empty()) ++unmeasured;
        if (placement.outcome != StationOutcome::Drawn) continue;
        for (const StationPlacement* other : drawn) {
            EXPECT_FALSE(FootprintsMeet(*other->footprint, *placement.footprint, 1));
            EXPECT_GE(std::hypot(other->x - placement.x, other->y - placement.y), 30);
        }
        drawn.push_back(&placement);
    }
    EXPECT_GT(unmeasured, 30'000);
    EXPECT_GT(result.drawn, 100);
}
