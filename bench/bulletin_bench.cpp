// Bulletin reading as the command-line tool does it: a large stream fed in 64 KiB blocks, every report taken.
// The stream repeats the bulletins of tests/data/ (run from the project folder), once as stored and once in
// GTS framing (SOH, CR CR LF, ETX), so that every path of the reader is on the way.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <string_view>

#include "bench/bench_bulletins.h"
#include "decode/bulletin_reader.h"

namespace {

constexpr std::size_t kStreamBytes = 32 * 1024 * 1024;
constexpr std::size_t kBlockBytes = 64 * 1024;

std::string inGtsFraming(const std::string& text) {
    std::string framed = "\x01\r\r\n001\r\r\n";
    for (char c : text) {
        if (c == '\n') {
            framed += "\r\r\n";
        } else {
            framed += c;
        }
    }
    return framed + "\r\r\n\x03";
}

// Built once: the benchmark function runs several times while it settles the iteration count.
const std::string& bulletinStream() {
    static const std::string stream = [] {
        const std::optional<BenchBulletins> b = readBenchBulletins();
        if (!b) return std::string();
        const std::string round = b->cuban + b->romanian + inGtsFraming(b->cuban) + inGtsFraming(b->romanian);
        return repeated(round, (kStreamBytes + round.size() - 1) / round.size());
    }();
    return stream;
}

void BM_ReadBulletinStream(benchmark::State& state) {
    const std::string& stream = bulletinStream();
    if (stream.empty()) {
        state.SkipWithError("tests/data/ is missing: run from the project folder");
        return;
    }
    std::size_t reports = 0;
    BulletinReport report;
    for (auto _ : state) {
        BulletinReader reader("bench.txt");
        for (std::size_t at = 0; at < stream.size(); at += kBlockBytes) {
            reader.Feed(std::string_view(stream).substr(at, kBlockBytes));
            while (reader.Next(report)) ++reports;
        }
        reader.Finish();
        while (reader.Next(report)) ++reports;
        benchmark::DoNotOptimize(report);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
    state.counters["reports"] = benchmark::Counter(static_cast<double>(reports), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadBulletinStream)->Unit(benchmark::kMillisecond);

}  // namespace
