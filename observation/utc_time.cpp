#include "observation/utc_time.h"

#include <charconv>
#include <cstdio>

namespace {

using namespace std::chrono;

// The digits of text[from, from + count) as a number, or -1.
int digitsAt(std::string_view text, std::size_t from, std::size_t count) {
    if (from + count > text.size()) return -1;
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::optional<UtcTime> MakeUtcTime(int year, int month, int day, int hour, int minute) {
    if (month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59) {
        return std::nullopt;
    }
    const year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                              std::chrono::day{static_cast<unsigned>(day)}};
    if (!date.ok()) return std::nullopt;
    return UtcTime{sys_days{date}} + hours{hour} + minutes{minute};
}

UtcParts SplitUtcTime(UtcTime time) {
    const sys_days day = floor<days>(time);
    const year_month_day date{day};
    const minutes inDay = time - day;
    return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
            static_cast<int>(static_cast<unsigned>(date.day())), static_cast<int>(inDay.count() / 60),
            static_cast<int>(inDay.count() % 60)};
}

std::string FormatUtcTime(UtcTime time) {
    const UtcParts p = SplitUtcTime(time);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:00Z", p.year, p.month, p.day, p.hour,
                  p.minute);
    return text;
}

std::string FormatUtcMinute(UtcTime time) {
    const UtcParts p = SplitUtcTime(time);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", p.year, p.month, p.day, p.hour, p.minute);
    return text;
}

std::optional<UtcTime> ParseUtcTime(std::string_view text) {
    if (!text.empty() && (text.back() == 'Z' || text.back() == 'z')) text.remove_suffix(1);
    if (text.size() < 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    int hour = 0;
    int minute = 0;
    if (text.size() > 10) {
        if (text[10] != 'T' && text[10] != 't' && text[10] != ' ') return std::nullopt;
        hour = digitsAt(text, 11, 2);
        if (text.size() == 13) {
        } else if (text.size() >= 16 && text[13] == ':') {
            minute = digitsAt(text, 14, 2);
            if (text.size() != 16 && !(text.size() == 19 && text[16] == ':' && digitsAt(text, 17, 2) >= 0 &&
                                       digitsAt(text, 17, 2) < 60)) {
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    }
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0) return std::nullopt;
    return MakeUtcTime(year, month, day, hour, minute);
}

std::optional<YearMonth> ParseYearMonth(std::string_view text) {
    if (text.size() != 7 || text[4] != '-') return std::nullopt;
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    if (year < 1 || month < 1 || month > 12) return std::nullopt;
    return YearMonth{year, month};
}

UtcTime CurrentUtcTime() { return floor<minutes>(system_clock::now()); }
