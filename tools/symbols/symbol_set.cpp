#include "tools/symbols/symbol_set.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "platform/image_file.h"
#include "plot/symbol_stamps.h"
#include "plot/symbol_store.h"
#include "tools/symbols/pixel_canvas.h"
#include "tools/symbols/vector_symbol.h"

namespace {

// Stamp sizes come from the family table: the station model puts each stamp's top-left corner at a fixed
// offset from the station point, and those sizes keep neighbouring stamps apart.
constexpr int kWeatherHeight = kSymbolFamilies[sfWeather].height;

// Colours in the customary sense of plotted charts, darkened where the customary one is too pale on white.
enum class Ink { Plain, Water, Fog, Thunder, Dust, Paper };

QRgb colourOf(Ink ink) {
    switch (ink) {
        case Ink::Plain:
            return qRgb(51, 51, 51);
        case Ink::Water:
            return qRgb(0, 140, 0);  // precipitation and snow
        case Ink::Fog:
            return qRgb(190, 140, 0);  // fog and mist
        case Ink::Thunder:
            return qRgb(210, 0, 0);  // thunderstorm and lightning
        case Ink::Dust:
            return qRgb(150, 90, 30);  // smoke, dust, sand, haze
        case Ink::Paper:
            return qRgb(255, 255, 255);
    }
    return qRgb(0, 0, 0);
}

QRect box(int left, int top, int right, int bottom) {
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

Drawing line(QPoint from, QPoint to, Ink ink) {
    Mark mark;
    mark.kind = Mark::kLine;
    mark.colour = colourOf(ink);
    mark.from = from;
    mark.to = to;
    return {mark};
}

Drawing path(std::initializer_list<QPoint> points, Ink ink) {
    Drawing drawing;
    const QPoint* previous = nullptr;
    for (const QPoint& point : points) {
        if (previous) drawing = drawing + line(*previous, point, ink);
        previous = &point;
    }
    return drawing;
}

Drawing arc(QRect within, int fromDegrees, int toDegrees, Ink ink) {
    Mark mark;
    mark.kind = Mark::kArc;
    mark.colour = colourOf(ink);
    mark.box = within;
    mark.fromDegrees = fromDegrees;
    mark.toDegrees = toDegrees;
    return {mark};
}

Drawing ring(QRect within, Ink ink) { return arc(within, 0, 360, ink); }

Drawing sector(QRect within, int fromDegrees, int toDegrees, Ink ink) {
    Drawing drawing = arc(within, fromDegrees, toDegrees, ink);
    drawing.front().kind = Mark::kSector;
    return drawing;
}

Drawing pixels(PixelRows rows, QPoint topLeft, Ink ink) {
    Mark mark;
    mark.kind = Mark::kPixels;
    mark.colour = colourOf(ink);
    mark.from = topLeft;
    mark.rows = rows;
    return {mark};
}

// The head of an arrow whose tip is at `tip`, for a shaft coming from the direction (dx, dy), each -1, 0
// or 1.
Drawing arrowHead(QPoint tip, int dx, int dy, Ink ink) {
    if (dx == 0 || dy == 0) {
        // Along an axis: two barbs of two pixels each, spreading back from the tip.
        const QPoint back(-dx, -dy);
        const QPoint side(dy, dx);
        return path({tip + 2 * back + 2 * side, tip}, ink) + path({tip + 2 * back - 2 * side, tip}, ink);
    }
    // On a diagonal: one barb back along each axis.
    return line(tip, tip - QPoint(2 * dx, 0), ink) + line(tip, tip - QPoint(0, 2 * dy), ink);
}

// A piece is a drawing with a known extent, drawn from (0, 0), that layouts can stack and centre.
struct Piece {
    int width = 0;
    int height = 0;
    Drawing drawing;
};

// `outline` draws the same glyph in strokes for the vector form, from the rows' top-left corner.
Piece glyph(PixelRows rows, Ink ink, Drawing outline = {}) {
    Drawing drawing = pixels(rows, {0, 0}, ink);
    drawing.front().outline = std::move(outline);
    return {static_cast<int>(rows.front().size()), static_cast<int>(rows.size()), std::move(drawing)};
}

// Pieces one above the other, each centred on the same column, with `gap` blank rows between them.
Piece column(std::initializer_list<Piece> pieces, int gap = 1) {
    Piece stack;
    for (const Piece& piece : pieces) stack.width = std::max(stack.width, piece.width);
    int top = 0;
    for (const Piece& piece : pieces) {
        stack.drawing = stack.drawing + Translated(piece.drawing, (stack.width - piece.width) / 2, top);
        top += piece.height + gap;
    }
    stack.height = top - gap;
    return stack;
}

// Pieces side by side, each centred on the same row, with `gap` blank columns between them.
Piece row(std::initializer_list<Piece> pieces, int gap = 1) {
    Piece strip;
    for (const Piece& piece : pieces) strip.height = std::max(strip.height, piece.height);
    int left = 0;
    for (const Piece& piece : pieces) {
        strip.drawing = strip.drawing + Translated(piece.drawing, left, (strip.height - piece.height) / 2);
        left += piece.width + gap;
    }
    strip.width = left - gap;
    return strip;
}

// ---- Shared elements of the weather symbols ------------------------------------------------------------

// clang-format off
constexpr std::array<std::string_view, 5> kDotRows = {
    ".###.",
    "#####",
    "#####",
    "#####",
    ".###.",
};
// Drizzle: a drop with a tail, smaller than the rain dot.
constexpr std::array<std::string_view, 6> kCommaRows = {
    ".##.",
    "####",
    "####",
    ".###",
    "...#",
    "..#.",
};
constexpr std::array<std::string_view, 5> kStarRows = {
    "..#..",
    "#.#.#",
    ".###.",
    "#.#.#",
    "..#..",
};
// A shower: the inverted triangle under the kind of precipitation.
constexpr std::array<std::string_view, 6> kShowerRows = {
    "#########",
    "#.......#",
    ".#.....#.",
    "..#...#..",
    "...#.#...",
    "....#....",
};
// The same with the bar of a moderate or heavy shower.
constexpr std::array<std::string_view, 6> kHeavyShowerRows = {
    "#########",
    "#.......#",
    ".#######.",
    "..#...#..",
    "...#.#...",
    "....#....",
};
// Snow pellets or small hail: an open triangle.
constexpr std::array<std::string_view, 4> kPelletRows = {
    "...#...",
    "..#.#..",
    ".#...#.",
    "#######",
};
// Hail: a solid triangle.
constexpr std::array<std::string_view, 4> kHailRows = {
    "...#...",
    "..###..",
    ".#####.",
    "#######",
};
// The small open triangle, for the one symbol that stacks two of them under two stars.
constexpr std::array<std::string_view, 3> kSmallPelletRows = {
    "..#..",
    ".#.#.",
    "#####",
};
// "or" between two kinds of precipitation.
constexpr std::array<std::string_view, 3> kSlashRows = {
    "..#",
    ".#.",
    "#..",
};
constexpr std::array<std::string_view, 5> kTallSlashRows = {
    "..#",
    "..#",
    ".#.",
    "#..",
    "#..",
};
// Smoke: a chimney's plume, rising and drifting off in waves.
constexpr std::array<std::string_view, 16> kSmokeRows = {
    ".##....##....",
    "#..#..#..#..#",
    "#...##....##.",
    "#............",
    "#............",
    "#............",
    "#............",
    "#............",
    "#............",
    "#............",
    "#............",
    "#............",
    "#............",
    "#............",
    "#............",
    "#............",
};
// Dust or sand whirl: a coil seen from the side, a hook at each end and two loops whose strokes cross on
// the left, so that it reads as a coil and not as a stack of rings.
constexpr std::array<std::string_view, 18> kWhirlRows = {
    "...#####..",
    ".##.....#.",
    "#.........",
    "#.........",
    "#...####..",
    ".#.#....#.",
    "..#......#",
    ".#.#....#.",
    "#...####..",
    "#.........",
    "#...####..",
    ".#.#....#.",
    "..#......#",
    ".#.#....#.",
    "#...####..",
    "#.........",
    ".##.....#.",
    "...#####..",
};
// The S of dust or sand. Its middle is a diagonal one pixel wide, so that a wind arrow through it, single
// or double, crosses it at a point instead of filling a band.
constexpr std::array<std::string_view, 13> kDustSRows = {
    "..###..",
    ".#...#.",
    "#.....#",
    "#......",
    "#......",
    ".##....",
    "...#...",
    "....##.",
    "......#",
    "......#",
    "#.....#",
    ".#...#.",
    "..###..",
};
// Duststorm, small enough to sit on top of a thunderstorm: the S with the wind arrow through it.
constexpr std::array<std::string_view, 7> kSmallDuststormRows = {
    "..###....",
    ".#...#...",
    ".#.....#.",
    "#########",
    ".....#.#.",
    ".#...#...",
    "..###....",
};
// clang-format on

// The glyphs' outlines: the shapes their pixels stand for, as the vector form draws them.
Drawing showerOutline() { return path({{0, 0}, {8, 0}, {8, 1}, {4, 5}, {0, 1}, {0, 0}}, Ink::Water); }
Drawing triangleOutline(int halfBase) {
    return path({{halfBase, 0}, {2 * halfBase, halfBase}, {0, halfBase}, {halfBase, 0}}, Ink::Water);
}
Drawing starOutline(int side) {
    const int last = side - 1;
    const int middle = last / 2;
    return line({middle, 0}, {middle, last}, Ink::Water) + line({0, 1}, {last, last - 1}, Ink::Water) +
           line({0, last - 1}, {last, 1}, Ink::Water);
}

Piece dot() { return glyph(kDotRows, Ink::Water, sector(box(0, 0, 4, 4), 0, 360, Ink::Water)); }
Piece comma() {
    return glyph(kCommaRows, Ink::Water,
                 sector(box(0, 0, 3, 3), 0, 360, Ink::Water) + path({{3, 2}, {3, 4}, {2, 5}}, Ink::Water));
}
Piece star() { return glyph(kStarRows, Ink::Water, starOutline(5)); }
Piece shower() { return glyph(kShowerRows, Ink::Water, showerOutline()); }
Piece heavyShower() {
    return glyph(kHeavyShowerRows, Ink::Water, showerOutline() + line({1, 2}, {7, 2}, Ink::Water));
}
Piece pellet() { return glyph(kPelletRows, Ink::Water, triangleOutline(3)); }
// A solid triangle: strokes fanning from the apex fill it.
Piece hail() {
    Drawing fan;
    for (int x = 0; x <= 6; ++x) fan = fan + line({3, 0}, {x, 3}, Ink::Water);
    return glyph(kHailRows, Ink::Water, fan);
}
Piece smallPellet() { return glyph(kSmallPelletRows, Ink::Water, triangleOutline(2)); }
Piece slash() { return glyph(kSlashRows, Ink::Water, line({0, 2}, {2, 0}, Ink::Water)); }
Piece rainOrSnow() {
    return row({dot(), glyph(kTallSlashRows, Ink::Water, path({{2, 0}, {2, 1}, {0, 3}, {0, 4}}, Ink::Water)),
                star()});
}
// Two bowls, each an arc through the centres of its pixels, joined by the diagonal.
Piece dustS() {
    return glyph(kDustSRows, Ink::Dust,
                 arc(box(0, 0, 6, 6), 20, 225, Ink::Dust) + line({1, 5}, {6, 8}, Ink::Dust) +
                     arc(box(0, 6, 6, 12), 200, 380, Ink::Dust));
}
// Two half-ellipse bowls meeting level on the shaft, as the pixels have them, and the shaft ending in a
// chevron.
Piece smallDuststorm() {
    return glyph(kSmallDuststormRows, Ink::Dust,
                 arc(box(1, 0, 5, 3), 15, 270, Ink::Dust) + arc(box(1, 3, 5, 6), 195, 450, Ink::Dust) +
                     line({0, 3}, {8, 3}, Ink::Dust) + path({{7, 2}, {8, 3}, {7, 4}}, Ink::Dust));
}
// The coil as one stroke: each wide C on the left runs from a loop's top to the next loop's bottom (the
// hooks are the first and last), and each loop is closed on the right by a narrower half-ellipse. Both meet
// at the same points, level, so the stroke runs on without a corner; the C's cross on the left.
Piece whirl() {
    return glyph(kWhirlRows, Ink::Dust,
                 arc(box(0, 0, 11, 8), 50, 270, Ink::Dust) + arc(box(2, 4, 9, 8), 270, 450, Ink::Dust) +
                     arc(box(0, 4, 11, 14), 90, 270, Ink::Dust) +
                     arc(box(2, 10, 9, 14), 270, 450, Ink::Dust) +
                     arc(box(0, 10, 11, 17), 90, 315, Ink::Dust));
}

// The thunderstorm: a staff with a flag and the lightning arrow; the heavy one zigzags once more.
Piece thunderstorm(int height) {
    const int middle = height / 2;
    const int tip = height - 2;
    return {10, height,
            line({0, 0}, {8, 0}, Ink::Thunder) + line({1, 0}, {1, height - 1}, Ink::Thunder) +
                path({{8, 0}, {3, middle}, {9, tip}}, Ink::Thunder) +
                arrowHead({9, tip}, 1, 1, Ink::Thunder)};
}
Piece heavyThunderstorm(int height) {
    const int first = height * 45 / 100;
    const int second = height * 68 / 100;
    const int tip = height - 2;
    return {10, height,
            line({0, 0}, {8, 0}, Ink::Thunder) + line({1, 0}, {1, height - 1}, Ink::Thunder) +
                path({{8, 0}, {4, first}, {8, second}, {4, tip}}, Ink::Thunder) +
                arrowHead({4, tip}, -1, 1, Ink::Thunder)};
}

// Precipitation intensity as WMO arranges its drops: x0 and x1 slight (intermittent, continuous),
// x2 and x3 moderate, x4 and x5 heavy; the intermittent forms stack, the continuous forms spread.
enum class Arrangement { kOne, kPair, kTwoStacked, kThree, kThreeStacked, kFour };

struct DropPattern {
    Arrangement arrangement;
    int count;
    std::array<QPoint, 4> at;  // top-left of each drop
};

// The four of x5 sit on a diamond with a white column between neighbours and one drop's width between rows
// (a comma's tail hangs into the gap below it), so that at 1x they stay four marks and never one blob.
Piece drops(const Piece& drop, Arrangement arrangement) {
    const int w = drop.width;
    const int h = drop.height;
    const std::array<DropPattern, 6> patterns = {{
        {Arrangement::kOne, 1, {QPoint(0, 0)}},
        {Arrangement::kPair, 2, {QPoint(0, 0), QPoint(w + 2, 0)}},
        {Arrangement::kTwoStacked, 2, {QPoint(0, 0), QPoint(0, h + 1)}},
        {Arrangement::kThree, 3, {QPoint((w + 1) / 2, 0), QPoint(0, h + 1), QPoint(w + 1, h + 1)}},
        {Arrangement::kThreeStacked, 3, {QPoint(0, 0), QPoint(0, h + 1), QPoint(0, 2 * h + 2)}},
        {Arrangement::kFour, 4, {QPoint(w + 1, 0), QPoint(0, w), QPoint(2 * w + 2, w), QPoint(w + 1, 2 * w)}},
    }};
    Piece result;
    for (const DropPattern& pattern : patterns) {
        if (pattern.arrangement != arrangement) continue;
        for (int i = 0; i < pattern.count; ++i) {
            result.drawing = result.drawing + Translated(drop.drawing, pattern.at[i].x(), pattern.at[i].y());
            result.width = std::max(result.width, pattern.at[i].x() + w);
            result.height = std::max(result.height, pattern.at[i].y() + h);
        }
    }
    return result;
}

// The weather stamp's grid: column 10 is the middle; rows 1 to 19 frame a symbol, row 10 its middle.
constexpr int kMiddleX = 10;
constexpr int kMiddleY = 10;

// The piece centred in the stamp; an odd spare row goes above it, so that a piece of odd height has its
// middle on row 10 and the tallest stacks (20 rows) still fit.
Drawing inMiddle(const Piece& piece, int middleX = kMiddleX) {
    return Translated(piece.drawing, middleX - (piece.width - 1) / 2,
                      (kWeatherHeight - piece.height + 1) / 2);
}

// Freezing precipitation: the lying S of ice, an arch and a cup of `radius`, on the baseline y.
Drawing freezingCurve(int left, int radius) {
    const int y = kMiddleY;
    return arc(box(left, y - radius, left + 2 * radius, y + radius), 0, 180, Ink::Water) +
           arc(box(left + 2 * radius, y - radius, left + 4 * radius, y + radius), 180, 360, Ink::Water);
}

// 56, 57, 66, 67: the curve across the whole stamp, so that a drop fits inside the arch (and a second inside
// the cup) with white all round it; the drops sit a row below the arch's shoulders, which they would touch.
Drawing freezingWithDrops(const Piece& drop, int count) {
    Drawing drawing = freezingCurve(0, 5) + Translated(drop.drawing, 3, 8);
    if (count > 1) drawing = drawing + Translated(drop.drawing, 13, 8);
    return drawing;
}

// "]": the phenomenon occurred during the preceding hour but not at the time of observation.
Drawing pastHourBracket(int x) { return path({{x - 2, 1}, {x, 1}, {x, 19}, {x - 2, 19}}, Ink::Plain); }

// The stroke that says "has decreased" (right of the symbol) or "has increased" (left of it).
Drawing trendBar(int x) { return line({x, 4}, {x, 16}, Ink::Plain); }

// Horizontal fog lines; a broken one is two dashes with a gap in the middle.
Drawing fogLine(int y, int left, int right, bool broken) {
    if (!broken) return line({left, y}, {right, y}, Ink::Fog);
    const int middle = (left + right) / 2;
    return line({left, y}, {middle - 2, y}, Ink::Fog) + line({middle + 2, y}, {right, y}, Ink::Fog);
}
// The three lines of fog; a broken top line says the sky is visible.
Drawing fog(int left, int right, bool topBroken) {
    return fogLine(7, left, right, topBroken) + fogLine(10, left, right, false) +
           fogLine(13, left, right, false);
}

// "( )": seen at a distance, not at the station. The brackets take the colour of the phenomenon they
// enclose, as the rest of its symbol does. Arcs of a wide ellipse, so that they bow a few pixels and read as
// brackets and not as bars.
Drawing distanceBrackets(Ink ink) {
    return arc(box(0, 1, 13, 19), 115, 245, ink) + arc(box(7, 1, 20, 19), -65, 65, ink);
}

// The wind arrow of duststorms and drifting snow; severe or heavy ones have a double shaft.
Drawing windArrow(int left, int right, int y, bool severe, Ink ink) {
    if (!severe) return line({left, y}, {right, y}, ink) + arrowHead({right, y}, 1, 0, ink);
    return line({left, y - 1}, {right - 2, y - 1}, ink) + line({left, y + 1}, {right - 2, y + 1}, ink) +
           path({{right - 3, y - 3}, {right, y}, {right - 3, y + 3}}, ink);
}
// The S a little left of the middle and the arrow from just left of it to well right of it, so that the
// head has two clear columns between itself and the S's lower bowl.
Drawing duststorm(bool severe) {
    return Translated(dustS().drawing, 5, 4) + windArrow(3, 17, kMiddleY, severe, Ink::Dust);
}

// Snow carried by the wind: low (drifting, arrow down) or high (blowing, arrow up).
Drawing snowDrift(bool severe, bool high) {
    const QPoint end = high ? QPoint(kMiddleX, 3) : QPoint(kMiddleX, 17);
    return windArrow(3, 17, kMiddleY, severe, Ink::Water) + line({kMiddleX, 3}, {kMiddleX, 17}, Ink::Water) +
           arrowHead(end, 0, high ? -1 : 1, Ink::Water);
}

// 00..03: the circle of the sky, with a tick that says how the clouds change.
Drawing skyCircle() { return ring(box(6, 6, 14, 14), Ink::Plain); }

// 20..29: what occurred in the preceding hour, left of the "]".
Drawing beforeBracket(const Piece& piece) { return inMiddle(piece, 8) + pastHourBracket(17); }
// 91..94: a thunderstorm in the preceding hour, "]", and right of it what falls now.
Drawing thunderBeforeBracket(const Piece& now) {
    return inMiddle(thunderstorm(14), 4) + pastHourBracket(11) + inMiddle(now, 16);
}

// 94's marks: two stars, "or", two triangles. Stacked one above the other at full size they need 23 rows and
// the stamp has 20, so the stars keep their full size (a squashed star reads as a blot), the "or" moves
// beside the gap between stars and triangles, and the triangles take their small form.
Piece heavySnowOrHail() {
    const Piece stars = column({star(), star()});
    const Piece triangles = column({smallPellet(), smallPellet()});
    return {7, kWeatherHeight,
            stars.drawing + Translated(slash().drawing, 4, stars.height - 1) +
                Translated(triangles.drawing, 0, kWeatherHeight - triangles.height)};
}

struct SymbolRow {
    int code;
    const char* meaning;
    Drawing drawing;
};

// WMO code table 4677, present weather ww; the past-weather number draws with the same files.
std::vector<SymbolRow> weatherRows() {
    using A = Arrangement;
    const Ink plain = Ink::Plain;
    return {
        // 00-19: no precipitation at the station at the time of observation.
        {0, "cloud development not observed", skyCircle()},
        {1, "clouds dissolving", skyCircle() + line({10, 15}, {10, 17}, plain)},
        {2, "state of sky unchanged",
         skyCircle() + line({3, 10}, {5, 10}, plain) + line({15, 10}, {17, 10}, plain)},
        {3, "clouds developing", skyCircle() + line({10, 3}, {10, 5}, plain)},
        {4, "visibility reduced by smoke",
         inMiddle(glyph(kSmokeRows, Ink::Dust,
                        path({{0, 15},
                              {0, 1},
                              {1, 0},
                              {2, 0},
                              {3, 1},
                              {4, 2},
                              {5, 2},
                              {6, 1},
                              {7, 0},
                              {8, 0},
                              {9, 1},
                              {10, 2},
                              {11, 2},
                              {12, 1}},
                             Ink::Dust)))},
        {5, "haze", ring(box(4, 7, 10, 13), Ink::Dust) + ring(box(10, 7, 16, 13), Ink::Dust)},
        {6, "widespread dust in suspension", inMiddle(dustS())},
        {7, "dust or sand raised by wind", inMiddle(dustS()) + line({10, 2}, {10, 18}, Ink::Dust)},
        {8, "well developed dust or sand whirls", inMiddle(whirl())},
        {9, "duststorm or sandstorm within sight or in the preceding hour",
         duststorm(false) + distanceBrackets(Ink::Dust)},
        {10, "mist", fogLine(8, 4, 16, false) + fogLine(12, 4, 16, false)},
        {11, "shallow fog in patches",
         fogLine(7, 4, 16, true) + fogLine(10, 4, 16, true) + fogLine(13, 4, 16, true)},
        {12, "shallow fog, more or less continuous",
         fogLine(7, 4, 16, true) + fogLine(10, 4, 16, true) + fogLine(13, 4, 16, false)},
        {13, "lightning visible, no thunder heard",
         path({{13, 3}, {7, 10}, {13, 16}}, Ink::Thunder) + arrowHead({13, 16}, 1, 1, Ink::Thunder)},
        {14, "precipitation within sight, not reaching the ground",
         Translated(dot().drawing, 8, 5) + arc(box(3, 7, 17, 15), 180, 360, plain)},
        // 15 and 16: the brackets in the precipitation's ink, as the distance brackets of 09 and 40.
        {15, "precipitation within sight, reaching the ground, distant",
         inMiddle(dot()) + arc(box(-6, 3, 4, 17), -55, 55, Ink::Water) +
             arc(box(16, 3, 26, 17), 125, 235, Ink::Water)},
        {16, "precipitation within sight, reaching the ground, near",
         inMiddle(dot()) + arc(box(4, 3, 16, 17), 125, 235, Ink::Water) +
             arc(box(4, 3, 16, 17), -55, 55, Ink::Water)},
        {17, "thunderstorm, no precipitation", inMiddle(thunderstorm(14))},
        {18, "squalls", path({{4, 2}, {10, 5}, {16, 2}, {10, 18}, {4, 2}}, plain)},
        {19, "funnel clouds",
         path({{5, 2}, {8, 5}, {8, 15}, {5, 18}}, plain) +
             path({{15, 2}, {12, 5}, {12, 15}, {15, 18}}, plain)},

        // 20-29: in the preceding hour but not at the time of observation; not showers unless named.
        {20, "drizzle or snow grains", beforeBracket(comma())},
        {21, "rain", beforeBracket(dot())},
        {22, "snow", beforeBracket(star())},
        {23, "rain and snow or ice pellets", beforeBracket(column({dot(), star()}))},
        {24, "freezing drizzle or freezing rain", freezingCurve(2, 3) + pastHourBracket(17)},
        {25, "shower(s) of rain", beforeBracket(column({dot(), shower()}))},
        {26, "shower(s) of snow, or of rain and snow", beforeBracket(column({star(), shower()}))},
        {27, "shower(s) of hail, or of rain and hail", beforeBracket(column({pellet(), shower()}))},
        {28, "fog or ice fog", fog(2, 13, false) + pastHourBracket(17)},
        {29, "thunderstorm", inMiddle(thunderstorm(14), 7) + pastHourBracket(17)},

        // 30-39: duststorm, sandstorm, drifting or blowing snow.
        {30, "slight or moderate duststorm, has decreased", duststorm(false) + trendBar(19)},
        {31, "slight or moderate duststorm, no change", duststorm(false)},
        {32, "slight or moderate duststorm, has begun or increased", duststorm(false) + trendBar(1)},
        {33, "severe duststorm, has decreased", duststorm(true) + trendBar(19)},
        {34, "severe duststorm, no change", duststorm(true)},
        {35, "severe duststorm, has begun or increased", duststorm(true) + trendBar(1)},
        {36, "slight or moderate drifting snow, low", snowDrift(false, false)},
        {37, "heavy drifting snow, low", snowDrift(true, false)},
        {38, "slight or moderate blowing snow, high", snowDrift(false, true)},
        {39, "heavy blowing snow, high", snowDrift(true, true)},

        // 40-49: fog or ice fog at the time of observation.
        {40, "fog at a distance", fog(5, 15, false) + distanceBrackets(Ink::Fog)},
        {41, "fog in patches",
         fogLine(7, 3, 17, true) + fogLine(10, 3, 17, false) + fogLine(13, 3, 17, true)},
        {42, "fog, sky visible, has become thinner", fog(2, 15, true) + trendBar(18)},
        {43, "fog, sky invisible, has become thinner", fog(2, 15, false) + trendBar(18)},
        {44, "fog, sky visible, no change", fog(3, 17, true)},
        {45, "fog, sky invisible, no change", fog(3, 17, false)},
        {46, "fog, sky visible, has begun or become thicker", fog(5, 18, true) + trendBar(2)},
        {47, "fog, sky invisible, has begun or become thicker", fog(5, 18, false) + trendBar(2)},
        {48, "fog depositing rime, sky visible",
         line({3, 6}, {6, 6}, Ink::Fog) + line({14, 6}, {17, 6}, Ink::Fog) + fogLine(10, 3, 17, false) +
             fogLine(14, 3, 17, false) + path({{6, 6}, {10, 13}, {14, 6}}, Ink::Fog)},
        {49, "fog depositing rime, sky invisible",
         fogLine(6, 3, 17, false) + fogLine(10, 3, 17, false) + fogLine(14, 3, 17, false) +
             path({{6, 6}, {10, 13}, {14, 6}}, Ink::Fog)},

        // 50-59: drizzle.
        {50, "drizzle, intermittent, slight", inMiddle(drops(comma(), A::kOne))},
        {51, "drizzle, continuous, slight", inMiddle(drops(comma(), A::kPair))},
        {52, "drizzle, intermittent, moderate", inMiddle(drops(comma(), A::kTwoStacked))},
        {53, "drizzle, continuous, moderate", inMiddle(drops(comma(), A::kThree))},
        {54, "drizzle, intermittent, heavy", inMiddle(drops(comma(), A::kThreeStacked))},
        {55, "drizzle, continuous, heavy", inMiddle(drops(comma(), A::kFour))},
        {56, "drizzle, freezing, slight", freezingWithDrops(comma(), 1)},
        {57, "drizzle, freezing, moderate or heavy", freezingWithDrops(comma(), 2)},
        {58, "drizzle and rain, slight", inMiddle(column({dot(), comma()}))},
        {59, "drizzle and rain, moderate or heavy", inMiddle(column({comma(), dot(), comma()}))},

        // 60-69: rain.
        {60, "rain, intermittent, slight", inMiddle(drops(dot(), A::kOne))},
        {61, "rain, continuous, slight", inMiddle(drops(dot(), A::kPair))},
        {62, "rain, intermittent, moderate", inMiddle(drops(dot(), A::kTwoStacked))},
        {63, "rain, continuous, moderate", inMiddle(drops(dot(), A::kThree))},
        {64, "rain, intermittent, heavy", inMiddle(drops(dot(), A::kThreeStacked))},
        {65, "rain, continuous, heavy", inMiddle(drops(dot(), A::kFour))},
        {66, "rain, freezing, slight", freezingWithDrops(dot(), 1)},
        {67, "rain, freezing, moderate or heavy", freezingWithDrops(dot(), 2)},
        {68, "rain or drizzle and snow, slight", inMiddle(column({dot(), star()}))},
        {69, "rain or drizzle and snow, moderate or heavy", inMiddle(column({star(), dot(), star()}))},

        // 70-79: solid precipitation not in showers.
        {70, "snow, intermittent, slight", inMiddle(drops(star(), A::kOne))},
        {71, "snow, continuous, slight", inMiddle(drops(star(), A::kPair))},
        {72, "snow, intermittent, moderate", inMiddle(drops(star(), A::kTwoStacked))},
        {73, "snow, continuous, moderate", inMiddle(drops(star(), A::kThree))},
        {74, "snow, intermittent, heavy", inMiddle(drops(star(), A::kThreeStacked))},
        {75, "snow, continuous, heavy", inMiddle(drops(star(), A::kFour))},
        {76, "diamond dust",
         line({3, 10}, {17, 10}, Ink::Water) + arrowHead({17, 10}, 1, 0, Ink::Water) +
             arrowHead({3, 10}, -1, 0, Ink::Water)},
        {77, "snow grains",
         path({{10, 6}, {14, 13}, {6, 13}, {10, 6}}, Ink::Water) + line({3, 10}, {17, 10}, Ink::Water)},
        {78, "isolated star-like snow crystals",
         line({7, 7}, {13, 13}, Ink::Water) + line({13, 7}, {7, 13}, Ink::Water) +
             line({3, 10}, {17, 10}, Ink::Water)},
        {79, "ice pellets",
         path({{10, 3}, {18, 17}, {2, 17}, {10, 3}}, Ink::Water) + Translated(dot().drawing, 8, 10)},

        // 80-90: showery precipitation.
        {80, "rain shower(s), slight", inMiddle(column({dot(), shower()}))},
        {81, "rain shower(s), moderate or heavy", inMiddle(column({dot(), heavyShower()}))},
        {82, "rain shower(s), violent", inMiddle(column({dot(), dot(), shower()}))},
        {83, "shower(s) of rain and snow, slight", inMiddle(column({dot(), star(), shower()}))},
        {84, "shower(s) of rain and snow, moderate or heavy",
         inMiddle(column({dot(), star(), heavyShower()}))},
        {85, "snow shower(s), slight", inMiddle(column({star(), shower()}))},
        {86, "snow shower(s), moderate or heavy", inMiddle(column({star(), heavyShower()}))},
        {87, "shower(s) of snow pellets or small hail, slight", inMiddle(column({pellet(), shower()}))},
        {88, "shower(s) of snow pellets or small hail, moderate or heavy",
         inMiddle(column({pellet(), heavyShower()}))},
        {89, "shower(s) of hail, slight", inMiddle(column({hail(), shower()}))},
        {90, "shower(s) of hail, moderate or heavy", inMiddle(column({hail(), heavyShower()}))},

        // 91-94: thunderstorm in the preceding hour but not now; 95-99: thunderstorm now.
        {91, "slight rain now", thunderBeforeBracket(dot())},
        {92, "moderate or heavy rain now", thunderBeforeBracket(column({dot(), dot()}))},
        {93, "slight snow, rain and snow, or hail now",
         thunderBeforeBracket(column({star(), slash(), pellet()}))},
        {94, "moderate or heavy snow, rain and snow, or hail now", thunderBeforeBracket(heavySnowOrHail())},
        {95, "thunderstorm, slight or moderate, with rain and/or snow",
         inMiddle(column({rainOrSnow(), thunderstorm(14)}))},
        {96, "thunderstorm, slight or moderate, with hail", inMiddle(column({pellet(), thunderstorm(14)}))},
        {97, "thunderstorm, heavy, with rain and/or snow",
         inMiddle(column({rainOrSnow(), heavyThunderstorm(14)}))},
        {98, "thunderstorm with duststorm or sandstorm",
         inMiddle(column({smallDuststorm(), thunderstorm(12)}))},
        {99, "thunderstorm, heavy, with hail", inMiddle(column({pellet(), heavyThunderstorm(14)}))},
    };
}

// WMO code table 2700, total cloud cover N in oktas; 9 sky obscured, and the file after it for "/".
std::vector<SymbolRow> coverRows() {
    const QRect disc = box(0, 0, 10, 10);
    const Drawing circle = ring(disc, Ink::Plain);
    const Drawing vertical = line({5, 0}, {5, 10}, Ink::Plain);
    return {
        {0, "no cloud", circle},
        {1, "1 okta", circle + vertical},
        {2, "2 oktas", circle + sector(disc, 0, 90, Ink::Plain)},
        {3, "3 oktas", circle + sector(disc, 0, 90, Ink::Plain) + vertical},
        {4, "4 oktas", circle + sector(disc, 270, 450, Ink::Plain)},
        {5, "5 oktas", circle + sector(disc, 270, 450, Ink::Plain) + line({0, 5}, {5, 5}, Ink::Plain)},
        {6, "6 oktas", circle + sector(disc, 180, 450, Ink::Plain)},
        {7, "7 oktas", sector(disc, 0, 360, Ink::Plain) + line({5, 1}, {5, 9}, Ink::Paper)},
        {8, "8 oktas", sector(disc, 0, 360, Ink::Plain)},
        {9, "sky obscured", circle + line({2, 2}, {8, 8}, Ink::Plain) + line({8, 2}, {2, 8}, Ink::Plain)},
        {10, "cover not discernible or not observed",
         circle + line({1, 4}, {9, 4}, Ink::Plain) + line({1, 6}, {9, 6}, Ink::Plain)},
    };
}

// WMO code table 0200, characteristic of pressure tendency a.
std::vector<SymbolRow> tendencyRows() {
    const Ink ink = Ink::Plain;
    return {
        {0, "increasing, then decreasing", path({{1, 10}, {7, 2}, {10, 5}}, ink)},
        {1, "increasing, then steady or more slowly", path({{1, 10}, {6, 2}, {10, 2}}, ink)},
        {2, "increasing", line({1, 10}, {10, 1}, ink)},
        {3, "decreasing or steady then increasing, or increasing more rapidly",
         path({{1, 6}, {4, 9}, {10, 1}}, ink)},
        {4, "steady", line({1, 6}, {10, 6}, ink)},
        {5, "decreasing, then increasing", path({{1, 1}, {7, 9}, {10, 6}}, ink)},
        {6, "decreasing, then steady or more slowly", path({{1, 1}, {6, 9}, {10, 9}}, ink)},
        {7, "decreasing", line({1, 1}, {10, 10}, ink)},
        {8, "steady or increasing then decreasing, or decreasing more rapidly",
         path({{1, 5}, {4, 2}, {10, 10}}, ink)},
    };
}

// Shared cloud forms.
Drawing dome(QRect within) {  // cumulus: the upper half of the ellipse on its base
    const int base = (within.top() + within.bottom()) / 2;
    return arc(within, 0, 180, Ink::Plain) + line({within.left(), base}, {within.right(), base}, Ink::Plain);
}
Drawing cup(QRect within) { return arc(within, 180, 360, Ink::Plain); }      // the lower half: altocumulus
Drawing arch(QRect within) { return arc(within, 0, 180, Ink::Plain); }       // the upper half, no base
Drawing hookUp(QRect within) { return arc(within, 270, 450, Ink::Plain); }   // right half, bottom to top
Drawing hookLeft(QRect within) { return arc(within, 90, 270, Ink::Plain); }  // left half, top to bottom

// WMO code table 0513, low clouds CL.
std::vector<SymbolRow> lowCloudRows() {
    const Ink ink = Ink::Plain;
    return {
        {1, "cumulus humilis or fractus", dome(box(2, 5, 14, 13))},
        {2, "cumulus mediocris or congestus", dome(box(2, 6, 14, 14)) + arch(box(5, 3, 11, 9))},
        {3, "cumulonimbus calvus",
         dome(box(2, 6, 14, 14)) + arch(box(5, 3, 11, 9)) + line({8, 1}, {8, 6}, ink)},
        {4, "stratocumulus from spreading cumulus",
         ring(box(5, 4, 11, 10), ink) + line({1, 7}, {4, 7}, ink) + line({12, 7}, {15, 7}, ink)},
        {5, "stratocumulus not from cumulus",
         cup(box(4, 1, 12, 9)) + line({1, 5}, {4, 5}, ink) + line({12, 5}, {15, 5}, ink)},
        {6, "stratus", line({1, 7}, {15, 7}, ink)},
        {7, "fractostratus or fractocumulus of bad weather",
         line({1, 7}, {3, 7}, ink) + line({6, 7}, {10, 7}, ink) + line({13, 7}, {15, 7}, ink)},
        {8, "cumulus and stratocumulus at different levels",
         cup(box(4, -1, 12, 5)) + line({1, 2}, {4, 2}, ink) + line({12, 2}, {15, 2}, ink) +
             dome(box(2, 7, 14, 15))},
        {9, "cumulonimbus capillatus",
         dome(box(1, 7, 15, 17)) + path({{6, 7}, {3, 1}, {13, 1}, {10, 7}}, ink)},
    };
}

// WMO code table 0515, middle clouds CM.
std::vector<SymbolRow> middleCloudRows() {
    const Ink ink = Ink::Plain;
    return {
        {1, "altostratus translucidus", path({{14, 2}, {2, 10}, {14, 10}}, ink)},
        {2, "altostratus opacus or nimbostratus",
         path({{14, 2}, {2, 10}, {14, 10}}, ink) + line({6, 10}, {15, 4}, ink)},
        {3, "altocumulus translucidus at a single level", cup(box(2, 3, 8, 9)) + cup(box(8, 3, 14, 9))},
        {4, "patches of altocumulus translucidus, changing",
         cup(box(2, 5, 8, 11)) + line({2, 8}, {14, 2}, ink)},
        {5, "altocumulus in bands or spreading",
         cup(box(2, 5, 8, 11)) + cup(box(8, 5, 14, 11)) + line({2, 8}, {14, 2}, ink)},
        {6, "altocumulus cumulogenitus or cumulonimbogenitus",
         cup(box(2, -1, 8, 5)) + cup(box(8, -1, 14, 5)) + arch(box(2, 7, 14, 15))},
        {7, "altocumulus with altostratus or nimbostratus, or double layered",
         path({{15, 2}, {1, 8}, {15, 8}}, ink) + cup(box(2, 5, 8, 11)) + cup(box(8, 5, 14, 11))},
        {8, "altocumulus castellanus or floccus",
         line({4, 1}, {4, 12}, ink) + line({12, 1}, {12, 12}, ink) + cup(box(4, -3, 12, 5))},
        {9, "altocumulus of a chaotic sky",
         cup(box(1, 2, 11, 12)) + cup(box(3, 4, 9, 10)) + line({3, 7}, {15, 1}, ink)},
    };
}

// WMO code table 0509, high clouds CH.
std::vector<SymbolRow> highCloudRows() {
    const Ink ink = Ink::Plain;
    // The rising lines of 4, 6 and 9 end on the pixel beside their hook's lower end, so line and hook join.
    const Drawing topHook = arc(box(9, 1, 14, 7), -60, 150, ink);
    return {
        {1, "cirrus fibratus", line({1, 10}, {10, 10}, ink) + hookUp(box(7, 4, 13, 10))},
        {2, "cirrus spissatus",
         line({1, 10}, {10, 10}, ink) + hookUp(box(4, 4, 10, 10)) + hookUp(box(7, 4, 13, 10))},
        {3, "cirrus spissatus cumulonimbogenitus",
         line({1, 3}, {9, 3}, ink) + hookUp(box(6, 3, 13, 9)) + path({{9, 9}, {8, 10}, {8, 12}}, ink)},
        {4, "cirrus uncinus or fibratus, spreading", line({1, 12}, {12, 6}, ink) + topHook},
        {5, "cirrostratus increasing, below 45 degrees",
         line({1, 10}, {15, 10}, ink) + line({1, 10}, {4, 7}, ink) + hookUp(box(2, 3, 6, 7))},
        {6, "cirrostratus increasing, above 45 degrees",
         line({1, 12}, {7, 12}, ink) + line({1, 12}, {12, 6}, ink) + topHook},
        {7, "cirrostratus covering the whole sky",
         line({1, 11}, {15, 11}, ink) + line({1, 11}, {4, 8}, ink) + hookUp(box(2, 4, 6, 8)) +
             line({15, 11}, {12, 8}, ink) + hookLeft(box(10, 4, 14, 8))},
        {8, "cirrostratus not increasing, not covering the sky",
         line({1, 10}, {15, 10}, ink) + line({15, 10}, {12, 7}, ink) + hookLeft(box(10, 3, 14, 7))},
        {9, "cirrocumulus",
         cup(box(1, 7, 6, 13)) + cup(box(6, 7, 11, 13)) + line({1, 10}, {12, 5}, ink) +
             arc(box(9, 0, 14, 6), -60, 150, ink)},
    };
}

// The past-weather stamp's grid: 13 x 13, its middle on column and row 6.
constexpr int kPastMiddle = 6;
constexpr int kPastSide = kSymbolFamilies[sfPastWeather].width;

Drawing pastInMiddle(const Piece& piece) {
    return Translated(piece.drawing, kPastMiddle - (piece.width - 1) / 2, (kPastSide - piece.height + 1) / 2);
}

// clang-format off
// The snow of W 7 a size up from the present weather's star, since it stands alone.
constexpr std::array<std::string_view, 7> kBigStarRows = {
    "...#...",
    "#..#..#",
    ".#.#.#.",
    "..###..",
    ".#.#.#.",
    "#..#..#",
    "...#...",
};
// clang-format on

// WMO code table 4561, past weather W1 W2: one symbol per figure, each the single sign of its phenomenon
// (W 0-2 describe the cloud and have none). W 3 has two forms, chosen from the report by the chart model.
std::vector<SymbolRow> pastWeatherRows() {
    const Ink dust = Ink::Dust;
    return {
        {3, "sandstorm or duststorm",
         Translated(dustS().drawing, 3, 0) + line({0, kPastMiddle}, {11, kPastMiddle}, dust) +
             arrowHead({11, kPastMiddle}, 1, 0, dust)},
        {4, "fog or ice fog or thick haze",
         line({1, 3}, {11, 3}, Ink::Fog) + line({1, 6}, {11, 6}, Ink::Fog) + line({1, 9}, {11, 9}, Ink::Fog)},
        {5, "drizzle", pastInMiddle(comma())},
        {6, "rain", pastInMiddle(dot())},
        {7, "snow, or rain and snow mixed", pastInMiddle(glyph(kBigStarRows, Ink::Water, starOutline(7)))},
        {8, "shower(s)", pastInMiddle(shower())},
        {9, "thunderstorm(s)", pastInMiddle(thunderstorm(12))},
        // The blowing-snow form: the wind arrow across and the arrow of snow raised high.
        {kBlowingSnowPastWeatherFile, "blowing snow",
         line({1, kPastMiddle}, {11, kPastMiddle}, Ink::Water) +
             arrowHead({11, kPastMiddle}, 1, 0, Ink::Water) +
             line({kPastMiddle, 1}, {kPastMiddle, 11}, Ink::Water) +
             arrowHead({kPastMiddle, 1}, 0, -1, Ink::Water)},
    };
}

QImage render(const Drawing& drawing, int width, int height) {
    PixelCanvas canvas(width, height);
    canvas.Draw(drawing);
    return canvas.Image();
}

// One family's rows, each drawn at the family's size into the file the stamp opens for its code.
void addFamily(std::vector<SymbolImage>& images, TSymbolFamily family, const std::vector<SymbolRow>& rows) {
    const SymbolFamilyFiles& files = FilesOf(family);
    for (const SymbolRow& row : rows) {
        std::string code = std::to_string(row.code);
        if (static_cast<int>(code.size()) < files.nameDigits) {
            code.insert(0, static_cast<std::size_t>(files.nameDigits) - code.size(), '0');
        }
        const std::string path = SymbolFilePath(family, row.code).value_or("");
        images.push_back({family, row.code, std::string(files.codeName) + " " + code, path,
                          render(row.drawing, files.width, files.height), SymbolOutlinePath(path),
                          VectorSymbol(row.drawing, files.width, files.height)});
    }
}

}  // namespace

std::vector<SymbolImage> RenderSymbols() {
    std::vector<SymbolImage> images;
    addFamily(images, sfWeather, weatherRows());
    // Tendency files in the order of their numbers, which is not that of the characteristic.
    std::vector<SymbolRow> tendencies = tendencyRows();
    std::sort(tendencies.begin(), tendencies.end(), [](const SymbolRow& a, const SymbolRow& b) {
        return kTendencyFileNumber[static_cast<std::size_t>(a.code)] <
               kTendencyFileNumber[static_cast<std::size_t>(b.code)];
    });
    addFamily(images, sfTendency, tendencies);
    addFamily(images, sfCloudCover, coverRows());
    images.back().label = "N /";  // the last cover file is for N reported as a solidus
    addFamily(images, sfLowCloud, lowCloudRows());
    addFamily(images, sfMiddleCloud, middleCloudRows());
    addFamily(images, sfHighCloud, highCloudRows());
    addFamily(images, sfPastWeather, pastWeatherRows());
    images.back().label = "W 3 snow";  // the last past-weather file is W 3's blowing-snow form
    return images;
}

std::vector<SymbolFile> GenerateSymbolFiles() {
    std::vector<SymbolFile> files;
    for (const SymbolImage& symbol : RenderSymbols()) {
        files.push_back({symbol.path, EncodeImage(symbol.image, ImageFileFormat::Bmp)});
        files.push_back({symbol.vectorPath, symbol.vector});
    }
    return files;
}
