#include "bufr/bufr_reader.h"

#include <eccodes.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "bufr/bufr_layout.h"
#include "bufr/eccodes_guard.h"

namespace {

// The length section 0 gives (edition 2 and later), read without trusting it.
std::size_t announcedLength(std::string_view input, std::size_t at) {
    if (at + 8 > input.size()) return 0;
    const auto byte = [&](std::size_t i) {
        return static_cast<std::size_t>(static_cast<unsigned char>(input[i]));
    };
    return (byte(at + 4) << 16) | (byte(at + 5) << 8) | byte(at + 6);
}

// The smallest message: sections 0 (8), 1 (18), 3 (7 + one descriptor), 4 (4) and 5 (4).
constexpr std::size_t kMinBufrMessageBytes = 8 + 18 + 9 + 4 + 4;

}  // namespace

std::vector<BufrInputPiece> ScanBufr(std::string_view input, std::vector<std::string>& notes) {
    std::vector<BufrInputPiece> pieces;
    std::size_t textStart = 0;
    std::size_t at = 0;
    const auto addText = [&](std::size_t end) {
        if (end > textStart) pieces.push_back({false, input.substr(textStart, end - textStart)});
    };
    while ((at = input.find("BUFR", at)) != std::string_view::npos) {
        const std::size_t length = announcedLength(input, at);
        const int edition = at + 7 < input.size() ? static_cast<unsigned char>(input[at + 7]) : -1;
        const bool editionKnown = edition >= 2 && edition <= 4;
        std::string fault;
        if (!editionKnown) {
            // "BUFR" in text, or a message of an edition we do not read.
            if (edition >= 0 && edition <= 1)
                fault = "BUFR edition " + std::to_string(edition) + " is not read";
        } else if (length < kMinBufrMessageBytes) {
            fault = "its length (" + std::to_string(length) + " bytes) is too short for a message";
        } else if (length > kMaxBufrMessageBytes) {
            fault = "its length (" + std::to_string(length) + " bytes) is more than is read of a message";
        } else if (length > input.size() - at) {
            fault = "its length (" + std::to_string(length) + " bytes) runs past the end of the input (" +
                    std::to_string(input.size() - at) + " bytes left)";
        } else if (input.substr(at + length - 4, 4) != "7777") {
            fault = "no \"7777\" ends it at its length (" + std::to_string(length) + " bytes)";
        }
        if (!editionKnown && fault.empty()) {
            at += 4;
            continue;
        }
        if (!fault.empty()) {
            notes.push_back("BUFR message at byte " + std::to_string(at) + " skipped: " + fault);
            // Its bytes are no text: they are left out up to the next message or the end of the bulletin.
            addText(at);
            const std::size_t nextMessage = input.find("BUFR", at + 4);
            const std::size_t bulletinEnd = input.find('\x03', at + 4);
            at = std::min(nextMessage, bulletinEnd);
            if (at == std::string_view::npos) at = input.size();
            textStart = at;
            continue;
        }
        addText(at);
        pieces.push_back({true, input.substr(at, length)});
        at += length;
        textStart = at;
    }
    addText(input.size());
    return pieces;
}

bool LooksLikeBufr(std::string_view head) {
    // A message at the start, or a GTS bulletin: framing and a heading of less than a few hundred bytes
    // before the message.
    const std::size_t found = head.find("BUFR");
    if (found == std::string_view::npos || found > 512) return false;
    for (std::size_t i = 0; i < found; ++i) {
        const auto c = static_cast<unsigned char>(head[i]);
        if (c >= 0x80 || (c < 0x20 && c != '\r' && c != '\n' && c != 0x01 && c != 0x03)) return false;
    }
    // Text that names BUFR is no message: a message's edition byte (2 to 4) cannot stand in text.
    const std::size_t editionAt = found + 7;
    if (editionAt >= head.size()) return false;
    const int edition = static_cast<unsigned char>(head[editionAt]);
    return edition >= 2 && edition <= 4 && announcedLength(head, found) >= kMinBufrMessageBytes;
}

namespace {

// The elements the reading takes, by ecCodes' key name (the name without its "#n#" rank).
enum class Key {
    WigosSeries,
    WigosIssuer,
    WigosIssue,
    WigosLocal,
    Block,
    Station,
    CallSign,
    Name,
    StationType,
    Year,
    Month,
    Day,
    Hour,
    Minute,
    Latitude,
    Longitude,
    StationHeight,
    BarometerHeight,
    StationPressure,
    SeaLevelPressure,
    Change3h,
    Tendency,
    Change24h,
    StandardLevel,
    Geopotential,
    AirTemperature,
    DewPoint,
    RelativeHumidity,
    Visibility,
    Precipitation24h,
    CloudCover,
    VerticalSignificance,
    CloudAmount,
    CloudBase,
    CloudType,
    CloudTop,
    StateOfGround,
    SnowDepth,
    PresentWeather,
    PastWeather1,
    PastWeather2,
    TimePeriod,
    Sunshine,
    Precipitation,
    MaxTemperature,
    MinTemperature,
    WindInstrumentation,
    WindDirection,
    WindSpeed,
    Gust,
    SeaTemperature,
    CloudDrift,
    Bearing,
    Elevation,
    GroundMinimum,
    EvaporationInstrument,
    Evaporation,
    LongWave,
    ShortWave,
    NetRadiation,
    GlobalRadiation,
    DiffuseRadiation,
    DirectRadiation,
    TemperatureChange,
    CloudTopDescription,
    Count
};

const std::unordered_map<std::string_view, Key>& keysByName() {
    static const std::unordered_map<std::string_view, Key> keys = {
        {"wigosIdentifierSeries", Key::WigosSeries},
        {"wigosIssuerOfIdentifier", Key::WigosIssuer},
        {"wigosIssueNumber", Key::WigosIssue},
        {"wigosLocalIdentifierCharacter", Key::WigosLocal},
        {"blockNumber", Key::Block},
        {"stationNumber", Key::Station},
        {"shipOrMobileLandStationIdentifier", Key::CallSign},
        {"stationOrSiteName", Key::Name},
        {"stationType", Key::StationType},
        {"year", Key::Year},
        {"month", Key::Month},
        {"day", Key::Day},
        {"hour", Key::Hour},
        {"minute", Key::Minute},
        {"latitude", Key::Latitude},
        {"longitude", Key::Longitude},
        {"heightOfStationGroundAboveMeanSeaLevel", Key::StationHeight},
        {"heightOfBarometerAboveMeanSeaLevel", Key::BarometerHeight},
        {"nonCoordinatePressure", Key::StationPressure},
        {"pressureReducedToMeanSeaLevel", Key::SeaLevelPressure},
        {"3HourPressureChange", Key::Change3h},
        {"characteristicOfPressureTendency", Key::Tendency},
        {"24HourPressureChange", Key::Change24h},
        {"pressure", Key::StandardLevel},
        {"nonCoordinateGeopotentialHeight", Key::Geopotential},
        {"airTemperature", Key::AirTemperature},
        {"dewpointTemperature", Key::DewPoint},
        {"relativeHumidity", Key::RelativeHumidity},
        {"horizontalVisibility", Key::Visibility},
        {"totalPrecipitationPast24Hours", Key::Precipitation24h},
        {"cloudCoverTotal", Key::CloudCover},
        {"verticalSignificanceSurfaceObservations", Key::VerticalSignificance},
        {"cloudAmount", Key::CloudAmount},
        {"heightOfBaseOfCloud", Key::CloudBase},
        {"cloudType", Key::CloudType},
        {"heightOfTopOfCloud", Key::CloudTop},
        {"stateOfGround", Key::StateOfGround},
        {"totalSnowDepth", Key::SnowDepth},
        {"presentWeather", Key::PresentWeather},
        {"pastWeather1", Key::PastWeather1},
        {"pastWeather2", Key::PastWeather2},
        {"timePeriod", Key::TimePeriod},
        {"totalSunshine", Key::Sunshine},
        {"totalPrecipitationOrTotalWaterEquivalent", Key::Precipitation},
        {"maximumTemperatureAtHeightAndOverPeriodSpecified", Key::MaxTemperature},
        {"minimumTemperatureAtHeightAndOverPeriodSpecified", Key::MinTemperature},
        {"instrumentationForWindMeasurement", Key::WindInstrumentation},
        {"windDirection", Key::WindDirection},
        {"windSpeed", Key::WindSpeed},
        {"maximumWindGustSpeed", Key::Gust},
        {"seaSurfaceTemperature", Key::SeaTemperature},
        {"oceanographicWaterTemperature", Key::SeaTemperature},
        {"trueDirectionFromWhichAPhenomenonOrCloudsAreMovingOrInWhichTheyAreObserved", Key::CloudDrift},
        {"bearingOrAzimuth", Key::Bearing},
        {"elevation", Key::Elevation},
        {"groundMinimumTemperaturePast12Hours", Key::GroundMinimum},
        {"typeOfInstrumentationForEvaporationMeasurement", Key::EvaporationInstrument},
        {"evaporation", Key::Evaporation},
        {"longWaveRadiationIntegratedOverPeriodSpecified", Key::LongWave},
        {"shortWaveRadiationIntegratedOverPeriodSpecified", Key::ShortWave},
        {"netRadiationIntegratedOverPeriodSpecified", Key::NetRadiation},
        {"globalSolarRadiationIntegratedOverPeriodSpecified", Key::GlobalRadiation},
        {"diffuseSolarRadiationIntegratedOverPeriodSpecified", Key::DiffuseRadiation},
        {"directSolarRadiationIntegratedOverPeriodSpecified", Key::DirectRadiation},
        {"temperatureChangeOverSpecifiedPeriod", Key::TemperatureChange},
        {"cloudTopDescription", Key::CloudTopDescription},
    };
    return keys;
}

// Where the walk through one subset's keys stands: which keys were met, and the last time period, which
// belongs to the element after it.
struct WalkState {
    unsigned char seen[static_cast<int>(Key::Count)] = {};
    BufrValue period;
    BufrValue periodBefore;  // the time period before `period`: 302046 gives two
    std::optional<int> significance;
    bool directionOpen = false;
    bool belowOpen = false;  // a cloud of 302036 whose top description is still to come  // 302048's bearing
                             // was met, its cloud type is still to come
    bool layerOpen = false;  // a layer of 302005 whose genus and base are still to come
    std::string wigosParts[3];
};

std::optional<int> asCode(const BufrValue& v) {
    if (!v || !std::isfinite(*v) || std::fabs(*v) > 1e9) return std::nullopt;
    return static_cast<int>(std::lround(*v));
}

// Takes one value of a key into the subset. The first occurrence counts for most keys: later ones belong to
// other sequences (the cloud layers, the positions of moving platforms).
void take(BufrSubset& s, WalkState& w, Key key, const BufrValue& v, const std::string* text) {
    const int index = static_cast<int>(key);
    const bool first = w.seen[index] == 0;
    if (w.seen[index] < 255) ++w.seen[index];
    const auto once = [&](BufrValue& into) {
        if (first) into = v;
    };
    const auto onceCode = [&](std::optional<int>& into) {
        if (first) into = asCode(v);
    };
    switch (key) {
        case Key::WigosSeries:
            if (first && asCode(v)) w.wigosParts[0] = std::to_string(*asCode(v));
            break;
        case Key::WigosIssuer:
            if (first && asCode(v)) w.wigosParts[1] = std::to_string(*asCode(v));
            break;
        case Key::WigosIssue:
            if (first && asCode(v)) w.wigosParts[2] = std::to_string(*asCode(v));
            break;
        case Key::WigosLocal:
            if (first && text != nullptr && !text->empty() && !w.wigosParts[0].empty() &&
                !w.wigosParts[1].empty() && !w.wigosParts[2].empty()) {
                s.wigosId = w.wigosParts[0] + "-" + w.wigosParts[1] + "-" + w.wigosParts[2] + "-" + *text;
            }
            break;
        case Key::Block:
            onceCode(s.block);
            break;
        case Key::Station:
            onceCode(s.station);
            break;
        case Key::CallSign:
            if (first && text != nullptr) s.callSign = *text;
            break;
        case Key::Name:
            if (first && text != nullptr) s.name = *text;
            break;
        case Key::StationType:
            onceCode(s.stationType);
            break;
        case Key::Year:
            onceCode(s.year);
            break;
        case Key::Month:
            onceCode(s.month);
            break;
        case Key::Day:
            onceCode(s.day);
            break;
        case Key::Hour:
            onceCode(s.hour);
            break;
        case Key::Minute:
            onceCode(s.minute);
            break;
        case Key::Latitude:
            once(s.latitude);
            break;
        case Key::Longitude:
            once(s.longitude);
            break;
        case Key::StationHeight:
            once(s.stationHeight);
            break;
        case Key::BarometerHeight:
            once(s.barometerHeight);
            break;
        case Key::StationPressure:
            once(s.stationPressure);
            break;
        case Key::SeaLevelPressure:
            once(s.seaLevelPressure);
            break;
        case Key::Change3h:
            once(s.pressureChange3h);
            break;
        case Key::Tendency:
            onceCode(s.tendency);
            break;
        case Key::Change24h:
            once(s.pressureChange24h);
            break;
        case Key::StandardLevel:
            once(s.standardLevel);
            break;
        case Key::Geopotential:
            once(s.geopotential);
            break;
        case Key::AirTemperature:
            once(s.airTemperature);
            break;
        case Key::DewPoint:
            once(s.dewPoint);
            break;
        case Key::RelativeHumidity:
            once(s.relativeHumidity);
            break;
        case Key::Visibility:
            once(s.visibility);
            break;
        case Key::Precipitation24h:
            once(s.precipitation24h);
            break;
        case Key::CloudCover:
            once(s.cloudCover);
            break;
        case Key::VerticalSignificance:
            w.significance = asCode(v);
            break;
        case Key::CloudAmount:
            if (first) {
                s.cloudAmount = asCode(v);
            } else {
                // Each later amount starts a cloud layer (302005), or a cloud below the station (302036),
                // which its top (not a base) tells apart.
                s.cloudLayers.push_back({w.significance, asCode(v), std::nullopt, std::nullopt});
                w.layerOpen = true;
            }
            break;
        case Key::CloudBase:
            if (first) {
                s.cloudBase = v;
            } else if (w.layerOpen && !s.cloudLayers.empty()) {
                s.cloudLayers.back().base = v;
                w.layerOpen = false;
            }
            break;
        case Key::CloudTop:
            // The amount and genus just taken for a layer are those of a cloud below the station (302036).
            if (w.layerOpen && !s.cloudLayers.empty()) {
                const BufrCloudLayer layer = s.cloudLayers.back();
                s.cloudLayers.pop_back();
                s.cloudsBelow.push_back({layer.amount, layer.genus, v, std::nullopt});
                w.belowOpen = true;
            }
            w.layerOpen = false;
            break;
        case Key::CloudTopDescription:
            if (w.belowOpen && !s.cloudsBelow.empty()) s.cloudsBelow.back().description = asCode(v);
            w.belowOpen = false;
            break;
        case Key::CloudType: {
            const int n = w.seen[index] - 1;
            if (w.directionOpen) {
                s.cloudDirectionGenus = asCode(v);
                w.directionOpen = false;
                break;
            }
            // The three types of 302004 come before any cloud layer's amount.
            if (n < 3 && w.seen[static_cast<int>(Key::CloudAmount)] <= 1) {
                s.cloudTypes[n] = asCode(v);
            } else if (w.layerOpen && !s.cloudLayers.empty() && !s.cloudLayers.back().genus) {
                s.cloudLayers.back().genus = asCode(v);
            }
            break;
        }
        case Key::StateOfGround:
            onceCode(s.stateOfGround);
            break;
        case Key::SnowDepth:
            once(s.snowDepth);
            break;
        case Key::PresentWeather:
            onceCode(s.presentWeather);
            break;
        case Key::PastWeather1:
            onceCode(s.pastWeather1);
            if (first) s.pastWeatherPeriodHours = w.period;
            break;
        case Key::PastWeather2:
            onceCode(s.pastWeather2);
            break;
        case Key::TimePeriod:
            w.periodBefore = w.period;
            w.period = v;
            break;
        case Key::Sunshine:
            if (w.period && *w.period == -1) s.sunshinePastHour = v;
            if (w.period && *w.period == -24) s.sunshinePastDay = v;
            break;
        case Key::Precipitation:
            s.precipitation.push_back({w.period, v});
            break;
        case Key::MaxTemperature:
            if (first) s.maxTemperature = {w.period, v};
            break;
        case Key::MinTemperature:
            if (first) s.minTemperature = {w.period, v};
            break;
        case Key::WindInstrumentation:
            onceCode(s.windInstrumentation);
            break;
        case Key::WindDirection:
            once(s.windDirection);
            break;
        case Key::WindSpeed:
            once(s.windSpeed);
            break;
        case Key::Gust: {
            // The gust's period is in minutes (004025).
            BufrValue hours;
            if (w.period) hours = *w.period / 60.0;
            s.gusts.push_back({hours, v});
            break;
        }
        case Key::SeaTemperature:
            once(s.seaSurfaceTemperature);
            break;
        case Key::CloudDrift:
            // 302047 gives each direction after its level's 008002: 7 low, 8 middle, 9 high.
            if (w.significance && *w.significance >= 7 && *w.significance <= 9)
                s.cloudDrift[*w.significance - 7] = v;
            break;
        case Key::Bearing:
            if (first) {
                s.cloudBearing = v;
                w.directionOpen = true;
            }
            break;
        case Key::Elevation:
            once(s.cloudElevation);
            break;
        case Key::GroundMinimum:
            once(s.groundMinimum);
            break;
        case Key::EvaporationInstrument:
            onceCode(s.evaporationInstrument);
            break;
        case Key::Evaporation:
            if (first) {
                s.evaporation = v;
                s.evaporationPeriodHours = w.period;
            }
            break;
        case Key::LongWave:
        case Key::ShortWave:
        case Key::NetRadiation:
        case Key::GlobalRadiation:
        case Key::DiffuseRadiation:
        case Key::DirectRadiation: {
            // Two 302045 in turn; each begins with its period.
            const int n = w.seen[index] - 1;
            if (n > 1) break;
            BufrRadiation& r = s.radiation[n];
            r.periodHours = w.period;
            BufrValue BufrRadiation::*const slots[] = {&BufrRadiation::longWave, &BufrRadiation::shortWave,
                                                       &BufrRadiation::net,      &BufrRadiation::global,
                                                       &BufrRadiation::diffuse,  &BufrRadiation::direct};
            r.*slots[index - static_cast<int>(Key::LongWave)] = v;
            break;
        }
        case Key::TemperatureChange:
            if (first) {
                s.temperatureChangeStartHours = w.periodBefore;
                s.temperatureChangeEndHours = w.period;
                s.temperatureChange = v;
            }
            break;
        case Key::Count:
            break;
    }
}

// The key's name without its "#n#" rank.
std::string_view bareName(std::string_view name) {
    if (name.size() > 2 && name[0] == '#') {
        const std::size_t hash = name.find('#', 1);
        if (hash != std::string_view::npos) return name.substr(hash + 1);
    }
    return name;
}

BufrValue numberOf(double v) {
    if (v == CODES_MISSING_DOUBLE || !std::isfinite(v) || std::fabs(v) >= 1e99) return std::nullopt;
    return v;
}

long headerLong(codes_handle* h, const char* key, long fallback) {
    long v = 0;
    return codes_get_long(h, key, &v) == CODES_SUCCESS ? v : fallback;
}

// Largest number of subsets read from one message.
constexpr long kMaxSubsets = 100000;

// Bounds on the layouts kept: 307080 expands to some 120 elements; a feed holds messages of a few structures.
constexpr std::size_t kMostLayouts = 256;
constexpr int kMostLearnings = 8;  // of one key: a structure that cannot be laid out is not tried forever

// One element of a message's expanded descriptors, as ecCodes lays it out in section 4.
struct LayoutElement {
    int width = 0;  // bits
    int scale = 0;
    long reference = 0;
    bool text = false;              // CCITT IA5, width / 8 characters
    bool factor = false;            // a delayed replication factor (031000 to 031002)
    std::uint64_t factorValue = 0;  // the factor the layout was learned with
    std::optional<Key> key;         // the reading's element, when it takes this one
};

// How ecCodes laid out the one subset of a message, uncompressed: its elements in order, replications
// expanded. Another message of the same tables, descriptors and section 4 length whose replication factors
// are the same has the same elements in the same places, so it is read from the layout without ecCodes,
// which spends a millisecond a message setting up and unpacking the structure.
struct ReadLayout {
    std::vector<LayoutElement> elements;
};

// Reads bits from the most significant down, never past the end it is given.
class BitReader {
  public:
    BitReader(std::string_view bytes, std::size_t start) : m_bytes(bytes), m_bit(start * 8) {}
    // The next `width` bits (at most 64) as a number; false past the end.
    bool Get(int width, std::uint64_t& value) {
        if (m_bit + static_cast<std::size_t>(width) > m_bytes.size() * 8) return false;
        value = 0;
        for (int i = 0; i < width; ++i, ++m_bit) {
            const auto octet = static_cast<unsigned char>(m_bytes[m_bit / 8]);
            value = (value << 1) | ((octet >> (7 - m_bit % 8)) & 1U);
        }
        return true;
    }
    void Skip(int width) { m_bit += static_cast<std::size_t>(width); }

  private:
    std::string_view m_bytes;
    std::size_t m_bit;
};

// Where the sections of an edition 4 message start, read without trusting it; empty when they do not fit.
struct Sections {
    std::size_t section1 = 0, section3 = 0, section4 = 0, section4Length = 0;
};

std::optional<Sections> sectionsOf(std::string_view message) {
    if (message.size() < 8 || static_cast<unsigned char>(message[7]) != 4) return std::nullopt;
    const auto length = [&](std::size_t at) -> std::size_t {
        if (at + 3 > message.size()) return 0;
        return announcedLength(message, at - 4);
    };
    Sections s;
    s.section1 = 8;
    const std::size_t length1 = length(s.section1);
    if (length1 < 22 || s.section1 + length1 > message.size()) return std::nullopt;
    std::size_t at = s.section1 + length1;
    if ((static_cast<unsigned char>(message[s.section1 + 9]) & 0x80) != 0) {
        const std::size_t length2 = length(at);
        if (length2 < 4) return std::nullopt;
        at += length2;
    }
    s.section3 = at;
    const std::size_t length3 = length(at);
    if (length3 < 9) return std::nullopt;
    s.section4 = at + length3;
    s.section4Length = length(s.section4);
    if (s.section4Length < 4 || s.section4 + s.section4Length + 4 != message.size()) return std::nullopt;
    return s;
}

// What makes a message's layout: its tables (section 1: master table, centre, sub-centre, data category,
// table versions), section 3 whole and the length of section 4.
std::string layoutKeyOf(std::string_view message, const Sections& s) {
    std::string key(message.substr(s.section1 + 3, 5));  // octets 4 to 8
    key += message[s.section1 + 10];                     // octet 11
    key += message.substr(s.section1 + 13, 2);           // octets 14 and 15
    key += message.substr(s.section3, s.section4 - s.section3);
    key += message.substr(s.section4, 3);
    return key;
}

// Whether the message could be read from a layout: one subset, not compressed.
bool layoutReadable(std::string_view message, const Sections& s) {
    const auto octet = [&](std::size_t at) { return static_cast<unsigned char>(message[at]); };
    const std::size_t subsets = (std::size_t{octet(s.section3 + 4)} << 8) | octet(s.section3 + 5);
    return subsets == 1 && (octet(s.section3 + 6) & 0x40) == 0;
}

class LayoutStore {
  public:
    // The layouts learned for this key.
    std::vector<std::shared_ptr<const ReadLayout>> Find(const std::string& key) {
        const std::lock_guard<std::mutex> lock(m_guard);
        const auto found = m_layouts.find(key);
        return found == m_layouts.end() ? std::vector<std::shared_ptr<const ReadLayout>>{} : found->second;
    }
    // Whether a layout is still to be learned for this key: a few tries each, as a structure may have several
    // layouts (its replication factors) and some cannot be laid out at all.
    bool Learns(const std::string& key) {
        const std::lock_guard<std::mutex> lock(m_guard);
        return m_tries[key] < kMostLearnings;
    }
    // A layout learned for the key, or none (null) when learning failed.
    void Add(const std::string& key, std::shared_ptr<const ReadLayout> layout) {
        const std::lock_guard<std::mutex> lock(m_guard);
        if (m_count >= kMostLayouts) {
            m_layouts.clear();
            m_tries.clear();
            m_count = 0;
        }
        ++m_tries[key];
        ++m_count;
        if (layout != nullptr) m_layouts[key].push_back(std::move(layout));
    }

  private:
    std::mutex m_guard;
    std::unordered_map<std::string, std::vector<std::shared_ptr<const ReadLayout>>> m_layouts;
    std::unordered_map<std::string, int> m_tries;
    std::size_t m_count = 0;
};

LayoutStore& layoutStore() {
    static LayoutStore store;
    return store;
}

// The value ecCodes gives for the bits of a number: missing when all are set, else the reference added and
// the scale applied, worked out as ecCodes works them out.
BufrValue numberFrom(std::uint64_t bits, const LayoutElement& e) {
    if (e.width > 1 && bits == (std::uint64_t{1} << e.width) - 1) return std::nullopt;
    double factor = 1.0;
    for (int s = -e.scale; s < 0; ++s) factor /= 10;
    for (int s = -e.scale; s > 0; --s) factor *= 10;
    return numberOf(static_cast<double>(static_cast<long>(bits) + e.reference) * factor);
}

// Texts are padded with blanks; a missing one is all bits set.
void trimText(std::string& text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
    for (const char c : text) {
        if (static_cast<unsigned char>(c) == 0xFF || static_cast<unsigned char>(c) < 0x20) {
            text.clear();
            break;
        }
    }
}

// Reads a message of one subset through its structure's layout, as the keys of ecCodes would give it. False
// when the message's replication factors are not the layout's, or its values run past section 4.
bool readThroughLayout(std::string_view message, const Sections& s, const ReadLayout& layout,
                       BufrMessageReading& r) {
    const std::string_view data = message.substr(0, s.section4 + s.section4Length);
    BitReader check(data, s.section4 + 4);
    for (const LayoutElement& e : layout.elements) {
        std::uint64_t bits = 0;
        if (e.factor) {
            if (!check.Get(e.width, bits) || bits != e.factorValue) return false;
        } else {
            check.Skip(e.width);
        }
    }
    std::uint64_t end = 0;
    if (!check.Get(0, end)) return false;

    const auto octet = [&](std::size_t at) { return static_cast<unsigned char>(message[at]); };
    r.edition = 4;
    r.centre = (octet(s.section1 + 4) << 8) | octet(s.section1 + 5);
    r.updateSequence = octet(s.section1 + 8);
    r.surface = true;
    r.compressed = false;
    const std::size_t length3 = announcedLength(message, s.section3 - 4);
    for (std::size_t at = s.section3 + 7; at + 1 < s.section3 + length3; at += 2) {
        r.descriptors.push_back((octet(at) >> 6) * 100000 + (octet(at) & 0x3F) * 1000 + octet(at + 1));
    }
    BufrSubset& subset = r.subsets.emplace_back();
    subset.updateSequence = r.updateSequence;
    WalkState state;
    std::string text;
    BitReader reader(data, s.section4 + 4);
    for (const LayoutElement& e : layout.elements) {
        if (!e.key) {
            reader.Skip(e.width);
            continue;
        }
        std::uint64_t bits = 0;
        if (!e.text) {
            reader.Get(e.width, bits);
            take(subset, state, *e.key, numberFrom(bits, e), nullptr);
            continue;
        }
        text.clear();
        for (int c = 0; c < e.width / 8; ++c) {
            reader.Get(8, bits);
            text += static_cast<char>(bits);
        }
        trimText(text);
        take(subset, state, *e.key, 0.0, &text);
    }
    return true;
}

// Completes a layout learned from `message` with its replication factors, and keeps it only when it reads the
// message as ecCodes read it.
bool completeLayout(std::string_view message, const Sections& s, ReadLayout& layout,
                    const BufrMessageReading& fromEccodes) {
    if (layout.elements.empty()) return false;
    std::size_t bits = 0;
    BitReader reader(message.substr(0, s.section4 + s.section4Length), s.section4 + 4);
    for (LayoutElement& e : layout.elements) {
        bits += static_cast<std::size_t>(e.width);
        if (!e.factor) {
            reader.Skip(e.width);
        } else if (!reader.Get(e.width, e.factorValue)) {
            return false;
        }
    }
    // The values fill section 4 but for its padding to whole octets (and to an even count).
    const std::size_t room = (s.section4Length - 4) * 8;
    if (bits > room || bits + 16 <= room) return false;
    BufrMessageReading check;
    return readThroughLayout(message, s, layout, check) && check.subsets == fromEccodes.subsets &&
           check.descriptors == fromEccodes.descriptors && check.centre == fromEccodes.centre &&
           check.updateSequence == fromEccodes.updateSequence && fromEccodes.edition == 4 &&
           fromEccodes.surface && !fromEccodes.compressed;
}

// The reading of one message, inside the guard: ecCodes calls alone, and objects made before it.
struct MessageWork {
    std::string_view bytes;
    BufrMessageReading* reading = nullptr;
    codes_handle* handle = nullptr;
    std::vector<WalkState> states;
    std::vector<double> values;
    std::vector<long> longs;
    std::string text;
    std::string boundary;  // the first data key's bare name: in a message not compressed, each subset's keys
                           // start with it again
    ReadLayout* learn = nullptr;  // the layout to learn from this message, when it could have one
    codes_handle* withAttributes = nullptr;
    std::vector<BufrLayoutElement> elements;

    void run() {
        BufrMessageReading& r = *reading;
        handle = codes_handle_new_from_message(nullptr, bytes.data(), bytes.size());
        if (handle == nullptr) {
            r.error = "ecCodes cannot read it as a BUFR message";
            return;
        }
        r.edition = static_cast<int>(headerLong(handle, "edition", 0));
        r.centre = static_cast<int>(headerLong(handle, "bufrHeaderCentre", 0));
        r.updateSequence = static_cast<int>(headerLong(handle, "updateSequenceNumber", 0));
        const long category = headerLong(handle, "dataCategory", -1);
        r.surface = category == 0 || category == 1;
        if (!r.surface) return;
        r.compressed = headerLong(handle, "compressedData", 0) != 0;
        const long subsets = headerLong(handle, "numberOfSubsets", 0);
        if (subsets <= 0 || subsets > kMaxSubsets) {
            r.error = "its number of subsets (" + std::to_string(subsets) + ") is out of range";
            return;
        }
        std::size_t count = 0;
        if (codes_get_size(handle, "unexpandedDescriptors", &count) == CODES_SUCCESS && count > 0 &&
            count < 10000) {
            longs.resize(count);
            if (codes_get_long_array(handle, "unexpandedDescriptors", longs.data(), &count) ==
                CODES_SUCCESS) {
                for (std::size_t i = 0; i < count; ++i) r.descriptors.push_back(static_cast<int>(longs[i]));
            }
        }
        // The reading takes values alone: no accessors for their attributes (units, codes, widths).
        codes_set_long(handle, "skipExtraKeyAttributes", 1);
        if (const int e = codes_set_long(handle, "unpack", 1); e != CODES_SUCCESS) {
            r.error = std::string("its data cannot be unpacked: ") + codes_get_error_message(e);
            return;
        }
        r.subsets.resize(static_cast<std::size_t>(subsets));
        states.resize(static_cast<std::size_t>(subsets));
        for (BufrSubset& s : r.subsets) s.updateSequence = r.updateSequence;
        walk(static_cast<std::size_t>(subsets));
        if (learn != nullptr && r.error.empty()) learnLayout();
    }

    // The layout of this message's structure, read from a second handle that has its keys' attributes; left
    // empty when the structure holds what a layout does not read (see ReadBufrLayout).
    void learnLayout() {
        withAttributes = codes_handle_new_from_message(nullptr, bytes.data(), bytes.size());
        if (withAttributes == nullptr || codes_set_long(withAttributes, "unpack", 1) != CODES_SUCCESS ||
            !ReadBufrLayout(withAttributes, elements)) {
            return;
        }
        const auto& keys = keysByName();
        for (const BufrLayoutElement& element : elements) {
            LayoutElement e;
            e.width = element.width;
            e.scale = element.scale;
            e.reference = element.reference;
            e.text = element.text;
            e.factor = element.descriptor >= 31000 && element.descriptor <= 31002;
            if (const auto found = keys.find(bareName(element.key)); found != keys.end())
                e.key = found->second;
            learn->elements.push_back(e);
        }
    }

    void walk(std::size_t subsets) {
        BufrMessageReading& r = *reading;
        codes_bufr_keys_iterator* it = codes_bufr_keys_iterator_new(handle, 0);
        if (it == nullptr) {
            r.error = "ecCodes cannot list its keys";
            return;
        }
        const auto& keys = keysByName();
        std::size_t current = 0;  // the subset of a message not compressed
        bool started = false;
        while (codes_bufr_keys_iterator_next(it)) {
            const char* name = codes_bufr_keys_iterator_get_name(it);
            if (name == nullptr || name[0] != '#') continue;
            const std::string_view bare = bareName(name);
            if (bare.find("->") != std::string_view::npos) continue;
            if (!r.compressed) {
                if (!started) {
                    boundary.assign(bare);
                    started = true;
                } else if (bare == boundary && current + 1 < subsets) {
                    ++current;
                }
            }
            const auto found = keys.find(bare);
            if (found == keys.end()) continue;
            const Key key = found->second;
            int type = 0;
            codes_get_native_type(handle, name, &type);
            std::size_t size = 0;
            if (codes_get_size(handle, name, &size) != CODES_SUCCESS || size == 0) continue;
            if (type == CODES_TYPE_STRING) {
                takeText(name, key, r.compressed ? 0 : current, r.compressed ? subsets : 1, size);
                continue;
            }
            values.resize(size);
            if (codes_get_double_array(handle, name, values.data(), &size) != CODES_SUCCESS) continue;
            if (r.compressed) {
                for (std::size_t i = 0; i < subsets; ++i) {
                    const double v = values[size == subsets ? i : 0];
                    take(r.subsets[i], states[i], key, numberOf(v), nullptr);
                }
            } else {
                take(r.subsets[current], states[current], key, numberOf(values[0]), nullptr);
            }
        }
        codes_bufr_keys_iterator_delete(it);
    }

    // A text element: one for a message not compressed, one per subset (or one for all) for a compressed one.
    void takeText(const char* name, Key key, std::size_t first, std::size_t count, std::size_t size) {
        BufrMessageReading& r = *reading;
        if (size == 1) {
            char buffer[512];
            std::size_t length = sizeof buffer;
            if (codes_get_string(handle, name, buffer, &length) != CODES_SUCCESS) return;
            text.assign(buffer, strnlen(buffer, sizeof buffer));
            trimText(text);
            for (std::size_t i = first; i < first + count; ++i)
                take(r.subsets[i], states[i], key, 0.0, &text);
            return;
        }
        if (size != count) return;
        std::vector<char*> strings(size, nullptr);
        std::size_t got = size;
        if (codes_get_string_array(handle, name, strings.data(), &got) == CODES_SUCCESS) {
            for (std::size_t i = 0; i < got && i < count; ++i) {
                if (strings[i] == nullptr) continue;
                text.assign(strings[i]);
                trimText(text);
                take(r.subsets[first + i], states[first + i], key, 0.0, &text);
            }
        }
        for (char* s : strings) std::free(s);
    }
};

BufrMessageReading ReadBufrMessageKeyByKey(std::string_view message, const std::string* layoutKey);

}  // namespace

BufrMessageReading ReadBufrMessage(std::string_view message) {
    const std::optional<Sections> sections = sectionsOf(message);
    std::string key;
    if (sections && layoutReadable(message, *sections)) {
        key = layoutKeyOf(message, *sections);
        for (const auto& layout : layoutStore().Find(key)) {
            BufrMessageReading reading;
            if (readThroughLayout(message, *sections, *layout, reading)) return reading;
        }
    }
    return ReadBufrMessageKeyByKey(message, key.empty() ? nullptr : &key);
}

BufrMessageReading ReadBufrMessageKeyByKey(std::string_view message) {
    return ReadBufrMessageKeyByKey(message, nullptr);
}

namespace {

BufrMessageReading ReadBufrMessageKeyByKey(std::string_view message, const std::string* layoutKey) {
    BufrMessageReading reading;
    MessageWork work;
    ReadLayout learned;
    work.bytes = message;
    work.reading = &reading;
    if (layoutKey != nullptr && !layoutStore().Learns(*layoutKey)) layoutKey = nullptr;
    if (layoutKey != nullptr) work.learn = &learned;
    auto body = [&work] { work.run(); };
    std::string failure;
    if (!EccodesGuarded(body, failure)) {
        reading.error = "ecCodes failed a check while reading it: " + failure;
        reading.subsets.clear();
    }
    if (work.handle != nullptr) codes_handle_delete(work.handle);
    if (work.withAttributes != nullptr) codes_handle_delete(work.withAttributes);
    if (layoutKey != nullptr && reading.error.empty() && reading.surface) {
        const std::optional<Sections> sections = sectionsOf(message);
        if (sections && completeLayout(message, *sections, learned, reading)) {
            layoutStore().Add(*layoutKey, std::make_shared<const ReadLayout>(std::move(learned)));
        } else {
            layoutStore().Add(*layoutKey, nullptr);
        }
    }
    return reading;
}

}  // namespace
