#pragma once

#include <string>
#include <vector>

#include "observation/utc_time.h"

/// A panel's value scale: from `low` to `high`, both multiples of `step`, with a tick at each step.
struct ValueScale {
    double low = 0.0;
    double high = 1.0;
    double step = 1.0;
};

/// A scale holding every value from `least` to `most` at a round step (1, 2 or 5 times a power of ten) that
/// gives at most `maxTicks` intervals. It spans at least `leastSpan`, widened about the middle (or upward
/// from zero when `fromZero`, which also starts it at zero).
ValueScale NiceScale(double least, double most, double leastSpan, int maxTicks, bool fromZero);

/// The hours between two ticks of the time axis: the first of 1, 3, 6, 12, 24, 48, 168, 336, 720, 2160 and
/// 8760 hours (the last three about a month, a season and a year) whose ticks lie at least `leastPixels`
/// apart.
int TickHours(double pixelsPerHour, double leastPixels);

/// The times from `from` to `to` (both included) that are whole multiples of `stepHours` (counted from
/// midnight for steps within a day, from 1970-01-01 beyond).
std::vector<UtcTime> TimeTicks(UtcTime from, UtcTime to, int stepHours);

/// How much of a date a day's label gives.
enum class DayLabelForm { Full, WeekdayDayMonth, DayMonth, Day };

/// The day of `time` as a label: "Tue 17 Jan 2023", "Tue 17 Jan", "17 Jan" or "17".
std::string DayLabel(UtcTime time, DayLabelForm form);

/// "Tue 17 Jan 2023 12:00 UTC".
std::string FullTimeLabel(UtcTime time);
