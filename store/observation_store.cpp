#include "store/observation_store.h"

#include <filesystem>
#include <istream>
#include <map>
#include <sstream>
#include <utility>

#include "decode/report_decoder.h"
#include "decode/report_form.h"
#include "observation/observation_versions.h"
#include "report/report_input.h"
#include "store/sqlite_handle.h"
#include "store/store_schema.h"

using store_detail::Database;
using store_detail::Statement;

namespace {

constexpr char kInsertReport[] = R"sql(
INSERT OR IGNORE INTO report (
  file_id, byte_offset, line, heading, bbb, archive_stamp, station, observed_at, text, text_hash,
  nil, truncated, unterminated, garbled,
  air_temperature, dew_point, station_pressure, sea_level_pressure, pressure_tendency, pressure_change_3h,
  wind_direction, wind_speed, gust, visibility, total_cloud, automatic_weather, present_weather,
  past_weather_1, past_weather_2, precipitation, precipitation_period, snow_depth, max_temperature,
  min_temperature, verdict, suspicious, invalid, not_placed, missing)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22,
        ?23, ?24, ?25, ?26, ?27, ?28, ?29, ?30, ?31, ?32, ?33, ?34, ?35, ?36, ?37, ?38, ?39)
)sql";

// The file's row: made at its first ingest, its path and time brought up to date at each later one.
constexpr char kUpsertFile[] = R"sql(
INSERT INTO source_file (name, path, received_at, ingested_at, reports) VALUES (?1, ?2, ?3, ?4, 0)
ON CONFLICT (name) DO UPDATE SET path = excluded.path, ingested_at = excluded.ingested_at
RETURNING id
)sql";

constexpr char kCountFileReports[] =
    "UPDATE source_file SET reports = (SELECT COUNT(*) FROM report WHERE file_id = ?1) WHERE id = ?1";

std::int64_t minutesOf(UtcTime time) { return time.time_since_epoch().count(); }
UtcTime timeOfMinutes(std::int64_t minutes) { return UtcTime(std::chrono::minutes(minutes)); }

std::optional<std::int64_t> minutesOf(const std::optional<UtcTime>& time) {
    if (!time) return std::nullopt;
    return minutesOf(*time);
}

template <class T>
void bindObserved(Statement& statement, int index, const Observed<T>& value) {
    if (!value.isReported()) {
        statement.BindNull(index);
    } else if constexpr (std::is_integral_v<T>) {
        statement.BindInt(index, value.value);
    } else {
        statement.BindDouble(index, value.value);
    }
}

// The WHERE clause of a query and the values it binds, in order. The clause is made of fixed parts and
// placeholders alone: no value of the query is ever written into the SQL.
struct QueryFilter {
    std::string where;
    std::vector<std::string> stations;
    std::vector<std::int64_t> times;

    explicit QueryFilter(const ObservationQuery& query) {
        std::vector<std::string> parts;
        if (!query.stations.empty()) {
            std::string list = "r.station IN (";
            for (std::size_t i = 0; i < query.stations.size(); ++i) list += i == 0 ? "?" : ", ?";
            parts.push_back(list + ")");
            stations = query.stations;
        }
        const auto addTime = [&](const std::optional<UtcTime>& time, const char* comparison) {
            if (!time) return;
            parts.push_back(std::string("r.observed_at ") + comparison + " ?");
            times.push_back(minutesOf(*time));
        };
        addTime(query.time, "=");
        addTime(query.from, ">=");
        addTime(query.to, "<=");
        for (std::size_t i = 0; i < parts.size(); ++i) where += (i == 0 ? " WHERE " : " AND ") + parts[i];
    }

    // The clause with one more condition of our own.
    std::string And(const char* condition) const {
        return where.empty() ? std::string(" WHERE ") + condition : where + " AND " + condition;
    }

    void Bind(Statement& statement) const {
        int index = 1;
        for (const std::string& station : stations) statement.BindText(index++, station);
        for (std::int64_t time : times) statement.BindInt(index++, time);
    }
};

// "SMRO01 YRBK 171200 CCA" back into its parts.
std::shared_ptr<const BulletinHeading> headingOfText(std::string_view text) {
    BulletinHeading heading;
    std::string* parts[] = {&heading.designator, &heading.centre, &heading.time, &heading.amendment};
    std::istringstream words{std::string(text)};
    for (std::string* part : parts) words >> *part;
    return std::make_shared<const BulletinHeading>(std::move(heading));
}

}  // namespace

struct ObservationStore::Impl {
    std::string path;
    Database db;
    Statement insertReport;
    Statement upsertFile;
    Statement countFileReports;
    SynopReport report;  // reused from report to report

    std::string writeError() const { return "cannot write the store '" + path + "'"; }
    std::string readError() const { return "cannot read the store '" + path + "'"; }

    void bindReport(std::int64_t fileId, const BulletinReport& source, const ObservationVersion& version,
                    const std::string& heading) {
        Statement& s = insertReport;
        s.BindInt(1, fileId);
        s.BindInt(2, static_cast<std::int64_t>(source.origin.byteOffset));
        s.BindInt(3, static_cast<std::int64_t>(source.origin.line));
        if (source.origin.heading) {
            s.BindTextHeld(4, heading);
            s.BindTextHeld(5, source.origin.heading->amendment);
        } else {
            s.BindNull(4);
            s.BindText(5, "");
        }
        if (source.archiveStamp.empty()) {
            s.BindNull(6);
        } else {
            s.BindTextHeld(6, source.archiveStamp);
        }
        s.BindTextHeld(7, source.station);
        s.BindOptionalInt(8, minutesOf(version.observedAt));
        s.BindTextHeld(9, source.text);
        // The hash's 64 bits as SQLite's signed integer; docs/store.md says how to read it back.
        s.BindInt(10, static_cast<std::int64_t>(version.textHash));
        s.BindInt(11, source.nil);
        s.BindInt(12, source.truncated);
        s.BindInt(13, source.unterminated);
        s.BindInt(14, source.garbled);
        const CommonValues& v = report.values;
        bindObserved(s, 15, v.airTemperatureC);
        bindObserved(s, 16, v.dewPointC);
        bindObserved(s, 17, v.stationPressureHpa);
        bindObserved(s, 18, v.seaLevelPressureHpa);
        bindObserved(s, 19, v.tendencyCharacteristic);
        bindObserved(s, 20, v.pressureChange3hHpa);
        bindObserved(s, 21, v.windDirectionDeg);
        bindObserved(s, 22, v.windSpeedMs);
        bindObserved(s, 23, v.gustMs);
        bindObserved(s, 24, v.visibilityM);
        bindObserved(s, 25, v.totalCloudOktas);
        if (v.weatherTables == WeatherTables::Unknown) {
            s.BindNull(26);
        } else {
            s.BindInt(26, v.weatherTables == WeatherTables::Automatic);
        }
        bindObserved(s, 27, v.presentWeather);
        bindObserved(s, 28, v.pastWeather1);
        bindObserved(s, 29, v.pastWeather2);
        bindObserved(s, 30, v.precipitationMm);
        bindObserved(s, 31, v.precipitationPeriodH);
        bindObserved(s, 32, v.snowDepthCm);
        bindObserved(s, 33, v.maxTemperatureC);
        bindObserved(s, 34, v.minTemperatureC);
        s.BindText(35, StatusName(report.verdict.worst));
        s.BindInt(36, report.verdict.suspicious);
        s.BindInt(37, report.verdict.invalid);
        s.BindInt(38, report.verdict.notPlaced);
        s.BindInt(39, report.verdict.missing);
    }
};

ObservationStore::ObservationStore(const std::string& path, Access access)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->path = path;
    m_impl->db = store_detail::OpenStoreDatabase(path, access);
    if (access == Access::ReadWrite) {
        const std::string what = m_impl->writeError();
        m_impl->insertReport = Statement(m_impl->db, kInsertReport, what);
        m_impl->upsertFile = Statement(m_impl->db, kUpsertFile, what);
        m_impl->countFileReports = Statement(m_impl->db, kCountFileReports, what);
    }
}

ObservationStore::ObservationStore(ObservationStore&&) noexcept = default;
ObservationStore& ObservationStore::operator=(ObservationStore&&) noexcept = default;
ObservationStore::~ObservationStore() = default;

const std::string& ObservationStore::Path() const { return m_impl->path; }

IngestCount ObservationStore::IngestFile(const std::string& path, const DateContext& dates,
                                         std::string_view prefix, std::ostream& err) {
    Impl& impl = *m_impl;
    const std::string what = impl.writeError();
    DateContext context = dates;
    context.fileReceipt = ReceiptTimeOfFileName(path);
    IngestCount count;

    impl.db.Execute("BEGIN IMMEDIATE", what);
    try {
        impl.upsertFile.BindText(1, std::filesystem::path(path).filename().string());
        impl.upsertFile.BindText(2, path);
        impl.upsertFile.BindOptionalInt(3, minutesOf(context.fileReceipt));
        impl.upsertFile.BindInt(4, minutesOf(CurrentUtcTime()));
        impl.upsertFile.Step(what);
        const std::int64_t fileId = impl.upsertFile.Int(0);
        impl.upsertFile.Reset();

        const BulletinHeading* lastHeading = nullptr;
        std::string headingText;
        std::istringstream noStandardInput;
        const ReadSummary summary =
            ReadAndCountReports({path}, noStandardInput, prefix, err, [&](const BulletinReport& source) {
                DecodeReport(source.text, impl.report);
                const ObservationVersion version = ObservationVersionOf(source, impl.report, context, 0);
                if (source.origin.heading.get() != lastHeading) {
                    lastHeading = source.origin.heading.get();
                    headingText = lastHeading != nullptr ? lastHeading->text() : std::string();
                }
                impl.bindReport(fileId, source, version, headingText);
                impl.insertReport.Step(what);
                impl.insertReport.ResetKeepingBindings();
                ++count.reports;
                if (sqlite3_changes(impl.db.Get()) > 0) ++count.added;
                return true;
            });
        if (!summary.allRead) {
            // Half a file stored would look whole to the next ingest, which adds nothing to it.
            impl.db.Execute("ROLLBACK", what);
            count.read = false;
            count.added = 0;
            return count;
        }
        impl.countFileReports.BindInt(1, fileId);
        impl.countFileReports.Step(what);
        impl.countFileReports.Reset();
        impl.db.Execute("COMMIT", what);
    } catch (const StoreError&) {
        impl.insertReport.Reset();
        impl.upsertFile.Reset();
        impl.countFileReports.Reset();
        // A failed write may have rolled the transaction back already; then this does nothing.
        sqlite3_exec(impl.db.Get(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return count;
}

namespace {

// The columns every reading of reports selects, in the order readReports takes them.
constexpr char kReportColumns[] =
    "SELECT f.path, f.received_at, r.byte_offset, r.line, r.heading, r.bbb, r.archive_stamp, "
    "r.station, r.observed_at, r.text, r.text_hash, r.nil, r.truncated, r.unterminated, "
    "r.garbled FROM report r JOIN source_file f ON f.id = r.file_id";

// Each row of `select` (kReportColumns) as an observation, read in full again, its version unresolved.
std::vector<Observation> readReports(Statement& select, std::string_view what) {
    std::vector<Observation> observations;
    std::map<std::string, std::shared_ptr<const BulletinHeading>, std::less<>> headings;
    while (select.Step(what)) {
        Observation& o = observations.emplace_back();
        BulletinReport& source = o.source;
        source.origin.file = select.Text(0);
        source.origin.byteOffset = static_cast<std::uint64_t>(select.Int(2));
        source.origin.line = static_cast<std::uint64_t>(select.Int(3));
        if (!select.IsNull(4)) {
            const std::string_view heading = select.Text(4);
            auto known = headings.find(heading);
            if (known == headings.end())
                known = headings.emplace(std::string(heading), headingOfText(heading)).first;
            source.origin.heading = known->second;
        }
        if (!select.IsNull(6)) source.archiveStamp = select.Text(6);
        source.station = select.Text(7);
        source.text = select.Text(9);
        source.form = FormOfGroup(std::string_view(source.text).substr(0, 4));
        source.nil = select.Int(11) != 0;
        source.truncated = select.Int(12) != 0;
        source.unterminated = select.Int(13) != 0;
        source.garbled = select.Int(14) != 0;
        DecodeReport(source.text, o.report);

        ObservationVersion& v = o.version;
        v.station = source.station;
        if (!select.IsNull(8)) v.observedAt = timeOfMinutes(select.Int(8));
        if (!select.IsNull(1)) v.receivedAt = timeOfMinutes(select.Int(1));
        v.revision = RevisionTagOf(select.Text(5));
        v.nil = source.nil;
        v.textHash = static_cast<std::uint64_t>(select.Int(10));
        v.order = observations.size() - 1;
    }
    return observations;
}

}  // namespace

std::vector<Observation> ObservationStore::Load(const ObservationQuery& query) const {
    const std::string what = m_impl->readError();
    const QueryFilter filter(query);
    // Every version of an observation has its station and time, so the rows the filter selects are all the
    // versions of the observations it wants. The order is that of reading the files by name.
    Statement select(m_impl->db, kReportColumns + filter.where + " ORDER BY f.name, r.byte_offset", what);
    filter.Bind(select);
    std::vector<Observation> observations = readReports(select, what);
    std::vector<ObservationVersion> versions;
    versions.reserve(observations.size());
    for (Observation& o : observations) versions.push_back(std::move(o.version));
    ResolveVersions(versions);
    for (std::size_t i = 0; i < versions.size(); ++i) observations[i].version = std::move(versions[i]);
    return observations;
}

std::int64_t ObservationStore::LastReportId() const {
    const std::string what = m_impl->readError();
    // The primary key's largest value: one step down its b-tree, whatever the store's size.
    Statement last(m_impl->db, "SELECT IFNULL(MAX(id), 0) FROM report", what);
    last.Step(what);
    return last.Int(0);
}

std::vector<Observation> ObservationStore::LoadReports(std::int64_t afterId, std::int64_t upToId) const {
    const std::string what = m_impl->readError();
    Statement select(
        m_impl->db,
        std::string(kReportColumns) + " WHERE r.id > ?1 AND r.id <= ?2 ORDER BY f.name, r.byte_offset", what);
    select.BindInt(1, afterId);
    select.BindInt(2, upToId);
    return readReports(select, what);
}

std::vector<ObservationTimeCount> ObservationStore::ObservationTimes(const ObservationQuery& query) const {
    const std::string what = m_impl->readError();
    const QueryFilter filter(query);
    Statement select(m_impl->db,
                     "SELECT r.observed_at, COUNT(DISTINCT r.station) FROM report r" +
                         filter.And("r.observed_at IS NOT NULL") +
                         " GROUP BY r.observed_at ORDER BY r.observed_at",
                     what);
    filter.Bind(select);
    std::vector<ObservationTimeCount> times;
    while (select.Step(what))
        times.push_back({timeOfMinutes(select.Int(0)), static_cast<std::uint64_t>(select.Int(1))});
    return times;
}

std::vector<StoredFile> ObservationStore::Files() const {
    const std::string what = m_impl->readError();
    Statement select(m_impl->db,
                     "SELECT f.name, COUNT(r.id) FROM source_file f LEFT JOIN report r ON r.file_id = f.id "
                     "GROUP BY f.id ORDER BY f.name",
                     what);
    std::vector<StoredFile> files;
    while (select.Step(what))
        files.push_back({std::string(select.Text(0)), static_cast<std::uint64_t>(select.Int(1))});
    return files;
}

std::uint64_t ObservationStore::ReportCount() const {
    const std::string what = m_impl->readError();
    Statement count(m_impl->db, "SELECT COUNT(*) FROM report", what);
    count.Step(what);
    return static_cast<std::uint64_t>(count.Int(0));
}

std::string ObservationStore::CheckIntegrity() const {
    const std::string what = m_impl->readError();
    Statement check(m_impl->db, "PRAGMA integrity_check", what);
    std::string result;
    while (check.Step(what)) {
        if (!result.empty()) result += '\n';
        result += check.Text(0);
    }
    return result;
}
