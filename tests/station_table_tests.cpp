#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "observation/station_table.h"
#include "tools/stations/station_db_record.h"

namespace {

// Lines of the WIGOS station lists that came with the corpus bulletins (gts_data.csv: Cuba, with its
// longitudes lacking the minus sign; example_with_bufr.csv: Romania).
constexpr char kCubanList[] =
    "station_name,wigos_station_identifier,traditional_station_identifier,facility_type,latitude,longitude,"
    "elevation,barometer_height,territory_name\n"
    "\"CABO SAN ANTONIO, PINAR DEL RIO\",0-20000-0-78310,78310,Land (fixed),21.86666667,84.95,1.32,,Cuba\n"
    "PINAR DEL RIO,0-20000-0-78315,78315,Land (fixed),22.41666667,83.68333333,57.5,,Cuba\n"
    "\"JUCARITO, GRANMA\",0-20000-0-78361,78361,Land (fixed),20.66666667,\"\t76.9000\",12.6,,Cuba\n";
constexpr char kRomanianList[] =
    "station_name,wigos_station_identifier,traditional_station_identifier,facility_type,latitude,longitude,"
    "elevation,barometer_height,territory_name,wmo_region\r\n"
    "OCNA SUGATAG,0-20000-0-15015,15015,Land (fixed),47.77706163,23.94046026,503,504.43,Romania,6\r\n"
    "BUCURESTI BANEASA,0-20000-0-15420,15420,Land (fixed),44.510433,26.07819041,90,91.2,Romania,6\r\n";

struct Expected {
    std::int32_t index;
    double latitude;
    double longitude;
    std::optional<double> elevation;
    const char* name;
};

void expectStation(const StationTable& table, const Expected& e, const std::string& context) {
    const StationPosition* s = table.Find(e.index);
    ASSERT_NE(s, nullptr) << context << ": " << e.index;
    EXPECT_DOUBLE_EQ(s->latitude, e.latitude) << context << ": " << e.index;
    EXPECT_DOUBLE_EQ(s->longitude, e.longitude) << context << ": " << e.index;
    EXPECT_EQ(s->elevationMetres, e.elevation) << context << ": " << e.index;
    EXPECT_EQ(s->name, e.name) << context << ": " << e.index;
}

TEST(StationTable, ShippedTableHoldsKnownStations) {
    const StationTable table = StationTable::Load(kShippedStationTable);
    EXPECT_GT(table.Size(), 15000u);
    EXPECT_TRUE(table.Warnings().empty());
    const std::vector<Expected> stations = {
        {12105, 54.20, 16.16, 33, "KOSZALIN"},
        {3772, 51.48, -0.45, 24, "HEATHROW"},
        {78310, 21.87, -84.95, std::nullopt, "CABO SAN ANTONIO, PINAR DEL RIO"},
        {15420, 44.51, 26.08, 90, "BUCURESTI BANEASA"},
        {89009, -90.00, 0.00, std::nullopt, "AMUNDSEN-SCOTT"},
        {71624, 43.68, -79.63, 173, "TORONTO LESTER B. PEARSON INT'L A, ONT"},
    };
    for (const Expected& e : stations) expectStation(table, e, "shipped");
    EXPECT_EQ(table.Find(99999), nullptr);
    EXPECT_EQ(table.Find(-1), nullptr);
}

TEST(StationTable, ReadsWigosStationListsByColumnName) {
    const StationTable cuba = StationTable::Parse(kCubanList, "gts_data.csv");
    for (const Expected& e : std::vector<Expected>{
             {78310, 21.86666667, -84.95, 1.32, "CABO SAN ANTONIO, PINAR DEL RIO"},
             {78315, 22.41666667, -83.68333333, 57.5, "PINAR DEL RIO"},
             {78361, 20.66666667, -76.9, 12.6, "JUCARITO, GRANMA"},
         }) {
        expectStation(cuba, e, "gts_data.csv");
    }
    EXPECT_EQ(cuba.Warnings(), std::vector<std::string>{
                                   "gts_data.csv: 3 longitudes in WMO blocks 71 to 88 were east of Greenwich "
                                   "and are taken as west (first at line 2)"});
    const StationPosition* byWigos = cuba.FindWigos("0-20000-0-78315");
    ASSERT_NE(byWigos, nullptr);
    EXPECT_EQ(byWigos->index, 78315);
    EXPECT_EQ(cuba.FindWigos("0-20000-0-15015"), nullptr);

    const StationTable romania = StationTable::Parse(kRomanianList, "example_with_bufr.csv");
    expectStation(romania, {15420, 44.510433, 26.07819041, 90, "BUCURESTI BANEASA"}, "example_with_bufr.csv");
    EXPECT_TRUE(romania.Warnings().empty());
}

TEST(StationTable, EasternLongitudesOfTheAmericasAreTakenAsWest) {
    struct Case {
        const char* name;
        const char* row;  // index,wigos_station_identifier,latitude,longitude
        const char* wigosId;
        double longitude;
        bool warned;
    };
    const std::vector<Case> cases = {
        {"Caribbean, sign lost", "78310,,21.87,84.95", "", -84.95, true},
        {"Canada, sign lost", "71624,,43.68,79.63", "", -79.63, true},
        {"South America's last block", "88889,,-51.82,58.45", "", -58.45, true},
        {"already west", "78310,,21.87,-84.95", "", -84.95, false},
        {"index only in the WIGOS identifier", ",0-20000-0-80222,4.70,74.15", "0-20000-0-80222", -74.15,
         true},
        {"Alaska's block crosses the date line", "70414,,52.72,174.11", "", 174.11, false},
        {"Antarctica is not checked", "89664,,-77.85,166.67", "", 166.67, false},
        {"Europe", "15420,,44.51,26.08", "", 26.08, false},
        {"another issuer's WIGOS identifier gives no index", ",0-76-2-78310,21.87,84.95", "0-76-2-78310",
         84.95, false},
    };
    for (const Case& c : cases) {
        const StationTable table = StationTable::Parse(
            std::string("index,wigos_station_identifier,latitude,longitude\n") + c.row, "t.csv");
        const StationPosition* station =
            *c.wigosId ? table.FindWigos(c.wigosId) : table.Find(std::stoi(std::string(c.row)));
        ASSERT_NE(station, nullptr) << c.name;
        EXPECT_DOUBLE_EQ(station->longitude, c.longitude) << c.name;
        EXPECT_EQ(table.Warnings().size(), c.warned ? 1u : 0u) << c.name;
    }
}

// Lists put 0, 0 where they have no position (the Cuban list does for 78308, 78309 and 78326): such a
// station is left out with a warning, never charted in the Gulf of Guinea.
TEST(StationTable, PositionZeroZeroStandsForNoPosition) {
    const StationTable table = StationTable::Parse(
        "station_name,wigos_station_identifier,traditional_station_identifier,latitude,longitude\n"
        "X,0-20000-0-78308,78308,0,0\n"
        "\"CABO SAN ANTONIO, PINAR DEL RIO\",0-20000-0-78310,78310,21.86666667,-84.95\n"
        "EQUATOR,0-20000-0-80001,80001,0,-78.5\n",
        "gts.csv");
    EXPECT_EQ(table.Find(78308), nullptr);
    ASSERT_NE(table.Find(78310), nullptr);
    ASSERT_NE(table.Find(80001), nullptr);  // on the equator, but not at 0, 0
    ASSERT_EQ(table.Warnings().size(), 1u);
    EXPECT_EQ(
        table.Warnings()[0],
        "gts.csv: 1 rows give the position 0, 0, which stands for no position, and are ignored (first at "
        "line 2)");
}

TEST(StationTable, ABadRowIsSkippedWithAWarningNamingItsLine) {
    struct Case {
        const char* name;
        std::string rows;  // between two good rows
        std::string warning;
    };
    const std::string header = "index,latitude,longitude,elevation,name\n";
    const std::vector<Case> cases = {
        {"too few fields", "12106,54.2,16.16\n", "user.csv:3: 3 fields where the header has 5"},
        {"too many fields", "12106,54.2,16.16,33,KOSZALIN,PL\n",
         "user.csv:3: 6 fields where the header has 5"},
        {"too many fields, the last empty", "12106,54.2,16.16,33,KOSZALIN,PL,\n",
         "user.csv:3: 7 fields where the header has 5"},
        {"latitude not a number", "12106,9x,16.16,33,X\n",
         "user.csv:3: latitude \"9x\" is not a number from -90 to 90"},
        {"latitude beyond the pole", "12106,90.5,16.16,33,X\n",
         "user.csv:3: latitude \"90.5\" is not a number from -90 to 90"},
        {"latitude not finite", "12106,nan,16.16,33,X\n",
         "user.csv:3: latitude \"nan\" is not a number from -90 to 90"},
        {"longitude empty", "12106,54.2,,33,X\n",
         "user.csv:3: longitude \"\" is not a number from -180 to 180"},
        {"longitude beyond the date line", "12106,54.2,-180.01,33,X\n",
         "user.csv:3: longitude \"-180.01\" is not a number from -180 to 180"},
        {"index of six digits", "121060,54.2,16.16,33,X\n",
         "user.csv:3: index \"121060\" is not a WMO station index (1 to 5 digits)"},
        {"a local identifier where the index belongs", "AWSBALAKA,-14.98,34.97,618,BALAKA\n",
         "user.csv:3: index \"AWSBALAKA\" is not a WMO station index (1 to 5 digits)"},
        {"elevation not a number", "12106,54.2,16.16,high,X\n",
         "user.csv:3: elevation \"high\" is not a number"},
        {"no station", ",54.2,16.16,33,X\n", "user.csv:3: no station index or WIGOS identifier"},
        {"text after a closing quote", "12106,54.2,16.16,33,\"X\" PL\n",
         "user.csv:3: text after the closing quote of a field"},
        {"line count goes on through a quoted line break",
         "12108,54.2,16.16,33,\"X\nY\"\n12106,54.2,x,33,X\n",
         "user.csv:5: longitude \"x\" is not a number from -180 to 180"},
    };
    for (const Case& c : cases) {
        const std::string text =
            header + "12105,54.2,16.16,33,KOSZALIN\n" + c.rows + "12107,54.5,16.5,10,USTKA\n";
        try {
            const StationTable table = StationTable::Parse(text, "user.csv");
            EXPECT_NE(table.Find(12105), nullptr) << c.name;
            EXPECT_NE(table.Find(12107), nullptr) << c.name;
            EXPECT_EQ(table.Find(12106), nullptr) << c.name;
            EXPECT_EQ(table.Warnings(), std::vector<std::string>{c.warning + "; the row is skipped"})
                << c.name;
        } catch (const StationTableError& error) {
            ADD_FAILURE() << c.name << ": " << error.what();
        }
    }

    // Lines of the real list (wis2box_data.csv) whose one station without a WMO index refused it whole.
    const StationTable malawi = StationTable::Parse(
        "station_name,wigos_station_identifier,traditional_station_identifier,facility_type,latitude,"
        "longitude,"
        "elevation,barometer_height,territory_name,wmo_region\n"
        "BALAKA,0-454-2-AWSBALAKA,AWSBALAKA,Land (fixed),-14.983333,34.966666,618,,Malawi,1\n"
        "DECIMOMANNU,0-20000-0-16546,16546,Land (fixed),39.34611111,8.9675,29,,Italy,6\n",
        "wis2box_data.csv");
    EXPECT_NE(malawi.Find(16546), nullptr);
    EXPECT_EQ(malawi.Warnings(),
              std::vector<std::string>{"wis2box_data.csv:2: index \"AWSBALAKA\" is not a WMO "
                                       "station index (1 to 5 digits); the row is skipped"});

    // A spreadsheet's trailing commas leave empty fields past the header's: the row is whole.
    const StationTable trailing = StationTable::Parse(
        header + "12105,54.2,16.16,33,KOSZALIN,\n12107,54.5,16.5,10,USTKA,,\n", "sheet.csv");
    EXPECT_NE(trailing.Find(12105), nullptr);
    EXPECT_NE(trailing.Find(12107), nullptr);
    EXPECT_TRUE(trailing.Warnings().empty());

    // Many bad rows: five named, the rest counted.
    std::string many = header + "12105,54.2,16.16,33,KOSZALIN\n";
    for (int i = 0; i < 8; ++i) many += "1,x,1,1,X\n";
    const StationTable counted = StationTable::Parse(many, "many.csv");
    ASSERT_EQ(counted.Warnings().size(), 6u);
    EXPECT_EQ(counted.Warnings()[5], "many.csv: 3 more bad rows are skipped");
}

TEST(StationTable, ATableWithoutAUsableRowOrHeaderIsRefused) {
    struct Case {
        const char* name;
        std::string text;
        std::string message;
        std::uint64_t line;
    };
    const std::string header = "index,latitude,longitude,elevation,name\n";
    const std::vector<Case> cases = {
        {"empty file", "", "user.csv:1: no header line", 1},
        {"no latitude column", "index,lat,longitude\n", "user.csv:1: no \"latitude\" column", 1},
        {"no longitude column", "index\tlatitude\n", "user.csv:1: no \"longitude\" column", 1},
        {"no station column", "name,latitude,longitude\n",
         "user.csv:1: no station column (\"index\", \"traditional_station_identifier\" or "
         "\"wigos_station_identifier\")",
         1},
        {"every row bad", header + "12105,9x,16.16,33,KOSZALIN\n\n12106,54.2,16.16\n",
         "user.csv:2: latitude \"9x\" is not a number from -90 to 90 (and no row of the table is usable)", 2},
        {"quote not closed", header + "12105,54.2,16.16,33,\"KOSZALIN\n12106,54.2,16.16,33,X\n",
         "user.csv:2: quoted field not closed", 2},
        {"a header of too many columns", "index,latitude,longitude" + std::string(1200, ',') + "\n",
         "user.csv:1: more than 1000 columns in the header line", 1},
    };
    for (const Case& c : cases) {
        try {
            StationTable::Parse(c.text, "user.csv");
            ADD_FAILURE() << c.name << ": no error";
        } catch (const StationTableError& error) {
            EXPECT_EQ(std::string(error.what()), c.message) << c.name;
            EXPECT_EQ(error.File(), "user.csv") << c.name;
            EXPECT_EQ(error.Line(), c.line) << c.name;
        }
    }

    try {
        StationTable::Load("tests/data/no such table.csv");
        ADD_FAILURE() << "missing file: no error";
    } catch (const StationTableError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "cannot read 'tests/data/no such table.csv': No such file or directory");
        EXPECT_EQ(error.Line(), 0u);
    }
}

// A row of millions of empty fields under the size limit: counted while read, never a string each (which
// took 34 times the file's size before the count was checked).
TEST(StationTable, AHugeRowIsCountedWithoutKeepingItsFields) {
    constexpr std::size_t kFields = 20'000'000;
    std::string text = "index,latitude,longitude\n12105,54.2,16.16\n";
    text.append(kFields - 1, ',');
    text += "\n";
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const StationTable table = StationTable::Parse(text, "wide.csv");
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // Its fields past the header's are empty, as a spreadsheet's trailing commas are, so it is read as a row
    // of nothing.
    EXPECT_EQ(table.Warnings(), std::vector<std::string>{"wide.csv:3: no station index or WIGOS identifier; "
                                                         "the row is skipped"});
    // A string per field would take some 640 MB more; ru_maxrss counts kilobytes.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 100 * 1024);
}

TEST(StationTable, ReadsAStreamUpToTheLimit) {
    std::istringstream in("index\tlatitude\tlongitude\n12105\t54.2\t16.16\n");
    const StationTable table = StationTable::Load(in, "standard input");
    EXPECT_NE(table.Find(12105), nullptr);
    std::istringstream huge(std::string(kMaxStationTableBytes + 1, '\n'));
    try {
        StationTable::Load(huge, "standard input");
        ADD_FAILURE() << "no error";
    } catch (const StationTableError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "standard input: larger than 67108864 bytes, too large for a "
                  "station table");
    }
}

TEST(StationTable, UserTableOverlaysShippedOneAndRepeatsKeepTheFirstRow) {
    StationTable table = StationTable::Parse(
        "index\tlatitude\tlongitude\televation\tname\n"
        "15015\t47.78\t23.94\t503\tOCNA SUGATAG\n"
        "15420\t44.51\t26.08\t90\tBUCURESTI BANEASA\n"
        "78310\t21.87\t-84.95\t\tCABO SAN ANTONIO\n",
        "stations.tsv");
    const StationTable user = StationTable::Parse(
        "station_name,wigos_station_identifier,traditional_station_identifier,latitude,longitude\n"
        "BANEASA NEW,0-20000-0-15420,15420,44.5,26.1\n"
        "BANEASA AGAIN,0-20000-0-15420,15421,44.4,26.2\n"
        "BANEASA THIRD,0-20000-0-15422,15420,44.3,26.3\n"
        "ISLAND,0-20000-0-99001,,10,20\n",
        "mine.csv");
    EXPECT_EQ(user.Warnings(),
              std::vector<std::string>{"mine.csv: 2 rows repeat a station listed before and are "
                                       "ignored (first at line 3)"});
    table.Overlay(user);
    EXPECT_EQ(table.Size(), 4u);
    expectStation(table, {15420, 44.5, 26.1, std::nullopt, "BANEASA NEW"}, "overlay");
    expectStation(table, {15015, 47.78, 23.94, 503, "OCNA SUGATAG"}, "overlay");
    EXPECT_EQ(table.Find(15421), nullptr);
    EXPECT_EQ(table.FindWigos("0-20000-0-15422"), nullptr);
    ASSERT_NE(table.FindWigos("0-20000-0-99001"), nullptr);
    EXPECT_EQ(table.FindWigos("0-20000-0-99001")->name, "ISLAND");
    EXPECT_EQ(table.Find(99001)->name, "ISLAND");
    EXPECT_EQ(table.Warnings().size(), 1u);
}

TEST(StationDbRecord, DecodesTheDatabaseLayoutAndWritesOurTable) {
    using namespace std::string_literals;
    // Records as the database holds them (little-endian key; value: index, latitude and longitude in
    // hundredths as 64-bit integers, flags, elevations, name).
    const std::string heathrowKey = "\xbc\x0e\x00\x00"s;
    const std::string heathrow =
        "\xbc\x0e\x00\x00\x00\x00\x00\x00\x1c\x14\x00\x00\x00\x00\x00\x00\xd3\xff\xff\xff\xff\xff\xff\xff"
        "----\x00\x00\x00\x00\x08\x00\x00\x00\x00\x00\x00\x00\x18\x00\x00\x00\x04\x00\x00\x00\x19\x00\x00\x00"
        "\x00\x00\x00\x00HEATHROW\x00"s;
    const std::string southPoleKey = "\xb1\x5b\x01\x00"s;
    const std::string southPole =
        "\xb1\x5b\x01\x00\x00\x00\x00\x00\xd8\xdc\xff\xff\xff\xff\xff\xff\x00\x00\x00\x00\x00\x00\x00\x00"
        "T-T-\x00\x00\x00\x00\x08\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x04\x00\x00\x00\x13\x0b\x00\x00"
        "\x00\x00\x00\x00"
        "AMUNDSEN-SCOTT\x00"s;
    struct Case {
        const char* name;
        std::string key;
        std::string value;
        bool decodes;
    };
    const std::vector<Case> cases = {
        {"Heathrow", heathrowKey, heathrow, true},
        {"South Pole", southPoleKey, southPole, true},
        {"key and value disagree", southPoleKey, heathrow, false},
        {"name not terminated", heathrowKey, heathrow.substr(0, heathrow.size() - 1), false},
        {"no name", heathrowKey, heathrow.substr(0, 56), false},
        {"short key", heathrowKey.substr(0, 2), heathrow, false},
    };
    std::vector<StationDbRecord> records;
    for (const Case& c : cases) {
        const std::optional<StationDbRecord> record = DecodeStationDbRecord(c.key, c.value);
        EXPECT_EQ(record.has_value(), c.decodes) << c.name;
        if (record) records.push_back(*record);
    }
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(WriteStationTable(records),
              "index\tlatitude\tlongitude\televation\tname\n"
              "03772\t51.48\t-0.45\t24\tHEATHROW\n"
              "89009\t-90.00\t0.00\t\tAMUNDSEN-SCOTT\n");

    const StationTable table = StationTable::Parse(WriteStationTable(records), "written.tsv");
    expectStation(table, {3772, 51.48, -0.45, 24, "HEATHROW"}, "written");
    expectStation(table, {89009, -90.0, 0.0, std::nullopt, "AMUNDSEN-SCOTT"}, "written");
}

}  // namespace
