/*
 * Checks how LayOutChartStationModel turns one ChartObservation into a station model: a list of
 * ModelItem records, each tagged with its ModelElement and shape, with a pixel box relative to the
 * station point, plus text and colour for figures or family and code for symbol stamps. Most tests
 * share two helpers: layOut lays out with the same font the expectations measure with, and itemsOf
 * picks one element's items out of the returned model. A test passes either no SymbolStore or a
 * real one, which the test comments describe as placing symbols by their whole bitmaps or by their
 * ink. Later tests check the wind barb geometry on its own, the decluttering count ShownElements,
 * the automatic-weather code tables, and how ChartObservation keeps its values packed.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QRect>
#include <QString>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/stamp_image.h"
#include "platform/text_metrics.h"
#include "plot/chart_station_model.h"
#include "plot/symbol_store.h"
#include "plot/weather_symbols.h"

namespace {

// The expected colours of text items, compared with ModelItem::color by exact value, so a palette
// change in the layout must be mirrored here.
constexpr TColor kDarkRed = 0x0000AA;
constexpr TColor kDarkBlue = 0xAA0000;
constexpr TColor kGreen = 0x119911;
constexpr TColor kGrey = 0x555555;
constexpr TColor kDarkGrey = 0x333333;
// The north direction handed to the layout, as a screen angle in degrees. The wind test shows that
// with -90 an east wind's staff runs along +x, and with 0 a north wind's staff does too, so 0
// points right and -90 points up the page, where y grows downward.
constexpr double kNorthUp = -90;

// The layout and the expectations both measure text in this font, so widths such as the Advance of
// "26" compared below agree exactly, whatever face the platform resolves.
QFont modelFont() {
    QFont font = CanvasFont();
    font.setPixelSize(kChartModelFontPixels);
    return font;
}

// Builds a fresh TextMetrics per call. With symbols null the layout runs without a SymbolStore;
// passing one makes it place stamps by their ink. The model is returned by value, so pointers that
// itemsOf takes from it stay valid only while the caller keeps that model.
ChartStationModel layOut(const ChartObservation& observation, double north = kNorthUp,
                         SymbolStore* symbols = nullptr) {
    return LayOutChartStationModel(observation, TextMetrics(modelFont()), north, symbols);
}

// Collects a pointer to each item of the element, in layout order. An absent element gives an
// empty vector, which the tests use to check that a value is not drawn; callers report more than
// one match as a size mismatch.
std::vector<const ModelItem*> itemsOf(const ChartStationModel& model, ModelElement element) {
    std::vector<const ModelItem*> found;
    for (const ModelItem& item : model.items) {
        if (item.element == element) found.push_back(&item);
    }
    return found;
}

// A report with every value, its wind from the east.
ChartObservation everything() {
    // As traced in the first test, 25.5 degC prints as "26", 21.2 as "21", 1015.5 hPa as "155" and
    // a change of 1.2 hPa as "+12". 4 oktas, ww 61, W1 6, W2 5 and tendency 2 appear as the codes
    // of their stamps.
    ChartObservation o;
    o.station = "12105";
    o.latitude = 52;
    o.longitude = 21;
    o.airTemperatureC = 25.5;
    o.dewPointC = 21.2;
    o.seaLevelPressureHpa = 1015.5;
    o.pressureChangeHpa = 1.2;
    o.visibilityCode = 70;
    o.windDirectionDegrees = 90;
    o.windSpeedKnots = 15;
    o.tendency = 2;
    o.presentWeather = 61;
    o.pastWeather1 = 6;
    o.pastWeather2 = 5;
    o.totalCloudOktas = 4;
    o.lowCloud = 5;
    o.middleCloud = 3;
    o.highCloud = 1;
    o.lowCloudAmount = 3;
    o.cloudBaseCode = 6;
    return o;
}

// Where one part goes: the edges its slot fixes (the others follow from its size), in pixels from the
// station point.
struct Place {
    ModelElement element;
    const char* name;
    ModelShape shape;
    // An edge left empty is not checked: the loop compares each edge with value_or(the actual
    // edge), which is trivially equal when unset. middleY is checked within half a pixel of the
    // box's vertical middle.
    std::optional<double> left, right, top, bottom, middleY;
    TColor color;  // texts only
    QString text;  // texts only
    int code;      // stamps only
};

TEST(ChartStationModel, EachPartGoesToItsPlaceAroundTheStationCircle) {
    // Without a wind symbol, every part stays on its place; by the symbols' whole bitmaps, the left column
    // keeps a pixel further out, clear of the cloud symbols' bitmaps.
    ChartObservation observation = everything();
    // With no direction the layout draws no wind (the wind test's "no direction" row expects no
    // lines), so nothing moves aside for a staff and every part sits on its default slot.
    observation.windDirectionDegrees.reset();
    const ChartStationModel model = layOut(observation);
    const std::optional<double> none;
    // Boxes are in pixels from the station point, with y growing downward. The circle spans -5 to
    // 6 both ways, so its middle is 0.5. CH's bottom at -21 sits one step above CM's top at -20.
    // W2 starts at 27, one past W1's right edge at 26. VV's right edge at -30 is one pixel left of
    // ww's left edge at -29.
    const Place rows[] = {
        {ModelElement::CloudCover, "N fills the circle", ModelShape::Stamp, -5, 6, -5, 6, none, 0, {}, 4},
        {ModelElement::HighCloud, "CH on top of CM", ModelShape::Stamp, -8, 8, -35, -21, none, 0, {}, 1},
        {ModelElement::MiddleCloud, "CM above the circle", ModelShape::Stamp, -8, 8, -20, -6, none, 0, {}, 3},
        {ModelElement::LowCloud, "CL below the circle", ModelShape::Stamp, -8, 8, 6, 20, none, 0, {}, 5},
        {ModelElement::PresentWeather,
         "ww left of the circle",
         ModelShape::Stamp,
         -29,
         -8,
         -10,
         10,
         none,
         0,
         {},
         61},
        {ModelElement::PastWeather1, "W1 lower right", ModelShape::Stamp, 13, 26, 7, 20, none, 0, {}, 6},
        {ModelElement::PastWeather2, "W2 after W1", ModelShape::Stamp, 27, 40, 7, 20, none, 0, {}, 5},
        {ModelElement::AirTemperature, "TT upper left, clear of ww", ModelShape::Text, none, -8, none, -12,
         none, kDarkRed, "26", 0},
        {ModelElement::DewPoint, "TdTd lower left, clear of ww", ModelShape::Text, none, -8, 12, none, none,
         kDarkBlue, "21", 0},
        {ModelElement::SeaLevelPressure, "PPP upper right, clear of a", ModelShape::Text, 8, none, none, -8,
         none, kGreen, "155", 0},
        {ModelElement::PressureChange, "ppp right", ModelShape::Text, 8, none, none, none, 0, kGreen, "+12",
         0},
        {ModelElement::Visibility, "VV far left", ModelShape::Text, none, -30, none, none, 0, kGrey, "70", 0},
        {ModelElement::LowCloudAmount, "Nh right of CL, clear of a", ModelShape::Text, 8, none, 8, none, none,
         kDarkGrey, "3", 0},
        {ModelElement::CloudBase, "h under CL", ModelShape::Text, none, none, 21, none, none, kDarkGrey, "6",
         0},
    };
    // Each row must match exactly one item of its element; a missing or doubled item stops that
    // row and names it.
    for (const Place& row : rows) {
        const std::vector<const ModelItem*> found = itemsOf(model, row.element);
        ASSERT_EQ(found.size(), 1u) << row.name;
        const ModelItem& item = *found.front();
        EXPECT_EQ(item.shape, row.shape) << row.name;
        EXPECT_EQ(item.box.left, row.left.value_or(item.box.left)) << row.name;
        EXPECT_EQ(item.box.right, row.right.value_or(item.box.right)) << row.name;
        EXPECT_EQ(item.box.top, row.top.value_or(item.box.top)) << row.name;
        EXPECT_EQ(item.box.bottom, row.bottom.value_or(item.box.bottom)) << row.name;
        // The middle comes from the actual box, so a row without middleY compares it with itself.
        const double middle = (item.box.top + item.box.bottom) / 2;
        EXPECT_NEAR(middle, row.middleY.value_or(middle), 0.5) << row.name;
        // Only text items carry a meaningful text and colour, and only stamps carry a code, so
        // each shape is checked on its own fields.
        if (row.shape == ModelShape::Text) {
            EXPECT_EQ(item.text, row.text) << row.name;
            EXPECT_EQ(item.color, row.color) << row.name;
        } else {
            EXPECT_EQ(item.code, row.code) << row.name;
        }
    }
    // Centred means the midpoint lies within [0, 1], which is within half a pixel of the circle's
    // middle at 0.5.
    const ModelItem& h = *itemsOf(model, ModelElement::CloudBase).front();
    EXPECT_NEAR((h.box.left + h.box.right) / 2, 0.5, 0.5) << "h is centred under the circle";
    const ModelItem& change = *itemsOf(model, ModelElement::PressureChange).front();
    const ModelItem& tendency = *itemsOf(model, ModelElement::Tendency).front();
    // A one-pixel step: the tendency stamp starts at the pixel after the change figures end.
    EXPECT_EQ(tendency.box.left, change.box.right + 1) << "the tendency follows the change";
    EXPECT_EQ(tendency.family, sfTendency);
    EXPECT_EQ(tendency.code, 2);

    // model.box must equal the union of all item boxes edge by edge, neither larger nor smaller.
    PixelBox all;
    for (const ModelItem& item : model.items) all = all.United(item.box);
    EXPECT_EQ(model.box.left, all.left);
    EXPECT_EQ(model.box.right, all.right);
    EXPECT_EQ(model.box.top, all.top);
    EXPECT_EQ(model.box.bottom, all.bottom);
    // The figures are placed by their ink: the cell begins above it by the gap between ascent and cap height.
    const TextMetrics metrics(modelFont());
    const ModelItem& t = *itemsOf(model, ModelElement::AirTemperature).front();
    // y1 is where the text cell is drawn from. It sits above box.top by ascent minus cap height,
    // so the top of the capitals lands on box.top. For example, an ascent of 12 and a cap height
    // of 9 would put y1 at box.top - 3.
    EXPECT_EQ(t.y1, t.box.top - (metrics.Ascent() - metrics.CapHeight()));
    // The box is as wide as the full advance of the figures, as TextMetrics measures it.
    EXPECT_EQ(t.box.Width(), metrics.Advance(QStringLiteral("26")));
}

// set gives a default-constructed observation just the one value under test; text holds the
// expected figures.
struct ValueCase {
    const char* name;
    std::function<void(ChartObservation&)> set;
    ModelElement element;
    std::optional<QString> text;  // nothing: the element is not drawn
};

TEST(ChartStationModel, ValuesArePlottedInTheCustomaryFigures) {
    // PPP takes the pressure in tenths and keeps the last three figures: 1015.5 is 10155, giving
    // "155"; 998.2 gives "982"; 1000.4 keeps its zeros as "004"; and 1013.26 rounds to 1013.3,
    // giving "133". ppp is signed tenths of at least two figures: 1.2 gives "+12", -0.5 gives
    // "-05" and -12.3 gives "-123", while 0.04 rounds to nothing and gives "00" with no sign.
    const ValueCase rows[] = {
        {"PPP: last three figures of tenths", [](auto& o) { o.seaLevelPressureHpa = 1015.5; },
         ModelElement::SeaLevelPressure, "155"},
        {"PPP below 1000", [](auto& o) { o.seaLevelPressureHpa = 998.2; }, ModelElement::SeaLevelPressure,
         "982"},
        {"PPP keeps its zeros", [](auto& o) { o.seaLevelPressureHpa = 1000.4; },
         ModelElement::SeaLevelPressure, "004"},
        {"PPP rounds to the tenth", [](auto& o) { o.seaLevelPressureHpa = 1013.26; },
         ModelElement::SeaLevelPressure, "133"},
        {"PPP of zero is no pressure",
         [](auto& o) { o.seaLevelPressureHpa = 0; },
         ModelElement::SeaLevelPressure,
         {}},
        {"TT rounds halves away from zero", [](auto& o) { o.airTemperatureC = 25.5; },
         ModelElement::AirTemperature, "26"},
        {"TT below zero", [](auto& o) { o.airTemperatureC = -2.5; }, ModelElement::AirTemperature, "-3"},
        {"TT never minus zero", [](auto& o) { o.airTemperatureC = -0.4; }, ModelElement::AirTemperature, "0"},
        {"TT not a number",
         [](auto& o) { o.airTemperatureC = std::numeric_limits<double>::quiet_NaN(); },
         ModelElement::AirTemperature,
         {}},
        {"TT beyond reason", [](auto& o) { o.airTemperatureC = 1e300; }, ModelElement::AirTemperature, {}},
        {"TdTd", [](auto& o) { o.dewPointC = -10.6; }, ModelElement::DewPoint, "-11"},
        {"ppp rise", [](auto& o) { o.pressureChangeHpa = 1.2; }, ModelElement::PressureChange, "+12"},
        {"ppp fall, two figures", [](auto& o) { o.pressureChangeHpa = -0.5; }, ModelElement::PressureChange,
         "-05"},
        {"ppp none", [](auto& o) { o.pressureChangeHpa = 0.04; }, ModelElement::PressureChange, "00"},
        {"ppp large", [](auto& o) { o.pressureChangeHpa = -12.3; }, ModelElement::PressureChange, "-123"},
        {"VV under 100 m", [](auto& o) { o.visibilityCode = 0; }, ModelElement::Visibility, "00"},
        {"VV in tenths of km", [](auto& o) { o.visibilityCode = 15; }, ModelElement::Visibility, "15"},
        {"VV in km", [](auto& o) { o.visibilityCode = 56; }, ModelElement::Visibility, "56"},
        {"VV 89, beyond 70 km", [](auto& o) { o.visibilityCode = 89; }, ModelElement::Visibility, "89"},
        {"VV of the short table", [](auto& o) { o.visibilityCode = 94; }, ModelElement::Visibility, "94"},
        {"VV 51 is not in the table", [](auto& o) { o.visibilityCode = 51; }, ModelElement::Visibility, {}},
        {"VV negative", [](auto& o) { o.visibilityCode = -1; }, ModelElement::Visibility, {}},
        {"VV beyond the table", [](auto& o) { o.visibilityCode = 100; }, ModelElement::Visibility, {}},
        {"Nh", [](auto& o) { o.lowCloudAmount = 7; }, ModelElement::LowCloudAmount, "7"},
        {"Nh out of table", [](auto& o) { o.lowCloudAmount = 10; }, ModelElement::LowCloudAmount, {}},
        {"h", [](auto& o) { o.cloudBaseCode = 0; }, ModelElement::CloudBase, "0"},
    };
    // Each row starts from an empty observation, so the value under test is the only one that
    // could be drawn and no other row's value leaks in.
    for (const ValueCase& row : rows) {
        ChartObservation observation;
        row.set(observation);
        const ChartStationModel model = layOut(observation);
        const std::vector<const ModelItem*> found = itemsOf(model, row.element);
        // An absent expectation means the element must not appear at all, rather than appear with
        // an empty text.
        if (!row.text) {
            EXPECT_TRUE(found.empty()) << row.name;
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << row.name;
        EXPECT_EQ(found.front()->text, *row.text) << row.name;
    }
}

// family defaults to the present-weather family, so ww rows need not name it; code is the number
// of the file drawn.
struct SymbolCase {
    const char* name;
    std::function<void(ChartObservation&)> set;
    ModelElement element;
    std::optional<int> code;  // the file drawn, nothing when none
    TSymbolFamily family = sfWeather;
};

TEST(ChartStationModel, SymbolsComeFromTheirCodeTables) {
    // Plotted manned figures are drawn under their own codes, while automatic figures are
    // translated first. wawa 63 becomes ww 65 and wawa 92 becomes ww 95. wawa 29 becomes ww 31, or
    // ww 38 with the air at -4 degC. Wa 4, 3 and 2 become W 6, W 4 and, on snow, the blowing-snow
    // past-weather file. A W2 equal to W1 is dropped, so one symbol is not plotted twice.
    const SymbolCase rows[] = {
        {"ww 61", [](auto& o) { o.presentWeather = 61; }, ModelElement::PresentWeather, 61},
        {"ww 04 is the first plotted", [](auto& o) { o.presentWeather = 4; }, ModelElement::PresentWeather,
         4},
        {"ww 00-03 are not plotted", [](auto& o) { o.presentWeather = 3; }, ModelElement::PresentWeather, {}},
        {"ww out of table", [](auto& o) { o.presentWeather = 100; }, ModelElement::PresentWeather, {}},
        {"W 0-2 are not plotted", [](auto& o) { o.pastWeather1 = 2; }, ModelElement::PastWeather1, {}},
        {"W 3 in the warm: duststorm", [](auto& o) { o.pastWeather1 = 3; }, ModelElement::PastWeather1, 3,
         sfPastWeather},
        {"W 4 fog", [](auto& o) { o.pastWeather1 = 4; }, ModelElement::PastWeather1, 4, sfPastWeather},
        {"W 5 drizzle", [](auto& o) { o.pastWeather1 = 5; }, ModelElement::PastWeather1, 5, sfPastWeather},
        {"W 6 rain", [](auto& o) { o.pastWeather1 = 6; }, ModelElement::PastWeather1, 6, sfPastWeather},
        {"W 7 snow", [](auto& o) { o.pastWeather1 = 7; }, ModelElement::PastWeather1, 7, sfPastWeather},
        {"W 8 shower", [](auto& o) { o.pastWeather1 = 8; }, ModelElement::PastWeather1, 8, sfPastWeather},
        {"W 9 thunderstorm", [](auto& o) { o.pastWeather1 = 9; }, ModelElement::PastWeather1, 9,
         sfPastWeather},
        {"W 10 is not a figure", [](auto& o) { o.pastWeather1 = 10; }, ModelElement::PastWeather1, {}},
        {"W2 that repeats W1 is plotted once",
         [](auto& o) {
             o.pastWeather1 = 6;
             o.pastWeather2 = 6;
         },
         ModelElement::PastWeather2,
         {}},
        {"W2 after W1",
         [](auto& o) {
             o.pastWeather1 = 9;
             o.pastWeather2 = 8;
         },
         ModelElement::PastWeather2, 8, sfPastWeather},
        {"wawa 63 heavy rain: ww 65",
         [](auto& o) {
             o.automaticWeather = true;
             o.presentWeather = 63;
         },
         ModelElement::PresentWeather, 65},
        {"wawa 02 is not plotted",
         [](auto& o) {
             o.automaticWeather = true;
             o.presentWeather = 2;
         },
         ModelElement::PresentWeather,
         {}},
        {"wawa 06 is reserved",
         [](auto& o) {
             o.automaticWeather = true;
             o.presentWeather = 6;
         },
         ModelElement::PresentWeather,
         {}},
        {"wawa 92 thunderstorm with showers: ww 95",
         [](auto& o) {
             o.automaticWeather = true;
             o.presentWeather = 92;
         },
         ModelElement::PresentWeather, 95},
        {"wawa 29 in the warm: duststorm",
         [](auto& o) {
             o.automaticWeather = true;
             o.presentWeather = 29;
         },
         ModelElement::PresentWeather, 31},
        {"wawa 29 below freezing: blowing snow",
         [](auto& o) {
             o.automaticWeather = true;
             o.presentWeather = 29;
             o.airTemperatureC = -4;
         },
         ModelElement::PresentWeather, 38},
        {"Wa 4 precipitation: the dot of W 6",
         [](auto& o) {
             o.automaticWeather = true;
             o.pastWeather1 = 4;
         },
         ModelElement::PastWeather1, 6, sfPastWeather},
        {"Wa 3 fog: W 4",
         [](auto& o) {
             o.automaticWeather = true;
             o.pastWeather1 = 3;
         },
         ModelElement::PastWeather1, 4, sfPastWeather},
        {"Wa 2 blowing, on snow: W 3 as blowing snow",
         [](auto& o) {
             o.automaticWeather = true;
             o.pastWeather1 = 2;
             o.snowOnGround = true;
         },
         ModelElement::PastWeather1, kBlowingSnowPastWeatherFile, sfPastWeather},
        {"Wa 0 is not plotted",
         [](auto& o) {
             o.automaticWeather = true;
             o.pastWeather1 = 0;
         },
         ModelElement::PastWeather1,
         {}},
        {"N 8", [](auto& o) { o.totalCloudOktas = 8; }, ModelElement::CloudCover, 8, sfCloudCover},
        {"N '/'", [](auto& o) { o.totalCloudOktas = 10; }, ModelElement::CloudCover, 10, sfCloudCover},
        {"CL 0 is no cloud", [](auto& o) { o.lowCloud = 0; }, ModelElement::LowCloud, {}, sfLowCloud},
        {"CM 9", [](auto& o) { o.middleCloud = 9; }, ModelElement::MiddleCloud, 9, sfMiddleCloud},
        {"CH 1", [](auto& o) { o.highCloud = 1; }, ModelElement::HighCloud, 1, sfHighCloud},
        {"a 8", [](auto& o) { o.tendency = 8; }, ModelElement::Tendency, 8, sfTendency},
        {"a out of table", [](auto& o) { o.tendency = 9; }, ModelElement::Tendency, {}, sfTendency},
    };
    // Each drawn symbol must be a single stamp of the expected family and code.
    for (const SymbolCase& row : rows) {
        ChartObservation observation;
        row.set(observation);
        const ChartStationModel model = layOut(observation);
        const std::vector<const ModelItem*> found = itemsOf(model, row.element);
        if (!row.code) {
            EXPECT_TRUE(found.empty()) << row.name;
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << row.name;
        EXPECT_EQ(found.front()->shape, ModelShape::Stamp) << row.name;
        EXPECT_EQ(found.front()->family, row.family) << row.name;
        EXPECT_EQ(found.front()->code, *row.code) << row.name;
    }
}

TEST(ChartStationModel, WithoutCloudCoverADotMarksTheStation) {
    // Absent oktas and the values 11 and -1 all draw no cover symbol but a single disc that marks
    // the station. 10 is still a cover figure, drawn as the '/' stamp in the previous test.
    for (const std::optional<int> oktas :
         {std::optional<int>(), std::optional<int>(11), std::optional<int>(-1)}) {
        ChartObservation observation;
        observation.totalCloudOktas = oktas;
        const ChartStationModel model = layOut(observation);
        EXPECT_TRUE(itemsOf(model, ModelElement::CloudCover).empty());
        ASSERT_EQ(itemsOf(model, ModelElement::StationMark).size(), 1u);
        EXPECT_EQ(itemsOf(model, ModelElement::StationMark).front()->shape, ModelShape::Disc);
    }
}

// lines holds the expected segments, staff first and then barbs, as x1, y1, x2, y2 from the
// station point. north is the screen angle of north, and latitude picks the side the barbs go on.
struct WindCase {
    const char* name;
    std::optional<double> direction;
    std::optional<double> speedKnots;
    double north;
    double latitude;
    bool calm;
    std::vector<BarbLine> lines;  // staff first
    bool variable = false;
};

TEST(ChartStationModel, TheWindPointsIntoTheWindFromTheCircle) {
    // For an east wind with north up, the staff runs along y = 0 from x 6, just past the circle's
    // edge, to 22. The single 10 kt barb goes from the free end (22, 0) to (24, 7), below the
    // staff in the north, and to (24, -7), above it, in the south. At 1.5 kt a south wind shows as
    // a bare staff pointing down, from y 6 to 22. A speed of 0, or a direction of 0 without a
    // speed, is a calm. A variable wind, a missing direction, a direction past 360 or a speed that
    // is not a number draws no wind.
    const WindCase rows[] = {
        {"speed 0 is calm", 270.0, 0.0, kNorthUp, 50, true, {}},
        {"direction 0 without a speed is calm", 0.0, {}, kNorthUp, 50, true, {}},
        {"variable: no direction to point", 270.0, 10.0, kNorthUp, 50, false, {}, true},
        {"variable and light is calm", {}, 0.0, kNorthUp, 50, true, {}, true},
        {"no direction", {}, 10.0, kNorthUp, 50, false, {}},
        {"direction beyond 360", 400.0, 10.0, kNorthUp, 50, false, {}},
        {"speed not a number", 90.0, std::numeric_limits<double>::quiet_NaN(), kNorthUp, 50, false, {}},
        {"east wind: staff to the right, barb below it",
         90.0,
         10.0,
         kNorthUp,
         50,
         false,
         {{6, 0, 22, 0}, {22, 0, 24, 7}}},
        {"south of the equator the barb goes above",
         90.0,
         10.0,
         kNorthUp,
         -50,
         false,
         {{6, 0, 22, 0}, {22, 0, 24, -7}}},
        {"north wind on a map turned so north points right",
         360.0,
         10.0,
         0,
         50,
         false,
         {{6, 0, 22, 0}, {22, 0, 24, 7}}},
        {"1.5 kt: a bare staff", 180.0, 1.5, kNorthUp, 50, false, {{0, 6, 0, 22}}},
    };
    for (const WindCase& row : rows) {
        ChartObservation observation;
        observation.latitude = row.latitude;
        observation.windDirectionDegrees = row.direction;
        observation.windVariable = row.variable;
        observation.windSpeedKnots = row.speedKnots;
        const ChartStationModel model = layOut(observation, row.north);
        // A calm adds exactly one Calm item, and every other row must have none.
        EXPECT_EQ(itemsOf(model, ModelElement::Calm).size(), row.calm ? 1u : 0u) << row.name;
        const std::vector<const ModelItem*> lines = itemsOf(model, ModelElement::Wind);
        ASSERT_EQ(lines.size(), row.lines.size()) << row.name;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const BarbLine& expected = row.lines[i];
            EXPECT_EQ(lines[i]->x1, expected.x1) << row.name << " line " << i;
            EXPECT_EQ(lines[i]->y1, expected.y1) << row.name << " line " << i;
            EXPECT_EQ(lines[i]->x2, expected.x2) << row.name << " line " << i;
            EXPECT_EQ(lines[i]->y2, expected.y2) << row.name << " line " << i;
            // The model's box must cover every barb segment as well as the figures.
            EXPECT_TRUE(model.box.Contains(lines[i]->box)) << row.name;
        }
    }
}

TEST(ChartStationModel, TheChartBarbFollowsTheStationModelsRulesAtAThirdOfTheLength) {
    // 65 kt: a pennant, a full barb and a half barb, from the free end inwards.
    const std::vector<BarbLine> lines = WindBarbLines(65, 0, 0, 0, kChartBarb);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0].x1, 6);
    EXPECT_EQ(lines[0].x2, 22);
    EXPECT_EQ(lines[1].x1, 24) << "the pennant's base reaches half a base past the end";
    EXPECT_EQ(lines[3].x1, 24);
    EXPECT_EQ(lines[3].x2, 19);
    EXPECT_EQ(lines[4].x1, 17) << "the full barb one pennant step in";
    EXPECT_EQ(lines[5].x1, 14) << "the half barb one barb step further";
}

// WMO draws a pennant solid: the model fills the triangle its three lines outline, one per 50 kt, and the
// painted chart shows it filled, not as a hollow hook.
TEST(ChartStationModel, APennantIsAFilledTriangle) {
    // The cast truncates knots / 50 to the expected pennant count: 45 kt gives none, 65 kt one and
    // 115 kt two.
    for (const double knots : {45.0, 65.0, 115.0}) {
        const WindBarbDrawing barb = WindBarbOf(knots, 0, 0, 0, kChartBarb);
        const std::vector<BarbTriangle>& pennants = barb.pennants;
        const std::vector<BarbLine>& lines = barb.lines;
        ASSERT_EQ(pennants.size(), static_cast<std::size_t>(knots / 50)) << knots;
        for (std::size_t p = 0; p < pennants.size(); ++p) {
            // Its outline: lines 1 + 3p to 3 + 3p, from each end of the base to the apex and along the base.
            const BarbLine& out = lines[1 + 3 * p];
            const BarbLine& base = lines[3 + 3 * p];
            EXPECT_EQ(pennants[p].base.x1, base.x1);
            EXPECT_EQ(pennants[p].base.x2, base.x2);
            EXPECT_EQ(pennants[p].apexX, out.x2);
            EXPECT_EQ(pennants[p].apexY, out.y2);
        }
        ChartObservation observation;
        observation.latitude = 50;
        observation.windDirectionDegrees = 90;
        observation.windSpeedKnots = knots;
        const ChartStationModel model = layOut(observation, kNorthUp);
        std::size_t filled = 0;
        // In the laid-out model, only the Triangle-shaped wind items are filled pennants. Their
        // number must equal the drawing's pennants, and each must lie inside the model's box.
        for (const ModelItem* item : itemsOf(model, ModelElement::Wind)) {
            if (item->shape != ModelShape::Triangle) continue;
            ++filled;
            EXPECT_TRUE(model.box.Contains(item->box)) << knots;
        }
        EXPECT_EQ(filled, pennants.size()) << knots;
    }
}

// W 3 is a duststorm or blowing snow; the report decides which.
TEST(ChartStationModel, PastWeatherThreeIsBlowingSnowWhereTheReportTellsOfSnow) {
    struct Row {
        const char* name;
        std::function<void(ChartObservation&)> set;
        bool snow;
    };
    // The rows show SnowIndicated's rules. Air at 0 degC and at -12.5 counts as snow, and so do
    // snow on the ground, a ww of 38, 71 or 85, and a W2 of 7. Air at 31 degC, a temperature that
    // is not a number, and ww 31 or 61 do not. For an automatic report the wawa is read in its own
    // table, where 71 is snow and 38 is not.
    const Row rows[] = {
        {"nothing said: a duststorm", [](auto&) {}, false},
        {"warm and dry", [](auto& o) { o.airTemperatureC = 31; }, false},
        {"air at 0 degC", [](auto& o) { o.airTemperatureC = 0; }, true},
        {"a mountain station in January", [](auto& o) { o.airTemperatureC = -12.5; }, true},
        {"snow on the ground", [](auto& o) { o.snowOnGround = true; }, true},
        {"ww 38 blowing snow", [](auto& o) { o.presentWeather = 38; }, true},
        {"ww 71 snow", [](auto& o) { o.presentWeather = 71; }, true},
        {"ww 85 snow showers", [](auto& o) { o.presentWeather = 85; }, true},
        {"ww 31 duststorm", [](auto& o) { o.presentWeather = 31; }, false},
        {"ww 61 rain", [](auto& o) { o.presentWeather = 61; }, false},
        {"W2 7 snow", [](auto& o) { o.pastWeather2 = 7; }, true},
        {"Wa 2 with wawa 71 snow",
         [](auto& o) {
             o.automaticWeather = true;
             o.pastWeather1 = 2;
             o.presentWeather = 71;
         },
         true},
        {"Wa 2 with wawa 38, which is no snow figure in its table",
         [](auto& o) {
             o.automaticWeather = true;
             o.pastWeather1 = 2;
             o.presentWeather = 38;
         },
         false},
        {"temperature not a number", [](auto& o) { o.airTemperatureC = std::nan(""); }, false},
    };
    for (const Row& row : rows) {
        ChartObservation observation;
        // Each row reports W1 as 3. The automatic rows then set it to Wa 2, which also becomes W
        // 3, so every row tests only which of the two W 3 symbols is chosen.
        observation.pastWeather1 = 3;
        row.set(observation);
        // SnowIndicated is checked directly and then through the layout, so the two must agree on
        // the stamp drawn.
        EXPECT_EQ(SnowIndicated(observation), row.snow) << row.name;
        // The model must outlive the items found in it.
        const auto model = layOut(observation);
        const std::vector<const ModelItem*> found = itemsOf(model, ModelElement::PastWeather1);
        ASSERT_EQ(found.size(), 1u) << row.name;
        EXPECT_EQ(found.front()->family, sfPastWeather) << row.name;
        EXPECT_EQ(found.front()->code, row.snow ? kBlowingSnowPastWeatherFile : 3) << row.name;
    }
}

// Every wawa of code table 4680 and every Wa of 4531 that names weather has a symbol; each row of the wawa
// table maps a figure of the table once, to a ww or W with a file.
TEST(ChartStationModel, AutomaticWeatherFiguresAllHaveSymbols) {
    // These four figures have no symbol, so the loop below requires that none of them appear in
    // kAutomaticPresentWeather.
    const std::vector<int> withoutSymbol = {0, 1, 2, 3};  // no significant weather; how the sky developed
    std::vector<int> seen;
    // Each row maps one wawa to a ww and to a ww for when snow is indicated. The wawa must not
    // repeat, both ww must have symbol files, and the plain ww must be at least
    // kLeastPlottedPresentWeather, so the translated figure is not one the layout leaves
    // unplotted.
    for (const AutomaticWeatherRow& row : kAutomaticPresentWeather) {
        EXPECT_TRUE(std::find(seen.begin(), seen.end(), row.wawa) == seen.end()) << "wawa " << row.wawa;
        seen.push_back(row.wawa);
        EXPECT_TRUE(SymbolFilePath(sfWeather, row.ww).has_value()) << "wawa " << row.wawa;
        EXPECT_GE(row.ww, kLeastPlottedPresentWeather) << "wawa " << row.wawa;
        EXPECT_TRUE(SymbolFilePath(sfWeather, row.wwWhenSnow).has_value()) << "wawa " << row.wawa;
    }
    // The figures code table 4680 gives a meaning (the rest are reserved).
    const std::vector<int> table = {0,  1,  2,  3,  4,  5,  10, 11, 12, 18, 20, 21, 22, 23, 24, 25,
                                    26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 40, 41, 42, 43, 44, 45,
                                    46, 47, 48, 50, 51, 52, 53, 54, 55, 56, 57, 58, 60, 61, 62, 63,
                                    64, 65, 66, 67, 68, 70, 71, 72, 73, 74, 75, 76, 77, 78, 80, 81,
                                    82, 83, 84, 85, 86, 87, 89, 90, 91, 92, 93, 94, 95, 96, 99};
    // listed and none must differ: each figure of the table is either mapped or one of the four
    // without a symbol, never both and never neither.
    for (const int wawa : table) {
        const bool listed = std::find(seen.begin(), seen.end(), wawa) != seen.end();
        const bool none = std::find(withoutSymbol.begin(), withoutSymbol.end(), wawa) != withoutSymbol.end();
        EXPECT_NE(listed, none) << "wawa " << wawa;
    }
    // Wa 0 is skipped. Each Wa from 1 to 9 goes through kAutomaticPastWeatherAsW to a W, then
    // through kPastWeatherFile to a file that must exist in the past-weather family.
    for (int wa = 1; wa <= 9; ++wa) {
        const int w = kAutomaticPastWeatherAsW[static_cast<std::size_t>(wa)];
        EXPECT_TRUE(SymbolFilePath(sfPastWeather, kPastWeatherFile[static_cast<std::size_t>(w)]).has_value())
            << "Wa " << wa;
    }
}

TEST(ChartStationModel, AnAutomaticStationHasATriangleUnderItsCircle) {
    ChartObservation manned = everything();
    // Both copies have no wind, so the automatic flag is the only difference between the two
    // layouts.
    manned.windDirectionDegrees.reset();
    ChartObservation automatic = manned;
    automatic.automaticStation = true;
    const ChartStationModel mannedModel = layOut(manned);
    const ChartStationModel automaticModel = layOut(automatic);
    EXPECT_TRUE(itemsOf(mannedModel, ModelElement::AutomaticMark).empty());
    const std::vector<const ModelItem*> sides = itemsOf(automaticModel, ModelElement::AutomaticMark);
    // The mark is three AutomaticMark items, its sides, and their union stands for the whole
    // triangle.
    ASSERT_EQ(sides.size(), 3u);
    PixelBox mark;
    for (const ModelItem* side : sides) mark = mark.United(side->box);
    const ModelItem& circle = *itemsOf(automaticModel, ModelElement::CloudCover).front();
    EXPECT_EQ(mark.top, circle.box.bottom) << "just under the circle";
    EXPECT_NEAR((mark.left + mark.right) / 2, 0.5, 0.5) << "centred on it";
    // CL and h make room for it; nothing else moves.
    for (const ModelElement element : {ModelElement::LowCloud, ModelElement::CloudBase}) {
        const PixelBox moved = itemsOf(automaticModel, element).front()->box;
        EXPECT_GE(moved.top, mark.bottom);
        // CL and h each move down by exactly 5 pixels and end below the mark. The ww check after
        // the loop stands for the parts that stay put.
        EXPECT_EQ(moved.top, itemsOf(mannedModel, element).front()->box.top + 5);
    }
    EXPECT_EQ(itemsOf(automaticModel, ModelElement::PresentWeather).front()->box.top,
              itemsOf(mannedModel, ModelElement::PresentWeather).front()->box.top);
}

// The parts the wind symbol must not cross: all but the station circle and the wind symbol itself.
bool isFigure(const ModelItem& item) {
    return item.element != ModelElement::Wind && item.element != ModelElement::CloudCover &&
           item.element != ModelElement::StationMark && item.element != ModelElement::Calm;
}

TEST(ChartStationModel, NoWindSymbolCrossesAFigureAndNoFiguresOverlap) {
    // Counts, over all layouts, the figures whose place differs from the same report laid out
    // without wind. It must end above zero.
    int moved = 0;
    // Symbols placed by their whole bitmaps, and by their ink as on the chart.
    SymbolStore store;
    // The sweep covers 2 symbol modes, 2 station kinds, 2 latitudes, 5 speeds and 36 directions in
    // steps of 10 degrees: 1440 layouts in all.
    for (SymbolStore* symbols : {static_cast<SymbolStore*>(nullptr), &store})
        for (const bool automatic : {false, true}) {
            for (const double latitude : {50.0, -50.0}) {
                for (const double speed : {2.0, 5.0, 15.0, 65.0, 115.0}) {
                    for (int tens = 1; tens <= 36; ++tens) {
                        ChartObservation observation = everything();
                        observation.automaticStation = automatic;
                        observation.airTemperatureC = -12.5;  // the widest figures
                        observation.dewPointC = -15.5;
                        observation.pressureChangeHpa = -12.3;
                        observation.latitude = latitude;
                        observation.windDirectionDegrees = tens * 10;
                        observation.windSpeedKnots = speed;
                        const ChartStationModel model = layOut(observation, kNorthUp, symbols);
                        const std::string name = std::to_string(tens * 10) + " degrees at " +
                                                 std::to_string(speed) + " kt, latitude " +
                                                 std::to_string(latitude) + (automatic ? ", automatic" : "") +
                                                 (symbols != nullptr ? ", by ink" : "");
                        // Wind items are lines from x1, y1 to x2, y2; as segments they can be
                        // tested against each figure's box with SegmentReaches.
                        std::vector<PixelSegment> wind;
                        for (const ModelItem* line : itemsOf(model, ModelElement::Wind))
                            wind.push_back({line->x1, line->y1, line->x2, line->y2});
                        ASSERT_FALSE(wind.empty()) << name;
                        // everything() reports 4 oktas, so a CloudCover item exists and front() is
                        // defined.
                        const ModelItem& circle = *itemsOf(model, ModelElement::CloudCover).front();
                        // For each figure, no wind segment may reach its box, the circle may not
                        // overlap it, no figure of a different element may overlap it, and the
                        // model's box must hold it. Only items of one element, such as the
                        // automatic mark's three sides, are exempt from the overlap check between
                        // figures.
                        for (std::size_t i = 0; i < model.items.size(); ++i) {
                            const ModelItem& item = model.items[i];
                            if (!isFigure(item)) continue;
                            for (const PixelSegment& line : wind) {
                                EXPECT_FALSE(SegmentReaches(line, item.box))
                                    << name << ": the wind crosses element "
                                    << static_cast<int>(item.element);
                            }
                            EXPECT_FALSE(circle.box.Overlaps(item.box)) << name;
                            for (std::size_t j = i + 1; j < model.items.size(); ++j) {
                                const ModelItem& other = model.items[j];
                                if (!isFigure(other) || other.element == item.element) continue;
                                EXPECT_FALSE(item.box.Overlaps(other.box))
                                    << name << ": elements " << static_cast<int>(item.element) << " and "
                                    << static_cast<int>(other.element);
                            }
                            EXPECT_TRUE(model.box.Contains(item.box)) << name;
                        }
                        // The same report with only its direction removed, so no wind is drawn.
                        const ChartStationModel still = [&] {
                            ChartObservation calm = observation;
                            calm.windDirectionDegrees.reset();
                            return layOut(calm, kNorthUp, symbols);
                        }();
                        // Items are paired in order, skipping the first model's wind items. This
                        // relies on both layouts emitting their other items in the same order, and
                        // on the windless layout having no Wind item.
                        for (std::size_t i = 0, j = 0; i < model.items.size(); ++i) {
                            if (model.items[i].element == ModelElement::Wind) continue;
                            // A figure counts as moved when its left or its top edge differs.
                            moved += model.items[i].box.left != still.items[j].box.left ||
                                     model.items[i].box.top != still.items[j].box.top;
                            ++j;
                        }
                    }
                }
            }
        }
    EXPECT_GT(moved, 0) << "some figure had to make way";
}

// Asked for, the station's identifier goes centred under the whole model, the wind symbol included, in
// grey; it is no value, so decluttering ranks the model as without it.
TEST(ChartStationModel, TheStationsIdentifierGoesUnderTheModel) {
    SymbolStore store;
    for (const double direction : {90.0, 180.0, 360.0}) {
        ChartObservation observation = everything();
        observation.windDirectionDegrees = direction;
        const ChartStationModel bare = layOut(observation, kNorthUp, &store);
        // The trailing true asks for the identifier; everything else matches the bare layout,
        // including the store.
        const ChartStationModel named =
            LayOutChartStationModel(observation, TextMetrics(modelFont()), kNorthUp, &store, true);
        const std::string name = "wind from " + std::to_string(direction);
        const std::vector<const ModelItem*> id = itemsOf(named, ModelElement::StationId);
        ASSERT_EQ(id.size(), 1u) << name;
        EXPECT_EQ(id.front()->text, QStringLiteral("12105")) << name;
        EXPECT_EQ(id.front()->color, TColor{0x707070}) << name;
        // It must lie strictly below the bare model's bottom, so the identifier clears the wind
        // symbol at each direction, including 180, where the staff points down.
        EXPECT_GT(id.front()->box.top, bare.box.bottom) << name;
        EXPECT_NEAR((id.front()->box.left + id.front()->box.right) / 2, 0.5, 0.5) << name;
        // Exactly one item is added, and ShownElements stays the same.
        EXPECT_EQ(named.items.size(), bare.items.size() + 1) << name;
        EXPECT_EQ(ShownElements(named), ShownElements(bare)) << name;
    }
}

// A report's completeness is the main elements its model shows, each once: VV and a missing second figure
// of a pair do not make a report rank below another.
TEST(ChartStationModel, CompletenessCountsTheMainElements) {
    SymbolStore store;
    // Captureless lambdas convert to the plain function pointer change, so the rows need no
    // std::function.
    const struct {
        const char* name;
        void (*change)(ChartObservation&);
        int shown;
    } rows[] = {
        {"every value", [](ChartObservation&) {}, 8},
        {"without VV", [](ChartObservation& o) { o.visibilityCode.reset(); }, 8},
        {"without W2", [](ChartObservation& o) { o.pastWeather2.reset(); }, 8},
        {"a without ppp", [](ChartObservation& o) { o.pressureChangeHpa.reset(); }, 8},
        {"CL alone of the clouds",
         [](ChartObservation& o) {
             o.middleCloud.reset();
             o.highCloud.reset();
             o.lowCloudAmount.reset();
             o.cloudBaseCode.reset();
         },
         8},
        {"a calm is a wind", [](ChartObservation& o) { o.windSpeedKnots = 0; }, 8},
        {"no cloud figures",
         [](ChartObservation& o) {
             o.lowCloud.reset();
             o.middleCloud.reset();
             o.highCloud.reset();
             o.lowCloudAmount.reset();
             o.cloudBaseCode.reset();
         },
         7},
        {"no weather",
         [](ChartObservation& o) {
             o.presentWeather.reset();
             o.pastWeather1.reset();
             o.pastWeather2.reset();
         },
         7},
        {"no change",
         [](ChartObservation& o) {
             o.pressureChangeHpa.reset();
             o.tendency.reset();
         },
         7},
        {"TT, TdTd and the wind missing",
         [](ChartObservation& o) {
             o.airTemperatureC.reset();
             o.dewPointC.reset();
             o.windSpeedKnots.reset();
         },
         5},
    };
    // Each row starts from the full report and only removes values, so every count is measured
    // against that report's eight.
    for (const auto& row : rows) {
        ChartObservation observation = everything();
        row.change(observation);
        EXPECT_EQ(ShownElements(layOut(observation, kNorthUp, &store)), row.shown) << row.name;
    }
}

// The whole model, every figure reported, fits a box of 82 x 63 pixels (it was 103 x 66) by the symbols'
// bitmaps; without VV and W2, which most reports lack, 68 across. On the chart the symbols are placed by
// their ink, the figures read with them close up, the rows above and below close up on the middle row, and
// the columns beside the circle keep 2 pixels from it: 55 across, the whole model 66 x 41.
TEST(ChartStationModel, TheModelIsCompact) {
    SymbolStore store;
    ChartObservation observation = everything();
    // Without wind, the box covers the figures alone, so the limits do not depend on a direction.
    observation.windDirectionDegrees.reset();
    const ChartStationModel full = layOut(observation);
    EXPECT_LE(full.box.Width(), 82);
    EXPECT_LE(full.box.Height(), 63);
    const ChartStationModel fullByInk = layOut(observation, kNorthUp, &store);
    EXPECT_LE(fullByInk.box.Width(), 66);
    EXPECT_LE(fullByInk.box.Height(), 41);
    observation.visibilityCode.reset();
    observation.pastWeather2.reset();
    const ChartStationModel usual = layOut(observation);
    EXPECT_LE(usual.box.Width(), 68);
    const ChartStationModel usualByInk = layOut(observation, kNorthUp, &store);
    EXPECT_LE(usualByInk.box.Width(), 55);

    // A narrow symbol leaves no blank beside the circle: rain's dots (ww 61) end where a wide symbol's
    // bitmap would, and VV stands a pixel before them.
    observation.visibilityCode = 70;
    const ChartStationModel narrow = layOut(observation, kNorthUp, &store);
    const ModelItem& ww = *itemsOf(narrow, ModelElement::PresentWeather).front();
    const ModelItem& vv = *itemsOf(narrow, ModelElement::Visibility).front();
    // By ink, the rain stamp's box ends at -7 and is narrower than the family's bitmap width from
    // FilesOf; VV ends one pixel before ww begins.
    EXPECT_EQ(ww.box.right, -7);
    EXPECT_LT(ww.box.Width(), FilesOf(sfWeather).width);
    EXPECT_EQ(vv.box.right, ww.box.left - 1);
    // The stamp is drawn so that its ink lands on the box.
    const QRect ink = store.Stamp(sfWeather, 61)->InkBounds();
    EXPECT_EQ(ww.x1 + ink.left(), ww.box.left);
    EXPECT_EQ(ww.y1 + ink.top(), ww.box.top);
    // The columns keep 2 pixels clear of the station circle, a pixel more round a calm's circle, which
    // reaches 3 past it: ww's ink and ppp's figures stand apart from the ring.
    ChartObservation calm = observation;
    calm.windSpeedKnots = 0;
    // The calm ring pushes ww's right edge from -7 to -8 and ppp's left edge from 8 to 9, a pixel
    // further out each. None of the four parts beside the circle may overlap the ring's box.
    const ChartStationModel ringed = layOut(calm, kNorthUp, &store);
    ASSERT_EQ(itemsOf(ringed, ModelElement::Calm).size(), 1u);
    const PixelBox ring = itemsOf(ringed, ModelElement::Calm).front()->box;
    EXPECT_EQ(itemsOf(ringed, ModelElement::PresentWeather).front()->box.right, -8);
    EXPECT_EQ(itemsOf(ringed, ModelElement::PressureChange).front()->box.left, 9);
    for (const ModelElement beside : {ModelElement::PresentWeather, ModelElement::PressureChange,
                                      ModelElement::AirTemperature, ModelElement::SeaLevelPressure}) {
        EXPECT_FALSE(itemsOf(ringed, beside).front()->box.Overlaps(ring)) << static_cast<int>(beside);
    }
    EXPECT_EQ(itemsOf(narrow, ModelElement::PressureChange).front()->box.left, 8);
    EXPECT_EQ(itemsOf(narrow, ModelElement::AirTemperature).front()->box.right, -7);

    // Under a flat CL (6, a single line), h still keeps below the row of TdTd and Nh, so that it never reads
    // as one number with Nh.
    observation.lowCloud = 6;
    const ChartStationModel flat = layOut(observation, kNorthUp, &store);
    // h must start strictly below the bottoms of Nh and TdTd, and at least one pixel below CL's
    // bottom.
    const ModelItem& h = *itemsOf(flat, ModelElement::CloudBase).front();
    EXPECT_GT(h.box.top, itemsOf(flat, ModelElement::LowCloudAmount).front()->box.bottom);
    EXPECT_GT(h.box.top, itemsOf(flat, ModelElement::DewPoint).front()->box.bottom);
    EXPECT_GE(h.box.top, itemsOf(flat, ModelElement::LowCloud).front()->box.bottom + 1);
}

}  // namespace

// A chart keeps a million observations packed; what it keeps must read back as the number given, or as none
// where the chart would draw nothing anyway.
TEST(ChartObservation, PackedValuesReadBackAsGiven) {
    struct Row {
        const char* name;
        std::optional<double> given;
        std::optional<double> kept;
    };
    // Temperatures are kept in tenths, so 12.34 reads back as 12.3. The limit is 32767 tenths
    // either way: 3276.7 and -3276.7 survive, but 3276.8 is lost. NaN and infinities read back as
    // none. EXPECT_EQ compares the doubles exactly, so a kept value must equal its tenths divided
    // by 10.0 to the last bit.
    const Row rows[] = {
        {"none", std::nullopt, std::nullopt},
        {"tenths, as the decoder gives them", -273 / 10.0, -273 / 10.0},
        {"zero", 0.0, 0.0},
        {"finer than a tenth", 12.34, 123 / 10.0},
        {"the largest a tenth holds", 3276.7, 32767 / 10.0},
        {"beyond it", 3276.8, std::nullopt},
        {"the smallest", -3276.7, -32767 / 10.0},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), std::nullopt},
        {"infinite", -std::numeric_limits<double>::infinity(), std::nullopt},
    };
    for (const Row& row : rows) {
        ChartObservation observation;
        observation.airTemperatureC = row.given;
        EXPECT_EQ(observation.airTemperatureC, row.kept) << row.name;
        EXPECT_EQ(observation.airTemperatureC.has_value(), row.kept.has_value()) << row.name;
    }
    // Every pressure PPPP gives, 860.0 to 1099.9 hPa, reads back as the very double.
    ChartObservation observation;
    // All 2400 tenths are compared exactly, and ASSERT stops at the first that differs.
    for (int tenths = 8600; tenths < 11000; ++tenths) {
        observation.seaLevelPressureHpa = tenths / 10.0;
        ASSERT_EQ(*observation.seaLevelPressureHpa, tenths / 10.0) << tenths;
    }
    // 9999.9 hPa lies far past the 3276.7 that a temperature holds, yet it must read back exactly;
    // value_or(0) turns a lost value into a failure.
    observation.seaLevelPressureHpa = 9999.9;
    EXPECT_EQ(observation.seaLevelPressureHpa.value_or(0), 9999.9);
    // Knots from m/s are no tenths: the speed is kept in full.
    const double knotsOfFiveMetresPerSecond = 5 * 1.9438444924406046;
    observation.windSpeedKnots = knotsOfFiveMetresPerSecond;
    EXPECT_EQ(observation.windSpeedKnots, knotsOfFiveMetresPerSecond);
    observation.windSpeedKnots = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(observation.windSpeedKnots);

    struct CodeRow {
        const char* name;
        std::optional<int> given;
        std::optional<int> kept;
    };
    // Codes from -127 to 127 are kept. 128, -128 and 1000 read back as none, so -128 is not a
    // usable code.
    const CodeRow codes[] = {
        {"none", std::nullopt, std::nullopt},
        {"0", 0, 0},
        {"99", 99, 99},
        {"127", 127, 127},
        {"-127", -127, -127},
        {"128", 128, std::nullopt},
        {"-128", -128, std::nullopt},
        {"1000", 1000, std::nullopt},
    };
    for (const CodeRow& row : codes) {
        observation.presentWeather = row.given;
        EXPECT_EQ(observation.presentWeather, row.kept) << row.name;
    }
    // Clearing the field must also read back as none, whatever the last row left.
    observation.presentWeather.reset();
    EXPECT_EQ(observation.presentWeather, std::nullopt);
}
