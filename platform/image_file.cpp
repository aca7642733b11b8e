#include "platform/image_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QList>
#include <QString>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unordered_set>

namespace {

namespace fs = std::filesystem;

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
    // Not QSaveFile: it forces every file to the disk before renaming it, which makes a batch of plots
    // wait on the disk for each one (twenty times slower). A crash of the system may lose a file just
    // written; a failed write never leaves a partial one.
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return std::string(std::strerror(errno));

    const auto fail = [&](int error) -> std::optional<std::string> {
        ::close(fd);
        ::unlink(temporary.c_str());
        return std::string(std::strerror(error));
    };
    // The file gets the mode a new file would get, or that of the file it replaces.
    struct stat existing {};
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const mode_t mode = ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : (0666 & ~mask);
    if (::fchmod(fd, mode) != 0) return fail(errno);

    const char* data = bytes.constData();
    std::size_t left = static_cast<std::size_t>(bytes.size());
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return std::string(std::strerror(error));
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return std::string(std::strerror(error));
    }
    return std::nullopt;
}

std::optional<std::string> WriteImageFile(const std::string& path, const QImage& image,
                                          ImageFileFormat format) {
    return WriteFileAtomically(path, EncodeImage(image, format));
}
