#include "bufr/bufr_writer.h"

#include <eccodes.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bufr/eccodes_guard.h"

namespace {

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

// The values of one key over all subsets, set at once.
struct Encoder {
    codes_handle* h = nullptr;
    std::span<const BufrSubset> subsets;
    bool compressed = true;
    std::vector<double> values;
    std::string error;

    bool setNumbers(const char* key, const std::function<double(const BufrSubset&)>& of) {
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

    void run() {
        handle = codes_bufr_handle_new_from_samples(nullptr, "BUFR4");
        if (handle == nullptr) {
            error = "ecCodes has no BUFR4 sample (is libeccodes-data installed?)";
            return;
        }
        const BufrSubset& first = subsets.front();
        bool wigos = true;
        for (const BufrSubset& s : subsets) wigos = wigos && wigosPartsOf(s.wigosId).valid;
        const int hour = first.hour.value_or(0);
        const long subCategory = hour % 6 == 0 ? 2 : hour % 3 == 0 ? 1 : 0;
        const long count = static_cast<long>(subsets.size());
        if (!setLong("masterTablesVersionNumber", kBufrMasterTablesVersion) ||
            !setLong("localTablesVersionNumber", 0) || !setLong("bufrHeaderCentre", header.centre) ||
            !setLong("bufrHeaderSubCentre", header.subCentre) ||
            !setLong("updateSequenceNumber", first.updateSequence) || !setLong("dataCategory", 0) ||
            !setLong("internationalDataSubCategory", subCategory) || !setLong("dataSubCategory", 0) ||
            !setLong("typicalYear", first.year.value_or(2000)) ||
            !setLong("typicalMonth", first.month.value_or(1)) ||
            !setLong("typicalDay", first.day.value_or(1)) || !setLong("typicalHour", hour) ||
            !setLong("typicalMinute", first.minute.value_or(0)) || !setLong("typicalSecond", 0) ||
            !setLong("numberOfSubsets", count) || !setLong("observedData", 1) ||
            !setLong("compressedData", count > 1 && header.compressed ? 1 : 0)) {
            return;
        }
        // 307080 replicates cloud layers (302005) and clouds below the station (302036, none written). The
        // subsets of one message all get as many layers as the one with most; the others' are missing.
        // Subsets written one by one each have their own factors.
        std::size_t layers = 0;
        for (const BufrSubset& s : subsets) layers = std::max(layers, s.cloudLayers.size());
        std::vector<long> replications;
        for (std::size_t i = 0; i < (header.compressed || count == 1 ? 1 : subsets.size()); ++i) {
            replications.push_back(static_cast<long>(layers));
            replications.push_back(0);
        }
        if (const int e = codes_set_long_array(handle, "inputDelayedDescriptorReplicationFactor",
                                               replications.data(), replications.size());
            e != CODES_SUCCESS) {
            error = std::string("cannot set the replications: ") + codes_get_error_message(e);
            return;
        }
        const long withWigos[2] = {301150, 307080};
        const long without[1] = {307080};
        if (const int e = wigos ? codes_set_long_array(handle, "unexpandedDescriptors", withWigos, 2)
                                : codes_set_long_array(handle, "unexpandedDescriptors", without, 1);
            e != CODES_SUCCESS) {
            error = std::string("cannot set the descriptors: ") + codes_get_error_message(e);
            return;
        }
        // A value outside its descriptor's range is written as missing instead of failing the message.
        codes_set_long(handle, "setToMissingIfOutOfRange", 1);
        Encoder x{handle, subsets, header.compressed, {}, {}};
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
             setLayers(x, layers) &&
             constant(rank(layers + 2, "verticalSignificanceSurfaceObservations").c_str(), 7) &&
             constant(rank(layers + 3, "verticalSignificanceSurfaceObservations").c_str(), 8) &&
             constant(rank(layers + 4, "verticalSignificanceSurfaceObservations").c_str(), 9) &&
             number("#1#stateOfGround", [](const BufrSubset& s) { return orMissing(s.stateOfGround); }) &&
             number("#1#totalSnowDepth", [](const BufrSubset& s) { return orMissing(s.snowDepth); }) &&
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
             number("#2#maximumWindGustSpeed", [](const BufrSubset& s) {
                 const auto* p = at(s.gusts, 1);
                 return p != nullptr ? orMissing(p->amount) : CODES_MISSING_DOUBLE;
             });
        if (!ok) {
            error = x.error;
            return;
        }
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
};

}  // namespace

std::string EncodeSynopBufr(std::span<const BufrSubset> subsets, const BufrHeader& header,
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
