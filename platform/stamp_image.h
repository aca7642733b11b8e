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

    /// Names the SVG file of the symbol's vector form, whose size must be the stamp's, in pixels. It is read
    /// at the first HasOutline or DrawOutline, so that a raster, which never needs it, never reads it. An
    /// empty stamp takes none.
    void SetOutlineFile(const std::string& svgPath);
    /// Whether the stamp has a vector form: its file was read and is an SVG of the stamp's size. A missing
    /// file, one larger than a symbol could need, or one that is not such an SVG leaves the stamp without
    /// it, drawn from its image everywhere.
    bool HasOutline() const;
    /// Draws the vector form on the painter, unscaled, with its top-left corner at topLeft; nothing without
    /// one.
    void DrawOutline(QPainter& painter, QPointF topLeft) const;
    /// Whether both stamps hold the same vector form, read once (copies of one stamp do).
    bool SharesOutlineWith(const StampImage& other) const {
        return HasOutline() && m_outline == other.m_outline;
    }

  private:
    QImage m_image;
    QRect m_ink;
    struct Outline;
    std::shared_ptr<Outline> m_outline;  // shared by copies, so that the file is read once for all of them
};
