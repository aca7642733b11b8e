#pragma once

#include <QImage>
#include <optional>
#include <string>

/// The picture as a PNG file of 8-bit RGB, written by libpng with no row filters at zlib's fastest level:
/// for maps, mostly flat colour, it is about twice as fast as Qt's encoder at zlib's same level, and the file
/// a little smaller (chart_bench: BM_ChartPngEncodeQt, BM_ChartPngEncodeLibpng).
/// Alpha is not kept (the pictures it is for are opaque); the resolution is, as Qt's encoder keeps it. Fills
/// `bytes` and returns nothing, or returns libpng's reason with `bytes` empty. The bytes depend only on the
/// pixels and the resolution.
std::optional<std::string> EncodeFastPng(const QImage& image, std::string& bytes);
