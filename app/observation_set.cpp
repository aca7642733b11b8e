#include "app/observation_set.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <numeric>
#include <set>
#include <sstream>
#include <string_view>
#include <system_error>
#include <tuple>
#include <utility>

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

namespace {

// Reports of a store read between two looks at the cancel flag and two progress reports: a few tenths of a
// second of reading.
constexpr std::int64_t kStoreStep = 20000;

bool isCancelled(const std::atomic<bool>* cancel) {
    return cancel != nullptr && cancel->load(std::memory_order_relaxed);
}

// SQLite's own files beside a store (its write-ahead log, shared memory, rollback journal) hold no reports.
bool belongsToStore(const std::string& file, const std::vector<std::string>& stores) {
    for (const std::string& store : stores) {
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            if (file == store + suffix) return true;
        }
    }
    return false;
}

// The order a store reads its reports in: by file name, then place in the file.
void sortAsStored(std::vector<Observation>& observations) {
    const auto key = [](const Observation& o) {
        const std::string_view file = o.source.origin.file;
        const std::size_t slash = file.rfind('/');
        return std::pair(slash == std::string_view::npos ? file : file.substr(slash + 1),
                         o.source.origin.byteOffset);
    };
    const auto before = [&key](const Observation& a, const Observation& b) { return key(a) < key(b); };
    // Parts are read in order of id, and stores are mostly ingested in order of name.
    if (!std::is_sorted(observations.begin(), observations.end(), before))
        std::stable_sort(observations.begin(), observations.end(), before);
}

// Sorts out the versions of the observations at `places` among themselves, each version's order its place.
void resolveAt(std::vector<Observation>& observations, const std::vector<std::size_t>& places) {
    std::vector<ObservationVersion> versions;
    versions.reserve(places.size());
    for (const std::size_t place : places) {
        versions.push_back(std::move(observations[place].version));
        versions.back().order = place;
    }
    ResolveVersions(versions);
    for (std::size_t i = 0; i < places.size(); ++i) observations[places[i]].version = std::move(versions[i]);
}

}  // namespace

ObservationBatch ReadObservationBatch(const ObservationRequest& request, const std::atomic<bool>* cancel,
                                      const ReadProgress& progress) {
    ObservationBatch batch;
    std::string problem;
    const std::shared_ptr<const StationTable> stations = ShippedStations(ResourceRoot(), &problem);
    std::ostringstream messages;
    if (!problem.empty()) messages << problem << '\n';

    std::vector<std::string> texts;
    std::vector<std::string> stores;
    for (const std::string& path : request.paths) {
        std::error_code error;
        const bool folder = fs::is_directory(path, error);
        for (std::string& file : ExpandInputPaths({path})) {
            if (folder && request.skip.contains(file)) continue;
            batch.files.push_back(file);
            (isStore(file) ? stores : texts).push_back(std::move(file));
        }
    }
    std::erase_if(texts, [&stores](const std::string& file) { return belongsToStore(file, stores); });
    std::erase_if(batch.files, [&stores](const std::string& file) { return belongsToStore(file, stores); });

    // Each store is opened first, so that the progress counts its parts from the start.
    struct StoreReading {
        ObservationStore store;
        std::int64_t from = 0;
        std::int64_t last = 0;
    };
    std::vector<StoreReading> readings;
    std::size_t total = texts.size();
    for (const std::string& path : stores) {
        try {
            ObservationStore store(path, ObservationStore::Access::ReadOnly);
            const auto mark = request.storeMarks.find(path);
            const std::int64_t from = mark == request.storeMarks.end() ? 0 : mark->second;
            const std::int64_t last = std::max(from, store.LastReportId());
            total += static_cast<std::size_t>((last - from + kStoreStep - 1) / kStoreStep);
            readings.push_back({std::move(store), from, last});
        } catch (const StoreError& error) {
            messages << error.what() << '\n';
        }
    }

    std::size_t done = 0;
    const auto stepDone = [&] {
        ++done;
        if (progress) progress(done, total);
    };
    DateContext context;
    context.now = CurrentUtcTime();
    std::istringstream noInput;
    for (const std::string& file : texts) {
        if (isCancelled(cancel)) {
            batch.cancelled = true;
            return batch;
        }
        ObservationReading reading = ReadObservations({file}, noInput, "", messages, context);
        batch.observations.insert(batch.observations.end(),
                                  std::make_move_iterator(reading.observations.begin()),
                                  std::make_move_iterator(reading.observations.end()));
        stepDone();
    }
    for (StoreReading& reading : readings) {
        std::vector<Observation> stored;
        try {
            for (std::int64_t from = reading.from; from < reading.last; from += kStoreStep) {
                if (isCancelled(cancel)) {
                    batch.cancelled = true;
                    return batch;
                }
                std::vector<Observation> part =
                    reading.store.LoadReports(from, std::min(from + kStoreStep, reading.last));
                stored.insert(stored.end(), std::make_move_iterator(part.begin()),
                              std::make_move_iterator(part.end()));
                stepDone();
            }
        } catch (const StoreError& error) {
            messages << error.what() << '\n';
            continue;
        }
        sortAsStored(stored);
        batch.observations.insert(batch.observations.end(), std::make_move_iterator(stored.begin()),
                                  std::make_move_iterator(stored.end()));
        batch.storeMarks[reading.store.Path()] = reading.last;
    }

    // The versions of files and stores are sorted out together, as one reading of all of them would.
    std::vector<std::size_t> all(batch.observations.size());
    std::iota(all.begin(), all.end(), std::size_t{0});
    resolveAt(batch.observations, all);
    batch.chartModels.reserve(batch.observations.size());
    for (const Observation& o : batch.observations) {
        batch.chartModels.push_back(o.source.nil ? ChartObservation{}
                                                 : ChartObservationOf(o.report, *stations));
    }
    batch.messages = messages.str();
    return batch;
}

std::string ObservationSet::Load(const std::vector<std::string>& paths) {
    ObservationRequest request;
    request.paths = paths;
    return Replace(ReadObservationBatch(request));
}

std::string ObservationSet::Replace(ObservationBatch batch) {
    m_stations = ShippedStations(ResourceRoot());
    m_files = std::move(batch.files);
    m_observations = std::move(batch.observations);
    m_chartModels = std::move(batch.chartModels);
    m_storeMarks = std::move(batch.storeMarks);
    updateTimes();
    return std::move(batch.messages);
}

ObservationSet::Added ObservationSet::Add(ObservationBatch batch) {
    if (m_stations == nullptr) m_stations = ShippedStations(ResourceRoot());
    // A file read again (written once more, or seen twice) brings its reports again: those already here, at
    // the same place with the same text, are passed over, as the store passes them over.
    const std::set<std::string> known(m_files.begin(), m_files.end());
    std::set<std::string> again;
    for (const std::string& file : batch.files) {
        // A store is read on from its mark: nothing of it comes twice.
        if (batch.storeMarks.contains(file)) {
            if (!known.contains(file)) m_files.push_back(file);
        } else if (known.contains(file)) {
            again.insert(file);
        } else {
            m_files.push_back(file);
        }
    }
    using Place = std::tuple<std::string, std::uint64_t, std::uint64_t>;
    std::set<Place> held;
    if (!again.empty()) {
        for (const Observation& o : m_observations) {
            if (again.contains(o.source.origin.file))
                held.emplace(o.source.origin.file, o.source.origin.byteOffset, o.version.textHash);
        }
    }
    Added added;
    added.first = m_observations.size();
    const std::size_t first = added.first;
    std::set<std::pair<std::string, UtcTime>> touched;
    for (std::size_t i = 0; i < batch.observations.size(); ++i) {
        Observation& o = batch.observations[i];
        if (!held.empty() &&
            held.contains(Place(o.source.origin.file, o.source.origin.byteOffset, o.version.textHash)))
            continue;
        if (o.version.observedAt) touched.emplace(o.version.station, *o.version.observedAt);
        m_observations.push_back(std::move(o));
        m_chartModels.push_back(std::move(batch.chartModels[i]));
    }
    for (const auto& [store, mark] : batch.storeMarks) {
        std::int64_t& kept = m_storeMarks[store];
        kept = std::max(kept, mark);
    }
    if (m_observations.size() == first) return added;

    // Only the observations that gained a version can change: each is sorted out again whole.
    std::vector<std::size_t> places;
    for (std::size_t i = 0; i < m_observations.size(); ++i) {
        const ObservationVersion& v = m_observations[i].version;
        if (i >= first || (v.observedAt && touched.contains({v.station, *v.observedAt}))) places.push_back(i);
    }
    resolveAt(m_observations, places);
    updateTimes();
    added.count = m_observations.size() - first;
    for (const std::size_t place : places) {
        if (place < first) added.revised.push_back(place);
    }
    return added;
}

void ObservationSet::updateTimes() {
    std::set<std::optional<UtcTime>> times;
    for (const Observation& o : m_observations) {
        if (o.version.current && !o.source.nil) times.insert(o.version.observedAt);
    }
    m_times.assign(times.begin(), times.end());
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
