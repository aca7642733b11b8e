// Arbitrary bytes as a report text: the decoder must neither crash nor read or write outside its copy,
// whatever the length, blanks or byte values.
#include <cstddef>
#include <cstdint>
#include <string>

#include "decode/synop_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The caller hands a zero-terminated text; bytes after an embedded zero are simply not part of it.
    const std::string text(reinterpret_cast<const char*>(data), size);
    TSynopRecord record{};
    DecodeSynop(text.c_str(), record);

    // The texts must stay terminated within their fields.
    volatile bool terminated = record.CloudBaseText[9] == '\0' && record.VisibilityText[9] == '\0';
    if (!terminated) __builtin_trap();

    // ReadGroup alone, with every position it can reach.
    char group[8];
    std::int32_t position = 0;
    for (std::size_t i = 0; i <= size + 2; ++i) ReadGroup(group, text.c_str(), ' ', position, 7);
    return 0;
}
