// vantrel-report-dump: reads reports from standard input, one a line, and writes for each a JSON object
// with the common values and every group's diagnosis and elements. A development aid for comparing the full
// reading with other decoders' output (see tools/compare_peers.py).
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "decode/report_decoder.h"

namespace {

void writeString(std::string& out, std::string_view s) {
    out += '"';
    for (char c : s) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte >= 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", byte);
            out += buffer;
        } else {
            out += c;
        }
    }
    out += '"';
}

void writeNumber(std::string& out, double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.10g", value);
    out += buffer;
}

template <class T>
void writeObserved(std::string& out, std::string_view name, const Observed<T>& v) {
    out += ',';
    writeString(out, name);
    out += ':';
    if (v.state == ValueState::Reported) {
        writeNumber(out, static_cast<double>(v.value));
    } else {
        writeString(out, StateName(v.state));
    }
}

}  // namespace

int main() {
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const SynopReport r = DecodeReport(line);
        const CommonValues& v = r.values;
        std::string out = "{\"form\":";
        writeString(out, FormName(r.form));
        out += ",\"station\":";
        writeString(out, r.stationId);
        writeObserved(out, "station_number", r.stationNumber);
        writeObserved(out, "day", r.day);
        writeObserved(out, "hour", r.hour);
        writeObserved(out, "minute", r.minute);
        writeObserved(out, "latitude", r.latitudeDeg);
        writeObserved(out, "longitude", r.longitudeDeg);
        writeObserved(out, "air_temperature", v.airTemperatureC);
        writeObserved(out, "dew_point", v.dewPointC);
        writeObserved(out, "relative_humidity", v.relativeHumidityPercent);
        writeObserved(out, "station_pressure", v.stationPressureHpa);
        writeObserved(out, "sea_level_pressure", v.seaLevelPressureHpa);
        writeObserved(out, "standard_surface", v.standardSurfaceHpa);
        writeObserved(out, "geopotential", v.geopotentialGpm);
        writeObserved(out, "tendency", v.tendencyCharacteristic);
        writeObserved(out, "pressure_change_3h", v.pressureChange3hHpa);
        writeObserved(out, "pressure_change_24h", v.pressureChange24hHpa);
        writeObserved(out, "precipitation", v.precipitationMm);
        writeObserved(out, "precipitation_period", v.precipitationPeriodH);
        writeObserved(out, "precipitation_3", v.precipitationSection3Mm);
        writeObserved(out, "precipitation_3_period", v.precipitationSection3PeriodH);
        writeObserved(out, "precipitation_24h", v.precipitation24hMm);
        writeObserved(out, "present_weather", v.presentWeather);
        writeObserved(out, "past_weather_1", v.pastWeather1);
        writeObserved(out, "past_weather_2", v.pastWeather2);
        writeObserved(out, "total_cloud", v.totalCloudOktas);
        writeObserved(out, "low_cloud_amount", v.lowCloudAmountOktas);
        writeObserved(out, "low_cloud", v.lowCloudType);
        writeObserved(out, "middle_cloud", v.middleCloudType);
        writeObserved(out, "high_cloud", v.highCloudType);
        writeObserved(out, "cloud_base_code", v.cloudBaseCode);
        writeObserved(out, "cloud_base_lower", v.cloudBaseLowerM);
        writeObserved(out, "visibility", v.visibilityM);
        writeObserved(out, "wind_direction", v.windDirectionDeg);
        writeObserved(out, "wind_speed_ms", v.windSpeedMs);
        writeObserved(out, "wind_speed_reported", v.windSpeedAsReported);
        writeObserved(out, "gust_ms", v.gustMs);
        writeObserved(out, "max_temperature", v.maxTemperatureC);
        writeObserved(out, "min_temperature", v.minTemperatureC);
        writeObserved(out, "snow_depth", v.snowDepthCm);
        writeObserved(out, "state_of_ground", v.stateOfGround);
        writeObserved(out, "sunshine", v.sunshineHours);
        writeObserved(out, "sunshine_hour", v.sunshinePastHourH);
        out += ",\"worst\":";
        writeString(out, StatusName(r.verdict.worst));
        out += ",\"groups\":[";
        bool firstGroup = true;
        for (const ReportGroup& g : r.groups) {
            if (!firstGroup) out += ',';
            firstGroup = false;
            out += "{\"text\":";
            writeString(out, r.groupText(g));
            out += ",\"section\":";
            writeNumber(out, g.section);
            out += ",\"form\":";
            writeString(out, g.form);
            out += ",\"status\":";
            writeString(out, StatusName(g.status));
            if (!g.message.empty()) {
                out += ",\"message\":";
                writeString(out, g.message);
            }
            out += ",\"elements\":{";
            bool firstElement = true;
            for (const Element& e : r.elementsOf(g)) {
                if (!firstElement) out += ',';
                firstElement = false;
                writeString(out, e.name);
                out += ':';
                if (e.state == ValueState::Reported) {
                    writeNumber(out, e.value);
                } else {
                    writeString(out, StateName(e.state));
                }
            }
            out += "}}";
        }
        out += "]}\n";
        std::fwrite(out.data(), 1, out.size(), stdout);
    }
    return 0;
}
