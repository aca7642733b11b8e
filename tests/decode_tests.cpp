#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "decode/synop_decoder.h"

namespace {

constexpr char kDefaultReport[] = "AAXX 22091 12105 40520 41505 10255 20217 30113 40155 57010 79919 84999=";

TSynopRecord decode(const std::string& text) {
    TSynopRecord record{};
    DecodeSynop(text.c_str(), record);
    return record;
}

// The default report's header followed by the given section 1 groups.
std::string withGroups(const std::string& groups, const char* yyggiw = "22091") {
    return std::string("AAXX ") + yyggiw + " 12105 40520 41505 " + groups;
}

using Value = std::variant<double, std::string>;

struct Expected {
    const char* field;
    Value value;
};

Value fieldOf(const TSynopRecord& r, const std::string& name) {
    if (name == "StationId") return double(r.StationId);
    if (name == "SeaLevelPressure") return r.SeaLevelPressure;
    if (name == "Temperature") return r.Temperature;
    if (name == "DewPoint") return r.DewPoint;
    if (name == "WindSpeed") return r.WindSpeed;
    if (name == "WindDirection") return r.WindDirection;
    if (name == "PressureChange") return r.PressureChange;
    if (name == "Precipitation") return r.Precipitation;
    if (name == "CloudBaseText") return std::string(r.CloudBaseText, strnlen(r.CloudBaseText, 10));
    if (name == "VisibilityText") return std::string(r.VisibilityText, strnlen(r.VisibilityText, 10));
    if (name == "HumidityFlag") return double(r.HumidityFlag);
    if (name == "CloudCover") return double(r.CloudCover);
    if (name == "TendencyCode") return double(r.TendencyCode);
    if (name == "PrecipitationHours") return double(r.PrecipitationHours);
    if (name == "PresentWeather") return double(r.PresentWeather);
    if (name == "PastWeather") return double(r.PastWeather);
    if (name == "LowCloud") return double(r.LowCloud);
    if (name == "MiddleCloud") return double(r.MiddleCloud);
    if (name == "HighCloud") return double(r.HighCloud);
    ADD_FAILURE() << "no field " << name;
    return 0.0;
}

struct DecodeCase {
    const char* name;
    std::string report;
    std::vector<Expected> expected;
};

void checkCases(const std::vector<DecodeCase>& cases) {
    for (const DecodeCase& c : cases) {
        const TSynopRecord record = decode(c.report);
        for (const Expected& e : c.expected) {
            const Value actual = fieldOf(record, e.field);
            if (std::holds_alternative<double>(e.value)) {
                EXPECT_NEAR(std::get<double>(actual), std::get<double>(e.value), 1e-9)
                    << c.name << ": " << e.field << " of \"" << c.report << "\"";
            } else {
                EXPECT_EQ(std::get<std::string>(actual), std::get<std::string>(e.value))
                    << c.name << ": " << e.field << " of \"" << c.report << "\"";
            }
        }
    }
}

std::vector<std::string> readGroups(const char* text, int count, std::vector<int>* positions = nullptr) {
    std::vector<std::string> groups;
    char group[8];
    std::int32_t position = 0;
    for (int i = 0; i < count; ++i) {
        ReadGroup(group, text, ' ', position, 7);
        groups.emplace_back(group);
        if (positions) positions->push_back(position);
    }
    return groups;
}

TEST(ReadGroup, SplitsAtSingleBlanksCutsLongGroupsAndStaysEmptyAtTheEnd) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> groups;
    };
    const std::vector<Case> cases = {
        {"plain groups", "AAXX 22091 12105", {"AAXX", "22091", "12105", "", ""}},
        {"each further blank gives an empty group", "a  b", {"a", "", "b", "", ""}},
        {"leading blank gives an empty first group", " a", {"", "a", "", ""}},
        {"tabs, line breaks and = are group characters", "a\tb\nc= d", {"a\tb\nc=", "d", ""}},
        {"eight characters: the eighth starts the next group", "12345678 9", {"1234567", "8", "9", ""}},
        {"seven characters leave their blank unread", "1234567 8", {"1234567", "", "8", ""}},
        {"nine characters", "121050000 x", {"1210500", "00", "x", ""}},
        {"fifteen characters", "abcdefghijklmno", {"abcdefg", "hijklmn", "o", ""}},
        {"empty text", "", {"", "", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readGroups(c.text, static_cast<int>(c.groups.size())), c.groups) << c.name;
    }
}

TEST(ReadGroup, MovesOnePastTheTerminatorAndNeverBeyondTheText) {
    std::vector<int> positions;
    readGroups("ab", 4, &positions);
    EXPECT_EQ(positions, (std::vector<int>{3, 4, 5, 6}));

    // The buffer is cleared whole, including characters a previous, longer group left behind.
    char group[8];
    std::memset(group, 'x', sizeof group);
    std::int32_t position = 0;
    ReadGroup(group, "ab", ' ', position, 7);
    for (int i = 2; i < 8; ++i) EXPECT_EQ(group[i], '\0') << "character " << i;
}

TEST(DecodeSynop, DefaultReportGivesTheWholeRecord) {
    const TSynopRecord r = decode(kDefaultReport);
    EXPECT_EQ(r.StationId, 12105);
    EXPECT_DOUBLE_EQ(r.SeaLevelPressure, 1015.5);
    EXPECT_DOUBLE_EQ(r.Temperature, 25.5);
    EXPECT_DOUBLE_EQ(r.DewPoint, 21.7);
    EXPECT_NEAR(r.WindSpeed, 9.719222462, 1e-12);
    EXPECT_DOUBLE_EQ(r.WindDirection, 150.0);
    EXPECT_DOUBLE_EQ(r.PressureChange, -1.0);
    EXPECT_DOUBLE_EQ(r.Precipitation, 0.0);
    EXPECT_STREQ(r.CloudBaseText, "<1000");
    EXPECT_STREQ(r.VisibilityText, "2.0");
    EXPECT_EQ(r.HumidityFlag, 0);
    EXPECT_EQ(r.CloudCover, 4);
    EXPECT_EQ(r.TendencyCode, 7);
    EXPECT_EQ(r.PrecipitationHours, 0);
    EXPECT_EQ(r.PresentWeather, 99);
    EXPECT_EQ(r.PastWeather, 19);
    EXPECT_EQ(r.LowCloud, 9);
    EXPECT_EQ(r.MiddleCloud, 9);
    EXPECT_EQ(r.HighCloud, 9);
}

TEST(DecodeSynop, RecordIsAPlainValueWhoseTextsCopyWhole) {
    static_assert(std::is_trivially_copyable_v<TSynopRecord>);
    static_assert(std::is_standard_layout_v<TSynopRecord>);
    TSynopRecord original = decode(kDefaultReport);
    const TSynopRecord copy = original;
    std::strcpy(original.CloudBaseText, "?");
    EXPECT_STREQ(copy.CloudBaseText, "<1000");

    const TSynopRecord zero{};
    EXPECT_EQ(zero.StationId, 0);
    EXPECT_STREQ(zero.CloudBaseText, "");
    EXPECT_STREQ(zero.VisibilityText, "");
}

TEST(DecodeSynop, HeaderGroups) {
    const double kMetresPerSecond = 1.9438444924;
    checkCases({
        {"iw 4: knots", withGroups("", "22094"), {{"WindSpeed", 5.0}}},
        {"iw 3: knots", withGroups("", "22093"), {{"WindSpeed", 5.0}}},
        {"iw 0: metres per second", withGroups("", "22090"), {{"WindSpeed", 5 * kMetresPerSecond}}},
        {"iw '/': knots", withGroups("", "2209/"), {{"WindSpeed", 5.0}}},
        {"station number loses its leading zero", "AAXX 22091 03772 40520 41505", {{"StationId", 3772.0}}},
        {"station number up to the first non-digit", "AAXX 22091 1210/ 40520 41505", {{"StationId", 1210.0}}},
        {"station number of solidi", "AAXX 22091 ///// 40520 41505", {{"StationId", 0.0}}},
        {"signed station number", "AAXX 22091 -12 40520 41505", {{"StationId", -12.0}}},
        {"station number of seven characters",
         "AAXX 22091 121050000 40520 41505",
         {{"StationId", 1210500.0}, {"CloudBaseText", ""}, {"VisibilityText", ""}, {"CloudCover", 4.0}}},
        {"h and VV of solidi",
         "AAXX 22091 12105 41/// 41505",
         {{"CloudBaseText", "?"}, {"VisibilityText", "?"}}},
        {"h not a digit", "AAXX 22091 12105 41x99 41505", {{"CloudBaseText", ""}, {"VisibilityText", ">20"}}},
        {"second V a solidus", "AAXX 22091 12105 4159/ 41505", {{"VisibilityText", ">70"}}},
        {"first V a solidus", "AAXX 22091 12105 415/5 41505", {{"VisibilityText", "?"}}},
        {"negative VV written as it stands", "AAXX 22091 12105 4150/ 41505", {{"VisibilityText", "0./"}}},
        {"Nddff of solidi",
         "AAXX 22094 12105 40520 /////",
         {{"CloudCover", 10.0}, {"WindDirection", -110.0}, {"WindSpeed", -11.0}}},
        {"Nddff of solidi, m/s", "AAXX 22091 12105 40520 /////", {{"WindSpeed", -11 * kMetresPerSecond}}},
        {"Nddff 99999, m/s",
         "AAXX 22091 12105 40520 99999",
         {{"CloudCover", 9.0}, {"WindDirection", 990.0}, {"WindSpeed", 99 * kMetresPerSecond}}},
        {"two blanks shift every header group",
         "AAXX  22091 12105 40520 84999",
         {{"StationId", 22091.0},
          {"CloudBaseText", "<100"},
          {"VisibilityText", "0.5"},
          {"CloudCover", 4.0},
          {"WindDirection", 50.0},
          {"WindSpeed", 20.0}}},
        {"leading blank: AAXX is YYGGiw",
         " AAXX 12105 40520 41505",
         {{"StationId", 12105.0}, {"WindSpeed", 5.0}}},
        {"four groups: empty Nddff",
         "AAXX 22094 12105 40520",
         {{"CloudCover", -48.0}, {"WindDirection", -5280.0}, {"WindSpeed", -528.0}}},
        {"four groups and a blank",
         "AAXX 22091 12105 40520 ",
         {{"CloudCover", -48.0}, {"WindSpeed", -528 * kMetresPerSecond}}},
        {"empty iRixhVV", "AAXX 22091 12105", {{"CloudBaseText", ""}, {"VisibilityText", ""}}},
    });
}

TEST(DecodeSynop, VisibilityTable) {
    struct Row {
        const char* vv;
        const char* text;
    };
    const std::vector<Row> rows = {
        {"00", "0.0"},   {"05", "0.5"},  {"20", "2.0"}, {"50", "5.0"}, {"51", "1"},  {"56", "6"},
        {"65", "15"},    {"79", "29"},   {"80", "30"},  {"81", "35"},  {"88", "70"}, {"89", ">70"},
        {"90", "<0.05"}, {"91", "0.05"}, {"92", "0.2"}, {"93", "0.5"}, {"94", "1"},  {"95", "2"},
        {"96", "4"},     {"97", "10"},   {"98", "20"},  {"99", ">20"}, {"9:", ""},
    };
    for (const Row& row : rows) {
        const std::string report = std::string("AAXX 22091 12105 415") + row.vv + " 41505";
        EXPECT_STREQ(decode(report).VisibilityText, row.text) << "VV " << row.vv;
    }
}

TEST(DecodeSynop, CloudBaseTable) {
    const char* texts[] = {"<50",   "<100",  "<200",  "<300",  "<600",
                           "<1000", "<1500", "<2000", "<2500", ">2500"};
    for (int h = 0; h <= 9; ++h) {
        const std::string report = "AAXX 22091 12105 41" + std::to_string(h) + "20 41505";
        EXPECT_STREQ(decode(report).CloudBaseText, texts[h]) << "h " << h;
    }
}

TEST(DecodeSynop, NumberedGroups) {
    const double kMetresPerSecond = 1.9438444924;
    checkCases({
        {"negative temperature", withGroups("11003"), {{"Temperature", -0.3}}},
        {"zero temperature", withGroups("10000"), {{"Temperature", 0.0}}},
        {"sn 9 does not negate", withGroups("19255"), {{"Temperature", 25.5}}},
        {"humidity", withGroups("29085"), {{"HumidityFlag", 1.0}, {"DewPoint", 85.0}}},
        {"humidity 100", withGroups("29100"), {{"DewPoint", 100.0}}},
        {"negative dew point", withGroups("21052"), {{"HumidityFlag", 0.0}, {"DewPoint", -5.2}}},
        {"last group 2 decides: dew point",
         withGroups("29085 20112"),
         {{"HumidityFlag", 0.0}, {"DewPoint", 11.2}}},
        {"last group 2 decides: humidity",
         withGroups("20112 29085"),
         {{"HumidityFlag", 1.0}, {"DewPoint", 85.0}}},
        {"tendency rising", withGroups("52015"), {{"TendencyCode", 2.0}, {"PressureChange", 1.5}}},
        {"tendency steady", withGroups("54000"), {{"TendencyCode", 4.0}, {"PressureChange", 0.0}}},
        {"tendency falling", withGroups("58025"), {{"TendencyCode", 8.0}, {"PressureChange", -2.5}}},
        {"trace over six hours", withGroups("60001"), {{"Precipitation", 0.0}, {"PrecipitationHours", 6.0}}},
        {"12 mm in an hour", withGroups("60125"), {{"Precipitation", 12.0}, {"PrecipitationHours", 1.0}}},
        {"RRR 990", withGroups("69907"), {{"Precipitation", 0.0}, {"PrecipitationHours", 3.0}}},
        {"RRR 993", withGroups("69937"), {{"Precipitation", 0.3}, {"PrecipitationHours", 3.0}}},
        {"tR 0 keeps the hours",
         withGroups("60125 69890"),
         {{"Precipitation", 989.0}, {"PrecipitationHours", 1.0}}},
        {"tR table", withGroups("60009"), {{"PrecipitationHours", 15.0}}},
        {"weather", withGroups("70281"), {{"PresentWeather", 2.0}, {"PastWeather", 81.0}}},
        {"clouds", withGroups("8/5//"), {{"LowCloud", 5.0}, {"MiddleCloud", -1.0}, {"HighCloud", -1.0}}},
        {"00fff in m/s", withGroups("00123"), {{"WindSpeed", 123 * kMetresPerSecond}}},
        {"00fff in knots", withGroups("00123", "22094"), {{"WindSpeed", 123.0}}},
        {"00fff anywhere, the last one wins",
         withGroups("10111 00100 84999 00120", "22094"),
         {{"WindSpeed", 120.0}, {"Temperature", 11.1}}},
        {"00fff of any length", withGroups("00123456", "22094"), {{"WindSpeed", 123.0}}},
        {"later group overwrites", withGroups("10111 11222"), {{"Temperature", -22.2}}},
        {"unknown groups skipped",
         withGroups("30113 91234 01234 x1234 10111"),
         {{"Temperature", 11.1}, {"WindSpeed", 5 * kMetresPerSecond}}},
    });
}

TEST(DecodeSynop, SolidusFilledGroups) {
    const double kMetresPerSecond = 1.9438444924;
    checkCases({
        {"00///", withGroups("00///"), {{"WindSpeed", -111 * kMetresPerSecond}}},
        {"1////", withGroups("1////"), {{"Temperature", -11.1}}},
        {"2////", withGroups("2////"), {{"DewPoint", -11.1}, {"HumidityFlag", 0.0}}},
        {"29///", withGroups("29///"), {{"DewPoint", -111.0}, {"HumidityFlag", 1.0}}},
        {"4////", withGroups("4////"), {{"SeaLevelPressure", 988.9}}},
        {"5////", withGroups("5////"), {{"TendencyCode", -1.0}, {"PressureChange", -11.1}}},
        {"6////", withGroups("60125 6////"), {{"Precipitation", -111.0}, {"PrecipitationHours", 1.0}}},
        {"7////", withGroups("7////"), {{"PresentWeather", -11.0}, {"PastWeather", -11.0}}},
        {"8////", withGroups("8////"), {{"LowCloud", -1.0}, {"MiddleCloud", -1.0}, {"HighCloud", -1.0}}},
    });
}

// The hundreds digit of 4PPPP decides between 9xx and 10xx hPa; 4a3hhh groups of high stations are not
// pressures at all and must not overwrite one.
TEST(DecodeSynop, SeaLevelPressureTakesItsHundredsFromTheGroup) {
    checkCases({
        {"1015.5", withGroups("40155"), {{"SeaLevelPressure", 1015.5}}},
        {"winter anticyclone", withGroups("40377"), {{"SeaLevelPressure", 1037.7}}},
        {"deep storm", withGroups("49250"), {{"SeaLevelPressure", 925.0}}},
        {"987.6", withGroups("49876"), {{"SeaLevelPressure", 987.6}}},
        {"1029.9", withGroups("40299"), {{"SeaLevelPressure", 1029.9}}},
        {"999.9", withGroups("49999"), {{"SeaLevelPressure", 999.9}}},
        {"1000.0", withGroups("40000"), {{"SeaLevelPressure", 1000.0}}},
        {"850 hPa surface after a pressure", withGroups("40155 48512"), {{"SeaLevelPressure", 1015.5}}},
        {"each 4a3hhh surface", withGroups("41012 42012 45012 47012 48012"), {{"SeaLevelPressure", 0.0}}},
        {"other hundreds: threshold at 30", withGroups("4/300"), {{"SeaLevelPressure", 930.0}}},
        {"other hundreds: below 30", withGroups("4x299"), {{"SeaLevelPressure", 1029.9}}},
    });
}

TEST(DecodeSynop, SectionOneEndsAt333OrASectionTwoHeader) {
    const std::string head = "AAXX 22091 12105 40520 41505 10255 84999";
    checkCases({
        {"333 stops", head + " 333 10111", {{"Temperature", 25.5}}},
        {"333= does not stop", head + " 333= 10111", {{"Temperature", 11.1}}},
        {"3330 does not stop", head + " 3330 10111", {{"Temperature", 11.1}}},
        {"555 is a tendency group",
         head + " 555 10111",
         {{"TendencyCode", 5.0}, {"PressureChange", 2.8}, {"Temperature", 11.1}}},
        {"444 is a pressure group", head + " 444 10111", {{"Temperature", 11.1}}},
        {"222 alone is a dew point group", head + " 222 10111", {{"DewPoint", -32.8}, {"Temperature", 11.1}}},
        // Sea groups of a coastal station must not overwrite the land dew point and temperature.
        {"222Dsvs opens section 2",
         head + " 20217 222// 06032 20301 10111",
         {{"DewPoint", 21.7}, {"Temperature", 25.5}}},
        {"2220 is a dew point group", head + " 2220 10111", {{"Temperature", 11.1}}},
    });
}

TEST(DecodeSynop, LoopNeedsTwoUnreadCharacters) {
    checkCases({
        {"ends after Nddff", "AAXX 22091 12105 40520 41505", {{"Temperature", 0.0}}},
        {"trailing blank", "AAXX 22091 12105 40520 41505 ", {{"Temperature", 0.0}}},
        {"many trailing blanks", "AAXX 22091 12105 40520 41505    ", {{"Temperature", 0.0}}},
        {"last group without = or blank", withGroups("10111"), {{"Temperature", 11.1}}},
        {"last group of two characters", withGroups("71"), {{"PresentWeather", -38.0}}},
        {"a lone last character is never read", withGroups("10111 7"), {{"PresentWeather", 0.0}}},
    });
}

TEST(DecodeSynop, ReadsOnlyTheFirst1023Characters) {
    // Blanks only give empty groups; the temperature group 12222 straddles the cut after character 1023.
    std::string text = withGroups("");
    text.resize(1013, ' ');
    text += "10111 12222";
    text += " 70281" + std::string(5000, '7');
    ASSERT_EQ(text.substr(1019, 5), "12222");
    const TSynopRecord record = decode(text);
    EXPECT_NEAR(record.Temperature, 10 * 2 + 2 + 0.1 * ('\0' - '0'), 1e-12);  // "1222" and its terminator
    EXPECT_EQ(record.PresentWeather, 0);
}

TEST(DecodeSynop, EmptyTextGivesTheEmptyHeaderValues) {
    checkCases({
        {"empty",
         "",
         {{"StationId", 0.0},
          {"CloudBaseText", ""},
          {"VisibilityText", ""},
          {"CloudCover", -48.0},
          {"WindDirection", -5280.0},
          {"WindSpeed", -528.0},
          {"Temperature", 0.0}}},
    });
}

}  // namespace
