#include "chart/declutter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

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
    Grid grid(frame);
    for (const std::size_t i : order) {
        const DeclutterModel& model = *models[i];
        if (!frame.Contains(model.box)) {
            outcomes[i] = DeclutterOutcome::CrossingFrame;
            continue;
        }
        const PixelBox reach = model.box.Grown(std::max(gap, spacing));
        const bool collides = grid.anyCell(reach, [&](const std::vector<std::size_t>& cell) {
            return std::any_of(cell.begin(), cell.end(), [&](std::size_t kept) {
                const DeclutterModel& other = *models[kept];
                if (std::hypot(other.x - model.x, other.y - model.y) < spacing) return true;
                return other.box.Grown(gap).Overlaps(model.box) &&
                       FootprintsMeet(model.footprint, other.footprint, gap);
            });
        });
        if (collides) {
            outcomes[i] = DeclutterOutcome::Overlapping;
            continue;
        }
        grid.add(model.box, i);
        outcomes[i] = DeclutterOutcome::Kept;
    }
    return outcomes;
}
