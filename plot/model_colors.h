#pragma once

#include "platform/color.h"

// The font colours of the station models, 0x00BBGGRR. The 200 x 200 model and the chart's compact one share
// them, so both read alike.

/// Black: the station number IIiii.
inline constexpr TColor kStationIdColor = 0x000000;
/// Dark red: the air temperature TTT.
inline constexpr TColor kTemperatureColor = 0x0000AA;
/// Dark blue: the dew point TdTdTd.
inline constexpr TColor kDewPointColor = 0xAA0000;
/// Green: the pressure PPPP and its change ppp (with the tendency a on the chart).
inline constexpr TColor kPressureColor = 0x119911;
/// Grey: present and past weather and the visibility VV.
inline constexpr TColor kWeatherColor = 0x555555;
/// Dark grey: the cloud figures N, Nh, h, CL, CM, CH, the chart's station mark, and the 200 x 200 model's
/// tendency a.
inline constexpr TColor kCloudColor = 0x333333;
/// Black: the wind symbol.
inline constexpr TColor kWindColor = clBlack;
