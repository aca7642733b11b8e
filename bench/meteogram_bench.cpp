// A meteogram of one station-month: 240 three-hourly reports read from a file, decoded, their versions
// resolved and drawn, end to end through the command; and the drawing alone. Symbols and the station table
// are read from res/ and data/ under the working directory (run from the project folder).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "chart/meteogram.h"
#include "cli/cli_commands.h"
#include "decode/report_decoder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDays = 30;
constexpr int kReportsPerDay = 8;

// "0123" or "1045": a temperature group's sign and tenths.
std::string temperatureFigures(double celsius) {
    char text[24];
    std::snprintf(text, sizeof text, "%d%03ld", celsius < 0 ? 1 : 0, std::lround(std::fabs(celsius) * 10));
    return text;
}

// Three-hourly reports of one station over a month, one per line, the same on every run: a daily cycle of
// temperature, a wandering pressure, precipitation at the main hours, weather and extremes in section 3.
std::string monthOfReports() {
    std::mt19937 random(20230117);
    const auto uniform = [&random](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    const auto code = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    std::ostringstream text;
    double pressure = 1012;
    for (int i = 0; i < kDays * kReportsPerDay; ++i) {
        const int day = 1 + i / kReportsPerDay;
        const int hour = (i % kReportsPerDay) * 3;
        const double t = 2 + 6 * std::sin((hour - 9) / 24.0 * 2 * M_PI) + uniform(-1, 1);
        const double change = uniform(-1.5, 1.5);
        pressure += change;
        const bool mainHour = hour % 6 == 0;
        char report[256];
        std::snprintf(
            report, sizeof report, "AAXX %02d%02d1 15420 %d1597 %d%02d%02d 1%s 2%s 3%04ld 4%04ld 5%d%03ld",
            day, hour, mainHour ? 1 : 4, code(0, 8), code(1, 36), code(0, 25), temperatureFigures(t).c_str(),
            temperatureFigures(t - uniform(0.5, 5)).c_str(), std::lround((pressure - 10) * 10) % 10000,
            std::lround(pressure * 10) % 10000, change > 0 ? 2 : 7, std::lround(std::fabs(change) * 10));
        text << report;
        if (mainHour) text << " 6" << (code(0, 3) == 0 ? "005" : "000") << (hour % 12 == 6 ? 2 : 1);
        text << " 7" << (code(0, 1) == 0 ? "02" : "61") << code(0, 9) << code(0, 9);
        if (hour == 18) text << " 333 1" << temperatureFigures(t + 3);
        if (hour == 6) text << " 333 2" << temperatureFigures(t - 3);
        text << "=\n";
    }
    return text.str();
}

bool dataPresent(benchmark::State& state) {
    if (!fs::exists("res/ccov/0.bmp") || !fs::exists("data/stations.tsv")) {
        state.SkipWithError("res/ or data/ is missing: run from the project folder");
        return false;
    }
    return true;
}

void BM_MeteogramOfAStationMonthFromFile(benchmark::State& state) {
    if (!dataPresent(state)) return;
    const fs::path folder = fs::temp_directory_path() / "vantrel_meteogram_bench";
    fs::create_directories(folder);
    const std::string input = (folder / "month.txt").string();
    const std::string output = (folder / "month.png").string();
    std::ofstream(input) << monthOfReports();
    const std::vector<std::string> args = {"--station", "15420", "--date", "2023-01", "-o", output, input};
    for (auto _ : state) {
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        if (RunMeteogramCli(args, in, out, err) != 0) {
            state.SkipWithError(err.str().c_str());
            break;
        }
    }
    state.counters["reports"] = kDays * kReportsPerDay;
    fs::remove_all(folder);
}
BENCHMARK(BM_MeteogramOfAStationMonthFromFile)->Unit(benchmark::kMillisecond);

void BM_RenderMeteogramOfAStationMonth(benchmark::State& state) {
    if (!dataPresent(state)) return;
    MeteogramRequest request;
    request.station = "15420";
    std::istringstream lines(monthOfReports());
    SynopReport report;
    int i = 0;
    for (std::string line; std::getline(lines, line); ++i) {
        DecodeReport(line, report);
        request.points.push_back(MeteogramPointOf(
            report, *MakeUtcTime(2023, 1, 1 + i / kReportsPerDay, (i % kReportsPerDay) * 3, 0)));
    }
    const ChartFormat format = static_cast<ChartFormat>(state.range(0));
    int drawn = 0;
    for (auto _ : state) {
        const MeteogramResult result = RenderMeteogram(request, format);
        if (result.bytes.empty()) {
            state.SkipWithError("no meteogram");
            break;
        }
        drawn = result.times;
        benchmark::DoNotOptimize(result.bytes.data());
    }
    state.counters["times"] = drawn;
}
BENCHMARK(BM_RenderMeteogramOfAStationMonth)
    ->Arg(static_cast<int>(ChartFormat::Png))
    ->Arg(static_cast<int>(ChartFormat::Svg))
    ->Arg(static_cast<int>(ChartFormat::Pdf))
    ->Unit(benchmark::kMillisecond);

}  // namespace
