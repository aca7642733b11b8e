#pragma once

#include <QImage>
#include <QRect>

class TBitmap;

/// A symbol bitmap made ready to stamp on a map: the white around the symbol (every white pixel joined to
/// the bitmap's edge through white pixels) becomes transparent, so the map shows through, while white the
/// symbol encloses (the clear part of a cloud-cover circle) stays white.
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

  private:
    QImage m_image;
    QRect m_ink;
};
