// Arbitrary bytes as a BMP file: the reader must either give an image of the announced size or raise one
// of its own errors, never read outside the bytes or allocate beyond its size limit.
#include <cstddef>
#include <cstdint>

#include "platform/bmp_file.h"
#include "platform/exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const QImage image = DecodeBmp(data, size);
        if (size == 0 ? !image.isNull() : image.format() != QImage::Format_RGB32) __builtin_trap();
        if (image.width() > kMaxBmpSide || image.height() > kMaxBmpSide) __builtin_trap();
        // Every pixel must be opaque.
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(row[x]) != 255) __builtin_trap();
            }
        }
    } catch (const EInvalidGraphic&) {
    } catch (const EReadError&) {
    }
    return 0;
}
