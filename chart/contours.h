#pragma once

// Contour lines and centres of an analysed grid (chart/barnes_analysis.h). Plain C++, no Qt.
//
// Marching squares is our own here rather than GDAL's contouring: one algorithm is not worth the
// dependency, and we need control over what it cannot give us: a grid whose masked nodes end the lines,
// levels at multiples of the chart's interval, and lines joined whole, so labels go along them.

#include <cstddef>
#include <vector>

#include "chart/barnes_analysis.h"

/// A point of a contour line, map units.
struct ContourPoint {
    double x = 0.0;
    double y = 0.0;
};

/// One contour line: where the field crosses `level`.
struct ContourLine {
    double level = 0.0;
    /// The points in order; a closed line repeats its first point at the end.
    std::vector<ContourPoint> points;
    /// Closed round on itself; otherwise both ends lie on the grid's edge or next to a masked node.
    bool closed = false;
};

/// At most this many levels are traced in one grid; a finer interval gives no lines.
inline constexpr std::size_t kMostContourLevels = 1000;

/// The contour lines of the grid at every multiple of `interval` (positive) within its values, by marching
/// squares: a node counts as above a level when its value is at or above it (within a billionth of the
/// interval, so that rounding does not ring a field flat on a level), a cell's crossings are
/// interpolated linearly along its edges, and a cell with two opposite corners above (a saddle) is split by
/// the mean of its four corners. A cell with a masked (not a number) corner has no line, so lines end at
/// the mask as at the grid's edge. Crossings are joined into whole lines, level by level from the lowest.
/// Nothing when the interval is not positive or the values span more than kMostContourLevels levels.
std::vector<ContourLine> TraceContours(const ScalarGrid& grid, double interval);

/// A centre of the field: a high (local maximum) or low (local minimum).
struct Extremum {
    bool high = false;
    double x = 0.0;  ///< map units, refined between the nodes by a parabola through the neighbours
    double y = 0.0;
    double value = 0.0;  ///< the node's analysed value
};

/// The highs and lows of the grid: nodes whose value is above (below) every other unmasked node within
/// `radiusNodes` nodes each way (ties go to the first in row order), whose eight neighbours are all
/// unmasked and inside the grid (a centre on the edge of the analysed area is not known to be one), and
/// that stand at least `leastDepth` above (below) the mean of the unmasked nodes on the window's rim.
/// Highs and lows in row order.
std::vector<Extremum> FindExtrema(const ScalarGrid& grid, int radiusNodes, double leastDepth);
