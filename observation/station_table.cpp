#include "observation/station_table.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <istream>
#include <memory>

namespace {

enum class Column { Index, Wigos, Latitude, Longitude, Elevation, Name };

struct ColumnName {
    std::string_view name;
    Column column;
};

// Header names: ours first, then those of the WIGOS station lists.
constexpr std::array<ColumnName, 8> kColumnNames = {{
    {"index", Column::Index},
    {"traditional_station_identifier", Column::Index},
    {"wigos_station_identifier", Column::Wigos},
    {"latitude", Column::Latitude},
    {"longitude", Column::Longitude},
    {"elevation", Column::Elevation},
    {"name", Column::Name},
    {"station_name", Column::Name},
}};
constexpr std::size_t kColumnCount = 6;

// WMO blocks whose stations all lie west of Greenwich: Region III (80-88) and Region IV without Alaska (70),
// whose Aleutians reach across the date line.
constexpr std::int32_t kFirstWesternBlock = 71;
constexpr std::int32_t kLastWesternBlock = 88;

// A WIGOS identifier of a station with a WMO index: issuer 20000, issue number 0, the index as local part.
constexpr std::string_view kWmoIndexWigosPrefix = "0-20000-0-";

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// No real list has more columns; a header line of more is not a station table.
constexpr std::size_t kMostColumns = 1000;
// Bad rows named one by one; the rest are counted in one more warning.
constexpr std::size_t kMostRowWarnings = 5;

[[noreturn]] void throwAtLine(const std::string& file, std::uint64_t line, const std::string& message) {
    throw StationTableError(file, line, file + ":" + std::to_string(line) + ": " + message);
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

std::string lowerCase(std::string_view s) {
    std::string lower(s);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

bool parseNumber(std::string_view text, double& value) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::general);
    return error == std::errc() && stop == end && std::isfinite(value);
}

// One to five digits.
std::optional<std::int32_t> parseIndex(std::string_view text) {
    if (text.empty() || text.size() > 5) return std::nullopt;
    std::int32_t index = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        index = index * 10 + (c - '0');
    }
    return index;
}

// Splits a table's text into records of fields, counting lines. Tab-separated tables have no quoting (a name
// may hold a quotation mark); comma-separated ones follow the usual CSV quoting.
class RecordReader {
  public:
    RecordReader(std::string_view text, const std::string& fileName) : m_text(text), m_fileName(fileName) {}

    void SetDelimiter(char delimiter) { m_delimiter = delimiter; }

    // Fills `fields` with the next record's fields, trimmed, but at most `mostKept` of them: a row of
    // millions of empty fields must not take a string each. `count` gets how many the record has; `problem`
    // what is wrong with the record's text, or stays empty (the record is then read to its end all the same).
    // False at the end of the text.
    bool Next(std::vector<std::string>& fields, std::size_t mostKept, std::size_t& count, std::uint64_t& line,
              std::string& problem) {
        fields.clear();
        problem.clear();
        count = 0;
        if (m_position >= m_text.size()) return false;
        line = m_line;
        std::string spare;
        m_lastFilled = 0;
        while (true) {
            std::string& field = fields.size() < mostKept ? fields.emplace_back() : spare;
            field.clear();
            ++count;
            const bool more = readField(field, problem);
            if (!field.empty()) m_lastFilled = count;
            if (!more) break;
        }
        return true;
    }

    // How many fields of the record last read reach its last one that is not empty (0 when all are).
    std::size_t LastFilled() const { return m_lastFilled; }

  private:
    // Reads one field; true when another field of the same record follows.
    bool readField(std::string& field, std::string& problem) {
        skipBlanks();
        if (m_delimiter == ',' && m_position < m_text.size() && m_text[m_position] == '"') {
            readQuoted(field);
            // Blanks inside the quotes go too: one real list quotes a longitude as "<tab>76.9000".
            field = std::string(trim(field));
            skipBlanks();
        } else {
            const std::size_t start = m_position;
            while (m_position < m_text.size() && m_text[m_position] != m_delimiter &&
                   m_text[m_position] != '\n') {
                ++m_position;
            }
            field.assign(trim(m_text.substr(start, m_position - start)));
        }
        if (m_position >= m_text.size()) return false;
        const char c = m_text[m_position++];
        if (c == m_delimiter) return true;
        if (c == '\n') {
            ++m_line;
            return false;
        }
        if (c == '\r' && m_position < m_text.size() && m_text[m_position] == '\n') {
            ++m_position;
            ++m_line;
            return false;
        }
        // The rest of the line belongs to the broken record; the next line starts afresh.
        if (problem.empty()) problem = "text after the closing quote of a field";
        const std::size_t end = m_text.find('\n', m_position);
        m_position = end == std::string_view::npos ? m_text.size() : end + 1;
        if (end != std::string_view::npos) ++m_line;
        return false;
    }

    void readQuoted(std::string& field) {
        const std::uint64_t openedAt = m_line;
        ++m_position;
        while (true) {
            const std::size_t quote = m_text.find('"', m_position);
            if (quote == std::string_view::npos) {
                throwAtLine(m_fileName, openedAt, "quoted field not closed");
            }
            const std::string_view part = m_text.substr(m_position, quote - m_position);
            m_line += static_cast<std::uint64_t>(std::count(part.begin(), part.end(), '\n'));
            field.append(part);
            m_position = quote + 1;
            if (m_position < m_text.size() && m_text[m_position] == '"') {
                field += '"';
                ++m_position;
            } else {
                return;
            }
        }
    }

    void skipBlanks() {
        while (m_position < m_text.size() && (m_text[m_position] == ' ' || m_text[m_position] == '\t') &&
               m_text[m_position] != m_delimiter) {
            ++m_position;
        }
    }

    std::string_view m_text;
    const std::string& m_fileName;
    char m_delimiter = ',';
    std::size_t m_position = 0;
    std::uint64_t m_line = 1;
    std::size_t m_lastFilled = 0;
};

struct Duplicates {
    std::size_t count = 0;
    std::uint64_t firstLine = 0;
};

}  // namespace

StationTableError::StationTableError(std::string file, std::uint64_t line, const std::string& message)
    : std::runtime_error(message), m_file(std::move(file)), m_line(line) {}

StationTable StationTable::Load(const std::filesystem::path& file) {
    const std::string name = file.string();
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    const std::unique_ptr<std::FILE, FileCloser> in(std::fopen(name.c_str(), "rb"));
    if (!in) {
        throw StationTableError(name, 0, "cannot read '" + name + "': " + std::strerror(errno));
    }
    std::string text;
    // A regular file's size gives the buffer at once; what a pipe holds is found by reading.
    std::error_code sizeError;
    const std::uintmax_t size = std::filesystem::file_size(file, sizeError);
    if (!sizeError && size <= kMaxStationTableBytes) text.reserve(static_cast<std::size_t>(size));
    std::array<char, 64 * 1024> block;
    while (true) {
        const std::size_t got = std::fread(block.data(), 1, block.size(), in.get());
        if (text.size() + got > kMaxStationTableBytes) {
            throw StationTableError(name, 0,
                                    name + ": larger than " + std::to_string(kMaxStationTableBytes) +
                                        " bytes, too large for a station table");
        }
        text.append(block.data(), got);
        if (got < block.size()) break;
    }
    if (std::ferror(in.get())) {
        throw StationTableError(name, 0, "cannot read '" + name + "': " + std::strerror(errno));
    }
    return Parse(text, name);
}

StationTable StationTable::Load(std::istream& in, const std::string& name) {
    std::string text;
    std::array<char, 64 * 1024> block;
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (text.size() + got > kMaxStationTableBytes) {
            throw StationTableError(name, 0,
                                    name + ": larger than " + std::to_string(kMaxStationTableBytes) +
                                        " bytes, too large for a station table");
        }
        text.append(block.data(), got);
    }
    if (in.bad()) throw StationTableError(name, 0, "cannot read " + name);
    return Parse(text, name);
}

StationTable StationTable::Parse(std::string_view text, const std::string& fileName) {
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());

    RecordReader reader(text, fileName);
    const std::string_view headerLine = text.substr(0, text.find('\n'));
    reader.SetDelimiter(headerLine.find('\t') != std::string_view::npos ? '\t' : ',');
    std::vector<std::string> fields;
    std::size_t count = 0;
    std::uint64_t line = 0;
    std::string problem;
    if (!reader.Next(fields, kMostColumns + 1, count, line, problem) || (count == 1 && fields[0].empty()))
        throwAtLine(fileName, 1, "no header line");
    if (!problem.empty()) throwAtLine(fileName, 1, problem);
    if (count > kMostColumns)
        throwAtLine(fileName, 1, "more than " + std::to_string(kMostColumns) + " columns in the header line");

    std::array<std::optional<std::size_t>, kColumnCount> columnAt;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string name = lowerCase(fields[i]);
        for (const ColumnName& known : kColumnNames) {
            auto& at = columnAt[static_cast<std::size_t>(known.column)];
            if (known.name == name && !at) at = i;
        }
    }
    const auto at = [&columnAt](Column column) { return columnAt[static_cast<std::size_t>(column)]; };
    if (!at(Column::Latitude)) throwAtLine(fileName, 1, "no \"latitude\" column");
    if (!at(Column::Longitude)) throwAtLine(fileName, 1, "no \"longitude\" column");
    if (!at(Column::Index) && !at(Column::Wigos)) {
        throwAtLine(fileName, 1,
                    "no station column (\"index\", \"traditional_station_identifier\" or "
                    "\"wigos_station_identifier\")");
    }
    const std::size_t headerFields = fields.size();
    const auto field = [&fields, &at](Column column) -> std::string_view {
        const std::optional<std::size_t> i = at(column);
        return i ? std::string_view(fields[*i]) : std::string_view();
    };

    // What is wrong with the row just read, or nothing; fills `station` as far as it gets.
    const auto rowProblem = [&](StationPosition& station) -> std::optional<std::string> {
        if (!problem.empty()) return problem;
        // Empty fields past the header's are harmless: a spreadsheet ends rows with a comma.
        if (count < headerFields || reader.LastFilled() > headerFields) {
            return std::to_string(count) + " fields where the header has " + std::to_string(headerFields);
        }
        const std::string_view indexText = field(Column::Index);
        if (!indexText.empty()) {
            const std::optional<std::int32_t> index = parseIndex(indexText);
            if (!index)
                return "index \"" + std::string(indexText) + "\" is not a WMO station index (1 to 5 digits)";
            station.index = *index;
        }
        station.wigosId = field(Column::Wigos);
        if (station.index < 0 && station.wigosId.starts_with(kWmoIndexWigosPrefix)) {
            const std::string_view local =
                std::string_view(station.wigosId).substr(kWmoIndexWigosPrefix.size());
            if (local.size() == 5) station.index = parseIndex(local).value_or(-1);
        }
        if (station.index < 0 && station.wigosId.empty())
            return std::string("no station index or WIGOS identifier");

        const std::string_view latitude = field(Column::Latitude);
        if (!parseNumber(latitude, station.latitude) || std::abs(station.latitude) > 90)
            return "latitude \"" + std::string(latitude) + "\" is not a number from -90 to 90";
        const std::string_view longitude = field(Column::Longitude);
        if (!parseNumber(longitude, station.longitude) || std::abs(station.longitude) > 180)
            return "longitude \"" + std::string(longitude) + "\" is not a number from -180 to 180";
        const std::string_view elevation = field(Column::Elevation);
        if (!elevation.empty()) {
            double metres = 0;
            if (!parseNumber(elevation, metres))
                return "elevation \"" + std::string(elevation) + "\" is not a number";
            station.elevationMetres = metres;
        }
        station.name = field(Column::Name);
        return std::nullopt;
    };

    StationTable table;
    std::vector<std::uint64_t> lines;  // of each station, for the warnings
    const auto rows = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    table.m_stations.reserve(rows);
    lines.reserve(rows);
    std::size_t turnedWest = 0;
    std::uint64_t firstTurnedWest = 0;
    std::size_t placeholders = 0;
    std::uint64_t firstPlaceholder = 0;
    // A bad row (a local identifier where the index belongs, a stray comma) costs that station only.
    std::size_t skipped = 0;
    std::string firstSkipped;
    std::uint64_t firstSkippedLine = 0;
    // One field more than the header is enough to tell a row too long.
    while (reader.Next(fields, headerFields + 1, count, line, problem)) {
        if (count == 1 && fields[0].empty() && problem.empty()) continue;
        StationPosition station;
        if (const std::optional<std::string> bad = rowProblem(station)) {
            const std::string where = fileName + ":" + std::to_string(line) + ": " + *bad;
            if (skipped == 0) {
                firstSkipped = where;
                firstSkippedLine = line;
            }
            if (skipped < kMostRowWarnings) table.m_warnings.push_back(where + "; the row is skipped");
            ++skipped;
            continue;
        }

        // Lists fill the position of a station they cannot place with 0, 0: a point in the open Gulf of
        // Guinea where no land station stands. Such a row gives no position rather than a wrong one.
        if (station.latitude == 0 && station.longitude == 0) {
            if (placeholders++ == 0) firstPlaceholder = line;
            continue;
        }

        const std::int32_t block = station.index / 1000;
        if (station.index >= 0 && block >= kFirstWesternBlock && block <= kLastWesternBlock &&
            station.longitude > 0) {
            station.longitude = -station.longitude;
            if (turnedWest++ == 0) firstTurnedWest = line;
        }
        table.m_stations.push_back(std::move(station));
        lines.push_back(line);
    }
    if (skipped > kMostRowWarnings) {
        table.m_warnings.push_back(fileName + ": " + std::to_string(skipped - kMostRowWarnings) +
                                   " more bad rows are skipped");
    }
    if (skipped > 0 && table.m_stations.empty() && placeholders == 0) {
        throw StationTableError(fileName, firstSkippedLine,
                                firstSkipped + " (and no row of the table is usable)");
    }

    // A station listed again keeps its first row: mark the later ones, then drop them.
    std::vector<bool> repeated(table.m_stations.size(), false);
    Duplicates duplicates;
    const auto markRepeats = [&](auto key, auto present) {
        std::vector<std::uint32_t> order;
        for (std::uint32_t i = 0; i < table.m_stations.size(); ++i) {
            if (present(table.m_stations[i]) && !repeated[i]) order.push_back(i);
        }
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            return key(table.m_stations[a]) < key(table.m_stations[b]);
        });
        for (std::size_t k = 1; k < order.size(); ++k) {
            if (key(table.m_stations[order[k]]) != key(table.m_stations[order[k - 1]])) continue;
            repeated[order[k]] = true;
            ++duplicates.count;
            const std::uint64_t repeatLine = lines[order[k]];
            if (duplicates.firstLine == 0 || repeatLine < duplicates.firstLine)
                duplicates.firstLine = repeatLine;
        }
    };
    markRepeats([](const StationPosition& s) { return s.index; },
                [](const StationPosition& s) { return s.index >= 0; });
    markRepeats([](const StationPosition& s) -> const std::string& { return s.wigosId; },
                [](const StationPosition& s) { return !s.wigosId.empty(); });
    if (duplicates.count > 0) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < table.m_stations.size(); ++i) {
            if (repeated[i]) continue;
            if (kept != i) table.m_stations[kept] = std::move(table.m_stations[i]);
            ++kept;
        }
        table.m_stations.resize(kept);
    }

    // One warning per rule and file: how many rows it touched, and the first of them.
    const auto warn = [&](std::size_t rowCount, std::string_view what, std::uint64_t firstLine) {
        if (rowCount == 0) return;
        table.m_warnings.push_back(fileName + ": " + std::to_string(rowCount) + " " + std::string(what) +
                                   " (first at line " + std::to_string(firstLine) + ")");
    };
    warn(placeholders, "rows give the position 0, 0, which stands for no position, and are ignored",
         firstPlaceholder);
    warn(turnedWest, "longitudes in WMO blocks 71 to 88 were east of Greenwich and are taken as west",
         firstTurnedWest);
    warn(duplicates.count, "rows repeat a station listed before and are ignored", duplicates.firstLine);
    table.buildLookups();
    return table;
}

void StationTable::Overlay(const StationTable& other) {
    std::vector<StationPosition> merged;
    merged.reserve(m_stations.size() + other.m_stations.size());
    for (StationPosition& ours : m_stations) {
        const bool replaced = (ours.index >= 0 && other.Find(ours.index) != nullptr) ||
                              (!ours.wigosId.empty() && other.FindWigos(ours.wigosId) != nullptr);
        if (!replaced) merged.push_back(std::move(ours));
    }
    merged.insert(merged.end(), other.m_stations.begin(), other.m_stations.end());
    m_stations = std::move(merged);
    m_warnings.insert(m_warnings.end(), other.m_warnings.begin(), other.m_warnings.end());
    buildLookups();
}

const StationPosition* StationTable::Find(std::int32_t index) const {
    const auto found = std::lower_bound(
        m_byIndex.begin(), m_byIndex.end(), index,
        [this](std::uint32_t i, std::int32_t wanted) { return m_stations[i].index < wanted; });
    return found != m_byIndex.end() && m_stations[*found].index == index ? &m_stations[*found] : nullptr;
}

const StationPosition* StationTable::FindWigos(std::string_view wigosId) const {
    if (wigosId.empty()) return nullptr;
    const auto found = std::lower_bound(m_byWigos.begin(), m_byWigos.end(), wigosId,
                                        [this](std::uint32_t i, std::string_view wanted) {
                                            return std::string_view(m_stations[i].wigosId) < wanted;
                                        });
    return found != m_byWigos.end() && m_stations[*found].wigosId == wigosId ? &m_stations[*found] : nullptr;
}

void StationTable::buildLookups() {
    m_byIndex.clear();
    m_byWigos.clear();
    for (std::uint32_t i = 0; i < m_stations.size(); ++i) {
        if (m_stations[i].index >= 0) m_byIndex.push_back(i);
        if (!m_stations[i].wigosId.empty()) m_byWigos.push_back(i);
    }
    std::sort(m_byIndex.begin(), m_byIndex.end(),
              [this](std::uint32_t a, std::uint32_t b) { return m_stations[a].index < m_stations[b].index; });
    std::sort(m_byWigos.begin(), m_byWigos.end(), [this](std::uint32_t a, std::uint32_t b) {
        return m_stations[a].wigosId < m_stations[b].wigosId;
    });
}
