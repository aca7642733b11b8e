// The chart's objective analysis and contours alone: no Qt, no projection library. Positions are the real
// German stations (WMO block 10) of data/stations.tsv on a plane in km around 10.5 E, 51 N.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "chart/barnes_analysis.h"
#include "chart/contours.h"

namespace {

constexpr double kEarthKm = 6371.0;
constexpr double kLon0 = 10.5;
constexpr double kLat0 = 51.0;

struct PlanePoint {
    double x;
    double y;
};

PlanePoint plane(double lon, double lat) {
    const double radians = std::numbers::pi / 180;
    return {kEarthKm * (lon - kLon0) * radians * std::cos(kLat0 * radians),
            kEarthKm * (lat - kLat0) * radians};
}

// The stations of one WMO block from the shipped table, on the plane.
std::vector<PlanePoint> blockStations(const std::string& block) {
    std::ifstream file("data/stations.tsv");
    std::vector<PlanePoint> found;
    std::string line;
    std::getline(file, line);  // index latitude longitude elevation name
    while (std::getline(file, line)) {
        std::istringstream fields(line);
        std::string index;
        double lat = 0;
        double lon = 0;
        if (std::getline(fields, index, '\t') && index.size() == 5 && index.rfind(block, 0) == 0 &&
            fields >> lat >> lon) {
            found.push_back(plane(lon, lat));
        }
    }
    return found;
}

// A Gaussian bump of the analytic field: amplitude (hPa) and width L (km) at a centre.
struct Bump {
    double amplitude;
    double width;
    PlanePoint centre;
};

// 1012 hPa, a low and a high, and a gradient eastward: a pressure field a real network can resolve.
struct AnalyticField {
    Bump low{-12, 250, plane(8.6, 52.6)};
    Bump high{10, 280, plane(11.8, 49.4)};
    double gradientPerKm = 0.006;

    double operator()(double x, double y) const {
        return 1012 + bumpAt(low, x, y, 0) + bumpAt(high, x, y, 0) + gradientPerKm * x;
    }

    // What a two-pass Barnes analysis of the field sampled everywhere gives back: each pass is a Gaussian
    // smoothing, which widens a bump by kappa and lowers it to keep its volume; the second pass adds the
    // smoothed misfit of the first; a linear gradient passes through unchanged.
    double Analysed(double x, double y, double kappa0, double gamma) const {
        double value = 1012 + gradientPerKm * x;
        for (const Bump& b : {low, high}) {
            value += bumpAt(b, x, y, kappa0) + bumpAt(b, x, y, gamma * kappa0) -
                     bumpAt(b, x, y, (1 + gamma) * kappa0);
        }
        return value;
    }

    static double bumpAt(const Bump& b, double x, double y, double kappa) {
        const double l2 = b.width * b.width + kappa;
        const double d2 = (x - b.centre.x) * (x - b.centre.x) + (y - b.centre.y) * (y - b.centre.y);
        return b.amplitude * b.width * b.width / l2 * std::exp(-d2 / l2);
    }
};

std::vector<AnalysisPoint> sampled(const std::vector<PlanePoint>& stations, const AnalyticField& field) {
    std::vector<AnalysisPoint> points;
    for (const PlanePoint& s : stations) points.push_back({s.x, s.y, field(s.x, s.y)});
    return points;
}

// A grid over Germany and its margins, 10 km apart.
GridGeometry germanyGrid() {
    const PlanePoint southWest = plane(5.0, 46.8);
    const PlanePoint northEast = plane(16.0, 55.5);
    GridGeometry grid;
    grid.step = 10;
    grid.x0 = southWest.x;
    grid.y0 = southWest.y;
    grid.columns = static_cast<int>((northEast.x - southWest.x) / grid.step) + 1;
    grid.rows = static_cast<int>((northEast.y - southWest.y) / grid.step) + 1;
    return grid;
}

// Whether the node lies in the middle of Germany, at least two station spacings inside the network,
// where the weights are not one-sided.
bool inland(double x, double y) {
    const PlanePoint southWest = plane(7.5, 48.8);
    const PlanePoint northEast = plane(13.0, 52.8);
    return x >= southWest.x && x <= northEast.x && y >= southWest.y && y <= northEast.y;
}

class GermanAnalysis : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        stations = new std::vector<PlanePoint>(blockStations("10"));
        ASSERT_GT(stations->size(), 200u) << "run from the project folder: data/stations.tsv";
        const std::optional<double> measured = MeanStationSpacing(sampled(*stations, AnalyticField{}));
        ASSERT_TRUE(measured);
        spacing = *measured;
    }
    static void TearDownTestSuite() { delete stations; }

    static inline std::vector<PlanePoint>* stations = nullptr;
    static inline double spacing = 0;
};

TEST_F(GermanAnalysis, GivesTheAnalyticFieldBackWithinTheBarnesResponse) {
    const AnalyticField field;
    const BarnesSettings settings;
    const ScalarGrid grid = BarnesAnalysisWithSpacing(sampled(*stations, field), germanyGrid(), spacing);
    const double kappa0 = FirstPassKappa(spacing);
    // The German network is 39 km apart by Koch's measure, so kappa0 is small beside the bumps' widths and
    // the response keeps over 99 % of them. What the analysis adds to that is the irregular sampling: where
    // the stations near a node lean to one side, the weighted mean stands for a point a few km off, and
    // misses by the field's slope (up to 0.08 hPa/km here) times that offset. Measured: 0.42 hPa at worst,
    // 0.12 hPa root mean square. The bounds, 0.5 and 0.15 hPa, move an isobar at most 6 km (5 pixels on a
    // chart of Germany), an eighth of the 4 hPa interval. Without the second pass the errors are 0.96 and
    // 0.40 hPa; with its kappa not narrowed by gamma, 0.60 and 0.17 hPa.
    EXPECT_GT(spacing, 30);
    EXPECT_LT(spacing, 45);
    constexpr double kTolerance = 0.5;
    constexpr double kRmsTolerance = 0.15;
    double worst = 0;
    double squares = 0;
    int compared = 0;
    for (int row = 0; row < grid.geometry.rows; ++row) {
        for (int column = 0; column < grid.geometry.columns; ++column) {
            const double x = grid.geometry.X(column);
            const double y = grid.geometry.Y(row);
            if (!inland(x, y)) continue;
            const double value = grid.At(column, row);
            ASSERT_FALSE(std::isnan(value)) << "inland node masked at " << x << ", " << y;
            const double e = std::fabs(value - field.Analysed(x, y, kappa0, settings.gamma));
            worst = std::max(worst, e);
            squares += e * e;
            ++compared;
        }
    }
    EXPECT_GT(compared, 1000);
    EXPECT_LT(worst, kTolerance) << "spacing " << spacing << " km";
    EXPECT_LT(std::sqrt(squares / compared), kRmsTolerance);
}

TEST_F(GermanAnalysis, MasksWhatIsFarFromEveryStation) {
    const BarnesSettings settings;
    const ScalarGrid grid =
        BarnesAnalysisWithSpacing(sampled(*stations, AnalyticField{}), germanyGrid(), spacing);
    int masked = 0;
    for (int row = 0; row < grid.geometry.rows; ++row) {
        for (int column = 0; column < grid.geometry.columns; ++column) {
            const double x = grid.geometry.X(column);
            const double y = grid.geometry.Y(row);
            double nearest = std::numeric_limits<double>::infinity();
            for (const PlanePoint& s : *stations) nearest = std::min(nearest, std::hypot(s.x - x, s.y - y));
            const bool far = nearest > settings.maskSpacings * spacing;
            ASSERT_EQ(std::isnan(grid.At(column, row)), far) << "node " << column << ", " << row;
            masked += far ? 1 : 0;
        }
    }
    // The grid reaches well into France, Poland and the sea.
    EXPECT_GT(masked, grid.geometry.rows * grid.geometry.columns / 5);
}

TEST_F(GermanAnalysis, FindsTheHighAndTheLowWhereTheFieldHasThem) {
    const AnalyticField field;
    const ScalarGrid grid = BarnesAnalysisWithSpacing(sampled(*stations, field), germanyGrid(), spacing);
    const std::vector<Extremum> centres =
        FindExtrema(grid, static_cast<int>(std::lround(3 * spacing / grid.geometry.step)), 0.4);
    ASSERT_EQ(centres.size(), 2u);
    // The true centres: the gradient moves each a little off its bump's middle; found on a 1 km search.
    const auto trueCentre = [&field](const Bump& bump, bool high) {
        PlanePoint best = bump.centre;
        double bestValue = field(best.x, best.y);
        for (double dx = -100; dx <= 100; dx += 1) {
            for (double dy = -100; dy <= 100; dy += 1) {
                const double v = field(bump.centre.x + dx, bump.centre.y + dy);
                if (high ? v > bestValue : v < bestValue) {
                    bestValue = v;
                    best = {bump.centre.x + dx, bump.centre.y + dy};
                }
            }
        }
        return best;
    };
    for (const Extremum& centre : centres) {
        const PlanePoint expected = trueCentre(centre.high ? field.high : field.low, centre.high);
        // Within half a grid step, after the parabola, plus what the sampling moves the analysed centre.
        EXPECT_LT(std::hypot(centre.x - expected.x, centre.y - expected.y), 10)
            << (centre.high ? "high" : "low");
        EXPECT_NEAR(centre.value, field(expected.x, expected.y), 0.3);
    }
    EXPECT_NE(centres[0].high, centres[1].high);
}

TEST_F(GermanAnalysis, LinesAreClosedOrEndAtTheGridEdgeOrTheMask) {
    const ScalarGrid grid =
        BarnesAnalysisWithSpacing(sampled(*stations, AnalyticField{}), germanyGrid(), spacing);
    const std::vector<ContourLine> lines = TraceContours(grid, 2);
    ASSERT_GT(lines.size(), 8u);
    const GridGeometry& g = grid.geometry;
    // Whether an end lies on the grid's outer edge, or on an edge of a cell with a masked corner.
    const auto endsWell = [&](const ContourPoint& p) {
        const double column = (p.x - g.x0) / g.step;
        const double row = (p.y - g.y0) / g.step;
        constexpr double kOn = 1e-9;
        if (column < kOn || row < kOn || column > g.columns - 1 - kOn || row > g.rows - 1 - kOn) return true;
        for (int c = static_cast<int>(std::floor(column + kOn)) - 1;
             c <= static_cast<int>(std::ceil(column - kOn)); ++c) {
            for (int r = static_cast<int>(std::floor(row + kOn)) - 1;
                 r <= static_cast<int>(std::ceil(row - kOn)); ++r) {
                if (c < 0 || r < 0 || c + 1 >= g.columns || r + 1 >= g.rows) continue;
                if (std::isnan(grid.At(c, r)) || std::isnan(grid.At(c + 1, r)) ||
                    std::isnan(grid.At(c, r + 1)) || std::isnan(grid.At(c + 1, r + 1)))
                    return true;
            }
        }
        return false;
    };
    int closed = 0;
    for (const ContourLine& line : lines) {
        ASSERT_GE(line.points.size(), 2u);
        EXPECT_EQ(std::fmod(line.level, 2.0), 0.0);
        for (std::size_t i = 1; i < line.points.size(); ++i) {
            const double step =
                std::hypot(line.points[i].x - line.points[i - 1].x, line.points[i].y - line.points[i - 1].y);
            ASSERT_LE(step, g.step * std::sqrt(2.0) + 1e-9) << "a jump in the line of " << line.level;
        }
        if (line.closed) {
            ++closed;
            EXPECT_EQ(line.points.front().x, line.points.back().x);
            EXPECT_EQ(line.points.front().y, line.points.back().y);
        } else {
            EXPECT_TRUE(endsWell(line.points.front())) << "line " << line.level << " starts inside";
            EXPECT_TRUE(endsWell(line.points.back())) << "line " << line.level << " ends inside";
        }
    }
    // The low's deepest level rings it.
    EXPECT_GE(closed, 1);
}

ScalarGrid gridOf(int columns, int rows, double step, double (*f)(double, double)) {
    ScalarGrid grid{{0, 0, step, columns, rows}, {}};
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) grid.values.push_back(f(column * step, row * step));
    }
    return grid;
}

TEST(TraceContours, ALinearFieldGivesStraightLinesAtTheLevels) {
    // 1000 hPa at the origin, rising 0.03 hPa/km eastward and 0.01 northward: over 60 x 40 km 1000.x to
    // 1002.x, so the 0.5 hPa levels 1000.5 to 2002 each cross once.
    const ScalarGrid grid = gridOf(61, 41, 1, [](double x, double y) { return 1000 + 0.03 * x + 0.01 * y; });
    const std::vector<ContourLine> lines = TraceContours(grid, 0.5);
    std::vector<double> levels;
    for (const ContourLine& line : lines) {
        levels.push_back(line.level);
        EXPECT_FALSE(line.closed);
        for (const ContourPoint& p : line.points)
            EXPECT_NEAR(1000 + 0.03 * p.x + 0.01 * p.y, line.level, 1e-9);
        // Straight: every point on the chord between the ends.
        const ContourPoint a = line.points.front();
        const ContourPoint b = line.points.back();
        for (const ContourPoint& p : line.points)
            EXPECT_NEAR((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x), 0, 1e-6);
    }
    EXPECT_EQ(levels, (std::vector<double>{1000.5, 1001, 1001.5, 1002}));
}

TEST(TraceContours, ARoundHighGivesClosedRingsAtTheirRadius) {
    // 1018 hPa in the middle of 80 x 80 km, 4 hPa down at 20 km: 1004 to 1016 ring it within the grid,
    // 992 to 1000 are cut by its edges in each corner.
    const ScalarGrid grid = gridOf(81, 81, 1, [](double x, double y) {
        return 1018 - 0.01 * ((x - 40) * (x - 40) + (y - 40) * (y - 40));
    });
    std::vector<double> rings;
    int arcs = 0;
    for (const ContourLine& line : TraceContours(grid, 4)) {
        const double radius = std::sqrt((1018 - line.level) / 0.01);
        EXPECT_EQ(line.closed, radius < 40) << line.level;
        if (line.closed) rings.push_back(line.level);
        arcs += line.closed ? 0 : 1;
        for (const ContourPoint& p : line.points) EXPECT_NEAR(std::hypot(p.x - 40, p.y - 40), radius, 0.05);
    }
    EXPECT_EQ(rings, (std::vector<double>{1004, 1008, 1012, 1016}));
    EXPECT_EQ(arcs, 16);  // 988 to 1000, one in each corner
}

TEST(TraceContours, ASaddleFollowsTheCellCentre) {
    struct Row {
        const char* name;
        double a, b, c, d;  // corners (0,0), (1,0), (1,1), (0,1)
        double level;
        bool diagonalAboveJoined;  // the two corners at or above the level joined across the cell
    };
    const Row rows[] = {
        {"centre above, a and c joined", 2, 0, 2, 0.5, 1, true},
        {"centre below, b and d joined", 1.2, 0, 1.2, 0, 1, false},
        {"centre above, b and d joined", 0, 2, 0.5, 2, 1, true},
        {"centre below, a and c apart", 0, 1.2, 0, 1.2, 1, false},
    };
    for (const Row& row : rows) {
        ScalarGrid grid{{0, 0, 1, 2, 2}, {row.a, row.b, row.d, row.c}};
        const std::vector<ContourLine> lines = TraceContours(grid, row.level);
        ASSERT_EQ(lines.size(), 2u) << row.name;
        const bool acAbove = row.a >= row.level;
        for (const ContourLine& line : lines) {
            // Each line cuts off one corner: the corner nearest its middle.
            const double mx = (line.points.front().x + line.points.back().x) / 2;
            const double my = (line.points.front().y + line.points.back().y) / 2;
            const bool cornerOnAcDiagonal = (mx < 0.5) == (my < 0.5);
            // Corners cut off are the ones not joined: below ones when the above ones are joined.
            const bool cutAbove = !row.diagonalAboveJoined;
            EXPECT_EQ(cornerOnAcDiagonal, acAbove == cutAbove) << row.name;
        }
    }
}

TEST(TraceContours, NothingForABadIntervalOrTooManyLevels) {
    const ScalarGrid grid = gridOf(11, 11, 1, [](double x, double) { return x * 1000; });
    EXPECT_TRUE(TraceContours(grid, 0).empty());
    EXPECT_TRUE(TraceContours(grid, -4).empty());
    EXPECT_TRUE(TraceContours(grid, std::numeric_limits<double>::quiet_NaN()).empty());
    EXPECT_TRUE(TraceContours(grid, 1).empty());  // 10 000 levels
    EXPECT_EQ(TraceContours(grid, 1000).size(), 10u);
}

TEST(TraceContours, AFieldFlatAtALevelGivesNoLineWhateverItsRounding) {
    // Stations that all report 1012.0 hPa: the analysis is 1012 give or take the last bit of a double,
    // which must not draw the 1012 isobar round every node that rounded down.
    const std::vector<AnalysisPoint> stations = {
        {0, 0, 1012}, {400, 30, 1012}, {150, 500, 1012}, {600, 450, 1012}, {320, 260, 1012}};
    const std::optional<ScalarGrid> analysed = BarnesAnalysis(stations, GridGeometry{-100, -100, 10, 81, 71});
    ASSERT_TRUE(analysed);
    for (const double interval : {4.0, 2.0, 1.0, 0.5}) {
        EXPECT_TRUE(TraceContours(*analysed, interval).empty()) << interval;
    }
    // The same for a field that lies a rounding error either side of the level, node by node.
    const ScalarGrid jittered = gridOf(41, 41, 1, [](double x, double y) {
        return 1012 + ((static_cast<int>(x + y) % 2 == 0) ? 1e-12 : -1e-12);
    });
    EXPECT_TRUE(TraceContours(jittered, 4).empty());
    // A real step off the level is still drawn.
    const ScalarGrid step = gridOf(41, 41, 1, [](double x, double) { return x < 20 ? 1011.99 : 1012.0; });
    EXPECT_EQ(TraceContours(step, 4).size(), 1u);
}

TEST(MeanStationSpacing, IsTheLatticeSpacingOfARegularNetworkAndNeedsThreePoints) {
    std::vector<AnalysisPoint> lattice;
    for (int i = 0; i < 12; ++i) {
        for (int j = 0; j < 12; ++j) lattice.push_back({i * 50.0, j * 50.0, 0});
    }
    const std::optional<double> spacing = MeanStationSpacing(lattice);
    ASSERT_TRUE(spacing);
    EXPECT_NEAR(*spacing, 50, 1e-9);
    // Reported twice, a station still counts once.
    std::vector<AnalysisPoint> twice = lattice;
    twice.insert(twice.end(), lattice.begin(), lattice.end());
    EXPECT_NEAR(*MeanStationSpacing(twice), 50, 1e-9);

    EXPECT_FALSE(MeanStationSpacing({{0, 0, 1}, {10, 0, 1}}));
    EXPECT_FALSE(MeanStationSpacing({{0, 0, 1}, {10, 0, 1}, {20, 0, 1}}));  // on one line
    EXPECT_FALSE(MeanStationSpacing({{0, 0, 1}, {0, 0, 2}, {0, 0, 3}}));
}

TEST(BarnesAnalysis, AStationReportedTwiceCountsOnceAndTheFirstValueWins) {
    const std::vector<AnalysisPoint> once = {{0, 0, 1000}, {100, 0, 1010}, {0, 100, 1020}, {100, 100, 1005}};
    std::vector<AnalysisPoint> twice = once;
    twice.push_back({100, 0, 990});
    const GridGeometry grid{0, 0, 10, 11, 11};
    const ScalarGrid a = BarnesAnalysisWithSpacing(once, grid, 100);
    const ScalarGrid b = BarnesAnalysisWithSpacing(twice, grid, 100);
    for (std::size_t i = 0; i < a.values.size(); ++i) EXPECT_EQ(a.values[i], b.values[i]) << i;
}

}  // namespace
