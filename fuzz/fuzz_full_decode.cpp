// Arbitrary bytes as one report for the full reading: it must neither crash nor loop, and what it returns
// must hold together (offsets inside the text, element ranges inside the list, a message where one is due).
// The same bytes read into a report object reused from the previous inputs must give the same report: a batch
// reader reuses one object, and nothing of an earlier report may show through.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "decode/report_decoder.h"
#include "fuzz/report_checks.h"

namespace {

template <class T>
bool same(const Observed<T>& a, const Observed<T>& b) {
    return a.state == b.state && (a.state != ValueState::Reported || a.value == b.value);
}

bool sameGroup(const ReportGroup& a, const ReportGroup& b) {
    return a.offset == b.offset && a.length == b.length && a.section == b.section && a.form == b.form &&
           a.status == b.status && a.keptRaw == b.keptRaw && a.message == b.message &&
           a.firstElement == b.firstElement && a.elementCount == b.elementCount;
}

bool sameElement(const Element& a, const Element& b) {
    // Bit for bit, so that a value left over from another report cannot hide behind ==.
    return a.name == b.name && a.unit == b.unit && a.state == b.state &&
           std::memcmp(&a.value, &b.value, sizeof a.value) == 0 && a.code == b.code &&
           a.codeTable == b.codeTable && a.meaning == b.meaning;
}

// Everything but the common values, which are reset as a whole; a few of them stand for the rest.
bool sameReport(const SynopReport& a, const SynopReport& b) {
    if (a.text != b.text || a.form != b.form || a.stationId != b.stationId || a.nil != b.nil ||
        a.windUnit != b.windUnit || a.windMeasured != b.windMeasured ||
        !same(a.stationNumber, b.stationNumber) || !same(a.day, b.day) || !same(a.hour, b.hour) ||
        !same(a.minute, b.minute) || !same(a.latitudeDeg, b.latitudeDeg) ||
        !same(a.longitudeDeg, b.longitudeDeg) || !same(a.marsdenSquare, b.marsdenSquare) ||
        !same(a.elevationM, b.elevationM) || !same(a.values.airTemperatureC, b.values.airTemperatureC) ||
        !same(a.values.seaSurfaceTemperatureC, b.values.seaSurfaceTemperatureC) ||
        a.verdict.worst != b.verdict.worst || a.verdict.suspicious != b.verdict.suspicious ||
        a.verdict.invalid != b.verdict.invalid || a.verdict.notPlaced != b.verdict.notPlaced ||
        a.groups.size() != b.groups.size() || a.elements.size() != b.elements.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.groups.size(); ++i) {
        if (!sameGroup(a.groups[i], b.groups[i])) return false;
    }
    for (std::size_t i = 0; i < a.elements.size(); ++i) {
        if (!sameElement(a.elements[i], b.elements[i])) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const SynopReport r = DecodeReport(text);
    checkFullReport(r);

    static SynopReport reused;
    DecodeReport(text, reused);
    check(sameReport(r, reused));
    return 0;
}
