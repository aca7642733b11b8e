#include "platform/bmp_file.h"

#include <array>
#include <bit>
#include <cstring>

#include "platform/exceptions.h"

namespace {

constexpr std::size_t kFileHeaderBytes = 14;

// Compression values of the info header.
constexpr std::uint32_t kCompressionNone = 0;    // BI_RGB
constexpr std::uint32_t kCompressionMasks = 3;   // BI_BITFIELDS
constexpr std::uint32_t kCompressionMasksA = 6;  // BI_ALPHABITFIELDS: masks with alpha, alpha ignored

[[noreturn]] void throwInvalid() { throw EInvalidGraphic("Bitmap image is not valid"); }
[[noreturn]] void throwShort() { throw EReadError("Stream read error"); }

std::uint32_t readU16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0] | (p[1] << 8)); }
std::uint32_t readU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

/// One colour channel of a BITFIELDS pixel, scaled to 0..255.
class Channel {
  public:
    explicit Channel(std::uint32_t mask) : m_mask(mask) {
        if (mask == 0) return;
        m_shift = std::countr_zero(mask);
        const auto bits =
            static_cast<int>(std::bit_width(mask >> m_shift));  // gaps in a mask are read as part of its span
        m_max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
    }
    std::uint32_t Of(std::uint32_t pixel) const {
        if (m_mask == 0) return 0;
        const std::uint64_t value = (pixel & m_mask) >> m_shift;
        return static_cast<std::uint32_t>((value * 255 + m_max / 2) / m_max);
    }

  private:
    std::uint32_t m_mask = 0;
    int m_shift = 0;
    std::uint32_t m_max = 1;
};

struct BmpLayout {
    int width = 0;
    int height = 0;  // rows as stored, always positive
    bool topDown = false;
    int bitCount = 0;
    bool masked = false;
    std::uint32_t masks[3] = {0, 0, 0};  // red, green, blue
    std::size_t paletteOffset = 0;
    std::size_t paletteEntries = 0;
    std::size_t paletteEntryBytes = 4;
    std::size_t pixelOffset = 0;
    std::size_t rowBytes = 0;
};

/// Reads and checks the headers; every size the pixels need is within the data when this returns.
BmpLayout readLayout(const std::uint8_t* data, std::size_t size) {
    // A file that does not begin with the signature is not a bitmap, however short it is.
    if (data[0] != 'B' || (size >= 2 && data[1] != 'M')) throwInvalid();
    if (size < kFileHeaderBytes + 4) throwShort();
    const std::uint32_t pixelOffsetField = readU32(data + 10);
    const std::uint32_t infoBytes = readU32(data + 14);
    const bool core = infoBytes == 12;
    if (!core && infoBytes != 40 && infoBytes != 52 && infoBytes != 56 && infoBytes != 108 &&
        infoBytes != 124) {
        throwInvalid();
    }
    if (size < kFileHeaderBytes + infoBytes) throwShort();
    const std::uint8_t* info = data + kFileHeaderBytes;

    BmpLayout layout;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t planes = 0;
    std::uint32_t compression = kCompressionNone;
    std::uint32_t colorsUsed = 0;
    if (core) {
        width = readU16(info + 4);
        height = readU16(info + 6);
        planes = readU16(info + 8);
        layout.bitCount = static_cast<int>(readU16(info + 10));
        layout.paletteEntryBytes = 3;
    } else {
        width = static_cast<std::int32_t>(readU32(info + 4));
        height = static_cast<std::int32_t>(readU32(info + 8));
        planes = readU16(info + 12);
        layout.bitCount = static_cast<int>(readU16(info + 14));
        compression = readU32(info + 16);
        colorsUsed = readU32(info + 32);
    }
    if (planes != 1 || width <= 0 || height == 0) throwInvalid();
    layout.topDown = height < 0;
    if (height < 0) height = -height;
    if (width > kMaxBmpSide || height > kMaxBmpSide) throwInvalid();
    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(height);

    const int bits = layout.bitCount;
    if (compression == kCompressionMasks || compression == kCompressionMasksA) {
        if (core || (bits != 16 && bits != 32)) throwInvalid();
        layout.masked = true;
    } else if (compression != kCompressionNone) {
        throwInvalid();  // run-length, JPEG and PNG data are not read
    } else if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        throwInvalid();
    }
    if (core && bits != 1 && bits != 4 && bits != 8 && bits != 24) throwInvalid();

    std::size_t afterHeaders = kFileHeaderBytes + infoBytes;
    if (layout.masked) {
        // A 40-byte header keeps its masks after itself; the longer ones hold them inside.
        if (infoBytes == 40) {
            afterHeaders += compression == kCompressionMasksA ? 16 : 12;
            if (size < afterHeaders) throwShort();
        }
        for (int c = 0; c < 3; ++c) layout.masks[c] = readU32(info + 40 + 4 * c);
    } else if (bits == 16) {
        layout.masked = true;  // uncompressed 16 bits: 5 bits per channel
        layout.masks[0] = 0x7C00;
        layout.masks[1] = 0x03E0;
        layout.masks[2] = 0x001F;
    }

    if (bits <= 8) {
        const std::size_t fullPalette = std::size_t{1} << bits;
        if (colorsUsed > fullPalette) throwInvalid();
        layout.paletteEntries = colorsUsed == 0 ? fullPalette : colorsUsed;
    }
    layout.paletteOffset = afterHeaders;
    const std::size_t paletteEnd = afterHeaders + layout.paletteEntries * layout.paletteEntryBytes;
    if (size < paletteEnd) throwShort();

    // Zero means "right after the palette"; an offset into the headers or the palette is not a bitmap's.
    layout.pixelOffset = pixelOffsetField == 0 ? paletteEnd : pixelOffsetField;
    if (layout.pixelOffset < paletteEnd) throwInvalid();

    // At most 8192 * 32 bits per row and 8192 rows: far inside 64 bits.
    const std::uint64_t rowBits = static_cast<std::uint64_t>(layout.width) * static_cast<std::uint64_t>(bits);
    layout.rowBytes = static_cast<std::size_t>((rowBits + 31) / 32 * 4);
    const std::uint64_t pixelBytes =
        static_cast<std::uint64_t>(layout.rowBytes) * static_cast<std::uint64_t>(layout.height);
    if (layout.pixelOffset > size || size - layout.pixelOffset < pixelBytes) throwShort();
    return layout;
}

void decodeRows(const BmpLayout& layout, const std::uint8_t* data, QImage& image) {
    // Indices past a short palette read as black rather than past its end.
    std::array<QRgb, 256> palette;
    palette.fill(qRgb(0, 0, 0));
    for (std::size_t i = 0; i < layout.paletteEntries; ++i) {
        const std::uint8_t* entry = data + layout.paletteOffset + i * layout.paletteEntryBytes;
        palette[i] = qRgb(entry[2], entry[1], entry[0]);
    }
    const Channel red(layout.masks[0]);
    const Channel green(layout.masks[1]);
    const Channel blue(layout.masks[2]);

    const int width = layout.width;
    const int bits = layout.bitCount;
    for (int row = 0; row < layout.height; ++row) {
        const std::uint8_t* in = data + layout.pixelOffset + static_cast<std::size_t>(row) * layout.rowBytes;
        const int y = layout.topDown ? row : layout.height - 1 - row;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (bits <= 8) {
            const int perByte = 8 / bits;
            const unsigned indexMask = (1u << bits) - 1;
            for (int x = 0; x < width; ++x) {
                const int shift = 8 - bits * (x % perByte + 1);  // leftmost pixel in the high bits
                out[x] = palette[(in[x / perByte] >> shift) & indexMask];
            }
        } else if (layout.masked) {
            for (int x = 0; x < width; ++x) {
                const std::uint32_t pixel = bits == 16 ? readU16(in + 2 * x) : readU32(in + 4 * x);
                out[x] = qRgb(static_cast<int>(red.Of(pixel)), static_cast<int>(green.Of(pixel)),
                              static_cast<int>(blue.Of(pixel)));
            }
        } else {
            const int step = bits / 8;  // 24: BGR, 32: BGR and an unused byte
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = in + step * x;
                out[x] = qRgb(p[2], p[1], p[0]);
            }
        }
    }
}

}  // namespace

QImage DecodeBmp(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return QImage();
    const BmpLayout layout = readLayout(data, size);
    QImage image(layout.width, layout.height, QImage::Format_RGB32);
    if (image.isNull()) throwInvalid();  // the checked size still did not fit in memory
    decodeRows(layout, data, image);
    return image;
}
