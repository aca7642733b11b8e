#include "bufr/bufr_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "decode/synop_report.h"
#include "decode/wmo_regions.h"

namespace {

std::optional<int> codeOf(const BufrValue& v) {
    if (!v || std::fabs(*v) > 1e9) return std::nullopt;
    return static_cast<int>(std::lround(*v));
}

// `digits` figures of `value`, with leading zeros; '/' for each when there is none.
void appendNumber(std::string& out, std::optional<int> value, int digits) {
    if (!value || *value < 0) {
        out.append(static_cast<std::size_t>(digits), '/');
        return;
    }
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%0*d", digits, *value);
    out.append(buffer + std::max(0, static_cast<int>(std::strlen(buffer)) - digits));
}

void appendDigit(std::string& out, std::optional<int> value) {
    if (value && *value >= 0 && *value <= 9) {
        out += static_cast<char>('0' + *value);
    } else {
        out += '/';
    }
}

// sn and three figures of tenths: "1snTTT" without its first figure.
void appendSignedTenths(std::string& out, double value) {
    const long tenths = std::lround(value * 10);
    out += tenths < 0 ? '1' : '0';
    appendNumber(out, static_cast<int>(std::min(999L, std::labs(tenths))), 3);
}

void appendTemperatureGroup(std::string& out, char indicator, const BufrValue& kelvin) {
    if (!kelvin) return;
    out += ' ';
    out += indicator;
    appendSignedTenths(out, *kelvin - 273.15);
}

void appendPressureGroup(std::string& out, char indicator, const BufrValue& pascal) {
    if (!pascal) return;
    out += ' ';
    out += indicator;
    appendNumber(out, static_cast<int>(std::lround(*pascal / 10.0) % 10000), 4);
}

// VV (code table 4377) of a visibility in metres: the steps of 01 to 89.
std::optional<int> visibilityCode(const BufrValue& metres) {
    if (!metres || *metres < 0) return std::nullopt;
    const double m = *metres;
    if (m < 100) return 0;
    if (m <= 5000) return static_cast<int>(m / 100);
    if (m < 6000) return 50;
    if (m <= 30000) return 50 + static_cast<int>(m / 1000);
    if (m <= 70000) return 80 + static_cast<int>((m - 30000) / 5000);
    return 89;
}

// h (code table 1600) of the height of the lowest cloud base.
std::optional<int> cloudBaseCode(const BufrValue& metres) {
    if (!metres) return std::nullopt;
    static constexpr double kUpper[] = {50, 100, 200, 300, 600, 1000, 1500, 2000, 2500};
    for (int code = 0; code < 9; ++code) {
        if (*metres < kUpper[code]) return code;
    }
    return 9;
}

}  // namespace

std::optional<int> CloudLayerHeightCode(const BufrValue& metres) {
    if (!metres || *metres < 0) return std::nullopt;
    const double m = *metres;
    const auto whole = [](double v) { return std::fabs(v - std::round(v)) < 1e-6; };
    if (m <= 1500 && whole(m / 30)) return static_cast<int>(std::lround(m / 30));
    if (m >= 1800 && m <= 9000 && whole(m / 300)) return 50 + static_cast<int>(std::lround(m / 300));
    if (m >= 10500 && m <= 21000 && whole((m - 9000) / 1500)) {
        return 80 + static_cast<int>(std::lround((m - 9000) / 1500));
    }
    static constexpr double kRangeLower[] = {0, 50, 100, 200, 300, 600, 1000, 1500, 2000, 2500};
    for (int i = 1; i < 10; ++i) {
        if (m == kRangeLower[i]) return 90 + i;
    }
    if (m < 30) return 0;
    if (m <= 1500) return static_cast<int>(m / 30);
    if (m < 1800) return 50;
    if (m <= 9000) return 50 + static_cast<int>(m / 300);
    if (m <= 21000) return 80 + static_cast<int>((m - 9000) / 1500);
    return 89;
}

namespace {

// N (code table 2700) of a cloud cover in per cent: 113 is the sky obscured.
std::optional<int> oktasOf(const BufrValue& percent) {
    const auto p = codeOf(percent);
    if (!p) return std::nullopt;
    if (*p == 113) return 9;
    if (*p <= 0) return 0;
    if (*p >= 100) return 8;
    const int oktas = static_cast<int>(std::lround(*p / 12.5));
    return std::clamp(oktas, 1, 7);
}

// RRR (code table 3590) of an amount in kg m-2 (mm); -0.1 is a trace.
std::optional<int> precipitationCode(const BufrValue& amount) {
    if (!amount) return std::nullopt;
    const double a = *amount;
    if (a < 0) return 990;
    if (a == 0) return 0;
    if (a < 0.95) return 990 + std::max(1, static_cast<int>(std::lround(a * 10)));
    return std::min(989, static_cast<int>(std::lround(a)));
}

// tR (code table 4019) of a period in hours before the observation.
std::optional<int> precipitationPeriodCode(const BufrValue& hours) {
    const auto h = codeOf(hours);
    if (!h) return std::nullopt;
    switch (std::abs(*h)) {
        case 6:
            return 1;
        case 12:
            return 2;
        case 18:
            return 3;
        case 24:
            return 4;
        case 1:
            return 5;
        case 2:
            return 6;
        case 3:
            return 7;
        case 9:
            return 8;
        case 15:
            return 9;
        default:
            return std::nullopt;
    }
}

void appendPrecipitation(std::string& out, const BufrPeriodAmount& p) {
    out += " 6";
    appendNumber(out, precipitationCode(p.amount), 3);
    appendDigit(out, precipitationPeriodCode(p.periodHours));
}

bool hasAmount(const std::vector<BufrPeriodAmount>& list, std::size_t i) {
    return i < list.size() && list[i].amount.has_value();
}

// The code figure of a table of degrees (kDirectionDegrees, kElevationDegrees) nearest to an angle; a
// direction of 0 is 0 (stationary) and any other is the nearest of the eight points.
std::optional<int> directionCode(const BufrValue& degrees) {
    if (!degrees || *degrees < 0 || *degrees > 360) return std::nullopt;
    if (*degrees == 0) return 0;
    const int point = static_cast<int>(std::lround(*degrees / 45.0)) % 8;
    return point == 0 ? 8 : point;
}

std::optional<int> elevationCode(const BufrValue& degrees) {
    if (!degrees || *degrees < 0 || *degrees > 90) return std::nullopt;
    // Less than 5 degrees is 9; else the class whose angle is nearest.
    if (*degrees < 5) return 9;
    int best = 1;
    for (int code = 1; code <= 8; ++code) {
        if (std::fabs(*degrees - kElevationDegrees[code]) < std::fabs(*degrees - kElevationDegrees[best]))
            best = code;
    }
    return best;
}

// A run of radiation groups j5FFFF after its 55-group, in kJ m-2 (hour) or J cm-2 (day); net and long-wave
// by their sign.
void appendRadiation(std::string& out, const BufrRadiation& r, bool day) {
    const auto figures = [day](double joules) {
        return static_cast<int>(std::min(9999L, std::lround(std::fabs(joules) / (day ? 10000.0 : 1000.0))));
    };
    const auto group = [&](int j5, const BufrValue& v) {
        if (!v) return;
        out += ' ';
        appendDigit(out, j5);
        appendNumber(out, figures(*v), 4);
    };
    group(r.net && *r.net < 0 ? 1 : 0, r.net);
    group(2, r.global);
    group(3, r.diffuse);
    group(r.longWave && *r.longWave < 0 ? 5 : 4, r.longWave);
    group(6, r.shortWave);
}

}  // namespace

std::string StationIndexOf(const BufrSubset& s) {
    if (!s.block || !s.station || *s.block < 0 || *s.block > 99 || *s.station < 0 || *s.station > 999)
        return {};
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d%03d", *s.block, *s.station);
    return buffer;
}

std::string SynopTextOf(const BufrSubset& s) {
    const std::string index = StationIndexOf(s);
    const bool ship = index.empty();
    if (ship && (s.callSign.empty() || s.callSign.find(' ') != std::string::npos)) return {};
    std::string out;
    if (s.year && s.month && s.day && s.hour && *s.year >= 1000 && *s.year <= 9999) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d ", *s.year, std::clamp(*s.month, 0, 99),
                      std::clamp(*s.day, 0, 99), std::clamp(*s.hour, 0, 99),
                      std::clamp(s.minute.value_or(0), 0, 99));
        out += stamp;
    }
    // Section 0. The wind's unit from 002002: knots when it says so (bit 2), measured when certified (bit 1).
    const int instrumentation = s.windInstrumentation.value_or(8);
    const bool knots = (instrumentation & 4) != 0;
    const int iw = knots ? ((instrumentation & 8) != 0 ? 4 : 3) : ((instrumentation & 8) != 0 ? 1 : 0);
    out += ship ? "BBXX " + s.callSign + ' ' : std::string("AAXX ");
    appendNumber(out, s.day, 2);
    appendNumber(out, s.hour, 2);
    appendDigit(out, iw);
    if (ship) {
        const double lat = s.latitude.value_or(0);
        const double lon = s.longitude.value_or(0);
        out += " 99";
        appendNumber(out,
                     s.latitude ? std::optional<int>(static_cast<int>(std::lround(std::fabs(lat) * 10)))
                                : std::nullopt,
                     3);
        out += ' ';
        appendDigit(out, !s.latitude || !s.longitude
                             ? std::nullopt
                             : std::optional<int>(lat >= 0 ? (lon >= 0 ? 1 : 7) : (lon >= 0 ? 3 : 5)));
        appendNumber(out,
                     s.longitude ? std::optional<int>(static_cast<int>(std::lround(std::fabs(lon) * 10)))
                                 : std::nullopt,
                     4);
    } else {
        out += ' ';
        out += index;
    }

    // Section 1: iRixhVV.
    const bool section1Rain = hasAmount(s.precipitation, 0);
    const bool section3Rain = hasAmount(s.precipitation, 1);
    const int iR = section1Rain && section3Rain ? 0 : section1Rain ? 1 : section3Rain ? 2 : 4;
    const bool automatic = s.stationType && *s.stationType == 0;
    const auto pw = s.presentWeather;
    const auto w1 = s.pastWeather1;
    const auto w2 = s.pastWeather2;
    const bool pastGiven = (w1 && *w1 != 10 && *w1 < 20) || (w2 && *w2 != 10 && *w2 < 20);
    int ix = 0;
    bool weatherGroup = true;
    bool wawa = false;
    if (pw && *pw >= 100 && *pw < 200) {
        ix = 7;
        wawa = true;
    } else if (pw && *pw < 100) {
        ix = automatic ? 4 : 1;
    } else if (pw && *pw == 508 && !pastGiven) {
        ix = automatic ? 5 : 2;
        weatherGroup = false;
    } else if (!pw && !pastGiven) {
        ix = automatic ? 6 : 3;
        weatherGroup = false;
    } else {
        ix = automatic ? 7 : 1;
        wawa = automatic;
    }
    const auto oktas = oktasOf(s.cloudCover);
    out += ' ';
    appendDigit(out, iR);
    appendDigit(out, ix);
    appendDigit(out,
                oktas && *oktas == 0 && !s.cloudBase ? std::optional<int>(9) : cloudBaseCode(s.cloudBase));
    appendNumber(out, visibilityCode(s.visibility), 2);

    // Nddff and 00fff.
    std::optional<int> speed;
    if (s.windSpeed)
        speed = static_cast<int>(std::lround(knots ? *s.windSpeed * kKnotsPerMetrePerSecond : *s.windSpeed));
    std::optional<int> direction;
    // Calm is direction 0 at speed 0; direction 0 with a speed is a variable wind (dd 99).
    if (s.windSpeed && *s.windSpeed == 0 && (!s.windDirection || *s.windDirection == 0)) {
        direction = 0;
    } else if (s.windDirection) {
        const int tens = static_cast<int>(std::lround(*s.windDirection / 10.0));
        direction = *s.windDirection == 0 ? 99 : (tens == 0 ? 36 : std::min(tens, 36));
    }
    out += ' ';
    appendDigit(out, oktas);
    appendNumber(out, direction, 2);
    appendNumber(out, speed ? std::optional<int>(std::min(*speed, 99)) : std::nullopt, 2);
    if (speed && *speed >= 99) {
        out += " 00";
        appendNumber(out, std::min(*speed, 999), 3);
    }

    appendTemperatureGroup(out, '1', s.airTemperature);
    if (s.dewPoint) {
        appendTemperatureGroup(out, '2', s.dewPoint);
    } else if (const auto rh = codeOf(s.relativeHumidity); rh && *rh >= 0 && *rh <= 100) {
        out += " 29";
        appendNumber(out, *rh, 3);
    }
    appendPressureGroup(out, '3', s.stationPressure);
    if (s.seaLevelPressure) {
        appendPressureGroup(out, '4', s.seaLevelPressure);
    } else if (const auto level = codeOf(s.standardLevel); level && s.geopotential) {
        const int a3 = *level == 100000  ? 1
                       : *level == 92500 ? 2
                       : *level == 50000 ? 5
                       : *level == 70000 ? 7
                       : *level == 85000 ? 8
                                         : -1;
        if (a3 > 0) {
            out += " 4";
            appendDigit(out, a3);
            appendNumber(out, static_cast<int>(std::lround(*s.geopotential)) % 1000, 3);
        }
    }
    if (s.tendency || s.pressureChange3h) {
        out += " 5";
        appendDigit(out, s.tendency);
        appendNumber(
            out,
            s.pressureChange3h
                ? std::optional<int>(static_cast<int>(std::lround(std::fabs(*s.pressureChange3h) / 10.0)))
                : std::nullopt,
            3);
    }
    if (section1Rain) appendPrecipitation(out, s.precipitation[0]);
    if (weatherGroup) {
        out += " 7";
        if (wawa) {
            appendNumber(out, pw && *pw >= 100 && *pw < 200 ? std::optional<int>(*pw - 100) : std::nullopt,
                         2);
            appendDigit(out, w1 && *w1 >= 10 ? std::optional<int>(*w1 - 10) : std::nullopt);
            appendDigit(out, w2 && *w2 >= 10 ? std::optional<int>(*w2 - 10) : std::nullopt);
        } else {
            appendNumber(out, pw && *pw < 100 ? pw : std::nullopt, 2);
            appendDigit(out, w1);
            appendDigit(out, w2);
        }
    }
    // 8NhCLCMCH, left out when the sky is clear and nothing else is said.
    const auto type = [&](int i, int base) -> std::optional<int> {
        const auto t = s.cloudTypes[i];
        if (!t || *t < base || *t > base + 9) return std::nullopt;
        return *t - base;
    };
    const auto cl = type(0, 30);
    const auto cm = type(1, 20);
    const auto ch = type(2, 10);
    const auto nh = s.cloudAmount && *s.cloudAmount <= 9 ? s.cloudAmount : std::nullopt;
    const bool clear = oktas && *oktas == 0 && (!nh || *nh == 0) && (!cl || *cl == 0) && (!cm || *cm == 0) &&
                       (!ch || *ch == 0);
    if (!clear && (nh || cl || cm || ch)) {
        out += " 8";
        appendDigit(out, nh);
        appendDigit(out, cl);
        appendDigit(out, cm);
        appendDigit(out, ch);
    }
    if (s.minute && *s.minute != 0) {
        out += " 9";
        appendNumber(out, s.hour, 2);
        appendNumber(out, s.minute, 2);
    }

    // Section 2: the sea surface temperature.
    if (s.seaSurfaceTemperature) {
        out += " 222//";
        out += " 0";
        appendSignedTenths(out, *s.seaSurfaceTemperature - 273.15);
    }

    // Section 3.
    std::string section3;
    const int stationIndex = index.empty() ? -1 : std::atoi(index.c_str());
    const RegionalPractice& practice =
        PracticeOf(stationIndex >= 0 ? RegionOfStation(stationIndex) : WmoRegion::Unknown);
    std::optional<int> groundMinimum;
    if (s.groundMinimum) groundMinimum = static_cast<int>(std::lround(*s.groundMinimum - 273.15));
    if (groundMinimum && practice.zeroGroup == RegionalZeroGroup::GroundMinimumAndPrecipitation) {
        // 0TgTgRcRt: 50 added to a negative minimum's magnitude.
        section3 += " 0";
        appendNumber(section3, *groundMinimum < 0 ? 50 - *groundMinimum : *groundMinimum, 2);
        section3 += "//";
    }
    if (s.maxTemperature.amount) appendTemperatureGroup(section3, '1', s.maxTemperature.amount);
    if (s.minTemperature.amount) appendTemperatureGroup(section3, '2', s.minTemperature.amount);
    const auto ground = s.stateOfGround;
    std::optional<int> snow;
    if (s.snowDepth) {
        const double m = *s.snowDepth;
        snow = m <= -0.015 ? 998 : m < 0 ? 997 : static_cast<int>(std::lround(m * 100));
        if (*snow > 996 && m >= 0) snow = 996;
    }
    const bool threeGroupMinimum = groundMinimum && practice.groundMinimumInThreeGroup;
    const bool groundWithoutSnow = ground && *ground < 10 && !snow;
    if (groundWithoutSnow || threeGroupMinimum) {
        // 3Ejjj, or 3EsnTgTg where the Region sends the ground minimum there.
        section3 += " 3";
        appendDigit(section3, groundWithoutSnow ? ground : std::nullopt);
        if (threeGroupMinimum) {
            section3 += *groundMinimum < 0 ? '1' : '0';
            appendNumber(section3, std::min(99, std::abs(*groundMinimum)), 2);
        } else {
            section3 += "///";
        }
    }
    if (groundWithoutSnow) {
    } else if ((ground && *ground >= 10 && *ground < 20) || snow) {
        section3 += " 4";
        appendDigit(section3, ground && *ground >= 10 ? std::optional<int>(*ground - 10) : std::nullopt);
        appendNumber(section3, snow, 3);
    }
    if (s.evaporation) {
        section3 += " 5";
        appendNumber(section3, static_cast<int>(std::min(399L, std::lround(*s.evaporation * 10))), 3);
        appendDigit(section3, s.evaporationInstrument);
    }
    if (s.temperatureChange && s.temperatureChangeStartHours) {
        const int degrees = static_cast<int>(std::lround(std::fabs(*s.temperatureChange)));
        if (degrees >= 5 && degrees <= 14) {
            section3 += " 54";
            appendDigit(section3, static_cast<int>(std::lround(-*s.temperatureChangeStartHours)));
            appendDigit(section3, *s.temperatureChange < 0 ? 1 : 0);
            appendDigit(section3, degrees >= 10 ? degrees - 10 : degrees);
        }
    }
    // The radiation of the past 24 hours follows 55SSS, that of the past hour 553SS.
    const auto radiationOf = [&s](double hours) -> const BufrRadiation* {
        for (const BufrRadiation& r : s.radiation) {
            if (r.periodHours && std::lround(*r.periodHours) == std::lround(hours)) return &r;
        }
        return nullptr;
    };
    if (s.sunshinePastDay) {
        section3 += " 55";
        appendNumber(section3, static_cast<int>(std::lround(*s.sunshinePastDay / 6.0)), 3);
        if (const BufrRadiation* r = radiationOf(-24)) appendRadiation(section3, *r, true);
    }
    const BufrRadiation* hourRadiation = radiationOf(-1);
    if (s.sunshinePastHour || hourRadiation) {
        section3 += " 553";
        appendNumber(section3,
                     s.sunshinePastHour
                         ? std::optional<int>(static_cast<int>(std::lround(*s.sunshinePastHour / 6.0)))
                         : std::nullopt,
                     2);
        if (hourRadiation != nullptr) appendRadiation(section3, *hourRadiation, false);
    }
    // Direct solar radiation has a 55-group of its own: 55408 (hour) and 55508 (day), then 4FFFF.
    for (const bool day : {false, true}) {
        const BufrRadiation* r = radiationOf(day ? -24 : -1);
        if (r == nullptr || !r->direct) continue;
        section3 += day ? " 55508 4" : " 55408 4";
        appendNumber(section3,
                     static_cast<int>(std::min(9999L, std::lround(*r->direct / (day ? 10000.0 : 1000.0)))),
                     4);
    }
    if (s.cloudDrift[0] || s.cloudDrift[1] || s.cloudDrift[2]) {
        section3 += " 56";
        for (const BufrValue& d : s.cloudDrift) appendDigit(section3, directionCode(d));
    }
    if (s.cloudDirectionGenus || s.cloudBearing || s.cloudElevation) {
        section3 += " 57";
        appendDigit(section3, s.cloudDirectionGenus && *s.cloudDirectionGenus <= 9 ? s.cloudDirectionGenus
                                                                                   : std::nullopt);
        appendDigit(section3, directionCode(s.cloudBearing));
        appendDigit(section3, elevationCode(s.cloudElevation));
    }
    if (s.pressureChange24h) {
        section3 += *s.pressureChange24h < 0 ? " 59" : " 58";
        appendNumber(section3, static_cast<int>(std::lround(std::fabs(*s.pressureChange24h) / 10.0)), 3);
    }
    if (section3Rain) appendPrecipitation(section3, s.precipitation[1]);
    if (s.precipitation24h) {
        section3 += " 7";
        appendNumber(section3,
                     *s.precipitation24h < 0
                         ? 9999
                         : std::min(9998, static_cast<int>(std::lround(*s.precipitation24h * 10))),
                     4);
    }
    for (const BufrCloudLayer& layer : s.cloudLayers) {
        if (!layer.amount && !layer.genus && !layer.base) continue;
        section3 += " 8";
        appendDigit(section3, layer.amount && *layer.amount <= 9 ? layer.amount : std::nullopt);
        appendDigit(section3, layer.genus && *layer.genus <= 9 ? layer.genus : std::nullopt);
        appendNumber(section3, CloudLayerHeightCode(layer.base), 2);
    }
    for (const BufrPeriodAmount& gust : s.gusts) {
        if (!gust.amount) continue;
        const bool tenMinutes = gust.periodHours && std::lround(*gust.periodHours * 60) == -10;
        const int ff =
            static_cast<int>(std::lround(knots ? *gust.amount * kKnotsPerMetrePerSecond : *gust.amount));
        section3 += tenMinutes ? " 910" : " 911";
        if (ff >= 99) {
            section3 += "99 00";
            appendNumber(section3, std::min(ff, 999), 3);
        } else {
            appendNumber(section3, ff, 2);
        }
    }
    if (!section3.empty()) out += " 333" + section3;
    std::string section4;
    for (const BufrCloudBelow& cloud : s.cloudsBelow) {
        // A message of several subsets gives each as many clouds as the one with most, the others' missing.
        if (!cloud.amount && !cloud.genus && !cloud.top && !cloud.description) continue;
        section4 += ' ';
        appendDigit(section4, cloud.amount && *cloud.amount <= 9 ? cloud.amount : std::nullopt);
        appendDigit(section4, cloud.genus && *cloud.genus <= 9 ? cloud.genus : std::nullopt);
        appendNumber(
            section4,
            cloud.top ? std::optional<int>(static_cast<int>(std::lround(*cloud.top / 100))) : std::nullopt,
            2);
        appendDigit(section4, cloud.description);
    }
    if (!section4.empty()) out += " 444" + section4;
    out += '=';
    return out;
}
