#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <span>
#include <string_view>
#include <vector>

/// A small picture drawn pixel by pixel, one string per row: '#' is ink, any other character leaves the
/// pixel as it is.
using PixelRows = std::span<const std::string_view>;

/// One drawing primitive of a symbol, in pixels of the symbol (origin top-left, y downward).
/// Angles are whole degrees counter-clockwise from three o'clock, as on paper; an arc or sector covers the
/// angles from `fromDegrees` up to `toDegrees`, which may pass 360 to wrap round.
struct Mark {
    enum Kind { kLine, kArc, kSector, kPixels };
    Kind kind = kLine;
    QRgb colour = 0;
    QPoint from;  // line start; top-left of pixel rows
    QPoint to;    // line end
    QRect box;    // the ellipse of an arc or sector: its inscribing pixel rectangle, edges included
    int fromDegrees = 0;
    int toDegrees = 360;
    PixelRows rows;
    /// kPixels: the same glyph in lines, arcs and sectors from the rows' top-left corner, for the vector
    /// form of the symbol; left empty, the vector form draws the rows as squares.
    std::vector<Mark> outline;
};

using Drawing = std::vector<Mark>;

/// Appends the marks of `more` to `drawing`.
Drawing operator+(Drawing drawing, const Drawing& more);

/// The same marks moved by (dx, dy).
Drawing Translated(Drawing drawing, int dx, int dy);

/// A white picture that marks are rasterised onto with integer arithmetic only: no antialiasing and no
/// paint engine, so a table of marks always gives the same pixels.
class PixelCanvas {
  public:
    PixelCanvas(int width, int height);

    /// Draws the marks in order; later marks cover earlier ones. Pixels outside the picture are dropped.
    void Draw(const Drawing& drawing);

    const QImage& Image() const { return m_image; }

  private:
    void plot(int x, int y, QRgb colour);
    void line(QPoint from, QPoint to, QRgb colour);
    void ellipse(const QRect& box, int fromDegrees, int toDegrees, bool filled, QRgb colour);
    void pixels(QPoint topLeft, PixelRows rows, QRgb colour);

    QImage m_image;
};
