#pragma once

#include <optional>
#include <string>

class TImage;

/// The symbol families of the station model, each with its own code-to-file table under res/.
enum TSymbolFamily { sfWeather, sfTendency, sfCloudCover, sfLowCloud, sfMiddleCloud, sfHighCloud };

/// The relative path ("res/...bmp", forward slashes) of the family's file for the code, or nothing when the
/// family has no file for it. Touches no file.
std::optional<std::string> SymbolFilePath(TSymbolFamily family, int code);

/// Loads the family's file for the code and draws it opaque, at its own size, with its top-left corner at
/// (left, top). A code without a file, or a zero-length file, draws nothing. Lets the loader's EFOpenError,
/// EInvalidGraphic or EReadError pass; the bitmap is released on every path.
void DrawSymbolStamp(TImage& image, TSymbolFamily family, int code, int left, int top);

/// The weather family's stamp, arguments in the order its callers use.
void DrawWeatherSymbol(int left, int top, int code, TImage& image);
