#pragma once

#include <cstdint>

/// One decoded SYNOP surface observation (FM 12, land station).
///
/// A plain fixed-size value: copying it copies both texts whole. Zero and the empty text stand both for a
/// group the report lacks and for a reported zero. A '/' digit counts -1 wherever the decoder has no rule of
/// its own for it, so code fields can be negative.
struct TSynopRecord {
    std::int32_t StationId;           ///< IIiii as one decimal number (03772 gives 3772)
    double SeaLevelPressure;          ///< 4PPPP, hPa
    double Temperature;               ///< 1snTTT, degrees Celsius
    double DewPoint;                  ///< 2snTdTdTd, degrees Celsius; 29UUU: relative humidity in per cent
    double WindSpeed;                 ///< ff of Nddff or fff of 00fff, knots
    double WindDirection;             ///< dd of Nddff times 10, degrees
    double PressureChange;            ///< 5appp, hPa; negative when a is above 4
    double Precipitation;             ///< RRR of 6RRRtR, mm
    char CloudBaseText[10];           ///< h of iRixhVV as a display text in metres, zero-terminated
    char VisibilityText[10];          ///< VV of iRixhVV as a display text in kilometres, zero-terminated
    std::int32_t HumidityFlag;        ///< 1 when the last group 2 carried relative humidity
    std::int32_t CloudCover;          ///< N of Nddff in oktas; 10 when N is '/'
    std::int32_t TendencyCode;        ///< a of 5appp
    std::int32_t PrecipitationHours;  ///< tR of 6RRRtR as hours
    std::int32_t PresentWeather;      ///< ww of 7wwW1W2
    std::int32_t PastWeather;         ///< W1W2 of 7wwW1W2 as one number
    std::int32_t LowCloud;            ///< CL of 8NhCLCMCH
    std::int32_t MiddleCloud;         ///< CM of 8NhCLCMCH
    std::int32_t HighCloud;           ///< CH of 8NhCLCMCH
};
