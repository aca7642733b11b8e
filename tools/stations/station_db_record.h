#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// One station of the station database we convert (a GNU dbm file of WMO stations keyed by index number).
struct StationDbRecord {
    std::int32_t index = 0;                       ///< IIiii
    std::int32_t latitudeHundredths = 0;          ///< hundredths of a degree, north positive
    std::int32_t longitudeHundredths = 0;         ///< hundredths of a degree, east positive
    std::optional<std::int32_t> elevationMetres;  ///< station elevation; none where the database has 0
    std::string name;                             ///< UTF-8, as the database spells it
};

/// Decodes one key and value of the database, or gives nothing when the bytes do not have the record's
/// layout: a 4-byte key, a value of at least 57 bytes whose index repeats the key, a position within the
/// globe, an index of five digits at most, and a name ending in NUL.
std::optional<StationDbRecord> DecodeStationDbRecord(std::string_view key, std::string_view value);

/// The station table we ship (data/stations.tsv): the header line "index latitude longitude elevation name"
/// (tab-separated), then one line per record sorted by index: the index in five digits, the position in
/// degrees with two decimals, the elevation in whole metres or nothing, the name with any tab or line break
/// made a blank.
std::string WriteStationTable(std::vector<StationDbRecord> records);
