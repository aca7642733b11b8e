#pragma once

// The workbench's data: the observations of the files opened, their times and the stations of each chart.
// No widgets, so that the tests read it directly.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "chart/chart_area.h"
#include "observation/station_table.h"
#include "report/observation_input.h"

/// The folder that holds res/ (the symbols) and data/ (stations, map data): the current directory when it
/// has res/, as the window reads its symbols, else the installed share/vantrel beside the program; empty
/// (the current directory) when neither has it.
std::filesystem::path ResourceRoot();

/// The shipped station table under `root`, read once per process and shared; empty when it cannot be read
/// (the message is then in `problem`, when given).
std::shared_ptr<const StationTable> ShippedStations(const std::filesystem::path& root,
                                                    std::string* problem = nullptr);

/// The files a list of paths stands for: files as given, folders searched recursively for regular files
/// (sorted by name, hidden ones passed over).
std::vector<std::string> ExpandInputPaths(const std::vector<std::string>& paths);

/// The stations of one chart and which observation each is.
struct ChartStations {
    /// Stations, counts of other times, replaced versions and stations without position, and the title.
    ChartRequest request;
    /// For each of request.stations, the index of its observation.
    std::vector<std::size_t> observationOf;
};

/// What one reading for a set is to read.
struct ObservationRequest {
    /// Files and folders (searched recursively). A store among them is read from its first report, or after
    /// its mark in storeMarks.
    std::vector<std::string> paths;
    /// Files a folder's search passes over, as already read; a file named in paths is read whatever.
    std::set<std::string> skip;
    /// For each store already read: the id of the last report read from it.
    std::map<std::string, std::int64_t> storeMarks;
};

/// What a reading gave, made on any thread and handed to a set on the set's own.
struct ObservationBatch {
    /// The files read, stores among them, in the order read.
    std::vector<std::string> files;
    /// Every report read, its versions resolved among this batch's alone.
    std::vector<Observation> observations;
    /// The chart model of each observation (an empty one for NIL reports).
    std::vector<ChartObservation> chartModels;
    /// Each store read, with the id of the last report read from it.
    std::map<std::string, std::int64_t> storeMarks;
    /// The readers' messages, one per line.
    std::string messages;
    /// The reading was stopped before its end: the batch is incomplete.
    bool cancelled = false;
};

/// Told now and then how far a reading is: steps done of all (a file, or a part of a store, is a step).
using ReadProgress = std::function<void(std::size_t done, std::size_t total)>;

/// Reads what the request names, with today's date as the reference for files whose names give none. Asks
/// `cancel` (when given) between steps and stops at once when it is set. Safe on any thread: it touches no
/// set and no widget.
ObservationBatch ReadObservationBatch(const ObservationRequest& request,
                                      const std::atomic<bool>* cancel = nullptr,
                                      const ReadProgress& progress = {});

/// The observations read from a set of files: every report with its full reading and version, the
/// station table's row and chart model of each, and the observation times present.
class ObservationSet {
  public:
    /// Reads the files (folders recursively; a store among them whole) with today's date as the reference for
    /// files whose names give none, replacing what was read before. Returns the readers' messages, one per
    /// line; empty when all went well.
    std::string Load(const std::vector<std::string>& paths);
    /// Takes what a reading gave in place of what was read before. Returns its messages.
    std::string Replace(ObservationBatch batch);
    /// What Add changed.
    struct Added {
        std::size_t first = 0;             ///< index of the first observation added
        std::size_t count = 0;             ///< observations added, at the end
        std::vector<std::size_t> revised;  ///< observations of before whose versions were sorted out again
    };
    /// Adds what a reading gave after what is there, so that every index given out before stays valid, and
    /// sorts out the versions of the observations it touches with those already there. A report of a file
    /// already read, at the same place with the same text, is passed over.
    Added Add(ObservationBatch batch);

    /// Every store read, with the id of the last report read from it.
    const std::map<std::string, std::int64_t>& StoreMarks() const { return m_storeMarks; }

    const std::vector<std::string>& Files() const { return m_files; }
    const std::vector<Observation>& Observations() const { return m_observations; }
    std::size_t Size() const { return m_observations.size(); }
    const Observation& At(std::size_t index) const { return m_observations.at(index); }

    /// The station table's name of the observation's station, UTF-8; empty when it has none.
    std::string NameOf(std::size_t index) const;
    /// Where the observation stands (the table for land stations, the report for sea and mobile ones).
    std::optional<GeoPoint> PositionOf(std::size_t index) const;
    /// The table's row of a land station, or null.
    const StationPosition* StationOf(std::size_t index) const;

    /// Every time some current, non-NIL observation is of, in order; nothing stands for reports without a
    /// full time.
    const std::vector<std::optional<UtcTime>>& Times() const { return m_times; }
    /// The time a chart shows first: the latest main synoptic hour (00, 06, 12, 18) with the most stations,
    /// else the time with the most; -1 when there is none.
    int DefaultTimeIndex() const;

    /// The stations of the chart of `time`: each current, non-NIL observation of that time that has a
    /// position, in input order; the others counted.
    ChartStations StationsAt(const std::optional<UtcTime>& time) const;

    /// Every version of the observation's station and time, the observation's own included, in order of
    /// version number.
    std::vector<std::size_t> VersionsOf(std::size_t index) const;

  private:
    void updateTimes();

    std::vector<std::string> m_files;
    std::map<std::string, std::int64_t> m_storeMarks;
    std::vector<Observation> m_observations;
    std::vector<ChartObservation> m_chartModels;
    std::vector<std::optional<UtcTime>> m_times;
    std::shared_ptr<const StationTable> m_stations;
};
