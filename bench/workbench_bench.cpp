// The workbench's open-to-chart path: read a bulletin into observations, gather the chart's stations, draw
// the chart and decode its picture, and the same through the real window. Reads res/, data/ and tests/data/
// under the working directory (run from the project folder).
#include <benchmark/benchmark.h>

#include <QImage>

#include "app/map_widget.h"
#include "app/observation_set.h"
#include "app/workbench_window.h"
#include "observation/station_table.h"
#include "platform/application.h"

namespace {

// The chart as the window draws it at its usual size.
constexpr int kMapWidth = 1000;
constexpr int kMapHeight = 760;

void openAndChart(benchmark::State& state, const char* path) {
    for (auto _ : state) {
        ObservationSet set;
        set.Load({path});
        ChartStations chart = set.StationsAt(
            set.Times().empty() ? std::nullopt
                                : set.Times()[static_cast<std::size_t>(set.DefaultTimeIndex())]);
        chart.request.width = kMapWidth;
        chart.request.height = kMapHeight;
        const ChartResult result = RenderChart(chart.request, ChartFormat::Png);
        const QImage picture = QImage::fromData(reinterpret_cast<const uchar*>(result.bytes.data()),
                                                static_cast<int>(result.bytes.size()), "PNG");
        benchmark::DoNotOptimize(picture.width());
    }
}

void BM_OpenCubanBulletinAndChart(benchmark::State& state) { openAndChart(state, "tests/data/WX.00"); }
BENCHMARK(BM_OpenCubanBulletinAndChart)->Unit(benchmark::kMillisecond);

void BM_OpenRomanianBulletinsAndChart(benchmark::State& state) {
    openAndChart(state, "tests/data/romania_2023");
}
BENCHMARK(BM_OpenRomanianBulletinsAndChart)->Unit(benchmark::kMillisecond);

// The whole window: list, time bar and chart, until the chart is on the screen.
void BM_WorkbenchWindowOpensBulletin(benchmark::State& state) {
    WorkbenchWindow window;
    window.resize(1500, 920);
    window.show();
    for (auto _ : state) {
        window.Open({QStringLiteral("tests/data/WX.00")});
        window.WaitUntilRead();
        window.Map()->RenderPending();
        benchmark::DoNotOptimize(window.Map()->Picture().width());
    }
}
BENCHMARK(BM_WorkbenchWindowOpensBulletin)->Unit(benchmark::kMillisecond);

// What the first open of a session pays once more: the shipped station table.
void BM_ShippedStationTable(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(StationTable::Load(kShippedStationTable).Size());
}
BENCHMARK(BM_ShippedStationTable)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
