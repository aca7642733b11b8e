// Arbitrary bytes as BUFR input: bare messages, messages in GTS framing, broken lengths and broken data.
// ecCodes runs under the reader's guard, so a hostile message must end as a note, never as a crash or an
// abort; every subset read must give a report text the full reading takes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bufr/bufr_input.h"
#include "bufr/bufr_reader.h"
#include "decode/report_decoder.h"
#include "fuzz/report_checks.h"

// ecCodes 2.28 does not free all it allocated when a message's data section ends too early; those leaks are
// its own and are left to LeakSanitizer's suppressions, ours are still found.
extern "C" const char* __lsan_default_suppressions() { return "leak:libeccodes.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> notes;
    std::vector<BufrSubset> subsets;
    const std::string text = BufrInputAsText(bytes, notes, &subsets);
    for (const std::string& note : notes) check(!note.empty() && note.find('\n') == std::string::npos);

    // The same bytes after a bulletin's framing: the messages are found inside it.
    std::string framed = "\x01\r\r\n123\r\r\nISMD01 LRBS 211200\r\r\n";
    framed.append(bytes);
    framed += "\r\r\n\x03";
    std::vector<std::string> framedNotes;
    BufrInputAsText(framed, framedNotes);

    DateContext dates;
    for (const BufrObservation& o : ReadBufrObservations(bytes, "fuzz.bufr", dates, notes)) {
        checkFullReport(o.observation.report);
    }
    return 0;
}
