#include "chart/contours.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// The edges of a cell: 0 bottom (a-b), 1 right (b-c), 2 top (d-c), 3 left (a-d), with the corners a (i, j),
// b (i+1, j), c (i+1, j+1), d (i, j+1).
struct EdgePair {
    int from;
    int to;
};

// The segments of each case, the corners at or above the level as bits a 1, b 2, c 4, d 8. The saddles 5
// and 10 are settled by the cell's centre and have no row here.
constexpr std::array<EdgePair, 16> kCases = {{
    {-1, -1},  // 0: none above
    {0, 3},    // 1: a
    {0, 1},    // 2: b
    {3, 1},    // 3: a b
    {1, 2},    // 4: c
    {-1, -1},  // 5: a c, saddle
    {0, 2},    // 6: b c
    {3, 2},    // 7: a b c
    {2, 3},    // 8: d
    {0, 2},    // 9: a d
    {-1, -1},  // 10: b d, saddle
    {1, 2},    // 11: a b d
    {3, 1},    // 12: c d
    {0, 1},    // 13: a c d
    {0, 3},    // 14: b c d
    {-1, -1},  // 15: all above
}};

// The nodes at the ends of each edge as column and row offsets from the cell's corner a, lower node first.
constexpr int kEdgeNodes[4][4] = {{0, 0, 1, 0}, {1, 0, 1, 1}, {0, 1, 1, 1}, {0, 0, 0, 1}};

struct Segment {
    std::int64_t edges[2];
    ContourPoint points[2];
};

class Tracer {
  public:
    explicit Tracer(const ScalarGrid& grid) : m_grid(grid), m_columns(grid.geometry.columns) {}

    // The edge's identity, shared by the two cells on either side: the horizontal edge from node (i, j)
    // eastward is even, the vertical one northward odd.
    std::int64_t EdgeId(int column, int row, int edge) const {
        switch (edge) {
            case 0:
                return 2 * node(column, row);
            case 1:
                return 2 * node(column + 1, row) + 1;
            case 2:
                return 2 * node(column, row + 1);
            default:
                return 2 * node(column, row) + 1;
        }
    }

    // Where the level crosses the cell's edge. Both cells of an edge interpolate from its lower node, so
    // they find the same point.
    ContourPoint Crossing(int column, int row, int edge, double level) const {
        const int* ends = kEdgeNodes[edge];
        const int c0 = column + ends[0];
        const int r0 = row + ends[1];
        const int c1 = column + ends[2];
        const int r1 = row + ends[3];
        const double v0 = m_grid.At(c0, r0);
        const double v1 = m_grid.At(c1, r1);
        const double t = std::clamp((level - v0) / (v1 - v0), 0.0, 1.0);
        const GridGeometry& g = m_grid.geometry;
        return {g.X(c0) + t * (c1 - c0) * g.step, g.Y(r0) + t * (r1 - r0) * g.step};
    }

  private:
    std::int64_t node(int column, int row) const {
        return static_cast<std::int64_t>(row) * m_columns + column;
    }

    const ScalarGrid& m_grid;
    int m_columns;
};

// The segments of one level joined into lines: first the open ones from their free ends, then the rings.
void joinSegments(const std::vector<Segment>& segments, double level, std::vector<ContourLine>& lines) {
    const std::size_t count = segments.size();
    // Each end (segment * 2 + side) is paired with the other end on its edge, if any.
    std::vector<std::pair<std::int64_t, std::size_t>> ends;
    ends.reserve(2 * count);
    for (std::size_t s = 0; s < count; ++s) {
        ends.push_back({segments[s].edges[0], 2 * s});
        ends.push_back({segments[s].edges[1], 2 * s + 1});
    }
    std::sort(ends.begin(), ends.end());
    constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> partner(2 * count, kNone);
    for (std::size_t i = 0; i + 1 < ends.size(); ++i) {
        if (ends[i].first != ends[i + 1].first) continue;
        partner[ends[i].second] = ends[i + 1].second;
        partner[ends[i + 1].second] = ends[i].second;
        ++i;
    }

    std::vector<bool> used(count, false);
    const auto walk = [&](std::size_t startEnd, bool ring) {
        ContourLine line;
        line.level = level;
        line.closed = ring;
        line.points.push_back(segments[startEnd / 2].points[startEnd % 2]);
        std::size_t end = startEnd;
        for (;;) {
            const std::size_t s = end / 2;
            used[s] = true;
            const std::size_t out = end ^ 1;
            line.points.push_back(segments[s].points[out % 2]);
            const std::size_t next = partner[out];
            if (next == kNone || used[next / 2]) break;
            end = next;
        }
        // A level met only at one node (the top of a peak under the at-or-above rule) rings nothing.
        const ContourPoint first = line.points.front();
        if (std::all_of(line.points.begin(), line.points.end(),
                        [&first](const ContourPoint& p) { return p.x == first.x && p.y == first.y; }))
            return;
        lines.push_back(std::move(line));
    };
    for (std::size_t e = 0; e < 2 * count; ++e) {
        if (partner[e] == kNone && !used[e / 2]) walk(e, false);
    }
    for (std::size_t s = 0; s < count; ++s) {
        if (!used[s]) walk(2 * s, true);
    }
}

}  // namespace

std::vector<ContourLine> TraceContours(const ScalarGrid& grid, double interval) {
    std::vector<ContourLine> lines;
    const GridGeometry& g = grid.geometry;
    if (!(interval > 0) || !std::isfinite(interval) || g.columns < 2 || g.rows < 2) return lines;
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -lowest;
    for (const double v : grid.values) {
        if (std::isnan(v)) continue;
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    if (!(highest > lowest)) return lines;
    const double firstStep = std::floor(lowest / interval);
    const double lastStep = std::floor(highest / interval) + 1;
    if (lastStep - firstStep + 1 > static_cast<double>(kMostContourLevels)) return lines;
    const auto levels = static_cast<std::size_t>(lastStep - firstStep) + 1;
    // A value this close to a level is at it: an analysis of equal values comes out a rounding error either
    // side of them, and a field flat on a level would otherwise be ringed node by node.
    const double atLevel = interval * 1e-9;

    const Tracer tracer(grid);
    std::vector<std::vector<Segment>> byLevel(levels);
    for (int row = 0; row + 1 < g.rows; ++row) {
        for (int column = 0; column + 1 < g.columns; ++column) {
            const double a = grid.At(column, row);
            const double b = grid.At(column + 1, row);
            const double c = grid.At(column + 1, row + 1);
            const double d = grid.At(column, row + 1);
            if (std::isnan(a) || std::isnan(b) || std::isnan(c) || std::isnan(d)) continue;
            const double least = std::min({a, b, c, d});
            const double most = std::max({a, b, c, d});
            // Only the levels that fall within the cell: least < level <= most.
            for (auto k = static_cast<std::size_t>(std::floor(least / interval) - firstStep);
                 k < levels && (firstStep + static_cast<double>(k)) * interval - atLevel <= most; ++k) {
                const double level = (firstStep + static_cast<double>(k)) * interval;
                const double threshold = level - atLevel;
                if (!(threshold > least)) continue;
                const int index = (a >= threshold ? 1 : 0) | (b >= threshold ? 2 : 0) |
                                  (c >= threshold ? 4 : 0) | (d >= threshold ? 8 : 0);
                EdgePair pairs[2] = {kCases[static_cast<std::size_t>(index)], {-1, -1}};
                if (index == 5 || index == 10) {
                    const bool centreAbove = (a + b + c + d) / 4 >= threshold;
                    // Where the centre sides with the corners above, they join across the cell and the
                    // two below are cut off; otherwise the reverse.
                    const bool cutB = (index == 5) == centreAbove;
                    pairs[0] = cutB ? EdgePair{0, 1} : EdgePair{0, 3};  // corner b, or a
                    pairs[1] = cutB ? EdgePair{2, 3} : EdgePair{1, 2};  // corner d, or c
                }
                for (const EdgePair& pair : pairs) {
                    if (pair.from < 0) continue;
                    byLevel[k].push_back(
                        {{tracer.EdgeId(column, row, pair.from), tracer.EdgeId(column, row, pair.to)},
                         {tracer.Crossing(column, row, pair.from, level),
                          tracer.Crossing(column, row, pair.to, level)}});
                }
            }
        }
    }
    for (std::size_t k = 0; k < levels; ++k) {
        if (!byLevel[k].empty())
            joinSegments(byLevel[k], (firstStep + static_cast<double>(k)) * interval, lines);
    }
    return lines;
}

std::vector<Extremum> FindExtrema(const ScalarGrid& grid, int radiusNodes, double leastDepth) {
    std::vector<Extremum> found;
    const GridGeometry& g = grid.geometry;
    const int radius = std::max(1, radiusNodes);
    for (int row = 1; row + 1 < g.rows; ++row) {
        for (int column = 1; column + 1 < g.columns; ++column) {
            const double v = grid.At(column, row);
            if (std::isnan(v)) continue;
            // The eight neighbours first: they rule out nearly every node before the window is read.
            bool neighboursKnown = true;
            bool aboveAll = true;
            bool belowAll = true;
            for (int dr = -1; dr <= 1; ++dr) {
                for (int dc = -1; dc <= 1; ++dc) {
                    if (dr == 0 && dc == 0) continue;
                    const double u = grid.At(column + dc, row + dr);
                    neighboursKnown = neighboursKnown && !std::isnan(u);
                    aboveAll = aboveAll && v >= u;
                    belowAll = belowAll && v <= u;
                }
            }
            if (!neighboursKnown || (!aboveAll && !belowAll)) continue;
            bool high = true;
            bool low = true;
            double rimSum = 0;
            int rimCount = 0;
            for (int dr = -radius; dr <= radius && (high || low); ++dr) {
                const int r = row + dr;
                if (r < 0 || r >= g.rows) continue;
                for (int dc = -radius; dc <= radius; ++dc) {
                    const int c = column + dc;
                    if (c < 0 || c >= g.columns || (dr == 0 && dc == 0)) continue;
                    const double u = grid.At(c, r);
                    if (std::isnan(u)) continue;
                    // A plateau's centre is the first of its nodes in row order.
                    const bool before = dr < 0 || (dr == 0 && dc < 0);
                    if (before ? u >= v : u > v) high = false;
                    if (before ? u <= v : u < v) low = false;
                    if (!high && !low) break;
                    if (std::abs(dr) == radius || std::abs(dc) == radius) {
                        rimSum += u;
                        ++rimCount;
                    }
                }
            }
            if (!high && !low) continue;
            if (rimCount == 0) continue;
            const double rimMean = rimSum / rimCount;
            if ((high && v - rimMean < leastDepth) || (low && rimMean - v < leastDepth)) continue;
            // The vertex of the parabola through the node and its two neighbours, each way.
            const auto offset = [](double before, double at, double after) {
                const double curvature = before - 2 * at + after;
                return curvature != 0 ? std::clamp((before - after) / (2 * curvature), -0.5, 0.5) : 0.0;
            };
            const double dx = offset(grid.At(column - 1, row), v, grid.At(column + 1, row));
            const double dy = offset(grid.At(column, row - 1), v, grid.At(column, row + 1));
            found.push_back({high, g.X(column) + dx * g.step, g.Y(row) + dy * g.step, v});
        }
    }
    return found;
}
