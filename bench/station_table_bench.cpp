// Loading the shipped station table (data/stations.tsv, run from the project folder), as every chart does
// before it places a station, and looking up the stations of a large chart.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "observation/station_table.h"

namespace {

void BM_LoadShippedStationTable(benchmark::State& state) {
    if (!std::filesystem::exists(kShippedStationTable)) {
        state.SkipWithError("data/stations.tsv is missing: run from the project folder");
        return;
    }
    for (auto _ : state) {
        const StationTable table = StationTable::Load(kShippedStationTable);
        benchmark::DoNotOptimize(table.Size());
    }
}
BENCHMARK(BM_LoadShippedStationTable)->Unit(benchmark::kMillisecond);

// 10 000 lookups, one per report of a large chart, spread over the index range.
void BM_FindTenThousandStations(benchmark::State& state) {
    if (!std::filesystem::exists(kShippedStationTable)) {
        state.SkipWithError("data/stations.tsv is missing: run from the project folder");
        return;
    }
    const StationTable table = StationTable::Load(kShippedStationTable);
    for (auto _ : state) {
        int found = 0;
        for (std::int32_t i = 0; i < 10000; ++i) found += table.Find(i * 10) != nullptr;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_FindTenThousandStations)->Unit(benchmark::kMicrosecond);

}  // namespace
