/*
 * Works out the meteogram's axes: round value scales for its panels, the hour spacing of time
 * ticks, the ticks themselves, and English day and time labels. NiceScale and TickHours choose
 * steps, TimeTicks lays ticks at whole multiples of a step, and DayLabel and FullTimeLabel build
 * text from SplitUtcTime with fixed English names.
 */
#include "chart/meteogram_axes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr std::array<const char*, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Ascending, because TickHours takes the first spacing wide enough.
constexpr std::array<int, 11> kTickHours = {1, 3, 6, 12, 24, 48, 168, 336, 720, 2160, 8760};

// Pads 0-9 with one zero: 7 gives "07".
std::string twoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

}  // namespace

ValueScale NiceScale(double least, double most, double leastSpan, int maxTicks, bool fromZero) {
    // A non-finite or inverted range collapses to 0..0, which leastSpan then widens.
    if (!std::isfinite(least) || !std::isfinite(most) || least > most) {
        least = 0;
        most = 0;
    }
    if (fromZero) least = std::min(least, 0.0);
    // For example, least 12, most 14 and leastSpan 10 without fromZero give middle 13 and the
    // range 8..18.
    if (most - least < leastSpan) {
        if (fromZero && least >= 0) {
            most = least + leastSpan;
        } else {
            const double middle = (least + most) / 2;
            least = middle - leastSpan / 2;
            most = middle + leastSpan / 2;
        }
    }
    maxTicks = std::max(1, maxTicks);
    // Tracing 8..18 with maxTicks 5: rough 2 and power 1; factor 1 needs 18 - 8 = 10 intervals,
    // too many; factor 2 needs 9 - 4 = 5, so the scale is 8..18 in steps of 2.
    const double rough = (most - least) / maxTicks;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (const double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * power;
        if (std::ceil(most / step) - std::floor(least / step) <= maxTicks) break;
    }
    // A step still too fine (rounding pushed both ends out) takes the next round one.
    while (std::ceil(most / step) - std::floor(least / step) > maxTicks) step *= 2;
    return {std::floor(least / step) * step, std::ceil(most / step) * step, step};
}

int TickHours(double pixelsPerHour, double leastPixels) {
    // At 10 pixels per hour and 34 required, 1 h gives 10 px and 3 h gives 30 px, so 6 h (60 px)
    // is chosen.
    for (const int hours : kTickHours) {
        if (hours * pixelsPerHour >= leastPixels) return hours;
    }
    // No spacing is wide enough, so the coarsest is used.
    return kTickHours.back();
}

std::vector<UtcTime> TimeTicks(UtcTime from, UtcTime to, int stepHours) {
    std::vector<UtcTime> ticks;
    if (stepHours <= 0 || to < from) return ticks;
    const std::chrono::hours step{stepHours};
    // Steps within a day start from midnight of `from`'s day: a 6 h step from 14:20 starts at
    // 00:00 and advances to 18:00.
    UtcTime tick = std::chrono::floor<std::chrono::days>(from);
    // Beyond a day, whole steps are counted from the epoch, so a 48 h step falls on every other
    // day since 1970-01-01.
    if (stepHours > 24)
        tick = UtcTime{std::chrono::floor<std::chrono::days>(from).time_since_epoch() / step * step};
    while (tick < from) tick += step;
    for (; tick <= to; tick += step) ticks.push_back(tick);
    return ticks;
}

std::string DayLabel(UtcTime time, DayLabelForm form) {
    const UtcParts parts = SplitUtcTime(time);
    // c_encoding gives 0 for Sunday, which matches the order of kWeekdays.
    const std::chrono::weekday weekday{std::chrono::floor<std::chrono::days>(time)};
    const std::string day = std::to_string(parts.day);
    // parts.month runs 1-12, so subtracting one indexes kMonths.
    const std::string month = kMonths[static_cast<std::size_t>(parts.month - 1)];
    const std::string name = kWeekdays[weekday.c_encoding()];
    switch (form) {
        case DayLabelForm::Full:
            return name + " " + day + " " + month + " " + std::to_string(parts.year);
        case DayLabelForm::WeekdayDayMonth:
            return name + " " + day + " " + month;
        case DayLabelForm::DayMonth:
            return day + " " + month;
        case DayLabelForm::Day:
            break;
    }
    return day;
}

std::string FullTimeLabel(UtcTime time) {
    const UtcParts parts = SplitUtcTime(time);
    return DayLabel(time, DayLabelForm::Full) + " " + twoDigits(parts.hour) + ":" + twoDigits(parts.minute) +
           " UTC";
}
