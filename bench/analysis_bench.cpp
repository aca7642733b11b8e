// The chart's objective analysis alone: the mean spacing, the two Barnes passes and the contours, for
// stations scattered over a chart-sized plane in pixels (as the chart's map units are, up to a scale).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "chart/barnes_analysis.h"
#include "chart/contours.h"

namespace {

// The frame of a default 1200 x 900 chart.
constexpr double kWidth = 1108;
constexpr double kHeight = 820;

// A low, a high and a gradient, with a little noise, the same on every run.
std::vector<AnalysisPoint> stations(int count) {
    std::mt19937 random(20261217);
    std::uniform_real_distribution<double> x(0, kWidth);
    std::uniform_real_distribution<double> y(0, kHeight);
    std::normal_distribution<double> noise(0, 0.3);
    std::vector<AnalysisPoint> points;
    for (int i = 0; i < count; ++i) {
        const double px = x(random);
        const double py = y(random);
        const double low = std::exp(-(std::pow(px - 300, 2) + std::pow(py - 300, 2)) / (250.0 * 250));
        const double high = std::exp(-(std::pow(px - 800, 2) + std::pow(py - 600, 2)) / (300.0 * 300));
        points.push_back({px, py, 1012 - 20 * low + 15 * high + 0.01 * px + noise(random)});
    }
    return points;
}

// The grid the chart lays over its frame for this spacing.
GridGeometry chartGrid(double spacing) {
    const double step = std::clamp(spacing / 2, 4.0, 8.0);
    return {-step, -step, step, static_cast<int>(std::ceil(kWidth / step)) + 3,
            static_cast<int>(std::ceil(kHeight / step)) + 3};
}

void BM_BarnesAnalysis(benchmark::State& state) {
    const std::vector<AnalysisPoint> points = stations(static_cast<int>(state.range(0)));
    const double spacing = MeanStationSpacing(points).value_or(1);
    const GridGeometry grid = chartGrid(spacing);
    for (auto _ : state) {
        const std::optional<ScalarGrid> analysed = BarnesAnalysis(points, grid);
        benchmark::DoNotOptimize(analysed->values.data());
    }
    state.counters["nodes"] = grid.columns * grid.rows;
    state.counters["spacing"] = spacing;
}
BENCHMARK(BM_BarnesAnalysis)->Arg(235)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_IsobarsAndCentres(benchmark::State& state) {
    const std::vector<AnalysisPoint> points = stations(static_cast<int>(state.range(0)));
    const double spacing = MeanStationSpacing(points).value_or(1);
    const GridGeometry grid = chartGrid(spacing);
    const ScalarGrid analysed = *BarnesAnalysis(points, grid);
    std::size_t lines = 0;
    for (auto _ : state) {
        const std::vector<ContourLine> isobars = TraceContours(analysed, 4);
        const std::vector<Extremum> centres =
            FindExtrema(analysed, static_cast<int>(std::lround(3 * spacing / grid.step)), 0.4);
        lines = isobars.size();
        benchmark::DoNotOptimize(centres.data());
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_IsobarsAndCentres)->Arg(235)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
