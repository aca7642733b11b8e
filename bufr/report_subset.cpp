#include "bufr/report_subset.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string_view>

namespace {

constexpr double kZeroCelsius = 273.15;

BufrValue valueOf(const Observed<double>& v) { return v.isReported() ? BufrValue(v.value) : std::nullopt; }

std::optional<int> codeOf(const Observed<int>& v) {
    return v.isReported() ? std::optional<int>(v.value) : std::nullopt;
}

BufrValue plus(const Observed<double>& v, double offset, double factor = 1) {
    return v.isReported() ? BufrValue(v.value * factor + offset) : std::nullopt;
}

// The first element of that name the reading gave a value, with its group.
const Element* reported(const SynopReport& r, std::string_view name) {
    for (const Element& e : r.elements) {
        if (e.name == name && e.state == ValueState::Reported) return &e;
    }
    return nullptr;
}

// 020012 of a cloud type: the figure plus `base`, '/' (not reported) as "not visible".
std::optional<int> cloudType(const Observed<int>& v, int base, int notVisible) {
    if (v.isReported()) return v.value + base;
    if (v.state == ValueState::NotReported) return notVisible;
    return std::nullopt;
}

// The element of that name in the first usable group of that form in section 3, when reported.
const Element* reportedIn(const SynopReport& r, std::string_view form, std::string_view name) {
    for (const ReportGroup& g : r.groups) {
        if (g.form != form || g.section != 3 || g.status == GroupStatus::Invalid ||
            g.status == GroupStatus::NotPlaced) {
            continue;
        }
        for (const Element& e : r.elementsOf(g)) {
            if (e.name == name && e.state == ValueState::Reported) return &e;
        }
        return nullptr;
    }
    return nullptr;
}

// A code figure through a table of degrees; -1 in the table is missing.
BufrValue degreesOf(const Element* e, const int (&table)[10]) {
    if (e == nullptr || e->code < 0 || e->code > 9 || table[e->code] < 0) return std::nullopt;
    return table[e->code];
}

// j5 of the radiation groups (0FFFF to 6FFFF) by element, and where 302045 puts each; net and long-wave
// carry the direction as their sign (upward and negative net as negative), since 302045 has one of each.
struct RadiationRow {
    std::string_view name;
    BufrValue BufrRadiation::*slot;
    double sign;
};
constexpr RadiationRow kRadiationRows[] = {
    {"net_radiation_positive", &BufrRadiation::net, 1},
    {"net_radiation_negative", &BufrRadiation::net, -1},
    {"global_solar_radiation", &BufrRadiation::global, 1},
    {"diffuse_solar_radiation", &BufrRadiation::diffuse, 1},
    {"downward_long_wave_radiation", &BufrRadiation::longWave, 1},
    {"upward_long_wave_radiation", &BufrRadiation::longWave, -1},
    {"short_wave_radiation", &BufrRadiation::shortWave, 1},
    {"direct_solar_radiation", &BufrRadiation::direct, 1},
};

}  // namespace

int PastWeatherPeriodHours(int hour) {
    if (hour % 6 == 0) return 6;
    if (hour % 3 == 0) return 3;
    return 1;
}

BufrSubset SubsetOfReport(const SynopReport& r, const ReportContext& context,
                          std::vector<std::string>& notes) {
    BufrSubset s;
    const CommonValues& v = r.values;
    for (const ReportGroup& g : r.groups) {
        if (g.status == GroupStatus::Invalid || g.status == GroupStatus::NotPlaced) {
            notes.push_back("group '" + std::string(r.groupText(g)) + "' (" + std::string(g.form) +
                            "): " + g.message + "; its values are written as missing");
        }
    }
    if (r.stationNumber.isReported()) {
        s.block = r.stationNumber.value / 1000;
        s.station = r.stationNumber.value % 1000;
    }
    if (const StationPosition* p = context.station) {
        s.wigosId = p->wigosId;
        s.name = p->name;
        s.latitude = p->latitude;
        s.longitude = p->longitude;
        if (p->elevationMetres) s.stationHeight = *p->elevationMetres;
    }
    if (context.observedAt) {
        const auto day = std::chrono::floor<std::chrono::days>(*context.observedAt);
        const std::chrono::year_month_day date(day);
        const std::chrono::hh_mm_ss time(*context.observedAt - day);
        s.year = static_cast<int>(date.year());
        s.month = static_cast<int>(static_cast<unsigned>(date.month()));
        s.day = static_cast<int>(static_cast<unsigned>(date.day()));
        s.hour = static_cast<int>(time.hours().count());
        s.minute = static_cast<int>(time.minutes().count());
    } else {
        s.day = codeOf(r.day);
        s.hour = codeOf(r.hour);
        s.minute = r.minute.isReported() ? r.minute.value : 0;
    }
    s.updateSequence = context.updateSequence;

    const Element* ix = reported(r, "station_operation");
    const int stationOperation = ix != nullptr ? ix->code : -1;
    s.stationType = stationOperation >= 4 ? 0 : 1;

    s.stationPressure = plus(v.stationPressureHpa, 0, 100);
    s.seaLevelPressure = plus(v.seaLevelPressureHpa, 0, 100);
    s.pressureChange3h = plus(v.pressureChange3hHpa, 0, 100);
    s.pressureChange24h = plus(v.pressureChange24hHpa, 0, 100);
    s.tendency = codeOf(v.tendencyCharacteristic);
    if (v.standardSurfaceHpa.isReported()) s.standardLevel = v.standardSurfaceHpa.value * 100.0;
    s.geopotential = valueOf(v.geopotentialGpm);

    s.airTemperature = plus(v.airTemperatureC, kZeroCelsius);
    s.dewPoint = plus(v.dewPointC, kZeroCelsius);
    s.relativeHumidity = valueOf(v.relativeHumidityPercent);
    s.visibility = valueOf(v.visibilityM);

    // Clouds.
    if (v.totalCloudOktas.isReported()) {
        static constexpr int kPercent[] = {0, 13, 25, 38, 50, 63, 75, 88, 100, 113};
        const int n = v.totalCloudOktas.value;
        if (n >= 0 && n <= 9) s.cloudCover = kPercent[n];
    }
    const bool clear = v.totalCloudOktas.isReported() && v.totalCloudOktas.value == 0;
    const bool cloudGroup =
        v.lowCloudAmountOktas.state != ValueState::Absent || v.lowCloudType.state != ValueState::Absent ||
        v.middleCloudType.state != ValueState::Absent || v.highCloudType.state != ValueState::Absent;
    if (cloudGroup) {
        s.cloudAmount = codeOf(v.lowCloudAmountOktas);
        if (!s.cloudAmount) s.cloudAmount = 15;
        s.cloudTypes[0] = cloudType(v.lowCloudType, 30, 62);
        s.cloudTypes[1] = cloudType(v.middleCloudType, 20, 61);
        s.cloudTypes[2] = cloudType(v.highCloudType, 10, 60);
    } else if (clear) {
        // No cloud: no amount and no type of any level (B/C1: 0 and 30, 20, 10).
        s.cloudAmount = 0;
        s.cloudTypes[0] = 30;
        s.cloudTypes[1] = 20;
        s.cloudTypes[2] = 10;
    }
    if (v.cloudBaseLowerM.isReported() &&
        !(clear && v.cloudBaseCode.isReported() && v.cloudBaseCode.value == 9)) {
        s.cloudBase = v.cloudBaseLowerM.value;
    }

    // Present and past weather; without a 7-group, ix tells why.
    const bool automaticTables = v.weatherTables == WeatherTables::Automatic;
    const int pastBase = automaticTables ? 10 : 0;
    if (v.presentWeather.isReported())
        s.presentWeather = v.presentWeather.value + (automaticTables ? 100 : 0);
    if (v.pastWeather1.isReported()) s.pastWeather1 = v.pastWeather1.value + pastBase;
    if (v.pastWeather2.isReported()) s.pastWeather2 = v.pastWeather2.value + pastBase;
    if ((stationOperation == 2 || stationOperation == 5) && v.presentWeather.state == ValueState::Absent) {
        s.presentWeather = 508;
        s.pastWeather1 = 10;
        s.pastWeather2 = 10;
    }
    const int hour = s.hour.value_or(0);
    if (s.pastWeather1 || s.pastWeather2 || s.presentWeather) {
        s.pastWeatherPeriodHours = -PastWeatherPeriodHours(hour);
    }

    // Precipitation: a trace (RRR 990) as -0.1.
    bool trace[4] = {};
    for (const ReportGroup& g : r.groups) {
        if (g.form != "6RRRtR" || g.section > 3) continue;
        for (const Element& e : r.elementsOf(g)) {
            if (e.name == "precipitation_amount" && e.code == 990) trace[g.section] = true;
        }
    }
    BufrPeriodAmount section1{plus(v.precipitationPeriodH, 0, -1), valueOf(v.precipitationMm)};
    BufrPeriodAmount section3{plus(v.precipitationSection3PeriodH, 0, -1),
                              valueOf(v.precipitationSection3Mm)};
    if (trace[1] && section1.amount) section1.amount = -0.1;
    if (trace[3] && section3.amount) section3.amount = -0.1;
    s.precipitation = {section1, section3};
    if (v.precipitation24hMm.isReported()) {
        const Element* e = reported(r, "precipitation_24h");
        s.precipitation24h = e != nullptr && e->code == 9999 ? -0.1 : v.precipitation24hMm.value;
    }

    // Wind: calm as 0 and 0, variable as 0 with its speed; 002002 says the unit it was measured in.
    s.windInstrumentation =
        r.windUnit == WindUnit::Knots ? (r.windMeasured ? 12 : 4) : (r.windMeasured ? 8 : 0);
    if (r.windUnit == WindUnit::Unknown) s.windInstrumentation.reset();
    s.windSpeed = valueOf(v.windSpeedMs);
    if (v.calm || v.windVariable) {
        s.windDirection = 0;
    } else {
        s.windDirection = valueOf(v.windDirectionDeg);
    }
    BufrValue gustPeriodHours;
    for (const Element& e : r.elements) {
        if (e.state != ValueState::Reported) continue;
        if (e.name == "period_of_next_group") gustPeriodHours = e.value;
        if (e.name == "highest_gust_10_min") {
            s.gusts.push_back({-10.0 / 60.0, e.value});
        } else if (e.name == "highest_gust_past_weather_period") {
            const double hours = gustPeriodHours ? *gustPeriodHours : PastWeatherPeriodHours(hour);
            s.gusts.push_back({-hours, e.value});
            gustPeriodHours.reset();
        }
    }

    // Section 3.
    if (v.maxTemperatureC.isReported()) s.maxTemperature = {-12.0, v.maxTemperatureC.value + kZeroCelsius};
    if (v.minTemperatureC.isReported()) s.minTemperature = {-12.0, v.minTemperatureC.value + kZeroCelsius};
    if (v.stateOfGround.isReported()) s.stateOfGround = v.stateOfGround.value;
    if (v.stateOfGroundWithSnow.isReported()) s.stateOfGround = v.stateOfGroundWithSnow.value + 10;
    if (v.snowDepthCode.isReported()) {
        const int sss = v.snowDepthCode.value;
        if (sss == 997) {
            s.snowDepth = -0.01;
        } else if (sss == 998) {
            s.snowDepth = -0.02;
        } else if (v.snowDepthCm.isReported()) {
            s.snowDepth = v.snowDepthCm.value / 100.0;
        }
    }
    // Cloud layers (8NsChshs): 008002 counts the layers other than Cb (1, 2, 3), a Cb layer is 4.
    int layers = 0;
    for (const ReportGroup& g : r.groups) {
        if (g.form != "8NsChshs" || g.section != 3 || g.status == GroupStatus::Invalid ||
            g.status == GroupStatus::NotPlaced) {
            continue;
        }
        BufrCloudLayer layer;
        for (const Element& e : r.elementsOf(g)) {
            if (e.name == "cloud_layer_amount" && e.state == ValueState::Reported) layer.amount = e.code;
            if (e.name == "cloud_layer_genus") {
                if (e.state == ValueState::Reported) layer.genus = e.code;
                if (e.state == ValueState::NotReported) layer.genus = 59;
            }
            if (e.name == "cloud_layer_base_height" && e.state == ValueState::Reported) layer.base = e.value;
        }
        layer.significance = layer.genus && *layer.genus == 9 ? 4 : std::min(++layers, 3);
        s.cloudLayers.push_back(layer);
    }

    // 56DLDMDH (302047) and 57CDaeC (302048): directions through code table 0700, the elevation through 1004.
    static constexpr std::string_view kDrift[] = {"low_cloud_drift_direction", "middle_cloud_drift_direction",
                                                  "high_cloud_drift_direction"};
    for (std::size_t i = 0; i < 3; ++i)
        s.cloudDrift[i] = degreesOf(reportedIn(r, "56DLDMDH", kDrift[i]), kDirectionDegrees);
    if (const Element* c = reportedIn(r, "57CDaeC", "cloud_genus")) s.cloudDirectionGenus = c->code;
    s.cloudBearing = degreesOf(reportedIn(r, "57CDaeC", "cloud_direction"), kDirectionDegrees);
    s.cloudElevation = degreesOf(reportedIn(r, "57CDaeC", "cloud_elevation_angle"), kElevationDegrees);
    for (const ReportGroup& g : r.groups) {
        if (g.form != "57CDaeC" || g.section != 3) continue;
        for (const Element& e : r.elementsOf(g)) {
            // C = / as for a layer: not visible.
            if (e.name == "cloud_genus" && e.state == ValueState::NotReported) s.cloudDirectionGenus = 59;
        }
        break;
    }

    // 3EsnTgTg or 0TgTgRcRt, whichever the Region uses: the ground minimum (012113 of 302037).
    const Element* groundMinimum = reportedIn(r, "3EsnTgTg", "ground_minimum_temperature");
    if (groundMinimum == nullptr) groundMinimum = reportedIn(r, "0TgTgRcRt", "ground_minimum_temperature");
    if (groundMinimum != nullptr) s.groundMinimum = groundMinimum->value + kZeroCelsius;

    // 5EEEiE: evaporation over the past 24 hours (EEE is a day's amount).
    if (const Element* e = reportedIn(r, "5EEEiE", "evaporation")) {
        s.evaporationPeriodHours = -24;
        s.evaporation = e->value;
        if (const Element* i = reportedIn(r, "5EEEiE", "evaporation_instrument"))
            s.evaporationInstrument = i->code;
    }

    // 54g0sndT: the change began g0 hours before the observation and runs to it.
    if (const Element* e = reportedIn(r, "54g0sndT", "temperature_change")) {
        if (const Element* g0 = reportedIn(r, "54g0sndT", "temperature_change_time_code")) {
            s.temperatureChangeStartHours = -g0->value;
            s.temperatureChangeEndHours = 0;
            s.temperatureChange = e->value;
        }
    }

    // Radiation: the groups after 553SS cover the past hour, those after 55SSS the past 24 hours; both are
    // read in kJ m-2.
    for (const ReportGroup& g : r.groups) {
        if (g.section != 3 || g.status == GroupStatus::Invalid || g.status == GroupStatus::NotPlaced)
            continue;
        const bool hourly = g.form.size() == 5 && g.form.substr(1) == "FFFF";
        const bool day = g.form.size() == 13 && g.form.substr(1) == "F24F24F24F24";
        if (!hourly && !day) continue;
        BufrRadiation& into = s.radiation[day ? 1 : 0];
        for (const Element& e : r.elementsOf(g)) {
            if (e.state != ValueState::Reported) continue;
            for (const RadiationRow& row : kRadiationRows) {
                if (row.name != e.name || (into.*row.slot).has_value()) continue;
                into.*row.slot = row.sign * e.value * 1000.0;
                into.periodHours = day ? -24 : -1;
            }
        }
    }

    // Section 4: N'C'H'H'Ct, the clouds whose base is below the station (302036).
    for (const ReportGroup& g : r.groups) {
        if (g.section != 4 || g.form != "N'C'H'H'Ct" || g.status == GroupStatus::Invalid ||
            g.status == GroupStatus::NotPlaced) {
            continue;
        }
        BufrCloudBelow cloud;
        for (const Element& e : r.elementsOf(g)) {
            if (e.state != ValueState::Reported) continue;
            if (e.name == "cloud_below_station_amount") cloud.amount = e.code;
            if (e.name == "cloud_below_station_genus") cloud.genus = e.code;
            if (e.name == "cloud_below_station_top_altitude") cloud.top = e.value;
            if (e.name == "cloud_below_station_top") cloud.description = e.code;
        }
        s.cloudsBelow.push_back(cloud);
    }

    if (v.sunshineHours.isReported()) s.sunshinePastDay = v.sunshineHours.value * 60;
    if (v.sunshinePastHourH.isReported()) s.sunshinePastHour = v.sunshinePastHourH.value * 60;
    return s;
}
