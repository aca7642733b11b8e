#include "cli/report_writers.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace {

// ---- JSON pieces, appended in place: a batch writes millions of them.

// Bytes as a JSON string. Valid UTF-8 passes as it is (file names may hold it); control characters are
// escaped, and a byte that is not part of valid UTF-8 becomes U+FFFD, so the line is always valid JSON.
void appendJsonString(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    std::size_t plainFrom = 0;
    const auto flushPlain = [&](std::size_t upTo) { out.append(text.data() + plainFrom, upTo - plainFrom); };
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\') {
            ++i;
            continue;
        }
        flushPlain(i);
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
            ++i;
        } else if (byte < 0x20 || byte == 0x7F) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
            ++i;
        } else {
            // A multi-byte sequence: lead byte and its continuation bytes, without overlongs or surrogates.
            std::size_t length = byte >= 0xC2 && byte <= 0xDF   ? 2
                                 : byte >= 0xE0 && byte <= 0xEF ? 3
                                 : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                                : 0;
            bool valid = length != 0 && i + length <= text.size();
            for (std::size_t k = 1; valid && k < length; ++k) {
                valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
            }
            if (valid && length >= 3) {
                const auto second = static_cast<unsigned char>(text[i + 1]);
                valid = !(byte == 0xE0 && second < 0xA0) && !(byte == 0xED && second > 0x9F) &&
                        !(byte == 0xF0 && second < 0x90) && !(byte == 0xF4 && second > 0x8F);
            }
            if (valid) {
                out.append(text.data() + i, length);
                i += length;
            } else {
                out += "\\ufffd";
                ++i;
            }
        }
        plainFrom = i;
    }
    flushPlain(text.size());
    out += '"';
}

void appendKey(std::string& out, std::string_view key) {
    out += '"';
    out += key;
    out += "\":";
}

// The shortest text that reads back as the same number; JSON has no infinity or NaN.
void appendJsonNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char digits[32];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void appendInteger(std::string& out, long long value) {
    char digits[24];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// A common value: a number when reported, null when the report says "not reported"; an absent value has no
// key at all, so that `has(key)` tells absent from not reported.
template <class T>
void appendValue(std::string& out, std::string_view key, const Observed<T>& value) {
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

void appendSource(std::string& out, const BulletinReport& source) {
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

void appendSectionZero(std::string& out, const SynopReport& r) {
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
void appendCommonValues(std::string& out, const CommonValues& v) {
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

void appendElement(std::string& out, const Element& e) {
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
        appendJsonString(out, e.unit);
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
        appendJsonString(out, e.meaning);
    }
    out += '}';
}

void appendGroups(std::string& out, const SynopReport& r) {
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
        appendJsonString(out, g.form);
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

void appendVerdict(std::string& out, const ReportVerdict& v) {
    out += "\"verdict\":{\"status\":\"";
    out += StatusName(v.worst);
    out += "\",\"suspicious\":";
    appendInteger(out, v.suspicious);
    out += ",\"invalid\":";
    appendInteger(out, v.invalid);
    out += ",\"not_placed\":";
    appendInteger(out, v.notPlaced);
    out += '}';
}

std::string_view typeOf(const BulletinReport& source) { return FormName(source.form); }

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

void appendPlainNumber(std::string& out, double value) {
    char digits[32];
    out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void appendPadded(std::string& out, std::string_view text, std::size_t width) {
    out += text;
    if (text.size() < width) out.append(width - text.size(), ' ');
    out += ' ';
}

// What one element says: "air temperature 25 degC", "wind direction: not reported",
// "total cloud cover 8: 8 oktas (code table 2700)".
void appendSpokenElement(std::string& out, const Element& e) {
    appendSpokenName(out, e.name);
    if (e.state != ValueState::Reported) {
        out += ": ";
        out += StateName(e.state);
        if (e.code >= 0) {
            out += " (";
            appendInteger(out, e.code);
            out += ')';
        }
    } else {
        out += ' ';
        appendPlainNumber(out, e.value);
        if (!e.unit.empty()) {
            out += ' ';
            out += e.unit;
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

}  // namespace

void AppendReportJson(std::string& out, const BulletinReport& source, const SynopReport* report) {
    out += "{\"schema\":";
    appendInteger(out, kParseSchemaVersion);
    out += ',';
    appendSource(out, source);
    out += ",\"report\":";
    appendJsonString(out, source.text);
    out += ",\"type\":\"";
    out += typeOf(source);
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
    out += ',';
    if (report == nullptr) {
        out += "\"section0\":null,\"values\":null,\"groups\":[],\"verdict\":null}\n";
        return;
    }
    appendSectionZero(out, *report);
    out += ',';
    appendCommonValues(out, report->values);
    out += ',';
    appendGroups(out, *report);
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
    out += ",verdict,suspicious,invalid,not_placed\n";
}

void AppendReportCsvRow(std::string& out, const BulletinReport& source, const SynopReport* report) {
    appendCsvField(out, source.origin.file);
    out += ',';
    appendInteger(out, static_cast<long long>(source.origin.line));
    out += ',';
    appendInteger(out, static_cast<long long>(source.origin.byteOffset));
    out += ',';
    if (source.origin.heading) appendCsvField(out, source.origin.heading->text());
    out += ',';
    out += typeOf(source);
    out += ',';
    appendCsvField(out, source.station);
    out += source.nil ? ",true" : ",false";
    if (report == nullptr) {
        // Day, hour, minute, position, the values and the verdict: all absent.
        out.append(5 + std::size(kValueColumns) + 4, ',');
        out += '\n';
        return;
    }
    appendCsvValue(out, report->day);
    appendCsvValue(out, report->hour);
    appendCsvValue(out, report->minute);
    appendCsvValue(out, report->latitudeDeg);
    appendCsvValue(out, report->longitudeDeg);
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
    out += '\n';
}

void AppendExplanation(std::string& out, const BulletinReport& source, const SynopReport* report) {
    out += source.origin.file.empty() ? "-" : source.origin.file;
    out += ':';
    appendInteger(out, static_cast<long long>(source.origin.line));
    if (source.origin.heading) {
        out += " (";
        out += source.origin.heading->text();
        out += ')';
    }
    out += ": ";
    out += typeOf(source);
    out += " report of ";
    out += source.station;
    if (report == nullptr) {
        out += ": NIL, the station sent no observation\n  ";
        out += source.text;
        out += "\n\n";
        return;
    }
    if (report->day.isReported() && report->hour.isReported()) {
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
        const auto count = [&out](int n, std::string_view what) {
            if (n == 0) return;
            out += ' ';
            appendInteger(out, n);
            out += ' ';
            out += what;
        };
        count(v.suspicious, v.suspicious == 1 ? "suspicious group" : "suspicious groups");
        count(v.invalid, v.invalid == 1 ? "invalid group" : "invalid groups");
        count(v.notPlaced, v.notPlaced == 1 ? "group not placed" : "groups not placed");
        out += '\n';
    }

    // Each group: its text and symbolic form, then one element per line beside it, then its diagnosis.
    constexpr std::size_t kTextWidth = 7;
    constexpr std::size_t kFormWidth = 12;
    const std::string indent(2 + kTextWidth + 1 + kFormWidth + 1, ' ');
    int lastSection = -1;
    for (const ReportGroup& g : report->groups) {
        if (g.section != lastSection) {
            out += "  section ";
            appendInteger(out, g.section);
            out += '\n';
            lastSection = g.section;
        }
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
            appendSpokenElement(out, e);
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
    out += '\n';
}
