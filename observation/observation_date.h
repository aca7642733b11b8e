#pragma once

#include <optional>
#include <string_view>

#include "observation/utc_time.h"

/// The time a WMO file name says its bulletin was received, from the stamp after the originator in
/// "pflag_productidentifier_oflag_originator_yyyyMMddhhmmss[_free].type" (the seconds are dropped):
/// "A_SMRO01YRBK171200_C_EDZW_20230117120502_51362175.txt" gives 2023-01-17T12:05. Only the file's own name
/// counts, not its folders. Nothing for any other name.
std::optional<UtcTime> ReceiptTimeOfFileName(std::string_view path);

/// The stamp an archive line carries before its report ("202301171200", see BulletinReport::archiveStamp)
/// as a time; nothing when it is not a valid date and time.
std::optional<UtcTime> ArchiveStampTime(std::string_view stamp);

/// What fixes the month and year a report's day belongs to, best first: the report's own archive stamp, the
/// receipt time of its file, the month the user gave, the current time.
struct DateContext {
    std::optional<UtcTime> fileReceipt;
    std::optional<YearMonth> userMonth;
    UtcTime now{};
};

/// The full observation time of a report of day YY, hour GG and minute gg. The month and year come from the
/// best reference the context and the stamp give; a day later than the reference's day belongs to the month
/// before (a report of the 31st in a file of the 1st). Nothing when that month has no such day, or a value is
/// out of its range.
std::optional<UtcTime> ObservationTimeOf(int day, int hour, int minute, std::optional<UtcTime> archiveStamp,
                                         const DateContext& context);
