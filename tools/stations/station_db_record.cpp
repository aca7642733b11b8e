#include "tools/stations/station_db_record.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The value's fields as the database writes them: little-endian, 64-bit integers where the field is a
// number of the record and the station's elevations in 32-bit integers. Checked against known stations
// (03772 Heathrow 51.48 -0.45 25 m, 78310 Cabo San Antonio 21.87 -84.95, 89009 South Pole -89.99).
struct Field {
    std::size_t offset;
    std::size_t size;
};
constexpr Field kIndex = {0, 8};
constexpr Field kLatitude = {8, 8};
constexpr Field kLongitude = {16, 8};
// 24: four flag letters and padding; 32: the constant 8; 44: the constant 4; 48: the barometer's
// elevation; 52: a small code. None of them is used.
constexpr Field kElevation = {40, 4};
constexpr std::size_t kNameOffset = 56;
constexpr std::size_t kKeySize = 4;

std::int64_t readLittleEndian(std::string_view bytes, Field field) {
    std::uint64_t value = 0;
    for (std::size_t i = field.size; i-- > 0;) {
        value = (value << 8) | static_cast<unsigned char>(bytes[field.offset + i]);
    }
    // Sign-extend from the field's width.
    const unsigned shift = static_cast<unsigned>(64 - 8 * field.size);
    return static_cast<std::int64_t>(value << shift) >> shift;
}

void appendHundredths(std::string& out, std::int32_t hundredths) {
    if (hundredths < 0) out += '-';
    const std::int32_t magnitude = std::abs(hundredths);
    out += std::to_string(magnitude / 100);
    out += '.';
    out += static_cast<char>('0' + magnitude % 100 / 10);
    out += static_cast<char>('0' + magnitude % 10);
}

}  // namespace

std::optional<StationDbRecord> DecodeStationDbRecord(std::string_view key, std::string_view value) {
    if (key.size() != kKeySize || value.size() <= kNameOffset || value.back() != '\0') return std::nullopt;
    const std::int64_t index = readLittleEndian(key, {0, kKeySize});
    const std::int64_t latitude = readLittleEndian(value, kLatitude);
    const std::int64_t longitude = readLittleEndian(value, kLongitude);
    if (readLittleEndian(value, kIndex) != index || index < 0 || index > 99999 || latitude < -9000 ||
        latitude > 9000 || longitude < -18000 || longitude > 18000) {
        return std::nullopt;
    }
    StationDbRecord record;
    record.index = static_cast<std::int32_t>(index);
    record.latitudeHundredths = static_cast<std::int32_t>(latitude);
    record.longitudeHundredths = static_cast<std::int32_t>(longitude);
    // The database writes 0 where it does not know the elevation (every Cuban station, whose barometers
    // stand up to 1226 m), so a 0 is taken as unknown.
    const auto elevation = static_cast<std::int32_t>(readLittleEndian(value, kElevation));
    if (elevation != 0) record.elevationMetres = elevation;
    const std::string_view name = value.substr(kNameOffset);
    record.name.assign(name.substr(0, name.find('\0')));
    std::replace_if(
        record.name.begin(), record.name.end(), [](char c) { return c == '\t' || c == '\n' || c == '\r'; },
        ' ');
    return record;
}

std::string WriteStationTable(std::vector<StationDbRecord> records) {
    std::sort(records.begin(), records.end(),
              [](const StationDbRecord& a, const StationDbRecord& b) { return a.index < b.index; });
    std::string out = "index\tlatitude\tlongitude\televation\tname\n";
    for (const StationDbRecord& r : records) {
        const std::string index = std::to_string(r.index);
        out.append(5 - std::min<std::size_t>(5, index.size()), '0');
        out += index;
        out += '\t';
        appendHundredths(out, r.latitudeHundredths);
        out += '\t';
        appendHundredths(out, r.longitudeHundredths);
        out += '\t';
        if (r.elevationMetres) out += std::to_string(*r.elevationMetres);
        out += '\t';
        out += r.name;
        out += '\n';
    }
    return out;
}
