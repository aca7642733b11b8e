#include "decode/synop_decoder.h"

#include <array>
#include <charconv>
#include <cstring>

#include "decode/synop_report.h"

namespace {

constexpr char kGroupDelimiter = ' ';
constexpr std::int32_t kMaxGroupLength = 7;

// The digit value of a group character: its code (signed 8 bits) minus '0'. A '/' gives -1 and the
// terminator of a short group -48; both are deliberate, nothing is ever rejected.
int value(const char* group, int characterNumber) {
    return static_cast<int>(static_cast<std::int8_t>(group[characterNumber - 1])) - '0';
}

// h of iRixhVV: height of the lowest cloud base, metres.
constexpr std::array<const char*, 10> kCloudBaseTexts = {
    "<50", "<100", "<200", "<300", "<600", "<1000", "<1500", "<2000", "<2500", ">2500",
};

// VV 90 to 99 of iRixhVV: visibility in kilometres.
constexpr std::array<const char*, 10> kShortVisibilityTexts = {
    "<0.05", "0.05", "0.2", "0.5", "1", "2", "4", "10", "20", ">20",
};

// tR of 6RRRtR: length of the precipitation period, hours; index tR - 1.
constexpr std::array<std::int32_t, 9> kPrecipitationHours = {6, 12, 18, 24, 1, 2, 3, 9, 15};

void copyText(char (&field)[10], const char* text) {
    std::memset(field, 0, sizeof field);
    std::strncpy(field, text, sizeof field - 1);
}

// Decimal without leading zeros, minus sign first; the numbers here have at most three digits.
void writeNumber(char (&field)[10], int number) {
    const std::to_chars_result written = std::to_chars(field, field + sizeof field - 1, number);
    *written.ptr = '\0';
}

// IIiii as a decimal number: leading white space, an optional sign, then the digits up to the first
// non-digit; no digits give 0. A group holds at most 7 characters, so the number fits.
std::int32_t stationNumber(const char* group) {
    const char* c = group;
    while (*c == ' ' || (*c >= '\t' && *c <= '\r')) ++c;
    const bool negative = *c == '-';
    if (*c == '+' || *c == '-') ++c;
    std::int32_t number = 0;
    // Only digits may follow the sign: from_chars would take a second sign as its own.
    if (*c >= '0' && *c <= '9') std::from_chars(c, group + kMaxGroupLength, number);
    return negative ? -number : number;
}

// Code table 1855: iw 0 and 1 give the wind in metres per second (estimated, measured), 3 and 4 in knots.
bool isWindInMetresPerSecond(int iw) { return iw == 0 || iw == 1; }

// iRixhVV: h gives the cloud-base text, VV the visibility text.
void decodeCloudBaseAndVisibility(const char* group, TSynopRecord& record) {
    const char h = group[2];
    if (h >= '0' && h <= '9') {
        copyText(record.CloudBaseText, kCloudBaseTexts[static_cast<std::size_t>(h - '0')]);
    } else if (h == '/') {
        copyText(record.CloudBaseText, "?");
    }

    if (group[3] == '/') {
        copyText(record.VisibilityText, "?");
        return;
    }
    std::memset(record.VisibilityText, 0, sizeof record.VisibilityText);
    const int vv = 10 * value(group, 4) + value(group, 5);
    if (vv <= 50) {
        // Tenths of a kilometre, written from the two characters as they stand.
        record.VisibilityText[0] = group[3];
        record.VisibilityText[1] = '.';
        record.VisibilityText[2] = group[4];
    } else if (vv <= 79) {
        writeNumber(record.VisibilityText, (value(group, 4) % 5) * 10 + value(group, 5));
    } else if (vv <= 88) {
        writeNumber(record.VisibilityText, 30 + 5 * value(group, 5));
    } else if (vv == 89) {
        copyText(record.VisibilityText, ">70");
    } else if (vv <= 99) {
        copyText(record.VisibilityText, kShortVisibilityTexts[static_cast<std::size_t>(vv - 90)]);
    }
}

// Nddff: total cloud cover, wind direction and speed.
void decodeCloudCoverAndWind(const char* group, int iw, TSynopRecord& record) {
    record.CloudCover = group[0] == '/' ? 10 : value(group, 1);
    record.WindDirection = (10 * value(group, 2) + value(group, 3)) * 10;
    record.WindSpeed = 10 * value(group, 4) + value(group, 5);
    if (isWindInMetresPerSecond(iw)) record.WindSpeed *= kKnotsPerMetrePerSecond;
}

// Tens, units and tenths from characters 3 to 5.
double tenthsValue(const char* group) {
    return 10 * value(group, 3) + value(group, 4) + 0.1 * value(group, 5);
}

// 00fff: wind speed of 100 units or more; replaces ff of Nddff wherever it stands.
void decodeHighWindSpeed(const char* group, int iw, TSynopRecord& record) {
    record.WindSpeed = 100 * value(group, 3) + 10 * value(group, 4) + value(group, 5);
    if (isWindInMetresPerSecond(iw)) record.WindSpeed *= kKnotsPerMetrePerSecond;
}

// 1snTTT: air temperature.
void decodeTemperature(const char* group, TSynopRecord& record) {
    record.Temperature = tenthsValue(group);
    if (value(group, 2) == 1) record.Temperature = -record.Temperature;
}

// 2snTdTdTd: dew point; 29UUU: relative humidity in whole per cent.
void decodeDewPointOrHumidity(const char* group, TSynopRecord& record) {
    record.HumidityFlag = 0;
    record.DewPoint = tenthsValue(group);
    const int sn = value(group, 2);
    if (sn == 1) {
        record.DewPoint = -record.DewPoint;
    } else if (sn == 9) {
        record.HumidityFlag = 1;
        record.DewPoint = 100 * value(group, 3) + 10 * value(group, 4) + value(group, 5);
    }
}

// 4PPPP: sea-level pressure. The hundreds digit decides between 9xx and 10xx hPa; groups 41hhh, 42hhh,
// 45hhh, 47hhh and 48hhh are 4a3hhh (height of a standard pressure surface at high stations), not a
// pressure, and leave it alone. Any other hundreds character falls back on guessing from the last three
// digits, so 4//// still gives 988.9.
void decodeSeaLevelPressure(const char* group, TSynopRecord& record) {
    const double p = tenthsValue(group);
    switch (group[1]) {
        case '0':
            record.SeaLevelPressure = 1000 + p;
            break;
        case '9':
            record.SeaLevelPressure = 900 + p;
            break;
        case '1':
        case '2':
        case '5':
        case '7':
        case '8':
            break;
        default:
            record.SeaLevelPressure = p >= 30.0 ? 900 + p : 1000 + p;
            break;
    }
}

// 5appp: characteristic and amount of pressure tendency.
void decodePressureTendency(const char* group, TSynopRecord& record) {
    record.TendencyCode = value(group, 2);
    const double amount = tenthsValue(group);
    record.PressureChange = record.TendencyCode > 4 ? -amount : amount;
}

// 6RRRtR: amount of precipitation and the length of its period.
void decodePrecipitation(const char* group, TSynopRecord& record) {
    double amount = 100 * value(group, 2) + 10 * value(group, 3) + value(group, 4);
    if (amount > 989) amount = 0.1 * value(group, 4);  // 990 is a trace, 991 to 999 tenths of a mm
    record.Precipitation = amount;
    const int tR = value(group, 5);
    if (tR >= 1 && tR <= 9) record.PrecipitationHours = kPrecipitationHours[static_cast<std::size_t>(tR - 1)];
}

// 7wwW1W2: present and past weather.
void decodeWeather(const char* group, TSynopRecord& record) {
    record.PresentWeather = 10 * value(group, 2) + value(group, 3);
    record.PastWeather = 10 * value(group, 4) + value(group, 5);
}

// 8NhCLCMCH: types of low, middle and high cloud.
void decodeCloudTypes(const char* group, TSynopRecord& record) {
    record.LowCloud = value(group, 3);
    record.MiddleCloud = value(group, 4);
    record.HighCloud = value(group, 5);
}

bool isSectionThreeStart(const char* group) {
    return group[0] == '3' && group[1] == '3' && group[2] == '3' && group[3] == '\0';
}

// 222Dsvs opens section 2 (sea data, sent by coastal stations). Its groups reuse the leading digits of
// section 1 (2snTwTwTw... is not a dew point), so reading on would overwrite the land observation with sea
// values. No section 1 group can start with 222: a dew point's sign digit is 0, 1 or 9.
bool isSectionTwoStart(const char* group) {
    return group[0] == '2' && group[1] == '2' && group[2] == '2' && group[3] != '\0' && group[4] != '\0' &&
           group[5] == '\0';
}

// ReadGroup on a text whose length is known, so that the decoder does not measure its copy at every group.
void readGroupWithin(char* group, const char* text, std::int32_t length, char delimiter,
                     std::int32_t& position, std::int32_t maxLength) {
    std::memset(group, 0, static_cast<std::size_t>(maxLength < 0 ? 0 : maxLength) + 1);
    // The reader never looks past the terminator: the caller's position may already lie beyond it.
    if (position < 0 || position >= length) {
        ++position;
        return;
    }
    for (std::int32_t taken = 0; taken < maxLength; ++taken) {
        const char c = text[position];
        ++position;
        if (c == delimiter || c == '\0') return;
        group[taken] = c;
    }
}

}  // namespace

void ReadGroup(char* group, const char* text, char delimiter, std::int32_t& position,
               std::int32_t maxLength) {
    readGroupWithin(group, text, static_cast<std::int32_t>(std::strlen(text)), delimiter, position,
                    maxLength);
}

void DecodeSynop(const char* text, TSynopRecord& record) {
    // Only the characters before the terminator are ever read, so the rest of the copy stays untouched.
    char copy[kMaxReportLength + 1];
    const std::int32_t length = static_cast<std::int32_t>(strnlen(text, kMaxReportLength));
    std::memcpy(copy, text, static_cast<std::size_t>(length));
    copy[length] = '\0';
    std::int32_t position = 0;
    char group[kMaxGroupLength + 1];

    readGroupWithin(group, copy, length, kGroupDelimiter, position, kMaxGroupLength);  // MiMiMjMj: not used

    readGroupWithin(group, copy, length, kGroupDelimiter, position, kMaxGroupLength);  // YYGGiw: only iw
    const int iw = value(group, 5);

    readGroupWithin(group, copy, length, kGroupDelimiter, position, kMaxGroupLength);  // IIiii
    record.StationId = stationNumber(group);

    readGroupWithin(group, copy, length, kGroupDelimiter, position, kMaxGroupLength);  // iRixhVV
    decodeCloudBaseAndVisibility(group, record);

    readGroupWithin(group, copy, length, kGroupDelimiter, position, kMaxGroupLength);  // Nddff
    decodeCloudCoverAndWind(group, iw, record);

    // At least two characters must be left: a lone last character (such as a final "=") is never read.
    while (position < length - 1) {
        readGroupWithin(group, copy, length, kGroupDelimiter, position, kMaxGroupLength);
        if (group[0] == '0' && group[1] == '0') {
            decodeHighWindSpeed(group, iw, record);
            continue;
        }
        if (isSectionThreeStart(group) || isSectionTwoStart(group)) return;
        switch (group[0]) {
            case '1':
                decodeTemperature(group, record);
                break;
            case '2':
                decodeDewPointOrHumidity(group, record);
                break;
            case '4':
                decodeSeaLevelPressure(group, record);
                break;
            case '5':
                decodePressureTendency(group, record);
                break;
            case '6':
                decodePrecipitation(group, record);
                break;
            case '7':
                decodeWeather(group, record);
                break;
            case '8':
                decodeCloudTypes(group, record);
                break;
            default:
                break;  // 3P0P0P0P0, 9GGgg, 333= and anything else are skipped
        }
    }
}
