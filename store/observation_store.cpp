#include "store/observation_store.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <istream>
#include <map>
#include <mutex>
#include <span>
#include <sstream>
#include <thread>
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

// A file of more reports than this is handed to the writer in pieces and has a transaction of its own, so
// that memory stays bounded whatever its size. A smaller one is handed over whole, once read to its end:
// a file that cannot be read to its end then costs the store nothing.
constexpr std::size_t kPieceReports = 2048;
// Whole files share a transaction until it holds this many reports or has been open this long. A commit
// writes every page the transaction changed, each index's included: shared by many small files it is
// paid once for pages they all change. The time keeps readers, the lines of progress and a second writer
// (watch beside ingest) waiting a fraction of a second at most.
constexpr std::uint64_t kBatchReports = 8192;
constexpr std::chrono::milliseconds kBatchTime{500};
// Reports read ahead of the writer at most.
constexpr std::size_t kReadAheadReports = 4 * kPieceReports;

// One report read in full, with what the store keeps of it.
struct ReadReport {
    std::uint64_t byteOffset = 0;
    std::uint64_t line = 0;
    std::shared_ptr<const BulletinHeading> heading;
    std::string archiveStamp;
    std::string station;
    std::string text;
    bool nil = false;
    bool truncated = false;
    bool unterminated = false;
    bool garbled = false;
    std::optional<std::int64_t> observedAt;
    std::uint64_t textHash = 0;
    CommonValues values;
    ReportVerdict verdict;
};

// Reports of one file as the reader hands them over: the whole file, or a piece of a big one. A piece is
// used again once the writer is done with it, its reports' room with it, so that reading allocates
// nothing once it is under way.
struct FilePiece {
    std::size_t file = 0;  // its place in the list of files
    bool first = true;
    bool last = true;
    bool allRead = true;  // with `last`: the file was read to its end
    std::optional<UtcTime> receipt;
    std::string messages;  // what reading said since the piece before

    std::span<const ReadReport> Reports() const { return std::span(m_slots).first(m_count); }
    std::size_t Room() const { return m_slots.size(); }
    ReadReport& Add() {
        if (m_count == m_slots.size()) m_slots.emplace_back();
        return m_slots[m_count++];
    }
    // Empty again, for the reports of `fileIndex`, with the room it had.
    void Start(std::size_t fileIndex, bool firstOfFile, const std::optional<UtcTime>& fileReceipt) {
        file = fileIndex;
        first = firstOfFile;
        last = true;
        allRead = true;
        receipt = fileReceipt;
        messages.clear();
        m_count = 0;
    }

  private:
    std::vector<ReadReport> m_slots;  // the first m_count are the piece's; the rest are room
    std::size_t m_count = 0;
};

// Reads one file in full and hands over its reports in pieces, each taken from `take` and given to `give`,
// which returns false to stop the reading. Returns false when it was stopped. `decoded` is scratch space,
// kept from file to file.
template <class Take, class Give>
bool readFile(std::size_t index, const std::string& path, DateContext context, std::string_view prefix,
              SynopReport& decoded, Take take, Give give) {
    context.fileReceipt = ReceiptTimeOfFileName(path);
    std::ostringstream messages;
    FilePiece piece = take();
    piece.Start(index, true, context.fileReceipt);
    bool stopped = false;
    const auto handOver = [&] {
        piece.messages = messages.str();
        messages.str("");
        return give(std::move(piece));
    };
    std::istringstream noStandardInput;
    const ReadSummary summary =
        ReadAndCountReports({path}, noStandardInput, prefix, messages, [&](const BulletinReport& source) {
            if (piece.Reports().size() == kPieceReports) {
                piece.last = false;
                if (!handOver()) {
                    stopped = true;
                    return false;
                }
                piece = take();
                piece.Start(index, false, context.fileReceipt);
            }
            DecodeReport(source.text, decoded);
            const ObservationVersion version = ObservationVersionOf(source, decoded, context, 0);
            ReadReport& r = piece.Add();
            r.byteOffset = source.origin.byteOffset;
            r.line = source.origin.line;
            r.heading = source.origin.heading;
            r.archiveStamp.assign(source.archiveStamp);
            r.station.assign(source.station);
            r.text.assign(source.text);
            r.nil = source.nil;
            r.truncated = source.truncated;
            r.unterminated = source.unterminated;
            r.garbled = source.garbled;
            r.observedAt = minutesOf(version.observedAt);
            r.textHash = version.textHash;
            r.values = decoded.values;
            r.verdict = decoded.verdict;
            return true;
        });
    if (stopped) return false;
    piece.allRead = summary.allRead;
    return handOver();
}

// The pieces between the reading thread and the writing one, with the reading kept a bounded way ahead.
class PieceQueue {
  public:
    // Waits for room; false when the writer has stopped, so the reading is to stop too.
    bool Push(FilePiece&& piece) {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [&] { return m_stopped || m_queuedReports < kReadAheadReports; });
        if (m_stopped) return false;
        // By the room a piece holds, and at least one, so that neither a folder of files without
        // reports nor pieces used again are read ahead without bound.
        m_queuedReports += roomOf(piece);
        m_pieces.push_back(std::move(piece));
        m_ready.notify_one();
        return true;
    }

    // The reading is over, or failed with `failure`.
    void Finish(std::exception_ptr failure) {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
        m_failure = std::move(failure);
        m_ready.notify_one();
    }

    // Waits until a piece is there or the reading is over, or until `deadline`; false when it passed.
    bool WaitUntil(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(m_mutex);
        return m_ready.wait_until(lock, deadline, [&] { return !m_pieces.empty() || m_finished; });
    }

    // The next piece, waited for; nothing when the reading is over. Throws what failed the reading.
    std::optional<FilePiece> Pop() {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [&] { return !m_pieces.empty() || m_finished; });
        if (m_pieces.empty()) {
            if (m_failure) std::rethrow_exception(m_failure);
            return std::nullopt;
        }
        FilePiece piece = std::move(m_pieces.front());
        m_pieces.pop_front();
        m_queuedReports -= roomOf(piece);
        m_room.notify_one();
        return piece;
    }

    // A piece to fill: one the writer is done with, or a new one.
    FilePiece Take() {
        const std::lock_guard lock(m_mutex);
        if (m_spare.empty()) return FilePiece();
        FilePiece piece = std::move(m_spare.back());
        m_spare.pop_back();
        return piece;
    }

    // The writer is done with the piece: it is filled again.
    void Recycle(FilePiece&& piece) {
        const std::lock_guard lock(m_mutex);
        if (m_spare.size() < kSparePieces) m_spare.push_back(std::move(piece));
    }

    // The writer takes no more: the reading stops at its next piece.
    void Stop() {
        const std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_room.notify_one();
    }

  private:
    // Pieces kept for use again: a few, as the reading is at most a few pieces ahead.
    static constexpr std::size_t kSparePieces = 8;

    static std::size_t roomOf(const FilePiece& piece) { return std::max<std::size_t>(piece.Room(), 1); }

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::condition_variable m_room;
    std::deque<FilePiece> m_pieces;
    std::vector<FilePiece> m_spare;
    std::size_t m_queuedReports = 0;
    bool m_finished = false;
    bool m_stopped = false;
    std::exception_ptr m_failure;
};

// The reading thread, stopped and joined on every way out of the writer, an exception's included.
class ReadingThread {
  public:
    template <class Body>
    ReadingThread(PieceQueue& queue, Body body)
        : m_queue(queue), m_thread([&queue, body = std::move(body)] {
              try {
                  body();
                  queue.Finish(nullptr);
              } catch (...) {
                  queue.Finish(std::current_exception());
              }
          }) {}
    ReadingThread(const ReadingThread&) = delete;
    ReadingThread& operator=(const ReadingThread&) = delete;
    ~ReadingThread() {
        m_queue.Stop();
        m_thread.join();
    }

  private:
    PieceQueue& m_queue;
    std::thread m_thread;
};

}  // namespace

struct ObservationStore::Impl {
    std::string path;
    Database db;
    Statement insertReport;
    Statement upsertFile;
    Statement countFileReports;
    SynopReport report;  // reused from report to report
    bool inTransaction = false;
    // The heading whose text `headingText` is. Held, so that no other heading can take its address.
    std::shared_ptr<const BulletinHeading> lastHeading;
    std::string headingText;

    std::string writeError() const { return "cannot write the store '" + path + "'"; }
    std::string readError() const { return "cannot read the store '" + path + "'"; }

    void begin(const std::string& what) {
        db.Execute("BEGIN IMMEDIATE", what);
        inTransaction = true;
    }
    void commit(const std::string& what) {
        db.Execute("COMMIT", what);
        inTransaction = false;
    }
    // Gives up the open transaction, if any: after a failure, so it must not fail itself.
    void rollback() noexcept {
        insertReport.Reset();
        upsertFile.Reset();
        countFileReports.Reset();
        // A failed write may have rolled the transaction back already; then this does nothing.
        if (inTransaction) sqlite3_exec(db.Get(), "ROLLBACK", nullptr, nullptr, nullptr);
        inTransaction = false;
    }

    // The file's row, made or brought up to date; its id.
    std::int64_t startFile(const std::string& file, const std::optional<UtcTime>& receipt,
                           const std::string& what) {
        upsertFile.BindText(1, std::filesystem::path(file).filename().string());
        upsertFile.BindText(2, file);
        upsertFile.BindOptionalInt(3, minutesOf(receipt));
        upsertFile.BindInt(4, minutesOf(CurrentUtcTime()));
        upsertFile.Step(what);
        const std::int64_t fileId = upsertFile.Int(0);
        upsertFile.Reset();
        return fileId;
    }

    // Stores the piece's reports but those stored before; the number it stored.
    std::uint64_t insert(std::int64_t fileId, const FilePiece& piece, const std::string& what) {
        std::uint64_t added = 0;
        for (const ReadReport& r : piece.Reports()) {
            bindReport(fileId, r);
            insertReport.Step(what);
            insertReport.ResetKeepingBindings();
            if (sqlite3_changes(db.Get()) > 0) ++added;
        }
        return added;
    }

    void finishFile(std::int64_t fileId, const std::string& what) {
        countFileReports.BindInt(1, fileId);
        countFileReports.Step(what);
        countFileReports.Reset();
    }

    void bindReport(std::int64_t fileId, const ReadReport& r) {
        Statement& s = insertReport;
        s.BindInt(1, fileId);
        s.BindInt(2, static_cast<std::int64_t>(r.byteOffset));
        s.BindInt(3, static_cast<std::int64_t>(r.line));
        if (r.heading) {
            if (r.heading != lastHeading) {
                lastHeading = r.heading;
                headingText = lastHeading->text();
            }
            s.BindTextHeld(4, headingText);
            s.BindTextHeld(5, r.heading->amendment);
        } else {
            s.BindNull(4);
            s.BindText(5, "");
        }
        if (r.archiveStamp.empty()) {
            s.BindNull(6);
        } else {
            s.BindTextHeld(6, r.archiveStamp);
        }
        s.BindTextHeld(7, r.station);
        s.BindOptionalInt(8, r.observedAt);
        s.BindTextHeld(9, r.text);
        // The hash's 64 bits as SQLite's signed integer; docs/store.md says how to read it back.
        s.BindInt(10, static_cast<std::int64_t>(r.textHash));
        s.BindInt(11, r.nil);
        s.BindInt(12, r.truncated);
        s.BindInt(13, r.unterminated);
        s.BindInt(14, r.garbled);
        const CommonValues& v = r.values;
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
        s.BindText(35, StatusName(r.verdict.worst));
        s.BindInt(36, r.verdict.suspicious);
        s.BindInt(37, r.verdict.invalid);
        s.BindInt(38, r.verdict.notPlaced);
        s.BindInt(39, r.verdict.missing);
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
    IngestCount count;
    try {
        impl.begin(what);
        std::int64_t fileId = 0;
        FilePiece spare;
        const auto take = [&] { return std::move(spare); };
        readFile(0, path, dates, prefix, impl.report, take, [&](FilePiece&& piece) {
            err << piece.messages;
            if (piece.first) fileId = impl.startFile(path, piece.receipt, what);
            count.reports += piece.Reports().size();
            count.added += impl.insert(fileId, piece, what);
            spare = std::move(piece);
            if (!spare.last) return true;
            if (!spare.allRead) {
                // Half a file stored would look whole to the next ingest, which adds nothing to it.
                impl.rollback();
                count.read = false;
                count.added = 0;
                return true;
            }
            impl.finishFile(fileId, what);
            impl.commit(what);
            return true;
        });
    } catch (...) {
        impl.rollback();
        throw;
    }
    return count;
}

void ObservationStore::IngestFiles(const std::vector<std::string>& paths, const IngestOptions& options,
                                   std::ostream& err) {
    Impl& impl = *m_impl;
    const std::string what = impl.writeError();
    PieceQueue queue;
    const ReadingThread reading(queue, [&paths, &options, &queue] {
        SynopReport decoded;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            DateContext dates;
            dates.userMonth = options.month;
            dates.now = CurrentUtcTime();
            if (!readFile(
                    i, paths[i], dates, options.prefix, decoded, [&queue] { return queue.Take(); },
                    [&queue](FilePiece&& piece) { return queue.Push(std::move(piece)); })) {
                return;
            }
        }
    });

    // The files of the open transaction, told of when it commits.
    std::vector<std::pair<std::size_t, IngestCount>> waiting;
    std::uint64_t waitingReports = 0;
    auto began = std::chrono::steady_clock::now();
    const auto commit = [&] {
        if (impl.inTransaction) impl.commit(what);
        for (const auto& [file, count] : waiting) {
            if (options.stored) options.stored(paths[file], count);
        }
        waiting.clear();
        waitingReports = 0;
    };
    try {
        std::int64_t fileId = 0;
        IngestCount count;
        bool midFile = false;  // between two pieces of a big file, where no commit may come
        for (;;) {
            // Files that come slowly are not kept waiting for the batch to fill.
            if (impl.inTransaction && !midFile && !queue.WaitUntil(began + kBatchTime)) commit();
            std::optional<FilePiece> piece = queue.Pop();
            if (!piece) break;
            const std::size_t file = piece->file;
            const bool first = piece->first;
            const bool last = piece->last;
            const bool allRead = piece->allRead;
            if (first) {
                if (options.stop && options.stop()) break;
                count = IngestCount();
                // A big file has a transaction of its own, so that failing to read it to its end takes
                // nothing else with it.
                if (!last) commit();
            }
            err << piece->messages;
            count.reports += piece->Reports().size();
            if (first && last && !allRead) {
                // Not read to its end, so nothing of it is stored.
                count.read = false;
                waiting.emplace_back(file, count);
                if (!impl.inTransaction) commit();
                queue.Recycle(std::move(*piece));
                continue;
            }
            if (!impl.inTransaction) {
                impl.begin(what);
                began = std::chrono::steady_clock::now();
            }
            if (first) fileId = impl.startFile(paths[file], piece->receipt, what);
            count.added += impl.insert(fileId, *piece, what);
            queue.Recycle(std::move(*piece));
            midFile = !last;
            if (midFile) continue;
            if (!allRead) {
                // Only a big file ends so; its transaction holds nothing else.
                impl.rollback();
                count.read = false;
                count.added = 0;
            } else {
                impl.finishFile(fileId, what);
            }
            waiting.emplace_back(file, count);
            waitingReports += count.reports;
            if (!first || waitingReports >= kBatchReports ||
                std::chrono::steady_clock::now() - began >= kBatchTime)
                commit();
        }
        commit();
    } catch (...) {
        impl.rollback();
        throw;
    }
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
