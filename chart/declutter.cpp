#include "chart/declutter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

namespace {

// Cells of a grid over the frame hold the kept boxes that reach into them, so a model is checked only
// against its neighbours. About a model's size, so a box touches a few cells.
constexpr double kCellPixels = 64.0;
// Far more cells than any picture needs; a wider frame gets wider cells instead.
constexpr int kMostCellsPerSide = 1024;

class Grid {
  public:
    explicit Grid(const PixelBox& frame) : m_frame(frame) {
        m_cellWidth = std::max(kCellPixels, frame.Width() / kMostCellsPerSide);
        m_cellHeight = std::max(kCellPixels, frame.Height() / kMostCellsPerSide);
        m_columns = std::max(1, static_cast<int>(std::ceil(frame.Width() / m_cellWidth)));
        m_rows = std::max(1, static_cast<int>(std::ceil(frame.Height() / m_cellHeight)));
        m_cells.resize(static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows));
    }

    // Visits the cells the box reaches into, clamped to the grid.
    template <typename Visit>
    bool anyCell(const PixelBox& box, Visit visit) const {
        const auto [c0, c1, r0, r1] = span(box);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                if (visit(m_cells[index(c, r)])) return true;
            }
        }
        return false;
    }

    void add(const PixelBox& box, std::size_t id) {
        const auto [c0, c1, r0, r1] = span(box);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) m_cells[index(c, r)].push_back(id);
        }
    }

    void remove(const PixelBox& box, std::size_t id) {
        const auto [c0, c1, r0, r1] = span(box);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) std::erase(m_cells[index(c, r)], id);
        }
    }

    // The ids of the cells the box reaches into, each once, ascending.
    std::vector<std::size_t> near(const PixelBox& box) const {
        std::vector<std::size_t> found;
        anyCell(box, [&found](const std::vector<std::size_t>& cell) {
            found.insert(found.end(), cell.begin(), cell.end());
            return false;
        });
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    }

  private:
    struct Span {
        int c0, c1, r0, r1;
    };
    Span span(const PixelBox& box) const {
        const auto cell = [](double v, double origin, double size, int count) {
            return std::clamp(static_cast<int>(std::floor((v - origin) / size)), 0, count - 1);
        };
        return {cell(box.left, m_frame.left, m_cellWidth, m_columns),
                cell(box.right, m_frame.left, m_cellWidth, m_columns),
                cell(box.top, m_frame.top, m_cellHeight, m_rows),
                cell(box.bottom, m_frame.top, m_cellHeight, m_rows)};
    }
    std::size_t index(int column, int row) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(m_columns) +
               static_cast<std::size_t>(column);
    }

    PixelBox m_frame;
    double m_cellWidth = kCellPixels;
    double m_cellHeight = kCellPixels;
    int m_columns = 1;
    int m_rows = 1;
    std::vector<std::vector<std::size_t>> m_cells;
};

}  // namespace

bool FootprintsMeet(const ModelFootprint& a, const ModelFootprint& b, double gap) {
    for (const PixelBox& box : a.boxes) {
        const PixelBox reach = box.Grown(gap);
        for (const PixelBox& other : b.boxes) {
            if (reach.Overlaps(other)) return true;
        }
        for (const PixelSegment& line : b.lines) {
            if (SegmentReaches(line, reach)) return true;
        }
    }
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

std::vector<DeclutterOutcome> Declutter(const std::vector<std::optional<DeclutterModel>>& models,
                                        const PixelBox& frame, double gap, double spacing) {
    std::vector<DeclutterOutcome> outcomes(models.size(), DeclutterOutcome::NoModel);
    if (frame.Empty()) return outcomes;
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < models.size(); ++i) {
        if (models[i] && !models[i]->box.Empty()) order.push_back(i);
    }
    // How many other stations stand within a model's reach of each: of equally complete reports, the less
    // crowded go first, which leaves room for more models than input order does.
    std::vector<int> crowding(models.size(), 0);
    Grid everyModel(frame);
    for (const std::size_t i : order) everyModel.add(models[i]->box, i);
    for (const std::size_t i : order) {
        std::vector<std::size_t> near;
        everyModel.anyCell(models[i]->box, [&](const std::vector<std::size_t>& cell) {
            for (const std::size_t other : cell) {
                if (other != i && models[i]->box.Overlaps(models[other]->box)) near.push_back(other);
            }
            return false;
        });
        std::sort(near.begin(), near.end());
        crowding[i] = static_cast<int>(std::unique(near.begin(), near.end()) - near.begin());
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (models[a]->priority != models[b]->priority) return models[a]->priority > models[b]->priority;
        return crowding[a] < crowding[b];
    });
    // Whether two models may not both be drawn: their stations too near, or their parts too near.
    const auto clash = [&](std::size_t a, std::size_t b) {
        const DeclutterModel& one = *models[a];
        const DeclutterModel& other = *models[b];
        if (std::hypot(other.x - one.x, other.y - one.y) < spacing) return true;
        return other.box.Grown(gap).Overlaps(one.box) && FootprintsMeet(one.footprint, other.footprint, gap);
    };
    const auto reachOf = [&](std::size_t i) { return models[i]->box.Grown(std::max(gap, spacing)); };
    Grid grid(frame);
    for (const std::size_t i : order) {
        if (!frame.Contains(models[i]->box)) {
            outcomes[i] = DeclutterOutcome::CrossingFrame;
            continue;
        }
        const bool collides = grid.anyCell(reachOf(i), [&](const std::vector<std::size_t>& cell) {
            return std::any_of(cell.begin(), cell.end(), [&](std::size_t kept) { return clash(i, kept); });
        });
        if (collides) {
            outcomes[i] = DeclutterOutcome::Overlapping;
            continue;
        }
        grid.add(models[i]->box, i);
        outcomes[i] = DeclutterOutcome::Kept;
    }

    // Placing by rank alone can keep a model where two of no lesser rank would fit in its stead: such a model
    // gives way to the two. Each exchange draws one model more, so this ends; the least complete kept models
    // are offered first, and in a fixed order, so the same models still give the same choice.
    const auto soleBlocker = [&](std::size_t candidate) -> std::optional<std::size_t> {
        std::optional<std::size_t> blocker;
        for (const std::size_t kept : grid.near(reachOf(candidate))) {
            if (!clash(candidate, kept)) continue;
            if (blocker) return std::nullopt;
            blocker = kept;
        }
        return blocker;
    };
    std::vector<std::size_t> offered;
    for (const std::size_t i : order) {
        if (outcomes[i] == DeclutterOutcome::Kept) offered.push_back(i);
    }
    std::reverse(offered.begin(), offered.end());
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        std::vector<std::size_t> next;
        for (const std::size_t kept : offered) {
            if (outcomes[kept] != DeclutterOutcome::Kept) continue;
            // Models that only this one keeps out, and are no less complete: a reach twice a model's around
            // it holds every model whose reach meets its own.
            std::vector<std::size_t> freed;
            for (const std::size_t other : everyModel.near(reachOf(kept).Grown(std::max(gap, spacing)))) {
                if (outcomes[other] != DeclutterOutcome::Overlapping ||
                    models[other]->priority < models[kept]->priority || !clash(other, kept)) {
                    continue;
                }
                if (soleBlocker(other) == kept) freed.push_back(other);
            }
            std::optional<std::pair<std::size_t, std::size_t>> pair;
            for (std::size_t a = 0; a < freed.size() && !pair; ++a) {
                for (std::size_t b = a + 1; b < freed.size() && !pair; ++b) {
                    if (!clash(freed[a], freed[b])) pair = {freed[a], freed[b]};
                }
            }
            if (!pair) {
                next.push_back(kept);
                continue;
            }
            grid.remove(models[kept]->box, kept);
            outcomes[kept] = DeclutterOutcome::Overlapping;
            for (const std::size_t added : {pair->first, pair->second}) {
                grid.add(models[added]->box, added);
                outcomes[added] = DeclutterOutcome::Kept;
                next.push_back(added);
            }
            exchanged = true;
        }
        offered = std::move(next);
    }
    return outcomes;
}
