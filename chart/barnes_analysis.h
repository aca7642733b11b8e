#pragma once

// The objective analysis under a chart's isobars: scattered station values onto a regular grid in map
// (projected) coordinates. Plain C++, no Qt, so it can be tested and timed alone.

#include <cstddef>
#include <optional>
#include <vector>

/// One station's value at its projected position (map units, y north).
struct AnalysisPoint {
    double x = 0.0;
    double y = 0.0;
    double value = 0.0;
};

/// A regular grid in map units: node (column i, row j) stands at (x0 + i * step, y0 + j * step), so row 0
/// is the southern edge.
struct GridGeometry {
    double x0 = 0.0;
    double y0 = 0.0;
    double step = 1.0;
    int columns = 0;
    int rows = 0;

    double X(int column) const { return x0 + column * step; }
    double Y(int row) const { return y0 + row * step; }
};

/// Values on a grid, row by row from row 0; not a number where the grid is masked (no station near).
struct ScalarGrid {
    GridGeometry geometry;
    std::vector<double> values;

    double At(int column, int row) const {
        return values[static_cast<std::size_t>(row) * static_cast<std::size_t>(geometry.columns) +
                      static_cast<std::size_t>(column)];
    }
};

/// How the two passes weigh and how far the analysis reaches.
struct BarnesSettings {
    /// The second pass's smoothing as a fraction of the first's, 0.2 to 1 (0.3 in common use).
    double gamma = 0.3;
    /// Nodes farther than this many station spacings from the nearest station are masked.
    double maskSpacings = 1.75;
    /// Stations are summed out to where the first pass's weight falls to e^-cutoffExponent: beyond it the
    /// weights change the result by far less than the figures a chart shows (e^-9 is about 1e-4).
    double cutoffExponent = 9.0;
};

/// The mean station spacing of Koch, Desjardins and Kocin (1983): sqrt(A) (1 + sqrt(N)) / (N - 1), with A
/// the area of the points' convex hull and N the number of distinct points; map units. Nothing for fewer
/// than three distinct points or points all on one line.
std::optional<double> MeanStationSpacing(const std::vector<AnalysisPoint>& points);

/// The first pass's weight parameter kappa0 = 5.052 (2 spacing / pi)^2 (map units squared). The first pass
/// keeps e^(-kappa0 pi^2 / wavelength^2) of a wave: under 1 % of one two spacings long, which the network
/// cannot resolve, and most of the longer ones, which the second pass then restores further.
double FirstPassKappa(double spacing);

/// The analysis: a two-pass Barnes analysis (Koch, Desjardins and Kocin, 1983) with weights
/// exp(-r^2 / kappa), kappa0 from the mean station spacing on the first pass and gamma kappa0 on the second,
/// which adds back the weighted misfit of the first pass at the stations. Points at the same position as
/// an earlier point are passed over, so a station reported twice counts once. A node farther than
/// maskSpacings spacings from every point is not a number. Nothing when the points give no spacing.
std::optional<ScalarGrid> BarnesAnalysis(const std::vector<AnalysisPoint>& points, const GridGeometry& grid,
                                         const BarnesSettings& settings = {});

/// The same with the spacing given rather than measured (a caller that analyses several fields of one
/// network, or a test that wants a known kappa).
ScalarGrid BarnesAnalysisWithSpacing(const std::vector<AnalysisPoint>& points, const GridGeometry& grid,
                                     double spacing, const BarnesSettings& settings = {});
