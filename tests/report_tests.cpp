#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "report/chart_title.h"

namespace {

// A report as the read loop hands it over: from a bulletin with this heading (or none), read as of this
// day and hour (or a NIL report, which has no reading).
struct ReadReport {
    std::optional<BulletinHeading> heading;
    std::optional<std::pair<int, int>> dayAndHour;  // nothing: a NIL report
};

BulletinHeading heading(const char* designator, const char* centre = "MUHV", const char* time = "310000",
                        const char* amendment = "") {
    return {designator, centre, time, amendment};
}

TEST(ChartTitle, NamesTheBulletinsAndTheCommonestTime) {
    struct Case {
        const char* name;
        std::vector<ReadReport> reports;
        const char* title;
    };
    const std::vector<Case> cases = {
        {"reports without a bulletin or a time", {{std::nullopt, std::nullopt}}, "SYNOP reports"},
        {"one line of reports",
         {{std::nullopt, std::pair{22, 9}}, {std::nullopt, std::pair{22, 9}}},
         "SYNOP reports: day 22, 09 UTC"},
        {"bulletins of one centre and time are joined",
         {{heading("SMCU20"), std::pair{31, 0}},
          {heading("SMCU40"), std::pair{31, 0}},
          {heading("SMCU20"), {}}},
         "SMCU20/SMCU40 MUHV 310000: day 31, 00 UTC"},
        {"a NIL report names its bulletin but gives no time",
         {{heading("SMCU20"), std::pair{31, 0}}, {heading("SMCU40"), std::nullopt}},
         "SMCU20/SMCU40 MUHV 310000: day 31, 00 UTC"},
        {"an amendment is named in full",
         {{heading("SMRO01", "YRBK", "171200", "CCA"), std::pair{17, 12}}},
         "SMRO01 YRBK 171200 CCA: day 17, 12 UTC"},
        {"other centres: the first three and a count",
         {{heading("SMCU20"), std::nullopt},
          {heading("SMRO01", "YRBK", "171200"), std::nullopt},
          {heading("SMDL01", "EDZW", "171200"), std::nullopt},
          {heading("SMOS01", "LOWM", "171200"), std::nullopt},
          {heading("SMPL01", "SOWR", "171200"), std::nullopt}},
         "SMCU20 MUHV 310000, SMRO01 YRBK 171200, SMDL01 EDZW 171200 and 2 more"},
        {"reports of other times are counted",
         {{std::nullopt, std::pair{17, 12}},
          {std::nullopt, std::pair{17, 12}},
          {std::nullopt, std::pair{17, 9}},
          {std::nullopt, std::pair{16, 12}}},
         "SYNOP reports: day 17, 12 UTC (and reports of 2 other times)"},
    };
    for (const Case& c : cases) {
        ChartTitle title;
        for (const ReadReport& read : c.reports) {
            BulletinReport source;
            if (read.heading) source.origin.heading = std::make_shared<const BulletinHeading>(*read.heading);
            SynopReport report;
            if (read.dayAndHour) {
                report.day = {ValueState::Reported, read.dayAndHour->first};
                report.hour = {ValueState::Reported, read.dayAndHour->second};
            }
            title.Add(source, read.dayAndHour ? &report : nullptr);
        }
        EXPECT_EQ(title.Text(), c.title) << c.name;
    }
}

// 200 000 distinct headings (a day of a large network's bulletins): each is looked for among those met, so a
// linear search made this take minutes; a set keeps it well under a second.
TEST(ChartTitle, ManyDistinctHeadingsTakeLinearTime) {
    constexpr int kHeadings = 200'000;
    ChartTitle shared;
    ChartTitle mixed;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kHeadings; ++i) {
        BulletinReport source;
        const std::string designator = "SM" + std::to_string(100000 + i);
        source.origin.heading = std::make_shared<const BulletinHeading>(heading(designator.c_str()));
        shared.Add(source, nullptr);
        shared.Add(source, nullptr);  // a second report of the same bulletin
        source.origin.heading = std::make_shared<const BulletinHeading>(
            heading("SMCU20", "MUHV", std::to_string(100000 + i).c_str()));
        mixed.Add(source, nullptr);
    }
    const std::string sharedTitle = shared.Text();
    const std::string mixedTitle = mixed.Text();
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 10.0);
    EXPECT_TRUE(sharedTitle.starts_with("SM100000/SM100001/")) << sharedTitle.substr(0, 40);
    EXPECT_EQ(std::count(sharedTitle.begin(), sharedTitle.end(), '/'), kHeadings - 1);
    EXPECT_EQ(mixedTitle, "SMCU20 MUHV 100000, SMCU20 MUHV 100001, SMCU20 MUHV 100002 and " +
                              std::to_string(kHeadings - 3) + " more");
}

}  // namespace
