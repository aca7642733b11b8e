#pragma once

// The workbench's data: the observations of the files opened, their times and the stations of each chart.
// No widgets, so that the tests read it directly.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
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

/// The observations read from a set of files: every report with its full reading and version, the
/// station table's row and chart model of each, and the observation times present.
class ObservationSet {
  public:
    /// Reads the files (folders recursively; a store among them whole) with today's date as the reference for
    /// files whose names give none, replacing what was read before. Returns the readers' messages, one per
    /// line; empty when all went well.
    std::string Load(const std::vector<std::string>& paths);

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
    std::vector<std::string> m_files;
    std::vector<Observation> m_observations;
    std::vector<ChartObservation> m_chartModels;
    std::vector<std::optional<UtcTime>> m_times;
    std::shared_ptr<const StationTable> m_stations;
};
