#include "report/report_writers.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// ---- JSON pieces, appended in place: a batch writes millions of them.

// A report's JSON text written straight into memory that is kept from report to report (sized once,
// grown only for an unusually long report), then handed to the output in one piece: each piece costs one
// check and one copy.
class JsonText {
  public:
    explicit JsonText(std::string& out)
        : m_out(out), m_at(scratch().data()), m_end(m_at + scratch().size()) {}
    JsonText(const JsonText&) = delete;
    JsonText& operator=(const JsonText&) = delete;
    ~JsonText() { m_out.append(scratch().data(), static_cast<std::size_t>(m_at - scratch().data())); }

    JsonText& operator+=(char c) {
        if (m_at == m_end) makeRoom(1);
        *m_at++ = c;
        return *this;
    }
    JsonText& operator+=(std::string_view text) {
        append(text.data(), text.size());
        return *this;
    }
    /// A literal: its length is known here, so the copy is a few stores.
    template <std::size_t N>
    JsonText& operator+=(const char (&literal)[N]) {
        if (static_cast<std::size_t>(m_end - m_at) < N - 1) makeRoom(N - 1);
        std::memcpy(m_at, literal, N - 1);
        m_at += N - 1;
        return *this;
    }
    void append(const char* data, std::size_t size) {
        if (static_cast<std::size_t>(m_end - m_at) < size) makeRoom(size);
        std::memcpy(m_at, data, size);
        m_at += size;
    }

    /// Room for `bytes` more: write through the pointer, then hand its new end to Commit.
    char* Reserve(std::size_t bytes) {
        if (static_cast<std::size_t>(m_end - m_at) < bytes) makeRoom(bytes);
        return m_at;
    }
    void Commit(char* end) { m_at = end; }

  private:
    static constexpr std::size_t kUsualReportBytes = 16 * 1024;

    static std::string& scratch() {
        thread_local std::string memory(kUsualReportBytes, '\0');
        return memory;
    }

    void makeRoom(std::size_t bytes) {
        std::string& memory = scratch();
        const auto used = static_cast<std::size_t>(m_at - memory.data());
        memory.resize(std::max(2 * memory.size(), used + bytes));
        m_at = memory.data() + used;
        m_end = memory.data() + memory.size();
    }

    std::string& m_out;
    char* m_at;
    char* m_end;
};

// Which bytes a JSON string cannot hold as they are: control characters, '"', '\\', and every byte of a
// multi-byte UTF-8 sequence (checked apart). One look-up per byte keeps the common case, plain ASCII, fast.
constexpr std::array<bool, 256> kNeedsCare = [] {
    std::array<bool, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        table[static_cast<std::size_t>(byte)] = byte < 0x20 || byte == '"' || byte == '\\' || byte >= 0x7F;
    }
    return table;
}();

// Whether any of eight bytes needs care, by the usual bit tricks: a byte below 0x20, '"', '\\', 0x7F or any
// byte with its high bit set.
bool anyNeedsCare(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHigh = 0x8080808080808080u;
    const auto hasZeroByte = [](std::uint64_t v) { return (v - kOnes) & ~v & kHigh; };
    const std::uint64_t below20 = (word - kOnes * 0x20) & ~word & kHigh;
    return ((word & kHigh) | below20 | hasZeroByte(word ^ (kOnes * '"')) |
            hasZeroByte(word ^ (kOnes * '\\')) | hasZeroByte(word ^ (kOnes * 0x7F))) != 0;
}

// The length of the valid UTF-8 sequence at `at`, or 0: a lead byte and its continuation bytes, without
// overlong forms, surrogates or code points beyond U+10FFFF.
std::size_t utf8SequenceAt(std::string_view text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    const std::size_t length = byte >= 0xC2 && byte <= 0xDF   ? 2
                               : byte >= 0xE0 && byte <= 0xEF ? 3
                               : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                              : 0;
    if (length == 0 || at + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 0;
    }
    const auto second = static_cast<unsigned char>(text[at + 1]);
    if ((byte == 0xE0 && second < 0xA0) || (byte == 0xED && second > 0x9F) ||
        (byte == 0xF0 && second < 0x90) || (byte == 0xF4 && second > 0x8F)) {
        return 0;
    }
    return length;
}

// Bytes as a JSON string. Valid UTF-8 passes as it is (file names may hold it); control characters are
// escaped, and a byte that is not part of valid UTF-8 becomes U+FFFD, so the line is always valid JSON.
void appendJsonString(JsonText& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    // No byte takes more than six characters ("\u001f", "\ufffd"), and the quotes two more.
    char* at = out.Reserve(6 * text.size() + 2);
    *at++ = '"';
    std::size_t i = 0;
    while (i < text.size()) {
        // Eight bytes at a time while none needs care: the texts are ASCII as a rule.
        if (text.size() - i >= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, text.data() + i, 8);
            if (!anyNeedsCare(word)) {
                std::memcpy(at, &word, 8);
                at += 8;
                i += 8;
                continue;
            }
        }
        const char c = text[i];
        const auto byte = static_cast<unsigned char>(c);
        if (!kNeedsCare[byte]) {
            *at++ = c;
            ++i;
        } else if (byte == '"' || byte == '\\') {
            *at++ = '\\';
            *at++ = c;
            ++i;
        } else if (byte < 0x20 || byte == 0x7F) {
            at = std::copy_n("\\u00", 4, at);
            *at++ = kHex[byte >> 4];
            *at++ = kHex[byte & 0xF];
            ++i;
        } else if (const std::size_t length = utf8SequenceAt(text, i); length > 0) {
            at = std::copy_n(text.data() + i, length, at);
            i += length;
        } else {
            at = std::copy_n("\\ufffd", 6, at);
            ++i;
        }
    }
    *at++ = '"';
    out.Commit(at);
}

// A text of the decoder's own (an element's name, unit, code table or meaning, a symbolic form): printable
// ASCII without quotes or backslashes, which a test checks over every group form and code figure, so it
// goes into the JSON as it is.
void appendOwnText(JsonText& out, std::string_view text) {
    char* at = out.Reserve(text.size() + 2);
    *at++ = '"';
    at = std::copy_n(text.data(), text.size(), at);
    *at++ = '"';
    out.Commit(at);
}

void appendKey(JsonText& out, std::string_view key) {
    out += '"';
    out += key;
    out += "\":";
}

// The shortest text that reads back as the same number, written at `at` (room for 32 characters); JSON has
// no infinity or NaN, so those are null. Returns the end.
char* writeJsonNumber(char* at, double value) {
    if (!std::isfinite(value)) return std::copy_n("null", 4, at);
    // Most values are whole or have one decimal (tenths are what reports give). For those the shortest
    // text is plain to write, and far cheaper than the general search: the same characters either way.
    constexpr double kExactIntegers = 9007199254740992.0;  // 2^53
    if (std::fabs(value) < kExactIntegers / 10) {
        const double scaled = value * 10;
        const auto tenths = static_cast<long long>(scaled >= 0 ? scaled + 0.5 : scaled - 0.5);
        if (static_cast<double>(tenths) / 10 == value) {
            const long long whole = tenths / 10;
            const long long decimal = tenths % 10;
            if (std::signbit(value) && whole == 0) *at++ = '-';  // -0.5 and -0: the whole part loses the sign
            at = std::to_chars(at, at + 24, whole).ptr;
            if (decimal != 0) {
                *at++ = '.';
                *at++ = static_cast<char>('0' + (decimal < 0 ? -decimal : decimal));
            }
            return at;
        }
    }
    return std::to_chars(at, at + 32, value).ptr;
}

void appendJsonNumber(JsonText& out, double value) { out.Commit(writeJsonNumber(out.Reserve(32), value)); }

void appendJsonNumber(std::string& out, double value) {
    char digits[32];
    out.append(digits, writeJsonNumber(digits, value));
}

void appendInteger(JsonText& out, long long value) {
    char* at = out.Reserve(24);
    out.Commit(std::to_chars(at, at + 24, value).ptr);
}

void appendInteger(std::string& out, long long value) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// A common value: a number when reported, null when the report says "not reported"; an absent value has no
// key at all, so that `has(key)` tells absent from not reported.
template <class T>
void appendValue(JsonText& out, std::string_view key, const Observed<T>& value) {
    if (value.state == ValueState::Absent) return;
    out += ',';
    appendKey(out, key);
    if (value.state == ValueState::Reported) {
        appendJsonNumber(out, static_cast<double>(value.value));
    } else {
        out += "null";
    }
}

std::string_view windUnitName(WindUnit unit) {
    switch (unit) {
        case WindUnit::MetresPerSecond:
            return "m/s";
        case WindUnit::Knots:
            return "kt";
        case WindUnit::Unknown:
            break;
    }
    return "";
}

std::string_view weatherTablesName(WeatherTables tables) {
    switch (tables) {
        case WeatherTables::Manned:
            return "4677/4561";
        case WeatherTables::Automatic:
            return "4680/4531";
        case WeatherTables::Unknown:
            break;
    }
    return "";
}

void appendSource(JsonText& out, const BulletinReport& source) {
    out += "\"source\":{\"file\":";
    appendJsonString(out, source.origin.file);
    out += ",\"line\":";
    appendInteger(out, static_cast<long long>(source.origin.line));
    out += ",\"offset\":";
    appendInteger(out, static_cast<long long>(source.origin.byteOffset));
    out += ",\"heading\":";
    if (source.origin.heading) {
        appendJsonString(out, source.origin.heading->text());
    } else {
        out += "null";
    }
    out += '}';
}

void appendSectionZero(JsonText& out, const SynopReport& r) {
    out += "\"section0\":{";
    appendKey(out, "station");
    appendJsonString(out, r.stationId);
    appendValue(out, "station_number", r.stationNumber);
    appendValue(out, "day", r.day);
    appendValue(out, "hour", r.hour);
    appendValue(out, "minute", r.minute);
    out += ",\"wind_unit\":";
    if (r.windUnit == WindUnit::Unknown) {
        out += "null";
    } else {
        appendJsonString(out, windUnitName(r.windUnit));
        out += ",\"wind_measured\":";
        out += r.windMeasured ? "true" : "false";
    }
    appendValue(out, "latitude", r.latitudeDeg);
    appendValue(out, "longitude", r.longitudeDeg);
    appendValue(out, "marsden_square", r.marsdenSquare);
    appendValue(out, "elevation", r.elevationM);
    out += '}';
}

// The keys and units are listed in docs/parse-output.md; keep the two in step.
void appendCommonValues(JsonText& out, const CommonValues& v) {
    out += "\"values\":{\"weather_tables\":";
    if (v.weatherTables == WeatherTables::Unknown) {
        out += "null";
    } else {
        appendJsonString(out, weatherTablesName(v.weatherTables));
    }
    out += ",\"wind_calm\":";
    out += v.calm ? "true" : "false";
    out += ",\"wind_variable\":";
    out += v.windVariable ? "true" : "false";
    appendValue(out, "air_temperature", v.airTemperatureC);
    appendValue(out, "dew_point", v.dewPointC);
    appendValue(out, "relative_humidity", v.relativeHumidityPercent);
    appendValue(out, "station_pressure", v.stationPressureHpa);
    appendValue(out, "sea_level_pressure", v.seaLevelPressureHpa);
    appendValue(out, "standard_isobaric_surface", v.standardSurfaceHpa);
    appendValue(out, "geopotential_height", v.geopotentialGpm);
    appendValue(out, "pressure_tendency", v.tendencyCharacteristic);
    appendValue(out, "pressure_change_3h", v.pressureChange3hHpa);
    appendValue(out, "pressure_change_24h", v.pressureChange24hHpa);
    appendValue(out, "precipitation_section1", v.precipitationMm);
    appendValue(out, "precipitation_section1_period", v.precipitationPeriodH);
    appendValue(out, "precipitation_section3", v.precipitationSection3Mm);
    appendValue(out, "precipitation_section3_period", v.precipitationSection3PeriodH);
    appendValue(out, "precipitation_24h", v.precipitation24hMm);
    appendValue(out, "present_weather", v.presentWeather);
    appendValue(out, "past_weather_1", v.pastWeather1);
    appendValue(out, "past_weather_2", v.pastWeather2);
    appendValue(out, "total_cloud", v.totalCloudOktas);
    appendValue(out, "low_cloud_amount", v.lowCloudAmountOktas);
    appendValue(out, "low_cloud", v.lowCloudType);
    appendValue(out, "middle_cloud", v.middleCloudType);
    appendValue(out, "high_cloud", v.highCloudType);
    appendValue(out, "cloud_base_code", v.cloudBaseCode);
    appendValue(out, "cloud_base_lower", v.cloudBaseLowerM);
    appendValue(out, "cloud_base_upper", v.cloudBaseUpperM);
    appendValue(out, "visibility", v.visibilityM);
    appendValue(out, "wind_direction", v.windDirectionDeg);
    appendValue(out, "wind_speed", v.windSpeedMs);
    appendValue(out, "wind_speed_reported", v.windSpeedAsReported);
    appendValue(out, "gust", v.gustMs);
    appendValue(out, "max_temperature", v.maxTemperatureC);
    appendValue(out, "min_temperature", v.minTemperatureC);
    appendValue(out, "snow_depth", v.snowDepthCm);
    appendValue(out, "snow_depth_code", v.snowDepthCode);
    appendValue(out, "state_of_ground", v.stateOfGround);
    appendValue(out, "state_of_ground_with_snow", v.stateOfGroundWithSnow);
    appendValue(out, "sunshine", v.sunshineHours);
    appendValue(out, "sunshine_past_hour", v.sunshinePastHourH);
    appendValue(out, "sea_surface_temperature", v.seaSurfaceTemperatureC);
    out += '}';
}

void appendElement(JsonText& out, const Element& e) {
    out += "{\"name\":\"";
    out += e.name;  // static snake_case text: nothing to escape
    out += "\",\"value\":";
    if (e.state == ValueState::Reported) {
        appendJsonNumber(out, e.value);
    } else {
        out += "null,\"state\":\"";
        out += StateName(e.state);
        out += '"';
    }
    if (!e.unit.empty()) {
        out += ",\"unit\":";
        appendOwnText(out, e.unit);
    }
    if (e.code >= 0) {
        out += ",\"code\":";
        appendInteger(out, e.code);
    }
    if (!e.codeTable.empty()) {
        out += ",\"table\":\"";
        out += e.codeTable;
        out += '"';
    }
    if (!e.meaning.empty()) {
        out += ",\"meaning\":";
        appendOwnText(out, e.meaning);
    }
    out += '}';
}

void appendGroups(JsonText& out, const SynopReport& r) {
    out += "\"groups\":[";
    bool firstGroup = true;
    for (const ReportGroup& g : r.groups) {
        if (!firstGroup) out += ',';
        firstGroup = false;
        out += "{\"offset\":";
        appendInteger(out, g.offset);
        out += ",\"text\":";
        appendJsonString(out, r.groupText(g));
        out += ",\"section\":";
        appendInteger(out, g.section);
        out += ",\"form\":";
        appendOwnText(out, g.form);
        out += ",\"status\":\"";
        out += StatusName(g.status);
        out += '"';
        if (g.keptRaw) out += ",\"kept_raw\":true";
        if (!g.message.empty()) {
            out += ",\"message\":";
            appendJsonString(out, g.message);
        }
        out += ",\"elements\":[";
        bool firstElement = true;
        for (const Element& e : r.elementsOf(g)) {
            if (!firstElement) out += ',';
            firstElement = false;
            appendElement(out, e);
        }
        out += "]}";
    }
    out += ']';
}

void appendMissing(JsonText& out, const SynopReport& r) {
    out += "\"missing\":[";
    bool first = true;
    for (const MissingGroup& m : r.missing) {
        if (!first) out += ',';
        first = false;
        out += "{\"offset\":";
        appendInteger(out, m.offset);
        out += ",\"section\":";
        appendInteger(out, m.section);
        out += ",\"form\":";
        appendOwnText(out, m.form);
        out += ",\"status\":\"";
        out += StatusName(m.status);
        out += "\",\"message\":";
        appendJsonString(out, m.message);
        out += '}';
    }
    out += ']';
}

void appendVerdict(JsonText& out, const ReportVerdict& v) {
    out += "\"verdict\":{\"status\":\"";
    out += StatusName(v.worst);
    out += "\",\"suspicious\":";
    appendInteger(out, v.suspicious);
    out += ",\"invalid\":";
    appendInteger(out, v.invalid);
    out += ",\"not_placed\":";
    appendInteger(out, v.notPlaced);
    out += ",\"missing\":";
    appendInteger(out, v.missing);
    out += '}';
}

// ---- CSV.

struct CsvColumn {
    std::string_view name;
    const Observed<double> CommonValues::*real;
    const Observed<int> CommonValues::*code;
};

// The fixed columns after those of the source and section 0; units as in the JSON values.
constexpr CsvColumn kValueColumns[] = {
    {"air_temperature", &CommonValues::airTemperatureC, nullptr},
    {"dew_point", &CommonValues::dewPointC, nullptr},
    {"relative_humidity", &CommonValues::relativeHumidityPercent, nullptr},
    {"station_pressure", &CommonValues::stationPressureHpa, nullptr},
    {"sea_level_pressure", &CommonValues::seaLevelPressureHpa, nullptr},
    {"pressure_tendency", nullptr, &CommonValues::tendencyCharacteristic},
    {"pressure_change_3h", &CommonValues::pressureChange3hHpa, nullptr},
    {"precipitation_section1", &CommonValues::precipitationMm, nullptr},
    {"precipitation_section1_period", &CommonValues::precipitationPeriodH, nullptr},
    {"precipitation_section3", &CommonValues::precipitationSection3Mm, nullptr},
    {"precipitation_section3_period", &CommonValues::precipitationSection3PeriodH, nullptr},
    {"present_weather", nullptr, &CommonValues::presentWeather},
    {"past_weather_1", nullptr, &CommonValues::pastWeather1},
    {"past_weather_2", nullptr, &CommonValues::pastWeather2},
    {"total_cloud", nullptr, &CommonValues::totalCloudOktas},
    {"low_cloud_amount", nullptr, &CommonValues::lowCloudAmountOktas},
    {"low_cloud", nullptr, &CommonValues::lowCloudType},
    {"middle_cloud", nullptr, &CommonValues::middleCloudType},
    {"high_cloud", nullptr, &CommonValues::highCloudType},
    {"cloud_base_lower", &CommonValues::cloudBaseLowerM, nullptr},
    {"visibility", &CommonValues::visibilityM, nullptr},
    {"wind_direction", &CommonValues::windDirectionDeg, nullptr},
    {"wind_speed", &CommonValues::windSpeedMs, nullptr},
    {"gust", &CommonValues::gustMs, nullptr},
    {"max_temperature", &CommonValues::maxTemperatureC, nullptr},
    {"min_temperature", &CommonValues::minTemperatureC, nullptr},
    {"snow_depth", &CommonValues::snowDepthCm, nullptr},
    {"sunshine", &CommonValues::sunshineHours, nullptr},
};

// A field in double quotes when it holds a comma, a quote or a line break (RFC 4180).
void appendCsvField(std::string& out, std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

template <class T>
void appendCsvValue(std::string& out, const Observed<T>& value) {
    out += ',';
    if (value.state == ValueState::Reported) {
        appendJsonNumber(out, static_cast<double>(value.value));
    } else if (value.state == ValueState::NotReported) {
        out += '/';
    }
}

// ---- Explanation.

// An element's name for people: "air_temperature" reads "air temperature".
void appendSpokenName(std::string& out, std::string_view name) {
    for (char c : name) out += c == '_' ? ' ' : c;
}

// The shortest form, as std::to_chars chooses it. Not appendJsonNumber: for whole numbers from 100000 on
// this writes the shorter exponent form ("1e+05"), which explain has always shown.
void appendPlainNumber(std::string& out, double value) {
    char digits[32];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, static_cast<std::size_t>(end - digits));
}

void appendPadded(std::string& out, std::string_view text, std::size_t width) {
    out += text;
    if (text.size() < width) out.append(width - text.size(), ' ');
    out += ' ';
}

// Identifiers keep the digits they were sent with: station 07222 is not station 7222.
struct FixedWidthElement {
    std::string_view name;
    int digits;
};
constexpr FixedWidthElement kFixedWidthElements[] = {{"station_number", 5}};

void appendFixedWidth(std::string& out, double value, int digits) {
    char text[24];
    const char* end = std::to_chars(text, text + sizeof text, std::llround(value)).ptr;
    const auto length = static_cast<int>(end - text);
    if (length < digits) out.append(static_cast<std::size_t>(digits - length), '0');
    out.append(text, static_cast<std::size_t>(end - text));
}

// A speed in knots is shown as sent, beside its metres per second rounded for people: "3 kt, 1.5 m/s". The
// values hold the exact conversion; only the text is rounded.
void appendKnotsAndMetresPerSecond(std::string& out, double metresPerSecond) {
    constexpr double kMetresPerSecondPerKnot = 1852.0 / 3600.0;
    appendInteger(out, std::llround(metresPerSecond / kMetresPerSecondPerKnot));
    out += " kt, ";
    char text[32];
    const char* end =
        std::to_chars(text, text + sizeof text, metresPerSecond, std::chars_format::fixed, 1).ptr;
    out.append(text, static_cast<std::size_t>(end - text));
    out += " m/s";
}

// What one element says: "air temperature 25 degC", "wind direction: variable (99)",
// "total cloud cover 8: 8 oktas (code table 2700)". A value that is not reported is told by its meaning where
// the table gives one ("snow depth: snow cover, not continuous (998)").
void appendSpokenElement(std::string& out, const Element& e, WindUnit windUnit) {
    appendSpokenName(out, e.name);
    if (e.state != ValueState::Reported) {
        out += ": ";
        if (e.meaning.empty()) {
            out += StateName(e.state);
        } else {
            out += e.meaning;
        }
        if (e.code >= 0) {
            out += " (";
            appendInteger(out, e.code);
            out += ')';
        }
    } else {
        out += ' ';
        const auto fixed = std::find_if(std::begin(kFixedWidthElements), std::end(kFixedWidthElements),
                                        [&e](const FixedWidthElement& f) { return f.name == e.name; });
        if (fixed != std::end(kFixedWidthElements)) {
            appendFixedWidth(out, e.value, fixed->digits);
        } else if (e.unit == "m/s" && windUnit == WindUnit::Knots) {
            appendKnotsAndMetresPerSecond(out, e.value);
        } else {
            appendPlainNumber(out, e.value);
            if (!e.unit.empty()) {
                out += ' ';
                out += e.unit;
            }
        }
        if (!e.meaning.empty()) {
            out += ": ";
            out += e.meaning;
        }
    }
    if (!e.codeTable.empty()) {
        out += " (code table ";
        out += e.codeTable;
        out += ')';
    }
}

void appendOptionalTime(JsonText& out, std::string_view key, const std::optional<UtcTime>& time) {
    out += ',';
    appendKey(out, key);
    if (time) {
        appendJsonString(out, FormatUtcTime(*time));
    } else {
        out += "null";
    }
}

void appendVersionNumber(JsonText& out, std::string_view key, int version) {
    out += ',';
    appendKey(out, key);
    if (version > 0) {
        appendInteger(out, version);
    } else {
        out += "null";
    }
}

void appendObservation(JsonText& out, const ObservationFacts& facts) {
    if (const ObservationVersion* v = facts.version) {
        appendOptionalTime(out, "observed_at", v->observedAt);
        appendOptionalTime(out, "received_at", v->receivedAt);
        out += ",\"correction\":";
        if (v->revision.kind == BulletinRevision::Original) {
            out += "null";
        } else {
            appendJsonString(out, v->revision.text());
        }
        appendVersionNumber(out, "version", v->version);
        appendVersionNumber(out, "supersedes", v->supersedes);
        appendVersionNumber(out, "superseded_by", v->supersededBy);
        appendVersionNumber(out, "duplicate_of", v->duplicateOf);
        out += ",\"current\":";
        out += v->current ? "true" : "false";
    }
    if (const StationPosition* s = facts.station) {
        out += ",\"latitude\":";
        appendJsonNumber(out, s->latitude);
        out += ",\"longitude\":";
        appendJsonNumber(out, s->longitude);
        out += ",\"elevation\":";
        if (s->elevationMetres) {
            appendJsonNumber(out, *s->elevationMetres);
        } else {
            out += "null";
        }
        out += ",\"name\":";
        appendJsonString(out, s->name);
    }
}

}  // namespace

void AppendReportJson(std::string& buffer, const BulletinReport& source, const SynopReport* report,
                      const ObservationFacts* facts) {
    JsonText out(buffer);
    out += "{\"schema\":";
    appendInteger(out, kParseSchemaVersion);
    out += ',';
    appendSource(out, source);
    out += ",\"report\":";
    appendJsonString(out, source.text);
    out += ",\"type\":\"";
    out += FormName(source.form);
    out += "\",\"station\":";
    appendJsonString(out, source.station);
    out += ",\"nil\":";
    out += source.nil ? "true" : "false";
    out += ",\"unterminated\":";
    out += source.unterminated ? "true" : "false";
    out += ",\"truncated\":";
    out += source.truncated ? "true" : "false";
    out += ",\"garbled\":";
    out += source.garbled ? "true" : "false";
    out += ",\"stray\":";
    out += source.stray ? "true" : "false";
    if (facts != nullptr) appendObservation(out, *facts);
    out += ',';
    if (report == nullptr) {
        out += "\"section0\":null,\"values\":null,\"groups\":[],\"missing\":[],\"verdict\":null}\n";
        return;
    }
    if (source.stray) {
        // No report, so no section 0 and no values: only its groups, each one not placed.
        out += "\"section0\":null,\"values\":null";
    } else {
        appendSectionZero(out, *report);
        out += ',';
        appendCommonValues(out, report->values);
    }
    out += ',';
    appendGroups(out, *report);
    out += ',';
    appendMissing(out, *report);
    out += ',';
    appendVerdict(out, report->verdict);
    out += "}\n";
}

void AppendReportCsvHeader(std::string& out) {
    out += "file,line,offset,heading,type,station,nil,day,hour,minute,latitude,longitude";
    for (const CsvColumn& column : kValueColumns) {
        out += ',';
        out += column.name;
    }
    out +=
        ",verdict,suspicious,invalid,not_placed,observed_at,received_at,correction,version,supersedes,"
        "superseded_by,duplicate_of,current,elevation,name\n";
}

namespace {

// The observation's columns of a CSV row, each after a comma; empty without `facts`.
void appendObservationCsv(std::string& out, const ObservationFacts* facts) {
    const ObservationVersion* v = facts != nullptr ? facts->version : nullptr;
    const StationPosition* s = facts != nullptr ? facts->station : nullptr;
    const auto appendTime = [&](const std::optional<UtcTime>& time) {
        out += ',';
        if (time) out += FormatUtcTime(*time);
    };
    const auto appendVersion = [&](int version) {
        out += ',';
        if (version > 0) appendInteger(out, version);
    };
    if (v == nullptr) {
        out.append(8, ',');
    } else {
        appendTime(v->observedAt);
        appendTime(v->receivedAt);
        out += ',';
        out += v->revision.text();
        appendVersion(v->version);
        appendVersion(v->supersedes);
        appendVersion(v->supersededBy);
        appendVersion(v->duplicateOf);
        out += v->current ? ",true" : ",false";
    }
    out += ',';
    if (s != nullptr && s->elevationMetres) appendJsonNumber(out, *s->elevationMetres);
    out += ',';
    if (s != nullptr) appendCsvField(out, s->name);
}

void appendCsvPosition(std::string& out, const Observed<double>& fromReport, const StationPosition* station,
                       double StationPosition::*field) {
    if (fromReport.state == ValueState::Absent && station != nullptr) {
        out += ',';
        appendJsonNumber(out, station->*field);
    } else {
        appendCsvValue(out, fromReport);
    }
}

}  // namespace

void AppendReportCsvRow(std::string& out, const BulletinReport& source, const SynopReport* report,
                        const ObservationFacts* facts) {
    appendCsvField(out, source.origin.file);
    out += ',';
    appendInteger(out, static_cast<long long>(source.origin.line));
    out += ',';
    appendInteger(out, static_cast<long long>(source.origin.byteOffset));
    out += ',';
    if (source.origin.heading) appendCsvField(out, source.origin.heading->text());
    out += ',';
    out += FormName(source.form);
    out += ',';
    appendCsvField(out, source.station);
    out += source.nil ? ",true" : ",false";
    if (report == nullptr) {
        // Day, hour, minute, position, the values and the verdict: all absent.
        out.append(5 + std::size(kValueColumns) + 4, ',');
        appendObservationCsv(out, facts);
        out += '\n';
        return;
    }
    const StationPosition* station = facts != nullptr ? facts->station : nullptr;
    appendCsvValue(out, report->day);
    appendCsvValue(out, report->hour);
    appendCsvValue(out, report->minute);
    appendCsvPosition(out, report->latitudeDeg, station, &StationPosition::latitude);
    appendCsvPosition(out, report->longitudeDeg, station, &StationPosition::longitude);
    for (const CsvColumn& column : kValueColumns) {
        if (column.real != nullptr) {
            appendCsvValue(out, report->values.*column.real);
        } else {
            appendCsvValue(out, report->values.*column.code);
        }
    }
    out += ',';
    out += StatusName(report->verdict.worst);
    out += ',';
    appendInteger(out, report->verdict.suspicious);
    out += ',';
    appendInteger(out, report->verdict.invalid);
    out += ',';
    appendInteger(out, report->verdict.notPlaced);
    appendObservationCsv(out, facts);
    out += '\n';
}

void AppendExplanation(std::string& out, const BulletinReport& source, const SynopReport* report,
                       const ObservationFacts* facts) {
    out += source.origin.file.empty() ? "-" : source.origin.file;
    out += ':';
    appendInteger(out, static_cast<long long>(source.origin.line));
    if (source.origin.heading) {
        out += " (";
        out += source.origin.heading->text();
        out += ')';
    }
    out += ": ";
    if (source.stray) {
        out += "text that is no report";
    } else {
        out += FormName(source.form);
        out += " report of ";
        out += source.station;
    }
    if (const ObservationVersion* v = facts != nullptr ? facts->version : nullptr) {
        if (v->observedAt) out += ", observed " + FormatUtcMinute(*v->observedAt) + " UTC";
        out += ", version ";
        appendInteger(out, v->version);
        if (v->revision.kind != BulletinRevision::Original) out += " (" + v->revision.text() + ")";
        if (v->current) out += ", current";
        if (v->duplicateOf > 0) {
            out += ", a duplicate of version ";
            appendInteger(out, v->duplicateOf);
        } else if (v->supersededBy > 0) {
            out += ", replaced by version ";
            appendInteger(out, v->supersededBy);
        }
    }
    if (report == nullptr) {
        out += ": NIL, the station sent no observation\n  ";
        out += source.text;
        out += "\n\n";
        return;
    }
    const bool dated = facts != nullptr && facts->version != nullptr && facts->version->observedAt;
    if (!dated && !source.stray && report->day.isReported() && report->hour.isReported()) {
        out += ", day ";
        appendInteger(out, report->day.value);
        out += " at ";
        const auto twoDigits = [&out](int value) {
            if (value >= 0 && value < 10) out += '0';
            appendInteger(out, value);
        };
        twoDigits(report->hour.value);
        out += ':';
        twoDigits(report->minute.isReported() ? report->minute.value : 0);
        out += " UTC";
    }
    const ReportVerdict& v = report->verdict;
    if (v.worst == GroupStatus::Decoded) {
        out += ": every group decoded\n";
    } else {
        out += ':';
        bool firstCount = true;
        const auto count = [&out, &firstCount](int n, std::string_view what) {
            if (n == 0) return;
            out += firstCount ? " " : ", ";
            firstCount = false;
            appendInteger(out, n);
            out += ' ';
            out += what;
        };
        count(v.suspicious, v.suspicious == 1 ? "suspicious group" : "suspicious groups");
        count(v.invalid, v.invalid == 1 ? "invalid group" : "invalid groups");
        count(v.notPlaced, v.notPlaced == 1 ? "group not placed" : "groups not placed");
        count(v.missing, v.missing == 1 ? "group missing" : "groups missing");
        out += '\n';
    }

    // Each group: its text and symbolic form, then one element per line beside it, then its diagnosis. A
    // group the report lacks stands where it belongs, "@" and its offset in place of its text.
    constexpr std::size_t kTextWidth = 7;
    constexpr std::size_t kFormWidth = 12;
    const std::string indent(2 + kTextWidth + 1 + kFormWidth + 1, ' ');
    int lastSection = -1;
    const auto sectionLine = [&out, &lastSection](int section) {
        if (section == lastSection) return;
        out += "  section ";
        appendInteger(out, section);
        out += '\n';
        lastSection = section;
    };
    std::size_t nextMissing = 0;
    const auto missingUpTo = [&](std::uint64_t offset) {
        for (; nextMissing < report->missing.size() && report->missing[nextMissing].offset <= offset;
             ++nextMissing) {
            const MissingGroup& m = report->missing[nextMissing];
            sectionLine(m.section);
            out += "  ";
            appendPadded(out, "@" + std::to_string(m.offset), kTextWidth);
            appendPadded(out, m.form, kFormWidth);
            out += "** ";
            out += StatusName(m.status);
            out += ": ";
            out += m.message;
            out += '\n';
        }
    };
    for (const ReportGroup& g : report->groups) {
        missingUpTo(g.offset);
        sectionLine(g.section);
        out += "  ";
        appendPadded(out, report->groupText(g), kTextWidth);
        appendPadded(out, g.form, kFormWidth);
        bool first = true;
        for (const Element& e : report->elementsOf(g)) {
            if (!first) {
                out += '\n';
                out += indent;
            }
            first = false;
            appendSpokenElement(out, e, report->windUnit);
        }
        if (g.status != GroupStatus::Decoded || !g.message.empty()) {
            if (!first) {
                out += '\n';
                out += indent;
            }
            first = false;
            if (g.status != GroupStatus::Decoded) {
                out += "** ";
                out += StatusName(g.status);
                out += ": ";
            } else {
                out += "note: ";
            }
            out += g.message;
        }
        out += '\n';
    }
    missingUpTo(UINT64_MAX);
    out += '\n';
}
