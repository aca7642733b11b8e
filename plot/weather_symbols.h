#pragma once

// Which symbol file the chart model draws for each weather figure: the manned station's W1 W2 (WMO 4561),
// and the automatic station's wawa (WMO 4680) and Wa1 Wa2 (WMO 4531). The ww figures of manned stations
// (WMO 4677) have files of their own number.

#include <array>

/// The file for a past weather figure W (WMO 4561) in the past-weather family, -1 for none: W 0-2 tell how
/// much cloud there was and are not plotted. W 3 is the duststorm; the chart model draws it as blowing snow
/// (kBlowingSnowPastWeatherFile) when the report says there is snow about.
inline constexpr std::array<int, 10> kPastWeatherFile = {
    -1,  // 0 cloud covering half the sky or less
    -1,  // 1 cloud covering more than half the sky during part of the period
    -1,  // 2 cloud covering more than half the sky throughout the period
    3,   // 3 sandstorm, duststorm or blowing snow: S with the wind arrow, or the drift arrows
    4,   // 4 fog or ice fog or thick haze: three lines
    5,   // 5 drizzle: comma
    6,   // 6 rain: dot
    7,   // 7 snow, or rain and snow mixed: star
    8,   // 8 shower(s): the shower triangle
    9,   // 9 thunderstorm(s)
};

/// The past weather figure W whose symbol an automatic station's Wa (WMO 4531) is drawn with, -1 for none.
/// WMO gives Wa no symbols of its own; each takes that of the manned figure for the same phenomenon.
inline constexpr std::array<int, 10> kAutomaticPastWeatherAsW = {
    -1,  // 0 no significant weather observed
    4,   // 1 visibility reduced: as W 4, the past weather of reduced visibility (fog, ice fog, thick haze)
    3,   // 2 blowing phenomena, visibility reduced: as W 3, duststorm or blowing snow by the report
    4,   // 3 fog
    6,   // 4 precipitation: the dot, WMO's sign for precipitation of any kind (as in ww 14-16)
    5,   // 5 drizzle
    6,   // 6 rain
    7,   // 7 snow or ice pellets
    8,   // 8 showers or intermittent precipitation
    9,   // 9 thunderstorm
};

/// One row of the automatic station's present weather: the ww symbol file (WMO 4677) drawn for a wawa
/// figure (WMO 4680), and another when the phenomenon is of snow, not of dust or sand.
struct AutomaticWeatherRow {
    int wawa;
    int ww;
    int wwWhenSnow;  ///< the same as ww unless the wawa names snow or sand alike
};

/// wawa to ww, row by row after code table 4680. WMO gives no symbols for wawa: each figure takes the ww
/// symbol of the same phenomenon and, where 4680 gives an intensity, the ww of that intensity (continuous
/// forms). Precipitation of unknown kind takes the dot, WMO's sign for precipitation of any kind (ww 14-16).
/// Figures not listed (0-3 and the reserved ones) draw nothing.
inline constexpr AutomaticWeatherRow kAutomaticPresentWeather[] = {
    {4, 5, 5},     // haze, smoke or dust in suspension, visibility 1 km or more: haze
    {5, 5, 5},     // the same, visibility less than 1 km: haze
    {10, 10, 10},  // mist
    {11, 76, 76},  // diamond dust
    {12, 13, 13},  // distant lightning: lightning visible, no thunder heard
    {18, 18, 18},  // squalls
    {20, 28, 28},  // fog in the preceding hour but not now
    {21, 21, 21},  // precipitation in the preceding hour but not now: the dot of rain
    {22, 20, 20},  // drizzle or snow grains in the preceding hour
    {23, 21, 21},  // rain in the preceding hour
    {24, 22, 22},  // snow in the preceding hour
    {25, 24, 24},  // freezing drizzle or freezing rain in the preceding hour
    {26, 29, 29},  // thunderstorm in the preceding hour
    {27, 7, 36},   // blowing or drifting snow or sand: dust raised by wind, or drifting snow
    {28, 7, 36},   // the same, visibility 1 km or more
    {29, 31, 38},  // the same, visibility less than 1 km: duststorm, or blowing snow
    {30, 45, 45},  // fog
    {31, 41, 41},  // fog or ice fog in patches
    {32, 43, 43},  // fog or ice fog, has become thinner
    {33, 45, 45},  // fog or ice fog, no appreciable change
    {34, 47, 47},  // fog or ice fog, has begun or become thicker
    {35, 49, 49},  // fog, depositing rime
    {40, 60, 60},  // precipitation: the dot
    {41, 61, 61},  // precipitation, slight or moderate
    {42, 65, 65},  // precipitation, heavy
    {43, 61, 61},  // liquid precipitation, slight or moderate: rain
    {44, 65, 65},  // liquid precipitation, heavy
    {45, 71, 71},  // solid precipitation, slight or moderate: snow
    {46, 75, 75},  // solid precipitation, heavy
    {47, 66, 66},  // freezing precipitation, slight or moderate: freezing rain
    {48, 67, 67},  // freezing precipitation, heavy
    {50, 50, 50},  // drizzle
    {51, 51, 51},  // drizzle, not freezing, slight
    {52, 53, 53},  // drizzle, not freezing, moderate
    {53, 55, 55},  // drizzle, not freezing, heavy
    {54, 56, 56},  // drizzle, freezing, slight
    {55, 57, 57},  // drizzle, freezing, moderate
    {56, 57, 57},  // drizzle, freezing, heavy
    {57, 58, 58},  // drizzle and rain, slight
    {58, 59, 59},  // drizzle and rain, moderate or heavy
    {60, 60, 60},  // rain
    {61, 61, 61},  // rain, not freezing, slight
    {62, 63, 63},  // rain, not freezing, moderate
    {63, 65, 65},  // rain, not freezing, heavy
    {64, 66, 66},  // rain, freezing, slight
    {65, 67, 67},  // rain, freezing, moderate
    {66, 67, 67},  // rain, freezing, heavy
    {67, 68, 68},  // rain (or drizzle) and snow, slight
    {68, 69, 69},  // rain (or drizzle) and snow, moderate or heavy
    {70, 70, 70},  // snow
    {71, 71, 71},  // snow, slight
    {72, 73, 73},  // snow, moderate
    {73, 75, 75},  // snow, heavy
    {74, 79, 79},  // ice pellets, slight
    {75, 79, 79},  // ice pellets, moderate
    {76, 79, 79},  // ice pellets, heavy
    {77, 77, 77},  // snow grains
    {78, 76, 76},  // ice crystals: diamond dust
    {80, 80, 80},  // shower(s) or intermittent precipitation: the shower of the dot
    {81, 80, 80},  // rain shower(s) or intermittent rain, slight
    {82, 81, 81},  // rain shower(s) or intermittent rain, moderate
    {83, 81, 81},  // rain shower(s) or intermittent rain, heavy
    {84, 82, 82},  // rain shower(s) or intermittent rain, violent
    {85, 85, 85},  // snow shower(s) or intermittent snow, slight
    {86, 86, 86},  // snow shower(s) or intermittent snow, moderate
    {87, 86, 86},  // snow shower(s) or intermittent snow, heavy
    {89, 89, 89},  // hail
    {90, 17, 17},  // thunderstorm
    {91, 17, 17},  // thunderstorm, slight or moderate, with no precipitation
    {92, 95, 95},  // thunderstorm, slight or moderate, with rain and/or snow showers
    {93, 96, 96},  // thunderstorm, slight or moderate, with hail
    {94, 17, 17},  // thunderstorm, heavy, with no precipitation: ww has only the one without
    {95, 97, 97},  // thunderstorm, heavy, with rain and/or snow showers
    {96, 99, 99},  // thunderstorm, heavy, with hail
    {99, 19, 19},  // tornado: funnel cloud
};

/// A run of code figures, both ends included.
struct FigureRange {
    int least;
    int most;
};

/// ww figures (WMO 4677) of snow falling, fallen in the last hour, or blown: with them W 3 is blowing snow.
inline constexpr FigureRange kSnowPresentWeather[] = {
    {22, 23},  // snow; rain and snow or ice pellets, in the preceding hour
    {26, 26},  // shower(s) of snow, or of rain and snow, in the preceding hour
    {36, 39},  // drifting and blowing snow
    {68, 79},  // rain and snow; solid precipitation not in showers
    {83, 88},  // showers of rain and snow, of snow, of snow pellets
    {93, 94},  // snow, or rain and snow, or hail, after a thunderstorm
};

/// The same for wawa figures (WMO 4680).
inline constexpr FigureRange kSnowAutomaticWeather[] = {
    {24, 24},  // snow in the preceding hour
    {45, 46},  // solid precipitation
    {67, 68},  // rain (or drizzle) and snow
    {70, 78},  // snow, ice pellets, snow grains, ice crystals
    {85, 87},  // snow showers
};
