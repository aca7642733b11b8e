#include "chart/barnes_analysis.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Koch, Desjardins and Kocin's constant: kappa0 = 5.052 (2 spacing / pi)^2.
constexpr double kKochConstant = 5.052;
// Buckets per station at most: a network squeezed onto a line has a tiny spacing over a long extent, and
// the bucket count must not follow the extent alone.
constexpr std::size_t kMostBucketsPerPoint = 4;
constexpr std::size_t kLeastBucketLimit = 1024;

struct Point2 {
    double x;
    double y;
};

double cross(const Point2& o, const Point2& a, const Point2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The points with a finite position and value, each position once (the first keeps it).
std::vector<AnalysisPoint> distinctPoints(const std::vector<AnalysisPoint>& points) {
    std::vector<std::size_t> order;
    order.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        const AnalysisPoint& p = points[i];
        if (std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.value)) order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&points](std::size_t a, std::size_t b) {
        return points[a].x < points[b].x || (points[a].x == points[b].x && points[a].y < points[b].y);
    });
    std::vector<std::size_t> kept;
    kept.reserve(order.size());
    for (const std::size_t i : order) {
        if (!kept.empty() && points[kept.back()].x == points[i].x && points[kept.back()].y == points[i].y)
            continue;
        kept.push_back(i);
    }
    // Back to input order, so the same points always sum in the same order.
    std::sort(kept.begin(), kept.end());
    std::vector<AnalysisPoint> distinct;
    distinct.reserve(kept.size());
    for (const std::size_t i : kept) distinct.push_back(points[i]);
    return distinct;
}

// Twice the area of the convex hull (Andrew's monotone chain) of points sorted by x, then y.
double hullArea(std::vector<Point2> sorted) {
    const std::size_t n = sorted.size();
    std::vector<Point2> hull(2 * n);
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], sorted[i]) <= 0) --k;
        hull[k++] = sorted[i];
    }
    for (std::size_t i = n - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], sorted[i]) <= 0) --k;
        hull[k++] = sorted[i];
    }
    double twice = 0;
    for (std::size_t i = 0; i + 1 < k; ++i) twice += hull[i].x * hull[i + 1].y - hull[i + 1].x * hull[i].y;
    return std::fabs(twice) / 2;
}

// The points sorted into square buckets, so that a sum over a radius visits only the buckets it reaches.
class Buckets {
  public:
    Buckets(const std::vector<AnalysisPoint>& points, double cellSize) {
        double xMin = std::numeric_limits<double>::infinity();
        double yMin = xMin;
        double xMax = -xMin;
        double yMax = -xMin;
        for (const AnalysisPoint& p : points) {
            xMin = std::min(xMin, p.x);
            xMax = std::max(xMax, p.x);
            yMin = std::min(yMin, p.y);
            yMax = std::max(yMax, p.y);
        }
        const std::size_t limit = std::max(kLeastBucketLimit, kMostBucketsPerPoint * points.size());
        m_cell = cellSize > 0 ? cellSize : 1.0;
        for (;;) {
            m_columns = static_cast<int>(std::floor((xMax - xMin) / m_cell)) + 1;
            m_rows = static_cast<int>(std::floor((yMax - yMin) / m_cell)) + 1;
            if (static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows) <= limit) break;
            m_cell *= 2;
        }
        m_x0 = xMin;
        m_y0 = yMin;
        std::vector<int> cellOf(points.size());
        m_start.assign(static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows) + 1, 0);
        for (std::size_t i = 0; i < points.size(); ++i) {
            const int column = std::min(m_columns - 1, static_cast<int>((points[i].x - m_x0) / m_cell));
            const int row = std::min(m_rows - 1, static_cast<int>((points[i].y - m_y0) / m_cell));
            cellOf[i] = row * m_columns + column;
            ++m_start[static_cast<std::size_t>(cellOf[i]) + 1];
        }
        for (std::size_t c = 1; c < m_start.size(); ++c) m_start[c] += m_start[c - 1];
        std::vector<int> next(m_start.begin(), m_start.end() - 1);
        m_index.resize(points.size());
        xs.resize(points.size());
        ys.resize(points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            const auto at = static_cast<std::size_t>(next[static_cast<std::size_t>(cellOf[i])]++);
            m_index[at] = static_cast<int>(i);
            xs[at] = points[i].x;
            ys[at] = points[i].y;
        }
    }

    // Calls visit(slot) for every point in a bucket that the square of half-side `radius` around (x, y)
    // reaches; slots index xs, ys and Original.
    template <class Visit>
    void ForNear(double x, double y, double radius, Visit&& visit) const {
        const int c0 = std::max(0, indexOf((x - radius - m_x0) / m_cell, m_columns));
        const int c1 = std::min(m_columns - 1, indexOf((x + radius - m_x0) / m_cell, m_columns));
        const int r0 = std::max(0, indexOf((y - radius - m_y0) / m_cell, m_rows));
        const int r1 = std::min(m_rows - 1, indexOf((y + radius - m_y0) / m_cell, m_rows));
        if (c1 < c0) return;
        for (int row = r0; row <= r1; ++row) {
            const auto first = static_cast<std::size_t>(row) * static_cast<std::size_t>(m_columns);
            // Buckets of one row are contiguous, so the row's reach is one run of slots.
            const int end = m_start[first + static_cast<std::size_t>(c1) + 1];
            for (int slot = m_start[first + static_cast<std::size_t>(c0)]; slot < end; ++slot)
                visit(static_cast<std::size_t>(slot));
        }
    }

    // The input index of the point in a slot.
    std::size_t Original(std::size_t slot) const { return static_cast<std::size_t>(m_index[slot]); }

    std::vector<double> xs;
    std::vector<double> ys;

  private:
    // The bucket index of a coordinate in bucket units, kept within -1 to count (so far points cast safely).
    static int indexOf(double cells, int count) {
        return static_cast<int>(std::clamp(std::floor(cells), -1.0, static_cast<double>(count)));
    }

    double m_x0 = 0;
    double m_y0 = 0;
    double m_cell = 1;
    int m_columns = 1;
    int m_rows = 1;
    std::vector<int> m_start;
    std::vector<int> m_index;
};

}  // namespace

std::optional<double> MeanStationSpacing(const std::vector<AnalysisPoint>& points) {
    const std::vector<AnalysisPoint> distinct = distinctPoints(points);
    if (distinct.size() < 3) return std::nullopt;
    std::vector<Point2> sorted;
    sorted.reserve(distinct.size());
    for (const AnalysisPoint& p : distinct) sorted.push_back({p.x, p.y});
    std::sort(sorted.begin(), sorted.end(),
              [](const Point2& a, const Point2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    const double area = hullArea(std::move(sorted));
    const auto n = static_cast<double>(distinct.size());
    const double spacing = std::sqrt(area) * (1 + std::sqrt(n)) / (n - 1);
    if (!(spacing > 0) || !std::isfinite(spacing)) return std::nullopt;
    return spacing;
}

double FirstPassKappa(double spacing) {
    const double a = 2 * spacing / std::numbers::pi;
    return kKochConstant * a * a;
}

std::optional<ScalarGrid> BarnesAnalysis(const std::vector<AnalysisPoint>& points, const GridGeometry& grid,
                                         const BarnesSettings& settings) {
    const std::optional<double> spacing = MeanStationSpacing(points);
    if (!spacing) return std::nullopt;
    return BarnesAnalysisWithSpacing(points, grid, *spacing, settings);
}

ScalarGrid BarnesAnalysisWithSpacing(const std::vector<AnalysisPoint>& points, const GridGeometry& grid,
                                     double spacing, const BarnesSettings& settings) {
    ScalarGrid result{grid, std::vector<double>(static_cast<std::size_t>(std::max(0, grid.columns)) *
                                                    static_cast<std::size_t>(std::max(0, grid.rows)),
                                                kNaN)};
    const std::vector<AnalysisPoint> stations = distinctPoints(points);
    if (stations.empty() || !(spacing > 0) || !std::isfinite(spacing)) return result;

    const double kappa0 = FirstPassKappa(spacing);
    const double kappa1 = settings.gamma * kappa0;
    const double reach0 = std::sqrt(settings.cutoffExponent * kappa0);
    const double reach1 = std::sqrt(settings.cutoffExponent * kappa1);
    const double reach0Squared = reach0 * reach0;
    const double reach1Squared = reach1 * reach1;
    const double mask = settings.maskSpacings * spacing;
    const double maskSquared = mask * mask;
    const Buckets buckets(stations, reach0);
    std::vector<double> values(stations.size());
    for (std::size_t slot = 0; slot < stations.size(); ++slot)
        values[slot] = stations[buckets.Original(slot)].value;

    // The first pass at a point: the weighted mean of the stations within reach, and the squared distance
    // of the nearest one.
    const auto firstPass = [&](double x, double y, double& nearestSquared) {
        double sum = 0;
        double weights = 0;
        nearestSquared = std::numeric_limits<double>::infinity();
        buckets.ForNear(x, y, reach0, [&](std::size_t slot) {
            const double dx = buckets.xs[slot] - x;
            const double dy = buckets.ys[slot] - y;
            const double r2 = dx * dx + dy * dy;
            if (r2 > reach0Squared) return;
            nearestSquared = std::min(nearestSquared, r2);
            const double w = std::exp(-r2 / kappa0);
            sum += w * values[slot];
            weights += w;
        });
        return weights > 0 ? sum / weights : kNaN;
    };

    // The first pass's misfit at each station, which the second pass spreads with the narrower weight.
    std::vector<double> misfits(stations.size());
    for (std::size_t slot = 0; slot < stations.size(); ++slot) {
        double nearest = 0;
        misfits[slot] = values[slot] - firstPass(buckets.xs[slot], buckets.ys[slot], nearest);
    }

    for (int row = 0; row < grid.rows; ++row) {
        const double y = grid.Y(row);
        for (int column = 0; column < grid.columns; ++column) {
            const double x = grid.X(column);
            double nearestSquared = 0;
            const double first = firstPass(x, y, nearestSquared);
            if (nearestSquared > maskSquared || std::isnan(first)) continue;
            double sum = 0;
            double weights = 0;
            buckets.ForNear(x, y, reach1, [&](std::size_t slot) {
                const double dx = buckets.xs[slot] - x;
                const double dy = buckets.ys[slot] - y;
                const double r2 = dx * dx + dy * dy;
                if (r2 > reach1Squared) return;
                const double w = std::exp(-r2 / kappa1);
                sum += w * misfits[slot];
                weights += w;
            });
            result.values[static_cast<std::size_t>(row) * static_cast<std::size_t>(grid.columns) +
                          static_cast<std::size_t>(column)] = weights > 0 ? first + sum / weights : first;
        }
    }
    return result;
}
