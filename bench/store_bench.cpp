// The observation store: how fast files go in, how fast a chart's time and a station's month come out of a
// store of a million observations, and how big that store is. The data are made here: synthetic bulletins
// with the structure of real ones, 10 000 stations at 100 times, written as one file per time, as a GTS
// feed delivers them. Files and stores go to a temporary folder that is removed at the end.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "store/observation_store.h"

namespace {

constexpr int kStations = 10000;
constexpr int kTimes = 100;  // three-hourly from 2023-01-01T00:00: 12.5 days
constexpr int kFirstStation = 10000;

// VANTREL_STORE_BENCH_KEEP=DIR keeps the stores in DIR for a look with sqlite3 afterwards.
class BenchFolder {
  public:
    BenchFolder() {
        if (const char* keep = std::getenv("VANTREL_STORE_BENCH_KEEP")) {
            m_path = keep;
            m_keep = true;
            std::filesystem::create_directories(m_path);
            return;
        }
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vantrel-store-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) m_path = pattern;
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;
    ~BenchFolder() {
        if (m_keep) return;
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

  private:
    std::filesystem::path m_path;
    bool m_keep = false;
};

BenchFolder& folder() {
    static BenchFolder made;
    return made;
}

UtcTime timeOf(int index) {
    return UtcTime(std::chrono::sys_days(std::chrono::year{2023} / 1 / 1)) + std::chrono::hours(3 * index);
}

// The bulletin of time `index` for stations [first, first + count): "AAXX DDHH1" and one report per station
// with sections 1 and 3, its values varying with station and time.
std::string bulletinOf(int index, int first, int count) {
    const UtcParts at = SplitUtcTime(timeOf(index));
    char line[200];
    std::string text;
    std::snprintf(line, sizeof line, "\x01\r\r\n%03d\r\r\nSMXX01 TEST %02d%02d00\r\r\nAAXX %02d%02d1\r\r\n",
                  index % 1000, at.day, at.hour, at.day, at.hour);
    text += line;
    for (int s = first; s < first + count; ++s) {
        const int v = s * 7 + index * 13;
        std::snprintf(
            line, sizeof line,
            "%05d 41%d%02d %d%02d%02d 1%d%03d 2%d%03d 3%04d 4%04d 5%d%03d 60001 7%02d%d%d 8%d5%d%d 333 "
            "1%d%03d 2%d%03d 91%03d=\r\r\n",
            s, v % 10, 30 + v % 70, v % 9, (v / 3) % 37, v % 30, v % 2, v % 350, 1, v % 200, 9800 + v % 200,
            (9950 + v % 100) % 10000, v % 9, v % 40, v % 100, v % 10, (v / 7) % 10, v % 9, v % 10,
            (v / 11) % 10, v % 2, (v + 50) % 350, 1, v % 300, v % 40);
        text += line;
    }
    text += "\r\r\n\x03";
    return text;
}

std::string fileNameOf(int index, int serial) {
    const UtcParts at = SplitUtcTime(timeOf(index));
    char name[96];
    std::snprintf(name, sizeof name, "A_SMXX01TEST%02d%02d00_C_TEST_%04d%02d%02d%02d0500_%08d.txt", at.day,
                  at.hour, at.year, at.month, at.day, at.hour, serial);
    return name;
}

DateContext datesOfBench() {
    DateContext dates;
    dates.now = CurrentUtcTime();
    return dates;
}

// Ingests the files as `vantrel-cli ingest` does; the reports it added.
std::uint64_t ingestAll(ObservationStore& store, const std::vector<std::string>& files) {
    std::uint64_t added = 0;
    IngestOptions options;
    options.stored = [&](const std::string&, const IngestCount& count) { added += count.added; };
    std::ostringstream err;
    store.IngestFiles(files, options, err);
    return added;
}

// The store of 10 000 stations x 100 times, made once, with what its making measured.
struct BigStore {
    std::string path;
    double ingestSeconds = 0;
    double ingestCpuSeconds = 0;  // the process's: what a machine of its own would take
    std::uint64_t reports = 0;
};

const BigStore& bigStore() {
    static const BigStore store = [] {
        BigStore made;
        made.path = folder() / "big.sqlite";
        std::vector<std::string> files;
        for (int t = 0; t < kTimes; ++t) {
            files.push_back(folder() / fileNameOf(t, t));
            std::ofstream(files.back(), std::ios::binary) << bulletinOf(t, kFirstStation, kStations);
        }
        ObservationStore writing(made.path, ObservationStore::Access::ReadWrite);
        std::ostringstream err;
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        made.reports += ingestAll(writing, files);
        made.ingestSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        made.ingestCpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        for (const std::string& file : files) std::filesystem::remove(file);
        return made;
    }();
    return store;
}

// Ingest alone into a new store each round, as `vantrel-cli ingest` does: 20 files of 5 000 reports, or
// 2 000 files of 25 reports as GTS bulletins come. With one_at_a_time, each file is ingested by a call of its
// own, with a transaction of its own and no reading ahead, as a program that stores one file at a time
// would: the cost of a commit per small file shows there.
void BM_Ingest(benchmark::State& state) {
    const auto kFiles = static_cast<int>(state.range(0));
    const auto kPerFile = static_cast<int>(state.range(1));
    const bool oneAtATime = state.range(2) != 0;
    std::vector<std::string> files;
    for (int f = 0; f < kFiles; ++f) {
        files.push_back(folder() / ("ingest-" + fileNameOf(f, 1000 + f)));
        std::ofstream(files.back(), std::ios::binary) << bulletinOf(f, kFirstStation, kPerFile);
    }
    const std::string path = folder() / "ingest.sqlite";
    std::uint64_t reports = 0;
    // The process's processor time, both threads': on a busy machine the fairer measure.
    const std::clock_t cpuStart = std::clock();
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
        state.ResumeTiming();
        ObservationStore store(path, ObservationStore::Access::ReadWrite);
        if (oneAtATime) {
            std::ostringstream err;
            for (const std::string& file : files)
                reports += store.IngestFile(file, datesOfBench(), "", err).added;
        } else {
            reports += ingestAll(store, files);
        }
    }
    const double cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    state.counters["reports/s"] =
        benchmark::Counter(static_cast<double>(reports), benchmark::Counter::kIsRate);
    state.counters["reports/cpu-s"] = static_cast<double>(reports) / cpuSeconds;
    for (const std::string& file : files) std::filesystem::remove(file);
}
BENCHMARK(BM_Ingest)
    ->ArgNames({"files", "reports", "one_at_a_time"})
    ->Args({20, 5000, 0})
    ->Args({2000, 25, 0})
    ->Args({2000, 25, 1})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// What making the big store measured, and its size per million observations.
void BM_BigStoreMade(benchmark::State& state) {
    const BigStore& store = bigStore();
    for (auto _ : state) benchmark::DoNotOptimize(store.reports);
    const auto bytes = static_cast<double>(std::filesystem::file_size(store.path));
    state.counters["observations"] = static_cast<double>(store.reports);
    state.counters["ingest reports/s"] = static_cast<double>(store.reports) / store.ingestSeconds;
    state.counters["ingest reports/cpu-s"] = static_cast<double>(store.reports) / store.ingestCpuSeconds;
    state.counters["MB per million"] = bytes / 1e6 / (static_cast<double>(store.reports) / 1e6);
}
BENCHMARK(BM_BigStoreMade)->Iterations(1);

// A chart's data: every station at one time, read back and read in full.
void BM_LoadOneTime(benchmark::State& state) {
    const ObservationStore store(bigStore().path, ObservationStore::Access::ReadOnly);
    ObservationQuery query;
    query.time = timeOf(kTimes / 2);
    std::size_t rows = 0;
    for (auto _ : state) rows = store.Load(query).size();
    state.counters["observations"] = static_cast<double>(rows);
}
BENCHMARK(BM_LoadOneTime)->Unit(benchmark::kMillisecond);

// The times a chart chooses from, with their station counts, over the whole store.
void BM_ObservationTimes(benchmark::State& state) {
    const ObservationStore store(bigStore().path, ObservationStore::Access::ReadOnly);
    std::size_t times = 0;
    for (auto _ : state) times = store.ObservationTimes({}).size();
    state.counters["times"] = static_cast<double>(times);
}
BENCHMARK(BM_ObservationTimes)->Unit(benchmark::kMillisecond);

// The same over the last two days, as a chart of the latest main hour asks.
void BM_ObservationTimesLastTwoDays(benchmark::State& state) {
    const ObservationStore store(bigStore().path, ObservationStore::Access::ReadOnly);
    ObservationQuery query;
    query.from = timeOf(kTimes - 1) - std::chrono::days(2);
    std::size_t times = 0;
    for (auto _ : state) times = store.ObservationTimes(query).size();
    state.counters["times"] = static_cast<double>(times);
}
BENCHMARK(BM_ObservationTimesLastTwoDays)->Unit(benchmark::kMillisecond);

// One station's month.
void BM_LoadStationMonth(benchmark::State& state) {
    const ObservationStore store(bigStore().path, ObservationStore::Access::ReadOnly);
    ObservationQuery query;
    query.stations = {std::to_string(kFirstStation + 4321)};
    query.from = timeOf(0);
    query.to = timeOf(0) + std::chrono::days(31);
    std::size_t rows = 0;
    for (auto _ : state) rows = store.Load(query).size();
    state.counters["observations"] = static_cast<double>(rows);
}
BENCHMARK(BM_LoadStationMonth)->Unit(benchmark::kMillisecond);

// The workbench's look at an open store, every 2 seconds on the window's thread.
void BM_LastReportId(benchmark::State& state) {
    const ObservationStore store(bigStore().path, ObservationStore::Access::ReadOnly);
    std::int64_t last = 0;
    for (auto _ : state) last = store.LastReportId();
    state.counters["id"] = static_cast<double>(last);
}
BENCHMARK(BM_LastReportId)->Unit(benchmark::kMicrosecond);

// What the workbench reads when a time's bulletin came: the last 10 000 reports, after the id it kept.
void BM_LoadReportsAfter(benchmark::State& state) {
    const ObservationStore store(bigStore().path, ObservationStore::Access::ReadOnly);
    const std::int64_t last = store.LastReportId();
    std::size_t rows = 0;
    for (auto _ : state) rows = store.LoadReports(last - 10000, last).size();
    state.counters["observations"] = static_cast<double>(rows);
}
BENCHMARK(BM_LoadReportsAfter)->Unit(benchmark::kMillisecond);

}  // namespace
