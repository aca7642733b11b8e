#include "tools/symbols/vector_symbol.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Arcs are sampled this finely for the white under them; their strokes are exact arcs.
constexpr int kDegreesPerSample = 5;

std::string number(double v) {
    // Two decimals are a hundredth of a pixel, finer than any print shows; "-0" would read oddly.
    const double rounded = std::round(v * 100.0) / 100.0;
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, rounded == 0.0 ? 0.0 : rounded).ptr;
    return {text, end};
}

std::string point(QPointF p) { return number(p.x()) + ' ' + number(p.y()); }

std::string colourOf(QRgb colour) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", qRed(colour), qGreen(colour), qBlue(colour));
    return text;
}

// Pixel (x, y) covers the unit square from (x, y); the vector form puts a bitmap's 1-pixel strokes through
// the squares' centres.
QPointF centreOf(QPoint pixel) { return {pixel.x() + 0.5, pixel.y() + 0.5}; }

// An ellipse of the raster's arcs: the box's pixels, edges included, hold it.
struct Ellipse {
    QPointF centre;
    double strokeRadiusX;  // through the centres of the box's edge pixels
    double strokeRadiusY;
    double fillRadiusX;  // to the box's outer edges
    double fillRadiusY;

    explicit Ellipse(const QRect& box)
        : centre((box.left() + box.right() + 1) / 2.0, (box.top() + box.bottom() + 1) / 2.0),
          strokeRadiusX((box.width() - 1) / 2.0),
          strokeRadiusY((box.height() - 1) / 2.0),
          fillRadiusX(box.width() / 2.0),
          fillRadiusY(box.height() / 2.0) {}

    // The point of an ellipse with these radii in the direction `degrees` from the centre, counter-clockwise
    // from three o'clock with y up, as the raster measures a pixel's direction (not the parametric angle).
    QPointF At(double degrees, double rx, double ry) const {
        const double a = degrees * std::numbers::pi / 180.0;
        const double c = std::cos(a);
        const double s = std::sin(a);
        const double denominator = std::hypot(ry * c, rx * s);
        const double r = denominator > 0.0 ? rx * ry / denominator : 0.0;
        return {centre.x() + r * c, centre.y() - r * s};
    }
};

bool wholeTurn(const Mark& mark) { return mark.toDegrees - mark.fromDegrees >= 360; }

// "M start A ... end": counter-clockwise on paper is sweep 0 in SVG's y-down frame.
std::string arcPath(const Ellipse& e, int fromDegrees, int toDegrees, double rx, double ry) {
    const int span = toDegrees - fromDegrees;
    return "M" + point(e.At(fromDegrees, rx, ry)) + " A" + number(rx) + ' ' + number(ry) + " 0 " +
           (span > 180 ? "1" : "0") + " 0 " + point(e.At(toDegrees, rx, ry));
}

QPolygonF sampledArc(const Ellipse& e, int fromDegrees, int toDegrees, double rx, double ry) {
    QPolygonF points;
    for (int d = fromDegrees; d < toDegrees; d += kDegreesPerSample) points << e.At(d, rx, ry);
    points << e.At(toDegrees, rx, ry);
    return points;
}

// The marks with every glyph replaced by its outline, moved to where the glyph stands.
Drawing expanded(const Drawing& drawing) {
    Drawing flat;
    for (const Mark& mark : drawing) {
        if (mark.kind == Mark::kPixels && !mark.outline.empty()) {
            const Drawing outline = expanded(mark.outline);
            for (Mark part : outline) {
                part.from += mark.from;
                part.to += mark.from;
                part.box.translate(mark.from);
                flat.push_back(part);
            }
        } else {
            flat.push_back(mark);
        }
    }
    return flat;
}

// Inked pixels of a glyph's rows, in picture pixels.
std::vector<QPoint> inkedPixels(const Mark& mark) {
    std::vector<QPoint> inked;
    for (int row = 0; row < static_cast<int>(mark.rows.size()); ++row) {
        for (int column = 0; column < static_cast<int>(mark.rows[static_cast<std::size_t>(row)].size());
             ++column) {
            if (mark.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] == '#')
                inked.push_back(mark.from + QPoint(column, row));
        }
    }
    return inked;
}

// The rows as squares, one rectangle per run of a row.
std::string squaresPath(const Mark& mark) {
    std::string d;
    for (int row = 0; row < static_cast<int>(mark.rows.size()); ++row) {
        const std::string_view text = mark.rows[static_cast<std::size_t>(row)];
        for (std::size_t column = 0; column < text.size();) {
            if (text[column] != '#') {
                ++column;
                continue;
            }
            std::size_t end = column;
            while (end < text.size() && text[end] == '#') ++end;
            const QPoint at = mark.from + QPoint(static_cast<int>(column), row);
            d += "M" + point(at) + " h" + number(static_cast<double>(end - column)) + " v1 h" +
                 number(-static_cast<double>(end - column)) + " Z";
            column = end;
        }
    }
    return d;
}

const char* kStroke =
    "\" fill=\"none\" stroke-width=\"1\" stroke-linecap=\"square\" stroke-linejoin=\"miter\"";
// An arc's raster stops at the pixels whose centres lie within its sweep, so its stroke stops at the sweep's
// ends too.
const char* kArcStroke = "\" fill=\"none\" stroke-width=\"1\" stroke-linecap=\"butt\"";

// One element per mark in drawing order, since a later mark may cover an earlier one (the white line of
// 7 oktas); a run of lines in one colour shares one path.
std::string marksElements(const Drawing& marks) {
    std::string elements;
    std::string lines;  // the open run of lines
    QRgb linesColour = 0;
    QPoint lastEnd;
    const auto closeLines = [&] {
        if (lines.empty()) return;
        elements += "<path d=\"" + lines + "\" stroke=\"" + colourOf(linesColour) + kStroke + "/>\n";
        lines.clear();
    };
    for (const Mark& mark : marks) {
        if (mark.kind != Mark::kLine || (!lines.empty() && mark.colour != linesColour)) closeLines();
        switch (mark.kind) {
            case Mark::kLine:
                if (lines.empty() || mark.from != lastEnd) {
                    if (!lines.empty()) lines += ' ';
                    lines += "M" + point(centreOf(mark.from));
                }
                lines += " L" + point(centreOf(mark.to));
                linesColour = mark.colour;
                lastEnd = mark.to;
                break;
            case Mark::kArc: {
                const Ellipse e(mark.box);
                if (wholeTurn(mark)) {
                    elements += "<ellipse cx=\"" + number(e.centre.x()) + "\" cy=\"" + number(e.centre.y()) +
                                "\" rx=\"" + number(e.strokeRadiusX) + "\" ry=\"" + number(e.strokeRadiusY) +
                                "\" stroke=\"" + colourOf(mark.colour) + kStroke + "/>\n";
                } else {
                    elements +=
                        "<path d=\"" +
                        arcPath(e, mark.fromDegrees, mark.toDegrees, e.strokeRadiusX, e.strokeRadiusY) +
                        "\" stroke=\"" + colourOf(mark.colour) + kArcStroke + "/>\n";
                }
                break;
            }
            case Mark::kSector: {
                const Ellipse e(mark.box);
                if (wholeTurn(mark)) {
                    elements += "<ellipse cx=\"" + number(e.centre.x()) + "\" cy=\"" + number(e.centre.y()) +
                                "\" rx=\"" + number(e.fillRadiusX) + "\" ry=\"" + number(e.fillRadiusY) +
                                "\" fill=\"" + colourOf(mark.colour) + "\"/>\n";
                } else {
                    elements +=
                        "<path d=\"M" + point(e.centre) + " L" +
                        arcPath(e, mark.fromDegrees, mark.toDegrees, e.fillRadiusX, e.fillRadiusY).substr(1) +
                        " Z\" fill=\"" + colourOf(mark.colour) + "\"/>\n";
                }
                break;
            }
            case Mark::kPixels:
                elements +=
                    "<path d=\"" + squaresPath(mark) + "\" fill=\"" + colourOf(mark.colour) + "\"/>\n";
                break;
        }
    }
    closeLines();
    return elements;
}

// The marks' ink with strokes half as wide as drawn: what closes a region in, kept inside the drawn ink so
// that the white under it never shows past a stroke's edge.
// Each piece is filled on its own: overlapping outlines in one path could cancel each other out.
std::vector<QPainterPath> thinInk(const Drawing& marks) {
    QPainterPathStroker stroker;
    stroker.setWidth(0.5);
    stroker.setCapStyle(Qt::SquareCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    std::vector<QPainterPath> ink;
    const auto addStroke = [&](const QPolygonF& line) {
        QPainterPath path;
        path.addPolygon(line);
        ink.push_back(stroker.createStroke(path));
    };
    for (const Mark& mark : marks) {
        switch (mark.kind) {
            case Mark::kLine:
                addStroke(QPolygonF({centreOf(mark.from), centreOf(mark.to)}));
                break;
            case Mark::kArc: {
                const Ellipse e(mark.box);
                addStroke(sampledArc(e, mark.fromDegrees, mark.toDegrees, e.strokeRadiusX, e.strokeRadiusY));
                break;
            }
            case Mark::kSector: {
                const Ellipse e(mark.box);
                QPolygonF area = sampledArc(e, mark.fromDegrees, mark.toDegrees, e.fillRadiusX - 0.25,
                                            e.fillRadiusY - 0.25);
                if (!wholeTurn(mark)) area.prepend(e.centre);
                QPainterPath path;
                path.addPolygon(area);
                path.closeSubpath();
                ink.push_back(path);
                break;
            }
            case Mark::kPixels: {
                // Squares close a region where they touch by an edge or a corner, as the stamp's fill of the
                // white around a symbol sees it: strokes between the centres of touching pixels.
                const std::vector<QPoint> inked = inkedPixels(mark);
                for (const QPoint& pixel : inked) {
                    addStroke(QPolygonF({centreOf(pixel), centreOf(pixel)}));
                    for (const QPoint& step : {QPoint(1, 0), QPoint(0, 1), QPoint(1, 1), QPoint(-1, 1)}) {
                        for (const QPoint& other : inked) {
                            if (other == pixel + step)
                                addStroke(QPolygonF({centreOf(pixel), centreOf(other)}));
                        }
                    }
                }
                break;
            }
        }
    }
    return ink;
}

// The white a symbol's marks enclose, found as the stamp finds it, by filling the white around the marks from
// the picture's edges, but on the thin ink drawn kSubpixels times finer. The white under the marks is what
// that fill does not reach, grown by one subpixel: from inside a hole out to the strokes' centre lines, under
// the drawn strokes and never past them. Empty when the marks enclose nothing.
constexpr int kSubpixels = 4;

std::string enclosedWhite(const Drawing& marks, int width, int height) {
    const int w = width * kSubpixels;
    const int h = height * kSubpixels;
    QImage fine(w, h, QImage::Format_Grayscale8);
    fine.fill(255);
    {
        QPainter painter(&fine);
        painter.scale(kSubpixels, kSubpixels);
        for (const QPainterPath& piece : thinInk(marks)) painter.fillPath(piece, Qt::black);
    }
    enum Cell : unsigned char { kInk, kWhite, kOutside, kUnder };
    std::vector<Cell> cells(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    const auto at = [&](int x, int y) -> Cell& {
        return cells[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) at(x, y) = fine.constScanLine(y)[x] > 127 ? kWhite : kInk;
    }
    std::vector<QPoint> pending;
    const auto reach = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h || at(x, y) != kWhite) return;
        at(x, y) = kOutside;
        pending.emplace_back(x, y);
    };
    for (int x = 0; x < w; ++x) {
        reach(x, 0);
        reach(x, h - 1);
    }
    for (int y = 0; y < h; ++y) {
        reach(0, y);
        reach(w - 1, y);
    }
    while (!pending.empty()) {
        const QPoint p = pending.back();
        pending.pop_back();
        reach(p.x() - 1, p.y());
        reach(p.x() + 1, p.y());
        reach(p.x(), p.y() - 1);
        reach(p.x(), p.y() + 1);
    }
    bool enclosesAny = false;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (at(x, y) != kWhite) continue;
            enclosesAny = true;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (nx >= 0 && ny >= 0 && nx < w && ny < h && at(nx, ny) == kInk) at(nx, ny) = kUnder;
                }
            }
        }
    }
    if (!enclosesAny) return {};
    const auto under = [&](int x, int y) { return at(x, y) == kWhite || at(x, y) == kUnder; };
    // Runs of a row, each carried down while the rows below have the same run.
    std::string d;
    std::vector<bool> done(cells.size(), false);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w;) {
            if (!under(x, y) || done[static_cast<std::size_t>(y * w + x)]) {
                ++x;
                continue;
            }
            int end = x;
            while (end < w && under(end, y)) ++end;
            const auto sameRun = [&](int row) {
                if (row >= h) return false;
                if ((x > 0 && under(x - 1, row)) || (end < w && under(end, row))) return false;
                for (int i = x; i < end; ++i) {
                    if (!under(i, row)) return false;
                }
                return true;
            };
            int bottom = y + 1;
            while (sameRun(bottom)) {
                for (int i = x; i < end; ++i) done[static_cast<std::size_t>(bottom * w + i)] = true;
                ++bottom;
            }
            constexpr double kUnit = 1.0 / kSubpixels;
            if (!d.empty()) d += ' ';
            d += "M" + point(QPointF(x * kUnit, y * kUnit)) + " h" + number((end - x) * kUnit) + " v" +
                 number((bottom - y) * kUnit) + " h" + number(-(end - x) * kUnit) + " Z";
            x = end;
        }
    }
    return "<path d=\"" + d + "\" fill=\"#FFFFFF\"/>\n";
}

}  // namespace

QByteArray VectorSymbol(const Drawing& drawing, int width, int height) {
    const Drawing marks = expanded(drawing);
    const std::string w = std::to_string(width);
    const std::string h = std::to_string(height);
    const std::string document = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" +
                                 h + "\" viewBox=\"0 0 " + w + ' ' + h + "\">\n" +
                                 enclosedWhite(marks, width, height) + marksElements(marks) + "</svg>\n";
    return QByteArray::fromStdString(document);
}
