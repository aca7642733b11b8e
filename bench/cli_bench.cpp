// The `parse` command end to end, in one process: bulletins read in blocks through the bulletin reader,
// every report read in full and diagnosed, and written as JSON lines (or CSV) to an output that discards
// them. Run from the project folder, where tests/data/ holds the bulletins.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "bench/bench_bulletins.h"
#include "cli/cli_commands.h"

namespace {

// Takes every byte and keeps none, as /dev/null would.
class DiscardingBuffer : public std::streambuf {
  protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

constexpr int kRounds = 200;

// Built once: the benchmark function runs several times while it settles the iteration count.
const std::string& bulletinStream() {
    static const std::string stream = [] {
        const std::optional<BenchBulletins> b = readBenchBulletins();
        return b ? repeated(b->cuban + b->romanian, kRounds) : std::string();
    }();
    return stream;
}

void parseEndToEnd(benchmark::State& state, const std::vector<std::string>& args) {
    const std::string& input = bulletinStream();
    if (input.empty()) {
        state.SkipWithError("tests/data/ is missing: run from the project folder");
        return;
    }
    DiscardingBuffer discard;
    std::ostream out(&discard);
    std::ostringstream err;
    for (auto _ : state) {
        std::istringstream in(input);
        benchmark::DoNotOptimize(RunParseCli(args, in, out, err));
    }
    state.SetItemsProcessed(state.iterations() * kRounds * BenchBulletins::kReports);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}

void BM_ParseJsonEndToEnd(benchmark::State& state) { parseEndToEnd(state, {}); }
BENCHMARK(BM_ParseJsonEndToEnd)->Unit(benchmark::kMillisecond);

void BM_ParseCsvEndToEnd(benchmark::State& state) { parseEndToEnd(state, {"--csv"}); }
BENCHMARK(BM_ParseCsvEndToEnd)->Unit(benchmark::kMillisecond);

}  // namespace
