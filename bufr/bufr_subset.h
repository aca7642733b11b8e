#pragma once

#include <optional>
#include <string>
#include <vector>

/// A value of a BUFR subset in its Table B unit; empty when the message gives it as missing or lacks it.
using BufrValue = std::optional<double>;

/// One amount over a period ending at the observation time, as a subset gives it.
struct BufrPeriodAmount {
    BufrValue periodHours;  ///< negative: the period before the observation (004024, or 004025 over 60)
    BufrValue amount;
    bool operator==(const BufrPeriodAmount&) const = default;
};

/// One cloud of 302036 whose base is below the station (N'C'H'H'Ct of section 4).
struct BufrCloudBelow {
    std::optional<int> amount;       ///< 020011 (N')
    std::optional<int> genus;        ///< 020012 (C')
    BufrValue top;                   ///< 020014, m above sea level (H'H' in hundreds of metres)
    std::optional<int> description;  ///< 020017 (Ct, code table 0552)
    bool operator==(const BufrCloudBelow&) const = default;
};

/// Code table 0700 (DL, DM, DH of 56DLDMDH, Da of 57CDaeC) in degrees true for 020054 and 005021: 1 to 8
/// the eight points from NE round to N (N as 360, so that 0 stays "stationary, or no clouds", as a wind
/// direction of 0 is calm); 9 (all directions, unknown, not visible) has no direction and is missing (-1).
inline constexpr int kDirectionDegrees[10] = {0, 45, 90, 135, 180, 225, 270, 315, 360, -1};

/// Code table 1004 (eC of 57CDaeC) in degrees for 007021, each class by its own angle (1: 45 degrees or
/// more, by 45). 0 (tops not visible) and 9 (less than 5 degrees) give no angle and are missing (-1).
inline constexpr int kElevationDegrees[10] = {-1, 45, 30, 20, 15, 12, 9, 7, 6, -1};

/// The radiation of one period (302045), J m-2; net and long-wave are signed (down positive).
struct BufrRadiation {
    BufrValue periodHours;  ///< 004024: -1 or -24
    BufrValue longWave, shortWave, net, global, diffuse, direct;
    bool operator==(const BufrRadiation&) const = default;
};

/// One cloud layer of 302005 (8NsChshs).
struct BufrCloudLayer {
    std::optional<int> significance;  ///< 008002: 1 to 3 the layers in order, 4 a Cb layer
    std::optional<int> amount;        ///< 020011
    std::optional<int> genus;         ///< 020012: 0 to 9 (Ci to Cb)
    BufrValue base;                   ///< 020013, m
    bool operator==(const BufrCloudLayer&) const = default;
};

/// The elements of one subset of a surface report (land or sea) that the reading uses, in BUFR units: K,
/// Pa, m, m/s, %, kg m-2, code and flag figures as BUFR codes them. Kept apart from ecCodes so that it can
/// be written back and compared.
struct BufrSubset {
    // Identity and time.
    std::string wigosId;  ///< "0-20000-0-15015" from 301150; empty without one
    std::optional<int> block;
    std::optional<int> station;
    std::string callSign;            ///< ship or mobile land station identifier (001011)
    std::string name;                ///< station or site name (001015)
    std::optional<int> stationType;  ///< 002001: 0 automatic, 1 manned, 2 hybrid
    std::optional<int> year, month, day, hour, minute;
    BufrValue latitude, longitude, stationHeight, barometerHeight;
    // Pressure.
    BufrValue stationPressure, seaLevelPressure, pressureChange3h, pressureChange24h;
    std::optional<int> tendency;
    BufrValue standardLevel, geopotential;
    // Temperature and humidity.
    BufrValue airTemperature, dewPoint, relativeHumidity;
    BufrValue visibility;
    BufrValue precipitation24h;  ///< 013023
    // Clouds: 302004, then the layers of 302005.
    BufrValue cloudCover;                     ///< 020010, %; 113 means the sky is obscured
    std::optional<int> cloudAmount;           ///< 020011 of 302004 (Nh)
    BufrValue cloudBase;                      ///< 020013 of 302004
    std::optional<int> cloudTypes[3];         ///< 020012 of 302004: CL + 30, CM + 20, CH + 10
    std::vector<BufrCloudLayer> cloudLayers;  ///< 302005, in order
    std::vector<BufrCloudBelow> cloudsBelow;  ///< 302036, in order
    BufrValue cloudDrift[3];                  ///< 020054 of 302047 (56DLDMDH), deg: low, middle, high
    BufrValue cloudBearing;                   ///< 005021 of 302048 (Da of 57CDaeC), deg
    BufrValue cloudElevation;                 ///< 007021 of 302048 (eC), deg
    std::optional<int> cloudDirectionGenus;   ///< 020012 of 302048 (C)
    // Ground and weather.
    std::optional<int> stateOfGround;  ///< 020062
    BufrValue snowDepth;               ///< 013013, m
    BufrValue groundMinimum;           ///< 012113, K
    std::optional<int> presentWeather, pastWeather1, pastWeather2;
    BufrValue pastWeatherPeriodHours;
    BufrValue sunshinePastHour, sunshinePastDay;  ///< minutes
    std::vector<BufrPeriodAmount> precipitation;  ///< 013011 of 302040 in order (section 1, then section 3)
    BufrPeriodAmount maxTemperature, minTemperature;
    std::optional<int> windInstrumentation;  ///< 002002
    BufrValue windDirection, windSpeed;
    std::vector<BufrPeriodAmount> gusts;  ///< 011041 with its period, in order
    BufrValue seaSurfaceTemperature;
    // Section 3's 5-groups: evaporation (302044), radiation (302045, the past hour then the past 24 hours)
    // and a sudden change of temperature (302046).
    BufrValue evaporationPeriodHours;          ///< 004024 of 302044
    std::optional<int> evaporationInstrument;  ///< 002004
    BufrValue evaporation;                     ///< 013033, kg m-2
    BufrRadiation radiation[2];                ///< [0] the past hour, [1] the past 24 hours
    BufrValue temperatureChangeStartHours;     ///< first 004024 of 302046
    BufrValue temperatureChangeEndHours;       ///< second 004024 of 302046
    BufrValue temperatureChange;               ///< 012049, K
    // From the message's section 1.
    int updateSequence = 0;

    bool operator==(const BufrSubset&) const = default;
};
