#pragma once

// store/: reports kept as observations in an SQLite file (docs/store.md describes the file for people and
// scripts). The only code that talks to SQLite. Plain C++, no Qt.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "observation/observation_date.h"
#include "observation/utc_time.h"
#include "report/observation_input.h"

/// The schema this code writes and reads (PRAGMA user_version); docs/store.md lists what each version holds.
inline constexpr int kStoreSchemaVersion = 1;
/// What marks an SQLite file as an observation store (PRAGMA application_id): "VtrO".
inline constexpr std::int32_t kStoreApplicationId = 0x5674724F;

/// A store that cannot be opened, read or written. The message names the file and gives SQLite's and the
/// system's reason ("cannot write the store 'x.sqlite': disk I/O error (File too large)").
class StoreError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// What ingesting one file gave.
struct IngestCount {
    bool read = true;           ///< the file was read to its end (else nothing of it was stored)
    std::uint64_t reports = 0;  ///< reports found, NIL ones included
    std::uint64_t added = 0;    ///< of them, not stored before
};

/// How ObservationStore::IngestFiles goes.
struct IngestOptions {
    /// The month of reports whose file name gives no receipt time (DateContext::userMonth); the clock at
    /// each file's reading stands in otherwise.
    std::optional<YearMonth> month;
    /// Written before each reading message.
    std::string_view prefix;
    /// Asked before each file: true ends the ingest there, with every file before it committed.
    std::function<bool()> stop;
    /// Told of each file, in the order of the files, once it is in the store for good: its transaction has
    /// committed (or, for a file not read to its end, nothing of it was stored). A file not told of when
    /// IngestFiles throws has nothing of it stored.
    std::function<void(const std::string& path, const IngestCount& count)> stored;
};

/// A file whose reports the store holds.
struct StoredFile {
    std::string name;           ///< the file's own name, without folders
    std::uint64_t reports = 0;  ///< rows of the store that came from it
};

/// An observation time with the number of stations that report it.
struct ObservationTimeCount {
    UtcTime time;
    std::uint64_t stations = 0;
};

/// An open observation store. Read-write it is one writer among any number of readers (WAL), in this
/// process or others: readers see the files committed before their query began, never half of one. One
/// object is used by one thread at a time.
class ObservationStore {
  public:
    enum class Access { ReadOnly, ReadWrite };

    /// Opens the store at `path`. ReadWrite creates a missing store (its folder must exist), whole or not at
    /// all; ReadOnly wants it there. A file that is not a store of ours (not SQLite, another program's
    /// SQLite file, an empty file, a newer schema) is refused with StoreError and left as it is.
    ObservationStore(const std::string& path, Access access);
    ObservationStore(ObservationStore&&) noexcept;
    ObservationStore& operator=(ObservationStore&&) noexcept;
    ~ObservationStore();

    /// Reads one file (text or gzip, bulletins or one report per line) and stores each of its reports in one
    /// transaction: all of the file or, on failure, nothing of it. Reports stored before from a file of the
    /// same name (folders aside) at the same byte offset with the same text are not stored again. `dates`
    /// gives the month where the file name gives no receipt time. Reading messages go to `err` after `prefix`
    /// (a file that cannot be read is then not stored: read is false). Throws StoreError when the store
    /// cannot be written; what was committed before stays.
    IngestCount IngestFile(const std::string& path, const DateContext& dates, std::string_view prefix,
                           std::ostream& err);

    /// Ingests the files in order as IngestFile does, each all or nothing, and faster: the next files are
    /// read and decoded on a thread of their own while the store writes, and small files share a
    /// transaction (of a few thousand reports, a fraction of a second at most), so a commit is paid for
    /// many files. A file too big for that has a transaction of its own. Reading messages go to `err` in
    /// the order of the files. Throws StoreError when the store cannot be written; every file that
    /// `options.stored` was told of stays, and nothing is stored of the others.
    void IngestFiles(const std::vector<std::string>& paths, const IngestOptions& options, std::ostream& err);

    /// The observations the query wants, every stored version of each, read in full again from their text
    /// and with their versions resolved. Throws StoreError when the store cannot be read.
    std::vector<Observation> Load(const ObservationQuery& query) const;

    /// The id of the last report stored, 0 when there is none. The store only ever adds reports, each with a
    /// higher id than every report before it, so a reader that keeps this id learns of what came later by
    /// asking for the reports after it (LoadReports).
    std::int64_t LastReportId() const;

    /// The reports whose ids are in (afterId, upToId], read in full again from their text, in the order of
    /// Load within that range. Their versions are left for the caller to resolve (ResolveVersions) with the
    /// others of the same observations, wherever those were read; each version's order is its place in the
    /// result. Throws StoreError when the store cannot be read.
    std::vector<Observation> LoadReports(std::int64_t afterId, std::int64_t upToId) const;

    /// The distinct observation times the query wants, in order, each with its number of stations.
    std::vector<ObservationTimeCount> ObservationTimes(const ObservationQuery& query) const;

    /// The files the store holds reports of, by name.
    std::vector<StoredFile> Files() const;
    /// Rows stored.
    std::uint64_t ReportCount() const;
    /// SQLite's integrity check: "ok", or what is wrong.
    std::string CheckIntegrity() const;

    const std::string& Path() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
