#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/bitmap.h"
#include "platform/stamp_image.h"
#include "plot/symbol_stamps.h"
#include "plot/symbol_store.h"
#include "tools/symbols/symbol_set.h"

namespace fs = std::filesystem;

// The tests run in the project root, where the program finds res/ too.
namespace {

QByteArray readFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

const SymbolImage* findSymbol(const std::vector<SymbolImage>& symbols, TSymbolFamily family, int code) {
    for (const SymbolImage& symbol : symbols) {
        if (symbol.family == family && symbol.code == code) return &symbol;
    }
    return nullptr;
}

// Groups of ink pixels that touch by an edge or a corner: what the eye sees as separate marks at 1x.
int inkMarks(const QImage& image) {
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    const int width = pixels.width();
    const int height = pixels.height();
    const auto ink = [&](int x, int y) { return pixels.pixel(x, y) != qRgb(255, 255, 255); };
    std::vector<bool> seen(static_cast<std::size_t>(width * height), false);
    int marks = 0;
    for (int start = 0; start < width * height; ++start) {
        if (seen[static_cast<std::size_t>(start)] || !ink(start % width, start / width)) continue;
        ++marks;
        std::vector<int> pending = {start};
        seen[static_cast<std::size_t>(start)] = true;
        while (!pending.empty()) {
            const int at = pending.back();
            pending.pop_back();
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = at % width + dx;
                    const int y = at / width + dy;
                    if (x < 0 || y < 0 || x >= width || y >= height) continue;
                    const auto index = static_cast<std::size_t>(y * width + x);
                    if (seen[index] || !ink(x, y)) continue;
                    seen[index] = true;
                    pending.push_back(y * width + x);
                }
            }
        }
    }
    return marks;
}

std::set<QRgb> inks(const QImage& image) {
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    std::set<QRgb> colours;
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            if (pixels.pixel(x, y) != qRgb(255, 255, 255)) colours.insert(pixels.pixel(x, y));
        }
    }
    return colours;
}

}  // namespace

TEST(SymbolFiles, ResTreeHoldsExactlyTheGeneratorsBytes) {
    std::set<std::string> generated;
    for (const SymbolFile& file : GenerateSymbolFiles()) {
        generated.insert(file.path);
        EXPECT_TRUE(readFile(file.path) == file.bytes)
            << file.path << " is not what tools/symbols draws; regenerate with: vantrel-symbols . --sheet "
            << "docs/symbols.png";
    }
    std::set<std::string> present;
    for (const auto& entry : fs::recursive_directory_iterator("res")) {
        if (entry.is_regular_file()) present.insert(entry.path().generic_string());
    }
    EXPECT_EQ(present, generated) << "res/ holds a file the generator does not make, or lacks one";
}

TEST(SymbolFiles, EachSymbolIsInTheFileTheStampOpensForItsCode) {
    std::set<std::string> drawn;
    for (const SymbolImage& symbol : RenderSymbols()) {
        drawn.insert(symbol.path);
        const auto path = SymbolFilePath(symbol.family, symbol.code);
        EXPECT_EQ(path.value_or("no file"), symbol.path) << symbol.label;
    }
    // And every file a stamp can ask for is drawn.
    for (const SymbolFamilyFiles& family : kSymbolFamilies) {
        for (int code = -1; code <= 100; ++code) {
            const auto path = SymbolFilePath(family.family, code);
            if (path) {
                EXPECT_TRUE(drawn.contains(*path)) << family.folder << " " << code << ": " << *path;
            }
        }
    }
}

TEST(SymbolFiles, EveryFileLoadsAtItsFamilysSize) {
    for (const SymbolImage& symbol : RenderSymbols()) {
        TBitmap bitmap;
        ASSERT_NO_THROW(bitmap.LoadFromFile(symbol.path)) << symbol.path;
        const SymbolFamilyFiles& family = FilesOf(symbol.family);
        EXPECT_EQ(bitmap.Width(), family.width) << symbol.path;
        EXPECT_EQ(bitmap.Height(), family.height) << symbol.path;
        EXPECT_EQ(bitmap.Image(), symbol.image.convertToFormat(QImage::Format_RGB32)) << symbol.path;
    }
}

TEST(SymbolFiles, EverySymbolIsInkOnWhiteAndUnlikeTheOthersOfItsFamily) {
    std::map<TSymbolFamily, std::map<QByteArray, std::string>> seen;  // family -> pixels -> label
    for (const SymbolImage& symbol : RenderSymbols()) {
        const QImage pixels = symbol.image.convertToFormat(QImage::Format_RGB32);
        int white = 0;
        for (int y = 0; y < pixels.height(); ++y) {
            for (int x = 0; x < pixels.width(); ++x) white += pixels.pixel(x, y) == qRgb(255, 255, 255);
        }
        EXPECT_LT(white, pixels.width() * pixels.height()) << symbol.label << " is blank";
        const int right = pixels.width() - 1;
        const int bottom = pixels.height() - 1;
        for (const auto& [x, y] : {std::pair{0, 0}, {right, 0}, {0, bottom}, {right, bottom}}) {
            EXPECT_EQ(pixels.pixel(x, y), qRgb(255, 255, 255))
                << symbol.label << ": corner " << x << "," << y << " is not the white ground";
        }

        const QByteArray key(reinterpret_cast<const char*>(pixels.constBits()), pixels.sizeInBytes());
        const auto [previous, inserted] = seen[symbol.family].emplace(key, symbol.label);
        EXPECT_TRUE(inserted) << symbol.label << " looks exactly like " << previous->second;
    }
}

// Symbols whose marks must stay apart, or must join, to be read at 1x: drops that run into one blob or into
// the freezing curve, a hook that comes loose from its line.
TEST(SymbolFiles, SeparateMarksStayApartAndJoinedOnesJoin) {
    struct Row {
        TSymbolFamily family;
        int code;
        int marks;
        const char* why;
    };
    const Row rows[] = {
        {sfWeather, 55, 4, "four drizzle commas"},
        {sfWeather, 65, 4, "four rain dots"},
        {sfWeather, 75, 4, "four snow stars"},
        {sfWeather, 56, 2, "freezing curve and one comma"},
        {sfWeather, 57, 3, "freezing curve and two commas"},
        {sfWeather, 66, 2, "freezing curve and one dot"},
        {sfWeather, 67, 3, "freezing curve and two dots"},
        {sfWeather, 93, 5, "thunderstorm, bracket, star, slash, triangle"},
        {sfWeather, 94, 7, "thunderstorm, bracket, two stars, slash, two triangles"},
        {sfWeather, 8, 1, "one continuous coil"},
        {sfWeather, 9, 3, "two brackets and the duststorm"},
        {sfHighCloud, 4, 1, "line running into its hook"},
        {sfHighCloud, 6, 1, "line running into its hook, on its base"},
        {sfHighCloud, 9, 1, "line running into its hook, over the cups"},
        // Past weather: one sign each, where the present weather's symbols show two or three.
        {sfPastWeather, 3, 1, "the S crossed by its wind arrow"},
        {sfPastWeather, 4, 3, "three fog lines"},
        {sfPastWeather, 5, 1, "one comma"},
        {sfPastWeather, 6, 1, "one dot"},
        {sfPastWeather, 7, 1, "one star"},
        {sfPastWeather, 8, 1, "one shower triangle"},
        {sfPastWeather, 9, 1, "one thunderstorm"},
        {sfPastWeather, kBlowingSnowPastWeatherFile, 1, "the wind arrow crossed by the arrow of raised snow"},
    };
    const std::vector<SymbolImage> symbols = RenderSymbols();
    for (const Row& row : rows) {
        const SymbolImage* symbol = findSymbol(symbols, row.family, row.code);
        ASSERT_NE(symbol, nullptr) << row.why;
        EXPECT_EQ(inkMarks(symbol->image), row.marks) << symbol->label << ": " << row.why;
    }
}

// Brackets and marks take the colour of the phenomenon they belong to: a symbol drawn in one ink shares it
// with a symbol of the same phenomenon.
TEST(SymbolFiles, SymbolsOfOnePhenomenonShareItsInk) {
    struct Row {
        int code;
        int sameInkAs;
        const char* why;
    };
    const Row rows[] = {
        {4, 5, "smoke is a lithometeor like haze"},
        {9, 6, "duststorm within sight: brackets in the dust's ink"},
        {15, 60, "precipitation within sight, distant: brackets in the precipitation's ink"},
        {16, 60, "precipitation within sight, near: brackets in the precipitation's ink"},
        {40, 45, "fog at a distance: brackets in the fog's ink"},
    };
    const std::vector<SymbolImage> symbols = RenderSymbols();
    for (const Row& row : rows) {
        const SymbolImage* symbol = findSymbol(symbols, sfWeather, row.code);
        const SymbolImage* other = findSymbol(symbols, sfWeather, row.sameInkAs);
        ASSERT_TRUE(symbol && other) << row.why;
        const std::set<QRgb> colours = inks(symbol->image);
        EXPECT_EQ(colours.size(), 1u) << symbol->label << ": " << row.why;
        EXPECT_EQ(colours, inks(other->image)) << symbol->label << ": " << row.why;
    }
}

// The chart's past weather signs take the ink of the present weather of the same phenomenon.
TEST(SymbolFiles, PastWeatherSharesThePresentWeathersInks) {
    const struct Row {
        int past;
        int present;
    } rows[] = {{3, 31}, {4, 45}, {5, 51}, {6, 61},
                {7, 71}, {8, 80}, {9, 17}, {kBlowingSnowPastWeatherFile, 38}};
    const std::vector<SymbolImage> symbols = RenderSymbols();
    for (const Row& row : rows) {
        const SymbolImage* past = findSymbol(symbols, sfPastWeather, row.past);
        const SymbolImage* present = findSymbol(symbols, sfWeather, row.present);
        ASSERT_TRUE(past && present) << row.past;
        EXPECT_EQ(inks(past->image), inks(present->image)) << past->label;
    }
}

namespace {

// The vector form drawn kScale times larger on a clear picture.
constexpr int kScale = 4;

QImage renderVector(const SymbolImage& symbol) {
    QSvgRenderer renderer(symbol.vector);
    QImage image(symbol.image.width() * kScale, symbol.image.height() * kScale,
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    renderer.render(&painter, QRectF(0, 0, image.width(), image.height()));
    return image;
}

}  // namespace

TEST(SymbolFiles, EachVectorFormIsAnSvgOfItsBitmapsSizeBesideIt) {
    for (const SymbolImage& symbol : RenderSymbols()) {
        EXPECT_EQ(symbol.vectorPath, SymbolOutlinePath(symbol.path)) << symbol.label;
        TBitmap bitmap;
        bitmap.LoadFromFile(symbol.path);
        StampImage stamp(bitmap);
        stamp.SetOutlineFile(symbol.vectorPath);
        EXPECT_TRUE(stamp.HasOutline()) << symbol.vectorPath;
    }
}

// The vector form draws what the bitmap shows, in its inks, and nothing where the stamp is clear: every ink
// pixel of the bitmap has ink of its colour in the vector form within a pixel of it, and whatever the vector
// form covers lies within a pixel of what the stamp covers (its ink and the white it encloses).
TEST(SymbolFiles, EachVectorFormDrawsItsBitmapsInkAndNothingElse) {
    for (const SymbolImage& symbol : RenderSymbols()) {
        const QImage bitmap = symbol.image.convertToFormat(QImage::Format_RGB32);
        TBitmap loaded;
        loaded.LoadFromFile(symbol.path);
        const StampImage stamp(loaded);
        const QImage vector = renderVector(symbol);
        const int width = bitmap.width();
        const int height = bitmap.height();
        const auto near = [&](int x, int y, const auto& test) {
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (x + dx >= 0 && y + dy >= 0 && x + dx < width && y + dy < height &&
                        test(x + dx, y + dy))
                        return true;
                }
            }
            return false;
        };
        // Some fully covered subpixel of pixel (x, y) shows the colour.
        const auto vectorInkAt = [&](int x, int y, QRgb colour) {
            for (int sy = 0; sy < kScale; ++sy) {
                for (int sx = 0; sx < kScale; ++sx) {
                    const QRgb p = vector.pixel(x * kScale + sx, y * kScale + sy);
                    if (qAlpha(p) == 255 && (p & 0xFFFFFF) == (colour & 0xFFFFFF)) return true;
                }
            }
            return false;
        };
        int missing = 0;
        int stray = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const QRgb ink = bitmap.pixel(x, y);
                if (ink != qRgb(255, 255, 255) &&
                    !near(x, y, [&](int nx, int ny) { return vectorInkAt(nx, ny, ink); }))
                    ++missing;
            }
        }
        for (int y = 0; y < vector.height(); ++y) {
            for (int x = 0; x < vector.width(); ++x) {
                if (qAlpha(vector.pixel(x, y)) < 128) continue;
                if (!near(x / kScale, y / kScale,
                          [&](int nx, int ny) { return qAlpha(stamp.Image().pixel(nx, ny)) != 0; }))
                    ++stray;
            }
        }
        EXPECT_EQ(missing, 0) << symbol.label << ": bitmap ink the vector form lacks";
        EXPECT_EQ(stray, 0) << symbol.label << ": vector ink (subpixels) where the stamp is clear";
    }
}

// Every glyph of pixel rows has outline marks: one drawn as its squares would show them as steps when the
// chart is enlarged. The squares are one-pixel-high runs filled in the glyph's ink; only the white under the
// marks is filled in runs.
TEST(SymbolFiles, NoVectorFormDrawsAGlyphAsPixelSquares) {
    const QRegularExpression filledRuns(R"re(<path d="[^"]* v1 h-[^"]*" fill="#([0-9A-F]{6})")re");
    for (const SymbolImage& symbol : RenderSymbols()) {
        auto matches = filledRuns.globalMatch(QString::fromUtf8(symbol.vector));
        while (matches.hasNext()) {
            const QString colour = matches.next().captured(1);
            EXPECT_EQ(colour, "FFFFFF")
                << symbol.label << ": a glyph in #" << colour.toStdString() << " drawn as squares";
        }
    }
}

// A ring keeps its white inside on a map, as the stamp does; an open mark encloses nothing and stays clear.
TEST(SymbolFiles, TheVectorFormKeepsTheWhiteItEncloses) {
    const struct Row {
        TSymbolFamily family;
        int code;
        bool white;
        const char* why;
    } rows[] = {
        {sfCloudCover, 0, true, "the clear sky's circle"},
        {sfWeather, 80, true, "the shower triangle"},
        {sfLowCloud, 1, true, "the cumulus dome on its base"},
        {sfWeather, 60, false, "a rain dot"},
        {sfLowCloud, 6, false, "the stratus line"},
        {sfMiddleCloud, 3, false, "two open cups"},
    };
    const std::vector<SymbolImage> symbols = RenderSymbols();
    for (const auto& row : rows) {
        const SymbolImage* symbol = findSymbol(symbols, row.family, row.code);
        ASSERT_NE(symbol, nullptr) << row.why;
        const QImage vector = renderVector(*symbol);
        int white = 0;
        for (int y = 0; y < vector.height(); ++y) {
            for (int x = 0; x < vector.width(); ++x) white += vector.pixel(x, y) == qRgb(255, 255, 255);
        }
        EXPECT_EQ(white > 0, row.white) << symbol->label << ": " << row.why;
    }
}
