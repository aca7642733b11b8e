#include "platform/stamp_image.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap.h"

namespace {

// A symbol's SVG is a few kilobytes; a bigger file is no symbol of ours and is not parsed.
constexpr qint64 kLargestOutlineBytes = 256 * 1024;

}  // namespace

StampImage::StampImage(const TBitmap& bitmap) {
    if (bitmap.Empty()) return;
    QImage image = bitmap.Image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width();
    const int height = image.height();
    const QRgb white = qRgb(255, 255, 255);

    // A flood fill from every edge pixel, with an explicit stack: a symbol is small, but recursion depth must
    // not depend on a file's contents.
    std::vector<bool> seen(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), false);
    std::vector<QPoint> pending;
    const auto visit = [&](int x, int y) {
        const std::size_t index =
            static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
        if (seen[index]) return;
        seen[index] = true;
        if (image.pixel(x, y) == white) pending.emplace_back(x, y);
    };
    for (int x = 0; x < width; ++x) {
        visit(x, 0);
        visit(x, height - 1);
    }
    for (int y = 0; y < height; ++y) {
        visit(0, y);
        visit(width - 1, y);
    }
    while (!pending.empty()) {
        const QPoint point = pending.back();
        pending.pop_back();
        image.setPixel(point, qRgba(0, 0, 0, 0));
        if (point.x() > 0) visit(point.x() - 1, point.y());
        if (point.x() + 1 < width) visit(point.x() + 1, point.y());
        if (point.y() > 0) visit(point.x(), point.y() - 1);
        if (point.y() + 1 < height) visit(point.x(), point.y() + 1);
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (qAlpha(image.pixel(x, y)) != 0) m_ink = m_ink.united(QRect(x, y, 1, 1));
        }
    }
    m_image = image;
}

struct StampImage::Outline {
    std::string path;
    bool read = false;
    std::unique_ptr<QSvgRenderer> renderer;  // null until read, and when the file is no fit vector form
};

void StampImage::SetOutlineFile(const std::string& svgPath) {
    m_outline.reset();
    if (Empty()) return;
    m_outline = std::make_shared<Outline>();
    m_outline->path = svgPath;
}

bool StampImage::HasOutline() const {
    if (m_outline == nullptr) return false;
    Outline& outline = *m_outline;
    if (!outline.read) {
        outline.read = true;
        QFile file(QString::fromStdString(outline.path));
        if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestOutlineBytes) return false;
        auto renderer = std::make_unique<QSvgRenderer>();
        // The vector form stands in for the image only where it covers the same pixels: same size, no
        // scaling.
        if (!renderer->load(file.read(kLargestOutlineBytes)) || renderer->defaultSize() != m_image.size() ||
            renderer->viewBoxF() != QRectF(0, 0, Width(), Height()))
            return false;
        outline.renderer = std::move(renderer);
    }
    return outline.renderer != nullptr;
}

void StampImage::DrawOutline(QPainter& painter, QPointF topLeft) const {
    if (!HasOutline()) return;
    m_outline->renderer->render(&painter, QRectF(topLeft, QSizeF(Width(), Height())));
}
