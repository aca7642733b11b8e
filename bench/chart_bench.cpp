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
#include <random>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "platform/png_file.h"

namespace {

// Europe, as far as the Canaries and the Urals' foot: a typical synoptic area.
constexpr ChartArea kEurope{-20, 40, 30, 66};

// Stations at random points of the area, each reporting every value, the same on every run.
std::vector<ChartObservation> randomStations(int count) {
    std::mt19937 random(20260331);
    const auto uniform = [&random](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    const auto code = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    std::vector<ChartObservation> stations;
    stations.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        ChartObservation station;
        station.station = std::to_string(10000 + i);
        station.latitude = uniform(kEurope.south, kEurope.north);
        station.longitude = uniform(kEurope.west, kEurope.east);
        station.airTemperatureC = uniform(-20, 35);
        station.dewPointC = *station.airTemperatureC - uniform(0, 10);
        // A smooth pressure field with a little noise, as real isobars come from: a low over the North Sea,
        // a high over the Balkans, a gradient southward.
        const double low =
            std::exp(-(std::pow(station.longitude - 3, 2) + std::pow(station.latitude - 57, 2)) / 40);
        const double high =
            std::exp(-(std::pow(station.longitude - 22, 2) + std::pow(station.latitude - 43, 2)) / 60);
        station.seaLevelPressureHpa =
            1012 - 24 * low + 14 * high - 0.2 * (station.latitude - 48) + uniform(-0.3, 0.3);
        station.pressureChangeHpa = uniform(-5, 5);
        station.visibilityCode = code(56, 89);
        station.windDirectionDegrees = code(1, 36) * 10;
        station.windSpeedKnots = uniform(0, 60);
        station.tendency = code(0, 8);
        station.presentWeather = code(0, 99);
        station.pastWeather1 = code(0, 9);
        station.pastWeather2 = code(0, *station.pastWeather1);
        station.totalCloudOktas = code(0, 9);
        station.lowCloud = code(0, 9);
        station.middleCloud = code(0, 9);
        station.highCloud = code(0, 9);
        station.lowCloudAmount = code(0, 8);
        station.cloudBaseCode = code(0, 9);
        stations.push_back(std::move(station));
    }
    return stations;
}

bool dataPresent(benchmark::State& state) {
    if (!std::filesystem::exists("res/ccov/0.bmp") ||
        !std::filesystem::exists("data/naturalearth/ne_50m_land.shp")) {
        state.SkipWithError("res/ or data/ is missing: run from the project folder");
        return false;
    }
    return true;
}

void chart(benchmark::State& state, ChartFormat format, bool isobars = true) {
    if (!dataPresent(state)) return;
    ChartRequest request;
    if (!isobars) request.analysis.isobarIntervalHpa.reset();
    request.stations = randomStations(static_cast<int>(state.range(0)));
    request.area = kEurope;
    request.coastlines = CoastlineDetail::Medium;
    request.title = "Benchmark";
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
}

// The same charts without the analysis, to see what the isobars cost.
void BM_ChartPngWithoutIsobars(benchmark::State& state) { chart(state, ChartFormat::Png, false); }
BENCHMARK(BM_ChartPngWithoutIsobars)->Arg(235)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ChartPng(benchmark::State& state) { chart(state, ChartFormat::Png); }
BENCHMARK(BM_ChartPng)->Arg(235)->Arg(10000)->Unit(benchmark::kMillisecond);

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
