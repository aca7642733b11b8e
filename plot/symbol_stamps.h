#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

/// The symbol families of the station model, each with its own code-to-file table under res/.
enum TSymbolFamily {
    sfWeather,
    sfTendency,
    sfCloudCover,
    sfLowCloud,
    sfMiddleCloud,
    sfHighCloud,
    sfPastWeather
};

/// One family's files under res/ and the size of its stamps, which the station layout is planned around.
struct SymbolFamilyFiles {
    TSymbolFamily family;
    std::string_view folder;    ///< under res/
    std::string_view codeName;  ///< the symbolic letters of the code the files are drawn for
    int firstCode;              ///< codes firstCode to lastCode have a file
    int lastCode;
    int nameDigits;  ///< file names are the number padded with zeros to this many digits
    int width;       ///< stamp size in pixels
    int height;
};

/// Every family's files, written once: the stamps open them, the symbol generator draws them and the tests
/// check both against it.
inline constexpr std::array<SymbolFamilyFiles, 7> kSymbolFamilies = {{
    {sfWeather, "weather", "ww", 0, 99, 2, 21, 20},  // ww of 7wwW1W2, WMO 4677; the 200 x 200 model's W too
    {sfTendency, "pten", "a", 0, 8, 1, 12, 12},      // a of 5appp, WMO 0200, through kTendencyFileNumber
    {sfCloudCover, "ccov", "N", 0, 10, 1, 11, 11},   // N of Nddff in oktas; 9 sky obscured, 10 for '/'
    {sfLowCloud, "cl", "CL", 1, 9, 1, 16, 14},       // CL, WMO 0513; 0 (no such cloud) has no file
    {sfMiddleCloud, "cm", "CM", 1, 9, 1, 16, 14},    // CM, WMO 0515
    {sfHighCloud, "ch", "CH", 1, 9, 1, 16, 14},      // CH, WMO 0509
    // W1 W2 of 7wwW1W2, WMO 4561, on the chart: 0-2 have no symbol; 10 is W 3 drawn as blowing snow.
    {sfPastWeather, "past", "W", 3, 10, 1, 13, 13},
}};

/// The past-weather file for W 3 when the report says the wind raised snow, not dust or sand.
inline constexpr int kBlowingSnowPastWeatherFile = 10;

/// The tendency files are not numbered by the characteristic a: the file number for a = 0 to 8.
inline constexpr std::array<int, 9> kTendencyFileNumber = {5, 3, 1, 8, 0, 6, 4, 2, 7};

/// The row of kSymbolFamilies for the family.
const SymbolFamilyFiles& FilesOf(TSymbolFamily family);

/// The relative path ("res/...bmp", forward slashes) of the family's file for the code, or nothing when the
/// family has no file for it. Touches no file.
std::optional<std::string> SymbolFilePath(TSymbolFamily family, int code);
