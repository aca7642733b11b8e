#include "tools/symbols/pixel_canvas.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>

namespace {

/// Ellipse geometry in quadrupled pixel units, so that boxes of even size (a centre between two pixels)
/// stay in integers. The radii are a quarter pixel short of the box's outer edges: a circle then shows
/// short flats and round shoulders instead of long flat sides.
class ScaledEllipse {
  public:
    explicit ScaledEllipse(const QRect& box)
        : m_centreX(2 * (box.left() + box.right())),
          m_centreY(2 * (box.top() + box.bottom())),
          m_radiusX(2 * box.width() - 1),
          m_radiusY(2 * box.height() - 1) {}

    bool Inside(int x, int y) const {
        const std::int64_t dx = 4 * x - m_centreX;
        const std::int64_t dy = 4 * y - m_centreY;
        const std::int64_t rx = m_radiusX;
        const std::int64_t ry = m_radiusY;
        return dx * dx * ry * ry + dy * dy * rx * rx <= rx * rx * ry * ry;
    }

    /// The pixel's direction from the centre, 0 to 360 degrees counter-clockwise from three o'clock.
    double Degrees(int x, int y) const {
        const double dx = 4 * x - m_centreX;
        const double dy = m_centreY - 4 * y;  // paper's y points up
        double degrees = std::atan2(dy, dx) * 180.0 / std::numbers::pi;
        if (degrees < 0) degrees += 360.0;
        return degrees;
    }

  private:
    int m_centreX;
    int m_centreY;
    int m_radiusX;
    int m_radiusY;
};

bool withinSweep(double degrees, int fromDegrees, int toDegrees) {
    // Directions exactly on a sweep's end (the axes) must count in; the tolerance only absorbs rounding.
    constexpr double kSlack = 1e-6;
    for (double turn : {degrees - 360.0, degrees, degrees + 360.0}) {
        if (turn >= fromDegrees - kSlack && turn <= toDegrees + kSlack) return true;
    }
    return false;
}

}  // namespace

Drawing operator+(Drawing drawing, const Drawing& more) {
    drawing.insert(drawing.end(), more.begin(), more.end());
    return drawing;
}

Drawing Translated(Drawing drawing, int dx, int dy) {
    for (Mark& mark : drawing) {
        mark.from += QPoint(dx, dy);
        mark.to += QPoint(dx, dy);
        mark.box.translate(dx, dy);
    }
    return drawing;
}

PixelCanvas::PixelCanvas(int width, int height) : m_image(width, height, QImage::Format_RGB32) {
    m_image.fill(qRgb(255, 255, 255));
}

void PixelCanvas::Draw(const Drawing& drawing) {
    for (const Mark& mark : drawing) {
        switch (mark.kind) {
            case Mark::kLine:
                line(mark.from, mark.to, mark.colour);
                break;
            case Mark::kArc:
                ellipse(mark.box, mark.fromDegrees, mark.toDegrees, false, mark.colour);
                break;
            case Mark::kSector:
                ellipse(mark.box, mark.fromDegrees, mark.toDegrees, true, mark.colour);
                break;
            case Mark::kPixels:
                pixels(mark.from, mark.rows, mark.colour);
                break;
        }
    }
}

void PixelCanvas::plot(int x, int y, QRgb colour) {
    if (x < 0 || y < 0 || x >= m_image.width() || y >= m_image.height()) return;
    m_image.setPixel(x, y, colour);
}

void PixelCanvas::line(QPoint from, QPoint to, QRgb colour) {
    // Bresenham, both end points drawn.
    int x = from.x();
    int y = from.y();
    const int dx = std::abs(to.x() - x);
    const int dy = -std::abs(to.y() - y);
    const int stepX = x < to.x() ? 1 : -1;
    const int stepY = y < to.y() ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        plot(x, y, colour);
        if (x == to.x() && y == to.y()) return;
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y += stepY;
        }
    }
}

void PixelCanvas::ellipse(const QRect& box, int fromDegrees, int toDegrees, bool filled, QRgb colour) {
    const ScaledEllipse shape(box);
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (!shape.Inside(x, y)) continue;
            // The outline is the inside pixels that touch the outside by an edge: one pixel wide, closed.
            const bool edge = !shape.Inside(x - 1, y) || !shape.Inside(x + 1, y) || !shape.Inside(x, y - 1) ||
                              !shape.Inside(x, y + 1);
            if (!filled && !edge) continue;
            if (!withinSweep(shape.Degrees(x, y), fromDegrees, toDegrees)) continue;
            plot(x, y, colour);
        }
    }
}

void PixelCanvas::pixels(QPoint topLeft, PixelRows rows, QRgb colour) {
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        for (int column = 0; column < static_cast<int>(rows[row].size()); ++column) {
            if (rows[row][column] == '#') plot(topLeft.x() + column, topLeft.y() + row, colour);
        }
    }
}
