// A report as the command-line tool receives it: arbitrary bytes taken as UTF-8, converted to the 8-bit
// code page, decoded, and the record's texts read back as the plot shows them. The decode command reads
// the bytes straight into the code page, the plot through text as the window holds it: both must give the
// decoder the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "decode/synop_decoder.h"
#include "platform/ansi_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string utf8(reinterpret_cast<const char*>(data), size);
    const std::string ansi = Utf8ToAnsiText(utf8);
    // Every code point gives exactly one byte, so the text can only shrink.
    if (ansi.size() > utf8.size()) __builtin_trap();
    if (ToAnsiText(Utf8ToText(utf8)) != ansi) __builtin_trap();

    TSynopRecord record{};
    DecodeSynop(ansi.c_str(), record);
    const QString cloudBase = FromAnsiText(record.CloudBaseText, strnlen(record.CloudBaseText, 10));
    const QString visibility = FromAnsiText(record.VisibilityText, strnlen(record.VisibilityText, 10));
    if (cloudBase.size() > 9 || visibility.size() > 9) __builtin_trap();
    return 0;
}
