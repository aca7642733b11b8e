#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

/// The station table we ship, relative to the folder that holds data/.
inline constexpr char kShippedStationTable[] = "data/stations.tsv";

/// Largest station table read; a larger file is refused before it is read whole.
inline constexpr std::size_t kMaxStationTableBytes = 64u << 20;

/// Where one station stands.
struct StationPosition {
    /// IIiii; -1 when the table gives only a WIGOS identifier, and that not of the form 0-20000-0-IIiii.
    std::int32_t index = -1;
    std::string wigosId;  ///< WIGOS station identifier, e.g. "0-20000-0-78310"; empty when the table has none
    double latitude = 0;  ///< degrees, north positive
    double longitude = 0;  ///< degrees, east positive
    std::optional<double> elevationMetres;
    std::string name;  ///< UTF-8; may be empty
};

/// A station table that cannot be read or is malformed. The message names the file and, for a fault in its
/// text, the line: `stations.csv:4: latitude "9x" is not a number from -90 to 90`.
class StationTableError : public std::runtime_error {
  public:
    StationTableError(std::string file, std::uint64_t line, const std::string& message);
    const std::string& File() const noexcept { return m_file; }
    /// 1-based line of the fault; 0 when the fault is not in the text (the file cannot be opened).
    std::uint64_t Line() const noexcept { return m_line; }

  private:
    std::string m_file;
    std::uint64_t m_line;
};

/// Station positions by WMO index (IIiii) and by WIGOS identifier.
///
/// A table is a text file whose first line names its columns; the columns are found by name, in any order,
/// and others are ignored:
/// - the station: `index` or `traditional_station_identifier` (one to five digits), and/or
///   `wigos_station_identifier`; a row needs one of them. A WIGOS identifier 0-20000-0-IIiii also gives the
///   index when the row has none.
/// - `latitude` and `longitude` in decimal degrees (required), `elevation` in metres (may be empty),
///   `name` or `station_name`.
/// With a tab in the header line the table is tab-separated (our own form, data/stations.tsv); otherwise it
/// is comma-separated, with fields in double quotes where they hold commas, quotes ("") or line breaks.
/// Blanks and tabs around a field's text (inside its quotes too), a UTF-8 byte order mark, CR LF line ends
/// and empty lines are allowed.
///
/// Longitudes in WMO blocks 71 to 88 (Regions III and IV, the Americas, all west of Greenwich) that are
/// given east of it are taken as west: some lists drop the minus sign. Block 70 (Alaska, across the date
/// line) and 89 (Antarctica) are not checked. Each file that needed it gets one warning with the count and
/// the first line. A station listed twice in one file keeps its first row; the others are counted in a
/// warning too.
class StationTable {
  public:
    /// Reads a table file. Throws StationTableError when it cannot be read, is larger than
    /// kMaxStationTableBytes, or is malformed as a whole (see Parse); the message names the file as given and
    /// the line.
    static StationTable Load(const std::filesystem::path& file);
    /// Reads a table from a stream (standard input) to its end, with the same limit; `name` names it.
    static StationTable Load(std::istream& in, const std::string& name);
    /// Reads a table from its text; `fileName` names it in errors and warnings. A row that cannot be read
    /// (wrong field count, an index that is not one, a position off the globe) is skipped with a warning
    /// naming its line ("wis2box_data.csv:13: index \"AWSBALAKA\" is not a WMO station index (1 to 5
    /// digits); the row is skipped"), the first five one by one and the rest counted. Throws
    /// StationTableError for a header without the needed columns, a quoted field never closed, or a table
    /// whose every row is bad. Fields beyond the header's count are counted, never kept.
    static StationTable Parse(std::string_view text, const std::string& fileName);

    /// Adds the stations of `other`, which replace ours of the same index or WIGOS identifier (a user's table
    /// over the shipped one). Its warnings follow ours.
    void Overlay(const StationTable& other);

    /// The station of index IIiii, or null.
    const StationPosition* Find(std::int32_t index) const;
    /// The station of a WIGOS identifier, or null.
    const StationPosition* FindWigos(std::string_view wigosId) const;

    std::size_t Size() const { return m_stations.size(); }
    /// One line per file and rule, without a line break, for the caller to show: "gts_data.csv: 68 longitudes
    /// in WMO blocks 71 to 88 were east of Greenwich and are taken as west (first at line 2)".
    const std::vector<std::string>& Warnings() const { return m_warnings; }

  private:
    void buildLookups();

    std::vector<StationPosition> m_stations;
    std::vector<std::uint32_t> m_byIndex;  // positions in m_stations with an index, sorted by it
    std::vector<std::uint32_t> m_byWigos;  // positions in m_stations with a WIGOS identifier, sorted by it
    std::vector<std::string> m_warnings;
};
