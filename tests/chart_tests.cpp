/*
 * Exercises the chart code from end to end: parsing and fitting chart areas, choosing and checking
 * map projections, graticule steps and labels, clipping, decluttering station models, loading map
 * layers and symbols, rendering charts as SVG, PNG and PDF, and turning decoded reports into chart
 * observations. Most tests are tables of rows, each run through the function under test and
 * compared field by field, with the row's name streamed into any failure. Several render tests
 * recompute each station's pixel with PROJ directly and with the frame, centre and scale the
 * result reports, so they check the drawing against the projection rather than against the
 * renderer's own numbers. Helpers build declutter models, check footprints for contact, read
 * station groups back out of the SVG, copy the resource tree without chosen files and make a
 * synthetic pressure field over the German stations. Files are opened by relative paths (data/,
 * res/, tests/data/), so the tests run from a directory that holds them.
 */
#include <gtest/gtest.h>
#include <proj.h>

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "chart/chart.h"
#include "chart/chart_area.h"
#include "chart/chart_layout.h"
#include "chart/chart_observation_of.h"
#include "chart/declutter.h"
#include "chart/geo_clip.h"
#include "chart/graticule.h"
#include "chart/map_layers.h"
#include "chart/map_projection.h"
#include "decode/bulletin_reader.h"
#include "decode/report_decoder.h"
#include "observation/station_table.h"
#include "plot/symbol_store.h"
#include "tests/comma_locale.h"
#include "tests/test_files.h"

namespace fs = std::filesystem;

namespace {

// A quiet NaN stands for a coordinate no function may use; the area and fitting tests expect such
// positions to be passed over.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Bounds are in the order west, east, south, north, the same order `describe` prints and
// `ParseArea` reads.
constexpr ChartArea kCuba{-85.5, -73.5, 19, 24};

// Each bound goes through std::to_string, which writes six decimals (-85.5 gives "-85.500000"), so
// two areas compare equal when they agree to about a millionth of a degree, and a failure shows
// the whole area as readable text.
std::string describe(const ChartArea& area) {
    return std::to_string(area.west) + "," + std::to_string(area.east) + "," + std::to_string(area.south) +
           "," + std::to_string(area.north);
}

// A row expects success when `area` is set and then ignores `error`; otherwise `error` is the
// exact message the parser must return.
struct ParseCase {
    const char* text;
    std::optional<ChartArea> area;
    const char* error;
};

TEST(ParseArea, ReadsFourBoundsOrSaysWhatIsWrong) {
    // The rows cover spacing, counts, bad numbers and bad ranges. An east over 180 is read as
    // crossing the antimeridian, so 170,190 comes back as 170,-170 (190 - 360). A west east of its
    // east is accepted only when the east is negative, as in 0,-170, which spans 190 degrees;
    // 30,20 and -10,-20 are refused with the hint. 180,-180 names one meridian twice and so counts
    // as west equal to east.
    const ParseCase rows[] = {
        {"-85.5,-73.5,19,24", ChartArea{-85.5, -73.5, 19, 24}, nullptr},
        {" 20 , 30 ,43.5, 48.5 ", ChartArea{20, 30, 43.5, 48.5}, nullptr},
        {"170,-170,50,70", ChartArea{170, -170, 50, 70}, nullptr},
        {"-180,180,-90,90", ChartArea{-180, 180, -90, 90}, nullptr},
        {"1,2,3", {}, "the area must be four numbers W,E,S,N"},
        {"1,2,3,4,5", {}, "the area must be four numbers W,E,S,N"},
        {"", {}, "the area must be four numbers W,E,S,N"},
        {"a,2,3,4", {}, "the area's west is not a number: 'a'"},
        {"1,2,,4", {}, "the area's south is not a number: ''"},
        {"1,2,3,4x", {}, "the area's north is not a number: '4x'"},
        {"1,2,3,nan", {}, "the area's bounds must be numbers"},
        {"0,10,20,10", {}, "the area's south must lie below its north"},
        {"0,10,-91,10", {}, "the area's latitudes must lie within -90 to 90"},
        {"170,190,50,70", ChartArea{170, -170, 50, 70}, nullptr},
        {"-10,20,50,70", ChartArea{-10, 20, 50, 70}, nullptr},
        {"30,20,50,70",
         {},
         "the area's west (30) lies east of its east (20): swap them, or to cross the antimeridian give the "
         "east as "
         "a negative longitude or one over 180 (170,-170 or 170,190 are 20 degrees wide)"},
        {"-10,-20,50,70",
         {},
         "the area's west (-10) lies east of its east (-20): swap them, or to cross the antimeridian give "
         "the east "
         "as a negative longitude or one over 180 (170,-170 or 170,190 are 20 degrees wide)"},
        {"0,-170,0,10", ChartArea{0, -170, 0, 10}, nullptr},
        {"0,361,0,10", {}, "the area's longitudes must lie within -180 to 180"},
        {"-181,10,0,10", {}, "the area's longitudes must lie within -180 to 180"},
        {"10,10,0,10", {}, "the area's west and east must differ"},
        {"180,-180,0,10", {}, "the area's west and east must differ"},
    };
    for (const ParseCase& row : rows) {
        const std::variant<ChartArea, std::string> parsed = ParseArea(row.text);
        if (row.area) {
            // ASSERT stops the test at the first row that fails. The streamed message is only
            // built when the assertion fails, that is when `parsed` holds the string, so the
            // std::get there does not throw.
            ASSERT_TRUE(std::holds_alternative<ChartArea>(parsed))
                << row.text << ": " << std::get<std::string>(parsed);
            EXPECT_EQ(describe(std::get<ChartArea>(parsed)), describe(*row.area)) << row.text;
        } else {
            // An error row must not parse, and its message must match word for word, including the
            // quoted bad field.
            ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << row.text;
            EXPECT_EQ(std::get<std::string>(parsed), row.error) << row.text;
        }
    }
}

// A row with no `area` expects the fitting function to return nothing for its positions.
struct FitCase {
    const char* name;
    std::vector<GeoPoint> positions;
    std::optional<ChartArea> area;
};

// Each row's positions given to `fit` give the row's area, and one the chart accepts.
template <std::size_t N>
void expectAreas(const FitCase (&rows)[N], std::optional<ChartArea> (*fit)(const std::vector<GeoPoint>&)) {
    // `fit` is FitArea or EnclosingArea; both take a list of positions and return an optional
    // area.
    for (const FitCase& row : rows) {
        const std::optional<ChartArea> fitted = fit(row.positions);
        // Both sides must agree on whether there is an area before the bounds are compared; rows
        // with none stop here.
        ASSERT_EQ(fitted.has_value(), row.area.has_value()) << row.name;
        if (!fitted) continue;
        EXPECT_NEAR(fitted->west, row.area->west, 1e-9) << row.name;
        EXPECT_NEAR(fitted->east, row.area->east, 1e-9) << row.name;
        EXPECT_NEAR(fitted->south, row.area->south, 1e-9) << row.name;
        EXPECT_NEAR(fitted->north, row.area->north, 1e-9) << row.name;
        // AreaProblem returning nothing means the fitted area passes the same checks a parsed area
        // must pass, so a fitted area can always be handed to the chart.
        EXPECT_FALSE(AreaProblem(*fitted).has_value()) << row.name;
    }
}

TEST(FitArea, HoldsEveryStationWithAMarginAndAMinimumSize) {
    // The rows agree with a margin of a tenth of the extent but at least a degree, then a least
    // size of 8 by 6 degrees about the middle. For 0,10 and 30,30 the tenths are 3 and 2, giving
    // -3..33, 8..32. For 0,10 and 5,15 the margins of a degree give -1..6 and 9..16; 7 degrees is
    // under 8, so the width grows about 2.5 to -1.5..6.5. The six equally spaced longitudes leave
    // no gap to skip, so the whole circle is taken. NaN, latitude 95 and longitude 200 are
    // dropped.
    const FitCase rows[] = {
        {"one station gets a regional map around it", {{-80, 22}}, ChartArea{-84, -76, 19, 25}},
        {"a tenth of the size on each side", {{0, 10}, {30, 30}}, ChartArea{-3, 33, 8, 32}},
        {"a degree at least", {{0, 10}, {5, 15}}, ChartArea{-1.5, 6.5, 9, 16}},
        {"the short way across the antimeridian", {{170, 50}, {-170, 60}}, ChartArea{168, -168, 49, 61}},
        {"latitudes stop at the pole", {{0, 89}, {10, 85}}, ChartArea{-1, 11, 84, 90}},
        {"round the globe is the whole circle",
         {{-150, 0}, {-90, 0}, {-30, 0}, {30, 0}, {90, 0}, {150, 0}},
         ChartArea{-180, 180, -3, 3}},
        {"unusable positions are passed over",
         {{kNaN, 10}, {0, 95}, {200, 0}, {-80, 22}},
         ChartArea{-84, -76, 19, 25}},
        {"nothing usable, no area", {{kNaN, kNaN}, {0, -91}}, {}},
        {"no stations, no area", {}, {}},
    };
    // FitArea matches the function-pointer type, so the same loop checks it.
    expectAreas(rows, FitArea);
}

// The area a chart is fitted to: the stations' own extent, no margin, the same least size.
TEST(EnclosingArea, HoldsEveryStationAndNoMoreBeyondTheLeastSize) {
    // The least size alone shapes these rows: the island's latitudes 20.1..23.1 are 3 degrees
    // tall, so the 6-degree height is laid about their middle 21.6, giving 18.6..24.6, while its
    // 10.8-degree length is kept. Near the pole 85..89 centred on 87 gives 84..90. The
    // antimeridian pair keeps 170,-170 with no margin.
    const FitCase rows[] = {
        {"one station gets a regional map around it", {{-80, 22}}, ChartArea{-84, -76, 19, 25}},
        {"no margin round a wide spread", {{0, 10}, {30, 30}}, ChartArea{0, 30, 10, 30}},
        {"a long, narrow island keeps its length, the least height round it",
         {{-85, 21.9}, {-74.2, 20.1}, {-80, 23.1}},
         ChartArea{-85, -74.2, 18.6, 24.6}},
        {"the short way across the antimeridian", {{170, 50}, {-170, 60}}, ChartArea{170, -170, 50, 60}},
        {"latitudes stop at the pole", {{0, 89}, {10, 85}}, ChartArea{0, 10, 84, 90}},
        {"nothing usable, no area", {{kNaN, kNaN}, {0, -91}}, {}},
    };
    expectAreas(rows, EnclosingArea);
}

// One row per area: the projection kind DefaultProjectionKind should choose for it.
struct KindCase {
    const char* name;
    ChartArea area;
    ProjectionKind kind;
};

TEST(DefaultProjection, SuitsTheArea) {
    // Which kind the rows expect depends on how far the area reaches toward a pole and across the
    // equator: mid-latitude areas up to 75 N take a conic, those reaching the poles a polar
    // stereographic, a band across the equator Mercator, and the whole globe or pole-to-pole spans
    // a plate carree.
    const KindCase rows[] = {
        {"Cuba", kCuba, ProjectionKind::LambertConformalConic},
        {"Romania", {20, 30, 43.5, 48.5}, ProjectionKind::LambertConformalConic},
        {"southern Africa", {0, 60, -50, -5}, ProjectionKind::LambertConformalConic},
        {"up to 75 N is still a conic", {-30, 40, 35, 75}, ProjectionKind::LambertConformalConic},
        {"from the equator north", {0, 20, 0, 15}, ProjectionKind::LambertConformalConic},
        {"the Arctic", {-180, 180, 60, 90}, ProjectionKind::NorthPolarStereographic},
        {"Europe and the Arctic", {-30, 60, 30, 80}, ProjectionKind::NorthPolarStereographic},
        {"just across the equator", {-40, 40, -15, 80}, ProjectionKind::NorthPolarStereographic},
        {"the Antarctic", {-180, 180, -90, -60}, ProjectionKind::SouthPolarStereographic},
        {"across the equator", {-100, -30, -20, 20}, ProjectionKind::Mercator},
        {"the globe", {-180, 180, -80, 80}, ProjectionKind::PlateCarree},
        {"the Atlantic from pole to pole", {-70, 20, -20, 80}, ProjectionKind::PlateCarree},
    };
    for (const KindCase& row : rows) {
        EXPECT_EQ(DefaultProjectionKind(row.area), row.kind) << row.name;
        // Every default must be one PROJ accepts.
        EXPECT_TRUE(std::holds_alternative<MapProjection>(MapProjection::Create(DefaultProjection(row.area))))
            << row.name << ": " << DefaultProjection(row.area);
    }
    // The expected string shows how the conic is derived. Cuba spans 19..24, so a sixth of the 5
    // degrees in from each edge gives lat_1 19.833333 and lat_2 23.166667; lat_0 is the middle
    // 21.5 and lon_0 the middle of -85.5..-73.5, -79.5. Six decimals are written.
    EXPECT_EQ(DefaultProjection(kCuba),
              "+proj=lcc +lat_1=19.833333 +lat_2=23.166667 +lat_0=21.5 +lon_0=-79.5 +ellps=WGS84 +units=m");
    // Across the antimeridian the middle of 170..190 is 180, written as -180; the parallels are 50
    // + 20/6 and 70 - 20/6, with lat_0 60.
    EXPECT_EQ(DefaultProjection({170, -170, 50, 70}),
              "+proj=lcc +lat_1=53.333333 +lat_2=66.666667 +lat_0=60 +lon_0=-180 +ellps=WGS84 +units=m");
}

// QGuiApplication sets the C locale from the environment; PROJ still reads only a point as the decimal sign.
TEST(DefaultProjection, WritesADecimalPointInAnyLocale) {
    // Declared outside the block so the definition outlives the locale guard.
    std::string definition;
    {
        // The guard changes the C locale to one with a decimal comma for as long as it lives; the
        // braces end its life before the comparison.
        const CommaDecimalLocale comma;
        // Without such a locale the test cannot show anything, so it is skipped rather than
        // passed.
        if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma can be had";
        // Only the call under test runs with the comma locale; any printf-style formatting in it
        // would write "19,833333" here.
        definition = DefaultProjection(kCuba);
    }
    EXPECT_EQ(definition,
              "+proj=lcc +lat_1=19.833333 +lat_2=23.166667 +lat_0=21.5 +lon_0=-79.5 +ellps=WGS84 +units=m");
}

// Each row is a projection definition and positions that must survive forward then inverse
// projection.
struct RoundTripCase {
    const char* name;
    std::string definition;
    std::vector<GeoPoint> points;
};

// The Cuban points are the area's corners, its middle and one station.
TEST(MapProjection, ForwardThenInverseGivesThePositionBack) {
    const std::vector<GeoPoint> cuba = {{-85.5, 19}, {-73.5, 24}, {-79.5, 21.5}, {-84.95, 21.87}};
    // The rows cover every default kind plus definitions a user may give: a plain PROJ string, a
    // CRS code, a CRS string and a pipeline.
    const RoundTripCase rows[] = {
        {"conic", DefaultProjection(kCuba), cuba},
        {"conic across the antimeridian",
         DefaultProjection({170, -170, 50, 70}),
         {{179.9, 60}, {-179.9, 60}, {170, 50}, {-170, 70}}},
        {"north polar",
         DefaultProjection({-180, 180, 60, 90}),
         {{0, 60}, {120, 75}, {-150, 89.9}, {-45, 80}}},
        {"south polar", DefaultProjection({-180, 180, -90, -60}), {{0, -60}, {120, -75}, {-150, -89.9}}},
        {"Mercator", DefaultProjection({-100, -30, -20, 20}), {{-100, -20}, {-30, 20}, {-65, 0}}},
        {"plate carree", DefaultProjection({-180, 180, -80, 80}), {{-179, -80}, {179, 80}, {0, 0}}},
        {"a PROJ string of the user's",
         "+proj=laea +lat_0=52 +lon_0=10 +ellps=GRS80",
         {{10, 52}, {-20, 30}, {60, 70}}},
        {"a projected CRS by code", "EPSG:3035", {{10, 52}, {-5, 40}, {30, 65}}},
        {"a CRS as a PROJ string",
         "+proj=stere +lat_0=90 +lat_ts=70 +lon_0=-45 +ellps=WGS84 +type=crs",
         {{-45, 70}, {0, 80}, {100, 65}}},
        // A pipeline takes no angles when it converts degrees itself, and is still a map.
        {"a pipeline that takes degrees",
         "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad +step +proj=merc",
         {{-79.5, 21.5}, {10, 52}}},
    };
    for (const RoundTripCase& row : rows) {
        // Create gives either a usable projection or a message; the message is printed when a row
        // fails to build.
        std::variant<MapProjection, std::string> made = MapProjection::Create(row.definition);
        ASSERT_TRUE(std::holds_alternative<MapProjection>(made))
            << row.name << ": " << std::get<std::string>(made);
        const MapProjection& projection = std::get<MapProjection>(made);
        for (const GeoPoint& point : row.points) {
            // Forward must give a map point for every listed position, including ones on the
            // area's edges and near the poles.
            const std::optional<MapPoint> forward = projection.Forward(point);
            ASSERT_TRUE(forward.has_value()) << row.name << " at " << point.lon << "," << point.lat;
            const std::optional<GeoPoint> back = projection.Inverse(*forward);
            ASSERT_TRUE(back.has_value()) << row.name << " at " << point.lon << "," << point.lat;
            // std::remainder wraps the longitude difference into -180..180, so -179.9 coming back
            // as 180.1 (a difference of 360) counts as the same position.
            EXPECT_NEAR(std::remainder(back->lon - point.lon, 360.0), 0, 1e-7)
                << row.name << " at " << point.lon;
            EXPECT_NEAR(back->lat, point.lat, 1e-7) << row.name << " at " << point.lat;
        }
    }
}

// A definition and the exact message Create must return for it.
struct BadProjectionCase {
    const char* definition;
    const char* message;
};

TEST(MapProjection, ABadDefinitionGivesAClearMessage) {
    // Blank definitions, whitespace included, are reported as empty; PROJ's own reasons are passed
    // through after the quoted definition; and two checks of Create's own refuse definitions that
    // have no inverse or that do not take longitude and latitude.
    const BadProjectionCase rows[] = {
        {"", "projection \"\": empty"},
        {"  ", "projection \"  \": empty"},
        {"+proj=foo", "projection \"+proj=foo\": Unknown projection"},
        {"garbage", "projection \"garbage\": unrecognized format / unknown name"},
        {"+proj=lcc +lat_1=20 +lat_2=-20",
         "projection \"+proj=lcc +lat_1=20 +lat_2=-20\": lcc: Invalid value for lat_1 and lat_2: |lat_1 + "
         "lat_2| "
         "should be > 0"},
        {"+proj=larr", "projection \"+proj=larr\": it has no inverse"},
        {"+proj=noop",
         "projection \"+proj=noop\": not a map projection: noop does not take longitude and latitude"},
    };
    // Each row must fail to build, and the message must match exactly.
    for (const BadProjectionCase& row : rows) {
        const std::variant<MapProjection, std::string> made = MapProjection::Create(row.definition);
        ASSERT_TRUE(std::holds_alternative<std::string>(made)) << row.definition;
        EXPECT_EQ(std::get<std::string>(made), row.message);
    }
}

TEST(Graticule, SpacingAndLabels) {
    // Pairs of extent in degrees and the grid step expected: the step grows in fixed stages, so
    // 11.2 degrees gets 2 and 360 gets 45.
    const std::pair<double, double> steps[] = {{1.2, 0.25}, {3, 0.5}, {6, 1},    {11.2, 2}, {25, 5},
                                               {60, 10},    {90, 15}, {180, 30}, {360, 45}};
    // Exact equality holds because every expected step is a binary-exact fraction or a whole
    // number.
    for (const auto& [extent, step] : steps) EXPECT_EQ(GraticuleStep(extent), step) << extent;

    // Each label row gives degrees, whether it is a meridian (east-west letters) or a parallel
    // (north-south letters), and the text.
    const struct {
        double degrees;
        bool meridian;
        const char* label;
    } labels[] = {
        {-82, true, "82°W"},  {20, true, "20°E"},     {0, true, "0°"},     {180, true, "180°"},
        {-180, true, "180°"}, {190, true, "170°W"},   {22, false, "22°N"}, {-12.5, false, "12.5°S"},
        {0, false, "0°"},     {0.25, true, "0.25°E"},
    };
    // 0 and 180 take no letter, -180 is written as 180, 190 is wrapped to 170 W, and fractional
    // steps keep their decimals, as 0.25 E.
    for (const auto& row : labels) EXPECT_EQ(DegreeLabel(row.degrees, row.meridian).toStdString(), row.label);
}

TEST(Clipping, CutsRingsAndLinesToTheRectangle) {
    // The clip rectangle's fields are xMin, yMin, xMax, yMax, here a 10 by 10 square at the
    // origin.
    const ClipRect rect{0, 0, 10, 10};
    // A square half outside keeps the half inside.
    const QPolygonF half = ClipRing(QPolygonF({{5, 2}, {15, 2}, {15, 8}, {5, 8}, {5, 2}}), rect);
    // The square from x 5 to 15 is cut at x 10, so its kept half spans 5..10; the result has 4
    // points.
    ASSERT_EQ(half.size(), 4);
    EXPECT_DOUBLE_EQ(half.boundingRect().left(), 5);
    EXPECT_DOUBLE_EQ(half.boundingRect().right(), 10);
    // A ring with no point inside comes back empty.
    EXPECT_TRUE(ClipRing(QPolygonF({{20, 20}, {30, 20}, {30, 30}}), rect).isEmpty()) << "wholly outside";

    // In, out and back in: two parts, each ending on the edge it crosses.
    const std::vector<QPolygonF> parts =
        ClipPolyline(QPolygonF({{2, 5}, {8, 5}, {14, 5}, {14, 7}, {8, 7}, {4, 7}}), rect);
    // The line runs right along y 5, leaves through x 10, turns at x 14 and comes back along y 7,
    // so it is cut into two parts, each ending on the crossing at x 10.
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], QPolygonF({{2, 5}, {8, 5}, {10, 5}}));
    EXPECT_EQ(parts[1], QPolygonF({{10, 7}, {8, 7}, {4, 7}}));
    // The segment from (-5,-5) to (-1,20) stays left of x 0 throughout, so nothing is kept.
    EXPECT_TRUE(ClipPolyline(QPolygonF({{-5, -5}, {-1, 20}}), rect).empty()) << "passing by";

    // With a step of 1, the 3-unit segment gains points at 1 and 2, keeping both ends.
    const QPolygonF dense = Densified(QPolygonF({{0, 0}, {3, 0}}), 1);
    EXPECT_EQ(dense, QPolygonF({{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
}

// A model of one box at (x, y), with an optional line from its corner.
DeclutterModel boxModel(double x, double y, double width, double height, int priority = 0,
                        std::optional<PixelSegment> line = std::nullopt) {
    // The station point is the box's top-left corner, and the footprint starts with that one box.
    DeclutterModel model;
    model.x = x;
    model.y = y;
    model.box = {x, y, x + width, y + height};
    model.footprint.boxes = {model.box};
    // The overall box is widened to hold the line, one pixel past its far ends; a line from
    // (30,30) to (60,30) adds 30..61 by 30..31.
    if (line) {
        model.footprint.lines = {*line};
        model.box = model.box.United({std::min(line->x1, line->x2), std::min(line->y1, line->y2),
                                      std::max(line->x1, line->x2) + 1, std::max(line->y1, line->y2) + 1});
    }
    // Higher priority means a more complete model, the one Declutter should prefer.
    model.priority = priority;
    return model;
}

// An independent check of contact between two footprints: boxes are grown by `gap` on every side
// before testing box against box and line against box, while line against line uses SegmentsMeet
// with no gap.
bool footprintsMeet(const ModelFootprint& a, const ModelFootprint& b, double gap) {
    for (const PixelBox& box : a.boxes) {
        for (const PixelBox& other : b.boxes) {
            // The grown box of `a` is tested against the ungrown box of `b`, so the gap counts
            // once between them.
            if (box.Grown(gap).Overlaps(other)) return true;
        }
        for (const PixelSegment& line : b.lines) {
            if (SegmentReaches(line, box.Grown(gap))) return true;
        }
    }
    // For lines of `a`, the boxes of `b` are the ones grown.
    for (const PixelSegment& line : a.lines) {
        for (const PixelBox& other : b.boxes) {
            if (SegmentReaches(line, other.Grown(gap))) return true;
        }
        for (const PixelSegment& other : b.lines) {
            if (SegmentsMeet(line, other)) return true;
        }
    }
    return false;
}

TEST(Declutter, NoTwoKeptModelsMeetAndTheMoreCompleteWins) {
    // The frame is 1000 by 800 pixels; models are judged against it.
    const PixelBox frame{0, 0, 1000, 800};
    // A fixed seed makes the 2000 positions, and so the test, the same on every run.
    std::mt19937 random(7);
    // Positions start 40 pixels outside the frame so that some models cross its edge.
    std::uniform_real_distribution<double> x(-40, 1000);
    std::uniform_real_distribution<double> y(-40, 800);
    std::uniform_int_distribution<int> priority(0, 5);
    std::vector<std::optional<DeclutterModel>> models;
    for (int i = 0; i < 2000; ++i) {
        // Whole-pixel corners keep the box coordinates exact.
        const double left = std::floor(x(random));
        const double top = std::floor(y(random));
        // An L of two boxes and a wind line, so that models can interlock.
        DeclutterModel model = boxModel(left, top, 40, 20, priority(random),
                                        PixelSegment{left + 40, top + 20, left + 60, top + 50});
        // The L's stem is 15 wide and 40 tall below the first box, and the line runs from the
        // first box's lower right corner, so one model's line can reach into another's corner.
        model.footprint.boxes.push_back({left, top + 20, left + 15, top + 60});
        // The overall box must hold the new stem too, or the frame test would miss it.
        model.box = model.box.United(model.footprint.boxes.back());
        models.push_back(model);
    }
    // A slot with no model must get its own outcome, not be dropped, so outcomes stay indexed like
    // models.
    models.push_back(std::nullopt);
    // Gap 1 and spacing 0: kept footprints must stay a pixel apart, with no least distance between
    // stations.
    const std::vector<DeclutterOutcome> outcomes = Declutter(models, frame, 1, 0);
    std::vector<std::size_t> kept;
    for (std::size_t i = 0; i < models.size(); ++i) {
        if (outcomes[i] != DeclutterOutcome::Kept) continue;
        // A kept model lies wholly inside the frame.
        EXPECT_TRUE(frame.Contains(models[i]->box)) << i;
        // Every kept model is checked against all earlier kept ones, with the same gap Declutter
        // was given.
        for (const std::size_t other : kept)
            ASSERT_FALSE(footprintsMeet(models[other]->footprint, models[i]->footprint, 1))
                << i << " meets " << other << " at " << models[other]->x << "," << models[other]->y << " vs "
                << models[i]->x << "," << models[i]->y << " p " << models[other]->priority << " "
                << models[i]->priority;
        kept.push_back(i);
    }
    // At least a fair share of the 2000 must be kept, so a declutterer that keeps almost nothing
    // fails.
    EXPECT_GT(kept.size(), 80u);
    EXPECT_EQ(outcomes.back(), DeclutterOutcome::NoModel);
    for (std::size_t i = 0; i + 1 < models.size(); ++i) {
        // i stops before the last slot, which holds no model, so the dereference always has a
        // model.
        if (!frame.Contains(models[i]->box)) {
            EXPECT_EQ(outcomes[i], DeclutterOutcome::CrossingFrame) << i;
        } else if (outcomes[i] == DeclutterOutcome::Overlapping) {
            // What it meets was kept, and is at least as complete.
            bool blocked = false;
            for (const std::size_t j : kept) {
                // An overlapping model is justified only by a kept model it meets whose priority
                // is no lower.
                blocked = blocked || (footprintsMeet(models[j]->footprint, models[i]->footprint, 1) &&
                                      models[j]->priority >= models[i]->priority);
            }
            EXPECT_TRUE(blocked) << i;
        }
    }
    // Declutter must be deterministic: the same input gives the same outcomes.
    EXPECT_EQ(Declutter(models, frame, 1, 0), outcomes) << "the same models, the same choice";
}

TEST(Declutter, RanksByCompletenessThenCrowdingThenInputOrder) {
    const PixelBox frame{0, 0, 1000, 800};
    // The frame is fixed; gap and spacing default to 0 so each case names only what it needs.
    const auto outcomesOf = [&](const std::vector<std::optional<DeclutterModel>>& models, double gap = 0,
                                double spacing = 0) { return Declutter(models, frame, gap, spacing); };
    using O = DeclutterOutcome;
    // Two models in one place: the more complete one is drawn, wherever it comes.
    EXPECT_EQ(outcomesOf({boxModel(10, 10, 40, 40, 3), boxModel(20, 20, 40, 40, 5)}),
              (std::vector<O>{O::Overlapping, O::Kept}));
    // Of equals, the earlier.
    EXPECT_EQ(outcomesOf({boxModel(10, 10, 40, 40, 3), boxModel(20, 20, 40, 40, 3)}),
              (std::vector<O>{O::Kept, O::Overlapping}));
    // Of equals, the one between two others gives way to both, though it comes first.
    EXPECT_EQ(outcomesOf({boxModel(45, 10, 40, 40), boxModel(10, 10, 40, 40), boxModel(80, 10, 40, 40)}),
              (std::vector<O>{O::Overlapping, O::Kept, O::Kept}));
    // Touching boxes both stay with no gap asked for, not with one.
    const std::vector<std::optional<DeclutterModel>> touching = {boxModel(10, 10, 40, 40),
                                                                 boxModel(50, 10, 40, 40)};
    EXPECT_EQ(outcomesOf(touching), (std::vector<O>{O::Kept, O::Kept}));
    EXPECT_EQ(outcomesOf(touching, 1)[1], O::Overlapping);
    // Boxes that overlap while their parts do not: both, the one's wind line passing the other's part.
    DeclutterModel hook = boxModel(10, 10, 20, 20, 0, PixelSegment{30, 30, 60, 30});
    DeclutterModel under = boxModel(35, 0, 20, 25);
    // The overall boxes overlap (hook's runs to 61 by 31 because of its line, under's covers
    // 35..55 by 0..25), yet the parts do not: hook's box ends at x 30, and its line at y 30 passes
    // a pixel clear of under's bottom at y 25 grown to 26.
    EXPECT_TRUE(hook.box.Overlaps(under.box));
    EXPECT_EQ(outcomesOf({hook, under}, 1), (std::vector<O>{O::Kept, O::Kept}));
    // A wind line across another's part keeps them apart; so does a station within the spacing.
    DeclutterModel across = boxModel(35, 20, 20, 20);
    // across covers 35..55 by 20..40, and hook's line at y 30 runs through it.
    EXPECT_EQ(outcomesOf({hook, across}, 1), (std::vector<O>{O::Kept, O::Overlapping}));
    // The stations are at (10,10) and (35,0), about 26.9 pixels apart: under a spacing of 30, over
    // one of 20.
    EXPECT_EQ(outcomesOf({hook, under}, 1, 30), (std::vector<O>{O::Kept, O::Overlapping}));
    EXPECT_EQ(outcomesOf({hook, under}, 1, 20), (std::vector<O>{O::Kept, O::Kept}));
}

// Ranked placing keeps the first of three equals in a row, which leaves its two neighbours out; they fit
// together in its stead. Each neighbour's box also reaches into an L-shaped model's empty corner, so that
// all three rank as equally crowded.
TEST(Declutter, AModelGivesWayToTwoOfNoLesserRankThatFitInItsStead) {
    const PixelBox frame{0, 0, 1000, 800};
    // An L-shaped model: a 40 by 10 bar at y 100 and a 10 by 30 stem under it at `stemLeft`,
    // leaving an empty corner inside its overall box.
    const auto corner = [](double left, double stemLeft) {
        DeclutterModel model = boxModel(left, 100, 40, 10);
        model.footprint.boxes.push_back({stemLeft, 110, stemLeft + 10, 140});
        model.box = model.box.United(model.footprint.boxes.back());
        return model;
    };
    // The middle box 65..105 overlaps both neighbours (30..70 and 100..140), which do not overlap
    // each other. Each neighbour's overall box also reaches into one corner model without its
    // parts meeting, so each of the three overlaps two others and they rank as equally crowded;
    // the middle, first in the input, is placed first, and is then given up for the two.
    const auto row = [&](int middlePriority) {
        return std::vector<std::optional<DeclutterModel>>{
            boxModel(65, 115, 40, 25, middlePriority), boxModel(30, 115, 40, 25, 3),
            boxModel(100, 115, 40, 25, 3), corner(0, 0), corner(130, 160)};
    };
    using O = DeclutterOutcome;
    // With equal priorities the middle gives way, and all four others are kept.
    EXPECT_EQ(Declutter(row(3), frame, 1, 0),
              (std::vector<O>{O::Overlapping, O::Kept, O::Kept, O::Kept, O::Kept}));
    // A more complete report keeps its place, though two would fit there.
    EXPECT_EQ(Declutter(row(4), frame, 1, 0),
              (std::vector<O>{O::Kept, O::Overlapping, O::Overlapping, O::Kept, O::Kept}));
}

TEST(MapLayers, ReadsOnlyWhatMeetsTheWindow) {
    // Errors are appended to this one list by every call below, so later counts include earlier
    // ones.
    std::vector<std::string> errors;
    // The window here is in degrees: longitudes -86..-73, latitudes 18..25.
    const ClipRect cuba{-86, 18, -73, 25};
    const MapLayers layers = LoadMapLayers("data/naturalearth", MapScale::Medium50m, cuba, errors);
    EXPECT_TRUE(errors.empty());
    ASSERT_FALSE(layers.landRings.empty());
    EXPECT_FALSE(layers.coastlines.empty());
    // Every ring and line of every layer must have been clipped to the window, to within rounding.
    for (const std::vector<QPolygonF>* layer : {&layers.landRings, &layers.coastlines, &layers.borders}) {
        for (const QPolygonF& line : *layer) {
            const QRectF bounds = line.boundingRect();
            EXPECT_GE(bounds.left(), cuba.xMin - 1e-9);
            EXPECT_LE(bounds.right(), cuba.xMax + 1e-9);
            EXPECT_GE(bounds.top(), cuba.yMin - 1e-9);
            EXPECT_LE(bounds.bottom(), cuba.yMax + 1e-9);
        }
    }

    // Across the antimeridian the window runs past 180, and Chukotka and Alaska are moved to meet it.
    const MapLayers bering =
        LoadMapLayers("data/naturalearth", MapScale::Coarse110m, {170, 55, 200, 72}, errors);
    EXPECT_TRUE(errors.empty());
    // True when any coastline has a point between the two longitudes north of 60.
    const auto coastBetween = [&bering](double west, double east) {
        return std::any_of(bering.coastlines.begin(), bering.coastlines.end(), [&](const QPolygonF& line) {
            return std::any_of(line.begin(), line.end(),
                               [&](QPointF p) { return p.x() >= west && p.x() <= east && p.y() >= 60; });
        });
    };
    EXPECT_TRUE(coastBetween(172, 179)) << "Chukotka";
    EXPECT_TRUE(coastBetween(192, 198)) << "Alaska, 168 to 162 W";

    // No layer can be read from a folder that does not exist, yet the call still returns, with
    // empty layers.
    const MapLayers none = LoadMapLayers("no/such/folder", MapScale::Coarse110m, cuba, errors);
    EXPECT_TRUE(none.landRings.empty());
    // The two earlier calls added no errors (checked above), so both errors here come from this
    // call.
    ASSERT_EQ(errors.size(), 2u) << "one for each file";
    // The message names the coarse land file by its absolute path under the working directory,
    // followed by the system's reason.
    EXPECT_EQ(errors[0], "cannot read map data '" +
                             (fs::current_path() / "no/such/folder/ne_110m_land.shp").string() +
                             "': No such file or directory");
}

// A copy of res/ without the given files, as a symbol root.
class SymbolTree {
  public:
    explicit SymbolTree(const std::vector<std::string>& without) {
        // m_dir is a member, so it is already created when the constructor body runs.
        const fs::path root = m_dir.path().toStdString();
        fs::copy("res", root / "res", fs::copy_options::recursive);
        // Removing a file lets a test see how a missing symbol is reported.
        for (const std::string& file : without) fs::remove(root / file);
    }
    fs::path Root() const { return m_dir.path().toStdString(); }

  private:
    QTemporaryDir m_dir;
};

TEST(SymbolStore, ReadsEachStampOnceAndKeepsTheLoadersMessage) {
    // Only cloud cover 4 is missing from the copy.
    const SymbolTree tree({"res/ccov/4.bmp"});
    SymbolStore symbols(tree.Root());
    EXPECT_NE(symbols.Stamp(sfWeather, 61), nullptr);
    // A second request for the same stamp must come from the store's cache, so FilesRead stays at
    // 2 after the tendency stamp.
    EXPECT_NE(symbols.Stamp(sfWeather, 61), nullptr);
    EXPECT_NE(symbols.Stamp(sfTendency, 2), nullptr);
    EXPECT_EQ(symbols.FilesRead(), 2);
    // A missing file counts as one read, and asking again tries no second read.
    EXPECT_EQ(symbols.Stamp(sfCloudCover, 4), nullptr);
    EXPECT_EQ(symbols.Stamp(sfCloudCover, 4), nullptr);
    // A code with no file at all returns nothing without reading anything, so the count ends at 3.
    EXPECT_EQ(symbols.Stamp(sfLowCloud, 0), nullptr) << "CL 0 has no file";
    EXPECT_EQ(symbols.FilesRead(), 3);
    // The error list holds the loader's message once, for the one failed file, however often it
    // was asked for.
    const std::vector<std::string> expected = {
        "Cannot open file \"" + (tree.Root() / "res/ccov/4.bmp").string() + "\". No such file or directory"};
    EXPECT_EQ(symbols.Errors(), expected);
}

// A bare observation: only identifier and position are set, every value is left at its default.
ChartObservation station(const char* id, double lat, double lon) {
    ChartObservation observation;
    observation.station = id;
    observation.latitude = lat;
    observation.longitude = lon;
    return observation;
}

// A dozen Cuban stations of bulletin SMCU20 MUHV 310000, at the positions of their station list (whose
// western longitudes lack the minus sign), with a few of their values.
std::vector<ChartObservation> cubanStations() {
    // Per station: air temperature in degrees Celsius, sea-level pressure in hPa, total cloud in
    // oktas, wind direction in degrees and speed in knots.
    struct Row {
        const char* id;
        double lat, lon, t, p;
        int n;
        double dd, ffKnots;
    };
    const Row rows[] = {
        {"78310", 21.86666667, -84.95, 25.0, 1010.4, 7, 30, 5.8},
        {"78315", 22.41666667, -83.68333333, 23.3, 1010.2, 7, 40, 3.9},
        {"78322", 22.71666667, -82.28333333, 25.7, 1011.4, 7, 340, 5.8},
        {"78324", 21.55, -82.53333333, 28.4, 1010.2, 7, 180, 7.8},
        {"78333", 22.06666667, -81.03333333, 28.8, 1011.1, 7, 170, 5.8},
        {"78344", 21.91666667, -80.16666667, 27.9, 1011.8, 5, 180, 1.9},
        {"78345", 21.61666667, -78.85, 26.1, 1012.3, 7, 0, 0},
        {"78351", 20.71666667, -78.0, 27.7, 1011.2, 7, 160, 3.9},
        {"78358", 21.2, -76.61666667, 28.0, 1011.7, 7, 70, 1.9},
        {"78360", 19.85, -77.23333333, 27.8, 1011.5, 8, 130, 11.7},
        {"78365", 21.06666667, -75.61666667, 27.5, 1011.6, 7, 0, 0},
        {"78369", 20.25, -74.15, 29.0, 1011.5, 7, 0, 0},
    };
    std::vector<ChartObservation> stations;
    for (const Row& row : rows) {
        ChartObservation observation = station(row.id, row.lat, row.lon);
        observation.airTemperatureC = row.t;
        observation.seaLevelPressureHpa = row.p;
        observation.totalCloudOktas = row.n;
        observation.windDirectionDegrees = row.dd;
        observation.windSpeedKnots = row.ffKnots;
        stations.push_back(observation);
    }
    return stations;
}

// What the SVG says about one station group: its position as the text written, and the integer
// pixel it is translated to.
struct SvgStation {
    std::string lat;
    std::string lon;
    int x = 0;
    int y = 0;
};

// The station groups of a chart's SVG by station, read with an XML parser, so the document must be well
// formed.
std::map<std::string, SvgStation> svgStations(const std::string& svg) {
    // Keyed by station identifier, so the result is sorted by identifier, not by drawing order.
    std::map<std::string, SvgStation> found;
    QXmlStreamReader reader(QByteArray::fromStdString(svg));
    // Only whole-pixel translations match; a fractional one fails the check below and its pixel is
    // read as 0.
    const QRegularExpression translate(QStringLiteral("^translate\\((-?\\d+),(-?\\d+)\\)$"));
    while (!reader.atEnd()) {
        // Only opening tags matter; each one is tested for being a station group.
        if (reader.readNext() != QXmlStreamReader::StartElement) continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        if (reader.name() != QStringLiteral("g") || !attributes.hasAttribute(QStringLiteral("data-station")))
            continue;
        const QRegularExpressionMatch match = translate.match(attributes.value(QStringLiteral("transform")));
        EXPECT_TRUE(match.hasMatch())
            << attributes.value(QStringLiteral("transform")).toString().toStdString();
        const std::string id = attributes.value(QStringLiteral("data-station")).toString().toStdString();
        // An identifier seen twice is reported; the later group then replaces the earlier.
        EXPECT_EQ(found.count(id), 0u) << id << " twice";
        found[id] = {attributes.value(QStringLiteral("data-lat")).toString().toStdString(),
                     attributes.value(QStringLiteral("data-lon")).toString().toStdString(),
                     match.captured(1).toInt(), match.captured(2).toInt()};
    }
    // A parse error fails the test, so the SVG must be well formed XML throughout.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return found;
}

TEST(RenderChart, EveryCubanStationIsDrawnAtItsProjectedPoint) {
    ChartRequest request;
    request.stations = cubanStations();
    request.area = kCuba;
    // Width and height are in pixels.
    request.width = 2400;
    request.height = 1200;
    request.title = "SMCU20 MUHV 310000";
    // Rendering to SVG lets the test read every drawn station back out of the bytes.
    const ChartResult result = RenderChart(request, ChartFormat::Svg);
    // errors.front() is only reached when the assertion fails, that is when there is an error to
    // show.
    ASSERT_TRUE(result.errors.empty()) << result.errors.front();
    EXPECT_EQ(result.drawn, 12);
    // None of the twelve may be left out, outside the map or without a position.
    EXPECT_EQ(result.leftOut + result.outsideMap + result.withoutPosition, 0);

    // The projection recomputed with PROJ itself, and the frame's linear map from the result.
    PJ_CONTEXT* context = proj_context_create();
    // The result reports the definition it used, so the check projects with the same one.
    PJ* projection = proj_create(context, result.projection.c_str());
    ASSERT_NE(projection, nullptr);
    const std::map<std::string, SvgStation> drawn = svgStations(result.bytes);
    ASSERT_EQ(drawn.size(), 12u);
    for (std::size_t i = 0; i < request.stations.size(); ++i) {
        const ChartObservation& input = request.stations[i];
        // proj_torad turns degrees into the radians this kind of PROJ definition takes.
        const PJ_COORD map = proj_trans(
            projection, PJ_FWD, proj_coord(proj_torad(input.longitude), proj_torad(input.latitude), 0, 0));
        // Pixels are the frame's middle plus the map offset from the result's centre times pixels
        // per map unit.
        const double x = (result.frame.left + result.frame.right) / 2 +
                         (map.xy.x - result.centre.x) * result.pixelsPerUnit;
        // The y offset is subtracted because map y grows northward while pixel rows grow downward.
        const double y = (result.frame.top + result.frame.bottom) / 2 -
                         (map.xy.y - result.centre.y) * result.pixelsPerUnit;
        ASSERT_EQ(drawn.count(input.station), 1u) << input.station;
        const SvgStation& group = drawn.at(input.station);
        // The group's translation is the floor of the computed pixel, so truncation toward zero
        // would fail for negative values.
        EXPECT_EQ(group.x, static_cast<int>(std::floor(x))) << input.station;
        EXPECT_EQ(group.y, static_cast<int>(std::floor(y))) << input.station;
        // The latitude and longitude written in the SVG must read back exactly, so they are
        // written at full precision.
        EXPECT_EQ(std::stod(group.lat), input.latitude) << input.station;
        EXPECT_EQ(std::stod(group.lon), input.longitude) << input.station;
        // Placements are indexed like the request's stations.
        const StationPlacement& placement = result.placements[i];
        EXPECT_EQ(placement.outcome, StationOutcome::Drawn) << input.station;
        EXPECT_EQ(placement.x, group.x) << input.station;
        EXPECT_EQ(placement.y, group.y) << input.station;
    }
    proj_destroy(projection);
    proj_context_destroy(context);

    // West is left and north is up: Cabo San Antonio westmost, Punta de Maisi eastmost, Cabo Cruz southmost.
    EXPECT_LT(drawn.at("78310").x, drawn.at("78315").x);
    EXPECT_GT(drawn.at("78369").x, drawn.at("78365").x);
    EXPECT_GT(drawn.at("78360").y, drawn.at("78351").y);
    EXPECT_LT(drawn.at("78322").y, drawn.at("78324").y);
}

// A pennant is painted solid: the middle of its triangle has the wind symbol's ink.
TEST(RenderChart, APennantIsPaintedSolid) {
    ChartRequest request;
    ChartObservation windy = station("15280", 45.45, 25.45);
    windy.windDirectionDegrees = 90;
    // 60 knots makes the wind symbol carry a pennant, drawn as a triangle item.
    windy.windSpeedKnots = 60;
    request.stations = {windy};
    // The area is given so the layout and the render below use the same map.
    request.area = ChartArea{20, 30, 42, 48};
    // LayOutChart gives the placed models with their items, which the render then draws.
    const ChartLayout layout = LayOutChart(request);
    ASSERT_EQ(layout.models.size(), 1u);
    const ModelItem* pennant = nullptr;
    // If several triangles were present the last would be checked.
    for (const ModelItem& item : layout.models[0].model.items) {
        if (item.shape == ModelShape::Triangle) pennant = &item;
    }
    ASSERT_NE(pennant, nullptr);
    const ChartResult result = RenderChart(request, ChartFormat::Png);
    const QImage png = QImage::fromData(QByteArray::fromStdString(result.bytes));
    const QPointF origin = layout.models[0].origin;
    // The triangle's centroid, offset by the model's origin and rounded to the nearest pixel by
    // adding a half before the floor.
    const int x =
        static_cast<int>(std::floor(origin.x() + (pennant->x1 + pennant->x2 + pennant->x3) / 3 + 0.5));
    const int y =
        static_cast<int>(std::floor(origin.y() + (pennant->y1 + pennant->y2 + pennant->y3) / 3 + 0.5));
    const auto ink = static_cast<std::uint32_t>(pennant->color);  // 0x00BBGGRR
    // The item's colour is split into red, green and blue in that order so it can be compared with
    // the PNG pixel.
    EXPECT_EQ(png.pixel(x, y), qRgb(static_cast<int>(ink & 0xFF), static_cast<int>((ink >> 8) & 0xFF),
                                    static_cast<int>((ink >> 16) & 0xFF)))
        << "at " << x << "," << y;
}

TEST(RenderChart, AnAreaAcrossTheAntimeridianKeepsEastToTheRight) {
    ChartRequest request;
    // Two stations 2 degrees either side of 180 and one on the far side of the globe.
    request.stations = {station("west", 60, 178), station("east", 60, -178), station("far", 60, 0)};
    request.area = ChartArea{170, -170, 50, 70};
    const ChartResult result = RenderChart(request, ChartFormat::Png);
    ASSERT_TRUE(result.errors.empty()) << result.errors.front();
    ASSERT_EQ(result.placements[0].outcome, StationOutcome::Drawn);
    ASSERT_EQ(result.placements[1].outcome, StationOutcome::Drawn);
    // Longitude 0 lies outside 170..-170, so that station is not drawn but counted.
    EXPECT_EQ(result.placements[2].outcome, StationOutcome::OutsideMap);
    const double middle = (result.frame.left + result.frame.right) / 2;
    EXPECT_LT(result.placements[0].x, middle);
    EXPECT_GT(result.placements[1].x, middle);
    // The projection's middle is 180, so 178 and -178 mirror each other about the frame's middle,
    // to within 2 pixels.
    EXPECT_NEAR(result.placements[0].x + result.placements[1].x, 2 * middle, 2) << "symmetric about 180";
    EXPECT_EQ(result.outsideMap, 1);
    EXPECT_FALSE(result.bytes.empty());
}

// `change` turns a valid request into a bad one; `error` is the only message expected.
struct BadRequestCase {
    const char* name;
    std::function<void(ChartRequest&)> change;
    const char* error;
};

TEST(RenderChart, ABadRequestGivesItsMessageAndNoFile) {
    // Each row breaks one thing: the size (320 to 8192 pixels each way), the area, the projection,
    // the need for an area when no station has a position, the analysis intervals (0.5 to 100), or
    // an area the projection cannot show, as here an orthographic view centred on the south pole
    // asked for 60..80 N.
    const BadRequestCase rows[] = {
        {"too narrow", [](ChartRequest& r) { r.width = 100; },
         "the chart size must be 320 to 8192 pixels each way"},
        {"too tall", [](ChartRequest& r) { r.height = 100000; },
         "the chart size must be 320 to 8192 pixels each way"},
        {"bad area",
         [](ChartRequest& r) {
             r.area = ChartArea{0, 10, 20, 10};
         },
         "the area's south must lie below its north"},
        {"bad projection", [](ChartRequest& r) { r.projection = "+proj=foo"; },
         "projection \"+proj=foo\": Unknown projection"},
        {"no position and no area",
         [](ChartRequest& r) {
             r.stations = {station("1", kNaN, 0)};
             r.area.reset();
         },
         "no station has a known position, so the chart needs an area"},
        {"an isobar interval too fine", [](ChartRequest& r) { r.analysis.isobarIntervalHpa = 0.1; },
         "the isobar interval (hPa) must be 0.5 to 100"},
        {"an isotherm interval not a number",
         [](ChartRequest& r) { r.analysis.isothermIntervalC = std::numeric_limits<double>::quiet_NaN(); },
         "the isotherm interval (degrees Celsius) must be 0.5 to 100"},
        {"an area the projection cannot show",
         [](ChartRequest& r) {
             r.area = ChartArea{-10, 10, 60, 80};
             r.projection = "+proj=ortho +lat_0=-90";
         },
         "projection \"+proj=ortho +lat_0=-90\" cannot show the area"},
    };
    // Every row starts from the same request, one positioned station in the Cuban area, so only
    // the row's change can cause the failure.
    for (const BadRequestCase& row : rows) {
        ChartRequest request;
        request.stations = {station("1", 22, -80)};
        request.area = kCuba;
        row.change(request);
        const ChartResult result = RenderChart(request, ChartFormat::Png);
        // A bad request makes no file at all, not a partial one.
        EXPECT_TRUE(result.bytes.empty()) << row.name;
        // Exactly one error per bad request, so a rejection does not go on to report later
        // problems.
        ASSERT_EQ(result.errors.size(), 1u) << row.name;
        EXPECT_EQ(result.errors.front(), row.error) << row.name;
    }
}

TEST(RenderChart, CountsWhatItLeavesOut) {
    ChartRequest request;
    request.area = kCuba;
    // Counted in the withoutPosition total besides the stations in the list that lack one.
    request.stationsWithoutPosition = 3;
    // a and g are drawn; b sits exactly on a and e about a kilometre north of it, so both are left
    // out for room; c has a NaN latitude and f latitude 91, so neither has a position; d at 50 N,
    // 10 E lies outside the Cuban map.
    request.stations = {station("a", 22, -80), station("b", 22, -80),    station("c", kNaN, -80),
                        station("d", 50, 10),  station("e", 22.01, -80), station("f", 91, 0),
                        station("g", 20, -76)};
    const ChartResult result = RenderChart(request, ChartFormat::Svg);
    ASSERT_TRUE(result.errors.empty()) << result.errors.front();
    const std::vector<StationOutcome> expected = {StationOutcome::Drawn,      StationOutcome::LeftOut,
                                                  StationOutcome::NoPosition, StationOutcome::OutsideMap,
                                                  StationOutcome::LeftOut,    StationOutcome::NoPosition,
                                                  StationOutcome::Drawn};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(result.placements[i].outcome, expected[i]) << i;
    EXPECT_EQ(result.drawn, 2);
    EXPECT_EQ(result.leftOut, 2);
    EXPECT_EQ(result.outsideMap, 1);
    // The 3 the request declares plus c and f.
    EXPECT_EQ(result.withoutPosition, 5);
    // The SVG carries a summary of the counts, worded as shown.
    EXPECT_NE(result.bytes.find(
                  "2 station models drawn; 2 left out for lack of room; 1 outside the map; 5 without a "
                  "known position"),
              std::string::npos);
    // Only drawn stations get a group in the SVG.
    EXPECT_EQ(svgStations(result.bytes).size(), 2u);
}

TEST(RenderChart, ADenseChartIsDeclutteredTheSameWayEveryTime) {
    ChartRequest request;
    // A fixed seed keeps the 600 positions the same on every run.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> lat(19, 24);
    std::uniform_real_distribution<double> lon(-85.5, -73.5);
    for (int i = 0; i < 600; ++i) {
        // The identifier passed here is replaced at once by the index, so every station is unique.
        ChartObservation observation = station("s", lat(random), lon(random));
        observation.station = std::to_string(i);
        observation.airTemperatureC = 20;
        observation.seaLevelPressureHpa = 1010;
        observation.presentWeather = 61;
        // Directions cycle through 10 to 360 degrees, so neighbouring models point their barbs
        // different ways.
        observation.windDirectionDegrees = 10 * (i % 36 + 1);
        observation.windSpeedKnots = 25;
        request.stations.push_back(observation);
    }
    const ChartResult first = RenderChart(request, ChartFormat::Png);
    ASSERT_TRUE(first.errors.empty()) << first.errors.front();
    EXPECT_GT(first.drawn, 20);
    // Every random position has a valid latitude and longitude, so none counts as without a
    // position.
    EXPECT_EQ(first.drawn + first.leftOut + first.outsideMap, 600);
    std::vector<const StationPlacement*> drawn;
    for (const StationPlacement& placement : first.placements) {
        if (placement.outcome != StationOutcome::Drawn) continue;
        // Each drawn model's box lies inside the frame.
        EXPECT_TRUE(first.frame.Contains(placement.Box()));
        ASSERT_NE(placement.footprint, nullptr);
        for (const StationPlacement* other : drawn)
            ASSERT_FALSE(footprintsMeet(*other->footprint, *placement.footprint, 0));
        drawn.push_back(&placement);
    }
    const ChartResult again = RenderChart(request, ChartFormat::Png);
    // Rendering the same request twice must give byte-identical PNGs.
    EXPECT_EQ(again.bytes, first.bytes);
}

// The German stations (WMO block 10) of the shipped table, each with a pressure from a low over Lower
// Saxony and a high over Franconia, a temperature falling northward and a tendency falling in the north.
struct GermanField {
    // Centres of the low and the high, in degrees east and north.
    static constexpr double kLowLon = 8.6, kLowLat = 52.6, kHighLon = 11.8, kHighLat = 49.4;

    // km east and north of 10.5 E, 51 N.
    static std::pair<double, double> plane(double lon, double lat) {
        // An equirectangular approximation: 111.2 km per degree of latitude, and east distances
        // shrunk by the cosine of 51 degrees, about 0.629.
        return {111.2 * (lon - 10.5) * std::cos(51 * std::numbers::pi / 180), 111.2 * (lat - 51)};
    }
    static double pressure(double lon, double lat) {
        const auto [x, y] = plane(lon, lat);
        const auto [lx, ly] = plane(kLowLon, kLowLat);
        const auto [hx, hy] = plane(kHighLon, kHighLat);
        // 1012 hPa with a Gaussian dip of 12 hPa over 250 km at the low and a rise of 10 hPa over
        // 280 km at the high, so the centres are the extremes of the field.
        return 1012 - 12 * std::exp(-((x - lx) * (x - lx) + (y - ly) * (y - ly)) / (250.0 * 250)) +
               10 * std::exp(-((x - hx) * (x - hx) + (y - hy) * (y - hy)) / (280.0 * 280));
    }
    static std::vector<ChartObservation> stations() {
        // The table's first line is a header and is read and thrown away below.
        std::ifstream file("data/stations.tsv");
        std::vector<ChartObservation> found;
        std::string line;
        std::getline(file, line);
        while (std::getline(file, line)) {
            std::istringstream fields(line);
            std::string index;
            double lat = 0;
            double lon = 0;
            // Kept only when the first field has five characters and starts with "10", which rfind
            // at position 0 tests, and when two numbers follow; other lines are passed over.
            if (!std::getline(fields, index, '\t') || index.size() != 5 || index.rfind("10", 0) != 0 ||
                !(fields >> lat >> lon))
                continue;
            // The temperature is 14 degrees at 47 N and falls 1.2 per degree north; the tendency
            // is 0 at 50 N, -4 hPa at 55 N and +1.6 at 48 N.
            ChartObservation o = station(index.c_str(), lat, lon);
            o.seaLevelPressureHpa = pressure(lon, lat);
            o.airTemperatureC = 14 - 1.2 * (lat - 47);
            o.pressureChangeHpa = -0.8 * (lat - 50);
            o.totalCloudOktas = 4;
            found.push_back(o);
        }
        return found;
    }
};

TEST(RenderChart, IsobarLabelsAndCentresKeepClearOfTheModels) {
    ChartRequest request;
    request.stations = GermanField::stations();
    // The shipped table must hold more than 200 such stations for the analysis to have enough to
    // work with.
    ASSERT_GT(request.stations.size(), 200u);
    // Isotherms every 2 degrees and isallobars every 1 hPa are switched on; the isobar interval is
    // left at the request's default.
    request.analysis.isothermIntervalC = 2;
    request.analysis.isallobarIntervalHpa = 1;
    const ChartResult result = RenderChart(request, ChartFormat::Png);
    ASSERT_TRUE(result.errors.empty()) << result.errors.front();
    // Every station carries a pressure, so all of them feed the isobars.
    EXPECT_EQ(result.isobarStations, static_cast<int>(request.stations.size()));
    EXPECT_GT(result.isobarLines, 3);

    // Boxes of drawn models only; left-out models take no room.
    std::vector<PixelBox> models;
    for (const StationPlacement& placement : result.placements) {
        if (placement.outcome == StationOutcome::Drawn) models.push_back(placement.Box());
    }
    std::map<AnalysisMarkKind, int> kinds;
    for (std::size_t i = 0; i < result.analysisMarks.size(); ++i) {
        const AnalysisMark& mark = result.analysisMarks[i];
        ++kinds[mark.kind];
        EXPECT_TRUE(result.frame.Contains(mark.box)) << mark.text;
        // A mark may not overlap a drawn model or any earlier mark.
        for (const PixelBox& model : models) ASSERT_FALSE(model.Overlaps(mark.box)) << mark.text;
        for (std::size_t j = 0; j < i; ++j)
            ASSERT_FALSE(result.analysisMarks[j].box.Overlaps(mark.box)) << mark.text;
        // High and low marks may have no value beside the letter; their empty text is read as 0
        // and not checked.
        const int value = mark.text.empty() ? 0 : std::stoi(mark.text);
        switch (mark.kind) {
            case AnalysisMarkKind::IsobarLabel:
                // Labels on the default isobars fall on multiples of 4 within the field's range of
                // 996 to 1024 hPa.
                EXPECT_EQ(value % 4, 0) << mark.text;
                EXPECT_TRUE(value >= 996 && value <= 1024) << mark.text;
                break;
            case AnalysisMarkKind::IsothermLabel:
                EXPECT_EQ(value % 2, 0) << mark.text;
                break;
            case AnalysisMarkKind::IsallobarLabel:
                // A rising isallobar label is written with a plus sign.
                EXPECT_TRUE(value <= 0 || mark.text.front() == '+') << mark.text;
                break;
            case AnalysisMarkKind::High:
            case AnalysisMarkKind::Low:
                break;
        }
    }
    EXPECT_GT(kinds[AnalysisMarkKind::IsobarLabel], 3);
    EXPECT_GT(kinds[AnalysisMarkKind::IsothermLabel], 2);
    EXPECT_GT(kinds[AnalysisMarkKind::IsallobarLabel], 2);
    // The field has one low and one high, and each must be marked once.
    ASSERT_EQ(kinds[AnalysisMarkKind::High], 1);
    ASSERT_EQ(kinds[AnalysisMarkKind::Low], 1);

    // The centres where the field has them, found on a 0.01 degree search and projected with PROJ itself.
    PJ_CONTEXT* context = proj_context_create();
    PJ* projection = proj_create(context, result.projection.c_str());
    ASSERT_NE(projection, nullptr);
    for (const AnalysisMark& mark : result.analysisMarks) {
        const bool high = mark.kind == AnalysisMarkKind::High;
        if (!high && mark.kind != AnalysisMarkKind::Low) continue;
        const double lon0 = high ? GermanField::kHighLon : GermanField::kLowLon;
        const double lat0 = high ? GermanField::kHighLat : GermanField::kLowLat;
        double bestLon = lon0;
        double bestLat = lat0;
        // A 0.01 degree search over a degree either side of the known centre finds the field's
        // true extreme, which the Gaussians' overlap moves a little from the given centre.
        for (double lon = lon0 - 1; lon <= lon0 + 1; lon += 0.01) {
            for (double lat = lat0 - 1; lat <= lat0 + 1; lat += 0.01) {
                const double v = GermanField::pressure(lon, lat);
                // The best value is recomputed each step rather than stored, at the cost of a
                // second pressure call.
                const double best = GermanField::pressure(bestLon, bestLat);
                if (high ? v > best : v < best) {
                    bestLon = lon;
                    bestLat = lat;
                }
            }
        }
        const PJ_COORD map =
            proj_trans(projection, PJ_FWD, proj_coord(proj_torad(bestLon), proj_torad(bestLat), 0, 0));
        const double x = (result.frame.left + result.frame.right) / 2 +
                         (map.xy.x - result.centre.x) * result.pixelsPerUnit;
        const double y = (result.frame.top + result.frame.bottom) / 2 -
                         (map.xy.y - result.centre.y) * result.pixelsPerUnit;
        // 10 km, as the analysis finds it, at this chart's scale.
        const double tolerance = 10000 * result.pixelsPerUnit;
        EXPECT_LT(std::hypot(mark.x - x, mark.y - y), tolerance) << (high ? "H" : "L");
        // The value, where it found room beside the letter, rounded to the hPa.
        if (!mark.text.empty()) {
            // The printed value is a whole number of hPa, within 1 of the true extreme.
            EXPECT_LE(std::fabs(std::stoi(mark.text) - GermanField::pressure(bestLon, bestLat)), 1.0)
                << mark.text;
        }
    }
    proj_destroy(projection);
    proj_context_destroy(context);
}

TEST(RenderChart, NoAnalysisWhenNoneIsAskedOrTooFewStationsReport) {
    ChartRequest none;
    none.stations = GermanField::stations();
    // With no isobar interval there is no analysis: no lines and no marks of any kind.
    none.analysis.isobarIntervalHpa.reset();
    const ChartResult without = RenderChart(none, ChartFormat::Png);
    ASSERT_TRUE(without.errors.empty()) << without.errors.front();
    EXPECT_TRUE(without.analysisMarks.empty());
    EXPECT_EQ(without.isobarLines, 0);

    ChartRequest few;
    // Two stations are too few to draw isobars, though both are counted as having pressure.
    few.stations = {GermanField::stations()[0], GermanField::stations()[1]};
    // The area is given because two stations would fit a smaller map.
    few.area = ChartArea{5, 16, 47, 55};
    const ChartResult sparse = RenderChart(few, ChartFormat::Png);
    ASSERT_TRUE(sparse.errors.empty()) << sparse.errors.front();
    EXPECT_EQ(sparse.isobarStations, 2);
    EXPECT_EQ(sparse.isobarLines, 0);
    EXPECT_TRUE(sparse.analysisMarks.empty());
}

// The Cuban bulletin's stations that have a position.
ChartRequest cubanBulletinRequest() {
    ChartRequest request;
    const StationTable table = StationTable::Load("data/stations.tsv");
    // Reports from the test bulletin file, each decoded and placed by the station table.
    for (const BulletinReport& report : ReadBulletinReports(readFile("tests/data/WX.00"))) {
        // A NIL report carries no observation.
        if (report.nil) continue;
        ChartObservation observation = ChartObservationOf(DecodeReport(report.text), table);
        // Stations the table cannot place are left out of the request.
        if (!std::isnan(observation.latitude)) request.stations.push_back(observation);
    }
    return request;
}

// The Cuban bulletins at the default size: the most complete reports, spread over the island, none touching
// another's figures or crossed by another's barb.
TEST(RenderChart, TheCubanChartKeepsItsModelsApart) {
    const ChartRequest request = cubanBulletinRequest();
    // The bulletin has 60 stations with a position.
    ASSERT_EQ(request.stations.size(), 60u);
    const ChartResult result = RenderChart(request, ChartFormat::Svg);
    ASSERT_TRUE(result.errors.empty()) << result.errors.front();
    // Models placed by their symbols' ink, their rows closed up on the middle one and their columns 2 pixels
    // from the circle, ranked by their main elements, a model giving way where two of no lesser rank fit in
    // its stead, on a map fitted to the stations with room round them for the models alone and side bands
    // as wide as a latitude's label, leave 30 of the 60 a place at this size (27 placed by rank alone in a
    // frame 20 pixels narrower; 19 with the columns a pixel further out, ranked by every element, on a map
    // with a tenth of its size to spare on each side).
    EXPECT_GE(result.drawn, 30);
    // All 60 fall inside the fitted map, so each is either drawn or left out for room.
    EXPECT_EQ(result.drawn + result.leftOut, 60);
    std::vector<const StationPlacement*> drawn;
    for (const StationPlacement& placement : result.placements) {
        if (placement.outcome != StationOutcome::Drawn) continue;
        for (const StationPlacement* other : drawn) {
            // Drawn footprints stay a pixel apart.
            EXPECT_FALSE(footprintsMeet(*other->footprint, *placement.footprint, 1));
            // Drawn stations are at least 30 pixels apart.
            EXPECT_GE(std::hypot(other->x - placement.x, other->y - placement.y), 30);
        }
        drawn.push_back(&placement);
    }
    // Nor does a wind symbol cross a figure or symbol of its own model.
    const ChartLayout layout = LayOutChart(request);
    // The layout must place exactly the models the render drew.
    ASSERT_EQ(layout.models.size(), static_cast<std::size_t>(result.drawn));
    for (const ChartPlacedModel& placed : layout.models) {
        for (const ModelItem& wind : placed.model.items) {
            if (wind.element != ModelElement::Wind) continue;
            for (const ModelItem& part : placed.model.items) {
                // The wind symbol is checked only against figures and weather symbols; it meets
                // the cloud circle, the station mark and the calm symbol as drawn.
                if (part.element == ModelElement::Wind || part.element == ModelElement::CloudCover ||
                    part.element == ModelElement::StationMark || part.element == ModelElement::Calm) {
                    continue;
                }
                EXPECT_FALSE(SegmentReaches({wind.x1, wind.y1, wind.x2, wind.y2}, part.box))
                    << placed.name << " " << static_cast<int>(part.element);
            }
        }
    }
}

// SVG and PDF charts draw the symbols from their vector forms in res/, sharp at any scale: no picture of a
// symbol is embedded, and the models place the vector forms drawn once in the defs.
TEST(RenderChart, VectorChartsDrawTheSymbolsAsVectors) {
    const ChartRequest request = cubanBulletinRequest();
    const ChartResult svg = RenderChart(request, ChartFormat::Svg);
    ASSERT_TRUE(svg.errors.empty()) << svg.errors.front();
    ASSERT_GT(svg.drawn, 0);
    // No raster image element anywhere in the SVG.
    EXPECT_EQ(svg.bytes.find("<image"), std::string::npos);
    const std::size_t defsEnd = svg.bytes.find("</defs>");
    ASSERT_NE(defsEnd, std::string::npos);
    // The cloud-cover symbols are drawn in the defs as vectors, once each.
    EXPECT_NE(svg.bytes.rfind("<circle", defsEnd), std::string::npos);
    const std::string use = "<use xlink:href=\"#vantrel-symbol-";
    std::size_t uses = 0;
    // Only uses after the defs are counted, that is those placed by the models.
    for (std::size_t at = svg.bytes.find(use, defsEnd); at != std::string::npos;
         at = svg.bytes.find(use, at + 1))
        ++uses;
    EXPECT_GE(uses, static_cast<std::size_t>(svg.drawn)) << "a cloud-cover symbol at least for each model";

    const ChartResult pdf = RenderChart(request, ChartFormat::Pdf);
    ASSERT_TRUE(pdf.errors.empty()) << pdf.errors.front();
    // The PDF holds no image object.
    EXPECT_EQ(pdf.bytes.find("/Subtype /Image"), std::string::npos);
}

// The isobars break a pixel round every figure and symbol of a drawn model, so that no line runs through a
// figure and changes how it reads.
TEST(RenderChart, IsobarsBreakUnderTheModelsFigures) {
    const ChartRequest request = cubanBulletinRequest();
    const ChartResult result = RenderChart(request, ChartFormat::Svg);
    ASSERT_TRUE(result.errors.empty()) << result.errors.front();
    ASSERT_GT(result.isobarLines, 0);
    std::vector<PixelBox> figures;
    for (const StationPlacement& placement : result.placements) {
        if (placement.outcome != StationOutcome::Drawn) continue;
        // Every box of every drawn footprint, the areas no isobar may enter.
        figures.insert(figures.end(), placement.footprint->boxes.begin(), placement.footprint->boxes.end());
    }
    // The isobars' colour, 0x8C3214 as 0x00BBGGRR.
    const std::regex isobar("stroke=\"#14328c\"[^>]*>\\s*<polyline[^>]*points=\"([^\"]*)\"");
    const std::string& svg = result.bytes;
    int segments = 0;
    int crossing = 0;
    // Each match is one isobar polyline; its points attribute is the first capture.
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), isobar); it != std::sregex_iterator(); ++it) {
        std::vector<QPointF> points;
        std::istringstream text((*it)[1].str());
        std::string pair;
        while (text >> pair) {
            const std::size_t comma = pair.find(',');
            // Each pair is "x,y", split at the comma.
            points.emplace_back(std::stod(pair.substr(0, comma)), std::stod(pair.substr(comma + 1)));
        }
        for (std::size_t i = 1; i < points.size(); ++i) {
            ++segments;
            // Points every quarter pixel along the segment, none inside a figure.
            const QPointF step = points[i] - points[i - 1];
            // The count is four samples per pixel of length plus one: a segment 2.1 pixels long
            // gives ceil(8.4) + 1 = 10 steps, 11 points about 0.21 apart.
            const int count = static_cast<int>(std::ceil(std::hypot(step.x(), step.y()) * 4)) + 1;
            for (int k = 0; k <= count; ++k) {
                const QPointF at = points[i - 1] + step * (static_cast<double>(k) / count);
                for (const PixelBox& box : figures) {
                    // The tests are strict, so a sample on a box's edge does not count as inside.
                    crossing +=
                        at.x() > box.left && at.x() < box.right && at.y() > box.top && at.y() < box.bottom;
                }
            }
        }
    }
    // Enough segments must be found for the check to mean something.
    EXPECT_GT(segments, 20);
    EXPECT_EQ(crossing, 0);
}

TEST(RenderChart, AMissingSymbolFileIsReportedOnceInTheLoadersWords) {
    const SymbolTree tree({"res/ccov/4.bmp"});
    ChartRequest request;
    request.area = kCuba;
    request.symbolRoot = tree.Root();
    // Three models each need the missing cloud-cover-4 symbol.
    for (const double lon : {-84.0, -80.0, -76.0}) {
        ChartObservation observation = station("s", 22, lon);
        observation.totalCloudOktas = 4;
        request.stations.push_back(observation);
    }
    const ChartResult result = RenderChart(request, ChartFormat::Png);
    const std::vector<std::string> expected = {
        "Cannot open file \"" + (tree.Root() / "res/ccov/4.bmp").string() + "\". No such file or directory"};
    // The missing file is reported once for all three models, in the loader's own words.
    EXPECT_EQ(result.errors, expected);
    EXPECT_EQ(result.drawn, 3);
    // A missing symbol does not stop the chart from being made or the models from being drawn.
    EXPECT_FALSE(result.bytes.empty()) << "the chart is still made";
}

TEST(RenderChart, MissingMapDataStillGivesAChart) {
    ChartRequest request;
    request.area = kCuba;
    request.dataRoot = "no/such/folder";
    request.stations = {station("a", 22, -80)};
    const ChartResult result = RenderChart(request, ChartFormat::Png);
    // One error for each map file that could not be read, yet the station is drawn and the file
    // written.
    EXPECT_EQ(result.errors.size(), 2u);
    EXPECT_EQ(result.drawn, 1);
    EXPECT_FALSE(result.bytes.empty());
}

// A report, its expected position and the values the model draws from it; an unset optional means
// the value must be absent.
struct ObservationCase {
    const char* name;
    const char* report;
    double latitude;  // not a number: left unplaced
    double longitude;
    std::optional<int> cloudOktas;
    std::optional<double> directionDegrees;
    std::optional<double> speedKnots;
    std::optional<int> presentWeather;
    bool variable = false;
};

TEST(ChartObservationOf, PlacesTheReportAndTakesWhatTheModelDraws) {
    // A one-station table built from text; the second argument names it for messages.
    const StationTable table =
        StationTable::Parse("index\tlatitude\tlongitude\n78325\t23.1\t-82.3\n", "t.tsv");
    const ObservationCase rows[] = {
        {"land: the table's position; N '/' gives 10; m/s in knots",
         "AAXX 31001 78325 31470 /2005 70211=", 23.1, -82.3, 10, 200.0, 5 * kKnotsPerMetrePerSecond, 2},
        {"land station the table lacks: unplaced; calm is 0 from 0", "AAXX 31001 78999 31470 80000=", kNaN,
         kNaN, 8, 0.0, 0.0, std::nullopt},
        {"variable direction: the flag, no direction", "AAXX 31001 78325 31470 89905=", 23.1, -82.3, 8,
         std::nullopt, 5 * kKnotsPerMetrePerSecond, std::nullopt, true},
        {"automatic station (ix 7): wawa as sent", "AAXX 31001 78325 37470 22005 70211=", 23.1, -82.3, 2,
         200.0, 5 * kKnotsPerMetrePerSecond, 2},
        // Knots kept as sent: through m/s and back, 49 kt came out a hair under and lost its pennant.
        {"knots as reported", "AAXX 31004 78325 31470 82049=", 23.1, -82.3, 8, 200.0, 49.0, std::nullopt},
        {"wind unit unknown: no speed", "AAXX 3100/ 78325 31470 22005=", 23.1, -82.3, 2, 200.0, std::nullopt,
         std::nullopt},
        {"sea: its own position", "BBXX WLGT 31001 99123 70456 41/98 81505 10123=", 12.3, -45.6, 8, 150.0,
         5 * kKnotsPerMetrePerSecond, std::nullopt},
    };
    for (const ObservationCase& row : rows) {
        const ChartObservation o = ChartObservationOf(DecodeReport(row.report), table);
        // A NaN expected latitude means both coordinates must be NaN.
        if (std::isnan(row.latitude)) {
            EXPECT_TRUE(std::isnan(o.latitude) && std::isnan(o.longitude)) << row.name;
        } else {
            EXPECT_DOUBLE_EQ(o.latitude, row.latitude) << row.name;
            EXPECT_DOUBLE_EQ(o.longitude, row.longitude) << row.name;
        }
        EXPECT_EQ(o.totalCloudOktas, row.cloudOktas) << row.name;
        EXPECT_EQ(o.windDirectionDegrees, row.directionDegrees) << row.name;
        EXPECT_EQ(o.windSpeedKnots, row.speedKnots) << row.name;
        EXPECT_EQ(o.presentWeather, row.presentWeather) << row.name;
        EXPECT_EQ(o.windVariable, row.variable) << row.name;
    }
}

// Which tables the weather figures come from, whether the station is automatic, whether snow lies.
TEST(ChartObservationOf, TellsAutomaticStationsAndSnowOnTheGround) {
    const struct Row {
        const char* name;
        const char* report;
        bool automaticStation;
        bool automaticWeather;
        bool snowOnGround;
    } rows[] = {
        {"manned (ix 1)", "AAXX 31001 78325 11470 22005 70211=", false, false, false},
        {"automatic with the manned tables (ix 4)", "AAXX 31001 78325 14470 22005 70211=", true, false,
         false},
        {"automatic with its own tables (ix 7)", "AAXX 31001 78325 17470 22005 70211=", true, true, false},
        {"automatic without a 7-group (ix 6)", "AAXX 31001 78325 16470 22005=", true, true, false},
        {"snow depth", "AAXX 31001 78325 11470 22005 333 47012=", false, false, true},
        {"snow depth less than half a centimetre", "AAXX 31001 78325 11470 22005 333 4/997=", false, false,
         true},
        {"state of the ground without snow", "AAXX 31001 78325 11470 22005 333 30010=", false, false, false},
    };
    for (const Row& row : rows) {
        // An empty station table: only the report's own indicators matter here.
        const ChartObservation o = ChartObservationOf(DecodeReport(row.report), StationTable());
        EXPECT_EQ(o.automaticStation, row.automaticStation) << row.name;
        EXPECT_EQ(o.automaticWeather, row.automaticWeather) << row.name;
        EXPECT_EQ(o.snowOnGround, row.snowOnGround) << row.name;
    }
}

// VV goes to the model as sent, not as metres turned back into a figure (which gave 88 for 89).
TEST(ChartObservationOf, CarriesTheVisibilityCodeAsSent) {
    const struct Row {
        const char* name;
        const char* iRixhVV;
        std::optional<int> code;
    } rows[] = {
        {"tenths of km", "31415", 15},
        {"beyond 70 km", "31489", 89},
        {"short table", "31494", 94},
        {"not in the table", "31451", std::nullopt},
        {"not reported", "314//", std::nullopt},
    };
    for (const Row& row : rows) {
        // Each row fills only the iRixhVV group of an otherwise fixed land report.
        const ChartObservation o = ChartObservationOf(
            DecodeReport(std::string("AAXX 31001 78325 ") + row.iRixhVV + " 80000="), StationTable());
        EXPECT_EQ(o.visibilityCode, row.code) << row.name;
    }
}

TEST(ChartFormatOf, ReadsTheEnding) {
    // The format is chosen by the file's ending, in any case.
    EXPECT_EQ(ChartFormatOf("a.png"), ChartFormat::Png);
    // A dot in a directory name does not count as the ending.
    EXPECT_EQ(ChartFormatOf("dir.x/A.SVG"), ChartFormat::Svg);
    EXPECT_EQ(ChartFormatOf("a.Pdf"), ChartFormat::Pdf);
    EXPECT_EQ(ChartFormatOf("a.bmp"), std::nullopt);
    // A name with no dot has no ending, even when it spells a format.
    EXPECT_EQ(ChartFormatOf("png"), std::nullopt);
}

}  // namespace
