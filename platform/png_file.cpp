#include "platform/png_file.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>

namespace {

// What libpng's callbacks write to; plain data, since libpng leaves its functions by longjmp.
struct Output {
    std::string* bytes;
    bool outOfMemory;
    char reason[200];
};

void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* output = static_cast<Output*>(png_get_io_ptr(png));
    bool failed = false;
    try {
        output->bytes->append(reinterpret_cast<const char*>(data), length);
    } catch (const std::bad_alloc&) {
        failed = true;
    }
    // Outside the handler: png_error leaves by longjmp, which must not cross a live exception.
    if (failed) {
        output->outOfMemory = true;
        png_error(png, "out of memory");
    }
}

void noFlush(png_structp) {}

void keepReason(png_structp png, png_const_charp message) {
    auto* output = static_cast<Output*>(png_get_error_ptr(png));
    std::strncpy(output->reason, message, sizeof output->reason - 1);
    output->reason[sizeof output->reason - 1] = '\0';
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// The encoding proper, apart so that nothing with a destructor lives across setjmp. An RGB32 scan line holds
// each pixel as one 32-bit 0xffRRGGBB: in memory B, G, R, 0xff on a little-endian machine.
bool encode(png_structp png, png_infop info, const QImage& rgb32) {
    if (setjmp(png_jmpbuf(png))) return false;
    const auto width = static_cast<png_uint_32>(rgb32.width());
    const auto height = static_cast<png_uint_32>(rgb32.height());
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // A map is mostly runs of one colour, which zlib's fastest level already packs well; the filters, each
    // row tried five ways, cost more time than they save bytes.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    // The resolution Qt's encoder wrote, so that a picture prints at the size it did.
    if (rgb32.dotsPerMeterX() > 0 && rgb32.dotsPerMeterY() > 0) {
        png_set_pHYs(png, info, static_cast<png_uint_32>(rgb32.dotsPerMeterX()),
                     static_cast<png_uint_32>(rgb32.dotsPerMeterY()), PNG_RESOLUTION_METER);
    }
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        png_set_bgr(png);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    } else {
        png_set_filler(png, 0, PNG_FILLER_BEFORE);
    }
    for (png_uint_32 y = 0; y < height; ++y) {
        png_write_row(png, rgb32.constScanLine(static_cast<int>(y)));
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

std::optional<std::string> EncodeFastPng(const QImage& image, std::string& bytes) {
    bytes.clear();
    if (image.isNull()) return std::string("the picture is empty");
    const QImage rgb32 =
        image.format() == QImage::Format_RGB32 ? image : image.convertToFormat(QImage::Format_RGB32);
    Output output{&bytes, false, {}};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, keepReason, ignoreWarning);
    if (png == nullptr) return std::string("out of memory");
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return std::string("out of memory");
    }
    png_set_write_fn(png, &output, appendBytes, noFlush);
    const bool written = encode(png, info, rgb32);
    png_destroy_write_struct(&png, &info);
    if (written) return std::nullopt;
    bytes.clear();
    return std::string(output.outOfMemory ? "out of memory" : output.reason);
}
