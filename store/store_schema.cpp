#include "store/store_schema.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <span>

namespace store_detail {
namespace {

// Schema 1. docs/store.md describes every table and column; change the two together. Times are whole
// minutes since 1970-01-01T00:00Z (UTC): compact in the indexes, and report_view shows them as ISO text.
// The time index carries the station too, so that the times and their station counts come from the index
// alone, without reading the rows.
constexpr char kSchema[] = R"sql(
CREATE TABLE source_file (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE,
  path TEXT NOT NULL,
  received_at INTEGER,
  ingested_at INTEGER NOT NULL,
  reports INTEGER NOT NULL
);
CREATE TABLE report (
  id INTEGER PRIMARY KEY,
  file_id INTEGER NOT NULL REFERENCES source_file(id),
  byte_offset INTEGER NOT NULL,
  line INTEGER NOT NULL,
  heading TEXT,
  bbb TEXT NOT NULL,
  archive_stamp TEXT,
  station TEXT NOT NULL,
  observed_at INTEGER,
  text TEXT NOT NULL,
  text_hash INTEGER NOT NULL,
  nil INTEGER NOT NULL,
  truncated INTEGER NOT NULL,
  unterminated INTEGER NOT NULL,
  garbled INTEGER NOT NULL,
  air_temperature REAL,
  dew_point REAL,
  station_pressure REAL,
  sea_level_pressure REAL,
  pressure_tendency INTEGER,
  pressure_change_3h REAL,
  wind_direction REAL,
  wind_speed REAL,
  gust REAL,
  visibility REAL,
  total_cloud INTEGER,
  automatic_weather INTEGER,
  present_weather INTEGER,
  past_weather_1 INTEGER,
  past_weather_2 INTEGER,
  precipitation REAL,
  precipitation_period REAL,
  snow_depth REAL,
  max_temperature REAL,
  min_temperature REAL,
  verdict TEXT NOT NULL,
  suspicious INTEGER NOT NULL,
  invalid INTEGER NOT NULL,
  not_placed INTEGER NOT NULL,
  missing INTEGER NOT NULL,
  UNIQUE (file_id, byte_offset, text_hash)
);
CREATE INDEX report_observed_at ON report (observed_at, station);
CREATE INDEX report_station_observed_at ON report (station, observed_at);
CREATE VIEW report_view AS
  SELECT r.*, f.name AS file_name, f.received_at AS received_at,
         strftime('%Y-%m-%dT%H:%M:00Z', r.observed_at * 60, 'unixepoch') AS observed_at_iso,
         strftime('%Y-%m-%dT%H:%M:00Z', f.received_at * 60, 'unixepoch') AS received_at_iso
  FROM report r JOIN source_file f ON f.id = r.file_id;
)sql";

// The statements that bring a store of schema N up to N + 1, at index N - 1. Each runs in the transaction
// that also sets the new user_version, so a store is at one version or the next, never between.
constexpr std::array<const char*, 0> kMigrations = {};
static_assert(kMigrations.size() == kStoreSchemaVersion - 1, "one migration for each schema after the first");

std::string quoted(const std::string& path) { return "'" + path + "'"; }

int readPragma(const Database& db, const char* sql, const std::string& what) {
    Statement pragma(db, sql, what);
    pragma.Step(what);
    return static_cast<int>(pragma.Int(0));
}

// Makes the store in a file of its own beside `path` and links it into place only when it is whole, so a
// store is never seen half made, and a file that appeared meanwhile is not replaced.
void createStore(const std::string& path) {
    const std::string what = "cannot create the store " + quoted(path);
    // Hidden, so that a watch of the folder leaves it alone.
    const std::filesystem::path final(path);
    std::string hiddenName = ".";
    hiddenName += final.filename().string();
    hiddenName += ".new-";
    hiddenName += std::to_string(::getpid());
    const std::string making = (final.parent_path() / hiddenName).string();
    ::unlink(making.c_str());
    {
        Database db(making, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, what);
        db.Execute("PRAGMA journal_mode=WAL", what);
        db.Execute("BEGIN", what);
        db.Execute(kSchema, what);
        db.Execute(("PRAGMA application_id=" + std::to_string(kStoreApplicationId)).c_str(), what);
        db.Execute(("PRAGMA user_version=" + std::to_string(kStoreSchemaVersion)).c_str(), what);
        db.Execute("COMMIT", what);
    }
    const int linked = ::link(making.c_str(), path.c_str());
    const int linkError = errno;
    ::unlink(making.c_str());
    if (linked != 0 && linkError != EEXIST) throw StoreError(what + ": " + std::strerror(linkError));
}

// Tells why an existing file is not a store before SQLite is asked, for the cases SQLite would take as an
// empty database.
void refuseWhatIsNoFile(const std::string& path, const struct stat& info) {
    if (S_ISDIR(info.st_mode)) throw StoreError(quoted(path) + " is a folder, not an observation store");
    if (!S_ISREG(info.st_mode))
        throw StoreError(quoted(path) + " is not a file, so not an observation store");
    if (info.st_size == 0) {
        throw StoreError(quoted(path) +
                         " is an empty file, not an observation store: give a new file name or remove it");
    }
}

void migrate(const Database& db, int version, const std::string& path) {
    const std::string what = "cannot bring the store " + quoted(path) + " up to date";
    for (; version < kStoreSchemaVersion; ++version) {
        db.Execute("BEGIN IMMEDIATE", what);
        try {
            db.Execute(std::span(kMigrations)[static_cast<std::size_t>(version - 1)], what);
            db.Execute(("PRAGMA user_version=" + std::to_string(version + 1)).c_str(), what);
            db.Execute("COMMIT", what);
        } catch (const StoreError&) {
            sqlite3_exec(db.Get(), "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
}

}  // namespace

Database OpenStoreDatabase(const std::string& path, ObservationStore::Access access) {
    // SQLite's count of the memory it holds takes a lock on every allocation; the store never asks for it.
    // Set before SQLite starts; later calls fail and change nothing.
    static const int unused = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)unused;
    const bool writing = access == ObservationStore::Access::ReadWrite;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            throw StoreError("cannot open the store " + quoted(path) + ": " + std::strerror(errno));
        }
        if (!writing) {
            throw StoreError("there is no store " + quoted(path) +
                             ": store reports in it first with 'vantrel-cli ingest'");
        }
        createStore(path);
        if (::stat(path.c_str(), &info) != 0) {
            throw StoreError("cannot open the store " + quoted(path) + ": " + std::strerror(errno));
        }
    }
    refuseWhatIsNoFile(path, info);

    const std::string what = "cannot open the store " + quoted(path);
    // No SQLITE_OPEN_CREATE: the file is there, and opening must never make one.
    Database db(path, writing ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY, what);
    // Another writer (watch while ingest runs) holds the lock for one transaction at a time: half a second
    // of small files, or one big file.
    sqlite3_busy_timeout(db.Get(), 10000);
    int applicationId = 0;
    int version = 0;
    try {
        applicationId = readPragma(db, "PRAGMA application_id", what);
        version = readPragma(db, "PRAGMA user_version", what);
    } catch (const StoreError&) {
        if (sqlite3_errcode(db.Get()) == SQLITE_NOTADB) {
            throw StoreError(quoted(path) + " is not an observation store: it is no SQLite file");
        }
        throw;
    }
    if (applicationId != kStoreApplicationId) {
        throw StoreError(quoted(path) +
                         " is not an observation store: it is an SQLite file of another program "
                         "(application id " +
                         std::to_string(applicationId) + ")");
    }
    if (version > kStoreSchemaVersion) {
        throw StoreError("the store " + quoted(path) + " has schema " + std::to_string(version) +
                         ", newer than this tool's " + std::to_string(kStoreSchemaVersion) +
                         ": use a newer vantrel-cli");
    }
    if (version < 1) throw StoreError("the store " + quoted(path) + " is damaged: it has no schema version");
    if (version < kStoreSchemaVersion) {
        if (!writing) {
            throw StoreError("the store " + quoted(path) + " has the older schema " +
                             std::to_string(version) + ": ingest into it once to bring it up to date");
        }
        migrate(db, version, path);
    }
    if (writing) {
        db.Execute("PRAGMA journal_mode=WAL", what);
        // In WAL a commit is safe from a crash of the program; only a power cut may lose the last ones.
        db.Execute("PRAGMA synchronous=NORMAL", what);
        // An ingest inserts into three indexes in the order of the files, not theirs: a larger cache keeps
        // their pages at hand, and fewer checkpoints write each page fewer times.
        db.Execute("PRAGMA cache_size=-65536", what);
        db.Execute("PRAGMA wal_autocheckpoint=10000", what);
    }
    return db;
}

}  // namespace store_detail
