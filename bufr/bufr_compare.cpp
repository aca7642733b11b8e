#include "bufr/bufr_compare.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "bufr/bufr_text.h"
#include "decode/element_catalogue.h"

namespace {

BufrValue number(const std::optional<int>& v) {
    return v ? BufrValue(static_cast<double>(*v)) : std::nullopt;
}

// One element compared: where the report carries it, its catalogue row, how to take it from a subset and
// how close two values may be and still say the same.
struct Compared {
    std::string_view element;  // the catalogue's name
    std::string_view form;
    std::function<BufrValue(const BufrSubset&)> value;
    double tolerance = 0;
    // Maps a value onto the figure the report would send, where several values send the same one.
    std::function<BufrValue(const BufrValue&)> figure = nullptr;
    // The descriptor and unit where the catalogue's row has none (a period the text gives as a code figure).
    int descriptor = 0;
    std::string_view unit = {};
};

BufrValue visibilityFigure(const BufrValue& metres) {
    if (!metres) return std::nullopt;
    const double m = *metres;
    if (m < 100) return 0;
    if (m <= 5000) return std::floor(m / 100);
    if (m < 6000) return 50;
    if (m <= 30000) return 50 + std::floor(m / 1000);
    if (m <= 70000) return 80 + std::floor((m - 30000) / 5000);
    return 89;
}

BufrValue oktasFigure(const BufrValue& percent) {
    if (!percent) return std::nullopt;
    const long p = std::lround(*percent);
    if (p == 113) return 9;
    if (p <= 0) return 0;
    if (p >= 100) return 8;
    return std::clamp(std::lround(static_cast<double>(p) / 12.5), 1L, 7L);
}

BufrValue cloudBaseFigure(const BufrValue& metres) {
    if (!metres) return std::nullopt;
    static constexpr double kUpper[] = {50, 100, 200, 300, 600, 1000, 1500, 2000, 2500};
    for (int code = 0; code < 9; ++code) {
        if (*metres < kUpper[code]) return code;
    }
    return 9;
}

// Code table 0700 of a direction in degrees (kDirectionDegrees): 0 stationary, else the nearest of the eight
// points, north as 8.
BufrValue directionFigure(const BufrValue& degrees) {
    if (!degrees) return std::nullopt;
    if (std::fabs(*degrees) < 0.5) return 0;
    const long point = std::lround(std::fmod(*degrees, 360.0) / 45.0) % 8;
    return point == 0 ? 8 : point;
}

// Code table 1004 of an elevation in degrees (kElevationDegrees): the class of the nearest angle, 45 degrees
// or more as 1, less than 5 as 9.
BufrValue elevationFigure(const BufrValue& degrees) {
    if (!degrees) return std::nullopt;
    if (*degrees < 5) return 9;
    int best = 1;
    for (int code = 1; code <= 8; ++code) {
        if (std::fabs(*degrees - kElevationDegrees[code]) < std::fabs(*degrees - kElevationDegrees[best]))
            best = code;
    }
    return *degrees >= kElevationDegrees[1] ? 1 : best;
}

const BufrPeriodAmount* entry(const std::vector<BufrPeriodAmount>& list, std::size_t i) {
    return i < list.size() ? &list[i] : nullptr;
}

// The gust over 10 minutes (910ff) or over another period (911ff).
BufrValue gust(const BufrSubset& s, bool tenMinutes, bool period) {
    for (const BufrPeriodAmount& g : s.gusts) {
        const bool ten = g.periodHours && std::lround(*g.periodHours * 60) == -10;
        if (ten == tenMinutes && g.amount) return period ? g.periodHours : g.amount;
    }
    return std::nullopt;
}

const std::vector<Compared>& comparedElements() {
    static const std::vector<Compared> elements = {
        {"station_pressure", "3P0P0P0P0", [](const BufrSubset& s) { return s.stationPressure; }, 5},
        {"sea_level_pressure", "4PPPP", [](const BufrSubset& s) { return s.seaLevelPressure; }, 5},
        {"standard_isobaric_surface", "4a3hhh", [](const BufrSubset& s) { return s.standardLevel; }, 0.5},
        {"geopotential_height", "4a3hhh", [](const BufrSubset& s) { return s.geopotential; }, 0.5},
        {"pressure_tendency_characteristic", "5appp", [](const BufrSubset& s) { return number(s.tendency); },
         0},
        {"pressure_change_3h", "5appp", [](const BufrSubset& s) { return s.pressureChange3h; }, 5},
        {"pressure_change_24h", "58p24p24p24", [](const BufrSubset& s) { return s.pressureChange24h; }, 5},
        {"air_temperature", "1snTTT", [](const BufrSubset& s) { return s.airTemperature; }, 0.051},
        {"dew_point", "2snTdTdTd", [](const BufrSubset& s) { return s.dewPoint; }, 0.051},
        {"relative_humidity", "29UUU", [](const BufrSubset& s) { return s.relativeHumidity; }, 0.5},
        {"visibility", "iRixhVV", [](const BufrSubset& s) { return s.visibility; }, 0, visibilityFigure},
        {"cloud_base_height", "iRixhVV", [](const BufrSubset& s) { return s.cloudBase; }, 0, cloudBaseFigure},
        {"total_cloud_cover", "Nddff", [](const BufrSubset& s) { return s.cloudCover; }, 0, oktasFigure},
        {"wind_direction", "Nddff", [](const BufrSubset& s) { return s.windDirection; }, 5},
        {"wind_speed", "Nddff", [](const BufrSubset& s) { return s.windSpeed; }, 0.51},
        {"precipitation_amount", "6RRRtR",
         [](const BufrSubset& s) {
             const auto* p = entry(s.precipitation, 0);
             return p ? p->amount : std::nullopt;
         },
         0.051},
        {"precipitation_period", "6RRRtR",
         [](const BufrSubset& s) {
             const auto* p = entry(s.precipitation, 0);
             return p && p->amount ? p->periodHours : std::nullopt;
         },
         0},
        {"present_weather", "7wwW1W2", [](const BufrSubset& s) { return number(s.presentWeather); }, 0},
        {"past_weather_1", "7wwW1W2", [](const BufrSubset& s) { return number(s.pastWeather1); }, 0},
        {"past_weather_2", "7wwW1W2", [](const BufrSubset& s) { return number(s.pastWeather2); }, 0},
        {"low_cloud_amount", "8NhCLCMCH", [](const BufrSubset& s) { return number(s.cloudAmount); }, 0},
        {"low_cloud_type", "8NhCLCMCH", [](const BufrSubset& s) { return number(s.cloudTypes[0]); }, 0},
        {"middle_cloud_type", "8NhCLCMCH", [](const BufrSubset& s) { return number(s.cloudTypes[1]); }, 0},
        {"high_cloud_type", "8NhCLCMCH", [](const BufrSubset& s) { return number(s.cloudTypes[2]); }, 0},
        {"maximum_temperature", "1snTxTxTx", [](const BufrSubset& s) { return s.maxTemperature.amount; },
         0.051},
        {"minimum_temperature", "2snTnTnTn", [](const BufrSubset& s) { return s.minTemperature.amount; },
         0.051},
        {"state_of_ground", "3Ejjj", [](const BufrSubset& s) { return number(s.stateOfGround); }, 0},
        {"snow_depth", "4E'sss", [](const BufrSubset& s) { return s.snowDepth; }, 0.005},
        {"sunshine_duration_past_hour", "553SS", [](const BufrSubset& s) { return s.sunshinePastHour; }, 3},
        {"sunshine_duration_day", "55SSS", [](const BufrSubset& s) { return s.sunshinePastDay; }, 3},
        {"ground_minimum_temperature", "3EsnTgTg", [](const BufrSubset& s) { return s.groundMinimum; }, 0.51},
        {"evaporation", "5EEEiE", [](const BufrSubset& s) { return s.evaporation; }, 0.051},
        {"evaporation_instrument", "5EEEiE",
         [](const BufrSubset& s) { return number(s.evaporationInstrument); }, 0},
        {"temperature_change_time_code", "54g0sndT",
         [](const BufrSubset& s) {
             return s.temperatureChange ? s.temperatureChangeStartHours : std::nullopt;
         },
         0, nullptr, 4024, "h"},
        {"temperature_change", "54g0sndT", [](const BufrSubset& s) { return s.temperatureChange; }, 0.51},
        {"low_cloud_drift_direction", "56DLDMDH", [](const BufrSubset& s) { return s.cloudDrift[0]; }, 0,
         directionFigure},
        {"middle_cloud_drift_direction", "56DLDMDH", [](const BufrSubset& s) { return s.cloudDrift[1]; }, 0,
         directionFigure},
        {"high_cloud_drift_direction", "56DLDMDH", [](const BufrSubset& s) { return s.cloudDrift[2]; }, 0,
         directionFigure},
        {"cloud_genus", "57CDaeC", [](const BufrSubset& s) { return number(s.cloudDirectionGenus); }, 0},
        {"cloud_direction", "57CDaeC", [](const BufrSubset& s) { return s.cloudBearing; }, 0,
         directionFigure},
        {"cloud_elevation_angle", "57CDaeC", [](const BufrSubset& s) { return s.cloudElevation; }, 0,
         elevationFigure},
        {"precipitation_amount", "6RRRtR",
         [](const BufrSubset& s) {
             const auto* p = entry(s.precipitation, 1);
             return p ? p->amount : std::nullopt;
         },
         0.051},
        {"precipitation_period", "6RRRtR",
         [](const BufrSubset& s) {
             const auto* p = entry(s.precipitation, 1);
             return p && p->amount ? p->periodHours : std::nullopt;
         },
         0},
        {"precipitation_24h", "7R24R24R24R24", [](const BufrSubset& s) { return s.precipitation24h; }, 0.051},
        {"highest_gust_10_min", "910ff", [](const BufrSubset& s) { return gust(s, true, false); }, 0.51},
        {"highest_gust_past_weather_period", "911ff",
         [](const BufrSubset& s) { return gust(s, false, false); }, 0.51},
    };
    return elements;
}

// The report's group of that form (the second 6RRRtR is section 3's), and whether the reading found it
// invalid.
const ReportGroup* groupOf(const SynopReport& r, std::string_view form, int section) {
    for (const ReportGroup& g : r.groups) {
        if (section != 0 && g.section != section) continue;
        const bool same =
            g.form == form || (form == "58p24p24p24" && g.form == "59p24p24p24") ||
            (form == "3Ejjj" && g.form == "4E'sss") || (form == "4PPPP" && g.form == "4a3hhh") ||
            (form == "7wwW1W2" && g.form == "7wawaWa1Wa2") || (form == "3EsnTgTg" && g.form == "0TgTgRcRt");
        if (same) return &g;
    }
    return nullptr;
}

ElementAgreement agreementOf(const BufrValue& text, const BufrValue& sent) {
    return !text ? ElementAgreement::OnlyInBufr
                 : (!sent ? ElementAgreement::OnlyInText : ElementAgreement::Differs);
}

// The report's groups of a list compared item by item (the cloud layers, section 4's clouds), in order:
// each names its item's differences.
std::vector<const ReportGroup*> listGroups(const SynopReport& report, std::string_view form, int section) {
    std::vector<const ReportGroup*> groups;
    for (const ReportGroup& g : report.groups) {
        if (g.form == form && g.section == section) groups.push_back(&g);
    }
    return groups;
}

// Whether the reading found an item's group invalid or out of place, and has said so already.
bool unread(const ReportGroup* group) {
    return group != nullptr &&
           (group->status == GroupStatus::Invalid || group->status == GroupStatus::NotPlaced);
}

// One element of a list's item that the text and BUFR give differently, named by the item's group.
ElementDifference itemDifference(const SynopReport& report, const ReportGroup* group, std::string_view form,
                                 std::string_view element, const BufrValue& text, const BufrValue& sent) {
    const ElementRow* row = FindElement(element);
    return {element,
            form,
            group != nullptr ? std::string(report.groupText(*group)) : std::string(),
            row != nullptr ? row->bufr.descriptor : 0,
            row != nullptr ? row->bufr.unit : "",
            text,
            sent,
            agreementOf(text, sent)};
}

// Where 302045 puts each radiation group (j5 0 to 6, and 4 after 55408) and which element's name a value
// takes by its sign: net and long-wave carry their direction as the sign.
struct RadiationCompared {
    BufrValue BufrRadiation::*slot;
    std::string_view positive, negative;
    int positiveDigit, negativeDigit;
};
constexpr RadiationCompared kRadiationCompared[] = {
    {&BufrRadiation::net, "net_radiation_positive", "net_radiation_negative", 0, 1},
    {&BufrRadiation::global, "global_solar_radiation", "global_solar_radiation", 2, 2},
    {&BufrRadiation::diffuse, "diffuse_solar_radiation", "diffuse_solar_radiation", 3, 3},
    {&BufrRadiation::longWave, "downward_long_wave_radiation", "upward_long_wave_radiation", 4, 5},
    {&BufrRadiation::shortWave, "short_wave_radiation", "short_wave_radiation", 6, 6},
    {&BufrRadiation::direct, "direct_solar_radiation", "direct_solar_radiation", 4, 4},
};
constexpr std::string_view kHourRadiationForms[] = {"0FFFF", "1FFFF", "2FFFF", "3FFFF",
                                                    "4FFFF", "5FFFF", "6FFFF"};
constexpr std::string_view kDayRadiationForms[] = {"0F24F24F24F24", "1F24F24F24F24", "2F24F24F24F24",
                                                   "3F24F24F24F24", "4F24F24F24F24", "5F24F24F24F24",
                                                   "6F24F24F24F24"};

// The radiation of the past hour (after 553SS) and of the past 24 hours (after 55SSS). The subset's 302045
// are taken by their period, since a sender may give the day's alone; the text's values are whole kJ m-2
// over the hour and tens of kJ m-2 over the day, and BUFR may keep fewer figures still (net to 10 kJ m-2).
void compareRadiation(const SynopReport& report, const BufrSubset& fromText, const BufrSubset& bufr,
                      std::vector<ElementDifference>& found) {
    for (std::size_t i = 0; i < 2; ++i) {
        const double hours = i == 0 ? -1 : -24;
        const BufrRadiation* sent = nullptr;
        for (const BufrRadiation& r : bufr.radiation) {
            if (r.periodHours && std::fabs(*r.periodHours - hours) < 1e-9) sent = &r;
        }
        const BufrRadiation none;
        if (sent == nullptr) sent = !bufr.radiation[i].periodHours ? &bufr.radiation[i] : &none;
        for (const RadiationCompared& c : kRadiationCompared) {
            const BufrValue text = fromText.radiation[i].*c.slot;
            const BufrValue given = (*sent).*c.slot;
            const BufrValue signOf = text ? text : given;
            const bool negative = signOf && *signOf < 0;
            const std::string_view element = negative ? c.negative : c.positive;
            const int digit = negative ? c.negativeDigit : c.positiveDigit;
            const ElementRow* row = FindElement(element);
            const double resolution =
                std::max(i == 0 ? 1000.0 : 10000.0, row != nullptr ? std::pow(10.0, -row->bufr.scale) : 0.0);
            if (text && given ? std::fabs(*text - *given) <= resolution / 2 + 1e-9 : !text && !given)
                continue;
            // The report's group that gives it, in its period's part of section 3.
            const ReportGroup* group = nullptr;
            for (const ReportGroup& g : report.groups) {
                const bool day = g.form.size() == 13 && g.form.substr(1) == "F24F24F24F24";
                const bool hour = g.form.size() == 5 && g.form.substr(1) == "FFFF";
                if (g.section != 3 || (i == 0 ? !hour : !day)) continue;
                for (const Element& e : report.elementsOf(g)) {
                    if (e.name == element && group == nullptr) group = &g;
                }
            }
            if (group != nullptr &&
                (group->status == GroupStatus::Invalid || group->status == GroupStatus::NotPlaced)) {
                continue;
            }
            found.push_back(
                {element,
                 group != nullptr ? group->form : (i == 0 ? kHourRadiationForms : kDayRadiationForms)[digit],
                 group ? std::string(report.groupText(*group)) : std::string(),
                 row != nullptr ? row->bufr.descriptor : 0, row != nullptr ? row->bufr.unit : "", text, given,
                 agreementOf(text, given)});
        }
    }
}

// Section 4's clouds with their base below the station, one after another as the layers: H'H' gives the top
// in hundreds of metres, C' = / is sent as "not visible" (59) or left missing.
void compareCloudsBelow(const SynopReport& report, const BufrSubset& fromText, const BufrSubset& bufr,
                        std::vector<ElementDifference>& found) {
    const std::vector<const ReportGroup*> groups = listGroups(report, "N'C'H'H'Ct", 4);
    const std::size_t clouds = std::max(fromText.cloudsBelow.size(), bufr.cloudsBelow.size());
    for (std::size_t i = 0; i < clouds; ++i) {
        const BufrCloudBelow none;
        const BufrCloudBelow& a = i < fromText.cloudsBelow.size() ? fromText.cloudsBelow[i] : none;
        const BufrCloudBelow& b = i < bufr.cloudsBelow.size() ? bufr.cloudsBelow[i] : none;
        const ReportGroup* group = i < groups.size() ? groups[i] : nullptr;
        if (unread(group)) continue;
        const auto add = [&](std::string_view element, const BufrValue& text, const BufrValue& sent,
                             bool same) {
            if (!same) found.push_back(itemDifference(report, group, "N'C'H'H'Ct", element, text, sent));
        };
        add("cloud_below_station_amount", number(a.amount), number(b.amount), a.amount == b.amount);
        const auto genus = [](const std::optional<int>& g) { return g && *g <= 9 ? g : std::nullopt; };
        add("cloud_below_station_genus", number(a.genus), number(b.genus), genus(a.genus) == genus(b.genus));
        add("cloud_below_station_top_altitude", a.top, b.top,
            a.top && b.top ? std::fabs(*a.top - *b.top) <= 50 + 1e-9 : !a.top && !b.top);
        add("cloud_below_station_top", number(a.description), number(b.description),
            a.description == b.description);
    }
}

}  // namespace

std::string_view AgreementName(ElementAgreement agreement) {
    switch (agreement) {
        case ElementAgreement::Differs:
            return "differs";
        case ElementAgreement::OnlyInBufr:
            return "only in BUFR";
        case ElementAgreement::OnlyInText:
            return "only in the text";
    }
    return "";
}

std::vector<ElementDifference> CompareWithBufr(const SynopReport& report, const BufrSubset& fromText,
                                               const BufrSubset& bufr) {
    std::vector<ElementDifference> found;
    const auto textOktas = oktasFigure(fromText.cloudCover);
    const bool clear = textOktas && *textOktas == 0;
    const bool obscured = textOktas && *textOktas == 9;
    const bool noCloudGroup = groupOf(report, "8NhCLCMCH", 0) == nullptr;
    int precipitationSeen = 0;
    bool weatherTableOpen = false;
    for (const Element& e : report.elements) {
        if (e.name == "station_operation" && e.state == ValueState::Reported)
            weatherTableOpen = e.code == 5 || e.code == 6;
    }
    for (const Compared& c : comparedElements()) {
        // The first 6RRRtR pair is section 1's, the second section 3's.
        const int section = c.form == "6RRRtR" ? (precipitationSeen++ < 2 ? 1 : 3) : 0;
        const ReportGroup* group = groupOf(report, c.form, section);
        if (group != nullptr &&
            (group->status == GroupStatus::Invalid || group->status == GroupStatus::NotPlaced)) {
            continue;
        }
        BufrValue text = c.value(fromText);
        BufrValue sent = c.value(bufr);
        // Representations that mean the same.
        if (c.form == "8NhCLCMCH" && noCloudGroup && (clear || obscured)) continue;
        if (c.element == "cloud_base_height") {
            const auto textFigure = cloudBaseFigure(text);
            if (clear && !text) continue;
            if (textFigure && *textFigure == 9 && sent && *sent > 2500) {
                found.push_back({c.element, c.form,
                                 group ? std::string(report.groupText(*group)) : std::string(),
                                 FindElement(c.element)->bufr.descriptor, FindElement(c.element)->bufr.unit,
                                 text, sent, ElementAgreement::OnlyInBufr});
                continue;
            }
        }
        // ix 5 and 6 say the 7-group is left out; one sent all the same names no table, so its figures read
        // the same whichever table the sender took (ww or wawa, W or Wa), and a Wa2 '/' may be sent as 10.
        if (weatherTableOpen && c.form == "7wwW1W2") {
            const auto figureOf = [&](const BufrValue& v) -> BufrValue {
                if (!v) return c.element == "past_weather_2" ? BufrValue(0) : std::nullopt;
                return c.element == "present_weather" ? std::fmod(*v, 100) : std::fmod(*v, 10);
            };
            if (figureOf(text) == figureOf(sent)) continue;
        }
        // C = / of 57CDaeC is sent as "not visible" (59) or left missing, as for a layer.
        if (c.element == "cloud_genus") {
            const auto genus = [](const BufrValue& g) { return g && *g <= 9 ? g : std::nullopt; };
            if (genus(text) == genus(sent)) continue;
        }
        bool same = false;
        if (text && sent) {
            if (c.figure) {
                same = c.figure(text) == c.figure(sent);
            } else {
                same = std::fabs(*text - *sent) <= c.tolerance + 1e-9;
            }
        } else {
            same = !text && !sent;
        }
        if (same) continue;
        const ElementRow* row = FindElement(c.element);
        const bool described = row != nullptr && row->bufr.exists();
        // The ground minimum is named by whichever group the Region has it in.
        const std::string_view form =
            c.element == "ground_minimum_temperature" && group != nullptr ? group->form : c.form;
        found.push_back({c.element, form, group ? std::string(report.groupText(*group)) : std::string(),
                         described ? row->bufr.descriptor : c.descriptor, described ? row->bufr.unit : c.unit,
                         text, sent,
                         !text ? ElementAgreement::OnlyInBufr
                               : (!sent ? ElementAgreement::OnlyInText : ElementAgreement::Differs)});
    }
    // The cloud layers, one after another; a layer's base by its figure of code table 1677.
    const std::vector<const ReportGroup*> layerGroups = listGroups(report, "8NsChshs", 3);
    const std::size_t layers = std::max(fromText.cloudLayers.size(), bufr.cloudLayers.size());
    for (std::size_t i = 0; i < layers; ++i) {
        const BufrCloudLayer none;
        const BufrCloudLayer& a = i < fromText.cloudLayers.size() ? fromText.cloudLayers[i] : none;
        const BufrCloudLayer& b = i < bufr.cloudLayers.size() ? bufr.cloudLayers[i] : none;
        const ReportGroup* group = i < layerGroups.size() ? layerGroups[i] : nullptr;
        if (unread(group)) continue;
        const auto add = [&](std::string_view element, const BufrValue& text, const BufrValue& sent,
                             bool same) {
            if (!same) found.push_back(itemDifference(report, group, "8NsChshs", element, text, sent));
        };
        add("cloud_layer_amount", number(a.amount), number(b.amount), a.amount == b.amount);
        // '/' is sent as "not visible" (59) or left missing.
        const auto genus = [](const std::optional<int>& g) { return g && *g <= 9 ? g : std::nullopt; };
        add("cloud_layer_genus", number(a.genus), number(b.genus), genus(a.genus) == genus(b.genus));
        add("cloud_layer_base_height", a.base, b.base,
            CloudLayerHeightCode(a.base) == CloudLayerHeightCode(b.base));
    }
    compareRadiation(report, fromText, bufr, found);
    compareCloudsBelow(report, fromText, bufr, found);
    return found;
}
