/*
 * Tests how reports are placed in time: receipt times read from WMO file names, a report's day of
 * the month turned into a full date from the best reference at hand, UTC times as users type them,
 * and archive stamps attached to the reports of a bulletin. A byte-by-byte feed of BulletinReader
 * must give the same report as one reading of the whole text. ResolveVersions must number, link
 * and choose the current version among the versions of one station and time, with corrections,
 * repeats and NIL reports.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "decode/bulletin_reader.h"
#include "observation/observation_date.h"
#include "observation/observation_versions.h"
#include "observation/utc_time.h"

// Reports as observations of stations in time: their dates, and how the versions of one stand.
namespace {

// MakeUtcTime's optional is dereferenced without a check, so only real dates may be given.
UtcTime at(int year, int month, int day, int hour, int minute = 0) {
    return *MakeUtcTime(year, month, day, hour, minute);
}

TEST(ObservationDate, WmoFileNamesGiveTheirReceiptTime) {
    // The receipt time comes from the 14-digit stamp after the centre; seconds are dropped, so
    // 12:05:02 becomes 12:05.
    EXPECT_EQ(ReceiptTimeOfFileName("x/A_SMRO01YRBK171200_C_EDZW_20230117120502_51362175.txt"),
              at(2023, 1, 17, 12, 5));
    EXPECT_EQ(ReceiptTimeOfFileName("A_SMRO01YRBK171200CCA_C_EDZW_20230117174401_51649529.txt"),
              at(2023, 1, 17, 17, 44));
    EXPECT_EQ(ReceiptTimeOfFileName("W_XX-CENTRE_C_LFPW_20221231235959.bufr"), at(2022, 12, 31, 23, 59));
    // Each of these is rejected: no stamp, a stamp of only 10 digits, a first part other than A or
    // W, month 13, the stamp in a folder name instead of the file name, and "-".
    for (const char* other : {"WX.00", "A_SMRO01YRBK171200_C_EDZW_2023011712.txt", "B_X_C_Y_20230117120502",
                              "A_X_C_Y_20231317120502", "A_X_C_20230117120502_Y/name.txt", "-"}) {
        EXPECT_FALSE(ReceiptTimeOfFileName(other)) << other;
    }
}

TEST(ObservationDate, TheReportsDayIsPlacedInTheMonthOfItsBestReference) {
    const UtcTime now = at(2026, 12, 16, 9);
    struct Case {
        const char* what;
        int day;
        std::optional<UtcTime> stamp;
        DateContext context;
        std::optional<UtcTime> expected;
    };
    // Precedence seen in these cases: an archive stamp, then the file's receipt time, then the
    // user's month, then now. With only now, a day later than today's falls in the previous month.
    // A day that the chosen month lacks, or day 0, gives nullopt.
    const Case cases[] = {
        {"file's month", 17, std::nullopt, {at(2023, 1, 17, 12, 5), std::nullopt, now}, at(2023, 1, 17, 12)},
        {"31st in a file of the 1st",
         31,
         std::nullopt,
         {at(2023, 1, 1, 0, 5), std::nullopt, now},
         at(2022, 12, 31, 12)},
        {"archive stamp before file",
         17,
         at(2021, 6, 17, 12),
         {at(2023, 1, 17, 12), std::nullopt, now},
         at(2021, 6, 17, 12)},
        {"user's month", 30, std::nullopt, {std::nullopt, YearMonth{2022, 3}, now}, at(2022, 3, 30, 12)},
        {"user's month has no 30th", 30, std::nullopt, {std::nullopt, YearMonth{2022, 2}, now}, std::nullopt},
        {"this month", 16, std::nullopt, {std::nullopt, std::nullopt, now}, at(2026, 12, 16, 12)},
        {"later day: last month", 20, std::nullopt, {std::nullopt, std::nullopt, now}, at(2026, 11, 20, 12)},
        {"31st: no such day last month", 31, std::nullopt, {std::nullopt, std::nullopt, now}, std::nullopt},
        {"day 0", 0, std::nullopt, {std::nullopt, std::nullopt, now}, std::nullopt},
    };
    for (const Case& c : cases) {
        // Every case asks for 12:00 on the given day.
        EXPECT_EQ(ObservationTimeOf(c.day, 12, 0, c.stamp, c.context), c.expected) << c.what;
    }
}

TEST(UtcTime, ReadsWhatUsersTypeAndWritesIso) {
    EXPECT_EQ(FormatUtcTime(at(2023, 1, 17, 12, 5)), "2023-01-17T12:05:00Z");
    EXPECT_EQ(ParseUtcTime("2023-01-17"), at(2023, 1, 17, 0));
    EXPECT_EQ(ParseUtcTime("2023-01-17T12"), at(2023, 1, 17, 12));
    EXPECT_EQ(ParseUtcTime("2023-01-17 12:30"), at(2023, 1, 17, 12, 30));
    EXPECT_EQ(ParseUtcTime("2023-01-17T12:30:59Z"), at(2023, 1, 17, 12, 30));
    // Rejected: a missing date, days that do not exist (Feb 29 in 2023 as well), hour 24, minute
    // 60, other orders, a one-digit hour and second 61. Valid seconds are accepted but dropped.
    for (const char* bad : {"", "2023-01-32", "2023-02-29", "2023-01-17T24", "2023-01-17T12:60", "17.01.2023",
                            "2023-01-17T1", "2023-01-17T12:30:61"}) {
        EXPECT_FALSE(ParseUtcTime(bad)) << bad;
    }
    // The month needs two digits and must lie between 1 and 12.
    EXPECT_EQ(ParseYearMonth("2023-01"), (YearMonth{2023, 1}));
    EXPECT_FALSE(ParseYearMonth("2023-13"));
    EXPECT_FALSE(ParseYearMonth("2023-1"));
}

TEST(BulletinReader, ArchiveLinesGiveTheirStampToTheirSection0Only) {
    // Two stamp forms appear: 12 digits before AAXX, and a comma line of station, year, month,
    // day, hour and minute, which becomes "202301170600". A report without its own AAXX inherits
    // the stamp of its section 0, and a new AAXX without a stamp has none.
    const std::vector<BulletinReport> reports = ReadBulletinReports(
        "202301171200 AAXX 17121 15280 01/90 92518=\n"
        "15280,2023,1,17,6,0,AAXX 17061 15280 01/90 92518=\n"
        "15090 01/90 92518=\n"
        "AAXX 17121 15300 01/90 92518=\n"
        "202301171200 15310 01/90=\n");
    ASSERT_EQ(reports.size(), 4u);
    EXPECT_EQ(reports[0].archiveStamp, "202301171200");
    EXPECT_EQ(reports[0].text, "AAXX 17121 15280 01/90 92518=");
    EXPECT_EQ(reports[1].archiveStamp, "202301170600");
    EXPECT_EQ(reports[1].text, "AAXX 17061 15280 01/90 92518=");
    EXPECT_EQ(reports[2].archiveStamp, "202301170600") << "a report of the same section 0";
    EXPECT_EQ(reports[3].archiveStamp, "") << "a new section 0 without a stamp";
    // A 12-digit group not followed by AAXX is text where a report should be: skipped as before.
    EXPECT_EQ(reports[3].station, "15300");
}

// A line that begins with 12 digits inside a report is held to see whether AAXX follows; the groups after it
// must wait for it whatever the chunks, or it would land after them.
TEST(BulletinReader, AHeldTwelveDigitGroupKeepsItsPlaceInAnyChunking) {
    // The 12-digit group inside the report is ordinary data and must stay where it is in the text.
    const std::string text = "AAXX 17121\n15108 01/92 92514 11028\n006494011113 30243 60007=\n";
    const std::vector<BulletinReport> whole = ReadBulletinReports(text);
    BulletinReader reader("");
    // Fed one byte at a time; Finish must come before Next can give the last report.
    for (const char c : text) reader.Feed(std::string_view(&c, 1));
    reader.Finish();
    BulletinReport byteByByte;
    ASSERT_TRUE(reader.Next(byteByByte));
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].text, "AAXX 17121 15108 01/92 92514 11028 006494011113 30243 60007=");
    EXPECT_EQ(byteByByte.text, whole[0].text);
}

// Builds one version with the fields that ResolveVersions reads; bbb becomes the revision tag.
ObservationVersion version(const char* station, std::optional<UtcTime> observed,
                           std::optional<UtcTime> received, const char* bbb, std::uint64_t hash,
                           std::uint64_t order) {
    ObservationVersion v;
    v.station = station;
    v.observedAt = observed;
    v.receivedAt = received;
    v.revision = RevisionTagOf(bbb);
    v.textHash = hash;
    v.order = order;
    return v;
}

TEST(ResolveVersions, CorrectionsWinInLetterOrderAndRepeatsAreDuplicates) {
    const UtcTime t = at(2023, 1, 17, 12);
    // Given in file-name order, as a shell lists them: the corrections sort before the originals.
    std::vector<ObservationVersion> v = {
        version("15280", t, at(2023, 1, 18, 9, 43), "CCB", 3, 0),
        version("15280", t, at(2023, 1, 17, 17, 44), "CCA", 2, 1),
        version("15280", t, at(2023, 1, 17, 12, 5), "", 1, 2),
        version("15280", t, at(2023, 1, 17, 12, 52), "", 1, 3),
        version("15090", t, at(2023, 1, 17, 12, 5), "", 7, 4),
        version("15090", t, at(2023, 1, 17, 12, 52), "RRA", 8, 5),
        version("15090", std::nullopt, std::nullopt, "", 9, 6),
    };
    ResolveVersions(v);
    struct Expected {
        int version, supersedes, supersededBy, duplicateOf;
        bool current;
    };
    // Versions are numbered from 1 within one station and time: the original 1, its repeat 2, CCA
    // 3, CCB 4. The chain of supersedes skips the repeat, CCA superseding 1, and only CCB is
    // current. For 15090 the RRA report is marked superseded by the original, which stays current.
    // The version without an observation time is resolved apart, as version 1 and current.
    const Expected expected[] = {
        {4, 3, 0, 0, true}, {3, 1, 4, 0, false}, {1, 0, 3, 0, false}, {2, 0, 0, 1, false},
        {1, 0, 0, 0, true}, {2, 0, 1, 0, false}, {1, 0, 0, 0, true},
    };
    for (std::size_t i = 0; i < v.size(); ++i) {
        EXPECT_EQ(v[i].version, expected[i].version) << i;
        EXPECT_EQ(v[i].supersedes, expected[i].supersedes) << i;
        EXPECT_EQ(v[i].supersededBy, expected[i].supersededBy) << i;
        EXPECT_EQ(v[i].duplicateOf, expected[i].duplicateOf) << i;
        EXPECT_EQ(v[i].current, expected[i].current) << i;
    }
}

TEST(ResolveVersions, AReportOutranksTheNilSentBeforeIt) {
    const UtcTime t = at(2023, 1, 17, 12);
    std::vector<ObservationVersion> v = {version("15280", t, at(2023, 1, 17, 12, 5), "", 1, 0),
                                         version("15280", t, at(2023, 1, 17, 12, 40), "RRA", 2, 1)};
    // The first version is a NIL report.
    v[0].nil = true;
    ResolveVersions(v);
    EXPECT_FALSE(v[0].current);
    EXPECT_TRUE(v[1].current);
    // The NIL report is superseded by version 2, the RRA report, which becomes current.
    EXPECT_EQ(v[0].supersededBy, 2);
}

}  // namespace
