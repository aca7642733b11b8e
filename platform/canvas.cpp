#include "platform/canvas.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/bitmap.h"
#include "platform/code_points.h"

namespace {

// Where Debian's fonts-wine puts its Tahoma; fontconfig does not look there.
constexpr char kWineTahomaFile[] = "/usr/share/wine/fonts/tahoma.ttf";

}  // namespace

QString SurfaceFontFamily() {
    const QString tahoma = QStringLiteral("Tahoma");
    // Asked on every call, not once: Qt forgets application fonts with the application object, and one
    // process (a test run) may make more than one.
    if (QFontDatabase::hasFamily(tahoma)) return tahoma;
    if (QFontDatabase::addApplicationFont(QString::fromLatin1(kWineTahomaFile)) >= 0 &&
        QFontDatabase::hasFamily(tahoma)) {
        return tahoma;
    }
    // The face of fonts-dejavu-core: always installed with the build, and clean enough without antialiasing.
    return QStringLiteral("DejaVu Sans");
}

QFont CanvasFont() {
    QFont font(SurfaceFontFamily());
    font.setPixelSize(11);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

namespace {

QRgb rgbOf(TColor color) { return qRgb(RedOf(color), GreenOf(color), BlueOf(color)); }

/// The pixels one character leaves, relative to its pen position on the top edge of the text cell.
struct Glyph {
    int advance = 0;
    int left = 0;  // ink box, may start left of the pen position or above the cell
    int top = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage;  // width * height, 0 (none) to 255 (full)
};

/// The canvas font (11 pixels, fully hinted, no antialiasing, no kerning) rendered once per
/// character and kept for the life of the process. Text out then only copies ink, which keeps a plot's eight
/// texts cheap. Full hinting gives whole-pixel advances, so for text without ligatures or joined scripts the
/// result is what the painter draws for the whole run. Holds no Qt object, so nothing outlives the
/// application object. Needs the application object on first use; GUI thread only.
class GlyphCache {
  public:
    static GlyphCache& Instance() {
        static GlyphCache cache;
        return cache;
    }
    int Ascent() const { return m_ascent; }
    int LineHeight() const { return m_lineHeight; }

    const Glyph& Of(char32_t codePoint) {
        if (codePoint < m_latin.size()) {
            if (!m_latinReady[codePoint]) {
                m_latin[codePoint] = render(codePoint);
                m_latinReady[codePoint] = true;
            }
            return m_latin[codePoint];
        }
        auto found = m_other.find(codePoint);
        if (found == m_other.end()) found = m_other.emplace(codePoint, render(codePoint)).first;
        return found->second;
    }

  private:
    GlyphCache() {
        const QFontMetrics metrics(CanvasFont());
        m_ascent = metrics.ascent();
        m_lineHeight = metrics.height();
    }

    Glyph render(char32_t codePoint) const {
        const QFont canvasFont = CanvasFont();
        const QString text = QString::fromUcs4(&codePoint, 1);
        Glyph glyph;
        glyph.advance = QFontMetrics(canvasFont).horizontalAdvance(text);

        // Room on every side for ink beyond the advance and the line (accents, descenders, italics).
        const int margin = m_lineHeight;
        QImage canvas(std::max(glyph.advance, 1) + 2 * margin, m_lineHeight + 2 * margin,
                      QImage::Format_RGB32);
        canvas.fill(Qt::white);
        {
            QPainter painter(&canvas);
            painter.setFont(canvasFont);
            painter.setPen(Qt::black);
            painter.drawText(margin, margin + m_ascent, text);
        }
        int minX = canvas.width(), minY = canvas.height(), maxX = -1, maxY = -1;
        for (int y = 0; y < canvas.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
            for (int x = 0; x < canvas.width(); ++x) {
                if (qGreen(row[x]) == 255) continue;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
        if (maxX < 0) return glyph;  // a blank
        glyph.left = minX - margin;
        glyph.top = minY - margin;
        glyph.width = maxX - minX + 1;
        glyph.height = maxY - minY + 1;
        glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.height));
        for (int y = 0; y < glyph.height; ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(canvas.constScanLine(minY + y));
            for (int x = 0; x < glyph.width; ++x) {
                glyph.coverage[static_cast<std::size_t>(y * glyph.width + x)] =
                    static_cast<std::uint8_t>(255 - qGreen(row[minX + x]));
            }
        }
        return glyph;
    }

    int m_ascent = 0;
    int m_lineHeight = 0;
    std::vector<Glyph> m_latin = std::vector<Glyph>(256);
    std::vector<bool> m_latinReady = std::vector<bool>(256, false);
    std::unordered_map<char32_t, Glyph> m_other;
};

QRgb blend(QRgb below, QRgb ink, int coverage) {
    if (coverage == 255) return ink;
    const auto mix = [coverage](int from, int to) { return from + (to - from) * coverage / 255; };
    return qRgb(mix(qRed(below), qRed(ink)), mix(qGreen(below), qGreen(ink)), mix(qBlue(below), qBlue(ink)));
}

}  // namespace

TCanvas::TCanvas(int width, int height, TCanvasListener* listener)
    : m_surface(width, height, QImage::Format_RGB32), m_listener(listener) {
    m_surface.fill(rgbOf(clWhite));
}

void TCanvas::MoveTo(int x, int y) { m_penPos = QPoint(x, y); }

// Bresenham's line: one pixel per step along the major axis (the axis of the larger extent, x on a
// diagonal), the other coordinate being the exact one rounded to the nearest pixel. An exact half rounds
// toward the smaller coordinate (up or left), whichever end the line starts from, so a line and its
// reverse cover the same pixels apart from their end pixels. Only steps whose major coordinate lies on the
// surface are visited, so a far end costs nothing.
void TCanvas::LineTo(int x, int y) {
    const QPoint from = m_penPos;
    m_penPos = QPoint(x, y);
    if (m_listener != nullptr) m_listener->LineDrawn(from.x(), from.y(), x, y, m_penColor);

    const std::int64_t dx = std::int64_t{x} - from.x();
    const std::int64_t dy = std::int64_t{y} - from.y();
    const bool alongX = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    const std::int64_t majorDelta = alongX ? dx : dy;
    const std::int64_t minorDelta = alongX ? dy : dx;
    const std::int64_t majorStart = alongX ? from.x() : from.y();
    const std::int64_t minorStart = alongX ? from.y() : from.x();
    const std::int64_t majorSize = alongX ? m_surface.width() : m_surface.height();
    const std::int64_t minorSize = alongX ? m_surface.height() : m_surface.width();
    const std::uint64_t steps = static_cast<std::uint64_t>(majorDelta < 0 ? -majorDelta : majorDelta);
    const std::uint64_t minorLength = static_cast<std::uint64_t>(minorDelta < 0 ? -minorDelta : minorDelta);
    if (steps == 0) return;
    const int majorSign = majorDelta < 0 ? -1 : 1;
    const int minorSign = minorDelta < 0 ? -1 : 1;

    // Steps i in [first, last] keep majorStart + majorSign * i within [0, majorSize - 1]; the end is left
    // out.
    std::int64_t first = 0;
    std::int64_t last = static_cast<std::int64_t>(steps) - 1;
    if (majorSign > 0) {
        first = std::max(first, -majorStart);
        last = std::min(last, majorSize - 1 - majorStart);
    } else {
        first = std::max(first, majorStart - (majorSize - 1));
        last = std::min(last, majorStart);
    }

    const QRgb pen = rgbOf(m_penColor);
    uchar* const bits = m_surface.bits();
    const qsizetype bytesPerLine = m_surface.bytesPerLine();
    for (std::int64_t i = first; i <= last; ++i) {
        // Both factors are below 2^32, so the product fits.
        const std::uint64_t travelled = static_cast<std::uint64_t>(i) * minorLength;
        std::uint64_t offset = travelled / steps;
        const std::uint64_t twiceRest = 2 * (travelled % steps);
        if (minorSign > 0 ? twiceRest > steps : twiceRest >= steps) ++offset;
        const std::int64_t minor = minorStart + minorSign * static_cast<std::int64_t>(offset);
        if (minor < 0 || minor >= minorSize) continue;
        const std::int64_t major = majorStart + majorSign * i;
        const std::int64_t px = alongX ? major : minor;
        const std::int64_t py = alongX ? minor : major;
        reinterpret_cast<QRgb*>(bits + py * bytesPerLine)[px] = pen;
    }
}

void TCanvas::TextOut(int x, int y, const QString& text) {
    if (m_listener != nullptr) m_listener->TextDrawn(x, y, text, m_fontColor);
    if (text.isEmpty()) return;

    GlyphCache& glyphs = GlyphCache::Instance();
    int cellWidth = 0;
    ForEachCodePoint(text, [&](char32_t codePoint) { cellWidth += glyphs.Of(codePoint).advance; });

    const int width = m_surface.width();
    const int height = m_surface.height();
    uchar* const bits = m_surface.bits();
    const qsizetype bytesPerLine = m_surface.bytesPerLine();

    const QRgb white = rgbOf(clWhite);
    const int cellLeft = std::clamp(x, 0, width);
    const int cellRight =
        static_cast<int>(std::clamp(std::int64_t{x} + cellWidth, std::int64_t{0}, std::int64_t{width}));
    const int cellTop = std::clamp(y, 0, height);
    const int cellBottom = static_cast<int>(
        std::clamp(std::int64_t{y} + glyphs.LineHeight(), std::int64_t{0}, std::int64_t{height}));
    for (int row = cellTop; row < cellBottom; ++row) {
        auto* line = reinterpret_cast<QRgb*>(bits + row * bytesPerLine);
        std::fill(line + cellLeft, line + cellRight, white);
    }

    const QRgb ink = rgbOf(m_fontColor);
    std::int64_t penX = x;
    ForEachCodePoint(text, [&](char32_t codePoint) {
        const Glyph& glyph = glyphs.Of(codePoint);
        for (int gy = 0; gy < glyph.height; ++gy) {
            const std::int64_t py = std::int64_t{y} + glyph.top + gy;
            if (py < 0 || py >= height) continue;
            auto* line = reinterpret_cast<QRgb*>(bits + py * bytesPerLine);
            const std::uint8_t* coverage = glyph.coverage.data() + static_cast<std::size_t>(gy * glyph.width);
            for (int gx = 0; gx < glyph.width; ++gx) {
                const std::int64_t px = penX + glyph.left + gx;
                if (coverage[gx] == 0 || px < 0 || px >= width) continue;
                line[px] = blend(line[px], ink, coverage[gx]);
            }
        }
        penX += glyph.advance;
    });
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
    if (bitmap.Empty()) return;
    if (m_listener != nullptr) m_listener->BitmapDrawn(x, y, bitmap);

    const QImage& source = bitmap.Image();
    const QImage converted =
        source.format() == QImage::Format_RGB32 ? QImage() : source.convertToFormat(QImage::Format_RGB32);
    const QImage& pixels = converted.isNull() ? source : converted;

    const std::int64_t left = std::max<std::int64_t>(x, 0);
    const std::int64_t top = std::max<std::int64_t>(y, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + pixels.width(), m_surface.width());
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + pixels.height(), m_surface.height());
    if (left >= right || top >= bottom) return;
    const std::size_t rowBytes = static_cast<std::size_t>(right - left) * sizeof(QRgb);
    uchar* const bits = m_surface.bits();
    const qsizetype bytesPerLine = m_surface.bytesPerLine();
    for (std::int64_t row = top; row < bottom; ++row) {
        const auto* in =
            reinterpret_cast<const QRgb*>(pixels.constScanLine(static_cast<int>(row - y))) + (left - x);
        auto* out = reinterpret_cast<QRgb*>(bits + row * bytesPerLine) + left;
        std::memcpy(out, in, rowBytes);
    }
}
