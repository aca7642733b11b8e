#include <gtest/gtest.h>

#include <QByteArray>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "chart/meteogram.h"
#include "chart/meteogram_axes.h"
#include "cli/cli_commands.h"
#include "tests/cli_test_support.h"
#include "tests/test_files.h"

namespace fs = std::filesystem;

namespace {

// The Romanian bulletins of 17 Jan 2023 12 UTC to 18 Jan 2023 12 UTC, every one the node received: each
// time came two or three times, some as CCA and CCB corrections.
std::vector<std::string> romanianBulletins(bool corrections) {
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::directory_iterator("tests/data/romania_2023")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("A_SMRO01YRBK17", 0) != 0 && name.rfind("A_SMRO01YRBK18", 0) != 0) continue;
        if (!corrections && name.find("CC") != std::string::npos) continue;
        files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A group of the SVG that carries data-* attributes, with the polylines drawn inside it.
struct SvgGroup {
    std::map<std::string, std::string> attributes;
    std::vector<std::vector<QPointF>> polylines;
    int paths = 0;  // filled shapes
};

std::vector<QPointF> pointsOf(const QString& text) {
    std::vector<QPointF> points;
    for (const QString& pair : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList xy = pair.split(QLatin1Char(','));
        if (xy.size() == 2) points.emplace_back(xy[0].toDouble(), xy[1].toDouble());
    }
    return points;
}

std::vector<SvgGroup> dataGroups(const std::string& svg) {
    std::vector<SvgGroup> groups;
    QXmlStreamReader reader(QByteArray::fromStdString(svg));
    int depth = 0;
    int openAt = -1;  // the depth of the data group we are in, if any
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            ++depth;
            if (reader.name() == QLatin1String("g") && openAt < 0) {
                SvgGroup group;
                for (const QXmlStreamAttribute& attribute : reader.attributes()) {
                    const std::string name = attribute.name().toString().toStdString();
                    if (name.rfind("data-", 0) == 0)
                        group.attributes[name] = attribute.value().toString().toStdString();
                }
                if (!group.attributes.empty()) {
                    groups.push_back(std::move(group));
                    openAt = depth;
                }
            } else if (reader.name() == QLatin1String("polyline") && openAt >= 0) {
                groups.back().polylines.push_back(pointsOf(reader.attributes().value("points").toString()));
            } else if (reader.name() == QLatin1String("path") && openAt >= 0) {
                ++groups.back().paths;
            }
        } else if (reader.isEndElement()) {
            if (depth == openAt) openAt = -1;
            --depth;
        }
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return groups;
}

const SvgGroup* findGroup(const std::vector<SvgGroup>& groups, const std::string& name,
                          const std::string& value) {
    for (const SvgGroup& group : groups) {
        const auto found = group.attributes.find(name);
        if (found != group.attributes.end() && found->second == value) return &group;
    }
    return nullptr;
}

// The times of the groups that carry `attribute` (the wind symbols: data-wind-kt), in drawing order.
std::vector<std::string> timesWith(const std::vector<SvgGroup>& groups, const std::string& attribute) {
    std::vector<std::string> times;
    for (const SvgGroup& group : groups) {
        if (group.attributes.count(attribute) > 0) times.push_back(group.attributes.at("data-time"));
    }
    return times;
}

std::string svgTitle(const std::string& svg) {
    const std::size_t open = svg.find("<title>");
    const std::size_t close = svg.find("</title>");
    if (open == std::string::npos || close == std::string::npos) return {};
    return svg.substr(open + 7, close - open - 7);
}

std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& files) {
    args.insert(args.end(), files.begin(), files.end());
    return args;
}

UtcTime at(int day, int hour) { return *MakeUtcTime(2023, 1, day, hour, 0); }

const std::vector<std::string> kFiveTimes = {"2023-01-17T12:00:00Z", "2023-01-17T18:00:00Z",
                                             "2023-01-18T00:00:00Z", "2023-01-18T06:00:00Z",
                                             "2023-01-18T12:00:00Z"};

TEST(MeteogramCli, DrawsTheFiveRomanianTimesOfAStationOnceEach) {
    QTemporaryDir dir;
    const std::string out = dir.filePath("m.svg").toStdString();
    const CliResult run =
        runCli(RunMeteogramCli, with({"--station", "15420", "-o", out}, romanianBulletins(true)), "");
    ASSERT_EQ(run.exitCode, kExitOk) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string svg = readFile(out);
    EXPECT_EQ(svgTitle(svg), "15420  BUCURESTI BANEASA");
    EXPECT_NE(svg.find("Tue 17 Jan 2023 12:00 UTC"), std::string::npos);
    EXPECT_NE(svg.find("Wed 18 Jan 2023 12:00 UTC"), std::string::npos);

    const std::vector<SvgGroup> groups = dataGroups(svg);
    // Every time came two or three times; each is drawn once.
    EXPECT_EQ(timesWith(groups, "data-wind-kt"), kFiveTimes);
    for (const char* series : {"temperature", "dew-point", "pressure"}) {
        const SvgGroup* group = findGroup(groups, "data-series", series);
        ASSERT_NE(group, nullptr) << series;
        ASSERT_EQ(group->polylines.size(), 1u) << series;
        const std::vector<QPointF>& line = group->polylines.front();
        ASSERT_EQ(line.size(), 5u) << series;
        for (std::size_t i = 1; i < line.size(); ++i) EXPECT_GT(line[i].x(), line[i - 1].x()) << series;
    }
    // 10127 at 12 UTC is the warmest air temperature, 10039 at 06 UTC the coldest: the highest and lowest
    // points of the line (y down).
    const std::vector<QPointF>& air = findGroup(groups, "data-series", "temperature")->polylines.front();
    EXPECT_LT(air[4].y(), air[0].y());  // 19.7 at 18 12 UTC above 12.7
    EXPECT_GT(air[3].y(), air[2].y());  // 3.9 at 06 UTC below 5.3
}

TEST(MeteogramCli, AFromToRangeDrawsOnlyItsTimesInEveryFormat) {
    QTemporaryDir dir;
    const struct {
        const char* file;
        std::string magic;
    } formats[] = {{"m.png", "\x89PNG"}, {"m.pdf", "%PDF"}, {"m.svg", "<?xml"}};
    for (const auto& format : formats) {
        const std::string out = dir.filePath(format.file).toStdString();
        const CliResult run =
            runCli(RunMeteogramCli,
                   with({"--station", "15420", "--from", "2023-01-17T18", "--to", "2023-01-18T06", "-o", out},
                        romanianBulletins(true)),
                   "");
        ASSERT_EQ(run.exitCode, kExitOk) << format.file << ": " << run.err;
        EXPECT_EQ(readFile(out).substr(0, format.magic.size()), format.magic) << format.file;
    }
    const std::vector<SvgGroup> groups = dataGroups(readFile(dir.filePath("m.svg").toStdString()));
    EXPECT_EQ(timesWith(groups, "data-wind-kt"),
              (std::vector<std::string>{kFiveTimes[1], kFiveTimes[2], kFiveTimes[3]}));
}

TEST(MeteogramCli, DrawsTheCorrectionNotTheOriginal) {
    // 15280's 18 UTC report was corrected in CCB from 60022 (2 mm in 12 h) to 60002 (0 mm), its 00 UTC one in
    // CCA from 92032 to 92034: 34 m/s, 66 kt, a half barb more than 62 kt.
    QTemporaryDir dir;
    const auto draw = [&dir](bool corrections) {
        const std::string out = dir.filePath(corrections ? "corrected.svg" : "original.svg").toStdString();
        const CliResult run = runCli(
            RunMeteogramCli, with({"--station", "15280", "-o", out}, romanianBulletins(corrections)), "");
        EXPECT_EQ(run.exitCode, kExitOk) << run.err;
        return dataGroups(readFile(out));
    };
    const std::vector<SvgGroup> corrected = draw(true);
    const std::vector<SvgGroup> original = draw(false);
    EXPECT_EQ(timesWith(corrected, "data-wind-kt"), kFiveTimes);

    const auto windAt = [](const std::vector<SvgGroup>& groups, std::size_t time = 2) {
        for (const SvgGroup& group : groups) {
            if (group.attributes.count("data-wind-kt") > 0 &&
                group.attributes.at("data-time") == kFiveTimes[time])
                return &group;
        }
        return static_cast<const SvgGroup*>(nullptr);
    };
    ASSERT_NE(windAt(corrected), nullptr);
    ASSERT_NE(windAt(original), nullptr);
    EXPECT_NEAR(std::stod(windAt(corrected)->attributes.at("data-wind-kt")), 34 * 1.9438444924, 1e-6);
    EXPECT_NEAR(std::stod(windAt(original)->attributes.at("data-wind-kt")), 32 * 1.9438444924, 1e-6);
    EXPECT_EQ(windAt(corrected)->polylines.size(), windAt(original)->polylines.size() + 1);
    // The pennant of 66 kt is solid: one filled shape more than the 35 kt symbol of 12 UTC has.
    ASSERT_NE(windAt(corrected, 0), nullptr);
    EXPECT_EQ(windAt(corrected)->paths, windAt(corrected, 0)->paths + 1);

    const auto precipitationAt = [](const std::vector<SvgGroup>& groups) -> std::string {
        for (const SvgGroup& group : groups) {
            if (group.attributes.count("data-precipitation-mm") > 0 &&
                group.attributes.at("data-time") == kFiveTimes[1])
                return group.attributes.at("data-precipitation-mm");
        }
        return "none";
    };
    EXPECT_EQ(precipitationAt(corrected), "0");
    EXPECT_EQ(precipitationAt(original), "2");
}

// Points every six hours; `missing` leaves times out, `noDewPoint` leaves the dew point out at times present.
MeteogramRequest sixHourly(const std::set<int>& missing, const std::set<int>& noDewPoint) {
    MeteogramRequest request;
    request.station = "15420";
    for (int i = 0; i < 8; ++i) {
        if (missing.count(i) > 0) continue;
        MeteogramPoint point;
        point.time = at(17, 0) + std::chrono::hours(6 * i);
        point.airTemperatureC = 5.0 + i;
        if (noDewPoint.count(i) == 0) point.dewPointC = 1.0 + i;
        point.seaLevelPressureHpa = 1010.0 - i;
        request.points.push_back(point);
    }
    return request;
}

std::vector<std::size_t> lineLengths(const std::vector<SvgGroup>& groups, const std::string& series) {
    std::vector<std::size_t> lengths;
    const SvgGroup* group = findGroup(groups, "data-series", series);
    if (group == nullptr) return lengths;
    for (const std::vector<QPointF>& line : group->polylines) lengths.push_back(line.size());
    return lengths;
}

TEST(RenderMeteogram, NeverJoinsALineAcrossAMissingTimeOrValue) {
    const struct {
        const char* what;
        std::set<int> missing;
        std::set<int> noDewPoint;
        std::vector<std::size_t> air;
        std::vector<std::size_t> dewPoint;
        int gaps;
    } rows[] = {
        {"every time", {}, {}, {8}, {8}, 0},
        {"18 UTC of the first day missing", {3}, {}, {3, 4}, {3, 4}, 1},
        {"two times missing apart", {2, 5}, {}, {2, 2, 2}, {2, 2, 2}, 2},
        {"two times missing together", {3, 4}, {}, {3, 3}, {3, 3}, 1},
        {"a dew point missing at a time present", {}, {2}, {8}, {2, 5}, 0},
        {"a lone dew point between missing ones: a dot, no line", {}, {1, 3}, {8}, {4}, 0},
    };
    for (const auto& row : rows) {
        const MeteogramResult result =
            RenderMeteogram(sixHourly(row.missing, row.noDewPoint), ChartFormat::Svg);
        ASSERT_FALSE(result.bytes.empty()) << row.what;
        EXPECT_EQ(result.gaps, row.gaps) << row.what;
        const std::vector<SvgGroup> groups = dataGroups(result.bytes);
        EXPECT_EQ(lineLengths(groups, "temperature"), row.air) << row.what;
        EXPECT_EQ(lineLengths(groups, "pressure"), row.air) << row.what;
        EXPECT_EQ(lineLengths(groups, "dew-point"), row.dewPoint) << row.what;
    }
}

TEST(SeriesBreaks, AnIntervalBeyondOneAndAHalfTheMedianIsAGap) {
    const auto hours = [](std::initializer_list<int> offsets) {
        std::vector<UtcTime> times;
        for (const int h : offsets) times.push_back(at(1, 0) + std::chrono::hours(h));
        return times;
    };
    EXPECT_EQ(SeriesBreaks(hours({0, 6, 12, 18, 24})), std::vector<std::size_t>{});
    EXPECT_EQ(SeriesBreaks(hours({0, 6, 12, 24, 30})), std::vector<std::size_t>{3});
    EXPECT_EQ(SeriesBreaks(hours({0, 3, 6, 9, 12, 15, 24})), std::vector<std::size_t>{6});
    // Hourly with one three-hour and one six-hour hole.
    EXPECT_EQ(SeriesBreaks(hours({0, 1, 2, 3, 6, 7, 8, 14, 15})), (std::vector<std::size_t>{4, 7}));
    // Two intervals: their mean is the usual one.
    EXPECT_EQ(SeriesBreaks(hours({0, 6, 48})), std::vector<std::size_t>{2});
    // One interval alone tells nothing of what is usual.
    EXPECT_EQ(SeriesBreaks(hours({0, 48})), std::vector<std::size_t>{});
    EXPECT_EQ(SeriesBreaks(hours({0})), std::vector<std::size_t>{});
}

TEST(RenderMeteogram, ABadRequestGivesItsMessageAndNoFile) {
    MeteogramRequest tooSmall = sixHourly({}, {});
    tooSmall.width = 200;
    MeteogramRequest backwards = sixHourly({}, {});
    backwards.from = at(18, 0);
    backwards.to = at(17, 0);
    MeteogramRequest outside = sixHourly({}, {});
    outside.from = at(20, 0);
    outside.to = at(21, 0);
    const struct {
        const MeteogramRequest* request;
        const char* error;
    } rows[] = {
        {&tooSmall, "the meteogram's size must be 480 to 8192 pixels wide and 560 to 8192 high"},
        {&backwards, "the meteogram's period must end after it begins"},
        {&outside, "no observation of station 15420 to draw"},
    };
    for (const auto& row : rows) {
        const MeteogramResult result = RenderMeteogram(*row.request, ChartFormat::Png);
        EXPECT_TRUE(result.bytes.empty()) << row.error;
        EXPECT_EQ(result.errors, std::vector<std::string>{row.error});
    }
}

TEST(MeteogramCli, UsageErrorsWriteNothing) {
    QTemporaryDir dir;
    const std::string png = dir.filePath("m.png").toStdString();
    const std::string gif = dir.filePath("m.gif").toStdString();
    const std::string file = romanianBulletins(true).front();
    const struct {
        std::vector<std::string> args;
        std::string message;
    } rows[] = {
        {{"-o", png, file}, "the station is needed: --station IIiii"},
        {{"--station", "15420,15280", "-o", png, file}, "a meteogram is of one station; --station names 2"},
        {{"--station", ",", "-o", png, file}, "--station needs at least one station"},
        {{"--station", "15420", "-o", gif, file},
         "the output file must end in .png, .svg or .pdf: '" + gif + "'"},
        {{"--station", "15420", file}, "the output file is needed: -o OUT"},
        {{"--station", "15420", "--size", "100x100", "-o", png, file},
         "--size needs WIDTHxHEIGHT in pixels, 480x560 to 8192x8192: '100x100'"},
        {{"--station", "15420", "--from", "yesterday", "-o", png, file},
         "--from 'yesterday' is no time: give YYYY-MM-DD, YYYY-MM-DDTHH or YYYY-MM-DDTHH:MM (UTC)"},
        {{"--station", "15420", "--store", "s.sqlite", "-o", png, file},
         "give either --store or input files, not both"},
    };
    for (const auto& row : rows) {
        const CliResult run = runCli(RunMeteogramCli, row.args, "");
        EXPECT_EQ(run.exitCode, kExitUsage) << row.message;
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "vantrel-cli meteogram: " + row.message);
        EXPECT_NE(run.err.find("Usage: vantrel-cli meteogram"), std::string::npos) << row.message;
    }
    EXPECT_FALSE(fs::exists(png));
    EXPECT_FALSE(fs::exists(gif));
}

TEST(MeteogramCli, NoObservationOfTheStationIsAnErrorAndWritesNothing) {
    QTemporaryDir dir;
    const std::string out = dir.filePath("m.png").toStdString();
    const struct {
        std::vector<std::string> args;
        std::string err;
    } rows[] = {
        {with({"--station", "99999", "-o", out}, romanianBulletins(true)),
         "vantrel-cli meteogram: no observation of station 99999\n"},
        {with({"--station", "15420", "--from", "2023-01-19", "-o", out}, romanianBulletins(true)),
         "vantrel-cli meteogram: no observation of station 15420 from 2023-01-19T00:00:00Z\n"},
        {{"--station", "78328", "--date", "2023-01", "-o", out, kCubanBulletins},
         "vantrel-cli meteogram: no observation of station 78328: its 1 report is NIL\n"},
        // The input that could not be read is named, and may have held the station: nothing more is said.
        {{"--station", "15420", "-o", out, "tests/data/no-such-file"},
         "vantrel-cli meteogram: cannot read 'tests/data/no-such-file': No such file or directory\n"},
    };
    for (const auto& row : rows) {
        const CliResult run = runCli(RunMeteogramCli, row.args, "");
        EXPECT_EQ(run.exitCode, kExitFailure);
        EXPECT_EQ(run.err, row.err);
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST(MeteogramAxes, TicksFallOnRoundTimesAndScalesOnRoundSteps) {
    const std::vector<UtcTime> threeHourly = TimeTicks(at(17, 5), at(18, 15), 3);
    ASSERT_EQ(threeHourly.size(), 12u);
    EXPECT_EQ(FormatUtcTime(threeHourly.front()), "2023-01-17T06:00:00Z");
    EXPECT_EQ(FormatUtcTime(threeHourly.back()), "2023-01-18T15:00:00Z");
    for (const UtcTime tick : TimeTicks(at(3, 7), at(28, 0), 48)) {
        EXPECT_EQ(tick, std::chrono::floor<std::chrono::days>(tick)) << FormatUtcTime(tick);
    }
    EXPECT_EQ(TickHours(32, 34), 3);
    EXPECT_EQ(TickHours(40, 34), 1);
    EXPECT_EQ(TickHours(1.5, 34), 24);
    EXPECT_EQ(TickHours(1.2, 34), 48);

    EXPECT_EQ(DayLabel(at(17, 12), DayLabelForm::Full), "Tue 17 Jan 2023");
    EXPECT_EQ(DayLabel(at(1, 0), DayLabelForm::WeekdayDayMonth), "Sun 1 Jan");
    EXPECT_EQ(DayLabel(at(18, 23), DayLabelForm::DayMonth), "18 Jan");
    EXPECT_EQ(DayLabel(at(18, 23), DayLabelForm::Day), "18");
    EXPECT_EQ(FullTimeLabel(at(18, 6)), "Wed 18 Jan 2023 06:00 UTC");

    const struct {
        double least, most, span;
        int ticks;
        bool fromZero;
        double low, high, step;
    } scales[] = {
        {999.4, 1003.5, 4, 9, false, 999, 1003.5, 0.5},
        {-6.4, -1.9, 4, 11, false, -6.5, -1.5, 0.5},
        {0.3, 20.2, 4, 11, false, 0, 22, 2},
        {0, 0.115, 1, 5, true, 0, 1, 0.2},
        {0, 13.8, 1, 5, true, 0, 15, 5},
        {5, 5, 4, 8, false, 3, 7, 0.5},
    };
    for (const auto& row : scales) {
        const ValueScale scale = NiceScale(row.least, row.most, row.span, row.ticks, row.fromZero);
        EXPECT_DOUBLE_EQ(scale.low, row.low) << row.least << ".." << row.most;
        EXPECT_DOUBLE_EQ(scale.high, row.high) << row.least << ".." << row.most;
        EXPECT_DOUBLE_EQ(scale.step, row.step) << row.least << ".." << row.most;
        EXPECT_LE((scale.high - scale.low) / scale.step, row.ticks + 1e-9);
    }
}

TEST(MeteogramCli, WhatCouldNotBeReadIsNamedAndFailsTheRunButTheDrawingIsWritten) {
    QTemporaryDir empty;
    QTemporaryDir dir;
    const std::string out = dir.filePath("m.svg").toStdString();
    const CliResult run = runCli(
        RunMeteogramCli,
        with({"--station", "15420", "-C", empty.path().toStdString(), "-o", out}, romanianBulletins(true)),
        "");
    EXPECT_EQ(run.exitCode, kExitFailure);
    const std::vector<std::string> lines = linesOf(run.err);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "vantrel-cli meteogram: cannot read '" + empty.path().toStdString() +
                                 "/data/stations.tsv': No such file or directory");
    EXPECT_NE(run.err.find("res/ccov/6.bmp"), std::string::npos) << run.err;
    // Without the table the number alone names the station; the times are all drawn.
    const std::string svg = readFile(out);
    EXPECT_EQ(svgTitle(svg), "15420");
    EXPECT_EQ(timesWith(dataGroups(svg), "data-wind-kt"), kFiveTimes);
}

}  // namespace
