// Whole surface charts, end to end: read the coastlines, project, lay out and declutter the station models,
// draw and encode. Symbols and map data are read from res/ and data/ under the working directory (run from
// the project folder).
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/chart_bench_support.h"
#include "chart/chart.h"
#include "platform/png_file.h"

namespace {

bool dataPresent(benchmark::State& state) {
    if (!std::filesystem::exists("res/ccov/0.bmp") ||
        !std::filesystem::exists("data/naturalearth/ne_50m_land.shp")) {
        state.SkipWithError("res/ or data/ is missing: run from the project folder");
        return false;
    }
    return true;
}

void chart(benchmark::State& state, ChartFormat format, bool isobars = true, bool memory = false) {
    if (!dataPresent(state)) return;
    ChartRequest request;
    if (!isobars) request.analysis.isobarIntervalHpa.reset();
    request.stations = randomStations(static_cast<int>(state.range(0)));
    request.area = kEurope;
    request.coastlines = CoastlineDetail::Medium;
    request.title = "Benchmark";
    // What the process holds before charting: the stations and the libraries.
    const double before = residentMiB("VmRSS");
    int drawn = 0;
    for (auto _ : state) {
        const ChartResult result = RenderChart(request, format);
        if (!result.errors.empty() || result.bytes.empty()) {
            state.SkipWithError(result.errors.empty() ? "no chart" : result.errors.front().c_str());
            return;
        }
        drawn = result.drawn;
        benchmark::DoNotOptimize(result.bytes.data());
    }
    state.counters["drawn"] = drawn;
    if (memory) {
        state.counters["before_MiB"] = before;
        state.counters["peak_MiB"] = residentMiB("VmHWM");
    }
}

// The same charts without the analysis, to see what the isobars cost.
void BM_ChartPngWithoutIsobars(benchmark::State& state) { chart(state, ChartFormat::Png, false); }
BENCHMARK(BM_ChartPngWithoutIsobars)->Arg(235)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ChartPng(benchmark::State& state) { chart(state, ChartFormat::Png); }
BENCHMARK(BM_ChartPng)->Arg(235)->Arg(10000)->Unit(benchmark::kMillisecond);

// A million reports: far more than a chart can show, so nearly all are thinned away before any model is
// laid out. The peak memory counts the request's million observations too (about 85 MiB).
void BM_ChartPngMillionReports(benchmark::State& state) { chart(state, ChartFormat::Png, true, true); }
BENCHMARK(BM_ChartPngMillionReports)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);
void BM_ChartPngMillionReportsWithoutIsobars(benchmark::State& state) {
    chart(state, ChartFormat::Png, false, true);
}
BENCHMARK(BM_ChartPngMillionReportsWithoutIsobars)
    ->Arg(1'000'000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_ChartSvg(benchmark::State& state) { chart(state, ChartFormat::Svg); }
BENCHMARK(BM_ChartSvg)->Arg(235)->Unit(benchmark::kMillisecond);

void BM_ChartPdf(benchmark::State& state) { chart(state, ChartFormat::Pdf); }
BENCHMARK(BM_ChartPdf)->Arg(235)->Unit(benchmark::kMillisecond);

// The PNG encoding of a whole chart alone, on the picture of the 235-station chart with isobars: Qt's
// encoder at zlib level 1, as the charts were written before, against libpng unfiltered at level 1, which
// writes them now. The counter is the file's size.
const QImage& chartPicture() {
    static const QImage picture = [] {
        ChartRequest request;
        request.stations = randomStations(235);
        request.area = kEurope;
        request.coastlines = CoastlineDetail::Medium;
        request.title = "Benchmark";
        const ChartResult result = RenderChart(request, ChartFormat::Png);
        return QImage::fromData(QByteArray::fromStdString(result.bytes), "PNG")
            .convertToFormat(QImage::Format_RGB32);
    }();
    return picture;
}

void BM_ChartPngEncodeQt(benchmark::State& state) {
    if (!dataPresent(state)) return;
    const QImage& picture = chartPicture();
    qsizetype size = 0;
    for (auto _ : state) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        writer.setCompression(
            20);  // Qt's scale of 0 to 100, which it maps to zlib's levels as value * 9 / 91
        writer.write(picture);
        size = png.size();
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_ChartPngEncodeQt)->Unit(benchmark::kMillisecond);

void BM_ChartPngEncodeLibpng(benchmark::State& state) {
    if (!dataPresent(state)) return;
    const QImage& picture = chartPicture();
    std::string png;
    for (auto _ : state) {
        if (EncodeFastPng(picture, png)) {
            state.SkipWithError("libpng failed");
            return;
        }
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["bytes"] = static_cast<double>(png.size());
}
BENCHMARK(BM_ChartPngEncodeLibpng)->Unit(benchmark::kMillisecond);

}  // namespace
