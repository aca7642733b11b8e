// Arbitrary bytes as a bulletin stream: read whole, byte by byte and in chunks of sizes drawn from the bytes
// themselves. Every reading must give the same reports, each a well-formed normalised text that the report
// decoders then read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "decode/bulletin_reader.h"
#include "decode/report_decoder.h"
#include "decode/synop_decoder.h"
#include "fuzz/report_checks.h"

namespace {

std::vector<BulletinReport> readInChunks(std::string_view bytes, const std::vector<std::size_t>& chunkSizes) {
    BulletinReader reader("fuzz");
    std::vector<BulletinReport> reports;
    BulletinReport report;
    std::size_t at = 0;
    std::size_t largestChunk = 0;
    for (std::size_t k = 0; at < bytes.size(); ++k) {
        const std::size_t size = chunkSizes.empty() ? bytes.size() : chunkSizes[k % chunkSizes.size()];
        reader.Feed(bytes.substr(at, size));
        at += size;
        largestChunk = std::max(largestChunk, size);
        while (reader.Next(report)) reports.push_back(report);
        // Bounded whatever the input: a few buffers of the longest report, and slots for as many reports as
        // one chunk can complete.
        check(reader.HeldBytes() <= 16 * kMaxNormalisedReportLength + 512 * (largestChunk + 1));
    }
    reader.Finish();
    while (reader.Next(report)) reports.push_back(report);
    return reports;
}

void checkReport(const BulletinReport& r, std::size_t inputSize) {
    const std::string& t = r.text;
    check(t.size() <= kMaxNormalisedReportLength);
    check(r.form != ReportForm::Unknown && t.rfind(FormName(r.form), 0) == 0 && t[4] == ' ');
    check(t.size() >= 2 && t.back() == '=' && t.find('=') == t.size() - 1);
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        const auto c = static_cast<unsigned char>(t[i]);
        check(c == ' ' || (c > 0x20 && c < 0x7F));
        check(!(c == ' ' && (t[i + 1] == ' ' || t[i + 1] == '=')));
    }
    check(!r.station.empty());
    const std::size_t section0 = r.form == ReportForm::Land ? 11 : 5;  // "AAXX YYGGiw " or "BBXX "
    check(t.compare(section0, r.station.size(), r.station) == 0);
    check(r.origin.byteOffset < inputSize && r.origin.line >= 1 && r.origin.line <= inputSize);
}

bool sameReport(const BulletinReport& a, const BulletinReport& b) {
    const bool sameHeading = (!a.origin.heading && !b.origin.heading) ||
                             (a.origin.heading && b.origin.heading && *a.origin.heading == *b.origin.heading);
    return sameHeading && a.text == b.text && a.station == b.station && a.form == b.form && a.nil == b.nil &&
           a.truncated == b.truncated && a.unterminated == b.unterminated && a.garbled == b.garbled &&
           a.origin.line == b.origin.line && a.origin.byteOffset == b.origin.byteOffset &&
           a.origin.file == b.origin.file;
}

// Every report the reader gives goes on to both readings, as the command-line tool hands them on.
void decodeReport(const BulletinReport& r) {
    if (r.nil) return;
    if (r.form == ReportForm::Land) {
        TSynopRecord record{};
        DecodeSynop(r.text.c_str(), record);
    }
    checkFullReport(DecodeReport(r.text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // Chunk sizes from 1 to 64, drawn from the bytes so that the fuzzer steers them too.
    std::vector<std::size_t> chunkSizes;
    std::uint32_t state = 2166136261u;
    for (std::size_t i = 0; i < 16; ++i) {
        state = (state ^ (i < size ? data[size - 1 - i] : 0u)) * 16777619u;
        chunkSizes.push_back(1 + (state >> 7) % 64);
    }

    const std::vector<BulletinReport> whole = readInChunks(bytes, {});
    for (const BulletinReport& r : whole) {
        checkReport(r, size);
        decodeReport(r);
    }
    for (const std::vector<std::size_t>& sizes : {std::vector<std::size_t>{1}, chunkSizes}) {
        const std::vector<BulletinReport> chunked = readInChunks(bytes, sizes);
        check(chunked.size() == whole.size());
        for (std::size_t i = 0; i < whole.size(); ++i) check(sameReport(chunked[i], whole[i]));
    }
    return 0;
}
