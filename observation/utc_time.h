#pragma once

// observation/: reports as observations of stations in time. Pure C++, no Qt.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

/// A UTC time to the minute: every time a SYNOP carries is whole minutes, and so are the receipt times we
/// keep (a file name's seconds are dropped).
using UtcTime = std::chrono::sys_time<std::chrono::minutes>;

/// A year and month, as `--date YYYY-MM` gives them.
struct YearMonth {
    int year = 0;
    int month = 0;  ///< 1 to 12
    bool operator==(const YearMonth&) const = default;
};

/// The time of that date and clock time, or nothing when one of them is out of its range (the 31st of a
/// 30-day month, hour 24).
std::optional<UtcTime> MakeUtcTime(int year, int month, int day, int hour, int minute);

/// ISO 8601 in UTC, to the second: "2023-01-17T12:00:00Z".
std::string FormatUtcTime(UtcTime time);

/// For people, to the minute without a zone letter: "2023-01-17 12:00" (callers add "UTC" where it reads
/// better).
std::string FormatUtcMinute(UtcTime time);

/// Reads a time a user types: "2023-01-17", "2023-01-17T12", "2023-01-17T12:30", with ":SS" and a final "Z"
/// allowed (seconds are dropped), or a blank instead of the "T". Nothing for anything else.
std::optional<UtcTime> ParseUtcTime(std::string_view text);

/// "2023-01" as a year and month; nothing for anything else.
std::optional<YearMonth> ParseYearMonth(std::string_view text);

/// The current UTC time, to the minute.
UtcTime CurrentUtcTime();

/// The parts of a time.
struct UtcParts {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
};
UtcParts SplitUtcTime(UtcTime time);
