#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "platform/bitmap.h"
#include "plot/symbol_stamps.h"
#include "tools/symbols/symbol_set.h"

namespace fs = std::filesystem;

// The tests run in the project root, where the program finds res/ too.
namespace {

QByteArray readFile(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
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
