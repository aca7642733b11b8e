/*
 * Tests the network ledger: reports from bulletin files, or reports built by hand, are laid out as
 * one entry per station and expected hour, then summarised, compared group by group and written as
 * text, CSV or HTML by the monitor command. File-based tests use romanianBulletins and
 * romanianLedger. Hand-built tests fill an ObservationSet, call resolved() so that every version
 * is ranked, then pass the result to BuildNetworkLedger with a LedgerPlan. entryOf then picks out
 * single entries so their status, delay and corrections can be checked.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_commands.h"
#include "decode/report_decoder.h"
#include "report/ledger_writers.h"
#include "report/network_ledger.h"
#include "report/observation_input.h"
#include "tests/cli_test_support.h"
#include "tests/test_files.h"

namespace fs = std::filesystem;

namespace {

// Takes only literal times known to parse, because the optional from ParseUtcTime is dereferenced
// without a check.
UtcTime at(const char* text) { return *ParseUtcTime(text); }

// The 13 bulletins of SMRO01 YRBK received on 17 and 18 January 2023 (copies under tests/data/).
std::vector<std::string> romanianBulletins() {
    // Each entry of the folder is taken, whatever its name.
    std::vector<std::string> files;
    // directory_iterator yields entries in no set order.
    for (const auto& entry : fs::directory_iterator("tests/data/romania_2023"))
        files.push_back(entry.path().string());
    // Sorting by path fixes the order in which the files are read, so the receipt order and the
    // counts do not depend on the file system.
    std::sort(files.begin(), files.end());
    return files;
}

NetworkLedger romanianLedger() {
    std::istringstream in;
    std::ostringstream err;
    DateContext dates;
    // A fixed now keeps the placement of the reports' days independent of the day the test runs.
    dates.now = at("2023-02-01");
    const ObservationReading reading = ReadObservations(romanianBulletins(), in, "", err, dates);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
    // the reader's error text is shown on failure.
    EXPECT_TRUE(reading.allRead) << err.str();
    // A default plan names no stations, hours or period; the tests below show it expecting 00, 06,
    // 12 and 18 UTC over the span of the observations.
    return BuildNetworkLedger(reading.observations, LedgerPlan{});
}

// Linear search by station and scheduled time; gives nullptr when there is no such entry. The
// pointer lives only as long as the ledger it points into.
const LedgerEntry* entryOf(const NetworkLedger& ledger, const std::string& station, const char* time) {
    for (const LedgerEntry& e : ledger.entries) {
        if (e.station == station && e.time == at(time)) return &e;
    }
    return nullptr;
}

// Observations put together by hand: each report decoded, its version set as a file and a bulletin
// heading would give it, and the versions of all resolved together, as ReadObservations does.
class ObservationSet {
  public:
    // A received time of nullopt leaves receivedAt unset, so that report's delay is unknown; an
    // empty bbb makes it an original rather than a correction.
    ObservationSet& add(const std::string& station, const char* observed, std::optional<const char*> received,
                        const std::string& groups, const char* bbb = "") {
        Observation& o = m_observations.emplace_back();
        o.source.station = station;
        o.source.text = groups;
        // Decodes into o.report in place, so the decoded report sits beside the text it came from.
        DecodeReport(groups, o.report);
        o.version.station = station;
        o.version.observedAt = at(observed);
        if (received) o.version.receivedAt = at(*received);
        o.version.revision = RevisionTagOf(bbb);
        o.version.textHash = ReportTextHash(groups);
        // Read after emplace_back, so the first observation added gets order 1, the second 2, and
        // so on.
        o.version.order = m_observations.size();
        return *this;
    }
    // Versions are resolved all together so that repeats and corrections of one station and time
    // find each other across calls to add. Results are written back by index, which relies on
    // ResolveVersions keeping the vector's length and order. The returned reference is invalidated
    // by a later add, which may reallocate.
    const std::vector<Observation>& resolved() {
        std::vector<ObservationVersion> versions;
        for (const Observation& o : m_observations) versions.push_back(o.version);
        ResolveVersions(versions);
        for (std::size_t i = 0; i < versions.size(); ++i) m_observations[i].version = versions[i];
        return m_observations;
    }

  private:
    std::vector<Observation> m_observations;
};

// For example, report("11111", "0106", body) gives "AAXX 01061 11111 " followed by body and "=".
std::string report(const std::string& station, const char* dayHour, const std::string& rest) {
    return "AAXX " + std::string(dayHour) + "1 " + station + " " + rest + "=";
}

// 23 stations times 5 scheduled hours makes 115 expected entries, and all 115 arrived, so none is
// missing.
TEST(NetworkLedger, RomanianBulletinsOfTwoDays) {
    ASSERT_EQ(romanianBulletins().size(), 13u);
    const NetworkLedger ledger = romanianLedger();
    const std::vector<UtcTime> times = {at("2023-01-17T12"), at("2023-01-17T18"), at("2023-01-18T00"),
                                        at("2023-01-18T06"), at("2023-01-18T12")};
    // Five main hours, from the first observation to the last: 17 January 12 UTC to 18 January 12
    // UTC.
    EXPECT_EQ(ledger.times, times);
    const LedgerSummary summary = SummariseLedger(ledger);
    EXPECT_EQ(summary.stations, 23);
    EXPECT_EQ(summary.expected, 23 * 5);
    EXPECT_EQ(summary.received, 115);
    EXPECT_EQ(summary.missing, 0);
    // 69 entries arrived more than once; of the 5 corrections, one repeats its original's text.
    EXPECT_EQ(summary.receivedMoreThanOnce, 69);
    EXPECT_EQ(summary.corrections, 5);
    EXPECT_EQ(summary.identicalCorrections, 1);
    // Every report falls on a scheduled hour, so none is counted outside the schedule.
    EXPECT_EQ(ledger.unscheduled, 0);
    // Every first receipt came 4 or 5 minutes after the hour.
    EXPECT_EQ(summary.timeliness[static_cast<std::size_t>(Timeliness::Within15Min)], 115);
    // ASSERT stops the test at the first entry without a known delay, because the two checks that
    // follow dereference it.
    for (const LedgerEntry& e : ledger.entries) {
        ASSERT_TRUE(e.delayMinutes) << e.station << " " << FormatUtcTime(e.time);
        EXPECT_GE(*e.delayMinutes, 4) << e.station << " " << FormatUtcTime(e.time);
        EXPECT_LE(*e.delayMinutes, 5) << e.station << " " << FormatUtcTime(e.time);
    }

    struct Correction {
        const char* station;
        const char* time;
        const char* tag;
        const char* summary;
    };
    // Each expected correction as its station, scheduled time, tag and the Summary text that names
    // the changed group and what its figures mean.
    const Correction corrections[] = {
        {"15108", "2023-01-17T12", "CCA", "48013 → 48014 (snow depth 13 → 14 cm)"},
        {"15280", "2023-01-17T12", "CCB", "identical to its original"},
        {"15090", "2023-01-17T18", "CCA", "3/010 → 31010 (state of ground / → 1)"},
        {"15280", "2023-01-17T18", "CCB", "60022 → 60002 (precipitation amount 2 → 0 mm)"},
        {"15280", "2023-01-18T00", "CCA", "92032 → 92034 (wind 32 → 34 m/s)"},
    };
    for (const Correction& c : corrections) {
        const LedgerEntry* e = entryOf(ledger, c.station, c.time);
        // Each of these entries must hold exactly one correction, whose tag and summary are then
        // compared.
        ASSERT_NE(e, nullptr) << c.station << " " << c.time;
        ASSERT_EQ(e->corrections.size(), 1u) << c.station << " " << c.time;
        EXPECT_EQ(e->corrections[0].tag, c.tag) << c.station << " " << c.time;
        EXPECT_EQ(e->corrections[0].Summary(), c.summary) << c.station << " " << c.time;
    }
    // The original, its repeat a few minutes later and the correction.
    const LedgerEntry* snow = entryOf(ledger, "15108", "2023-01-17T12");
    // The correction is counted as a receipt, but only the exact repeat is counted as a duplicate.
    EXPECT_EQ(snow->receipts, 3);
    EXPECT_EQ(snow->duplicates, 1);
    // 15360's second copy of three bulletins lost a "/////" the first had: sent again, changed.
    const LedgerEntry* resent = entryOf(ledger, "15360", "2023-01-17T12");
    // snow and resent are dereferenced without a null check; both entries exist in the data.
    ASSERT_EQ(resent->resent.size(), 1u);
    EXPECT_EQ(resent->resent[0].Summary(), "removed ///// (section 3)");
}

// The text output and the CSV output come from the same 13 files, so their counts must agree with
// the ledger test above.
TEST(MonitorCli, RomanianBulletinsAsTextAndCsv) {
    std::vector<std::string> args = romanianBulletins();
    const CliResult text = runCli(RunMonitorCli, args, "");
    EXPECT_EQ(text.exitCode, kExitOk) << text.err;
    // Each expected line only has to appear somewhere in the output. The last one is 15108's grid
    // row across the five times: the delay in minutes, "×3" or "×2" where the report came more
    // than once, and C where a correction came.
    for (const char* line :
         {"Network ledger from 2023-01-17 12:00 to 2023-01-18 12:00 UTC, expected at 00, 06, 12, 18 UTC\n",
          "Stations 23, expected 115, received 115, NIL 0, missing 0\n",
          "Received more than once 69 (exact repeats 66), corrections 5 (identical 1), sent again changed "
          "3\n",
          "  15108  2023-01-17 12:00  CCA received 2023-01-17 17:44: 48013 → 48014 (snow depth 13 → 14 cm)\n",
          "  15280  2023-01-17 12:00  CCB received 2023-01-18 09:43: identical to its original\n",
          "15108    5' ×3 C   5' ×2     5' ×2     4'        4'\n"}) {
        EXPECT_NE(text.out.find(line), std::string::npos) << line << "not in\n" << text.out;
    }

    // The option is put before the file names.
    args.insert(args.begin(), "--csv");
    const CliResult csv = runCli(RunMonitorCli, args, "");
    EXPECT_EQ(csv.exitCode, kExitOk) << csv.err;
    const std::vector<std::string> lines = linesOf(csv.out);
    // One header row plus one row per station and scheduled time: 1 + 115.
    ASSERT_EQ(lines.size(), 1u + 115u);
    EXPECT_EQ(
        lines[0],
        "station,time,status,first_receipt,delay_minutes,timeliness,receipts,duplicates,correction,changes");
    // 15108 at 12: first receipt 12:05, delay 5, three receipts with one duplicate. The correction
    // column holds the tag, and the changes column repeats the tag before the summary.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "15108,2023-01-17T12:00:00Z,received,2023-01-17T12:05:00Z,5,≤15 min,3,1,CCA,"
                        "CCA: 48013 → 48014 (snow depth 13 → 14 cm)"),
              lines.end());
    // An entry received once with no correction ends with two empty fields.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "15015,2023-01-18T06:00:00Z,received,2023-01-18T06:04:00Z,4,≤15 min,1,0,,"),
              lines.end());
}

// Each bound belongs to the lower class: 15 is still within 15 minutes and 16 is not, and the same
// holds at 30/31 and 120/121. A negative delay is early, and no delay at all is unknown.
TEST(NetworkLedger, TimelinessClassesAtTheirBounds) {
    struct Case {
        std::optional<int> delay;
        Timeliness expected;
    };
    const Case cases[] = {
        {0, Timeliness::Within15Min},  {15, Timeliness::Within15Min}, {16, Timeliness::Within30Min},
        {30, Timeliness::Within30Min}, {31, Timeliness::Within2H},    {120, Timeliness::Within2H},
        {121, Timeliness::Late},       {-1, Timeliness::Early},       {std::nullopt, Timeliness::Unknown},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimelinessOf(c.delay), c.expected) << (c.delay ? std::to_string(*c.delay) : "none");
    }
}

// A list gives hours 0 to 23 of one or two digits, sorted with duplicates dropped ("18,6,18" gives
// 6, 18). "Nh" takes N from 1 to 24 and steps from 0 while below 24, so "5h" gives 0, 5, 10, 15,
// 20 and "24h" gives 0. Empty items, a trailing comma, signs, letters and "24" as an hour all give
// nullopt.
TEST(NetworkLedger, ExpectedHoursFromAListOrAnInterval) {
    struct Case {
        const char* text;
        std::optional<std::vector<int>> hours;
    };
    const Case cases[] = {
        {"0,6,12,18", std::vector{0, 6, 12, 18}},
        {"00,12", std::vector{0, 12}},
        {"18,6,18", std::vector{6, 18}},
        {"3h", std::vector{0, 3, 6, 9, 12, 15, 18, 21}},
        {"24h", std::vector{0}},
        {"5h", std::vector{0, 5, 10, 15, 20}},
        {"", std::nullopt},
        {"24", std::nullopt},
        {"0,,6", std::nullopt},
        {"0,6,", std::nullopt},
        {"6x", std::nullopt},
        {"-1", std::nullopt},
        {"0h", std::nullopt},
        {"25h", std::nullopt},
        {"h", std::nullopt},
        {"006", std::nullopt},
    };
    // Comparing the optionals checks both the absence and the list of hours.
    for (const Case& c : cases) EXPECT_EQ(ParseExpectedHours(c.text), c.hours) << '"' << c.text << '"';
}

// Two stations over a day and a bit: A's reports come later and later, then not at all; B's receipt time is
// unknown at 00, its 06 report is stamped before its time, and it also reports at 03.
ObservationSet constructedNetwork() {
    // 11111's delays grow 10, 25, 90, 180 minutes and it sends nothing on the 2nd. 22222 sends at
    // 03 and its 06 report is received at 05:50, ten minutes before its time.
    ObservationSet set;
    // The same groups in every report; only the heading's day, hour and station differ.
    const std::string body = "11/90 92012 10041 20047 39349 49889 50004";
    set.add("11111", "2023-03-01T00", "2023-03-01T00:10", report("11111", "0100", body))
        .add("11111", "2023-03-01T06", "2023-03-01T06:25", report("11111", "0106", body))
        .add("11111", "2023-03-01T12", "2023-03-01T13:30", report("11111", "0112", body))
        .add("11111", "2023-03-01T18", "2023-03-01T21:00", report("11111", "0118", body))
        .add("22222", "2023-03-01T00", std::nullopt, report("22222", "0100", body))
        .add("22222", "2023-03-01T03", "2023-03-01T03:05", report("22222", "0103", body))
        .add("22222", "2023-03-01T06", "2023-03-01T05:50", report("22222", "0106", body))
        .add("22222", "2023-03-02T00", "2023-03-02T00:02", report("22222", "0200", body));
    return set;
}

// The default schedule runs from 1 March 00 to 2 March 00 and makes 5 times. 11111 misses only the
// last one. 22222 misses 12 and 18, while its 03 report falls outside the schedule.
TEST(NetworkLedger, MissingAndLateReportsOnTheScheduleGiven) {
    ObservationSet set = constructedNetwork();
    const std::vector<Observation>& observations = set.resolved();

    struct Expected {
        const char* station;
        const char* time;
        LedgerStatus status;
        std::optional<int> delay;
        Timeliness timeliness;
    };
    const Expected mainHours[] = {
        {"11111", "2023-03-01T00", LedgerStatus::Received, 10, Timeliness::Within15Min},
        {"11111", "2023-03-01T06", LedgerStatus::Received, 25, Timeliness::Within30Min},
        {"11111", "2023-03-01T12", LedgerStatus::Received, 90, Timeliness::Within2H},
        {"11111", "2023-03-01T18", LedgerStatus::Received, 180, Timeliness::Late},
        {"11111", "2023-03-02T00", LedgerStatus::Missing, std::nullopt, Timeliness::Unknown},
        {"22222", "2023-03-01T00", LedgerStatus::Received, std::nullopt, Timeliness::Unknown},
        {"22222", "2023-03-01T06", LedgerStatus::Received, -10, Timeliness::Early},
        {"22222", "2023-03-01T12", LedgerStatus::Missing, std::nullopt, Timeliness::Unknown},
        {"22222", "2023-03-02T00", LedgerStatus::Received, 2, Timeliness::Within15Min},
    };
    // Every observation here has been resolved by ObservationSet::resolved.
    const NetworkLedger ledger = BuildNetworkLedger(observations, LedgerPlan{});
    EXPECT_EQ(ledger.stations, (std::vector<std::string>{"11111", "22222"}));
    EXPECT_EQ(ledger.times.size(), 5u);
    // Counted once for the whole ledger, not once per station.
    EXPECT_EQ(ledger.unscheduled, 1);  // 22222 at 03
    for (const Expected& x : mainHours) {
        const LedgerEntry* e = entryOf(ledger, x.station, x.time);
        ASSERT_NE(e, nullptr) << x.station << " " << x.time;
        EXPECT_EQ(e->status, x.status) << x.station << " " << x.time;
        EXPECT_EQ(e->delayMinutes, x.delay) << x.station << " " << x.time;
        EXPECT_EQ(e->timeliness, x.timeliness) << x.station << " " << x.time;
    }
    const LedgerSummary summary = SummariseLedger(ledger);
    // 2 stations × 5 times = 10 expected; 3 missing (11111 on 2 March 00, 22222 at 12 and 18), so
    // 7 received.
    EXPECT_EQ(summary.expected, 10);
    EXPECT_EQ(summary.missing, 3);
    EXPECT_EQ(summary.received, 7);

    // Every 3 hours from 03 to 09: 22222's 03 report is expected now, and 11111 has none.
    LedgerPlan threeHourly;
    // "3h" gives every third hour, and from/to clip the schedule to 03, 06 and 09.
    threeHourly.hours = *ParseExpectedHours("3h");
    threeHourly.from = at("2023-03-01T03");
    threeHourly.to = at("2023-03-01T09");
    const NetworkLedger every3h = BuildNetworkLedger(observations, threeHourly);
    EXPECT_EQ(every3h.times, (std::vector{at("2023-03-01T03"), at("2023-03-01T06"), at("2023-03-01T09")}));
    EXPECT_EQ(entryOf(every3h, "22222", "2023-03-01T03")->status, LedgerStatus::Received);
    EXPECT_EQ(entryOf(every3h, "11111", "2023-03-01T03")->status, LedgerStatus::Missing);
    // With 03 scheduled, 22222's 03 report is no longer unscheduled.
    EXPECT_EQ(every3h.unscheduled, 0);

    // A station asked for that sent nothing is missing throughout; the period is that of the stations asked
    // for (11111: 00 to 18).
    LedgerPlan withSilentStation;
    // 33333 has no observations at all. The period is 11111's 00 to 18, which is 4 times, so 33333
    // is missing at all 4 and 11111 at none.
    withSilentStation.stations = {"11111", "33333"};
    const NetworkLedger silent = BuildNetworkLedger(observations, withSilentStation);
    EXPECT_EQ(silent.stations, (std::vector<std::string>{"11111", "33333"}));
    EXPECT_EQ(SummariseLedger(silent).missing, 4);
}

// Groups are matched by section and by form, so a changed figure is reported as one altered group,
// while an inserted or dropped group is named with its form and section. Two changed figures in
// one group give a single change that describes both quantities.
TEST(DiffReportGroups, AlignsGroupsBySectionAndForm) {
    const std::string base =
        "AAXX 17181 15280 01/90 92032 11034 21040 37301 47838 53008 60001 74143 333 49080 55300 "
        "0//// 20000 3//// 60007 91040";
    struct Case {
        const char* name;
        std::string after;
        std::vector<std::string> changes;
    };
    const std::vector<Case> cases = {
        {"nothing changed", base + "=", {}},
        {"one figure of a group",
         "AAXX 17181 15280 01/90 92032 11034 21040 37301 47838 53008 60001 74143 333 49075 55300 0//// 20000 "
         "3//// 60007 91040=",
         {"49080 → 49075 (snow depth 80 → 75 cm)"}},
        {"a group put in",
         "AAXX 17181 15280 01/90 92032 11034 21040 37301 47838 53008 60001 74143 333 49080 55300 0//// 20000 "
         "3//// 60007 91040 911//=",
         {"added 911// (911ff, section 3)"}},
        {"a group left out",
         "AAXX 17181 15280 01/90 92032 11034 21040 37301 47838 53008 74143 333 49080 55300 0//// 20000 3//// "
         "60007 91040=",
         {"removed 60001 (6RRRtR, section 1)"}},
        {"two figures of one group",
         "AAXX 17181 15280 01/90 92534 11034 21040 37301 47838 53008 60001 74143 333 49080 55300 0//// 20000 "
         "3//// 60007 91040=",
         {"92032 → 92534 (wind direction 200 → 250 deg, wind 32 → 34 m/s)"}},
    };
    // The base report is decoded once, and every case is compared against it.
    const SynopReport before = DecodeReport(base + "=");
    for (const Case& c : cases) {
        std::vector<std::string> described;
        for (const GroupChange& change : DiffReportGroups(before, DecodeReport(c.after))) {
            described.push_back(change.Describe());
        }
        EXPECT_EQ(described, c.changes) << c.name;
    }
}

// A station name and groups that carry <, &, >, quotes and apostrophes must reach the page only in
// escaped form, both in the table heading and in a correction's summary.
TEST(LedgerWriters, HtmlEscapesWhatReportsCarry) {
    ObservationSet set;
    set.add("A<&>", "2023-03-01T12", "2023-03-01T12:04", "AAXX 01121 A<&> 11/90 92012 10041 6<&>2=")
        .add("A<&>", "2023-03-01T12", "2023-03-01T13:00", "AAXX 01121 A<&> 11/90 92012 10041 6\"'<2=", "CCA");
    const NetworkLedger ledger = BuildNetworkLedger(set.resolved(), LedgerPlan{});
    ASSERT_EQ(ledger.entries.size(), 1u);
    ASSERT_EQ(ledger.entries[0].corrections.size(), 1u);
    std::string html;
    AppendLedgerHtml(html, ledger);
    EXPECT_EQ(html.find("A<&>"), std::string::npos);
    EXPECT_EQ(html.find("6<&>2"), std::string::npos);
    EXPECT_EQ(html.find("6\"'<2"), std::string::npos);
    // The station name appears as a table heading, escaped.
    EXPECT_NE(html.find("<th>A&lt;&amp;&gt;</th>"), std::string::npos) << html;
    EXPECT_NE(html.find("6&lt;&amp;&gt;2 → 6&quot;&#39;&lt;2"), std::string::npos) << html;
    // One page that needs nothing else.
    EXPECT_TRUE(html.starts_with("<!DOCTYPE html>"));
    // None of these strings may appear, so the page loads no script, stylesheet, link or other
    // outside resource.
    for (const char* external : {"<script", "src=", "href=", "@import", "url("}) {
        EXPECT_EQ(html.find(external), std::string::npos) << external;
    }
    // Each of the five special characters has its own entity: < &lt;, > &gt;, & &amp;, " &quot;, '
    // &#39;.
    EXPECT_EQ(EscapeHtml("<a href=\"x\">&'</a>"), "&lt;a href=&quot;x&quot;&gt;&amp;&#39;&lt;/a&gt;");
}

TEST(MonitorCli, HtmlPageAndUsageErrors) {
    // A writable array, because mkdtemp replaces the X's in place with the name of the unique
    // folder it creates.
    char folder[] = "/tmp/vantrel-monitor-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string page = std::string(folder) + "/ledger.html";
    std::vector<std::string> args = {"--html", page, kRomanianBulletin};
    const CliResult written = runCli(RunMonitorCli, args, "");
    EXPECT_EQ(written.exitCode, kExitOk) << written.err;
    // With --html the ledger goes to the file and nothing goes to standard output.
    EXPECT_EQ(written.out, "");
    EXPECT_NE(readFile(page).find("<table class=\"grid\">"), std::string::npos);

    // A path inside a folder that does not exist cannot be opened; the run ends with kExitFailure
    // and the system's error text.
    const CliResult unwritable = runCli(
        RunMonitorCli, {"--html", std::string(folder) + "/no/such/folder.html", kRomanianBulletin}, "");
    EXPECT_EQ(unwritable.exitCode, kExitFailure);
    EXPECT_EQ(unwritable.err, "vantrel-cli monitor: cannot write '" + std::string(folder) +
                                  "/no/such/folder.html': No such file or directory\n");
    // Removes the temporary folder and the page written into it.
    fs::remove_all(folder);

    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Each usage error gives kExitUsage and a message naming the option and the value that was
    // given.
    const std::vector<Case> cases = {
        {{"--hours", "25"},
         "vantrel-cli monitor: --hours '25' is no schedule: give hours 0 to 23 separated by commas, or Nh\n"},
        {{"--csv", "--html", "x.html"}, "vantrel-cli monitor: --csv and --html exclude each other\n"},
        {{"--stations", ","}, "vantrel-cli monitor: --stations needs at least one station\n"},
        {{"--from", "yesterday"},
         "vantrel-cli monitor: --from 'yesterday' is no time: give YYYY-MM-DD, YYYY-MM-DDTHH or "
         "YYYY-MM-DDTHH:MM (UTC)\n"},
    };
    for (const Case& c : cases) {
        const CliResult result = runCli(RunMonitorCli, c.args, "");
        EXPECT_EQ(result.exitCode, kExitUsage) << c.message;
        // Only the start is compared, so text after the message does not matter.
        EXPECT_TRUE(result.err.starts_with(c.message)) << result.err;
    }
}

// 15280 sent every report and 15999 sent none. From 18 January 00 with "6h", up to the last
// observation at 12, there are 3 times, so 2 × 3 = 6 expected, 3 received and 3 missing.
TEST(MonitorCli, StationsAndPeriodChooseTheLedger) {
    std::vector<std::string> args = romanianBulletins();
    args.insert(args.begin(), {"--stations", "15280,15999", "--from", "2023-01-18", "--hours", "6h"});
    const CliResult result = runCli(RunMonitorCli, args, "");
    EXPECT_EQ(result.exitCode, kExitOk) << result.err;
    EXPECT_NE(result.out.find("Network ledger from 2023-01-18 00:00 to 2023-01-18 12:00 UTC"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("Stations 2, expected 6, received 3, NIL 0, missing 3\n"), std::string::npos)
        << result.out;
    // A station with nothing received shows "---" in each column of its grid row.
    EXPECT_NE(result.out.find("15999    ---       ---       ---\n"), std::string::npos) << result.out;
}

}  // namespace
