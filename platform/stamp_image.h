#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>
#include <memory>
#include <string>

class QPainter;
class QSvgRenderer;
class TBitmap;

/// A symbol bitmap made ready to stamp on a map: the white around the symbol (every white pixel joined to
/// the bitmap's edge through white pixels) becomes transparent, so the map shows through, while white the
/// symbol encloses (the clear part of a cloud-cover circle) stays white. A stamp may also hold the symbol's
/// vector form, which vector pictures draw instead of the image so that the symbol stays sharp at any scale.
class StampImage {
  public:
    StampImage() = default;
    /// From a loaded bitmap; an empty bitmap gives an empty stamp.
    explicit StampImage(const TBitmap& bitmap);

    bool Empty() const { return m_image.isNull(); }
    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    /// QImage::Format_ARGB32_Premultiplied; null while empty.
    const QImage& Image() const { return m_image; }
    /// The smallest rectangle, in the stamp's pixels, that holds every pixel not made transparent: what the
    /// stamp covers on the map. Null for an empty stamp or one wholly white.
    QRect InkBounds() const { return m_ink; }

    /// Reads the symbol's vector form from an SVG file whose size is the stamp's, in pixels; true when the
    /// stamp now has it. A missing file, one larger than a symbol could need, or one that is not an SVG of
    /// the stamp's size leaves the stamp without it, drawn from its image everywhere. An empty stamp takes
    /// none.
    bool LoadOutline(const std::string& svgPath);
    bool HasOutline() const { return m_outline != nullptr; }
    /// Draws the vector form on the painter, unscaled, with its top-left corner at topLeft; nothing without
    /// one.
    void DrawOutline(QPainter& painter, QPointF topLeft) const;
    /// Whether both stamps hold the same vector form, read once (copies of one stamp do).
    bool SharesOutlineWith(const StampImage& other) const {
        return m_outline != nullptr && m_outline == other.m_outline;
    }

  private:
    QImage m_image;
    QRect m_ink;
    std::shared_ptr<QSvgRenderer> m_outline;  // shared by copies; only drawn, never changed
};
