#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>

/// Largest width or height, in pixels, that the BMP reader accepts; a larger header is not a valid bitmap.
inline constexpr int kMaxBmpSide = 8192;

/// Decodes a Windows BMP file held in memory into an opaque QImage::Format_RGB32 image. Zero bytes give a
/// null image. Throws EInvalidGraphic when the bytes are not a bitmap the reader supports (1, 4, 8, 24 and
/// 32 bits per pixel, uncompressed or BITFIELDS, bottom-up or top-down) and EReadError when they end before
/// the pixels the header announces. Never allocates more than the header's checked size.
QImage DecodeBmp(const std::uint8_t* data, std::size_t size);
