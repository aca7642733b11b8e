#pragma once

#include <algorithm>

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
