#include "platform/image_file.h"

#include <QBuffer>
#include <QList>
#include <QSaveFile>
#include <QString>
#include <cerrno>
#include <cstring>
#include <unordered_set>

namespace {

// 96 dots per inch, which the bitmaps (symbol files and plots) have always carried.
constexpr int kDotsPerMetre = 3780;
constexpr qsizetype kMostPaletteColours = 256;

// The image's colours in the order they first appear, or nothing when there are more than a palette holds.
// The order keeps the PNG bytes stable from one run to the next.
std::optional<QList<QRgb>> exactPalette(const QImage& pixels) {
    QList<QRgb> palette;
    std::unordered_set<QRgb> seen;
    QRgb previous = 0;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            if (!palette.isEmpty() && row[x] == previous) continue;  // runs of one colour are the rule
            previous = row[x];
            if (!seen.insert(previous).second) continue;
            if (palette.size() == kMostPaletteColours) return std::nullopt;
            palette.push_back(previous);
        }
    }
    return palette;
}

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

}  // namespace

QByteArray EncodeImage(const QImage& image, ImageFileFormat format) {
    if (format == ImageFileFormat::PngTrueColour) return encoded(image, "PNG");
    QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    if (format == ImageFileFormat::Bmp) {
        pixels.setDotsPerMeterX(kDotsPerMetre);
        pixels.setDotsPerMeterY(kDotsPerMetre);
        return encoded(pixels, "BMP");
    }
    if (const std::optional<QList<QRgb>> palette = exactPalette(pixels)) {
        // Every pixel's colour is in the table, so the nearest entry is the exact one: no dithering happens.
        return encoded(pixels.convertToFormat(QImage::Format_Indexed8, *palette, Qt::ThresholdDither), "PNG");
    }
    return encoded(pixels, "PNG");
}

std::optional<std::string> WriteFileAtomically(const std::string& path, const QByteArray& bytes) {
    // QSaveFile often reports a failed write as "Unknown error"; the system's own reason, left in errno by
    // the write that failed, says more (a full disk, a file too large).
    const auto reason = [](const QSaveFile& file) {
        return errno != 0 ? std::string(std::strerror(errno)) : file.errorString().toStdString();
    };
    errno = 0;
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) return reason(file);
    if (file.write(bytes) != bytes.size()) {
        std::string failure = reason(file);
        file.cancelWriting();
        return failure;
    }
    if (!file.commit()) return reason(file);
    return std::nullopt;
}

std::optional<std::string> WriteImageFile(const std::string& path, const QImage& image,
                                          ImageFileFormat format) {
    return WriteFileAtomically(path, EncodeImage(image, format));
}
