#include "bufr/bufr_writer.h"

#include <eccodes.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bufr/bufr_layout.h"
#include "bufr/eccodes_guard.h"

namespace {

// A message needs a year; a report that gives none is written with this one, as ecCodes' sample has it.
constexpr long kYearUnknown = 2000;
// Bounds on what a layout is built for: 307080 expands to some 120 elements, and a process writes messages of
// a few structures (with and without WIGOS identifiers, a few cloud layers, one centre).
constexpr std::size_t kMostLayouts = 64;

// Data subcategory (Common Code Table C-13) of the hour: 2 main, 1 intermediate, 0 other hours.
long subCategoryOf(int hour) { return hour % 6 == 0 ? 2 : hour % 3 == 0 ? 1 : 0; }

// The replications of a structure: cloud layers (302005) and clouds below the station (302036).
struct CloudCounts {
    std::size_t layers = 0;
    std::size_t below = 0;
    auto operator<=>(const CloudCounts&) const = default;
};

double orMissing(const BufrValue& v) { return v ? *v : CODES_MISSING_DOUBLE; }
double orMissing(const std::optional<int>& v) { return v ? static_cast<double>(*v) : CODES_MISSING_DOUBLE; }

// The parts of a WIGOS identifier "series-issuer-issue-local".
struct WigosParts {
    long series = 0;
    long issuer = 0;
    long issue = 0;
    std::string local;
    bool valid = false;
};

WigosParts wigosPartsOf(const std::string& id) {
    WigosParts parts;
    long numbers[3] = {};
    std::size_t at = 0;
    for (long& number : numbers) {
        const std::size_t dash = id.find('-', at);
        if (dash == std::string::npos || dash == at || dash - at > 5) return parts;
        number = 0;
        for (std::size_t i = at; i < dash; ++i) {
            if (id[i] < '0' || id[i] > '9') return parts;
            number = number * 10 + (id[i] - '0');
        }
        at = dash + 1;
    }
    parts.local = id.substr(at);
    if (parts.local.empty() || parts.local.size() > 16) return parts;
    parts.series = numbers[0];
    parts.issuer = numbers[1];
    parts.issue = numbers[2];
    parts.valid = numbers[0] <= 14 && numbers[1] <= 65534 && numbers[2] <= 65534;
    return parts;
}

// One element of a message's expanded descriptors, as ecCodes lays it out in section 4.
struct LayoutElement {
    long descriptor = 0;
    int width = 0;  // bits
    int scale = 0;
    long reference = 0;
    bool text = false;  // CCITT IA5, width / 8 characters
};

// A message of one subset as ecCodes writes it for one structure (with or without the WIGOS identifier, so
// many cloud layers, one centre): its bytes with every value missing, and where each value goes. Messages of
// that structure differ from it only in section 1's date, update sequence number and subcategory and in the
// bits of section 4, which have the same length; so they are written from it without building the structure
// again in ecCodes, which takes a millisecond a message.
struct MessageLayout {
    std::string bytes;
    std::size_t section1 = 0;
    std::size_t data = 0;  // the first octet of section 4's data
    std::vector<LayoutElement> elements;
    std::unordered_map<std::string, std::size_t> elementOfKey;  // "#2#cloudType" -> its element
    std::vector<long> replications;                             // the delayed replication factors in order
};

// The values of one message of a layout, by element.
struct LayoutValues {
    std::vector<double> numbers;
    std::vector<std::string> texts;
};

// The values of one key over all subsets, set at once: into the handle, or into one subset's layout.
struct Encoder {
    codes_handle* h = nullptr;
    std::span<const BufrSubset> subsets;
    bool compressed = true;
    std::vector<double> values;
    std::string error;
    const MessageLayout* layout = nullptr;
    LayoutValues* laidOut = nullptr;

    // The element of the layout `key` names, or null (with the error) when it has none.
    const std::size_t* elementOf(const char* key) {
        const auto found = layout->elementOfKey.find(key);
        if (found != layout->elementOfKey.end()) return &found->second;
        error = std::string("cannot set ") + key + ": not in the message's descriptors";
        return nullptr;
    }

    bool setNumbers(const char* key, const std::function<double(const BufrSubset&)>& of) {
        if (layout != nullptr) {
            const std::size_t* element = elementOf(key);
            if (element == nullptr) return false;
            laidOut->numbers[*element] = of(subsets.front());
            return true;
        }
        values.clear();
        for (const BufrSubset& s : subsets) values.push_back(of(s));
        int e = 0;
        if (values.size() == 1) {
            e = codes_set_double(h, key, values[0]);
        } else if (!compressed) {
            for (std::size_t i = 0; i < values.size() && e == CODES_SUCCESS; ++i) {
                const std::string ranked = rankedKey(key, i);
                e = ranked.empty() ? CODES_NOT_FOUND : codes_set_double(h, ranked.c_str(), values[i]);
            }
        } else {
            e = codes_set_double_array(h, key, values.data(), values.size());
        }
        if (e != CODES_SUCCESS) {
            error = std::string("cannot set ") + key + ": " + codes_get_error_message(e);
            return false;
        }
        return true;
    }

    // Subsets written one by one rank their keys on from one subset to the next: "#r#name" of the first
    // is "#(r + i k)#name" of subset i, where each subset holds the name k times.
    std::string rankedKey(const char* key, std::size_t subset) {
        const std::string_view whole(key);
        const std::size_t hash = whole.find('#', 1);
        if (whole.empty() || whole[0] != '#' || hash == std::string_view::npos) return {};
        const std::string bare(whole.substr(hash + 1));
        const long rank = std::strtol(std::string(whole.substr(1, hash - 1)).c_str(), nullptr, 10);
        std::size_t all = 0;
        if (codes_get_size(h, bare.c_str(), &all) != CODES_SUCCESS || all % subsets.size() != 0) return {};
        const std::size_t perSubset = all / subsets.size();
        return "#" + std::to_string(static_cast<std::size_t>(rank) + subset * perSubset) + "#" + bare;
    }

    bool setTexts(const char* key, const std::function<std::string(const BufrSubset&)>& of) {
        if (layout != nullptr) {
            const std::size_t* element = elementOf(key);
            if (element == nullptr) return false;
            laidOut->texts[*element] = of(subsets.front());
            return true;
        }
        std::vector<std::string> texts;
        for (const BufrSubset& s : subsets) texts.push_back(of(s));
        int e = 0;
        if (texts.size() == 1) {
            if (texts[0].empty()) return true;
            e = codes_set_string(h, key, texts[0].c_str(), nullptr);
        } else if (!compressed) {
            // ecCodes sets no text arrays of subsets written one by one: each has its own rank.
            for (std::size_t i = 0; i < texts.size() && e == CODES_SUCCESS; ++i) {
                if (texts[i].empty()) continue;
                const std::string ranked = rankedKey(key, i);
                e = ranked.empty() ? CODES_NOT_FOUND
                                   : codes_set_string(h, ranked.c_str(), texts[i].c_str(), nullptr);
            }
        } else {
            std::vector<const char*> pointers;
            for (const std::string& t : texts) pointers.push_back(t.c_str());
            e = codes_set_string_array(h, key, pointers.data(), pointers.size());
        }
        if (e != CODES_SUCCESS) {
            error = std::string("cannot set ") + key + ": " + codes_get_error_message(e);
            return false;
        }
        return true;
    }
};

// The element at `rank` of a list of period amounts.
const BufrPeriodAmount* at(const std::vector<BufrPeriodAmount>& list, std::size_t rank) {
    return rank < list.size() ? &list[rank] : nullptr;
}

struct EncodeWork {
    std::span<const BufrSubset> subsets;
    BufrHeader header;
    codes_handle* handle = nullptr;
    std::string message;
    std::string error;

    bool setLong(const char* key, long value) {
        const int e = codes_set_long(handle, key, value);
        if (e != CODES_SUCCESS) error = std::string("cannot set ") + key + ": " + codes_get_error_message(e);
        return e == CODES_SUCCESS;
    }

    static std::string rank(std::size_t n, const char* name) { return "#" + std::to_string(n) + "#" + name; }

    // The layers of 302005: significance, amount, genus and base of each, missing past a subset's own.
    static bool setLayers(Encoder& x, std::size_t layers) {
        for (std::size_t j = 0; j < layers; ++j) {
            const auto layer = [j](const BufrSubset& s) -> const BufrCloudLayer* {
                return j < s.cloudLayers.size() ? &s.cloudLayers[j] : nullptr;
            };
            const bool ok =
                x.setNumbers(rank(j + 2, "verticalSignificanceSurfaceObservations").c_str(),
                             [&](const BufrSubset& s) {
                                 return layer(s) ? orMissing(layer(s)->significance) : CODES_MISSING_DOUBLE;
                             }) &&
                x.setNumbers(rank(j + 2, "cloudAmount").c_str(),
                             [&](const BufrSubset& s) {
                                 return layer(s) ? orMissing(layer(s)->amount) : CODES_MISSING_DOUBLE;
                             }) &&
                x.setNumbers(rank(j + 4, "cloudType").c_str(),
                             [&](const BufrSubset& s) {
                                 return layer(s) ? orMissing(layer(s)->genus) : CODES_MISSING_DOUBLE;
                             }) &&
                x.setNumbers(rank(j + 2, "heightOfBaseOfCloud").c_str(), [&](const BufrSubset& s) {
                    return layer(s) ? orMissing(layer(s)->base) : CODES_MISSING_DOUBLE;
                });
            if (!ok) return false;
        }
        return true;
    }

    // The clouds of 302036 (N'C'H'H'Ct of section 4): 008002 11 (base and top below the station), amount,
    // genus, the altitude of the top and its description (code table 0552, which 020017 repeats), ranked
    // after the layers of 302005.
    static bool setCloudsBelow(Encoder& x, CloudCounts clouds) {
        for (std::size_t j = 0; j < clouds.below; ++j) {
            const auto cloud = [j](const BufrSubset& s) -> const BufrCloudBelow* {
                return j < s.cloudsBelow.size() ? &s.cloudsBelow[j] : nullptr;
            };
            const bool ok =
                x.setNumbers(rank(clouds.layers + j + 2, "verticalSignificanceSurfaceObservations").c_str(),
                             [&](const BufrSubset& s) { return cloud(s) ? 11.0 : CODES_MISSING_DOUBLE; }) &&
                x.setNumbers(rank(clouds.layers + j + 2, "cloudAmount").c_str(),
                             [&](const BufrSubset& s) {
                                 return cloud(s) ? orMissing(cloud(s)->amount) : CODES_MISSING_DOUBLE;
                             }) &&
                x.setNumbers(rank(clouds.layers + j + 4, "cloudType").c_str(),
                             [&](const BufrSubset& s) {
                                 return cloud(s) ? orMissing(cloud(s)->genus) : CODES_MISSING_DOUBLE;
                             }) &&
                x.setNumbers(rank(j + 1, "heightOfTopOfCloud").c_str(),
                             [&](const BufrSubset& s) {
                                 return cloud(s) ? orMissing(cloud(s)->top) : CODES_MISSING_DOUBLE;
                             }) &&
                x.setNumbers(rank(j + 1, "cloudTopDescription").c_str(), [&](const BufrSubset& s) {
                    return cloud(s) ? orMissing(cloud(s)->description) : CODES_MISSING_DOUBLE;
                });
            if (!ok) return false;
        }
        return true;
    }

    // 302047 (its 008002 are the constants 7, 8, 9 of setValues; the 008002 after it, missing, ends their
    // meaning) and 302048, whose second bearing and elevation stay missing: one cloud is reported.
    static bool setCloudDirections(Encoder& x, CloudCounts clouds) {
        bool ok = true;
        for (std::size_t i = 0; i < 3 && ok; ++i) {
            ok = x.setNumbers(
                rank(i + 1, "trueDirectionFromWhichAPhenomenonOrCloudsAreMovingOrInWhichTheyAreObserved")
                    .c_str(),
                [i](const BufrSubset& s) { return orMissing(s.cloudDrift[i]); });
        }
        return ok &&
               x.setNumbers("#1#bearingOrAzimuth",
                            [](const BufrSubset& s) { return orMissing(s.cloudBearing); }) &&
               x.setNumbers("#1#elevation",
                            [](const BufrSubset& s) { return orMissing(s.cloudElevation); }) &&
               x.setNumbers(rank(clouds.layers + clouds.below + 4, "cloudType").c_str(),
                            [](const BufrSubset& s) { return orMissing(s.cloudDirectionGenus); });
    }

    // One 302045: its period (004024 of ranks 14 and 15) and the six integrated radiations.
    static bool setRadiation(Encoder& x, std::size_t which) {
        using Slot = BufrValue BufrRadiation::*;
        static constexpr std::pair<const char*, Slot> kSlots[] = {
            {"longWaveRadiationIntegratedOverPeriodSpecified", &BufrRadiation::longWave},
            {"shortWaveRadiationIntegratedOverPeriodSpecified", &BufrRadiation::shortWave},
            {"netRadiationIntegratedOverPeriodSpecified", &BufrRadiation::net},
            {"globalSolarRadiationIntegratedOverPeriodSpecified", &BufrRadiation::global},
            {"diffuseSolarRadiationIntegratedOverPeriodSpecified", &BufrRadiation::diffuse},
            {"directSolarRadiationIntegratedOverPeriodSpecified", &BufrRadiation::direct},
        };
        if (!x.setNumbers(rank(which + 14, "timePeriod").c_str(),
                          [which](const BufrSubset& s) { return orMissing(s.radiation[which].periodHours); }))
            return false;
        for (const auto& entry : kSlots) {
            const Slot slot = entry.second;
            if (!x.setNumbers(rank(which + 1, entry.first).c_str(), [which, slot](const BufrSubset& s) {
                    return orMissing(s.radiation[which].*slot);
                }))
                return false;
        }
        return true;
    }

    // Section 1 and the structure: descriptors, replications, how values out of range are written. Section 1
    // takes its time and update sequence number from `first`.
    bool setHeader(const BufrSubset& first, long count, bool wigos, CloudCounts clouds) {
        handle = codes_bufr_handle_new_from_samples(nullptr, "BUFR4");
        if (handle == nullptr) {
            error = "ecCodes has no BUFR4 sample (is libeccodes-data installed?)";
            return false;
        }
        const int hour = first.hour.value_or(0);
        if (!setLong("masterTablesVersionNumber", kBufrMasterTablesVersion) ||
            !setLong("localTablesVersionNumber", 0) || !setLong("bufrHeaderCentre", header.centre) ||
            !setLong("bufrHeaderSubCentre", header.subCentre) ||
            !setLong("updateSequenceNumber", first.updateSequence) || !setLong("dataCategory", 0) ||
            !setLong("internationalDataSubCategory", subCategoryOf(hour)) || !setLong("dataSubCategory", 0) ||
            !setLong("typicalYear", first.year.value_or(kYearUnknown)) ||
            !setLong("typicalMonth", first.month.value_or(1)) ||
            !setLong("typicalDay", first.day.value_or(1)) || !setLong("typicalHour", hour) ||
            !setLong("typicalMinute", first.minute.value_or(0)) || !setLong("typicalSecond", 0) ||
            !setLong("numberOfSubsets", count) || !setLong("observedData", 1) ||
            !setLong("compressedData", count > 1 && header.compressed ? 1 : 0)) {
            return false;
        }
        // 307080 replicates cloud layers (302005) and clouds below the station (302036). The subsets of one
        // message all get as many of each as the one with most; the others' are missing. Subsets written one
        // by one each have their own factors.
        replications.clear();
        for (long i = 0; i < (header.compressed || count == 1 ? 1 : count); ++i) {
            replications.push_back(static_cast<long>(clouds.layers));
            replications.push_back(static_cast<long>(clouds.below));
        }
        if (const int e = codes_set_long_array(handle, "inputDelayedDescriptorReplicationFactor",
                                               replications.data(), replications.size());
            e != CODES_SUCCESS) {
            error = std::string("cannot set the replications: ") + codes_get_error_message(e);
            return false;
        }
        const long withWigos[2] = {301150, 307080};
        const long without[1] = {307080};
        if (const int e = wigos ? codes_set_long_array(handle, "unexpandedDescriptors", withWigos, 2)
                                : codes_set_long_array(handle, "unexpandedDescriptors", without, 1);
            e != CODES_SUCCESS) {
            error = std::string("cannot set the descriptors: ") + codes_get_error_message(e);
            return false;
        }
        // A value outside its descriptor's range is written as missing instead of failing the message.
        codes_set_long(handle, "setToMissingIfOutOfRange", 1);
        return true;
    }

    // Every value of sequence 307080 (after 301150 with `wigos`) of the subsets.
    static bool setValues(Encoder& x, bool wigos, CloudCounts clouds) {
        const std::size_t layers = clouds.layers;
        const std::size_t significances = clouds.layers + clouds.below;
        const auto number = [&x](const char* key, const std::function<double(const BufrSubset&)>& of) {
            return x.setNumbers(key, of);
        };
        const auto constant = [&x](const char* key, double value) {
            return x.setNumbers(key, [value](const BufrSubset&) { return value; });
        };
        bool ok = true;
        if (wigos) {
            ok = number("#1#wigosIdentifierSeries",
                        [](const BufrSubset& s) { return double(wigosPartsOf(s.wigosId).series); }) &&
                 number("#1#wigosIssuerOfIdentifier",
                        [](const BufrSubset& s) { return double(wigosPartsOf(s.wigosId).issuer); }) &&
                 number("#1#wigosIssueNumber",
                        [](const BufrSubset& s) { return double(wigosPartsOf(s.wigosId).issue); }) &&
                 x.setTexts("#1#wigosLocalIdentifierCharacter",
                            [](const BufrSubset& s) { return wigosPartsOf(s.wigosId).local; });
        }
        ok = ok && number("#1#blockNumber", [](const BufrSubset& s) { return orMissing(s.block); }) &&
             number("#1#stationNumber", [](const BufrSubset& s) { return orMissing(s.station); }) &&
             x.setTexts("#1#stationOrSiteName", [](const BufrSubset& s) { return s.name.substr(0, 20); }) &&
             number("#1#stationType", [](const BufrSubset& s) { return orMissing(s.stationType); }) &&
             number("#1#year", [](const BufrSubset& s) { return orMissing(s.year); }) &&
             number("#1#month", [](const BufrSubset& s) { return orMissing(s.month); }) &&
             number("#1#day", [](const BufrSubset& s) { return orMissing(s.day); }) &&
             number("#1#hour", [](const BufrSubset& s) { return orMissing(s.hour); }) &&
             number("#1#minute", [](const BufrSubset& s) { return orMissing(s.minute); }) &&
             number("#1#latitude", [](const BufrSubset& s) { return orMissing(s.latitude); }) &&
             number("#1#longitude", [](const BufrSubset& s) { return orMissing(s.longitude); }) &&
             number("#1#heightOfStationGroundAboveMeanSeaLevel",
                    [](const BufrSubset& s) { return orMissing(s.stationHeight); }) &&
             number("#1#heightOfBarometerAboveMeanSeaLevel",
                    [](const BufrSubset& s) { return orMissing(s.barometerHeight); }) &&
             number("#1#nonCoordinatePressure",
                    [](const BufrSubset& s) { return orMissing(s.stationPressure); }) &&
             number("#1#pressureReducedToMeanSeaLevel",
                    [](const BufrSubset& s) { return orMissing(s.seaLevelPressure); }) &&
             number("#1#3HourPressureChange",
                    [](const BufrSubset& s) { return orMissing(s.pressureChange3h); }) &&
             number("#1#characteristicOfPressureTendency",
                    [](const BufrSubset& s) { return orMissing(s.tendency); }) &&
             number("#1#24HourPressureChange",
                    [](const BufrSubset& s) { return orMissing(s.pressureChange24h); }) &&
             number("#1#pressure", [](const BufrSubset& s) { return orMissing(s.standardLevel); }) &&
             number("#1#nonCoordinateGeopotentialHeight",
                    [](const BufrSubset& s) { return orMissing(s.geopotential); }) &&
             number("#1#airTemperature", [](const BufrSubset& s) { return orMissing(s.airTemperature); }) &&
             number("#1#dewpointTemperature", [](const BufrSubset& s) { return orMissing(s.dewPoint); }) &&
             number("#1#relativeHumidity",
                    [](const BufrSubset& s) { return orMissing(s.relativeHumidity); }) &&
             number("#1#horizontalVisibility", [](const BufrSubset& s) { return orMissing(s.visibility); }) &&
             number("#1#totalPrecipitationPast24Hours",
                    [](const BufrSubset& s) { return orMissing(s.precipitation24h); }) &&
             number("#1#cloudCoverTotal", [](const BufrSubset& s) { return orMissing(s.cloudCover); }) &&
             number("#1#verticalSignificanceSurfaceObservations",
                    [](const BufrSubset& s) {
                        // 7 for low cloud, 8 for middle cloud when there is no low one, 5 for an obscured sky
                        // (N = 9), 0 when neither is there.
                        if (!s.cloudAmount && !s.cloudTypes[0]) return CODES_MISSING_DOUBLE;
                        if (s.cloudCover && std::lround(*s.cloudCover) == 113) return 5.0;
                        if (s.cloudTypes[0] && *s.cloudTypes[0] > 30 && *s.cloudTypes[0] < 40) return 7.0;
                        if (s.cloudTypes[1] && *s.cloudTypes[1] > 20 && *s.cloudTypes[1] < 30) return 8.0;
                        return 0.0;
                    }) &&
             number("#1#cloudAmount", [](const BufrSubset& s) { return orMissing(s.cloudAmount); }) &&
             number("#1#heightOfBaseOfCloud", [](const BufrSubset& s) { return orMissing(s.cloudBase); }) &&
             number("#1#cloudType", [](const BufrSubset& s) { return orMissing(s.cloudTypes[0]); }) &&
             number("#2#cloudType", [](const BufrSubset& s) { return orMissing(s.cloudTypes[1]); }) &&
             number("#3#cloudType", [](const BufrSubset& s) { return orMissing(s.cloudTypes[2]); }) &&
             setLayers(x, layers) && setCloudsBelow(x, clouds) &&
             constant(rank(significances + 2, "verticalSignificanceSurfaceObservations").c_str(), 7) &&
             constant(rank(significances + 3, "verticalSignificanceSurfaceObservations").c_str(), 8) &&
             constant(rank(significances + 4, "verticalSignificanceSurfaceObservations").c_str(), 9) &&
             setCloudDirections(x, clouds) &&
             number("#1#stateOfGround", [](const BufrSubset& s) { return orMissing(s.stateOfGround); }) &&
             number("#1#totalSnowDepth", [](const BufrSubset& s) { return orMissing(s.snowDepth); }) &&
             number("#1#groundMinimumTemperaturePast12Hours",
                    [](const BufrSubset& s) { return orMissing(s.groundMinimum); }) &&
             number("#1#presentWeather", [](const BufrSubset& s) { return orMissing(s.presentWeather); }) &&
             number("#1#timePeriod",
                    [](const BufrSubset& s) { return orMissing(s.pastWeatherPeriodHours); }) &&
             number("#1#pastWeather1", [](const BufrSubset& s) { return orMissing(s.pastWeather1); }) &&
             number("#1#pastWeather2", [](const BufrSubset& s) { return orMissing(s.pastWeather2); }) &&
             constant("#2#timePeriod", -1) &&
             number("#1#totalSunshine", [](const BufrSubset& s) { return orMissing(s.sunshinePastHour); }) &&
             constant("#3#timePeriod", -24) &&
             number("#2#totalSunshine", [](const BufrSubset& s) { return orMissing(s.sunshinePastDay); }) &&
             number("#4#timePeriod",
                    [](const BufrSubset& s) {
                        const auto* p = at(s.precipitation, 0);
                        return p != nullptr && p->amount ? orMissing(p->periodHours) : CODES_MISSING_DOUBLE;
                    }) &&
             number("#1#totalPrecipitationOrTotalWaterEquivalent",
                    [](const BufrSubset& s) {
                        const auto* p = at(s.precipitation, 0);
                        return p != nullptr ? orMissing(p->amount) : CODES_MISSING_DOUBLE;
                    }) &&
             number("#5#timePeriod",
                    [](const BufrSubset& s) {
                        const auto* p = at(s.precipitation, 1);
                        return p != nullptr && p->amount ? orMissing(p->periodHours) : CODES_MISSING_DOUBLE;
                    }) &&
             number("#2#totalPrecipitationOrTotalWaterEquivalent",
                    [](const BufrSubset& s) {
                        const auto* p = at(s.precipitation, 1);
                        return p != nullptr ? orMissing(p->amount) : CODES_MISSING_DOUBLE;
                    }) &&
             number("#6#timePeriod",
                    [](const BufrSubset& s) {
                        return s.maxTemperature.amount ? orMissing(s.maxTemperature.periodHours)
                                                       : CODES_MISSING_DOUBLE;
                    }) &&
             number(
                 "#7#timePeriod",
                 [](const BufrSubset& s) { return s.maxTemperature.amount ? 0.0 : CODES_MISSING_DOUBLE; }) &&
             number("#1#maximumTemperatureAtHeightAndOverPeriodSpecified",
                    [](const BufrSubset& s) { return orMissing(s.maxTemperature.amount); }) &&
             number("#8#timePeriod",
                    [](const BufrSubset& s) {
                        return s.minTemperature.amount ? orMissing(s.minTemperature.periodHours)
                                                       : CODES_MISSING_DOUBLE;
                    }) &&
             number(
                 "#9#timePeriod",
                 [](const BufrSubset& s) { return s.minTemperature.amount ? 0.0 : CODES_MISSING_DOUBLE; }) &&
             number("#1#minimumTemperatureAtHeightAndOverPeriodSpecified",
                    [](const BufrSubset& s) { return orMissing(s.minTemperature.amount); }) &&
             number("#1#instrumentationForWindMeasurement",
                    [](const BufrSubset& s) { return orMissing(s.windInstrumentation); }) &&
             constant("#1#timeSignificance", 2) && constant("#10#timePeriod", -10) &&
             number("#1#windDirection", [](const BufrSubset& s) { return orMissing(s.windDirection); }) &&
             number("#1#windSpeed", [](const BufrSubset& s) { return orMissing(s.windSpeed); }) &&
             number("#11#timePeriod",
                    [](const BufrSubset& s) {
                        const auto* p = at(s.gusts, 0);
                        return p != nullptr && p->periodHours ? std::round(*p->periodHours * 60)
                                                              : CODES_MISSING_DOUBLE;
                    }) &&
             number("#1#maximumWindGustSpeed",
                    [](const BufrSubset& s) {
                        const auto* p = at(s.gusts, 0);
                        return p != nullptr ? orMissing(p->amount) : CODES_MISSING_DOUBLE;
                    }) &&
             number("#12#timePeriod",
                    [](const BufrSubset& s) {
                        const auto* p = at(s.gusts, 1);
                        return p != nullptr && p->periodHours ? std::round(*p->periodHours * 60)
                                                              : CODES_MISSING_DOUBLE;
                    }) &&
             number("#2#maximumWindGustSpeed",
                    [](const BufrSubset& s) {
                        const auto* p = at(s.gusts, 1);
                        return p != nullptr ? orMissing(p->amount) : CODES_MISSING_DOUBLE;
                    }) &&
             number("#13#timePeriod",
                    [](const BufrSubset& s) { return orMissing(s.evaporationPeriodHours); }) &&
             number("#1#typeOfInstrumentationForEvaporationMeasurement",
                    [](const BufrSubset& s) { return orMissing(s.evaporationInstrument); }) &&
             number("#1#evaporation", [](const BufrSubset& s) { return orMissing(s.evaporation); }) &&
             setRadiation(x, 0) && setRadiation(x, 1) &&
             number("#16#timePeriod",
                    [](const BufrSubset& s) { return orMissing(s.temperatureChangeStartHours); }) &&
             number("#17#timePeriod",
                    [](const BufrSubset& s) { return orMissing(s.temperatureChangeEndHours); }) &&
             number("#1#temperatureChangeOverSpecifiedPeriod",
                    [](const BufrSubset& s) { return orMissing(s.temperatureChange); });
        return ok;
    }

    // Packs the message that the handle holds.
    void pack() {
        if (const int e = codes_set_long(handle, "pack", 1); e != CODES_SUCCESS) {
            error = std::string("ecCodes cannot pack the message: ") + codes_get_error_message(e);
            return;
        }
        const void* bytes = nullptr;
        std::size_t length = 0;
        if (const int e = codes_get_message(handle, &bytes, &length);
            e != CODES_SUCCESS || bytes == nullptr) {
            error = std::string("ecCodes gives no message: ") + codes_get_error_message(e);
            return;
        }
        message.assign(static_cast<const char*>(bytes), length);
    }

    // The message built in ecCodes key by key.
    void run() {
        bool wigos = true;
        CloudCounts clouds;
        for (const BufrSubset& s : subsets) {
            wigos = wigos && wigosPartsOf(s.wigosId).valid;
            clouds.layers = std::max(clouds.layers, s.cloudLayers.size());
            clouds.below = std::max(clouds.below, s.cloudsBelow.size());
        }
        if (!setHeader(subsets.front(), static_cast<long>(subsets.size()), wigos, clouds)) return;
        Encoder x{handle, subsets, header.compressed, {}, {}};
        if (!setValues(x, wigos, clouds)) {
            error = x.error;
            return;
        }
        pack();
    }

    // The layout of one subset's messages of this structure: a message of missing values, its sections and
    // its elements as ecCodes reads them back. False (with no error) when the structure holds what the
    // layout does not write (see ReadBufrLayout), or section 4 is not as long as its values.
    bool buildLayout(MessageLayout& layout, bool wigos, CloudCounts clouds) {
        if (!setHeader(BufrSubset{}, 1, wigos, clouds)) return false;
        pack();
        if (!error.empty()) return false;
        readBack = codes_handle_new_from_message(nullptr, message.data(), message.size());
        if (readBack == nullptr || codes_set_long(readBack, "unpack", 1) != CODES_SUCCESS ||
            !ReadBufrLayout(readBack, elements)) {
            return false;
        }
        std::size_t bits = 0;
        for (const BufrLayoutElement& e : elements) {
            layout.elementOfKey[e.key] = layout.elements.size();
            layout.elements.push_back({e.descriptor, e.width, e.scale, e.reference, e.text});
            bits += static_cast<std::size_t>(e.width);
        }
        layout.bytes = message;
        layout.replications = replications;
        // Sections 0 (8 octets), 1, 2 when section 1 says so, 3, then 4: its length and a reserved octet.
        const auto length = [&](std::size_t at) -> std::size_t {
            if (at + 3 > message.size()) return 0;
            const auto octet = [&](std::size_t i) {
                return static_cast<std::size_t>(static_cast<unsigned char>(message[i]));
            };
            return (octet(at) << 16) | (octet(at + 1) << 8) | octet(at + 2);
        };
        layout.section1 = 8;
        const std::size_t length1 = length(layout.section1);
        if (length1 < 22) return false;
        std::size_t at = layout.section1 + length1;
        if ((static_cast<unsigned char>(message[layout.section1 + 9]) & 0x80) != 0) at += length(at);
        at += length(at);  // section 3
        const std::size_t section4 = length(at);
        layout.data = at + 4;
        // The values fill section 4 but for its padding to whole octets (and to an even count).
        return section4 >= 4 && at + section4 + 4 == message.size() && (section4 - 4) * 8 >= bits &&
               (section4 - 4) * 8 < bits + 16;
    }

    std::vector<long> replications;
    codes_handle* readBack = nullptr;  // the layout's message as ecCodes reads it
    std::vector<BufrLayoutElement> elements;
};

// ecCodes' factor of a scale, 10 to the power -scale, worked out as ecCodes works it out, so that values
// round to the same integers.
double eccodesFactor(int scale) {
    double factor = 1.0;
    for (int s = -scale; s < 0; ++s) factor /= 10;
    for (int s = -scale; s > 0; --s) factor *= 10;
    return factor;
}

// Writes bits from the most significant down, into octets that are zero.
class BitWriter {
  public:
    BitWriter(std::string& bytes, std::size_t start) : m_bytes(bytes), m_bit(start * 8) {}
    void Put(std::uint64_t value, int width) {
        for (int i = width - 1; i >= 0; --i, ++m_bit) {
            if (((value >> i) & 1U) != 0)
                m_bytes[m_bit / 8] = static_cast<char>(m_bytes[m_bit / 8] | (0x80 >> (m_bit % 8)));
        }
    }
    void Ones(int width) {
        for (int i = 0; i < width; ++i, ++m_bit)
            m_bytes[m_bit / 8] = static_cast<char>(m_bytes[m_bit / 8] | (0x80 >> (m_bit % 8)));
    }

  private:
    std::string& m_bytes;
    std::size_t m_bit;
};

// A number as ecCodes writes it with setToMissingIfOutOfRange: missing (all bits set) outside the range the
// width, scale and reference give, else the scaled value less the reference. Not a number is missing too
// (ecCodes would write what its conversion to an integer happens to give).
void putNumber(BitWriter& bits, const LayoutElement& element, double value) {
    if (value == CODES_MISSING_DOUBLE || !std::isfinite(value)) {
        bits.Ones(element.width);
        return;
    }
    const double factor = eccodesFactor(element.scale);
    const double reference = static_cast<double>(element.reference);
    // All bits set is missing: the largest value is one below it.
    const double most = (std::ldexp(1.0, element.width) - 1 + reference) * factor;
    const double least = reference * factor;
    if (value > most || value < least) {
        bits.Ones(element.width);
        return;
    }
    const auto scaled = static_cast<long long>(std::round(value / factor) - reference);
    const std::uint64_t mask =
        element.width >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << element.width) - 1;
    bits.Put(static_cast<std::uint64_t>(scaled) & mask, element.width);
}

struct LayoutWork {
    EncodeWork work;
    MessageLayout* layout = nullptr;
    bool wigos = false;
    CloudCounts clouds;
    bool usable = false;
};

// The layout of one subset's messages of a structure, built by ecCodes the first time it is asked for; null
// when it cannot be laid out, and then the messages are built key by key.
std::shared_ptr<const MessageLayout> layoutFor(const BufrHeader& header, bool wigos, CloudCounts clouds) {
    using Key = std::tuple<bool, std::size_t, std::size_t, int, int>;
    static std::mutex guard;
    static std::map<Key, std::shared_ptr<const MessageLayout>> layouts;
    const Key key{wigos, clouds.layers, clouds.below, header.centre, header.subCentre};
    const std::lock_guard<std::mutex> lock(guard);
    if (const auto found = layouts.find(key); found != layouts.end()) return found->second;
    auto layout = std::make_shared<MessageLayout>();
    LayoutWork w;
    w.work.header = header;
    w.layout = layout.get();
    w.wigos = wigos;
    w.clouds = clouds;
    auto body = [&w] { w.usable = w.work.buildLayout(*w.layout, w.wigos, w.clouds); };
    std::string failure;
    const bool ran = EccodesGuarded(body, failure);
    if (w.work.handle != nullptr) codes_handle_delete(w.work.handle);
    if (w.work.readBack != nullptr) codes_handle_delete(w.work.readBack);
    std::shared_ptr<const MessageLayout> made;
    if (ran && w.usable && w.work.error.empty()) made = std::move(layout);
    if (layouts.size() >= kMostLayouts) layouts.clear();
    layouts[key] = made;
    return made;
}

// One subset's message from its layout: the layout's bytes with section 1's time, update sequence number and
// subcategory and section 4's values. False when the subset does not fit it (a section 1 value beyond its
// octets, a key the layout lacks): the message is then built key by key, which says what is wrong.
bool encodeFromLayout(const MessageLayout& layout, const BufrSubset& subset, bool wigos, CloudCounts clouds,
                      std::string& message) {
    const long year = subset.year.value_or(kYearUnknown);
    const int hour = subset.hour.value_or(0);
    const long octets[] = {
        subset.updateSequence,    subCategoryOf(hour), subset.month.value_or(1), subset.day.value_or(1), hour,
        subset.minute.value_or(0)};
    if (year < 0 || year > 0xFFFF) return false;
    for (const long octet : octets) {
        if (octet < 0 || octet > 0xFF) return false;
    }
    const std::size_t count = layout.elements.size();
    LayoutValues values{std::vector<double>(count, CODES_MISSING_DOUBLE), std::vector<std::string>(count)};
    Encoder x{nullptr, {&subset, 1}, false, {}, {}, &layout, &values};
    if (!EncodeWork::setValues(x, wigos, clouds)) return false;

    message = layout.bytes;
    // Section 1 of edition 4: octet 9 the update sequence number, 12 the international data subcategory,
    // 16-17 the typical year, 18 to 21 its month, day, hour and minute.
    const auto octet = [&](std::size_t number, long value) {
        message[layout.section1 + number - 1] = static_cast<char>(value);
    };
    octet(9, octets[0]);
    octet(12, octets[1]);
    octet(16, year >> 8);
    octet(17, year & 0xFF);
    octet(18, octets[2]);
    octet(19, octets[3]);
    octet(20, octets[4]);
    octet(21, octets[5]);

    std::fill(message.begin() + static_cast<std::ptrdiff_t>(layout.data), message.end() - 4, '\0');
    BitWriter bits(message, layout.data);
    std::size_t replication = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const LayoutElement& element = layout.elements[i];
        if (element.descriptor >= 31000 && element.descriptor <= 31002) {
            const long factor =
                replication < layout.replications.size() ? layout.replications[replication] : 0;
            ++replication;
            bits.Put(static_cast<std::uint64_t>(factor), element.width);
        } else if (element.text) {
            const std::string& text = values.texts[i];
            if (text.empty()) {
                bits.Ones(element.width);
                continue;
            }
            // Padded with zero octets to the element's width, as ecCodes pads it.
            for (int c = 0; c < element.width / 8; ++c) {
                const auto at = static_cast<std::size_t>(c);
                bits.Put(static_cast<unsigned char>(at < text.size() ? text[at] : '\0'), 8);
            }
        } else {
            putNumber(bits, element, values.numbers[i]);
        }
    }
    return true;
}

}  // namespace

std::string EncodeSynopBufr(std::span<const BufrSubset> subsets, const BufrHeader& header,
                            std::string& error) {
    if (subsets.empty()) {
        error = "no report to write";
        return {};
    }
    if (subsets.size() == 1) {
        const BufrSubset& subset = subsets.front();
        const bool wigos = wigosPartsOf(subset.wigosId).valid;
        const CloudCounts clouds{subset.cloudLayers.size(), subset.cloudsBelow.size()};
        if (const auto layout = layoutFor(header, wigos, clouds)) {
            std::string message;
            if (encodeFromLayout(*layout, subset, wigos, clouds, message)) {
                error.clear();
                return message;
            }
        }
    }
    return EncodeSynopBufrKeyByKey(subsets, header, error);
}

std::string EncodeSynopBufrKeyByKey(std::span<const BufrSubset> subsets, const BufrHeader& header,
                                    std::string& error) {
    if (subsets.empty()) {
        error = "no report to write";
        return {};
    }
    EncodeWork work;
    work.subsets = subsets;
    work.header = header;
    auto body = [&work] { work.run(); };
    std::string failure;
    if (!EccodesGuarded(body, failure)) work.error = "ecCodes failed a check while writing: " + failure;
    if (work.handle != nullptr) codes_handle_delete(work.handle);
    error = work.error;
    return work.error.empty() ? work.message : std::string();
}
