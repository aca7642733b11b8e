#pragma once

#include <limits>
#include <optional>
#include <string>

/// One station's observation as a surface chart plots it. Every value is optional: an absent value, or one
/// outside its code table or beyond any plausible size, draws nothing.
struct ChartObservation {
    std::string station;  ///< IIiii or the call sign, UTF-8; names the model in the SVG output
    /// Degrees, north positive; not a number (the default) while unknown.
    double latitude = std::numeric_limits<double>::quiet_NaN();
    /// Degrees, east positive; not a number (the default) while unknown.
    double longitude = std::numeric_limits<double>::quiet_NaN();

    std::optional<double> airTemperatureC;       ///< TTT
    std::optional<double> dewPointC;             ///< TdTdTd
    std::optional<double> seaLevelPressureHpa;   ///< PPPP
    std::optional<double> pressureChangeHpa;     ///< ppp over the last 3 hours, negative for a fall
    std::optional<double> windDirectionDegrees;  ///< dd, true north; 0 calm
    bool windVariable = false;                   ///< dd 99: no one direction, so no wind symbol to point
    std::optional<double> windSpeedKnots;        ///< ff

    std::optional<int> visibilityCode;  ///< VV as sent, 00-50 and 56-99 (WMO 4377)

    std::optional<int> tendency;         ///< a, 0-8 (WMO 0200)
    std::optional<int> presentWeather;   ///< ww, 0-99 (WMO 4677); wawa (WMO 4680) when automaticWeather
    std::optional<int> pastWeather1;     ///< W1, 0-9 (WMO 4561); Wa1 (WMO 4531) when automaticWeather
    std::optional<int> pastWeather2;     ///< W2, 0-9; Wa2 when automaticWeather
    std::optional<int> totalCloudOktas;  ///< N, 0-9; 10 when reported as '/'
    std::optional<int> lowCloud;         ///< CL, 0-9 (WMO 0513)
    std::optional<int> middleCloud;      ///< CM, 0-9 (WMO 0515)
    std::optional<int> highCloud;        ///< CH, 0-9 (WMO 0509)
    std::optional<int> lowCloudAmount;   ///< Nh, 0-9 oktas
    std::optional<int> cloudBaseCode;    ///< h, 0-9 (WMO 1600)

    bool automaticStation = false;  ///< ix 4-7: an automatic station, marked as such on the chart
    bool automaticWeather = false;  ///< the weather figures are wawa, Wa1, Wa2 (ix 7), not ww, W1, W2
    /// Snow or ice lies on the ground: a snow depth sss or a state of the ground with snow E' was reported.
    bool snowOnGround = false;
};
