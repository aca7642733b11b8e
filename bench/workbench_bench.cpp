// The workbench's open-to-chart path: read a bulletin into observations, gather the chart's stations, draw
// the chart and decode its picture, and the same through the real window. Reads res/, data/ and tests/data/
// under the working directory (run from the project folder).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <numeric>

#include "app/map_widget.h"
#include "app/observation_set.h"
#include "app/workbench_window.h"
#include "bench/chart_bench_support.h"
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

// The map of the window with `count` random stations of Europe, laid out and on the screen.
void showStations(MapWidget& map, int count) {
    ChartRequest request;
    request.stations = randomStations(count);
    request.title = "Benchmark";
    std::vector<std::size_t> observationOf(request.stations.size());
    std::iota(observationOf.begin(), observationOf.end(), std::size_t{0});
    map.resize(kMapWidth, kMapHeight);
    map.show();
    map.SetStations(std::move(request), std::move(observationOf));
    map.SetArea(kEurope);
    map.Render();
}

// The frame the widget shows now, painted as the screen would (the offscreen platform shows nothing).
void paintFrame(MapWidget& map, QImage& frame) {
    map.render(&frame);
    benchmark::DoNotOptimize(frame.bits());
}

void sendMouse(MapWidget& map, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(at), map.mapToGlobal(QPointF(at)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(&map, &event);
}

// One frame of a drag with the button held: the map and the models painted again at the mouse's offset.
void BM_MapPanFrame(benchmark::State& state) {
    MapWidget map;
    showStations(map, static_cast<int>(state.range(0)));
    const QPoint middle(kMapWidth / 2, kMapHeight / 2);
    sendMouse(map, QEvent::MouseButtonPress, middle, Qt::LeftButton);
    QImage frame(kMapWidth, kMapHeight, QImage::Format_RGB32);
    int step = 0;
    for (auto _ : state) {
        ++step;
        sendMouse(map, QEvent::MouseMove, middle + QPoint(10 + step % 90, step % 40), Qt::LeftButton);
        paintFrame(map, frame);
    }
    sendMouse(map, QEvent::MouseButtonRelease, middle, Qt::NoButton);
    state.counters["drawn"] = map.Result().drawn;
}
BENCHMARK(BM_MapPanFrame)->Arg(1000)->Unit(benchmark::kMillisecond);

// One frame of a wheel step: the picture scaled about the mouse at once, the layout left for the pause.
void BM_MapZoomFrame(benchmark::State& state) {
    MapWidget map;
    showStations(map, static_cast<int>(state.range(0)));
    const QPointF mouse(kMapWidth / 3.0, kMapHeight / 3.0);
    QImage frame(kMapWidth, kMapHeight, QImage::Format_RGB32);
    bool in = true;
    for (auto _ : state) {
        map.Zoom(in ? 0.8 : 1 / 0.8, mouse);
        in = !in;
        paintFrame(map, frame);
    }
}
BENCHMARK(BM_MapZoomFrame)->Arg(1000)->Unit(benchmark::kMillisecond);

// What the pause ends in: the chart of the new view laid out and painted, symbols and map data kept.
void BM_MapLayOutAfterPause(benchmark::State& state) {
    MapWidget map;
    showStations(map, static_cast<int>(state.range(0)));
    QImage frame(kMapWidth, kMapHeight, QImage::Format_RGB32);
    bool in = true;
    for (auto _ : state) {
        map.Zoom(in ? 0.8 : 1 / 0.8);
        in = !in;
        map.Render();
        paintFrame(map, frame);
    }
}
BENCHMARK(BM_MapLayOutAfterPause)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The memory the process holds with 10 000 stations in view after a pan and a zoom: the request, the layout
// and the pictures of the map.
void BM_MapHoldsStations(benchmark::State& state) {
    MapWidget map;
    for (auto _ : state) {
        showStations(map, static_cast<int>(state.range(0)));
        map.Zoom(0.8);
        map.Render();
        map.CentreOn(GeoPoint{12, 50});
        map.Render();
    }
    state.counters["drawn"] = map.Result().drawn;
    state.counters["resident_MiB"] = residentMiB("VmRSS");
    state.counters["peak_MiB"] = residentMiB("VmHWM");
}
BENCHMARK(BM_MapHoldsStations)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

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
