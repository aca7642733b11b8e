// BUFR through ecCodes: writing reports one message each and a bulletin as one message, and reading messages
// back into report text, one subset per message and many in one compressed message. Run from the project
// folder, where tests/data/ holds the reports.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bufr/bufr_input.h"
#include "bufr/bufr_writer.h"
#include "bufr/report_subset.h"
#include "decode/report_decoder.h"

namespace {

std::vector<SynopReport> realReports() {
    std::ifstream in("tests/data/real_synops.txt");
    std::vector<SynopReport> reports;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("AAXX", 0) == 0) reports.push_back(DecodeReport(line));
    }
    return reports;
}

const std::vector<BufrSubset>& realSubsets() {
    static const std::vector<BufrSubset> subsets = [] {
        std::vector<BufrSubset> all;
        std::vector<std::string> notes;
        for (const SynopReport& r : realReports()) all.push_back(SubsetOfReport(r, {}, notes));
        return all;
    }();
    return subsets;
}

// Every real report as a message of its own, one after another.
const std::string& messagesOneEach() {
    static const std::string stream = [] {
        std::string all;
        std::string error;
        for (const BufrSubset& s : realSubsets()) all += EncodeSynopBufr({&s, 1}, {}, error);
        return all;
    }();
    return stream;
}

// Every real report 4 times over in one compressed message.
const std::string& oneCompressedMessage() {
    static const std::string message = [] {
        std::vector<BufrSubset> subsets;
        for (int i = 0; i < 4; ++i) subsets.insert(subsets.end(), realSubsets().begin(), realSubsets().end());
        std::string error;
        return EncodeSynopBufr(subsets, {}, error);
    }();
    return message;
}

void BM_WriteOneMessagePerReport(benchmark::State& state) {
    const std::vector<SynopReport> reports = realReports();
    if (reports.empty()) {
        state.SkipWithError("tests/data/real_synops.txt is missing: run from the project folder");
        return;
    }
    std::vector<std::string> notes;
    std::string error;
    for (auto _ : state) {
        for (const SynopReport& r : reports) {
            notes.clear();
            const BufrSubset s = SubsetOfReport(r, {}, notes);
            benchmark::DoNotOptimize(EncodeSynopBufr({&s, 1}, {}, error));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(reports.size()));
}
BENCHMARK(BM_WriteOneMessagePerReport)->Unit(benchmark::kMillisecond);

void BM_WriteOneCompressedMessage(benchmark::State& state) {
    const std::vector<BufrSubset>& subsets = realSubsets();
    std::string error;
    for (auto _ : state) benchmark::DoNotOptimize(EncodeSynopBufr(subsets, {}, error));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(subsets.size()));
}
BENCHMARK(BM_WriteOneCompressedMessage)->Unit(benchmark::kMillisecond);

void BM_ReadOneSubsetPerMessage(benchmark::State& state) {
    const std::string& input = messagesOneEach();
    std::vector<std::string> notes;
    for (auto _ : state) benchmark::DoNotOptimize(BufrInputAsText(input, notes));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(realSubsets().size()));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.size()));
}
BENCHMARK(BM_ReadOneSubsetPerMessage)->Unit(benchmark::kMillisecond);

void BM_ReadCompressedMessage(benchmark::State& state) {
    const std::string& input = oneCompressedMessage();
    std::vector<std::string> notes;
    for (auto _ : state) benchmark::DoNotOptimize(BufrInputAsText(input, notes));
    state.SetItemsProcessed(state.iterations() * 4 * static_cast<std::int64_t>(realSubsets().size()));
}
BENCHMARK(BM_ReadCompressedMessage)->Unit(benchmark::kMillisecond);

// Reading as parse and chart do: the subsets' report text read in full as well.
void BM_ReadObservationsOneSubsetPerMessage(benchmark::State& state) {
    const std::string& input = messagesOneEach();
    std::vector<std::string> notes;
    for (auto _ : state) benchmark::DoNotOptimize(ReadBufrObservations(input, "bench.bufr", {}, notes));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(realSubsets().size()));
}
BENCHMARK(BM_ReadObservationsOneSubsetPerMessage)->Unit(benchmark::kMillisecond);

// Writes the two inputs for timing bufr_dump on the same messages by hand.
void BM_WriteFilesForBufrDump(benchmark::State& state) {
    for (auto _ : state) {
        std::ofstream("build/bench_one_each.bufr", std::ios::binary) << messagesOneEach();
        std::ofstream("build/bench_compressed.bufr", std::ios::binary) << oneCompressedMessage();
    }
}
BENCHMARK(BM_WriteFilesForBufrDump)->Iterations(1);

}  // namespace
