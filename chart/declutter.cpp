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

std::vector<DeclutterOutcome> Declutter(const std::vector<std::optional<PixelBox>>& boxes,
                                        const PixelBox& frame, double gap) {
    std::vector<DeclutterOutcome> outcomes(boxes.size(), DeclutterOutcome::NoModel);
    if (frame.Empty()) return outcomes;
    Grid grid(frame);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (!boxes[i] || boxes[i]->Empty()) continue;
        const PixelBox& box = *boxes[i];
        if (!frame.Contains(box)) {
            outcomes[i] = DeclutterOutcome::CrossingFrame;
            continue;
        }
        const PixelBox reach = box.Grown(gap);
        const bool collides = grid.anyCell(reach, [&](const std::vector<std::size_t>& cell) {
            return std::any_of(cell.begin(), cell.end(),
                               [&](std::size_t kept) { return reach.Overlaps(*boxes[kept]); });
        });
        if (collides) {
            outcomes[i] = DeclutterOutcome::Overlapping;
            continue;
        }
        grid.add(box, i);
        outcomes[i] = DeclutterOutcome::Kept;
    }
    return outcomes;
}
