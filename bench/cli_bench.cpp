// The `parse` command end to end, in one process: bulletins read in blocks through the bulletin reader,
// every report read in full and diagnosed, and written as JSON lines (or CSV) to an output that discards
// them. Run from the project folder, where tests/data/ holds the bulletins.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "cli/cli_commands.h"

namespace {

// Takes every byte and keeps none, as /dev/null would.
class DiscardingBuffer : public std::streambuf {
  protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

std::string readFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The Cuban and Romanian bulletins, repeated: 91 reports a round, two of them NIL.
std::string bulletins(int rounds) {
    const std::string cuban = readFile("tests/data/WX.00");
    const std::string romanian = readFile("tests/data/A_SMRO01YRBK171200_C_EDZW_20230117120502_51362175.txt");
    std::string text;
    for (int i = 0; i < rounds; ++i) text += cuban + romanian;
    return text;
}

void parseEndToEnd(benchmark::State& state, const std::vector<std::string>& args) {
    constexpr int kRounds = 200;
    const std::string input = bulletins(kRounds);
    DiscardingBuffer discard;
    std::ostream out(&discard);
    std::ostringstream err;
    for (auto _ : state) {
        std::istringstream in(input);
        benchmark::DoNotOptimize(RunParseCli(args, in, out, err));
    }
    state.SetItemsProcessed(state.iterations() * kRounds * 91);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}

void BM_ParseJsonEndToEnd(benchmark::State& state) { parseEndToEnd(state, {}); }
BENCHMARK(BM_ParseJsonEndToEnd)->Unit(benchmark::kMillisecond);

void BM_ParseCsvEndToEnd(benchmark::State& state) { parseEndToEnd(state, {"--csv"}); }
BENCHMARK(BM_ParseCsvEndToEnd)->Unit(benchmark::kMillisecond);

}  // namespace
