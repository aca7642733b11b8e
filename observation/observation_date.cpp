#include "observation/observation_date.h"

#include <string_view>

namespace {

bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

int number(std::string_view digits) {
    int value = 0;
    for (const char c : digits) value = value * 10 + (c - '0');
    return value;
}

// The month before that of `parts`.
YearMonth monthBefore(int year, int month) {
    return month == 1 ? YearMonth{year - 1, 12} : YearMonth{year, month - 1};
}

}  // namespace

std::optional<UtcTime> ReceiptTimeOfFileName(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // pflag: A (abbreviated heading), T (TTAAii), W (WMO product), Z (local); then four fields.
    if (name.size() < 2 || name[1] != '_' ||
        std::string_view("ATWZ").find(name[0]) == std::string_view::npos) {
        return std::nullopt;
    }
    std::string_view fields[5];
    for (std::string_view& field : fields) {
        const std::size_t end = name.find('_');
        field = name.substr(0, end);
        name = end == std::string_view::npos ? std::string_view() : name.substr(end + 1);
    }
    const std::string_view stamp = fields[4].substr(0, 14);
    if (stamp.size() != 14 || !allDigits(stamp)) return std::nullopt;
    return MakeUtcTime(number(stamp.substr(0, 4)), number(stamp.substr(4, 2)), number(stamp.substr(6, 2)),
                       number(stamp.substr(8, 2)), number(stamp.substr(10, 2)));
}

std::optional<UtcTime> ArchiveStampTime(std::string_view stamp) {
    if (stamp.size() != 12 || !allDigits(stamp)) return std::nullopt;
    return MakeUtcTime(number(stamp.substr(0, 4)), number(stamp.substr(4, 2)), number(stamp.substr(6, 2)),
                       number(stamp.substr(8, 2)), number(stamp.substr(10, 2)));
}

std::optional<UtcTime> ObservationTimeOf(int day, int hour, int minute, std::optional<UtcTime> archiveStamp,
                                         const DateContext& context) {
    if (day < 1 || day > 31) return std::nullopt;
    if (!archiveStamp && !context.fileReceipt && context.userMonth) {
        return MakeUtcTime(context.userMonth->year, context.userMonth->month, day, hour, minute);
    }
    const UtcParts reference = SplitUtcTime(archiveStamp          ? *archiveStamp
                                            : context.fileReceipt ? *context.fileReceipt
                                                                  : context.now);
    YearMonth month{reference.year, reference.month};
    if (day > reference.day) month = monthBefore(reference.year, reference.month);
    return MakeUtcTime(month.year, month.month, day, hour, minute);
}
