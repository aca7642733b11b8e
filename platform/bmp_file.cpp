#include "platform/bmp_file.h"

namespace {

void putLittleEndian(QByteArray& bytes, int offset, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

QByteArray EncodeBmp(const QImage& image) {
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    const int width = pixels.width();
    const int height = pixels.height();
    const int rowBytes = (width * 3 + 3) & ~3;  // rows are padded to whole 32-bit words
    constexpr int kHeaderBytes = 14 + 40;
    const int fileBytes = kHeaderBytes + rowBytes * height;

    QByteArray bytes(fileBytes, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    putLittleEndian(bytes, 2, static_cast<std::uint32_t>(fileBytes), 4);
    putLittleEndian(bytes, 10, kHeaderBytes, 4);
    putLittleEndian(bytes, 14, 40, 4);  // BITMAPINFOHEADER
    putLittleEndian(bytes, 18, static_cast<std::uint32_t>(width), 4);
    putLittleEndian(bytes, 22, static_cast<std::uint32_t>(height), 4);  // positive: bottom-up rows
    putLittleEndian(bytes, 26, 1, 2);
    putLittleEndian(bytes, 28, 24, 2);
    putLittleEndian(bytes, 34, static_cast<std::uint32_t>(rowBytes * height), 4);
    putLittleEndian(bytes, 38, 3780, 4);  // 96 dpi in pixels per metre
    putLittleEndian(bytes, 42, 3780, 4);

    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        char* out = bytes.data() + kHeaderBytes + (height - 1 - y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            *out++ = static_cast<char>(qBlue(row[x]));
            *out++ = static_cast<char>(qGreen(row[x]));
            *out++ = static_cast<char>(qRed(row[x]));
        }
    }
    return bytes;
}
