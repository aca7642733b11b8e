#pragma once

#include <cstddef>
#include <string_view>

// Character tests of the bulletin reader and the full reading. Reports are ASCII, so these ignore the
// locale, which would make them slower and let bytes above 0x7F pass as letters.
namespace text_scan {

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

inline char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

/// Whether `text` is `capitals` in any case; `capitals` is written in capitals.
inline bool equalsIgnoringCase(std::string_view text, std::string_view capitals) {
    if (text.size() != capitals.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (upper(text[i]) != capitals[i]) return false;
    }
    return true;
}

}  // namespace text_scan
