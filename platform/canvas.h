#pragma once

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>

#include "platform/color.h"

class TBitmap;

/// The family the surface and the window write in: Tahoma, the face the layout's 11-pixel text was made for.
/// Debian's fonts-wine installs its Tahoma-metric face outside fontconfig's folders, so when no Tahoma is
/// known the file is added to the application's fonts; when it cannot be had either, DejaVu Sans. Needs the
/// application object.
QString SurfaceFontFamily();

/// The surface's font: SurfaceFontFamily(), 11 pixels high, fully hinted, without antialiasing or kerning,
/// so that every character has a whole-pixel advance and every text pixel is the font colour or white.
QFont CanvasFont();

/// Receives every drawing operation a canvas carries out, in order, with integer points as given to the
/// surface: the command-line tool's vector output and the tests listen through it.
class TCanvasListener {
  public:
    virtual ~TCanvasListener() = default;
    /// A move-to and line-to pair: from (x1, y1) to (x2, y2) in the pen colour.
    virtual void LineDrawn(int x1, int y1, int x2, int y2, TColor pen) = 0;
    /// A text out, (x, y) the top-left corner of its cell.
    virtual void TextDrawn(int x, int y, const QString& text, TColor font) = 0;
    /// A bitmap drawn at (x, y); only bitmaps that hold pixels are reported.
    virtual void BitmapDrawn(int x, int y, const TBitmap& bitmap) = 0;
};

/// The drawing operations of the plot picture, on a raster surface.
class TCanvas {
  public:
    /// A white surface of the given size, black 1-pixel pen, white brush, the default font.
    TCanvas(int width, int height, TCanvasListener* listener);

    void SetFontColor(TColor color) { m_fontColor = color; }
    TColor FontColor() const { return m_fontColor; }
    void SetPenColor(TColor color) { m_penColor = color; }
    TColor PenColor() const { return m_penColor; }
    QPoint PenPos() const { return m_penPos; }
    /// Later operations are reported to the listener (nullptr: none).
    void SetListener(TCanvasListener* listener) { m_listener = listener; }

    /// Sets the current position; draws nothing.
    void MoveTo(int x, int y);
    /// A 1-pixel line in the pen colour from the current position to (x, y), that end pixel itself not
    /// drawn; pixels outside the surface are clipped. (x, y) becomes the current position. Every call is
    /// reported, a zero-length one (which draws nothing) too.
    void LineTo(int x, int y);
    /// The text in the font and font colour on an opaque white cell whose top-left corner is (x, y). The cell
    /// is the text's advance width by the font's line height; the glyphs' tops lie at y. Without
    /// antialiasing, so a text's pixels are the font colour or the cell's white. An empty text draws nothing
    /// but is still reported.
    void TextOut(int x, int y, const QString& text);
    /// The bitmap unscaled and opaque with its top-left corner at (x, y), clipped at the edges; an empty
    /// bitmap draws nothing.
    void Draw(int x, int y, const TBitmap& bitmap);

    /// The pixels drawn so far, QImage::Format_RGB32.
    const QImage& Surface() const { return m_surface; }

  private:
    QImage m_surface;
    TColor m_fontColor = clBlack;
    TColor m_penColor = clBlack;
    QPoint m_penPos;
    TCanvasListener* m_listener = nullptr;
};
