#include "cli/numbered_name.h"

#include <utility>

namespace {

// Width of a numbered file's integer field, at most two digits: a file name, not a report.
constexpr int kMaxFieldWidthDigits = 2;

}  // namespace

std::string NumberedName::format(unsigned long long number) const {
    std::string digits = std::to_string(number);
    if (static_cast<int>(digits.size()) < width) {
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), zeroPadded ? '0' : ' ');
    }
    return before + digits + after;
}

std::optional<NumberedName> ParseNumberedName(const std::string& pattern) {
    NumberedName name;
    bool haveField = false;
    std::string literal;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            literal += pattern[i];
            continue;
        }
        ++i;
        if (i < pattern.size() && pattern[i] == '%') {
            literal += '%';
            continue;
        }
        if (haveField) return std::nullopt;
        if (i < pattern.size() && pattern[i] == '0') {
            name.zeroPadded = true;
            ++i;
        }
        int widthDigits = 0;
        if (i < pattern.size() && pattern[i] == '0') return std::nullopt;
        while (i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9') {
            if (++widthDigits > kMaxFieldWidthDigits) return std::nullopt;
            name.width = name.width * 10 + (pattern[i] - '0');
            ++i;
        }
        if (i == pattern.size() || (pattern[i] != 'd' && pattern[i] != 'i')) return std::nullopt;
        haveField = true;
        name.before = std::move(literal);
        literal.clear();
    }
    if (!haveField) return std::nullopt;
    name.after = std::move(literal);
    return name;
}
