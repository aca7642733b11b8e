#include <gtest/gtest.h>
#include <zlib.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_commands.h"
#include "report/report_input.h"
#include "report/report_writers.h"
#include "tests/cli_test_support.h"
#include "tests/test_files.h"

// The commands that read bulletins: parse, explain, chart, and decode and plot with --bulletins. The tests
// run in the project root, with res/ and data/ at hand; the bulletins are copies under tests/data/.
namespace {

namespace fs = std::filesystem;

QJsonObject jsonOf(const std::string& line) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << ": " << line;
    return document.object();
}

std::vector<std::string> romanianBulletins2023() {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator("tests/data/romania_2023")) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// Both Cuban bulletins: every station report in order, NIL ones listed as such.
TEST(ParseCli, GivesOneObjectPerStationReportOfBothBulletins) {
    const CliResult result = runCli(RunParseCli, {kCubanBulletins}, "");
    ASSERT_EQ(result.exitCode, kExitOk) << result.err;
    EXPECT_EQ(result.err, "");
    const std::vector<std::string> lines = linesOf(result.out);
    ASSERT_EQ(lines.size(), 68u);

    std::set<std::string> headings;
    std::vector<std::string> nil;
    std::set<int> sections;
    for (const std::string& line : lines) {
        const QJsonObject report = jsonOf(line);
        EXPECT_EQ(report["schema"].toInt(), kParseSchemaVersion);
        EXPECT_EQ(report["source"].toObject()["file"].toString().toStdString(), kCubanBulletins);
        headings.insert(report["source"].toObject()["heading"].toString().toStdString());
        EXPECT_EQ(report["type"].toString(), "AAXX");
        if (report["nil"].toBool()) {
            nil.push_back(report["station"].toString().toStdString());
            EXPECT_TRUE(report["values"].isNull());
            continue;
        }
        EXPECT_TRUE(report["report"].toString().startsWith("AAXX 31001 "));
        for (const QJsonValue group : report["groups"].toArray()) {
            sections.insert(group.toObject()["section"].toInt());
            EXPECT_NE(group.toObject()["status"].toString(), "not placed")
                << report["station"].toString().toStdString() << " "
                << group.toObject()["text"].toString().toStdString();
        }
    }
    EXPECT_EQ(headings, (std::set<std::string>{"SMCU20 MUHV 310000", "SMCU40 MUHV 310000"}));
    EXPECT_EQ(nil, (std::vector<std::string>{"78328", "78332"}));
    EXPECT_TRUE(sections.contains(3));
    EXPECT_TRUE(sections.contains(5));

    // The first report, value by value where the values are plain.
    const QJsonObject first = jsonOf(lines.front());
    EXPECT_EQ(first["station"].toString(), "78310");
    EXPECT_EQ(first["source"].toObject()["line"].toInt(), 4);
    const QJsonObject values = first["values"].toObject();
    EXPECT_DOUBLE_EQ(values["air_temperature"].toDouble(), 25.0);
    EXPECT_DOUBLE_EQ(values["sea_level_pressure"].toDouble(), 1010.4);
    EXPECT_DOUBLE_EQ(values["visibility"].toDouble(), 20000);
    // CH is '/' in 8597/: given as not reported (null), while an absent group has no key at all.
    EXPECT_TRUE(values.contains("high_cloud"));
    EXPECT_TRUE(values["high_cloud"].isNull());
    EXPECT_FALSE(values.contains("relative_humidity"));
    EXPECT_EQ(first["verdict"].toObject()["status"].toString(), "decoded");
}

TEST(ParseCli, CsvHasOneRowPerReportUnderAFixedHeader) {
    const CliResult result = runCli(RunParseCli, {"--csv", kRomanianBulletin}, "");
    ASSERT_EQ(result.exitCode, kExitOk) << result.err;
    const std::vector<std::string> lines = linesOf(result.out);
    ASSERT_EQ(lines.size(), 1u + 23u);
    const auto fields = [](const std::string& line) {
        // No field of these bulletins is quoted, so the commas count the columns.
        return std::count(line.begin(), line.end(), ',') + 1;
    };
    EXPECT_EQ(lines[0].rfind("file,line,offset,heading,type,station,nil,day,hour,minute,", 0), 0u);
    for (const std::string& line : lines) EXPECT_EQ(fields(line), fields(lines[0])) << line;
    EXPECT_EQ(lines[1].rfind(std::string(kRomanianBulletin) + ",", 0), 0u);
}

// A file that cannot be read is said to be so, and the others are still read; invalid groups in a report
// are data, not a failure.
TEST(ParseCli, AnUnreadableFileFailsWithoutLosingTheOthers) {
    const CliResult result =
        runCli(RunParseCli, {"tests/data/no-such-file", "-"}, "AAXX 10061 11035 11234 88695 11020 21015=\n");
    EXPECT_EQ(result.exitCode, kExitFailure);
    EXPECT_EQ(result.err,
              "vantrel-cli parse: cannot read 'tests/data/no-such-file': No such file or directory\n");
    ASSERT_EQ(linesOf(result.out).size(), 1u);
    const QJsonObject report = jsonOf(linesOf(result.out)[0]);
    EXPECT_EQ(report["verdict"].toObject()["status"].toString(), "invalid");

    const CliResult good = runCli(RunParseCli, {}, "AAXX 10061 11035 11234 88695 11020 21015=\n");
    EXPECT_EQ(good.exitCode, kExitOk);
}

// The bytes in gzip form (RFC 1952), as `gzip` writes them.
std::string gzipOf(const std::string& text) {
    z_stream stream{};
    // 16 + the largest window: a gzip header and trailer rather than zlib's.
    EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY),
              Z_OK);
    std::string out(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// gzip files are read as the text they hold; an input that holds no report is named, and only when no input
// at all held one does the run fail.
TEST(ParseCli, ReadsGzipAndNamesAnInputWithoutReports) {
    QTemporaryDir scratch;
    const fs::path folder(scratch.path().toStdString());
    const std::string bulletins = readFile(kCubanBulletins);
    const std::string packed = gzipOf(bulletins);
    const auto write = [&folder](const char* name, const std::string& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return (folder / name).string();
    };
    const std::string gz = write("WX.00.gz", packed);
    const std::string twice = write("twice.gz", packed + packed);
    const std::string cut = write("cut.gz", packed.substr(0, packed.size() - 20));
    std::string badMethod = packed;
    badMethod[2] = '\x07';  // CM: 8 (deflate) is the only method gzip defines
    const std::string broken = write("broken.gz", badMethod);
    const std::string empty = write("empty.txt", "");
    // Text of exactly one 64 KiB block of inflated output: the member ends where a block does.
    std::string blockText;
    while (blockText.size() + 40 <= 64 * 1024) blockText += "AAXX 31001 78310 01470 70303 10250=\n";
    blockText.resize(64 * 1024, '\n');
    const std::string block = write("block.gz", gzipOf(blockText));
    const std::string prose = "README.md";
    // What parse makes of the text on standard input, with `name` as the reports' file.
    const auto named = [](const std::string& text, const std::string& name) {
        std::string out;
        for (const std::string& line : linesOf(runCli(RunParseCli, {}, text).out)) {
            const std::size_t at = line.find("\"file\":\"-\"") + 8;
            out += line.substr(0, at) + name + line.substr(at + 1) + "\n";
        }
        return out;
    };
    const std::string plainOut = runCli(RunParseCli, {kCubanBulletins}, "").out;
    const char* kPrefix = "vantrel-cli parse: ";
    const struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        int exitCode;
        std::string out;  // "*": not compared
        std::string err;
    } cases[] = {
        {"gzip file", {gz}, "", kExitOk, named(bulletins, gz), ""},
        {"two gzip members one after the other",
         {twice},
         "",
         kExitOk,
         named(bulletins + bulletins, twice),
         ""},
        {"gzip on standard input", {}, packed, kExitOk, named(bulletins, "-"), ""},
        {"gzip of exactly one block", {block}, "", kExitOk, named(blockText, block), ""},
        {"gzip cut short",
         {cut},
         "",
         kExitFailure,
         "*",
         kPrefix + std::string("cannot read '") + cut + "': the gzip data end too early\n"},
        {"gzip of an unknown method",
         {broken},
         "",
         kExitFailure,
         "",
         kPrefix + std::string("cannot read '") + broken +
             "': not valid gzip data (unknown compression method)\n"},
        {"a text without reports",
         {prose},
         "",
         kExitFailure,
         "",
         kPrefix + std::string("no report found in 'README.md'\n")},
        {"an empty file",
         {empty},
         "",
         kExitFailure,
         "",
         kPrefix + std::string("no report found in '") + empty + "'\n"},
        {"empty standard input",
         {},
         "",
         kExitFailure,
         "",
         kPrefix + std::string("no report found in standard input\n")},
        {"one file without reports among others",
         {prose, kCubanBulletins},
         "",
         kExitOk,
         plainOut,
         kPrefix + std::string("no report found in 'README.md'\n")},
    };
    for (const Case& c : cases) {
        const CliResult result = runCli(RunParseCli, c.args, c.input);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.name;
        if (c.out != "*") {
            EXPECT_EQ(result.out, c.out) << c.name;
        }
        EXPECT_EQ(result.err, c.err) << c.name;
    }
    // explain reads its FILEs one by one, and fails only when none of them (nor a quoted report) held one.
    const struct ExplainCase {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
    } explainCases[] = {
        {"a text alone", {prose}, kExitFailure},
        {"a text and a bulletin", {prose, kCubanBulletins}, kExitOk},
        {"a quoted report and a text", {"AAXX 22091 12105 40520 41505=", prose}, kExitOk},
        {"gzip", {gz}, kExitOk},
    };
    for (const ExplainCase& c : explainCases) {
        const CliResult result = runCli(RunExplainCli, c.args, "");
        EXPECT_EQ(result.exitCode, c.exitCode) << c.name;
        const bool hasText = std::find(c.args.begin(), c.args.end(), prose) != c.args.end();
        EXPECT_EQ(result.err, hasText ? "vantrel-cli explain: no report found in 'README.md'\n" : "")
            << c.name;
    }
    // What arrived before the cut is kept: all but the last reports.
    const std::size_t cutReports = linesOf(runCli(RunParseCli, {cut}, "").out).size();
    EXPECT_GT(cutReports, 60u);
    EXPECT_LE(cutReports, 68u);
}

// Standard input that gives its text, then fails as a device does.
class FailsAfterText : public FailingBuffer {
  public:
    explicit FailsAfterText(std::string text) : m_text(std::move(text)) {
        setg(m_text.data(), m_text.data(), m_text.data() + m_text.size());
    }

  private:
    std::string m_text;
};

// The reports that arrived before a read failed are still handed over, and what handling them does to errno
// (writing a file, flushing the output) does not replace the failed read's reason.
TEST(ReadReports, AReadThatFailsAfterSomeReportsKeepsItsOwnReason) {
    // More than one 64 KiB block, so that the first block arrives whole; its last report is cut by the block
    // boundary and handed over only after the failure.
    std::string text;
    while (text.size() < 70 * 1024) text += "AAXX 31001 78310 01470 70303 10250 20214 30094=\n";
    FailsAfterText failing(text);
    std::istream in(&failing);
    std::ostringstream err;
    int reports = 0;
    const bool allRead = ReadReports({}, in, "test: ", err, [&reports](const BulletinReport&) {
        ++reports;
        errno = ENOENT;
        return true;
    });
    EXPECT_FALSE(allRead);
    EXPECT_EQ(err.str(), "test: cannot read standard input: Is a directory\n");
    EXPECT_GT(reports, 64 * 1024 / 48);
}

TEST(ExplainCli, ShowsEachGroupWithItsMeaningAndDiagnosis) {
    struct Case {
        const char* report;
        std::vector<std::string> shown;
    };
    const std::vector<Case> cases = {
        {"AAXX 10061 11035 11234 88695 11020 21015=",
         {"AAXX report of 11035, day 10 at 06:00 UTC", "88695   Nddff",
          "** invalid: dd = 86 is not a wind direction (code table 0877: 00 to 36, or 99)",
          "air temperature -2 degC"}},
        {"AAXX 31001 78370 78370 11540 70000 10272=",
         {"78370   IIiii", "** invalid: \"78370\" repeats IIiii", "11540   iRixhVV"}},
        {"AAXX 31001 78328 NIL=", {"AAXX report of 78328: NIL"}},
    };
    for (const Case& c : cases) {
        const CliResult result = runCli(RunExplainCli, {c.report}, "");
        EXPECT_EQ(result.exitCode, kExitOk) << c.report;
        for (const std::string& shown : c.shown) {
            EXPECT_NE(result.out.find(shown), std::string::npos)
                << c.report << ": no \"" << shown << "\" in\n"
                << result.out;
        }
    }
    const CliResult split = runCli(RunExplainCli, {"AAXX", "22091", "12105"}, "");
    EXPECT_EQ(split.exitCode, kExitUsage);
}

// What explain says of real and typical groups, each line as people read it.
TEST(ExplainCli, SaysWhatTheManualSays) {
    struct Case {
        const char* name;
        const char* report;
        std::vector<std::string> shown;
        std::vector<std::string> notShown;
    };
    const std::vector<Case> cases = {
        {"station number keeps its leading zero",
         "AAXX 16064 07222 04661 83303 10162=",
         {"07222   IIiii        station number 07222"},
         {"station number 7222"}},
        {"a speed in knots is shown as sent and rounded in m/s",
         "AAXX 21124 15015 42570 22503 10150=",
         {"wind speed 3 kt, 1.5 m/s"},
         {"1.54333"}},
        {"ff 99 shows the speed of 00fff and is not flagged",
         "AAXX 20104 89646 46/// /2299 00113 29079=",
         {"/2299   Nddff", "wind speed 113 kt, 58.1 m/s: given by 00fff"},
         {"99 kt", "50.9 m/s", "not plausible"}},
        {"dd 99 is a variable wind",
         "AAXX 21121 15015 42570 29902 10150=",
         {"wind direction: variable (99) (code table 0877)"},
         {"not reported (99)"}},
        {"N 9",
         "AAXX 21121 15015 42570 92505 10150=",
         {"total cloud cover 9: sky obscured by fog or other meteorological phenomena (code table 2700)"},
         {"cannot be estimated"}},
        {"N solidus",
         "AAXX 21121 15015 42570 /2505 10150=",
         {"total cloud cover: cloud cover indiscernible, or not observed (code table 2700)"},
         {}},
        {"sss 998",
         "AAXX 21121 15015 42570 22505 10150 333 4/998=",
         {"snow depth: snow cover, not continuous (998) (code table 3889)"},
         {"snow depth: not reported"}},
        {"54g0sndT",
         "AAXX 21121 15015 42570 22505 10150 333 54012=",
         {"temperature change -12 degC: 12 degC (code table 0822)"},
         {}},
        {"907tt",
         "AAXX 21121 15015 42570 22505 10150 333 90768 91118=",
         {"period of next group 18 h: more than 18 hours (code table 4077)", "speed period 18 h"},
         {"not reported (68)"}},
        {"900tt with a figure that is no time",
         "AAXX 21121 15015 42570 22505 10150 333 90083=",
         {"variation location or intensity 83: in the distance (code table 4077)"},
         {"not reported (83)"}},
        {"6FFFF after 55SSS",
         "AAXX 21121 15015 12570 22505 10150 60010 333 55055 01234 60329=",
         {"60329   6F24F24F24F24"},
         {"precipitation amount 32", "iR = 1"}},
        {"text after = that starts a report of the same section 0",
         "AAXX 31001 78310 01470 70303 10250 20214 87359= 91118",
         {"report of 91118, day 31 at 00:00 UTC: 1 group missing",
          "@17     iRixhVV      ** invalid: section 1 absent: the report ends after section 0"},
         {"91118, day 31 at 00:00 UTC: every group decoded"}},
        {"text after = that is no report",
         "AAXX 31001 78310 01470 70303 10250 20214= XYZ 12345",
         {"text that is no report: 2 groups not placed", "\"XYZ\" stands where a report should begin"},
         {}},
        {"a wind group left out",
         "AAXX 31001 78310 01470 10250 20214 30094=",
         {"@23     Nddff        ** invalid: Nddff missing: 10250 read as 1snTTT", "10250   1snTTT"},
         {"wind direction"}},
    };
    for (const Case& c : cases) {
        const CliResult result = runCli(RunExplainCli, {c.report}, "");
        EXPECT_EQ(result.exitCode, kExitOk) << c.name << ": " << result.err;
        for (const std::string& shown : c.shown) {
            EXPECT_NE(result.out.find(shown), std::string::npos) << c.name << ": no \"" << shown << "\" in\n"
                                                                 << result.out;
        }
        for (const std::string& absent : c.notShown) {
            EXPECT_EQ(result.out.find(absent), std::string::npos) << c.name << ": \"" << absent << "\" in\n"
                                                                  << result.out;
        }
    }
}

// explain reads files and standard input as parse does; a report given as one argument is still read.
TEST(ExplainCli, ReadsFilesStandardInputAndQuotedReports) {
    QTemporaryDir scratch;
    const std::string file = (fs::path(scratch.path().toStdString()) / "reports.txt").string();
    std::ofstream(file) << "AAXX 31001 78310 01470 70303 10250 20214=\n";
    const std::string report = "AAXX 21121 15015 42570 22505 10150=";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        int exitCode;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"a file", {file}, "", kExitOk, file + ":1: AAXX report of 78310"},
        {"standard input by -", {"-"}, report + "\n", kExitOk, "-:1: AAXX report of 15015"},
        {"standard input by default", {}, report + "\n", kExitOk, "-:1: AAXX report of 15015"},
        {"a quoted report", {report}, "", kExitOk, "argument 1:1: AAXX report of 15015"},
        {"a file and a report", {file, report}, "", kExitOk, "argument 2:1: AAXX report of 15015"},
        {"a file that is not there", {"tests/data/no-such-file"}, "", kExitFailure, ""},
    };
    for (const Case& c : cases) {
        const CliResult result = runCli(RunExplainCli, c.args, c.input);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.name << ": " << result.err;
        if (!c.shown.empty()) {
            EXPECT_NE(result.out.find(c.shown), std::string::npos) << c.name << ":\n" << result.out;
        }
    }
    const CliResult missing = runCli(RunExplainCli, {"tests/data/no-such-file"}, "");
    EXPECT_EQ(missing.err,
              "vantrel-cli explain: cannot read 'tests/data/no-such-file': No such file or directory\n");
    const CliResult help = runCli(RunExplainCli, {"--help"}, "");
    EXPECT_NE(help.out.find("Usage: vantrel-cli explain [--station LIST]"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("FILE '-' or no argument reads standard input"), std::string::npos) << help.out;
}

// parse lists what a report lacks beside its groups, and text that is no report as a record of its own.
TEST(ParseCli, ListsAbsentGroupsAndTextThatIsNoReport) {
    const CliResult result =
        runCli(RunParseCli, {}, "AAXX 31001 78310 01470 70303 10250 20214 87359= 91118= XYZ 12345\n");
    ASSERT_EQ(result.exitCode, kExitOk) << result.err;
    const std::vector<std::string> lines = linesOf(result.out);
    ASSERT_EQ(lines.size(), 3u) << result.out;

    const QJsonObject second = jsonOf(lines[1]);
    EXPECT_EQ(second["schema"].toInt(), kParseSchemaVersion);
    EXPECT_EQ(second["station"].toString(), "91118");
    EXPECT_FALSE(second["stray"].toBool());
    const QJsonArray missing = second["missing"].toArray();
    ASSERT_EQ(missing.size(), 1);
    EXPECT_EQ(missing[0].toObject()["form"].toString(), "iRixhVV");
    EXPECT_EQ(missing[0].toObject()["offset"].toInt(), 17);
    EXPECT_EQ(missing[0].toObject()["status"].toString(), "invalid");
    EXPECT_EQ(second["verdict"].toObject()["status"].toString(), "invalid");
    EXPECT_EQ(second["verdict"].toObject()["missing"].toInt(), 1);

    const QJsonObject third = jsonOf(lines[2]);
    EXPECT_TRUE(third["stray"].toBool());
    EXPECT_EQ(third["type"].toString(), "unknown");
    EXPECT_EQ(third["report"].toString(), "XYZ 12345");
    EXPECT_EQ(third["groups"].toArray().size(), 2);
    EXPECT_EQ(third["verdict"].toObject()["status"].toString(), "not placed");

    // An invalid group's values stay out of the values.
    const CliResult invalid = runCli(RunParseCli, {}, "AAXX 10061 11035 11234 88695 11020 21015=\n");
    const QJsonObject values = jsonOf(linesOf(invalid.out)[0])["values"].toObject();
    EXPECT_FALSE(values.contains("total_cloud"));
    EXPECT_FALSE(values.contains("wind_speed"));
    EXPECT_DOUBLE_EQ(values["air_temperature"].toDouble(), -2.0);
}

// decode and plot read bulletins as they come: each station report once, NIL ones left out.
TEST(BulletinsOption, DecodeAndPlotEveryReportOfTheBulletins) {
    const CliResult decoded = runCli(RunDecodeCli, {"--bulletins", kCubanBulletins}, "");
    ASSERT_EQ(decoded.exitCode, kExitOk) << decoded.err;
    const std::vector<std::string> records = linesOf(decoded.out);
    ASSERT_EQ(records.size(), 66u);
    // The first is the record of its report as one line gives it.
    const CliResult oneLine = runCli(
        RunDecodeCli,
        {"AAXX 31001 78310 01470 70303 10250 20214 30094 40104 56004 60111 70398 8597/ 333 10320 20240 31/// "
         "54416 56999 57982 59015 60117 70114 82818 87359 849// 90425 91118 91536 92013="},
        "");
    EXPECT_EQ(records.front() + "\n", oneLine.out);

    QTemporaryDir scratch;
    const std::string pattern = (fs::path(scratch.path().toStdString()) / "%02d.svg").string();
    const CliResult plotted = runCli(RunPlotCli, {"--bulletins", "-o", pattern, kRomanianBulletin}, "");
    ASSERT_EQ(plotted.exitCode, kExitOk) << plotted.err;
    const fs::path folder(scratch.path().toStdString());
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 23);
    EXPECT_NE(readFile(folder / "01.svg").find(">15015</text>"), std::string::npos);
}

// The Cuban bulletins on a chart: each drawn station once, at the position the shipped table gives it, the
// stations it lacks listed on standard error, and the footer counting them.
TEST(ChartCli, ChartsTheBulletinsAndListsWhatItCannotPlace) {
    QTemporaryDir scratch;
    const fs::path svg = fs::path(scratch.path().toStdString()) / "cuba.svg";
    // The bulletins' file name gives no month: the user does.
    const CliResult result =
        runCli(RunChartCli, {"-o", svg.string(), "--date", "2022-03", kCubanBulletins}, "");
    ASSERT_EQ(result.exitCode, kExitOk) << result.err;
    const std::vector<std::string> unplaced = linesOf(result.err);
    ASSERT_EQ(unplaced.size(), 6u) << result.err;
    EXPECT_EQ(unplaced[0],
              "vantrel-cli chart: no known position for station 78308 (tests/data/WX.00 line 58)");

    const std::string chart = readFile(svg);
    const std::regex group("<g data-station=\"([0-9]+)\" data-lat=\"([-0-9.]+)\" data-lon=\"([-0-9.]+)\"");
    std::set<std::string> drawn;
    for (auto it = std::sregex_iterator(chart.begin(), chart.end(), group); it != std::sregex_iterator();
         ++it) {
        EXPECT_TRUE(drawn.insert((*it)[1].str()).second) << (*it)[1].str() << " drawn twice";
        if ((*it)[1].str() == "78360") {  // Cabo Cruz, 19.85 N 77.23 W
            EXPECT_EQ((*it)[2].str(), "19.85");
            EXPECT_EQ((*it)[3].str(), "-77.23");
        }
    }
    EXPECT_TRUE(drawn.contains("78360"));
    std::smatch footer;
    ASSERT_TRUE(
        std::regex_search(chart, footer, std::regex("([0-9]+) station models drawn; ([0-9]+) left out")));
    EXPECT_EQ(std::stoul(footer[1].str()), drawn.size());
    // 66 reports but the two NIL ones, 6 of them without a position: the rest are drawn or left out.
    EXPECT_EQ(drawn.size() + std::stoul(footer[2].str()), 60u);
    EXPECT_NE(chart.find("6 without a known position"), std::string::npos);
    EXPECT_NE(chart.find("SMCU20/SMCU40 MUHV 310000: 2022-03-31 00:00 UTC"), std::string::npos);

    // --verbose names each station left out, none of them drawn.
    const CliResult verbose =
        runCli(RunChartCli, {"--verbose", "-o", svg.string(), "--date", "2022-03", kCubanBulletins}, "");
    ASSERT_EQ(verbose.exitCode, kExitOk) << verbose.err;
    const std::regex leftOut(
        "vantrel-cli chart: left out for lack of room: ([0-9]+) \\(pixel [0-9]+,[0-9]+\\)");
    std::size_t listed = 0;
    for (const std::string& line : linesOf(verbose.err)) {
        std::smatch match;
        if (!std::regex_match(line, match, leftOut)) continue;
        ++listed;
        EXPECT_FALSE(drawn.contains(match[1].str())) << line;
    }
    EXPECT_EQ(listed, std::stoul(footer[2].str()));
}

// --ids writes each drawn station's identifier under its model, inside its group; without it, none.
TEST(ChartCli, IdsNameEachDrawnModel) {
    QTemporaryDir scratch;
    const fs::path svg = fs::path(scratch.path().toStdString()) / "cuba.svg";
    const std::regex group("<g data-station=\"([0-9]+)\"");
    for (const bool ids : {false, true}) {
        std::vector<std::string> args = {"-o", svg.string(), "--date", "2022-03", kCubanBulletins};
        if (ids) args.insert(args.begin(), "--ids");
        const CliResult result = runCli(RunChartCli, args, "");
        ASSERT_EQ(result.exitCode, kExitOk) << result.err;
        const std::string chart = readFile(svg);
        // Each group runs (its inner groups with it) to the next station's.
        std::vector<std::pair<std::string, std::size_t>> starts;
        for (auto it = std::sregex_iterator(chart.begin(), chart.end(), group); it != std::sregex_iterator();
             ++it) {
            starts.emplace_back((*it)[1].str(), static_cast<std::size_t>(it->position()));
        }
        ASSERT_GT(starts.size(), 10u);
        for (std::size_t i = 0; i < starts.size(); ++i) {
            const std::size_t end = i + 1 < starts.size() ? starts[i + 1].second : chart.size();
            const std::string body = chart.substr(starts[i].second, end - starts[i].second);
            EXPECT_EQ(body.find(">" + starts[i].first + "</text>") != std::string::npos, ids)
                << starts[i].first;
        }
    }
}

// Of bulletins of several times, one time is drawn, each station once in its current version; the footer
// counts the rest apart from the models left out for room.
TEST(ChartCli, DrawsOneTimeWithTheCurrentVersionsOrEveryTimeOnItsOwnPage) {
    QTemporaryDir scratch;
    const fs::path folder(scratch.path().toStdString());
    std::vector<std::string> args = {"-o", (folder / "latest.svg").string()};
    const std::vector<std::string> bulletins = romanianBulletins2023();
    args.insert(args.end(), bulletins.begin(), bulletins.end());
    CliResult result = runCli(RunChartCli, args, "");
    ASSERT_EQ(result.exitCode, kExitOk) << result.err;
    std::string chart = readFile(folder / "latest.svg");
    EXPECT_NE(
        chart.find("SMRO01 YRBK 181200: 2023-01-18 12:00 UTC (the latest main hour with the most stations)"),
        std::string::npos);

    args[1] = (folder / "noon.svg").string();
    args.insert(args.begin(), {"--time", "2023-01-17T12"});
    result = runCli(RunChartCli, args, "");
    ASSERT_EQ(result.exitCode, kExitOk) << result.err;
    chart = readFile(folder / "noon.svg");
    EXPECT_NE(chart.find("SMRO01 YRBK 171200 with CCA, CCB: 2023-01-17 12:00 UTC<"), std::string::npos);
    std::smatch footer;
    ASSERT_TRUE(
        std::regex_search(chart, footer,
                          std::regex("([0-9]+) station models drawn; ([0-9]+) left out for lack of room; 0 "
                                     "without a known position; 141 reports of other times; 25 earlier "
                                     "versions and duplicates")));
    // Every one of the 23 stations is drawn, none left out for room.
    EXPECT_EQ(std::stoi(footer[1].str()), 23);
    EXPECT_EQ(std::stoi(footer[2].str()), 0);

    args[1] = "2023-01-17T13";
    args[3] = (folder / "none.svg").string();
    result = runCli(RunChartCli, args, "");
    EXPECT_EQ(result.exitCode, kExitFailure);
    EXPECT_EQ(result.err, "vantrel-cli chart: no observation at 2023-01-17T13:00:00Z\n");
    EXPECT_FALSE(fs::exists(folder / "none.svg"));

    args[1] = "all";
    args[3] = (folder / "times.pdf").string();
    ASSERT_EQ(runCli(RunChartCli, args, "").exitCode, kExitOk);
    const std::string pdf = readFile(folder / "times.pdf");
    const std::regex pageObject("/Type /Page\\b");
    EXPECT_EQ(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), pageObject), std::sregex_iterator()),
              5);
    args[3] = (folder / "time.png").string();
    EXPECT_EQ(runCli(RunChartCli, args, "").exitCode, kExitUsage);
    args[3] = (folder / "time%d.png").string();
    ASSERT_EQ(runCli(RunChartCli, args, "").exitCode, kExitOk);
    for (int page = 1; page <= 5; ++page)
        EXPECT_TRUE(fs::exists(folder / ("time" + std::to_string(page) + ".png")));
    EXPECT_FALSE(fs::exists(folder / "time6.png"));
}

// A station without a known position is named once, with the count of its reports; after an input that
// could not be read or held no report, nothing is added about the chart's area.
TEST(ChartCli, NamesEachUnplacedStationOnceAndAddsNothingToAReadError) {
    QTemporaryDir scratch;
    const std::string out = (fs::path(scratch.path().toStdString()) / "chart.png").string();
    std::string hourly;
    for (int hour = 0; hour < 200; ++hour) {
        hourly += "AAXX 31001 99999 01470 70303 10250=\n";
        hourly += "AAXX 31001 99998 01470 70303 10250=\n";
    }
    const char* kPrefix = "vantrel-cli chart: ";
    const struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        std::string err;
    } cases[] = {
        {"200 reports of each of two stations",
         {"-o", out},
         hourly,
         kPrefix +
             std::string("no known position for station 99999 (200 reports, the first at standard input "
                         "line 1)\n") +
             kPrefix +
             "no known position for station 99998 (200 reports, the first at standard input line 2)\n" +
             kPrefix + "no station has a known position, so the chart needs an area\n"},
        {"a file that cannot be read",
         {"-o", out, "tests/data/no-such-file"},
         "",
         kPrefix + std::string("cannot read 'tests/data/no-such-file': No such file or directory\n")},
        {"a file without reports",
         {"-o", out, "README.md"},
         "",
         kPrefix + std::string("no report found in 'README.md'\n")},
        {"NIL reports only",
         {"-o", out},
         "AAXX 31001 78310 NIL=\n",
         kPrefix + std::string("no report to draw: every report is NIL\n")},
        {"a station table that cannot be read",
         {"--stations", "tests/data/no-such-table.csv", "-o", out, kCubanBulletins},
         "",
         kPrefix + std::string("cannot read 'tests/data/no-such-table.csv': No such file or directory\n")},
    };
    for (const Case& c : cases) {
        const CliResult result = runCli(RunChartCli, c.args, c.input);
        EXPECT_EQ(result.exitCode, kExitFailure) << c.name;
        EXPECT_EQ(result.err, c.err) << c.name;
        EXPECT_FALSE(fs::exists(out)) << c.name;
    }
}

TEST(ChartCli, UsageErrorsNothingToDrawAndBadStationTables) {
    QTemporaryDir scratch;
    const std::string out = (fs::path(scratch.path().toStdString()) / "chart.png").string();
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        int exitCode;
        const char* message;
    };
    const std::string badTable = (fs::path(scratch.path().toStdString()) / "stations.csv").string();
    std::ofstream(badTable) << "index,latitude,longitude\n78310,21.87,x\n78315,north,-83.68\n";
    const std::vector<Case> cases = {
        {"no output", {kCubanBulletins}, "", kExitUsage, "the output file is needed"},
        {"unknown ending", {"-o", "chart.gif"}, "", kExitUsage, "must end in .png, .svg or .pdf"},
        {"bad area", {"--area", "10,20,30", "-o", out}, "", kExitUsage, "--area:"},
        {"bad size", {"--size", "100x100", "-o", out}, "", kExitUsage, "--size needs WIDTHxHEIGHT"},
        {"isobars too fine",
         {"--isobars", "0.1", "-o", out},
         "",
         kExitUsage,
         "--isobars needs an interval of 0.5 to 100, or 0 for none: '0.1'"},
        {"isotherms not a number",
         {"--isotherms", "5C", "-o", out},
         "",
         kExitUsage,
         "--isotherms needs an interval"},
        {"isallobars negative",
         {"--isallobars", "-1", "-o", out},
         "",
         kExitUsage,
         "--isallobars needs an interval"},
        {"geocentric coordinates are no map",
         {"--proj", "+proj=geocent", "-o", out, kCubanBulletins},
         "",
         kExitUsage,
         "--proj: projection \"+proj=geocent\": not a map projection: geocent gives Earth-centred X, Y, Z"},
        {"nor are cartesian ones of a CRS",
         {"--proj", "EPSG:4978", "-o", out, kCubanBulletins},
         "",
         kExitUsage,
         "--proj: projection \"EPSG:4978\": not a map projection: a geocentric CRS gives Earth-centred X, Y, "
         "Z"},
        {"and a Cartesian step",
         {"--proj", "+proj=cart", "-o", out, kCubanBulletins},
         "",
         kExitUsage,
         "not a map projection: cart gives Earth-centred X, Y, Z"},
        {"nor a step that takes Earth-centred coordinates for its input",
         {"--proj", "+proj=topocentric +lon_0=10 +lat_0=50", "-o", out, kCubanBulletins},
         "",
         kExitUsage,
         "not a map projection: topocentric takes Earth-centred X, Y, Z"},
        {"nor one operation that takes no longitude and latitude",
         {"--proj", "+proj=helmert +x=10", "-o", out, kCubanBulletins},
         "",
         kExitUsage,
         "not a map projection: helmert does not take longitude and latitude"},
        {"a projection PROJ cannot read",
         {"--proj", "+proj=nosuch", "-o", out, kCubanBulletins},
         "",
         kExitUsage,
         "--proj: projection \"+proj=nosuch\": "},
        {"nobody to place",
         {"-o", out},
         "AAXX 31001 99999 01470 70303 10250=\n",
         kExitFailure,
         "no known position for station 99999 (standard input line 1)"},
        {"station table without a usable row",
         {"--stations", badTable, "-o", out, kCubanBulletins},
         "",
         kExitFailure,
         "stations.csv:2: longitude \"x\" is not a number from -180 to 180 (and no row of the table is "
         "usable)"},
        {"station table and reports both from standard input",
         {"--stations", "-", "-o", out},
         "index,latitude,longitude\n78310,21.87,-84.95\n",
         kExitUsage,
         "with --stations -, the reports come from FILEs or --store, not standard input"},
    };
    for (const Case& c : cases) {
        const CliResult result = runCli(RunChartCli, c.args, c.input);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.name << ": " << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << c.name << ": " << result.err;
    }
}

// The synthetic German bulletin with and without isobars: --no-isobars and --isobars 0 draw the same chart,
// which differs from the default one, and the last of the options given counts.
TEST(ChartCli, IsobarOptionsReachTheChart) {
    QTemporaryDir scratch;
    const auto chart = [&scratch](const std::vector<std::string>& options) {
        const std::string out = (fs::path(scratch.path().toStdString()) / "chart.png").string();
        std::vector<std::string> args = options;
        args.insert(args.end(), {"-o", out, "tests/data/analytic_germany/SMDL01_EDZW_171200.txt"});
        const CliResult result = runCli(RunChartCli, args, "");
        EXPECT_EQ(result.exitCode, kExitOk) << result.err;
        return readFile(out);
    };
    const std::string isobars = chart({});
    const std::string none = chart({"--no-isobars"});
    EXPECT_NE(isobars, none);
    EXPECT_EQ(chart({"--isobars", "0"}), none);
    EXPECT_EQ(chart({"--no-isobars", "--isobars", "4"}), isobars);
    EXPECT_NE(chart({"--isobars", "2"}), isobars);
    EXPECT_NE(chart({"--isotherms", "2", "--isallobars", "1"}), isobars);
}

// A station table from standard input, as '-' reads it everywhere; a bad row of it costs that row only.
// Symbol files or map data that cannot be read fail the run, though the chart is still written.
TEST(ChartCli, ReadsTheStationTableFromStandardInputAndFailsOnMissingData) {
    QTemporaryDir scratch;
    const fs::path folder(scratch.path().toStdString());
    const std::string table =
        "index,latitude,longitude\n78310,41.0,-4.0\nAWSBALAKA,-14.98,34.97\n78315,40.0,-3.0\n";
    const CliResult fromInput = runCli(
        RunChartCli, {"--stations", "-", "-o", (folder / "moved.svg").string(), kCubanBulletins}, table);
    ASSERT_EQ(fromInput.exitCode, kExitOk) << fromInput.err;
    EXPECT_NE(
        fromInput.err.find("vantrel-cli chart: standard input:3: index \"AWSBALAKA\" is not a WMO station "
                           "index (1 to 5 digits); the row is skipped"),
        std::string::npos)
        << fromInput.err;
    // The table from standard input moved 78310 and 78315 to Spain, a degree apart: the one
    // of them that decluttering keeps is drawn there.
    const std::string moved = readFile(folder / "moved.svg");
    EXPECT_TRUE(moved.find("data-station=\"78310\" data-lat=\"41\" data-lon=\"-4\"") != std::string::npos ||
                moved.find("data-station=\"78315\" data-lat=\"40\" data-lon=\"-3\"") != std::string::npos);

    // A folder with the symbols but no map data: the chart without land, and exit 1.
    const fs::path bare = folder / "bare";
    fs::create_directories(bare);
    fs::create_directory_symlink(fs::absolute("res"), bare / "res");
    const fs::path chart = folder / "bare.png";
    const CliResult noMap = runCli(
        RunChartCli, {"-C", bare.string(), "--stations", "-", "-o", chart.string(), kCubanBulletins}, table);
    EXPECT_EQ(noMap.exitCode, kExitFailure) << noMap.err;
    EXPECT_NE(noMap.err.find("cannot read map data"), std::string::npos) << noMap.err;
    EXPECT_TRUE(fs::exists(chart));
}

// A chart on which no station could be drawn fails and leaves an earlier good chart of that name alone.
TEST(ChartCli, AChartWithoutAStationReplacesNoEarlierOne) {
    QTemporaryDir scratch;
    const fs::path chart = fs::path(scratch.path().toStdString()) / "cuba.png";
    const CliResult good =
        runCli(RunChartCli, {"-o", chart.string(), "--date", "2022-03", kCubanBulletins}, "");
    ASSERT_EQ(good.exitCode, kExitOk) << good.err;
    const std::string before = readFile(chart);
    const CliResult empty =
        runCli(RunChartCli,
               {"--area", "10,20,40,50", "-o", chart.string(), "--date", "2022-03", kCubanBulletins}, "");
    EXPECT_EQ(empty.exitCode, kExitFailure);
    EXPECT_NE(empty.err.find("vantrel-cli chart: no station could be drawn"), std::string::npos) << empty.err;
    EXPECT_EQ(readFile(chart), before);
}

}  // namespace

// The 13 Romanian bulletins of 17-18 January 2023 as observations: 23 stations at 5 times, 69 of them
// received more than once, and five late corrections that become the current versions.
namespace {

TEST(ParseCli, DatesEveryReportAndLetsTheCorrectionsWin) {
    const CliResult result = runCli(RunParseCli, romanianBulletins2023(), "");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::map<std::pair<std::string, std::string>, int> receipts;
    std::map<std::string, int> currentPerTime;
    std::vector<std::string> corrections;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        const QJsonObject o = jsonOf(line);
        const std::string station = o["station"].toString().toStdString();
        const std::string observed = o["observed_at"].toString().toStdString();
        ++receipts[{station, observed}];
        if (o["current"].toBool()) ++currentPerTime[observed];
        if (!o["correction"].isNull()) {
            EXPECT_TRUE(o["current"].toBool()) << line;
            corrections.push_back(station + " " + observed + " " + o["correction"].toString().toStdString() +
                                  " supersedes " + std::to_string(o["supersedes"].toInt()));
        }
        EXPECT_FALSE(o["received_at"].isNull()) << "every file has a WMO name";
        EXPECT_TRUE(o["latitude"].isDouble() && o["name"].isString()) << line;
    }
    EXPECT_EQ(receipts.size(), 5u * 23u);
    EXPECT_EQ(std::count_if(receipts.begin(), receipts.end(), [](const auto& r) { return r.second > 1; }),
              69);
    const std::map<std::string, int> expectedTimes = {{"2023-01-17T12:00:00Z", 23},
                                                      {"2023-01-17T18:00:00Z", 23},
                                                      {"2023-01-18T00:00:00Z", 23},
                                                      {"2023-01-18T06:00:00Z", 23},
                                                      {"2023-01-18T12:00:00Z", 23}};
    EXPECT_EQ(currentPerTime, expectedTimes);
    std::sort(corrections.begin(), corrections.end());
    const std::vector<std::string> expectedCorrections = {
        "15090 2023-01-17T18:00:00Z CCA supersedes 1", "15108 2023-01-17T12:00:00Z CCA supersedes 1",
        "15280 2023-01-17T12:00:00Z CCB supersedes 1", "15280 2023-01-17T18:00:00Z CCB supersedes 1",
        "15280 2023-01-18T00:00:00Z CCA supersedes 1"};
    EXPECT_EQ(corrections, expectedCorrections);
}

TEST(ParseCli, ReadsStandardInputTwiceFromACopyAndFiltersByStationAndTime) {
    const std::string text =
        "202301171200 AAXX 17121 15280 01/90 92518 11047=\n"
        "202301171800 AAXX 17181 15280 01/90 92518 11047=\n"
        "202301171800 AAXX 17181 15090 01/90 92518 11047=\n";
    const CliResult result =
        runCli(RunParseCli, {"--csv", "--station", "15280", "--from", "2023-01-17T13", "-"}, text);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::istringstream lines(result.out);
    std::string header, row, extra;
    std::getline(lines, header);
    std::getline(lines, row);
    EXPECT_FALSE(std::getline(lines, extra)) << extra;
    EXPECT_NE(header.find(",observed_at,received_at,correction,version,"), std::string::npos);
    EXPECT_NE(row.find(",2023-01-17T18:00:00Z,,,1,,,,true,"), std::string::npos) << row;
    EXPECT_EQ(runCli(RunParseCli, {"--date", "2023-13"}, "").exitCode, 2);
}

}  // namespace

namespace {

// explain with an option that chooses observations reads them as parse does and names each one's version.
TEST(ExplainCli, NamesTheVersionOfEachObservationChosen) {
    std::vector<std::string> args = {"--station", "15280", "--time", "2023-01-17T12"};
    const std::vector<std::string> bulletins = romanianBulletins2023();
    args.insert(args.end(), bulletins.begin(), bulletins.end());
    const CliResult result = runCli(RunExplainCli, args, "");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> headings;
    for (const std::string& line : linesOf(result.out)) {
        if (!line.empty() && line[0] != ' ') headings.push_back(line.substr(line.find(": ") + 2));
    }
    const std::vector<std::string> expected = {
        "AAXX report of 15280, observed 2023-01-17 12:00 UTC, version 3 (CCB), current: every group decoded",
        "AAXX report of 15280, observed 2023-01-17 12:00 UTC, version 1, replaced by version 3: every group "
        "decoded",
        "AAXX report of 15280, observed 2023-01-17 12:00 UTC, version 2, a duplicate of version 1: every "
        "group "
        "decoded"};
    EXPECT_EQ(headings, expected);
}

}  // namespace

namespace {

// A chart from the store draws what the files give: the store is asked for its times, then for the one drawn.
TEST(ChartCli, DrawsFromTheStoreWhatTheFilesGive) {
    QTemporaryDir scratch;
    const fs::path folder(scratch.path().toStdString());
    const std::string store = (folder / "observations.sqlite").string();
    std::ostringstream ingestOut, ingestErr;
    ASSERT_EQ(RunIngestCli({"--store", store, "tests/data/romania_2023"}, ingestOut, ingestErr), 0)
        << ingestErr.str();
    const CliResult result = runCli(
        RunChartCli, {"--store", store, "--time", "2023-01-17T12", "-o", (folder / "noon.svg").string()}, "");
    ASSERT_EQ(result.exitCode, kExitOk) << result.err;
    const std::string chart = readFile(folder / "noon.svg");
    EXPECT_NE(chart.find("SMRO01 YRBK 171200 with CCA, CCB: 2023-01-17 12:00 UTC<"), std::string::npos);
    EXPECT_NE(chart.find("0 without a known position; 25 earlier versions and duplicates"),
              std::string::npos);
    EXPECT_EQ(runCli(RunChartCli,
                     {"--store", store, "--time", "2023-01-17T13", "-o", (folder / "x.svg").string()}, "")
                  .exitCode,
              kExitFailure);
}

}  // namespace
