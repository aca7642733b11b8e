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
    const std::size_t columns = static_cast<std::size_t>(std::max(0, grid.columns));
    const std::size_t rows = static_cast<std::size_t>(std::max(0, grid.rows));
    ScalarGrid result{grid, std::vector<double>(columns * rows, kNaN)};
    const std::vector<AnalysisPoint> stations = distinctPoints(points);
    if (stations.empty() || !(spacing > 0) || !std::isfinite(spacing) || !(grid.step > 0)) return result;

    const double kappa0 = FirstPassKappa(spacing);
    const double kappa1 = settings.gamma * kappa0;
    const double reach0 = std::sqrt(settings.cutoffExponent * kappa0);
    const double reach1 = std::sqrt(settings.cutoffExponent * kappa1);
    const double mask = settings.maskSpacings * spacing;

    // The first pass at the stations themselves, for its misfit there: a gather over the nearby stations.
    const Buckets buckets(stations, reach0);
    std::vector<double> misfits(stations.size());
    for (std::size_t k = 0; k < stations.size(); ++k) {
        const AnalysisPoint& at = stations[k];
        double sum = 0;
        double weights = 0;
        buckets.ForNear(at.x, at.y, reach0, [&](std::size_t slot) {
            const double dx = buckets.xs[slot] - at.x;
            const double dy = buckets.ys[slot] - at.y;
            const double r2 = dx * dx + dy * dy;
            if (r2 > reach0 * reach0) return;
            const double w = std::exp(-r2 / kappa0);
            sum += w * stations[buckets.Original(slot)].value;
            weights += w;
        });
        misfits[k] = at.value - sum / weights;  // the station itself weighs 1
    }

    // On the grid each station spreads its weight over the nodes within reach. The weight factors into
    // exp(-dx^2 / kappa) exp(-dy^2 / kappa) and the nodes stand in rows and columns, so a station costs a
    // row and a column of exponentials, and the sum over the square only products.
    std::vector<double> sum0(columns * rows, 0.0);
    std::vector<double> weights0(columns * rows, 0.0);
    std::vector<double> sum1(columns * rows, 0.0);
    std::vector<double> weights1(columns * rows, 0.0);
    std::vector<double> nearest(columns * rows, std::numeric_limits<double>::infinity());
    std::vector<double> ex;
    std::vector<double> ey;
    std::vector<double> dx2;
    std::vector<double> dy2;
    const auto spread = [&](double x, double y, double value, double kappa, double reach,
                            std::vector<double>& sums, std::vector<double>& weights, bool measureNearest) {
        const auto span = [&](double at, double origin, std::size_t count) {
            const double first = std::max(0.0, std::ceil((at - reach - origin) / grid.step));
            const double last =
                std::min(static_cast<double>(count) - 1, std::floor((at + reach - origin) / grid.step));
            return std::pair{first, last};
        };
        const auto [c0, c1] = span(x, grid.x0, columns);
        const auto [r0, r1] = span(y, grid.y0, rows);
        if (!(c1 >= c0) || !(r1 >= r0)) return;
        const auto first = static_cast<std::size_t>(c0);
        const auto across = static_cast<std::size_t>(c1 - c0) + 1;
        ex.resize(across);
        dx2.resize(across);
        for (std::size_t i = 0; i < across; ++i) {
            const double d = grid.X(static_cast<int>(first + i)) - x;
            dx2[i] = d * d;
            ex[i] = std::exp(-dx2[i] / kappa);
        }
        const auto top = static_cast<std::size_t>(r0);
        const auto down = static_cast<std::size_t>(r1 - r0) + 1;
        ey.resize(down);
        dy2.resize(down);
        for (std::size_t j = 0; j < down; ++j) {
            const double d = grid.Y(static_cast<int>(top + j)) - y;
            dy2[j] = d * d;
            ey[j] = std::exp(-dy2[j] / kappa);
        }
        const double reachSquared = reach * reach;
        for (std::size_t j = 0; j < down; ++j) {
            const std::size_t row = (top + j) * columns + first;
            for (std::size_t i = 0; i < across; ++i) {
                const double r2 = dx2[i] + dy2[j];
                if (r2 > reachSquared) continue;
                const double w = ex[i] * ey[j];
                sums[row + i] += w * value;
                weights[row + i] += w;
                if (measureNearest) nearest[row + i] = std::min(nearest[row + i], r2);
            }
        }
    };
    for (std::size_t k = 0; k < stations.size(); ++k) {
        spread(stations[k].x, stations[k].y, stations[k].value, kappa0, reach0, sum0, weights0, true);
        spread(stations[k].x, stations[k].y, misfits[k], kappa1, reach1, sum1, weights1, false);
    }
    for (std::size_t n = 0; n < result.values.size(); ++n) {
        if (nearest[n] > mask * mask || !(weights0[n] > 0)) continue;
        result.values[n] = sum0[n] / weights0[n] + (weights1[n] > 0 ? sum1[n] / weights1[n] : 0.0);
    }
    return result;
}
