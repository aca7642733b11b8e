#pragma once

#include <optional>
#include <string>

/// An output name with one printf-like integer field, for commands that write numbered files: literal text
/// around it. The field is expanded here, never by printf, since the pattern comes from the user.
struct NumberedName {
    std::string before;
    std::string after;
    bool zeroPadded = false;
    int width = 0;

    /// The name of file `number`.
    std::string format(unsigned long long number) const;
};

/// Reads a pattern with %% and exactly one field %[0][width]d or %[0][width]i, width 1 to 99 (a file name,
/// not a report); nothing else may follow a '%'. Nothing when the pattern is not such.
std::optional<NumberedName> ParseNumberedName(const std::string& pattern);
