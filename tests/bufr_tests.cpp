// BUFR in and out: the Romanian service's own messages read as their bulletin, every report of the real
// corpus written and read back, the encoding rules of B/C1 one by one, and hostile messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bufr/bufr_compare.h"
#include "bufr/bufr_input.h"
#include "bufr/bufr_reader.h"
#include "bufr/bufr_text.h"
#include "bufr/bufr_writer.h"
#include "bufr/report_subset.h"
#include "chart/chart_observation_of.h"
#include "cli/bufr_commands.h"
#include "cli/cli_commands.h"
#include "decode/report_decoder.h"
#include "observation/station_table.h"
#include "report/observation_input.h"

namespace {

namespace fs = std::filesystem;

// Directory of the service's messages. romaniaMessages() takes its .bin files, and several tests
// read 15015.bin and 15020.bin from it by name.
const fs::path kRomaniaBufr = "tests/data/bufr_romania_20220321";
// The text bulletin those messages are compared against. The WIGOS test rewrites its heading, so
// the file must contain "SMRO01 YRBK 211200".
const fs::path kRomaniaText = "tests/data/A_SMRO01YRBK211200_C_EDZW_20220321120500_12524785.txt";
// The corpus of real reports. Its texts need --date 2022-03, or a DateContext with that month, to
// get a full observation time. Some tests take only its lines that begin with "AAXX".
const fs::path kRealSynops = "tests/data/real_synops.txt";
// The station list passed with --stations when writing. The WIGOS test reads a name, a latitude
// and a height back from a message written with it.
const fs::path kRomaniaStations = "tests/data/stations_example_with_bufr.csv";

// Reads the whole file in binary mode, so the bytes of a BUFR message, CR LF pairs and frame bytes
// such as 0x03 come back unchanged. The result is handed to readers and compared byte for byte.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Only .bin files, sorted by path, because directory_iterator gives no fixed order. Tests treat
// the first file as the service's message, pair the n-th file with the n-th reading and take
// station numbers from the stems.
std::vector<std::string> romaniaMessages() {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(kRomaniaBufr)) {
        if (entry.path().extension() == ".bin") files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Every scratch file lives in one subdirectory of gtest's TempDir. create_directories does nothing
// when it already exists, and the tests that write a file overwrite whatever an earlier run left
// there.
fs::path scratch(const std::string& name) {
    const fs::path dir = fs::path(testing::TempDir()) / "vantrel_bufr_tests";
    fs::create_directories(dir);
    return dir / name;
}

// What a CLI command gave back: its exit code, and everything it wrote to standard output and
// standard error.
struct CliRun {
    int exit = 0;
    std::string out;
    std::string err;
};

// Calls a command entry point with an empty standard input, so a command that reads it sees end of
// input at once. Both output streams are captured as strings for the assertions.
CliRun run(int (*command)(const std::vector<std::string>&, std::istream&, std::ostream&, std::ostream&),
           const std::vector<std::string>& args) {
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    CliRun r;
    r.exit = command(args, in, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// One CSV line into its fields (quoted fields may hold commas and doubled quotes).
std::vector<std::string> csvFields(const std::string& line) {
    // Starts with one empty field, so an empty line gives {""} and each comma adds the next field;
    // a trailing comma leaves a last empty field. Example: a,"b,""c""" gives "a" and b,"c. The
    // comma inside quotes is kept and the doubled quote becomes one. A quote in the middle of an
    // unquoted field turns quoting on there without starting a new field.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // Inside quotes, a doubled quote stands for one quote character. The extra ++i skips
            // its second half, so it is not read as the closing quote.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

using Row = std::map<std::string, std::string>;

// parse --csv's rows by "station observed_at".
std::map<std::string, Row> csvRows(const std::string& csv) {
    std::istringstream lines(csv);
    std::string line;
    // The first line is the header. Each later line's fields are matched to its column names by
    // position.
    std::getline(lines, line);
    const std::vector<std::string> header = csvFields(line);
    std::map<std::string, Row> rows;
    while (std::getline(lines, line)) {
        const std::vector<std::string> fields = csvFields(line);
        Row row;
        // Fields past the header are dropped, and a short line leaves its last columns out of the
        // row altogether.
        for (std::size_t i = 0; i < header.size() && i < fields.size(); ++i) row[header[i]] = fields[i];
        // Keyed like "15015 2022-03-21T12:00:00Z". operator[] gives an empty value when the header
        // lacks a column. A later row with the same station and time replaces the earlier one, so
        // each key holds the last row written for it.
        rows[row["station"] + " " + row["observed_at"]] = row;
    }
    return rows;
}

// The columns that say where a row came from and how the text read, not what was observed.
bool isSourceColumn(const std::string& column) {
    // A linear search over these nine names. A column named here is skipped by differences() on
    // every row.
    static const std::vector<std::string> kSource = {
        "file", "line", "offset", "heading", "verdict", "suspicious", "invalid", "not_placed", "received_at"};
    return std::find(kSource.begin(), kSource.end(), column) != kSource.end();
}

// The differences of the observed values of two readings, "station time column: text | bufr".
std::vector<std::string> differences(const std::map<std::string, Row>& text,
                                     const std::map<std::string, Row>& bufr,
                                     const std::vector<std::string>& alsoIgnored = {}) {
    // Walks the text rows in key order, then the BUFR rows the text lacks, so the result runs by
    // station and time with the "no report" entries last. An empty result means the two readings
    // agree on every observed column.
    std::vector<std::string> found;
    for (const auto& [key, row] : text) {
        const auto other = bufr.find(key);
        if (other == bufr.end()) {
            found.push_back(key + ": no subset");
            continue;
        }
        for (const auto& [column, value] : row) {
            if (isSourceColumn(column)) continue;
            if (std::find(alsoIgnored.begin(), alsoIgnored.end(), column) != alsoIgnored.end()) continue;
            // Both readings come from the same --csv output, so each column of a text row is
            // expected in the BUFR row. at() throws std::out_of_range if it is not there, for
            // instance after a short line in csvRows().
            const std::string& read = other->second.at(column);
            // BUFR has one "missing": a group sent with '/' and a group left out read back alike.
            if (value != read && !((value == "/" && read.empty()) || (value.empty() && read == "/"))) {
                found.push_back(key + " " + column + ": " + value + " | " + read);
            }
        }
    }
    // The second pass names subsets that have no text report of the same station and time. Keys
    // present in both were already compared above.
    for (const auto& [key, row] : bufr) {
        if (!text.contains(key)) found.push_back(key + ": no report");
    }
    return found;
}

// The elements of section 3's groups that 307080 carries beside the cloud layers and the CSV's columns.
const std::set<std::string> kSection3Carried = {"low_cloud_drift_direction",
                                                "middle_cloud_drift_direction",
                                                "high_cloud_drift_direction",
                                                "cloud_genus",
                                                "cloud_direction",
                                                "cloud_elevation_angle",
                                                "ground_minimum_temperature",
                                                "evaporation",
                                                "evaporation_instrument",
                                                "temperature_change_time_code",
                                                "temperature_change",
                                                "net_radiation_positive",
                                                "net_radiation_negative",
                                                "global_solar_radiation",
                                                "diffuse_solar_radiation",
                                                "downward_long_wave_radiation",
                                                "upward_long_wave_radiation",
                                                "short_wave_radiation",
                                                "net_short_wave_radiation",
                                                "direct_solar_radiation"};

// Whether BUFR carries a reported figure of section 3: not a direction of 9 (all directions, unknown, not
// visible), which has no angle, nor an elevation of 0 (tops not visible) or 9 (less than 5 degrees); not the
// net short-wave radiation (014014 is not in 302045), nor the upward long-wave radiation where the downward
// one of the same period takes 302045's one 014002.
bool carriedOf(const SynopReport& r, const ReportGroup& g, const Element& e) {
    const std::string_view name = e.name;
    // The suffix test covers the low, middle and high drift directions alike. A code of 9 keeps
    // the element out of the text's list.
    if (name.ends_with("_drift_direction") || name == "cloud_direction") return e.code != 9;
    if (name == "cloud_elevation_angle") return e.code != 0 && e.code != 9;
    if (name == "net_short_wave_radiation") return false;
    if (name == "upward_long_wave_radiation") {
        // A form longer than five characters, such as "2F24F24F24F24", is taken as the day's
        // group; a five-character one, such as "5FFFF", as the hour's. Only a downward radiation
        // from the same kind of group keeps the upward one out.
        const bool day = g.form.size() > 5;
        for (const ReportGroup& other : r.groups) {
            // Groups of the other period, and invalid groups, are passed over, so their downward
            // radiation does not keep this upward value out.
            if ((other.form.size() > 5) != day || other.status == GroupStatus::Invalid) continue;
            for (const Element& o : r.elementsOf(other)) {
                if (o.name == "downward_long_wave_radiation" && o.state == ValueState::Reported) return false;
            }
        }
    }
    // Every element not ruled out above counts as carried.
    return true;
}

class BufrTest : public testing::Test {
  protected:
    // Runs once, before the first test of this fixture. The tests written with plain TEST below do
    // not go through the fixture.
    static void SetUpTestSuite() { UseBufrForInputs(); }
};

TEST_F(BufrTest, RomanianMessagesReadAsTheirBulletinApartFromWhatTheServiceChanged) {
    std::vector<std::string> args = {"--csv"};
    for (const std::string& file : romaniaMessages()) args.push_back(file);
    // The command line holds "--csv" plus one path per message, so 24 entries mean 23 message
    // files.
    ASSERT_EQ(args.size(), 24u);
    const CliRun bufr = run(RunParseCli, args);
    ASSERT_EQ(bufr.exit, 0) << bufr.err;
    // The service's messages are read without a single note.
    EXPECT_EQ(bufr.err, "");
    const CliRun text = run(RunParseCli, {"--csv", kRomaniaText.string()});
    ASSERT_EQ(text.exit, 0) << text.err;
    const auto bufrRows = csvRows(bufr.out);
    // One row per message: no two messages share a station and time.
    EXPECT_EQ(bufrRows.size(), 23u);
    // The name comes from the message itself.
    EXPECT_EQ(bufrRows.at("15015 2022-03-21T12:00:00Z").at("name"), "OCNA SUGATAG");
    // What the service coded otherwise than its text: 15280's sky obscured (N = 9) with Nh 9 (and the cloud
    // types "not visible", read as '/', which differences() takes as the missing 8-group) where the text has
    // no 8-group, and 15360's section 3 after its "/////", left out. Its added relative humidity (the text
    // has the dew point) and its 6000 m cloud base (read as h = 9) are no difference here.
    const std::vector<std::string> expected = {
        "15280 2022-03-21T12:00:00Z low_cloud_amount:  | 9",
        "15360 2022-03-21T12:00:00Z gust: 8 | ",
        "15360 2022-03-21T12:00:00Z precipitation_section3: 0 | ",
        "15360 2022-03-21T12:00:00Z precipitation_section3_period: 3 | ",
    };
    // Only these four differences are expected, in the order differences() gives them: text rows
    // by key, and within a row, columns in the alphabetical order of the row map.
    EXPECT_EQ(differences(csvRows(text.out), bufrRows), expected);
}

TEST_F(BufrTest, EveryRealReportWrittenAndReadBackReadsAsItsText) {
    const fs::path out = scratch("real.bufr");
    // The corpus is written with --date because its texts give day and hour but not the month. It
    // is read back with no date, since the messages carry their own.
    const CliRun written = run(RunBufrCli, {"--date", "2022-03", "-o", out.string(), kRealSynops.string()});
    ASSERT_EQ(written.exit, 0) << written.err;
    const CliRun bufr = run(RunParseCli, {"--csv", out.string()});
    ASSERT_EQ(bufr.exit, 0) << bufr.err;
    // The text is read with the same month, so its rows get the same keys as the subsets.
    const CliRun text = run(RunParseCli, {"--csv", "--date", "2022-03", kRealSynops.string()});
    const auto textRows = csvRows(text.out);
    // More than 220 dated reports, so the comparison cannot pass by reading nothing.
    EXPECT_GT(textRows.size(), 220u);
    // What BUFR cannot carry: a group sent as '/' (see differences()), and so the texts that differ only
    // there, or in groups it has no place for (15360's "/////"), come back word for word alike: the later
    // one is then a duplicate instead of a new version. Groups 307080 has no place for, and so not compared:
    // section 2 (a land template has no sea data), the 9-groups but 907, 910 and 911 (their sequences are
    // not in 307080), the 0-groups but the ground minimum of 0TgTgRcRt, and section 5 (national). The
    // figures of 56, 57 and the radiation that BUFR cannot carry are named in carriedOf() below; section 4,
    // which the corpus lacks, comes back in Section3And4GroupsComeBackFromTheMessage. A NIL report gets no
    // subset (NilReportsAreNamedAndNotWritten); the corpus has none.
    EXPECT_EQ(
        differences(textRows, csvRows(bufr.out), {"superseded_by", "duplicate_of", "version", "current"}),
        std::vector<std::string>{});
    // An invalid group is written as missing and named, the report kept.
    EXPECT_NE(written.err.find("group '4/000' (4E'sss)"), std::string::npos) << written.err;

    // The cloud layers (8NsChshs of section 3), which are no CSV column: amount, genus and base alike.
    const auto layersOf = [](const std::vector<std::string>& inputs, const DateContext& dates) {
        // Standard input is empty and the notes written to messages are not checked; only the
        // observations count.
        std::istringstream none;
        std::ostringstream messages;
        std::map<std::string, std::vector<std::string>> layers;
        for (const Observation& o : ReadObservations(inputs, none, "", messages, dates).observations) {
            // Only dated, current versions are listed, so a superseded version neither adds layers
            // nor creates a key of its own.
            if (!o.version.observedAt || !o.version.current) continue;
            std::vector<std::string>& list =
                layers[o.version.station + " " + FormatUtcTime(*o.version.observedAt)];
            for (const Element& e : o.report.elements) {
                // Invalid layers are left out on both sides. The list keeps element order, so
                // layers must come back in the same order, not merely as the same set. Each entry
                // reads as name=code/value.
                if (e.name.starts_with("cloud_layer_") && e.state != ValueState::Invalid) {
                    list.push_back(std::string(e.name) + "=" + std::to_string(e.code) + "/" +
                                   std::to_string(e.value));
                }
            }
        }
        return layers;
    };
    DateContext march;
    march.userMonth = ParseYearMonth("2022-03");
    const auto textLayers = layersOf({kRealSynops.string()}, march);
    // The messages get an empty DateContext, since their own year and month complete the time.
    const auto bufrLayers = layersOf({out.string()}, {});
    std::size_t withLayers = 0;
    for (const auto& [key, layers] : textLayers) {
        // Counts the reports with at least one layer, so the check below can tell a real
        // comparison from an empty one.
        withLayers += layers.empty() ? 0 : 1;
        // A key missing from the messages is compared as an empty list, so it passes only when the
        // text had no layer either.
        EXPECT_EQ(bufrLayers.contains(key) ? bufrLayers.at(key) : std::vector<std::string>{}, layers) << key;
    }
    // More than 50 reports of the corpus have cloud layers, so the per-report checks above
    // compared real content.
    EXPECT_GT(withLayers, 50u);

    // The 5-groups, the ground minimum and the groups 56 and 57 of section 3, reported figures alike.
    const auto section3Of = [](const std::vector<std::string>& inputs, const DateContext& dates,
                               bool fromText) {
        std::istringstream none;
        std::ostringstream messages;
        std::map<std::string, std::vector<std::string>> found;
        for (const Observation& o : ReadObservations(inputs, none, "", messages, dates).observations) {
            // The same filter as layersOf: dated, current versions only.
            if (!o.version.observedAt || !o.version.current) continue;
            std::vector<std::string>& list =
                found[o.version.station + " " + FormatUtcTime(*o.version.observedAt)];
            for (const ReportGroup& g : o.report.groups) {
                // Only section 3, with invalid and not-placed groups skipped. Groups of form
                // 0CsDLDMDH are left out as well.
                if (g.section != 3 || g.status == GroupStatus::Invalid ||
                    g.status == GroupStatus::NotPlaced || g.form == "0CsDLDMDH") {
                    continue;
                }
                for (const Element& e : o.report.elementsOf(g)) {
                    // Only reported figures of the elements listed in kSection3Carried are kept.
                    // Everything else in section 3 is compared through the CSV columns or not at
                    // all.
                    if (e.state != ValueState::Reported || !kSection3Carried.contains(std::string(e.name)))
                        continue;
                    // carriedOf() filters the text side alone. The BUFR side is listed as read, so
                    // any element the messages give that the text side dropped shows up as a
                    // difference.
                    if (fromText && !carriedOf(o.report, g, e)) continue;
                    // Adding 0.0 turns a negative zero into a positive one, so both sides print
                    // "0.000000" rather than one of them printing "-0.000000".
                    double value = e.value + 0.0;
                    // 014016 steps by 10 kJ m-2: a past hour's net radiation comes back to that step.
                    if (fromText && g.form.size() == 5 && e.name.starts_with("net_radiation"))
                        value = std::round(value / 10) * 10 + 0.0;
                    list.push_back(std::string(e.name) + "=" + std::to_string(e.code) + "/" +
                                   std::to_string(value));
                }
            }
            // Sorted per report, because the order of groups read back from a message need not
            // follow the text's.
            std::sort(list.begin(), list.end());
        }
        return found;
    };
    const auto textSection3 = section3Of({kRealSynops.string()}, march, true);
    const auto bufrSection3 = section3Of({out.string()}, {}, false);
    std::map<std::string, std::size_t> reportsWith;
    // Each text report's list must equal the messages' list exactly. A report the messages lack is
    // compared as an empty list.
    for (const auto& [key, elements] : textSection3) {
        EXPECT_EQ(bufrSection3.contains(key) ? bufrSection3.at(key) : std::vector<std::string>{}, elements)
            << key;
        // Counts by element name, the part before '=', so the loop below can see that each named
        // element occurs in at least one report.
        for (const std::string& e : elements) ++reportsWith[e.substr(0, e.find('='))];
    }
    // The corpus has each of them.
    for (const char* name : {"low_cloud_drift_direction", "cloud_direction", "cloud_elevation_angle",
                             "ground_minimum_temperature", "evaporation", "temperature_change",
                             "global_solar_radiation", "net_radiation_positive"}) {
        // If the corpus ever lacked all reports with one of these elements, the comparisons above
        // would stop covering it; this check fails instead.
        EXPECT_GT(reportsWith[name], 0u) << name;
    }
}

TEST_F(BufrTest, BulletinAsOneMessageCompressedOrNotReadsAsItsText) {
    // The text bulletin's --csv output is the reference for both encodings.
    const CliRun text = run(RunParseCli, {"--csv", kRomaniaText.string()});
    // The same subsets are written once with compression and once without, and both must read back
    // as the text.
    for (const bool compressed : {true, false}) {
        SCOPED_TRACE(compressed ? "compressed" : "not compressed");
        std::vector<std::string> notes;
        std::istringstream none;
        std::ostringstream messages;
        // The bulletin is read as text here, and each observation is turned into a subset directly
        // rather than through the bufr command.
        const ObservationReading reading = ReadObservations({kRomaniaText.string()}, none, "", messages, {});
        std::vector<BufrSubset> subsets;
        for (const Observation& o : reading.observations) {
            // The observation time from the reading is passed on, so the subset gets its full date
            // from the reading and not from the report alone.
            ReportContext context;
            context.observedAt = o.version.observedAt;
            // Notes of the conversion are collected but not checked here.
            subsets.push_back(SubsetOfReport(o.report, context, notes));
        }
        BufrHeader header;
        header.compressed = compressed;
        std::string error;
        // All subsets go into one message. An empty result means failure, with the reason in
        // error.
        const std::string message = EncodeSynopBufr(subsets, header, error);
        ASSERT_FALSE(message.empty()) << error;
        const BufrMessageReading read = ReadBufrMessage(message);
        EXPECT_EQ(read.error, "");
        // The reader reports which form the message used, so the flag must survive writing and
        // reading.
        EXPECT_EQ(read.compressed, compressed);
        EXPECT_EQ(read.subsets.size(), 23u);
        const fs::path file = scratch(compressed ? "compressed.bufr" : "uncompressed.bufr");
        // Written to a file so the parse command reads it as it would any other input.
        std::ofstream(file, std::ios::binary) << message;
        const CliRun bufr = run(RunParseCli, {"--csv", file.string()});
        // Compared as in the first test, but here no difference at all is expected.
        EXPECT_EQ(differences(csvRows(text.out), csvRows(bufr.out)), std::vector<std::string>{});
    }
}

// A NIL report has no observation, and 307080 no way to say so: it gets no subset, and is named.
TEST_F(BufrTest, NilReportsAreNamedAndNotWritten) {
    const fs::path in = scratch("nil.txt");
    std::ofstream(in)
        << "SMRO01 LRBS 211200\nAAXX 21121\n15015 NIL=\n15020 32970 80000 10050 20010 30100 40200 "
           "58000=\n";
    const fs::path out = scratch("nil.bufr");
    const CliRun written = run(RunBufrCli, {"--date", "2022-03", "-o", out.string(), in.string()});
    // Exit 0: leaving out a NIL report is not a failure.
    EXPECT_EQ(written.exit, 0) << written.err;
    // The note names the file, the line and the station, and it is the only thing written to
    // standard error.
    EXPECT_EQ(written.err, "vantrel-cli bufr: " + in.string() +
                               ":3 15015: NIL: not written: the station sent no observation, and 307080 "
                               "cannot say so\n");
    const CliRun read = run(RunParseCli, {"--csv", out.string()});
    ASSERT_EQ(read.exit, 0) << read.err;
    const auto rows = csvRows(read.out);
    // Only the second report reaches the message.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.begin()->second.at("station"), "15020");
}

TEST_F(BufrTest, WigosIdentifierFromTheStationListAndCorrectionsAsUpdateSequence) {
    // The bulletin as a correction: CCA in its heading.
    std::string bulletin = readFile(kRomaniaText);
    // 18 is the length of "SMRO01 YRBK 211200"; the replacement appends " CCA" to that heading. If
    // the heading were not found, find would return npos and replace would throw
    // std::out_of_range.
    bulletin.replace(bulletin.find("SMRO01 YRBK 211200"), 18, "SMRO01 YRBK 211200 CCA");
    const fs::path corrected = scratch("A_SMRO01YRBK211200CCA_C_EDZW_20220321123000_1.txt");
    std::ofstream(corrected, std::ios::binary) << bulletin;
    // The "%d" in the output path makes the bufr command write one numbered file per message:
    // wigos1.bufr holds the first report, and wigos23.bufr must exist for the 23rd.
    const fs::path out = scratch("wigos%d.bufr");
    const CliRun written = run(RunBufrCli, {"--stations", kRomaniaStations.string(), "--centre", "242", "-o",
                                            out.string(), corrected.string()});
    ASSERT_EQ(written.exit, 0) << written.err;
    const std::string first = readFile(scratch("wigos1.bufr"));
    EXPECT_TRUE(fs::exists(scratch("wigos23.bufr")));
    const BufrMessageReading read = ReadBufrMessage(first);
    ASSERT_EQ(read.error, "");
    // The message lists 301150 and 307080 as its top-level descriptors.
    EXPECT_EQ(read.descriptors, (std::vector<int>{301150, 307080}));
    EXPECT_EQ(read.centre, 242);
    // The CCA correction is written as update sequence 1.
    EXPECT_EQ(read.updateSequence, 1);
    std::vector<std::string> notes;
    // The name passed is used as the source name. The DateContext is empty because the message
    // carries its own date.
    const auto observations = ReadBufrObservations(first, "wigos1.bufr", {}, notes);
    ASSERT_EQ(observations.size(), 1u);
    const BufrObservation& o = observations[0];
    // The identifier, like the name, latitude and height checked below, is in the message written
    // with the --stations list.
    EXPECT_EQ(o.subset.wigosId, "0-20000-0-15015");
    EXPECT_EQ(o.subset.name, "OCNA SUGATAG");
    ASSERT_TRUE(o.subset.latitude);
    EXPECT_NEAR(*o.subset.latitude, 47.77706, 1e-5);
    ASSERT_TRUE(o.subset.stationHeight);
    EXPECT_EQ(*o.subset.stationHeight, 503);
    EXPECT_EQ(o.observation.version.station, "15015");
    // The report built from the subset takes its position and height from the message as well.
    EXPECT_NEAR(o.observation.report.latitudeDeg.value, 47.77706, 1e-5);
    EXPECT_EQ(o.observation.report.elevationM.value, 503);
    EXPECT_EQ(FormatUtcTime(*o.observation.version.observedAt), "2022-03-21T12:00:00Z");
    // The revision read back from the update sequence is CCA again.
    EXPECT_EQ(o.observation.version.revision.text(), "CCA");
    // The source text is a SYNOP rebuilt from the subset; only its first 24 characters are
    // checked.
    EXPECT_EQ(o.observation.source.text.substr(0, 24), "AAXX 21121 15015 02984 0");
}

// The older land sequences, edition 3 and the ship sequence read by the same keys.
TEST(BufrReading, OtherSequencesAndEditionsGiveTheSameReport) {
    // The three land files must each give this same text; the ship file's expected text is given
    // beside it in the list below.
    const std::string land = "AAXX 21121 15015 41/// 42504 10103 21090 39765 40123 76162=";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"307079.bufr", land},
        {"307080e3.bufr", land},
        {"307086.bufr", land},
        {"308009.bufr", "BBXX DBBH 21121 99475 70239 41/// 42504 10103 21090 39765 40123 76162 222// 00070="},
    };
    // Each file holds one subset, written with a different sequence or edition.
    for (const auto& [file, text] : cases) {
        SCOPED_TRACE(file);
        std::vector<std::string> notes;
        const auto read =
            ReadBufrObservations(readFile(fs::path("tests/data/bufr_templates") / file), file, {}, notes);
        // No note: every one of these structures reads without complaint.
        EXPECT_EQ(notes, std::vector<std::string>{});
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].observation.source.text, text);
        // Every group of the rebuilt report decodes.
        EXPECT_EQ(read[0].observation.report.verdict.worst, GroupStatus::Decoded);
        EXPECT_EQ(FormatUtcTime(*read[0].observation.version.observedAt), "2022-03-21T12:00:00Z");
    }
}

// Each rule of B/C1 that a value's plain conversion would get wrong, on one report each.
TEST(BufrEncoding, CodesFiguresAsB_C1Wants) {
    // A report's text, a short description of the rule being checked, and the checks on the subset
    // built from that text.
    struct Case {
        const char* report;
        const char* what;
        std::function<void(const BufrSubset&)> check;
    };
    const std::vector<Case> cases = {
        {"AAXX 21121 15280 01/90 90509 11114 21161 37578 47110 52003 60001 73833=", "N = 9 is 113 %",
         [](const BufrSubset& s) { EXPECT_EQ(s.cloudCover, 113); }},
        {"AAXX 21121 15015 02999 02501 10103 21090 39765 40376 57020 60001=", "no 7-group with ix 2",
         [](const BufrSubset& s) {
             EXPECT_EQ(s.presentWeather, 508);
             EXPECT_EQ(s.pastWeather1, 10);
             EXPECT_EQ(s.pastWeather2, 10);
             // N = 0 and no 8-group: no cloud at any level.
             EXPECT_EQ(s.cloudAmount, 0);
             EXPECT_EQ(s.cloudTypes[0], 30);
         }},
        {"AAXX 21121 15015 46999 02501 10103 69902 76162=", "a trace is -0.1, wawa 100 + wawa",
         [](const BufrSubset& s) {
             ASSERT_FALSE(s.precipitation.empty());
             EXPECT_EQ(s.precipitation[0].amount, -0.1);
             EXPECT_EQ(s.precipitation[0].periodHours, -12);
             EXPECT_EQ(s.presentWeather, 161);
             EXPECT_EQ(s.pastWeather1, 16);
             EXPECT_EQ(s.stationType, 0);
         }},
        {"AAXX 21124 15015 01999 82520 10103 8257/ 333 91030 90710 91135=", "knots, gust periods",
         [](const BufrSubset& s) {
             EXPECT_EQ(s.windInstrumentation, 12);
             ASSERT_EQ(s.gusts.size(), 2u);
             // periodHours is in hours, so multiplying by 60 gives the period in minutes: -10.
             EXPECT_NEAR(*s.gusts[0].periodHours * 60, -10, 1e-9);
             // 30 knots, converted to metres per second with the same constant the code under test
             // uses.
             EXPECT_NEAR(*s.gusts[0].amount, 30 / kKnotsPerMetrePerSecond, 1e-9);
             EXPECT_EQ(s.gusts[1].periodHours, -1);  // 907tt, tt 10: one hour
             EXPECT_EQ(s.cloudAmount, 2);
             EXPECT_EQ(s.cloudTypes[0], 35);
             EXPECT_EQ(s.cloudTypes[1], 27);
             EXPECT_EQ(s.cloudTypes[2], 60);  // CH '/': not visible
         }},
        {"AAXX 21061 15015 01999 82520 10103 333 4/997=", "snow less than 0.5 cm",
         [](const BufrSubset& s) { EXPECT_EQ(s.snowDepth, -0.01); }},
        {"AAXX 21121 15015 01999 80000 10103 333 55086=", "calm, sunshine in minutes",
         [](const BufrSubset& s) {
             EXPECT_EQ(s.windDirection, 0);
             EXPECT_EQ(s.windSpeed, 0);
             EXPECT_NEAR(*s.sunshinePastDay, 8.6 * 60, 1e-9);
         }},
        {"AAXX 21121 15015 01999 82520 10103 333 30105 50123 54416 56108 57482=",
         "56 and 57 in degrees (code table 0700 by 45, N 360; 1004 by its angle), 3EsnTgTg, 5EEEiE, 54g0sndT",
         [](const BufrSubset& s) {
             EXPECT_EQ(s.cloudDrift[0], 45);
             EXPECT_EQ(s.cloudDrift[1], 0);  // stationary, or no clouds
             EXPECT_EQ(s.cloudDrift[2], 360);
             EXPECT_EQ(s.cloudDirectionGenus, 4);
             EXPECT_EQ(s.cloudBearing, 360);
             EXPECT_EQ(s.cloudElevation, 30);
             EXPECT_NEAR(*s.groundMinimum, 268.15, 1e-9);
             EXPECT_EQ(s.evaporationPeriodHours, -24);
             EXPECT_EQ(s.evaporationInstrument, 3);
             EXPECT_NEAR(*s.evaporation, 1.2, 1e-9);
             EXPECT_EQ(s.temperatureChangeStartHours, -4);
             EXPECT_EQ(s.temperatureChangeEndHours, 0);
             EXPECT_EQ(s.temperatureChange, -6);
         }},
        {"AAXX 21121 15015 01999 82520 10103 333 56990 57/90=",
         "D 9 and eC 0 have no angle, C '/' is not visible",
         [](const BufrSubset& s) {
             EXPECT_EQ(s.cloudDrift[0], std::nullopt);
             EXPECT_EQ(s.cloudDrift[1], std::nullopt);
             EXPECT_EQ(s.cloudDrift[2], 0);
             EXPECT_EQ(s.cloudDirectionGenus, 59);
             EXPECT_EQ(s.cloudBearing, std::nullopt);
             EXPECT_EQ(s.cloudElevation, std::nullopt);
         }},
        {"AAXX 21121 15015 41999 82520 10103 333 55030 00120 20331 45020 51000 553// 10012 21234 60100=",
         "radiation of the day (J cm-2) and of the hour (kJ m-2) in J m-2, signed",
         [](const BufrSubset& s) {
             EXPECT_EQ(s.radiation[1].periodHours, -24);
             EXPECT_EQ(s.radiation[1].net, 1.2e6);
             EXPECT_EQ(s.radiation[1].global, 3.31e6);
             EXPECT_EQ(s.radiation[1].longWave, 5.02e7);  // the downward one; the upward has no place left
             EXPECT_EQ(s.radiation[0].periodHours, -1);
             EXPECT_EQ(s.radiation[0].net, -12000);
             EXPECT_EQ(s.radiation[0].global, 1.234e6);
             EXPECT_EQ(s.radiation[0].shortWave, 100000);
             EXPECT_EQ(s.radiation[0].longWave, std::nullopt);
         }},
    };
    // Each report is decoded with no date or station context and turned into a subset. The case's
    // lambda then checks only the fields its rule concerns.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> notes;
        c.check(SubsetOfReport(DecodeReport(c.report), {}, notes));
    }
}

// Section 3's and 4's groups that the real corpus lacks come back from a message as they were sent: the
// ground minimum in Region I's 0-group and below zero in Region VI's 3-group, the radiation of each period
// with its signs, direct solar radiation after 55408 and 55508, and the clouds below the station (302036).
TEST(BufrEncoding, Section3And4GroupsComeBackFromTheMessage) {
    struct Case {
        const char* what;
        const char* report;
    };
    const Case cases[] = {
        {"0TgTgRcRt", "AAXX 21061 64500 41999 82520 10103 333 055// 20050="},
        {"3EsnTgTg below zero", "AAXX 21061 15015 41999 82520 10103 333 31103 55086 56123 57/68="},
        {"negative net and upward long-wave radiation",
         "AAXX 21121 15015 41999 82520 10103 333 553// 10020 50300 60100="},
        {"direct solar radiation",
         "AAXX 21121 15015 41999 82520 10103 333 55030 20331 553// 20500 55408 40250 55508 40100="},
        {"evaporation and a rise of temperature", "AAXX 21121 15015 41999 82520 10103 333 53994 54309="},
        {"clouds below the station", "AAXX 21121 15015 41999 82520 10103 444 72351 3/12/="},
        {"section 4 alone", "AAXX 21121 15015 41999 82520 10103 444 99999="},
    };
    // Lists every reported element of sections 3 and later, skipping invalid groups, as sorted
    // name=code/value strings. Sorting means the order of groups in the rebuilt text does not
    // matter.
    const auto section3 = [](const SynopReport& r) {
        std::vector<std::string> list;
        for (const ReportGroup& g : r.groups) {
            if (g.section < 3 || g.status == GroupStatus::Invalid) continue;
            for (const Element& e : r.elementsOf(g)) {
                if (e.state == ValueState::Reported)
                    list.push_back(std::string(e.name) + "=" + std::to_string(e.code) + "/" +
                                   std::to_string(e.value));
            }
        }
        std::sort(list.begin(), list.end());
        return list;
    };
    for (const Case& c : cases) {
        // The round trip is report, subset, one-subset message, reading, rebuilt text, and finally
        // a decoded report; the elements of sections 3 and 4 must survive every step.
        const SynopReport sent = DecodeReport(c.report);
        std::vector<std::string> notes;
        const BufrSubset subset = SubsetOfReport(sent, {}, notes);
        // None of these reports needs a note to become a subset.
        EXPECT_EQ(notes, std::vector<std::string>{}) << c.what;
        std::string error;
        // {&subset, 1} is a span over the one subset, and the header keeps its defaults. If
        // encoding fails, the assertion below prints the error.
        const BufrMessageReading read = ReadBufrMessage(EncodeSynopBufr({&subset, 1}, {}, error));
        ASSERT_EQ(read.subsets.size(), 1u) << c.what << ": " << error;
        // SynopTextOf rebuilds a report text from what the message carried.
        const std::string text = SynopTextOf(read.subsets[0]);
        EXPECT_EQ(section3(DecodeReport(text)), section3(sent)) << c.what << ": " << text;
    }
    // In a message of several subsets each gets as many clouds below the station as the one with most: the
    // others' are missing and give no group.
    std::vector<BufrSubset> subsets;
    // sent keeps the decoded reports so each rebuilt text can be compared with its own report.
    // Index i is the same in cases, sent and subsets.
    std::vector<SynopReport> sent;
    for (const Case& c : cases) {
        std::vector<std::string> notes;
        sent.push_back(DecodeReport(c.report));
        subsets.push_back(SubsetOfReport(sent.back(), {}, notes));
    }
    for (const bool compressed : {true, false}) {
        std::string error;
        const BufrMessageReading read =
            ReadBufrMessage(EncodeSynopBufr(subsets, {.compressed = compressed}, error));
        ASSERT_EQ(read.subsets.size(), subsets.size()) << error;
        for (std::size_t i = 0; i < subsets.size(); ++i) {
            const std::string text = SynopTextOf(read.subsets[i]);
            // Each subset is compared with its own report, so a subset padded with missing clouds
            // below the station must give no extra group.
            EXPECT_EQ(section3(DecodeReport(text)), section3(sent[i])) << cases[i].what << ": " << text;
        }
    }
}

// A message of one subset is written from its structure's layout; it must be the message ecCodes builds key
// by key, byte for byte: every real report, the service's own subsets, and values at and past their ranges.
TEST(BufrWriting, OneSubsetFromItsLayoutIsTheMessageEcCodesBuilds) {
    std::vector<std::pair<std::string, BufrSubset>> rows;
    std::ifstream real(kRealSynops);
    std::string line;
    while (std::getline(real, line)) {
        // rfind with position 0 only tests the start of the line, so only report lines beginning
        // with "AAXX" are taken; headings and other lines are skipped.
        if (line.rfind("AAXX", 0) != 0) continue;
        std::vector<std::string> notes;
        rows.emplace_back(line, SubsetOfReport(DecodeReport(line), {}, notes));
    }
    // More than 200 real reports.
    ASSERT_GT(rows.size(), 200u);
    for (const std::string& file : romaniaMessages()) {
        // The service's own subsets, as read, are added beside those built from the corpus.
        for (const BufrSubset& s : ReadBufrMessage(readFile(file)).subsets) rows.emplace_back(file, s);
    }
    // The edge cases start from the last row: the subset read from the last message file in sorted
    // order.
    BufrSubset edge = rows.back().second;
    // Copies edge, lets the case change the copy and appends it under its description, so each
    // case differs from edge only in what it sets.
    const auto add = [&](const std::string& what, const std::function<void(BufrSubset&)>& change) {
        BufrSubset s = edge;
        change(s);
        rows.emplace_back(what, s);
    };
    add("nothing but the station", [](BufrSubset& s) {
        // Reset to a default subset, so every value except block and station is absent.
        s = BufrSubset();
        s.block = 15;
        s.station = 15015;
    });
    // Values at and beyond the ends of their ranges. Both encoders must write them the same way,
    // whatever that way is.
    add("latitude past its range", [](BufrSubset& s) { s.latitude = 300; });
    add("latitude at the top of its range", [](BufrSubset& s) { s.latitude = 245.54432; });
    add("latitude below its range", [](BufrSubset& s) { s.latitude = -90.000004; });
    add("temperature at its reference", [](BufrSubset& s) { s.airTemperature = 0; });
    add("temperature halfway between steps", [](BufrSubset& s) { s.airTemperature = 273.155; });
    add("pressure halfway between steps", [](BufrSubset& s) { s.stationPressure = 97655; });
    // A negative amount and a very large one in the same subset, with a negative snow depth.
    add("a trace and too much", [](BufrSubset& s) {
        s.precipitation = {{-6, -0.1}, {-3, 1e9}};
        s.snowDepth = -0.02;
    });
    add("four cloud layers", [](BufrSubset& s) {
        // Four cloud layers in one subset.
        s.cloudLayers = {{1, 2, 6, 300}, {2, 4, 4, 1200}, {3, 6, 0, 6000}, {4, 3, 9, 450}};
    });
    add("a name longer than its element",
        [](BufrSubset& s) { s.name = "A NAME OF MORE THAN TWENTY CHARACTERS"; });
    add("a short name and a WIGOS identifier", [](BufrSubset& s) {
        s.name = "X";
        s.wigosId = "0-642-0-AWSBALAKA123";
    });
    add("a correction at an intermediate hour", [](BufrSubset& s) {
        s.updateSequence = 3;
        s.hour = 9;
    });
    add("cloud directions, radiation and the 5-groups at and past their ranges", [](BufrSubset& s) {
        s.cloudDrift[0] = 511;
        s.cloudDrift[1] = 510;
        s.cloudBearing = 655.35;
        s.cloudElevation = -90;
        s.cloudDirectionGenus = 59;
        s.groundMinimum = 200.5;
        s.evaporationPeriodHours = -24;
        s.evaporationInstrument = 15;
        s.evaporation = 102.3;
        // Both radiation periods are set by aggregate initialisation, with values of both signs
        // and of large magnitude.
        s.radiation[0] = {-1, -6.6e7, 1e9, -12345, 1.048e8, 0, 5e7};
        s.radiation[1] = {-24, 6.5e7, -1, 1.6e8, 1e8, 2e7, 1e3};
        s.temperatureChangeStartHours = -9;
        s.temperatureChangeEndHours = 0;
        s.temperatureChange = -33;
    });
    add("clouds below the station, with a layer", [](BufrSubset& s) {
        s.cloudLayers = {{1, 2, 6, 300}};
        s.cloudsBelow = {{7, 2, 3500, 1}, {3, std::nullopt, 30000, 15}};
        s.cloudDirectionGenus = 9;
    });
    // The year is an optional value, left empty here.
    add("no year", [](BufrSubset& s) { s.year.reset(); });
    add("a year past section 1", [](BufrSubset& s) { s.year = 70000; });
    // Each row is written twice with the same header: once from its layout and once key by key.
    for (const auto& [what, subset] : rows) {
        std::string fromLayout;
        std::string keyByKey;
        const std::string a =
            EncodeSynopBufr({&subset, 1}, {.centre = 242, .subCentre = 0, .compressed = true}, fromLayout);
        const std::string b = EncodeSynopBufrKeyByKey(
            {&subset, 1}, {.centre = 242, .subCentre = 0, .compressed = true}, keyByKey);
        // The error texts must match too, so a value one encoder refuses must be refused alike by
        // the other.
        EXPECT_EQ(fromLayout, keyByKey) << what;
        // Compared with == inside EXPECT_TRUE so that a failure prints the two sizes rather than
        // two binary messages.
        EXPECT_TRUE(a == b) << what << ": " << a.size() << " and " << b.size() << " bytes";
    }
    // Not a number is missing, where ecCodes would write whatever its conversion gives.
    BufrSubset nan = edge;
    // std::nan("") gives a quiet NaN.
    nan.dewPoint = std::nan("");
    std::string error;
    const BufrMessageReading read = ReadBufrMessage(EncodeSynopBufr({&nan, 1}, {}, error));
    ASSERT_EQ(read.subsets.size(), 1u) << error;
    // The NaN comes back as missing, and the neighbouring air temperature is unaffected.
    EXPECT_EQ(read.subsets[0].dewPoint, std::nullopt);
    EXPECT_EQ(read.subsets[0].airTemperature, edge.airTemperature);
}

// A message of one subset is read through the layout of its structure once one is known; it must read as
// ecCodes' keys read it: the service's messages, every real report's and each of them with a byte of its
// values changed.
TEST(BufrReading, ThroughItsLayoutAMessageReadsAsThroughEcCodesKeys) {
    std::vector<std::pair<std::string, std::string>> messages;
    for (const std::string& file : romaniaMessages()) messages.emplace_back(file, readFile(file));
    // The four structure files from the template directory, beside the service's messages.
    for (const char* file : {"307079.bufr", "307080e3.bufr", "307086.bufr", "308009.bufr"})
        messages.emplace_back(file, readFile(fs::path("tests/data/bufr_templates") / file));
    std::ifstream real(kRealSynops);
    std::string line;
    while (std::getline(real, line)) {
        if (line.rfind("AAXX", 0) != 0) continue;
        std::vector<std::string> notes;
        const BufrSubset s = SubsetOfReport(DecodeReport(line), {}, notes);
        std::string error;
        // The error text is not checked here; the key-by-key assertion below catches any message
        // that cannot be read.
        messages.emplace_back(line, EncodeSynopBufr({&s, 1}, {}, error));
    }
    // Two readings agree when all these fields are equal, the error text included.
    const auto same = [](const BufrMessageReading& a, const BufrMessageReading& b) {
        return a.error == b.error && a.surface == b.surface && a.edition == b.edition &&
               a.centre == b.centre && a.updateSequence == b.updateSequence && a.compressed == b.compressed &&
               a.descriptors == b.descriptors && a.subsets == b.subsets;
    };
    for (const auto& [what, message] : messages) {
        // The key-by-key reading is the reference, and it must read every one of these messages
        // without error.
        const BufrMessageReading keyByKey = ReadBufrMessageKeyByKey(message);
        ASSERT_EQ(keyByKey.error, "") << what;
        EXPECT_TRUE(same(ReadBufrMessage(message), keyByKey)) << what;
        // The same message is read a second time and compared again, so a reading that changes
        // once its structure has been seen shows up.
        EXPECT_TRUE(same(ReadBufrMessage(message), keyByKey)) << what << ", read again";
    }
    const std::string& service = messages.front().second;
    // From byte 100 up to four bytes before the end, each byte of the first service message is set
    // in turn to 0x00, 0xff and 0x5a.
    for (std::size_t at = 100; at + 4 < service.size(); ++at) {
        for (const char value : {'\x00', '\xff', '\x5a'}) {
            std::string changed = service;
            changed[at] = value;
            const BufrMessageReading keyByKey = ReadBufrMessageKeyByKey(changed);
            // Only changes the reference still reads are compared; changes that break the message
            // are left to the hostile tests.
            if (keyByKey.error.empty()) {
                EXPECT_TRUE(same(ReadBufrMessage(changed), keyByKey)) << "byte " << at;
            }
        }
    }
    // Cut short anywhere, as a caller might hand it over: read as ecCodes reads it, never past its end.
    for (std::size_t length = 0; length < service.size(); ++length) {
        const std::string cut = service.substr(0, length);
        EXPECT_TRUE(same(ReadBufrMessage(cut), ReadBufrMessageKeyByKey(cut))) << length;
    }
}

// Messages broken in the ways transmission and hostile senders break them: each is named, none crashes.
TEST(BufrHostile, BrokenMessagesAreNamedAndSkipped) {
    // 15015.bin is 224 bytes long, and the offsets below rely on that size; byte 223 is its last
    // byte.
    const std::string good = readFile(kRomaniaBufr / "15015.bin");
    ASSERT_EQ(good.size(), 224u);
    // Returns a copy of the good message with one byte replaced.
    const auto withByte = [&](std::size_t at, char value) {
        std::string m = good;
        m[at] = value;
        return m;
    };
    struct Case {
        std::string input;
        const char* note;  // a part of the note expected, or "" for none
    };
    const std::vector<Case> cases = {
        {good.substr(0, 100), "runs past the end of the input"},
        {withByte(223, '8'), "no \"7777\" ends it"},
        {withByte(4, '\x7f'), "more than is read of a message"},
        {withByte(6, '\x08'), "too short"},
        {withByte(7, '\x01'), "BUFR edition 1 is not read"},
        {withByte(35, '\x00'), "number of subsets (0) is out of range"},  // section 3
        {withByte(38, '\xff'), "its data cannot be unpacked"},            // the descriptor
        {"BUFR in a line of text\n", ""},
        {good + good.substr(0, 50), "runs past the end"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> notes;
        const std::string text = BufrInputAsText(c.input, notes);
        std::string all;
        for (const std::string& n : notes) all += n + "\n";
        // A case with no expected note only checks that reading returns.
        if (c.note[0] == '\0') continue;
        // Each expected note must occur somewhere in the notes joined by newlines.
        EXPECT_NE(all.find(c.note), std::string::npos) << "expected: " << c.note << "\ngot: " << all;
    }
    // Every byte of the message changed in turn: read or named, never a crash.
    for (std::size_t at = 0; at < good.size(); ++at) {
        for (const char value : {'\x00', '\xff', '\x55'}) {
            std::vector<std::string> notes;
            BufrInputAsText(withByte(at, value), notes);
        }
    }
}

TEST(BufrReading, InputsAreToldByTheirBytes) {
    const std::string message = readFile(kRomaniaBufr / "15015.bin");
    // A bare message is recognised.
    EXPECT_TRUE(LooksLikeBufr(message));
    // So is a message inside a GTS frame that starts with its heading.
    EXPECT_TRUE(LooksLikeBufr("\x01\r\r\n123\r\r\nISMD01 LRBS 211200\r\r\n" + message));
    // A text bulletin is not.
    EXPECT_FALSE(LooksLikeBufr("SMRO01 YRBK 211200\nAAXX 21121\n15015 02999 02501 10103="));
    // Text that names BUFR stays text, read as it arrives.
    EXPECT_FALSE(LooksLikeBufr("BUFR messages of 21 March follow.\nAAXX 21121 15015 02999 02501 10103="));
    // With 600 bytes of spaces ahead of it, the message no longer counts as BUFR.
    EXPECT_FALSE(LooksLikeBufr(std::string(600, ' ') + message));
}

TEST_F(BufrTest, MessagesInGtsBulletinsCarryTheirHeading) {
    const fs::path file = scratch("gts_framed.bin");
    // Two messages, each in its own frame with its own heading; the first heading ends in CCA.
    std::ofstream(file, std::ios::binary)
        << "\x01\r\r\n123\r\r\nISMD01 LRBS 211200 CCA\r\r\n"
        << readFile(kRomaniaBufr / "15015.bin") << "\r\r\n\x03\x01\r\r\n124\r\r\nISMD01 LRBS 211200\r\r\n"
        << readFile(kRomaniaBufr / "15020.bin") << "\r\r\n\x03";
    std::istringstream none;
    std::ostringstream messages;
    const ObservationReading reading = ReadObservations({file.string()}, none, "", messages, {});
    // Everything was read and no note was written.
    EXPECT_TRUE(reading.allRead);
    EXPECT_EQ(messages.str(), "");
    ASSERT_EQ(reading.observations.size(), 2u);
    const Observation& corrected = reading.observations[0];
    // The frame's heading stays attached to the observation.
    ASSERT_NE(corrected.source.origin.heading, nullptr);
    EXPECT_EQ(corrected.source.origin.heading->text(), "ISMD01 LRBS 211200 CCA");
    // The revision is taken from the frame's heading: CCA.
    EXPECT_EQ(corrected.version.revision.text(), "CCA");
    EXPECT_EQ(FormatUtcTime(*corrected.version.observedAt), "2022-03-21T12:00:00Z");
    EXPECT_EQ(reading.observations[1].source.station, "15020");
    // The second frame's heading has no revision, so its text is empty.
    EXPECT_EQ(reading.observations[1].version.revision.text(), "");

    // A text bulletin among them is read as well; ReadBufrObservations gives the subsets alone.
    const std::string mixed =
        "\x01\r\r\n125\r\r\nSMRO01 YRBK 211200\r\r\nAAXX 21121\r\r\n"
        "15090 02997 53102 10139 21075 30271 40364 58031 60001 82046=\r\r\n\x03" +
        readFile(file);
    std::vector<std::string> notes;
    // Only the two subsets come back; the text report is not among them.
    const auto subsets = ReadBufrObservations(mixed, "mixed.bin", {}, notes);
    ASSERT_EQ(subsets.size(), 2u);
    EXPECT_EQ(subsets[0].observation.source.station, "15015");
    EXPECT_EQ(subsets[1].observation.source.station, "15020");
    // The name comes from the message.
    EXPECT_EQ(subsets[1].subset.name, "BOTOSANI");
}

// A chart of BUFR alone: each station stands where its message puts it, ahead of the station table, and a
// station the table lacks is drawn all the same; a text report among the messages keeps to the table.
TEST_F(BufrTest, ChartPlacesStationsWhereTheirMessagesPutThem) {
    // A tab-separated table that puts 15015 at 10, 10 and 15090 at 11, 12, far from where their
    // messages place them.
    std::istringstream moved("index\tlatitude\tlongitude\n15015\t10\t10\n15090\t11\t12\n");
    const StationTable stations = StationTable::Load(moved, "moved.tsv");
    // A framed text report of 15090 comes first, then every message of the service appended bare.
    std::string input =
        "\x01\r\r\n125\r\r\nSMRO01 YRBK 211200\r\r\nAAXX 21121\r\r\n"
        "15090 02997 53102 10139 21075 30271 40364 58031 60001 82046=\r\r\n\x03";
    std::vector<BufrSubset> subsets;
    for (const std::string& file : romaniaMessages()) {
        const std::string message = readFile(file);
        input += message;
        // Each file's single subset is kept, to be checked against the chart.
        BufrMessageReading read = ReadBufrMessage(message);
        ASSERT_EQ(read.subsets.size(), 1u) << file;
        subsets.push_back(read.subsets[0]);
    }
    const fs::path file = scratch("text_and_messages.bin");
    std::ofstream(file, std::ios::binary) << input;
    std::istringstream none;
    std::ostringstream messages;
    const ObservationReading reading = ReadObservations({file.string()}, none, "", messages, {});
    EXPECT_EQ(messages.str(), "");
    // The text report plus one observation per message, in input order.
    ASSERT_EQ(reading.observations.size(), subsets.size() + 1);

    const Observation& text = reading.observations[0];
    // A text report carries no position of its own, so the chart takes 15090's position from the
    // table: 11, 12.
    EXPECT_FALSE(text.source.carriedPosition);
    const ChartObservation fromTable = ChartObservationOf(text.report, stations);
    EXPECT_EQ(fromTable.latitude, 11);
    EXPECT_EQ(fromTable.longitude, 12);
    for (std::size_t i = 0; i < subsets.size(); ++i) {
        const Observation& o = reading.observations[i + 1];
        const BufrSubset& subset = subsets[i];
        ASSERT_TRUE(subset.latitude && subset.longitude && subset.stationHeight) << o.source.station;
        const ChartObservation drawn = ChartObservationOf(o.report, stations);
        EXPECT_EQ(drawn.station, o.source.station);
        // Each message's latitude and longitude win over the table, including for 15015, which the
        // table puts at 10, 10.
        EXPECT_EQ(drawn.latitude, *subset.latitude) << o.source.station;
        EXPECT_EQ(drawn.longitude, *subset.longitude) << o.source.station;
        EXPECT_EQ(o.report.elevationM.value, *subset.stationHeight) << o.source.station;
    }
    // 15015's message, first in sorted order, gives 47.77694 as its latitude.
    EXPECT_NEAR(reading.observations[1].report.latitudeDeg.value, 47.77694, 1e-5);
}

// parse gives a station the shipped table lacks the position and height its message gave.
TEST_F(BufrTest, ParseGivesAStationUnknownToTheTableItsMessagesPosition) {
    BufrMessageReading read = ReadBufrMessage(readFile(kRomaniaBufr / "15015.bin"));
    ASSERT_EQ(read.subsets.size(), 1u);
    BufrSubset subset = read.subsets[0];
    // With the message's block of 15, the station reads as 15999.
    subset.station = 999;  // 15999: in no table
    // The WIGOS identifier is cleared as well, so the subset carries only its block and station
    // number.
    subset.wigosId.clear();
    std::string error;
    const std::string message = EncodeSynopBufr({&subset, 1}, {}, error);
    ASSERT_EQ(error, "");
    const fs::path file = scratch("15999.bufr");
    std::ofstream(file, std::ios::binary) << message;

    const CliRun json = run(RunParseCli, {file.string()});
    ASSERT_EQ(json.exit, 0) << json.err;
    // The JSON output holds the station, then current, latitude, longitude and elevation in that
    // order, all from the message.
    EXPECT_NE(json.out.find("\"station\":\"15999\""), std::string::npos);
    EXPECT_NE(
        json.out.find("\"current\":true,\"latitude\":47.77694,\"longitude\":23.94028,\"elevation\":503,"),
        std::string::npos)
        << json.out;
    const CliRun csv = run(RunParseCli, {"--csv", file.string()});
    ASSERT_EQ(csv.exit, 0) << csv.err;
    const std::map<std::string, Row> rows = csvRows(csv.out);
    ASSERT_EQ(rows.size(), 1u);
    const Row& row = rows.begin()->second;
    // The CSV gives the same position and height as the JSON.
    EXPECT_EQ(row.at("latitude"), "47.77694");
    EXPECT_EQ(row.at("elevation"), "503");
}

TEST_F(BufrTest, ABrokenMessageFailsTheInputWithItsPlace) {
    const fs::path broken = scratch("broken.bufr");
    const std::string good = readFile(kRomaniaBufr / "15015.bin");
    // The good message followed by its own first 120 bytes.
    std::ofstream(broken, std::ios::binary) << good << good.substr(0, 120);
    const CliRun r = run(RunParseCli, {"--csv", broken.string()});
    // Exit 1: a skipped message fails the input even though the first message was read.
    EXPECT_EQ(r.exit, 1);
    // The note gives the offset of the second message, 224, which is the size of the first, and
    // the length that message's header claims.
    EXPECT_NE(r.err.find("BUFR message at byte 224 skipped: its length (224 bytes) runs past the end"),
              std::string::npos)
        << r.err;
    // The first message's row is still written.
    EXPECT_EQ(csvRows(r.out).size(), 1u);
}

// The Romanian service's messages against their bulletin: only what the service added or left out.
TEST_F(BufrTest, CompareListsWhatTheServiceAddedAndLeftOut) {
    std::string all;
    for (const std::string& file : romaniaMessages()) all += readFile(file);
    const fs::path messages = scratch("romania_all.bufr");
    std::ofstream(messages, std::ios::binary) << all;
    // compare takes the text first and the messages second.
    const CliRun r = run(RunCompareCli, {kRomaniaText.string(), messages.string()});
    // Exit 1 because there are differences; nothing is written to standard error.
    EXPECT_EQ(r.exit, 1) << r.err;
    EXPECT_EQ(r.err, "");
    // "STATION TIME  element: agreement, ..." of each line but the summary.
    std::vector<std::string> found;
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t comma = line.find(',');
        // The summary line and lines without a comma are skipped.
        if (line.find("difference(s)") != std::string::npos || comma == std::string::npos) continue;
        // Keeps the first six characters (the station and its trailing space) plus the text from
        // after the double space up to the first comma. Example: "15360 2022-03-21T12:00:00Z
        // highest_gust_10_min: only in the text, text ..." gives "15360 highest_gust_10_min: only
        // in the text".
        found.push_back(line.substr(0, 6) + line.substr(line.find("  ") + 2, comma - line.find("  ") - 2));
    }
    std::vector<std::string> expected;
    // Added: the relative humidity of every station (the text gives the dew point), and a cloud base of
    // 6000 m where the text's h 9 says only "2500 m or more".
    for (const std::string& file : romaniaMessages()) {
        // Each file's stem is its station, so 15015.bin gives "15015".
        expected.push_back(fs::path(file).stem().string() + " relative_humidity: only in BUFR");
    }
    expected.push_back("15170 cloud_base_height: only in BUFR");
    expected.push_back("15360 cloud_base_height: only in BUFR");
    // Left out: 15360's section 3 after its "/////" (60007 91007 91108, and the global radiation of 22707).
    expected.push_back("15360 precipitation_amount: only in the text");
    expected.push_back("15360 precipitation_period: only in the text");
    expected.push_back("15360 highest_gust_10_min: only in the text");
    expected.push_back("15360 highest_gust_past_weather_period: only in the text");
    expected.push_back("15360 global_solar_radiation: only in the text");
    // Both sides are sorted, so the order in which compare prints its lines does not matter.
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected) << r.out;
    // The full line of one difference: the group from the text on one side, and the descriptor
    // with its unit from BUFR on the other.
    EXPECT_NE(r.out.find(
                  "15360 2022-03-21T12:00:00Z  highest_gust_10_min: only in the text, text 910ff '91007' 7 | "
                  "BUFR 011041 missing (m/s)"),
              std::string::npos)
        << r.out;

    // Our own messages agree with their text, cloud layers and all (the Cuban bulletins have them).
    const fs::path cuban = scratch("cuban.bufr");
    // The Cuban bulletins are written one message per bulletin, then compared with the text they
    // came from.
    ASSERT_EQ(
        run(RunBufrCli, {"--per-bulletin", "--date", "2022-03", "-o", cuban.string(), "tests/data/WX.00"})
            .exit,
        0);
    const CliRun cubanCompared =
        run(RunCompareCli, {"--date", "2022-03", "tests/data/WX.00", cuban.string()});
    EXPECT_EQ(cubanCompared.exit, 0) << cubanCompared.out;
    // 66 reports are paired with a subset, and none differs.
    EXPECT_NE(cubanCompared.out.find("66 report(s) paired with a subset, 0 difference(s)"), std::string::npos)
        << cubanCompared.out;

    // A layer changed in the text before writing is named, with its group.
    std::string changed = readFile("tests/data/WX.00");
    // Only the first "82818" is changed. Its one changed figure makes one cloud layer's amount 3
    // instead of 2, as the expected line says.
    changed.replace(changed.find("82818"), 5, "83818");
    const fs::path changedText = scratch("WX_changed.00");
    std::ofstream(changedText, std::ios::binary) << changed;
    const fs::path changedBufr = scratch("cuban_changed.bufr");
    // Written from the changed text, then compared with the unchanged original.
    ASSERT_EQ(run(RunBufrCli, {"--date", "2022-03", "-o", changedBufr.string(), changedText.string()}).exit,
              0);
    const CliRun layerChanged =
        run(RunCompareCli, {"--date", "2022-03", "tests/data/WX.00", changedBufr.string()});
    EXPECT_EQ(layerChanged.exit, 1);
    EXPECT_NE(layerChanged.out.find("cloud_layer_amount: differs, text 8NsChshs '82818' 2 | BUFR 020011 3"),
              std::string::npos)
        << layerChanged.out;
    EXPECT_NE(layerChanged.out.find("1 difference(s)"), std::string::npos) << layerChanged.out;

    // Our own messages of the bulletin agree with it, one per report or one for all.
    const fs::path ours = scratch("romania_ours.bufr");
    ASSERT_EQ(run(RunBufrCli, {"--per-bulletin", "-o", ours.string(), kRomaniaText.string()}).exit, 0);
    // With --json and full agreement, compare prints nothing and exits 0.
    const CliRun agree = run(RunCompareCli, {"--json", kRomaniaText.string(), ours.string()});
    EXPECT_EQ(agree.exit, 0) << agree.out;
    EXPECT_EQ(agree.out, "");
    // A report without its subset is a difference too.
    const CliRun missing =
        run(RunCompareCli, {"--json", kRomaniaText.string(), (kRomaniaBufr / "15015.bin").string()});
    EXPECT_EQ(missing.exit, 1);
    EXPECT_NE(
        missing.out.find("{\"station\":\"15020\",\"observed_at\":\"2022-03-21T12:00:00Z\",\"difference\":"
                         "\"no BUFR subset\"}"),
        std::string::npos)
        << missing.out;
}

// Section 3's 5-groups, the ground minimum and section 4 are compared as the other elements: our own message
// of a report agrees with it, and a value changed in the message is named with the report's group and its
// descriptor, unless the text would say it alike.
TEST(BufrComparing, SectionThreeAndFourElementsAgreeUntilTheMessageChanges) {
    const CliRun written =
        run(RunBufrCli, {"--date", "2022-03", "--stations", kRomaniaStations.string(), "-o",
                         scratch("compared_real.bufr").string(), kRealSynops.string()});
    ASSERT_EQ(written.exit, 0) << written.err;
    // Written with the station list, the whole corpus still pairs all 226 reports and finds no
    // difference.
    const CliRun corpus = run(
        RunCompareCli, {"--date", "2022-03", kRealSynops.string(), scratch("compared_real.bufr").string()});
    EXPECT_EQ(corpus.exit, 0) << corpus.out;
    EXPECT_NE(corpus.out.find("226 report(s) paired with a subset, 0 difference(s)"), std::string::npos)
        << corpus.out;

    // Short reports, each carrying the groups that a set of cases below changes.
    constexpr const char* kGround = "AAXX 21061 15015 41999 82520 10103 333 31103=";
    constexpr const char* kRegionOne = "AAXX 21061 64500 41999 82520 10103 333 055// 20050=";
    constexpr const char* kEvaporation = "AAXX 21121 15015 41999 82520 10103 333 53994 54309=";
    constexpr const char* kClouds = "AAXX 21061 15015 41999 82520 10103 333 56123 57/68=";
    constexpr const char* kHourRadiation = "AAXX 21121 15015 41999 82520 10103 333 553// 10020 50300 60100=";
    constexpr const char* kDayRadiation = "AAXX 21121 15015 41999 82520 10103 333 55030 20331=";
    constexpr const char* kBelow = "AAXX 21121 15015 41999 82520 10103 444 72351 3/12/=";
    struct Case {
        const char* what;
        const char* report;
        // change edits the subset read back from the message. expected lists the differences
        // CompareWithBufr must then give.
        std::function<void(BufrSubset&)> change;
        // The differences: "element form 'group' descriptor agreement"; none where the text says it alike.
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"ground minimum 1 K colder",
         kGround,
         [](BufrSubset& s) { *s.groundMinimum -= 1; },
         {"ground_minimum_temperature 3EsnTgTg '31103' 12113 differs"}},
        {"ground minimum within TgTg's whole degree",
         kGround,
         [](BufrSubset& s) { *s.groundMinimum += 0.4; },
         {}},
        {"ground minimum of Region I left out",
         kRegionOne,
         [](BufrSubset& s) { s.groundMinimum.reset(); },
         {"ground_minimum_temperature 0TgTgRcRt '055//' 12113 only in the text"}},
        {"evaporation",
         kEvaporation,
         [](BufrSubset& s) { *s.evaporation += 0.2; },
         {"evaporation 5EEEiE '53994' 13033 differs"}},
        {"evaporation instrument",
         kEvaporation,
         [](BufrSubset& s) { s.evaporationInstrument = 2; },
         {"evaporation_instrument 5EEEiE '53994' 2004 differs"}},
        {"temperature change",
         kEvaporation,
         [](BufrSubset& s) { *s.temperatureChange += 2; },
         {"temperature_change 54g0sndT '54309' 12049 differs"}},
        {"temperature change began later",
         kEvaporation,
         [](BufrSubset& s) { s.temperatureChangeStartHours = -2; },
         {"temperature_change_time_code 54g0sndT '54309' 4024 differs"}},
        {"middle cloud drift",
         kClouds,
         [](BufrSubset& s) { s.cloudDrift[1] = 135; },
         {"middle_cloud_drift_direction 56DLDMDH '56123' 20054 differs"}},
        {"low cloud drift within its point", kClouds, [](BufrSubset& s) { s.cloudDrift[0] = 60; }, {}},
        {"high cloud drift left out",
         kClouds,
         [](BufrSubset& s) { s.cloudDrift[2].reset(); },
         {"high_cloud_drift_direction 56DLDMDH '56123' 20054 only in the text"}},
        {"cloud bearing",
         kClouds,
         [](BufrSubset& s) { s.cloudBearing = 90; },
         {"cloud_direction 57CDaeC '57/68' 5021 differs"}},
        {"cloud elevation",
         kClouds,
         [](BufrSubset& s) { s.cloudElevation = 30; },
         {"cloud_elevation_angle 57CDaeC '57/68' 7021 differs"}},
        {"cloud elevation within its class", kClouds, [](BufrSubset& s) { s.cloudElevation = 6.4; }, {}},
        {"C = / as missing", kClouds, [](BufrSubset& s) { s.cloudDirectionGenus.reset(); }, {}},
        {"cloud genus",
         kClouds,
         [](BufrSubset& s) { s.cloudDirectionGenus = 9; },
         {"cloud_genus 57CDaeC '57/68' 20012 differs"}},
        {"upward long-wave radiation",
         kHourRadiation,
         [](BufrSubset& s) { *s.radiation[0].longWave -= 10000; },
         {"upward_long_wave_radiation 5FFFF '50300' 14002 differs"}},
        {"net radiation within BUFR's 10 kJ",
         kHourRadiation,
         [](BufrSubset& s) { *s.radiation[0].net -= 3000; },
         {}},
        {"short-wave radiation left out",
         kHourRadiation,
         [](BufrSubset& s) { s.radiation[0].shortWave.reset(); },
         {"short_wave_radiation 6FFFF '60100' 14004 only in the text"}},
        {"global radiation of the day",
         kDayRadiation,
         [](BufrSubset& s) { *s.radiation[1].global += 20000; },
         {"global_solar_radiation 2F24F24F24F24 '20331' 14028 differs"}},
        {"the day's radiation first",
         kDayRadiation,
         [](BufrSubset& s) { std::swap(s.radiation[0], s.radiation[1]); },
         {}},
        {"the day's radiation as the hour's",
         kDayRadiation,
         [](BufrSubset& s) {
             // The two periods are swapped, and the moved period is relabelled as an hour's, so
             // the day's values now sit in the hour's place.
             std::swap(s.radiation[0], s.radiation[1]);
             s.radiation[0].periodHours = -1;
             // The second period is cleared, so the day's values appear only under the hour's
             // form.
             s.radiation[1] = {};
         },
         {"global_solar_radiation 2FFFF '' 14028 only in BUFR",
          "global_solar_radiation 2F24F24F24F24 '20331' 14028 only in the text"}},
        {"top of the first cloud below",
         kBelow,
         [](BufrSubset& s) { *s.cloudsBelow[0].top += 100; },
         {"cloud_below_station_top_altitude N'C'H'H'Ct '72351' 20014 differs"}},
        {"top within H'H''s hundred metres", kBelow, [](BufrSubset& s) { *s.cloudsBelow[0].top += 40; }, {}},
        {"C' = / as not visible", kBelow, [](BufrSubset& s) { s.cloudsBelow[1].genus = 59; }, {}},
        {"second cloud's amount",
         kBelow,
         [](BufrSubset& s) { s.cloudsBelow[1].amount = 4; },
         {"cloud_below_station_amount N'C'H'H'Ct '3/12/' 20011 differs"}},
        {"first cloud's description",
         kBelow,
         [](BufrSubset& s) { s.cloudsBelow[0].description = 2; },
         {"cloud_below_station_top N'C'H'H'Ct '72351' 20017 differs"}},
    };
    // Each report goes through text, subset, message and reading. The unchanged reading must agree
    // with it; then the changed copy must give exactly the expected differences.
    for (const Case& c : cases) {
        const SynopReport report = DecodeReport(c.report);
        std::vector<std::string> notes;
        const BufrSubset fromText = SubsetOfReport(report, {}, notes);
        std::string error;
        const BufrMessageReading read = ReadBufrMessage(EncodeSynopBufr({&fromText, 1}, {}, error));
        ASSERT_EQ(read.subsets.size(), 1u) << c.what << ": " << error;
        // The subset built from the text is passed alongside the one read back.
        EXPECT_TRUE(CompareWithBufr(report, fromText, read.subsets[0]).empty()) << c.what;
        BufrSubset changed = read.subsets[0];
        c.change(changed);
        std::vector<std::string> found;
        // Each difference is formatted as element, form, quoted group text, descriptor and
        // agreement name, e.g. "evaporation 5EEEiE '53994' 13033 differs".
        for (const ElementDifference& d : CompareWithBufr(report, fromText, changed)) {
            found.push_back(std::string(d.element) + " " + std::string(d.form) + " '" + d.groupText + "' " +
                            std::to_string(d.descriptor) + " " + std::string(AgreementName(d.agreement)));
        }
        // expected is copied into a fresh vector; an empty one means CompareWithBufr must find
        // nothing.
        EXPECT_EQ(found,
                  c.expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.expected})
            << c.what;
    }
}

TEST(BufrWriting, BufrDumpReadsEveryMessageWeWrite) {
    // Runs bufr_dump -V through the shell; a non-zero status, as when the program is missing,
    // skips the test.
    if (std::system("bufr_dump -V > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "bufr_dump (libeccodes-tools) not installed";
    const fs::path out = scratch("dumped.bufr");
    // The corpus, written with the station list, and the bulletin, written as one message per
    // bulletin, are the two files dumped.
    const CliRun written = run(RunBufrCli, {"--date", "2022-03", "--stations", kRomaniaStations.string(),
                                            "-o", out.string(), kRealSynops.string()});
    ASSERT_EQ(written.exit, 0) << written.err;
    const fs::path bulletin = scratch("dumped_bulletin.bufr");
    ASSERT_EQ(run(RunBufrCli, {"--per-bulletin", "-o", bulletin.string(), kRomaniaText.string()}).exit, 0);
    for (const fs::path& file : {out, bulletin}) {
        // Paths of our own making, with no characters a shell reads.
        const std::string command =
            "bufr_dump -j s '" + file.string() + "' > '" + file.string() + ".json' 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << readFile(file.string() + ".json");
    }
}

}  // namespace
