// Arbitrary bytes as one report for the full reading: it must neither crash nor loop, and what it returns
// must hold together (offsets inside the text, element ranges inside the list, a message where one is due).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "decode/report_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const SynopReport r = DecodeReport(text);

    std::size_t elements = 0;
    int suspicious = 0;
    int invalid = 0;
    int notPlaced = 0;
    for (const ReportGroup& g : r.groups) {
        if (g.offset + static_cast<std::size_t>(g.length) > r.text.size()) __builtin_trap();
        if (g.firstElement != elements) __builtin_trap();
        elements += g.elementCount;
        if (g.section > 5 || g.form.empty()) __builtin_trap();
        // A kept-raw group is decoded and still says why it was kept as sent.
        if ((g.status == GroupStatus::Decoded && !g.keptRaw) != g.message.empty()) __builtin_trap();
        suspicious += g.status == GroupStatus::Suspicious;
        invalid += g.status == GroupStatus::Invalid;
        notPlaced += g.status == GroupStatus::NotPlaced;
        for (const Element& e : r.elementsOf(g)) {
            if (e.name.empty()) __builtin_trap();
        }
    }
    if (elements != r.elements.size()) __builtin_trap();
    if (suspicious != r.verdict.suspicious || invalid != r.verdict.invalid ||
        notPlaced != r.verdict.notPlaced) {
        __builtin_trap();
    }
    return 0;
}
