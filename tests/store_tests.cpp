#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_commands.h"
#include "cli/observation_source.h"
#include "store/observation_store.h"
#include "tests/store_test_support.h"
#include "tests/test_files.h"

namespace {

// Runs SQL on a file with SQLite itself, apart from the store's code: the foreign files and the checks of the
// file's marks are made without the code under test.
void runSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

int pragmaOf(const std::string& path, const std::string& pragma) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, ("PRAGMA " + pragma).c_str(), -1, &statement, nullptr);
    const int value = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

DateContext january2023() {
    DateContext dates;
    dates.userMonth = YearMonth{2023, 1};
    dates.now = CurrentUtcTime();
    return dates;
}

ObservationQuery queryOf(std::vector<std::string> stations, std::optional<UtcTime> from,
                         std::optional<UtcTime> to, std::optional<UtcTime> time) {
    ObservationQuery query;
    query.stations = std::move(stations);
    query.from = from;
    query.to = to;
    query.time = time;
    return query;
}

// The text as a gzip file holds it: deflate with the gzip framing (16 + window bits).
std::string gzipOf(const std::string& text) {
    uLongf packedSize = compressBound(static_cast<uLong>(text.size())) + 64;
    std::string packed(packedSize, '\0');
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = static_cast<uInt>(packed.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

IngestCount ingest(ObservationStore& store, const std::string& file) {
    std::ostringstream err;
    const IngestCount count = store.IngestFile(file, january2023(), "test: ", err);
    return count;
}

TEST(StoreFile, RefusesWhatIsNoStoreOfOursAndLeavesItAsItIs) {
    const TempFolder folder;
    struct Case {
        std::string name;
        std::string make;  // "bytes:..." written as they are, else SQL run by SQLite
        std::string message;
    };
    const std::vector<Case> cases = {
        {"random bytes",
         std::string("bytes:") + std::string("\x8f\x01\xfe\x42 not sqlite at all\x00\x07", 24),
         "' is not an observation store: it is no SQLite file"},
        {"a text file", "bytes:AAXX 17121 15015 41/// 72305 10123=\n",
         "' is not an observation store: it is no SQLite file"},
        {"an empty file",
         "bytes:", "' is an empty file, not an observation store: give a new file name or remove it"},
        {"another program's SQLite file",
         "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('mine');",
         "' is not an observation store: it is an SQLite file of another program (application id 0)"},
        {"another application id", "PRAGMA application_id=1234; CREATE TABLE t (x);",
         "' is not an observation store: it is an SQLite file of another program (application id 1234)"},
        {"our mark, a newer schema",
         "PRAGMA application_id=" + std::to_string(kStoreApplicationId) +
             "; PRAGMA user_version=99; CREATE TABLE t (x);",
         "' has schema 99, newer than this tool's 1: use a newer vantrel-cli"},
    };
    int serial = 0;
    for (const Case& c : cases) {
        const std::string path = folder / ("foreign" + std::to_string(serial++));
        if (c.make.starts_with("bytes:")) {
            writeText(path, c.make.substr(6));
        } else {
            runSql(path, c.make);
        }
        const std::string before = readFile(path);
        for (const auto access : {ObservationStore::Access::ReadWrite, ObservationStore::Access::ReadOnly}) {
            try {
                ObservationStore store(path, access);
                ADD_FAILURE() << c.name << ": opened";
            } catch (const StoreError& error) {
                const std::string message = error.what();
                EXPECT_NE(message.find(path + c.message), std::string::npos) << c.name << ": " << message;
            }
        }
        // The command says so and exits 1; the file is neither written nor made anew.
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(RunIngestCli({"--store", path, kRomanianFolder}, out, err), 1) << c.name;
        EXPECT_TRUE(err.str().starts_with("vantrel-cli ingest: ")) << c.name << ": " << err.str();
        EXPECT_NE(err.str().find(c.message), std::string::npos) << c.name << ": " << err.str();
        EXPECT_EQ(readFile(path), before) << c.name;
    }
}

TEST(StoreFile, ADamagedStoreIsAnErrorAndIsNotMadeAnew) {
    const TempFolder folder;
    const std::string path = folder / "s.sqlite";
    {
        ObservationStore store(path, ObservationStore::Access::ReadWrite);
        for (const std::string& file : sortedFiles(kRomanianFolder)) ingest(store, file);
    }
    std::filesystem::resize_file(path, 5000);  // cut inside its second page
    const std::string before = readFile(path);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunIngestCli({"--store", path, kRomanianBulletin}, out, err), 1);
    EXPECT_EQ(err.str(),
              "vantrel-cli ingest: cannot open the store '" + path + "': database disk image is malformed\n");
    EXPECT_EQ(readFile(path), before);
}

TEST(StoreFile, IsMadeMarkedWhenMissingAndMustBeThereForReading) {
    const TempFolder folder;
    const std::string path = folder / "new.sqlite";
    try {
        ObservationStore reading(path, ObservationStore::Access::ReadOnly);
        ADD_FAILURE() << "a missing store opened for reading";
    } catch (const StoreError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "there is no store '" + path + "': store reports in it first with 'vantrel-cli ingest'");
    }
    EXPECT_FALSE(std::filesystem::exists(path)) << "reading made a store";

    { ObservationStore made(path, ObservationStore::Access::ReadWrite); }
    // Nothing of its making is left beside it.
    EXPECT_EQ(sortedFiles(folder.Path().string()), std::vector<std::string>{path});
    EXPECT_EQ(pragmaOf(path, "application_id"), kStoreApplicationId);
    EXPECT_EQ(pragmaOf(path, "user_version"), kStoreSchemaVersion);

    // A store in a folder that is not there is an error, and no folder is made for it.
    try {
        ObservationStore nowhere(folder / "no/such/folder.sqlite", ObservationStore::Access::ReadWrite);
        ADD_FAILURE() << "a store was made in a missing folder";
    } catch (const StoreError& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with("cannot create the store '")) << error.what();
    }
}

TEST(Ingest, StoresEachReceiptOnceWhateverIsIngestedAgain) {
    const TempFolder folder;
    ObservationStore store(folder / "s.sqlite", ObservationStore::Access::ReadWrite);
    const std::vector<std::string> files = sortedFiles(kRomanianFolder);
    ASSERT_EQ(files.size(), 13u);
    std::uint64_t reports = 0;
    for (const std::string& file : files) {
        const IngestCount count = ingest(store, file);
        EXPECT_TRUE(count.read);
        EXPECT_EQ(count.added, count.reports) << file;
        reports += count.reports;
    }
    // 8 bulletins of 23 stations (three of them received twice) and 5 corrections of one report each.
    EXPECT_EQ(reports, 189u);
    EXPECT_EQ(store.ReportCount(), 189u);

    for (const std::string& file : files) EXPECT_EQ(ingest(store, file).added, 0u) << file;
    // The same file from another folder is the same receipt.
    const std::string copy = folder / std::filesystem::path(files[2]).filename().string();
    std::filesystem::copy_file(files[2], copy);
    EXPECT_EQ(ingest(store, copy).added, 0u);
    // Received again under a name of its own, it is another receipt, and is kept.
    const std::string again = folder / "A_SMRO01YRBK171200_C_EDZW_20230117130000_99999999.txt";
    std::filesystem::copy_file(files[2], again);
    const IngestCount second = ingest(store, again);
    EXPECT_EQ(second.reports, 23u);
    EXPECT_EQ(second.added, 23u);
    EXPECT_EQ(store.ReportCount(), 212u);
    EXPECT_EQ(store.CheckIntegrity(), "ok");
}

TEST(IngestCli, ReadsFoldersInOrderOfNameAndNamesWhatItCannotRead) {
    const TempFolder folder;
    const std::vector<std::string> files = sortedFiles(kRomanianFolder);
    std::filesystem::create_directories(folder / "feed/b");
    std::filesystem::create_directories(folder / "feed/.git");
    std::filesystem::copy_file(files[2], folder / "feed/b/2.txt");
    std::filesystem::copy_file(files[0], folder / "feed/a.txt");
    std::filesystem::copy_file(files[1], folder / "feed/.git/hidden.txt");
    const std::string store = folder / "feed/s.sqlite";  // kept in the folder it ingests: not read as input
    const std::string missing = folder / "missing.txt";
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunIngestCli({"--store", store, "--date", "2023-01", folder / "feed", missing}, out, err), 1);
    EXPECT_EQ(linesOf(out.str()), (std::vector<std::string>{
                                      folder / "feed/a.txt: 1 report, 1 new, 0 already stored",
                                      folder / "feed/b/2.txt: 23 reports, 23 new, 0 already stored",
                                      missing + ": not stored: it could not be read to its end",
                                      "3 files: 24 reports, 24 new, 0 already stored, 1 not read",
                                  }));
    EXPECT_EQ(err.str(), "vantrel-cli ingest: cannot read '" + missing + "': No such file or directory\n");

    struct UsageCase {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<UsageCase> usage = {
        {{"--store", store}, "give the files or folders to ingest"},
        {{"--store", store, "--date", "2023-13", kRomanianFolder},
         "--date '2023-13' is no month: give YYYY-MM"},
        {{"--store", store, "--store", store, kRomanianFolder}, "option --store given twice"},
    };
    for (const UsageCase& c : usage) {
        std::ostringstream usageOut;
        std::ostringstream usageErr;
        EXPECT_EQ(RunIngestCli(c.args, usageOut, usageErr), 2) << c.message;
        EXPECT_TRUE(usageErr.str().starts_with("vantrel-cli ingest: " + c.message + "\n")) << usageErr.str();
    }
}

TEST(IngestCli, MakesTheDefaultStoreAndItsFolder) {
    const TempFolder folder;
    // Each test runs in a process of its own, so the environment is the test's.
    ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunIngestCli({kRomanianBulletin}, out, err), 0) << err.str();
    const std::string store = folder / "data/vantrel/observations.sqlite";
    EXPECT_EQ(DefaultStorePath(), store);
    EXPECT_EQ(ObservationStore(store, ObservationStore::Access::ReadOnly).ReportCount(), 23u);
}

TEST(Ingest, ReadsGzipAndStoresNothingOfAFileThatIsCutShort) {
    const TempFolder folder;
    const std::string packed = gzipOf(readFile(kRomanianBulletin));
    const std::string whole = folder / "A_SMRO01YRBK171200_C_EDZW_20230117120502_51362175.txt.gz";
    const std::string cut = folder / "A_SMRO01YRBK171200_C_EDZW_20230117120502_00000000.txt.gz";
    writeText(whole, packed);
    writeText(cut, packed.substr(0, packed.size() - 40));

    ObservationStore store(folder / "s.sqlite", ObservationStore::Access::ReadWrite);
    std::ostringstream err;
    const IngestCount cutCount = store.IngestFile(cut, january2023(), "test: ", err);
    EXPECT_FALSE(cutCount.read);
    EXPECT_EQ(err.str(), "test: cannot read '" + cut + "': the gzip data end too early\n");
    EXPECT_EQ(store.ReportCount(), 0u);
    EXPECT_TRUE(store.Files().empty());

    const IngestCount wholeCount = ingest(store, whole);
    EXPECT_TRUE(wholeCount.read);
    EXPECT_EQ(wholeCount.added, 23u);
    const std::vector<Observation> stored = store.Load({});
    ASSERT_EQ(stored.size(), 23u);
    EXPECT_EQ(stored[0].version.receivedAt, ParseUtcTime("2023-01-17T12:05"));
    EXPECT_EQ(stored[0].version.observedAt, ParseUtcTime("2023-01-17T12:00"));
}

TEST(IngestCli, StoresBigFilesWholeAndNothingOfOnesCutShortAmongOthers) {
    const TempFolder folder;
    const std::string feed = folder / "feed";
    std::filesystem::create_directories(feed);
    // Big enough to be written in several steps of one transaction; cut, it fails at its very end.
    const std::string big = gzipOf(syntheticBulletin(10000, 6000, 12));
    const std::string small = gzipOf(syntheticBulletin(20000, 20, 12));
    const std::vector<std::pair<std::string, std::string>> files = {
        {"a_small.txt", syntheticBulletin(20000, 20, 6)},
        {"b_big.txt.gz", big},
        {"c_big_cut.txt.gz", big.substr(0, big.size() - 40)},
        {"d_small_cut.txt.gz", small.substr(0, small.size() - 40)},
        {"e_small.txt", syntheticBulletin(30000, 20, 18)},
    };
    for (const auto& [name, bytes] : files) writeText(feed + "/" + name, bytes);

    const std::string store = folder / "s.sqlite";
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunIngestCli({"--store", store, "--date", "2023-01", feed}, out, err), 1);
    EXPECT_EQ(linesOf(out.str()),
              (std::vector<std::string>{
                  feed + "/a_small.txt: 20 reports, 20 new, 0 already stored",
                  feed + "/b_big.txt.gz: 6000 reports, 6000 new, 0 already stored",
                  feed + "/c_big_cut.txt.gz: not stored: it could not be read to its end",
                  feed + "/d_small_cut.txt.gz: not stored: it could not be read to its end",
                  feed + "/e_small.txt: 20 reports, 20 new, 0 already stored",
                  "5 files: 6040 reports, 6040 new, 0 already stored, 2 not read",
              }));
    EXPECT_EQ(err.str(), "vantrel-cli ingest: cannot read '" + feed +
                             "/c_big_cut.txt.gz': the gzip data end too early\n"
                             "vantrel-cli ingest: cannot read '" +
                             feed + "/d_small_cut.txt.gz': the gzip data end too early\n");

    const ObservationStore reading(store, ObservationStore::Access::ReadOnly);
    std::vector<std::string> names;
    for (const StoredFile& file : reading.Files()) {
        names.push_back(file.name);
        EXPECT_EQ(file.reports, file.name == "b_big.txt.gz" ? 6000u : 20u) << file.name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"a_small.txt", "b_big.txt.gz", "e_small.txt"}));
    EXPECT_EQ(reading.ReportCount(), 6040u);
    EXPECT_EQ(reading.CheckIntegrity(), "ok");
}

TEST(Ingest, StopsBetweenFilesAndTellsOfEachFileOnceItIsStored) {
    const TempFolder folder;
    std::vector<std::string> files;
    for (int i = 0; i < 6; ++i) {
        files.push_back(folder / syntheticFileName(i, 12));
        writeText(files.back(), syntheticBulletin(10000 + 100 * i, 10, 12));
    }
    ObservationStore store(folder / "s.sqlite", ObservationStore::Access::ReadWrite);
    const ObservationStore reader(folder / "s.sqlite", ObservationStore::Access::ReadOnly);
    std::vector<std::string> told;
    int asked = 0;
    IngestOptions options;
    options.prefix = "test: ";
    options.stop = [&] { return ++asked > 4; };
    options.stored = [&](const std::string& path, const IngestCount& count) {
        // Told once it is committed: another connection sees it.
        told.push_back(path);
        EXPECT_EQ(count.added, 10u) << path;
        EXPECT_GE(reader.Files().size(), told.size()) << path;
    };
    std::ostringstream err;
    store.IngestFiles(files, options, err);
    EXPECT_EQ(told, std::vector<std::string>(files.begin(), files.begin() + 4));
    EXPECT_EQ(reader.ReportCount(), 40u);
    EXPECT_EQ(err.str(), "");

    // The rest, and nothing twice.
    told.clear();
    options.stop = {};
    options.stored = [&](const std::string& path, const IngestCount& count) {
        told.push_back(path);
        EXPECT_EQ(count.added, path == files[4] || path == files[5] ? 10u : 0u) << path;
    };
    store.IngestFiles(files, options, err);
    EXPECT_EQ(told, files);
    EXPECT_EQ(reader.ReportCount(), 60u);
}

// What a version is, to compare reading a store with reading files.
std::string describe(const Observation& o) {
    std::ostringstream text;
    const ObservationVersion& v = o.version;
    text << v.station << ' ' << (v.observedAt ? FormatUtcTime(*v.observedAt) : "-") << " received "
         << (v.receivedAt ? FormatUtcTime(*v.receivedAt) : "-") << " '" << v.revision.text() << "' v"
         << v.version << " supersedes " << v.supersedes << " by " << v.supersededBy << " duplicate of "
         << v.duplicateOf << (v.current ? " current" : "") << (v.nil ? " nil" : "") << " | "
         << std::filesystem::path(o.source.origin.file).filename().string() << ':' << o.source.origin.line
         << '@' << o.source.origin.byteOffset << ' '
         << (o.source.origin.heading ? o.source.origin.heading->text() : "") << " | " << o.source.text
         << " | " << StatusName(o.report.verdict.worst) << ' ' << o.report.verdict.suspicious << '/'
         << o.report.verdict.invalid << '/' << o.report.verdict.notPlaced
         << " T=" << o.report.values.airTemperatureC.value;
    return text.str();
}

std::vector<std::string> describeAll(const ObservationReading& reading) {
    std::vector<std::string> lines;
    for (const Observation& o : reading.observations) lines.push_back(describe(o));
    return lines;
}

TEST(LoadObservations, FromTheStoreGivesWhatReadingTheFilesGives) {
    const TempFolder folder;
    const std::string path = folder / "s.sqlite";
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(RunIngestCli({"--store", path, kRomanianFolder}, out, err), 0) << err.str();
    EXPECT_TRUE(out.str().ends_with("13 files: 189 reports, 189 new, 0 already stored\n")) << out.str();

    const std::vector<std::string> files = sortedFiles(kRomanianFolder);
    struct Case {
        std::string name;
        ObservationQuery query;
    };
    const std::vector<Case> cases = {
        {"everything", {}},
        {"one time", queryOf({}, std::nullopt, std::nullopt, ParseUtcTime("2023-01-17T12:00"))},
        {"two stations, a range", queryOf({"15015", "15108"}, ParseUtcTime("2023-01-17T18:00"),
                                          ParseUtcTime("2023-01-18T00:00"), std::nullopt)},
        {"a station not there", queryOf({"99999"}, std::nullopt, std::nullopt, std::nullopt)},
    };
    for (const Case& c : cases) {
        ObservationSelection fromStore;
        fromStore.store = path;
        fromStore.query = c.query;
        fromStore.dates = january2023();
        ObservationSelection fromFiles = fromStore;
        fromFiles.store.reset();
        std::istringstream noInput;
        std::ostringstream storeErr;
        std::ostringstream filesErr;
        const ObservationReading stored = LoadObservations(fromStore, {}, noInput, "test: ", storeErr);
        const ObservationReading read = LoadObservations(fromFiles, files, noInput, "test: ", filesErr);
        EXPECT_TRUE(stored.allRead) << c.name << ": " << storeErr.str();
        EXPECT_EQ(describeAll(stored), describeAll(read)) << c.name;
    }

    // The corrections are current. Of the 69 observations received twice, 66 came again word for word; the
    // second receipt of 15360 at three times lacks a "/////" group, so it is another version, not a
    // duplicate.
    ObservationSelection all;
    all.store = path;
    std::istringstream noInput;
    const ObservationReading stored = LoadObservations(all, {}, noInput, "test: ", err);
    int current = 0;
    int duplicates = 0;
    int corrections = 0;
    for (const Observation& o : stored.observations) {
        current += o.version.current;
        duplicates += o.version.duplicateOf != 0;
        corrections += o.version.current && o.version.revision.kind == BulletinRevision::Corrected;
    }
    EXPECT_EQ(current, 115);
    EXPECT_EQ(duplicates, 66);
    EXPECT_EQ(corrections, 5);
}

TEST(LoadObservations, StoreErrorsAreClear) {
    const TempFolder folder;
    std::istringstream noInput;
    ObservationSelection selection;
    selection.store = folder / "missing.sqlite";
    std::ostringstream err;
    EXPECT_FALSE(LoadObservations(selection, {}, noInput, "vantrel-cli parse: ", err).allRead);
    EXPECT_EQ(err.str(), "vantrel-cli parse: there is no store '" + *selection.store +
                             "': store reports in it first with 'vantrel-cli ingest'\n");

    { ObservationStore made(*selection.store, ObservationStore::Access::ReadWrite); }
    std::ostringstream both;
    EXPECT_FALSE(
        LoadObservations(selection, {kRomanianBulletin}, noInput, "vantrel-cli parse: ", both).allRead);
    EXPECT_EQ(both.str(),
              "vantrel-cli parse: give either --store or input files, not both: the store is read alone\n");
}

TEST(ObservationTimes, CountsTheStationsOfEachTime) {
    const TempFolder folder;
    ObservationStore store(folder / "s.sqlite", ObservationStore::Access::ReadWrite);
    for (const std::string& file : sortedFiles(kRomanianFolder)) ingest(store, file);
    const std::vector<ObservationTimeCount> times = store.ObservationTimes({});
    ASSERT_EQ(times.size(), 5u);
    EXPECT_EQ(times.front().time, ParseUtcTime("2023-01-17T12:00"));
    EXPECT_EQ(times.back().time, ParseUtcTime("2023-01-18T12:00"));
    for (const ObservationTimeCount& t : times) EXPECT_EQ(t.stations, 23u) << FormatUtcTime(t.time);

    const auto some = store.ObservationTimes(
        queryOf({"15015", "15108"}, ParseUtcTime("2023-01-18"), std::nullopt, std::nullopt));
    ASSERT_EQ(some.size(), 3u);
    EXPECT_EQ(some[0].stations, 2u);
}

TEST(Store, AReaderSeesWhatIsCommittedWhileTheWriterGoesOn) {
    const TempFolder folder;
    const std::string path = folder / "s.sqlite";
    const std::vector<std::string> files = sortedFiles(kRomanianFolder);
    ObservationStore writer(path, ObservationStore::Access::ReadWrite);
    ingest(writer, files[0]);
    const ObservationStore reader(path, ObservationStore::Access::ReadOnly);
    EXPECT_EQ(reader.ReportCount(), 1u);
    ingest(writer, files[2]);
    EXPECT_EQ(reader.ReportCount(), 24u);
    EXPECT_EQ(reader.CheckIntegrity(), "ok");
}

// A reader that keeps the last id it read learns of each later commit, and reading in parts gives what one
// reading gives.
TEST(Store, ReportsAfterAnIdAreWhatCameLater) {
    const TempFolder folder;
    const std::string path = folder / "s.sqlite";
    const std::vector<std::string> files = sortedFiles(kRomanianFolder);
    ObservationStore writer(path, ObservationStore::Access::ReadWrite);
    const ObservationStore reader(path, ObservationStore::Access::ReadOnly);
    EXPECT_EQ(reader.LastReportId(), 0);
    EXPECT_TRUE(reader.LoadReports(0, 100).empty());

    std::int64_t seen = 0;
    std::multiset<std::string> parts;
    for (const std::string& file : files) {
        ingest(writer, file);
        const std::int64_t last = reader.LastReportId();
        const std::vector<Observation> added = reader.LoadReports(seen, last);
        EXPECT_EQ(added.size(), static_cast<std::size_t>(last - seen)) << file;
        for (const Observation& o : added) {
            EXPECT_EQ(std::filesystem::path(o.source.origin.file).filename(),
                      std::filesystem::path(file).filename());
            parts.insert(o.source.text);
        }
        seen = last;
    }
    EXPECT_EQ(static_cast<std::uint64_t>(seen), reader.ReportCount());
    ingest(writer, files[0]);
    EXPECT_EQ(reader.LastReportId(), seen) << "a file ingested again adds nothing";

    std::multiset<std::string> whole;
    for (const Observation& o : reader.Load(ObservationQuery{})) whole.insert(o.source.text);
    EXPECT_EQ(parts, whole);
}

}  // namespace
