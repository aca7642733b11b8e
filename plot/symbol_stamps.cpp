#include "plot/symbol_stamps.h"

#include <array>
#include <string_view>

#include "platform/bitmap.h"
#include "platform/image.h"

namespace {

struct FamilyFiles {
    TSymbolFamily family;
    std::string_view folder;
    int firstCode;
    int lastCode;
    int minDigits;  // weather files are named with two digits, the others without leading zeros
};

constexpr std::array<FamilyFiles, 6> kFamilyFiles = {{
    {sfWeather, "weather", 0, 99, 2},  // ww of 7wwW1W2, WMO 4677; W1W2 uses the same files
    {sfTendency, "pten", 0, 8, 1},     // a of 5appp, WMO 0200, through kTendencyFile
    {sfCloudCover, "ccov", 0, 10, 1},  // N of Nddff in oktas; 9 sky obscured, 10 a solidus
    {sfLowCloud, "cl", 1, 9, 1},       // CL, WMO 0513; 0 (no such cloud) has no file
    {sfMiddleCloud, "cm", 1, 9, 1},    // CM, WMO 0515
    {sfHighCloud, "ch", 1, 9, 1},      // CH, WMO 0509
}};

// The tendency files are not numbered by the characteristic a: file number for a = 0 to 8.
constexpr std::array<int, 9> kTendencyFile = {5, 3, 1, 8, 0, 6, 4, 2, 7};

}  // namespace

std::optional<std::string> SymbolFilePath(TSymbolFamily family, int code) {
    for (const FamilyFiles& files : kFamilyFiles) {
        if (files.family != family) continue;
        if (code < files.firstCode || code > files.lastCode) return std::nullopt;
        const int fileNumber = family == sfTendency ? kTendencyFile[code] : code;
        std::string number = std::to_string(fileNumber);
        if (static_cast<int>(number.size()) < files.minDigits) {
            number.insert(0, static_cast<std::size_t>(files.minDigits) - number.size(), '0');
        }
        std::string path = "res/";
        path.append(files.folder).append("/").append(number).append(".bmp");
        return path;
    }
    return std::nullopt;
}

void DrawSymbolStamp(TImage& image, TSymbolFamily family, int code, int left, int top) {
    // The bitmap lives on this frame, so it is released when the loader throws as well.
    TBitmap bitmap;
    if (const std::optional<std::string> path = SymbolFilePath(family, code)) bitmap.LoadFromFile(*path);
    image.Canvas().Draw(left, top, bitmap);
}

void DrawWeatherSymbol(int left, int top, int code, TImage& image) {
    DrawSymbolStamp(image, sfWeather, code, left, top);
}
