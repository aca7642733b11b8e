#include "app/observation_set.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>

#include "chart/chart_observation_of.h"
#include "report/chart_title.h"
#include "store/observation_store.h"

namespace {

namespace fs = std::filesystem;

bool isMainHour(const std::optional<UtcTime>& time) {
    if (!time) return false;
    const UtcParts parts = SplitUtcTime(*time);
    return parts.minute == 0 && parts.hour % 6 == 0;
}

bool isHidden(const fs::path& path) {
    const std::string name = path.filename().string();
    return !name.empty() && name.front() == '.';
}

}  // namespace

fs::path ResourceRoot() {
    std::error_code error;
    if (fs::is_directory("res", error)) return {};
    // The program is installed in libexec/vantrel/ and its data in share/vantrel/ under the same prefix.
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        for (fs::path prefix = executable.parent_path(); !prefix.empty() && prefix != prefix.root_path();
             prefix = prefix.parent_path()) {
            const fs::path candidate = prefix / "share" / "vantrel";
            if (fs::is_directory(candidate / "res", error)) return candidate;
        }
    }
    return {};
}

std::shared_ptr<const StationTable> ShippedStations(const fs::path& root, std::string* problem) {
    // Half a megabyte of text: read once, whatever the number of windows and files opened.
    static std::mutex mutex;
    static std::map<fs::path, std::pair<std::shared_ptr<const StationTable>, std::string>> tables;
    const std::lock_guard lock(mutex);
    auto found = tables.find(root);
    if (found == tables.end()) {
        std::shared_ptr<const StationTable> table;
        std::string message;
        try {
            table = std::make_shared<const StationTable>(StationTable::Load(root / kShippedStationTable));
        } catch (const StationTableError& error) {
            table = std::make_shared<const StationTable>();
            message = error.what();
        }
        found = tables.emplace(root, std::pair{table, message}).first;
    }
    if (problem != nullptr) *problem = found->second.second;
    return found->second.first;
}

std::vector<std::string> ExpandInputPaths(const std::vector<std::string>& paths) {
    std::vector<std::string> files;
    for (const std::string& path : paths) {
        std::error_code error;
        if (!fs::is_directory(path, error)) {
            files.push_back(path);
            continue;
        }
        std::vector<std::string> found;
        const auto options = fs::directory_options::skip_permission_denied;
        for (auto it = fs::recursive_directory_iterator(path, options, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (isHidden(it->path())) {
                if (it->is_directory(error)) it.disable_recursion_pending();
                continue;
            }
            if (it->is_regular_file(error)) found.push_back(it->path().string());
        }
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
    }
    return files;
}

namespace {

// A store is an SQLite file, known by its first bytes: its name may be anything.
bool isStore(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    char header[16] = {};
    file.read(header, sizeof header);
    return file.gcount() == sizeof header &&
           std::string_view(header, sizeof header) == std::string_view("SQLite format 3\0", sizeof header);
}

}  // namespace

std::string ObservationSet::Load(const std::vector<std::string>& paths) {
    m_files = ExpandInputPaths(paths);
    const fs::path root = ResourceRoot();
    std::string problem;
    m_stations = ShippedStations(root, &problem);

    DateContext context;
    context.now = CurrentUtcTime();
    std::istringstream noInput;
    std::ostringstream messages;
    if (!problem.empty()) messages << problem << '\n';
    // A store among the paths is read whole; the versions of what it holds and of the files are then sorted
    // out together.
    std::vector<std::string> texts;
    std::vector<std::string> stores;
    for (const std::string& file : m_files) (isStore(file) ? stores : texts).push_back(file);
    m_observations.clear();
    if (!texts.empty()) {
        ObservationReading reading = ReadObservations(texts, noInput, "", messages, context);
        m_observations = std::move(reading.observations);
    }
    for (const std::string& path : stores) {
        try {
            const ObservationStore store(path, ObservationStore::Access::ReadOnly);
            std::vector<Observation> stored = store.Load(ObservationQuery{});
            m_observations.insert(m_observations.end(), std::make_move_iterator(stored.begin()),
                                  std::make_move_iterator(stored.end()));
        } catch (const StoreError& error) {
            messages << error.what() << '\n';
        }
    }
    if (!stores.empty()) {
        std::vector<ObservationVersion> versions;
        versions.reserve(m_observations.size());
        for (std::size_t i = 0; i < m_observations.size(); ++i) {
            versions.push_back(std::move(m_observations[i].version));
            versions.back().order = i;
        }
        ResolveVersions(versions);
        for (std::size_t i = 0; i < versions.size(); ++i) m_observations[i].version = std::move(versions[i]);
    }

    m_chartModels.clear();
    m_chartModels.reserve(m_observations.size());
    std::set<std::optional<UtcTime>> times;
    for (const Observation& o : m_observations) {
        m_chartModels.push_back(o.source.nil ? ChartObservation{}
                                             : ChartObservationOf(o.report, *m_stations));
        if (o.version.current && !o.source.nil) times.insert(o.version.observedAt);
    }
    m_times.assign(times.begin(), times.end());
    return messages.str();
}

std::string ObservationSet::NameOf(std::size_t index) const {
    const StationPosition* station = StationOf(index);
    return station != nullptr ? station->name : std::string();
}

const StationPosition* ObservationSet::StationOf(std::size_t index) const {
    const Observation& o = m_observations.at(index);
    if (m_stations == nullptr || o.source.form != ReportForm::Land) return nullptr;
    int number = 0;
    for (const char c : o.version.station) {
        if (c < '0' || c > '9') return nullptr;
        number = number * 10 + (c - '0');
    }
    return o.version.station.size() == 5 ? m_stations->Find(number) : nullptr;
}

std::optional<GeoPoint> ObservationSet::PositionOf(std::size_t index) const {
    const Observation& o = m_observations.at(index);
    if (o.source.nil) {
        if (const StationPosition* station = StationOf(index))
            return GeoPoint{station->longitude, station->latitude};
        return std::nullopt;
    }
    const ChartObservation& model = m_chartModels.at(index);
    const GeoPoint point{model.longitude, model.latitude};
    if (!IsOnGlobe(point)) return std::nullopt;
    return point;
}

int ObservationSet::DefaultTimeIndex() const {
    std::map<std::optional<UtcTime>, std::set<std::string>> stationsAt;
    for (const Observation& o : m_observations) {
        if (o.version.current && !o.source.nil) stationsAt[o.version.observedAt].insert(o.version.station);
    }
    bool anyMain = false;
    for (const auto& entry : stationsAt) anyMain = anyMain || isMainHour(entry.first);
    int best = -1;
    std::size_t most = 0;
    for (std::size_t i = 0; i < m_times.size(); ++i) {
        if (anyMain && !isMainHour(m_times[i])) continue;
        // Later times come later: ">=" keeps the latest of equal counts.
        const std::size_t count = stationsAt[m_times[i]].size();
        if (count >= most) {
            most = count;
            best = static_cast<int>(i);
        }
    }
    return best;
}

ChartStations ObservationSet::StationsAt(const std::optional<UtcTime>& time) const {
    ChartStations chart;
    ChartTitle title;
    for (std::size_t i = 0; i < m_observations.size(); ++i) {
        const Observation& o = m_observations[i];
        if (o.version.observedAt != time) {
            ++chart.request.reportsOfOtherTimes;
            continue;
        }
        if (!o.version.current) {
            ++chart.request.replacedVersions;
            continue;
        }
        title.Add(o.source, o.source.nil ? nullptr : &o.report);
        if (o.source.nil) continue;
        const ChartObservation& model = m_chartModels[i];
        if (std::isnan(model.latitude) || std::isnan(model.longitude)) {
            ++chart.request.stationsWithoutPosition;
            continue;
        }
        chart.request.stations.push_back(model);
        chart.observationOf.push_back(i);
    }
    if (time) title.SetTime(*time, {});
    chart.request.title = title.Text();
    return chart;
}

std::vector<std::size_t> ObservationSet::VersionsOf(std::size_t index) const {
    const ObservationVersion& wanted = m_observations.at(index).version;
    std::vector<std::size_t> versions;
    if (!wanted.observedAt) return {index};
    for (std::size_t i = 0; i < m_observations.size(); ++i) {
        const ObservationVersion& v = m_observations[i].version;
        if (v.station == wanted.station && v.observedAt == wanted.observedAt) versions.push_back(i);
    }
    std::sort(versions.begin(), versions.end(), [this](std::size_t a, std::size_t b) {
        return m_observations[a].version.version < m_observations[b].version.version;
    });
    return versions;
}
