#pragma once

// What every full reading must hold, whatever text it was given. The fuzz targets that run the full reading
// share it, so that none checks less than the others.
#include <cstddef>

#include "decode/synop_report.h"

/// Stops the fuzzer where an invariant breaks, so the crash's stack names it.
inline void check(bool condition) {
    if (!condition) __builtin_trap();
}

/// Checks a full reading: its groups inside the text, in a known section, each with its form and a message
/// where one is due; their elements one run after another filling the list, each named; the verdict's counts
/// and worst status those of the groups.
inline void checkFullReport(const SynopReport& r) {
    std::size_t elements = 0;
    int suspicious = 0;
    int invalid = 0;
    int notPlaced = 0;
    for (const ReportGroup& g : r.groups) {
        check(std::size_t{g.offset} + g.length <= r.text.size());
        check(g.firstElement == elements);
        check(std::size_t{g.firstElement} + g.elementCount <= r.elements.size());
        elements += g.elementCount;
        check(g.section <= 5 && !g.form.empty());
        // A message says why a group is not Decoded, or why it was kept raw.
        check((g.status == GroupStatus::Decoded && !g.keptRaw) == g.message.empty());
        check(g.status <= r.verdict.worst);
        suspicious += g.status == GroupStatus::Suspicious;
        invalid += g.status == GroupStatus::Invalid;
        notPlaced += g.status == GroupStatus::NotPlaced;
        for (const Element& e : r.elementsOf(g)) check(!e.name.empty());
    }
    check(elements == r.elements.size());
    check(suspicious == r.verdict.suspicious && invalid == r.verdict.invalid &&
          notPlaced == r.verdict.notPlaced);
}
