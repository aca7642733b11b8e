#pragma once

#include <algorithm>
#include <cmath>

/// A rectangle of pixels, y down: left and top inside, right and bottom outside, so boxes that only touch
/// do not overlap. An empty box has right <= left or bottom <= top.
struct PixelBox {
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    bool Empty() const { return !(right > left && bottom > top); }
    double Width() const { return right - left; }
    double Height() const { return bottom - top; }
    /// Whether the two share any area; an empty box shares none.
    bool Overlaps(const PixelBox& other) const {
        return !Empty() && !other.Empty() && left < other.right && other.left < right && top < other.bottom &&
               other.top < bottom;
    }
    /// Whether other lies wholly within this box.
    bool Contains(const PixelBox& other) const {
        return other.left >= left && other.right <= right && other.top >= top && other.bottom <= bottom;
    }
    /// The smallest box holding both; an empty box adds nothing.
    PixelBox United(const PixelBox& other) const {
        if (other.Empty()) return *this;
        if (Empty()) return other;
        return {std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                std::max(bottom, other.bottom)};
    }
    PixelBox Moved(double dx, double dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    PixelBox Grown(double margin) const {
        return {left - margin, top - margin, right + margin, bottom + margin};
    }
};

/// A straight line of one pixel's width, between the middles of its end pixels (x + 0.5, y + 0.5).
struct PixelSegment {
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
};

/// Whether the line's ink reaches into the box: the line from middle to middle, widened by half a pixel each
/// side, against the box. Touching the box's edge is not reaching into it; an empty box is reached by
/// nothing.
inline bool SegmentReaches(const PixelSegment& line, const PixelBox& box) {
    if (box.Empty()) return false;
    // Liang-Barsky clipping of the centre line against the box grown by the half pixel of the line's width.
    const PixelBox reach = box.Grown(0.5);
    const double x0 = line.x1 + 0.5;
    const double y0 = line.y1 + 0.5;
    const double dx = line.x2 - line.x1;
    const double dy = line.y2 - line.y1;
    double from = 0.0;
    double to = 1.0;
    const auto clip = [&](double p, double q) {
        if (p == 0) return q > 0;  // parallel to the edge: inside it or wholly outside
        const double t = q / p;
        if (p < 0) {
            if (t > to) return false;
            from = std::max(from, t);
        } else {
            if (t < from) return false;
            to = std::min(to, t);
        }
        return true;
    };
    return clip(-dx, x0 - reach.left) && clip(dx, reach.right - x0) && clip(-dy, y0 - reach.top) &&
           clip(dy, reach.bottom - y0) && from < to;
}

/// Whether two lines cross or touch, their ends included.
inline bool SegmentsMeet(const PixelSegment& a, const PixelSegment& b) {
    const auto side = [](double ax, double ay, double bx, double by, double cx, double cy) {
        const double cross = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
        return (cross > 0) - (cross < 0);
    };
    const auto within = [](double a1, double a2, double v) {
        return v >= std::min(a1, a2) && v <= std::max(a1, a2);
    };
    const int d1 = side(b.x1, b.y1, b.x2, b.y2, a.x1, a.y1);
    const int d2 = side(b.x1, b.y1, b.x2, b.y2, a.x2, a.y2);
    const int d3 = side(a.x1, a.y1, a.x2, a.y2, b.x1, b.y1);
    const int d4 = side(a.x1, a.y1, a.x2, a.y2, b.x2, b.y2);
    if (d1 * d2 < 0 && d3 * d4 < 0) return true;
    return (d1 == 0 && within(b.x1, b.x2, a.x1) && within(b.y1, b.y2, a.y1)) ||
           (d2 == 0 && within(b.x1, b.x2, a.x2) && within(b.y1, b.y2, a.y2)) ||
           (d3 == 0 && within(a.x1, a.x2, b.x1) && within(a.y1, a.y2, b.y1)) ||
           (d4 == 0 && within(a.x1, a.x2, b.x2) && within(a.y1, a.y2, b.y2));
}
