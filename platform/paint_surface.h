#pragma once

#include <QFont>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "platform/color.h"

class QPainter;
class StampImage;

/// The file formats a paint surface encodes to.
enum class SurfaceFormat { Png, Svg, Pdf };

/// How a line is stroked: colour, width in pixels, dashed or solid, and whether a raster smooths its edges
/// (off for the 1-pixel lines of a station model, which then land on whole pixels as on the canvas).
struct LinePen {
    TColor color = clBlack;
    double width = 1.0;
    bool dashed = false;
    bool smooth = true;
};

/// An attribute of a group in the SVG output; the name is ours (letters, digits, '-'), the value any text.
struct GroupAttribute {
    std::string name;
    std::string value;
};

/// The encoded file of a surface, or why there is none.
struct EncodedFile {
    std::string bytes;
    std::string error;  ///< empty when bytes hold the file
};

/// A drawing surface for maps, on a raster (PNG), SVG or PDF device. Coordinates are pixels of the picture,
/// y down, origin at the top-left corner; the vector formats keep fractional coordinates, one pixel being
/// one SVG user unit or one PDF point. The picture starts white. Nothing is clipped except at the picture's
/// edges: callers cut their geometry to where it belongs.
class PaintSurface {
  public:
    /// A white surface of width x height pixels (each 1 to 16384). `title` names the document (SVG title,
    /// PDF title); it is not drawn.
    PaintSurface(SurfaceFormat format, int width, int height, const QString& title);
    /// A surface that draws on the caller's painter (a widget's, an image's) as on a PNG's raster, in the
    /// painter's coordinates; nothing is filled first, and Finish encodes nothing. The painter must stay
    /// active while the surface draws.
    PaintSurface(QPainter& painter, int width, int height);
    ~PaintSurface();
    PaintSurface(const PaintSurface&) = delete;
    PaintSurface& operator=(const PaintSurface&) = delete;

    int Width() const;
    int Height() const;

    /// The rectangle filled with the colour, no outline.
    void FillRect(const QRectF& rect, TColor color);
    /// The rectangle's outline.
    void StrokeRect(const QRectF& rect, const LinePen& pen);
    /// Fills every ring as one area with the odd-even rule, so inner rings are holes; no outline.
    void FillRings(const std::vector<QPolygonF>& rings, TColor color);
    /// An open line through the points; fewer than two points draw nothing.
    void Polyline(const QPolygonF& points, const LinePen& pen);
    /// A straight line; an unsmoothed one covers the same pixels in every format.
    void Line(QPointF from, QPointF to, const LinePen& pen);
    /// A circle's outline around centre.
    void Circle(QPointF centre, double radius, const LinePen& pen);
    /// A filled circle without outline.
    void Disc(QPointF centre, double radius, TColor color);
    /// The text in the font and colour, on a transparent background, with the top-left corner of its cell
    /// (the font's ascent above the baseline) at topLeft. C0 control characters are drawn as U+FFFD, so that
    /// no text can break the SVG document.
    /// In an SVG the font's family is followed by fallbacks of like widths ('DejaVu Sans', Verdana,
    /// sans-serif), for a viewer without it.
    void Text(QPointF topLeft, const QString& text, const QFont& font, TColor color);
    /// The image unscaled with its top-left corner at topLeft; an empty image draws nothing. SVG and PDF draw
    /// the stamp's vector form instead where it has one (so does a raster scaled by SetScale); an SVG draws
    /// each vector form once, in its defs, and places it with a `<use>` element.
    void Stamp(QPointF topLeft, const StampImage& image);

    /// Until EndGroup, coordinates are relative to origin. In the SVG the operations in between become one
    /// `<g>` element carrying the attributes and the translation to origin; the other formats draw them as if
    /// given in picture coordinates. Groups do not nest: a second BeginGroup closes the first.
    void BeginGroup(QPointF origin, const std::vector<GroupAttribute>& attributes);
    void EndGroup();

    /// From here on, coordinates, line widths, fonts and stamps are in units of `scale` pixels of the
    /// picture (0.25 to 16; 1 at first): a picture drawn for a small size, enlarged onto a big one. A raster
    /// then draws each stamp that has a vector form from it at any scale but 1, so that symbols stay sharp
    /// rather than blown-up (or thinned-out) bitmaps. Called outside a group; later calls replace the scale.
    void SetScale(double scale);

    /// Starts the next page of a PDF, white, the same size: one document of many pictures. False (and
    /// nothing happens) for the other formats, which hold one picture.
    bool NewPage();

    /// Ends the drawing and encodes the file. Later drawing does nothing.
    EncodedFile Finish();

  private:
    struct Device;

    // Whether this is a raster drawn larger than laid out, where hard edges would show their steps.
    bool scaledRaster() const;

    std::unique_ptr<Device> m_device;
};
