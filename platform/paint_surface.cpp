#include "platform/paint_surface.h"

#include <QBuffer>
#include <QByteArray>
#include <QFontMetrics>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <QTransform>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/png_file.h"
#include "platform/stamp_image.h"
#include "platform/xml_text.h"

namespace {

constexpr int kMostPixelsPerSide = 16384;

QColor qColorOf(TColor color) { return QColor(RedOf(color), GreenOf(color), BlueOf(color)); }

QPen qPenOf(const LinePen& pen) {
    QPen qpen(qColorOf(pen.color));
    qpen.setWidthF(pen.width);
    qpen.setCapStyle(Qt::FlatCap);
    qpen.setJoinStyle(Qt::RoundJoin);
    if (pen.dashed) qpen.setDashPattern({4.0, 3.0});
    return qpen;
}

// XML 1.0 cannot hold C0 controls other than tab, line feed and carriage return, and a text drawn on a map
// has no use for any of them.
QString drawableText(const QString& text) {
    QString result = text;
    for (QChar& c : result) {
        if (c.unicode() < 0x20) c = QChar(QChar::ReplacementCharacter);
    }
    return result;
}

// The title and attributes as the drawn text would be: every control character a U+FFFD.
std::string xmlText(const QString& text) { return XmlEscaped(drawableText(text)); }

bool isAttributeName(const std::string& name) {
    if (name.empty()) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
}

// As printf's "%.10g" writes it, but never with the decimal comma of a user's locale: an SVG number has a
// point.
std::string number(double v) {
    char text[32];
    return {text, std::to_chars(text, text + sizeof text, v, std::chars_format::general, 10).ptr};
}

// A viewer without the font named falls back to a face of like widths, not to its serif default.
constexpr char kFontFallbacks[] = ", 'DejaVu Sans', Verdana, sans-serif";

// Each font-family the generator wrote with the fallbacks after it.
std::string withFontFallbacks(std::string elements) {
    constexpr std::string_view kAttribute = "font-family=\"";
    for (std::size_t at = elements.find(kAttribute); at != std::string::npos;
         at = elements.find(kAttribute, at)) {
        const std::size_t end = elements.find('"', at + kAttribute.size());
        if (end == std::string::npos) break;
        elements.insert(end, kFontFallbacks);
        at = end + sizeof kFontFallbacks;
    }
    return elements;
}

// One run of drawing between group boundaries, written by its own generator. QSvgGenerator cannot write
// attributes of ours, so each run's elements are cut out of its document and spliced into ours.
class SvgRun {
  public:
    SvgRun(int width, int height) {
        m_buffer.open(QIODevice::WriteOnly);
        m_generator.setOutputDevice(&m_buffer);
        m_generator.setSize(QSize(width, height));
        m_generator.setViewBox(QRect(0, 0, width, height));
        m_painter.begin(&m_generator);
    }
    QPainter& Painter() { return m_painter; }

    // The elements the generator wrote, without its document frame.
    std::string End() {
        m_painter.end();
        const QByteArray& document = m_buffer.data();
        const qsizetype defsEnd = document.indexOf("</defs>");
        const qsizetype svgEnd = document.lastIndexOf("</svg>");
        if (defsEnd < 0 || svgEnd < defsEnd) return {};
        const qsizetype from = defsEnd + static_cast<qsizetype>(sizeof("</defs>") - 1);
        return withFontFallbacks(document.mid(from, svgEnd - from).toStdString());
    }

  private:
    QBuffer m_buffer;
    QSvgGenerator m_generator;
    QPainter m_painter;
};

}  // namespace

struct PaintSurface::Device {
    SurfaceFormat format;
    int width;
    int height;
    QString title;
    bool finished = false;
    bool inGroup = false;
    QPointF origin;
    double scale = 1.0;
    // The painter's transform before any scale was set (the caller's, for a painter of its own).
    std::optional<QTransform> baseTransform;
    bool svgScaleOpen = false;  // an SVG group that scales what follows is open

    QImage raster;
    QBuffer pdfBuffer;
    std::unique_ptr<QPdfWriter> pdf;
    QPainter painter;              // raster and PDF
    QPainter* external = nullptr;  // the caller's, instead of our own

    QPainter& rasterPainter() { return external != nullptr ? *external : painter; }

    std::string svgBody;
    std::unique_ptr<SvgRun> svgRun;
    // Each symbol's vector form is drawn once, into the SVG's defs, and placed by reference wherever it is
    // stamped: a chart stamps the same few symbols hundreds of times.
    std::string svgDefs;
    std::vector<StampImage> svgSymbols;  // in the order of their ids

    QPainter* active() {
        if (finished) return nullptr;
        if (format == SurfaceFormat::Svg) {
            // A run starts with its first operation, so a group boundary costs no generator of its own.
            if (svgRun == nullptr) svgRun = std::make_unique<SvgRun>(width, height);
            return &svgRun->Painter();
        }
        return &rasterPainter();
    }

    void closeSvgRun() {
        if (svgRun == nullptr) return;
        svgBody += svgRun->End();
        svgRun.reset();
    }

    // The id of the stamp's vector form in the defs, drawing it there at its first use. Drawn by Qt's SVG
    // generator like everything else, so the picture holds only what Qt drew, never the file's own text.
    std::string svgSymbolId(const StampImage& stamp) {
        std::size_t index = 0;
        while (index < svgSymbols.size() && !svgSymbols[index].SharesOutlineWith(stamp)) ++index;
        const std::string id = "vantrel-symbol-" + std::to_string(index + 1);
        if (index == svgSymbols.size()) {
            svgSymbols.push_back(stamp);
            SvgRun run(stamp.Width(), stamp.Height());
            run.Painter().setRenderHint(QPainter::Antialiasing, true);
            stamp.DrawOutline(run.Painter(), QPointF(0, 0));
            svgDefs += "<g id=\"" + id + "\">\n" + run.End() + "</g>\n";
        }
        return id;
    }
};

PaintSurface::PaintSurface(SurfaceFormat format, int width, int height, const QString& title)
    : m_device(std::make_unique<Device>()) {
    Device& d = *m_device;
    d.format = format;
    d.width = std::clamp(width, 1, kMostPixelsPerSide);
    d.height = std::clamp(height, 1, kMostPixelsPerSide);
    d.title = title;
    switch (format) {
        case SurfaceFormat::Png:
            d.raster = QImage(d.width, d.height, QImage::Format_RGB32);
            d.raster.fill(Qt::white);
            d.painter.begin(&d.raster);
            break;
        case SurfaceFormat::Pdf:
            d.pdfBuffer.open(QIODevice::WriteOnly);
            d.pdf = std::make_unique<QPdfWriter>(&d.pdfBuffer);
            d.pdf->setTitle(title);
            d.pdf->setCreator(QStringLiteral("Vantrel"));
            // One pixel is one point, so the page is the picture at its own size.
            d.pdf->setResolution(72);
            d.pdf->setPageSize(QPageSize(QSizeF(d.width, d.height), QPageSize::Point));
            d.pdf->setPageMargins(QMarginsF(0, 0, 0, 0));
            d.painter.begin(d.pdf.get());
            d.painter.fillRect(QRectF(0, 0, d.width, d.height), Qt::white);
            break;
        case SurfaceFormat::Svg:
            d.active()->fillRect(QRectF(0, 0, d.width, d.height), Qt::white);
            break;
    }
}

PaintSurface::PaintSurface(QPainter& painter, int width, int height) : m_device(std::make_unique<Device>()) {
    Device& d = *m_device;
    d.format = SurfaceFormat::Png;
    d.width = std::clamp(width, 1, kMostPixelsPerSide);
    d.height = std::clamp(height, 1, kMostPixelsPerSide);
    d.external = &painter;
}

PaintSurface::~PaintSurface() {
    if (m_device->painter.isActive()) m_device->painter.end();
}

int PaintSurface::Width() const { return m_device->width; }
int PaintSurface::Height() const { return m_device->height; }

void PaintSurface::FillRect(const QRectF& rect, TColor color) {
    if (QPainter* p = m_device->active()) p->fillRect(rect, qColorOf(color));
}

void PaintSurface::StrokeRect(const QRectF& rect, const LinePen& pen) {
    QPainter* p = m_device->active();
    if (p == nullptr) return;
    p->setRenderHint(QPainter::Antialiasing, pen.smooth);
    p->setPen(qPenOf(pen));
    p->setBrush(Qt::NoBrush);
    p->drawRect(rect);
}

void PaintSurface::FillRings(const std::vector<QPolygonF>& rings, TColor color) {
    QPainter* p = m_device->active();
    if (p == nullptr || rings.empty()) return;
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const QPolygonF& ring : rings) {
        if (ring.size() >= 3) path.addPolygon(ring);
    }
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setPen(Qt::NoPen);
    p->setBrush(qColorOf(color));
    p->drawPath(path);
}

void PaintSurface::Polyline(const QPolygonF& points, const LinePen& pen) {
    QPainter* p = m_device->active();
    if (p == nullptr || points.size() < 2) return;
    p->setRenderHint(QPainter::Antialiasing, pen.smooth);
    p->setPen(qPenOf(pen));
    p->setBrush(Qt::NoBrush);
    p->drawPolyline(points);
}

void PaintSurface::Line(QPointF from, QPointF to, const LinePen& pen) {
    QPainter* p = m_device->active();
    if (p == nullptr) return;
    // A raster draws an unsmoothed 1-pixel line through the pixels whose top-left corners are its points; a
    // vector viewer strokes the exact line, and so does a raster drawn larger (smoothed, or its steps show),
    // so the line is moved onto those pixels' centres.
    if (!pen.smooth && (m_device->format != SurfaceFormat::Png || scaledRaster())) {
        from += QPointF(0.5, 0.5);
        to += QPointF(0.5, 0.5);
    }
    p->setRenderHint(QPainter::Antialiasing, pen.smooth || scaledRaster());
    QPen qpen = qPenOf(pen);
    qpen.setCapStyle(Qt::SquareCap);
    p->setPen(qpen);
    p->drawLine(from, to);
}

void PaintSurface::Circle(QPointF centre, double radius, const LinePen& pen) {
    QPainter* p = m_device->active();
    if (p == nullptr) return;
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setPen(qPenOf(pen));
    p->setBrush(Qt::NoBrush);
    p->drawEllipse(centre, radius, radius);
}

void PaintSurface::Disc(QPointF centre, double radius, TColor color) {
    QPainter* p = m_device->active();
    if (p == nullptr) return;
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setPen(Qt::NoPen);
    p->setBrush(qColorOf(color));
    p->drawEllipse(centre, radius, radius);
}

void PaintSurface::Text(QPointF topLeft, const QString& text, const QFont& font, TColor color) {
    QPainter* p = m_device->active();
    if (p == nullptr || text.isEmpty()) return;
    if (scaledRaster()) {
        // Hard-edged glyphs are exact only at their own size; drawn larger they show their steps.
        QFont smooth = font;
        smooth.setStyleStrategy(QFont::PreferAntialias);
        p->setFont(smooth);
    } else {
        p->setFont(font);
    }
    p->setPen(qColorOf(color));
    p->drawText(QPointF(topLeft.x(), topLeft.y() + QFontMetrics(font).ascent()), drawableText(text));
}

void PaintSurface::Stamp(QPointF topLeft, const StampImage& image) {
    QPainter* p = m_device->active();
    if (p == nullptr || image.Empty()) return;
    // A bitmap in a vector picture is a blur of 72 ppi when printed or zoomed; its vector form, where the
    // symbol has one, is sharp at any scale. The raster keeps the bitmap, exact at its own size, unless drawn
    // scaled.
    if (m_device->format == SurfaceFormat::Svg && image.HasOutline()) {
        Device& d = *m_device;
        d.closeSvgRun();
        d.svgBody += "<use xlink:href=\"#" + d.svgSymbolId(image) + "\" x=\"" + number(topLeft.x()) +
                     "\" y=\"" + number(topLeft.y()) + "\"/>\n";
        return;
    }
    if ((m_device->format == SurfaceFormat::Pdf || scaledRaster()) && image.HasOutline()) {
        p->save();
        p->setRenderHint(QPainter::Antialiasing, true);
        image.DrawOutline(*p, topLeft);
        p->restore();
        return;
    }
    p->drawImage(topLeft, image.Image());
}

void PaintSurface::BeginGroup(QPointF origin, const std::vector<GroupAttribute>& attributes) {
    Device& d = *m_device;
    if (d.finished) return;
    if (d.inGroup) EndGroup();
    d.inGroup = true;
    d.origin = origin;
    if (d.format != SurfaceFormat::Svg) {
        d.rasterPainter().save();
        d.rasterPainter().translate(origin);
        return;
    }
    d.closeSvgRun();
    d.svgBody += "<g";
    for (const GroupAttribute& attribute : attributes) {
        if (!isAttributeName(attribute.name)) continue;
        d.svgBody += ' ' + attribute.name + "=\"" + xmlText(QString::fromStdString(attribute.value)) + '"';
    }
    d.svgBody += " transform=\"translate(" + number(origin.x()) + ',' + number(origin.y()) + ")\">\n";
}

void PaintSurface::EndGroup() {
    Device& d = *m_device;
    if (d.finished || !d.inGroup) return;
    d.inGroup = false;
    if (d.format != SurfaceFormat::Svg) {
        d.rasterPainter().restore();
        return;
    }
    d.closeSvgRun();
    d.svgBody += "</g>\n";
}

bool PaintSurface::scaledRaster() const {
    return m_device->format == SurfaceFormat::Png && m_device->scale != 1;
}

void PaintSurface::SetScale(double scale) {
    Device& d = *m_device;
    constexpr double kLeastScale = 0.25;
    constexpr double kMostScale = 16;
    scale = std::isfinite(scale) ? std::clamp(scale, kLeastScale, kMostScale) : 1.0;
    if (d.finished || d.inGroup || scale == d.scale) return;
    d.scale = scale;
    if (d.format != SurfaceFormat::Svg) {
        QPainter& painter = d.rasterPainter();
        if (!d.baseTransform) d.baseTransform = painter.worldTransform();
        painter.setWorldTransform(QTransform::fromScale(scale, scale) * *d.baseTransform);
        return;
    }
    d.closeSvgRun();
    if (d.svgScaleOpen) d.svgBody += "</g>\n";
    d.svgScaleOpen = scale != 1;
    if (d.svgScaleOpen) d.svgBody += "<g transform=\"scale(" + number(scale) + ")\">\n";
}

bool PaintSurface::NewPage() {
    Device& d = *m_device;
    if (d.format != SurfaceFormat::Pdf || d.finished) return false;
    if (d.inGroup) EndGroup();
    if (!d.pdf->newPage()) return false;
    // The page is filled whole, whatever scale the last one was drawn at.
    d.painter.save();
    d.painter.resetTransform();
    d.painter.fillRect(QRectF(0, 0, d.width, d.height), Qt::white);
    d.painter.restore();
    return true;
}

EncodedFile PaintSurface::Finish() {
    Device& d = *m_device;
    if (d.finished) return {{}, "the picture was already finished"};
    if (d.inGroup) EndGroup();
    d.finished = true;
    EncodedFile file;
    if (d.external != nullptr) return {{}, "a picture drawn on a painter has no file of its own"};
    switch (d.format) {
        case SurfaceFormat::Png: {
            d.painter.end();
            if (const std::optional<std::string> reason = EncodeFastPng(d.raster, file.bytes))
                file.error = "the PNG could not be encoded: " + *reason;
            break;
        }
        case SurfaceFormat::Pdf:
            if (!d.painter.end()) {
                file.error = "the PDF could not be written";
            } else {
                file.bytes = d.pdfBuffer.data().toStdString();
            }
            break;
        case SurfaceFormat::Svg: {
            d.closeSvgRun();
            if (d.svgScaleOpen) d.svgBody += "</g>\n";
            const std::string width = std::to_string(d.width);
            const std::string height = std::to_string(d.height);
            file.bytes =
                "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
                " width=\"" +
                width + "\" height=\"" + height + "\" viewBox=\"0 0 " + width + ' ' + height +
                "\">\n<title>" + xmlText(d.title) + "</title>\n" +
                (d.svgDefs.empty() ? std::string() : "<defs>\n" + d.svgDefs + "</defs>\n") + d.svgBody +
                "</svg>\n";
            d.svgBody.clear();
            break;
        }
    }
    return file;
}
