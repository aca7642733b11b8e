#include <benchmark/benchmark.h>

#include <string>

#include "decode/synop_decoder.h"

namespace {

constexpr char kDefaultReport[] = "AAXX 22091 12105 40520 41505 10255 20217 30113 40155 57010 79919 84999=";

void BM_DecodeDefaultReport(benchmark::State& state) {
    for (auto _ : state) {
        TSynopRecord record{};
        DecodeSynop(kDefaultReport, record);
        benchmark::DoNotOptimize(record);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeDefaultReport);

// The longest text the decoder reads: the default report followed by section 1 groups up to 1023 characters.
void BM_DecodeLongestText(benchmark::State& state) {
    std::string text = kDefaultReport;
    while (text.size() < 1023) text += " 10111";
    text.resize(1023);
    for (auto _ : state) {
        TSynopRecord record{};
        DecodeSynop(text.c_str(), record);
        benchmark::DoNotOptimize(record);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeLongestText);

}  // namespace
