/*
 * Tests drawing output. A StampImage is made from a bitmap, with the white around the symbol made
 * transparent, and can take an SVG form of the same size. EncodeFastPng must give the same pixels
 * as Qt's encoder. PaintSurface draws into PNG, SVG or PDF bytes, or onto a caller's painter; its
 * groups carry attributes and a translation, SetScale enlarges everything, and Finish may be
 * called only once. Each surface test draws, calls Finish, and inspects the decoded pixels or the
 * document text.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <optional>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/image_file.h"
#include "platform/paint_surface.h"
#include "platform/png_file.h"
#include "platform/stamp_image.h"
#include "tests/comma_locale.h"

namespace {

// Opaque white and black as QRgb, which is what QImage::pixel returns.
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

// A bitmap from rows of characters: '#' black, '.' white.
TBitmap bitmapOf(const std::vector<std::string>& rows) {
    // The width comes from the first row, so every row must be as long as the first.
    QImage pixels(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x) {
            pixels.setPixel(
                x, y,
                rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#' ? kBlack : kWhite);
        }
    }
    // A folder of its own: tests may run in parallel, and a file name in a shared folder would be raced for.
    const QTemporaryDir dir;
    // The pixels go through a BMP file because the TBitmap here is filled by LoadFromFile.
    const std::string path = dir.filePath("stamp.bmp").toStdString();
    const std::optional<std::string> failure = WriteImageFile(path, pixels, ImageFileFormat::Bmp);
    // EXPECT rather than ASSERT, because this function returns a value.
    EXPECT_EQ(failure, std::nullopt) << path;
    TBitmap bitmap;
    bitmap.LoadFromFile(path);
    // The bitmap is loaded before dir goes out of scope and removes its folder.
    return bitmap;
}

TEST(StampImage, WhiteAroundTheSymbolBecomesClearWhiteInsideStays) {
    // A 6 × 5 ring of ink that encloses two white pixels.
    const StampImage stamp(bitmapOf({
        "......",
        ".####.",
        ".#..#.",
        ".####.",
        "......",
    }));
    ASSERT_FALSE(stamp.Empty());
    const auto alphaAt = [&stamp](int x, int y) { return qAlpha(stamp.Image().pixel(x, y)); };
    // White joined to the border gets alpha 0; the right edge is column 5.
    EXPECT_EQ(alphaAt(0, 0), 0) << "corner";
    EXPECT_EQ(alphaAt(5, 2), 0) << "right edge";
    EXPECT_EQ(stamp.Image().pixel(1, 1), kBlack) << "the symbol's ink";
    // White enclosed by the ring stays opaque white, not transparent.
    EXPECT_EQ(stamp.Image().pixel(2, 2), kWhite) << "white the ring encloses";
    EXPECT_EQ(stamp.Image().pixel(3, 2), kWhite) << "white the ring encloses";
}

TEST(StampImage, AnEmptyBitmapGivesAnEmptyStamp) { EXPECT_TRUE(StampImage(TBitmap()).Empty()); }

// libpng's file and Qt's decode to the same pixels as the picture, whatever its format, size or colours:
// the chart's PNG is written by libpng, and a viewer must see what was drawn.
TEST(EncodeFastPng, GivesAValidPngOfTheSamePixelsAsQtsEncoder) {
    // 333 pixels of 3 bytes each make rows of 999 bytes.
    QImage chartLike(333, 77,
                     QImage::Format_RGB32);  // an odd width: rows are not a multiple of 4 bytes in RGB
    for (int y = 0; y < chartLike.height(); ++y) {
        for (int x = 0; x < chartLike.width(); ++x) {
            // The first 100 columns are one flat colour; the rest vary with x and y, giving many
            // colours.
            chartLike.setPixel(
                x, y, x < 100 ? qRgb(230, 220, 180) : qRgb((x * 7) % 256, (y * 13) % 256, (x ^ y) % 256));
        }
    }
    QImage withAlpha(5, 3, QImage::Format_ARGB32);
    withAlpha.fill(qRgba(10, 20, 30, 255));
    // Converting to 8-bit indexed makes the encoder handle a palette.
    QImage indexed = chartLike.convertToFormat(QImage::Format_Indexed8);
    QImage onePixel(1, 1, QImage::Format_RGB32);
    onePixel.fill(qRgb(1, 2, 3));
    const struct Row {
        const char* name;
        QImage image;
    } rows[] = {
        {"an RGB32 picture of many colours", chartLike},
        {"an opaque ARGB32 picture", withAlpha},
        {"an indexed picture", indexed},
        {"one pixel", onePixel},
    };
    for (const Row& row : rows) {
        std::string png;
        // Every format must give no error, the PNG signature, and pixels that decode equal to the
        // source converted to RGB32 and equal to Qt's own encoding. The horizontal resolution must
        // also come through.
        ASSERT_EQ(EncodeFastPng(row.image, png), std::nullopt) << row.name;
        EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8)) << row.name;
        const QImage decoded = QImage::fromData(QByteArray::fromStdString(png), "PNG");
        ASSERT_FALSE(decoded.isNull()) << row.name;
        const QImage expected = row.image.convertToFormat(QImage::Format_RGB32);
        const QImage byQt = QImage::fromData(EncodeImage(row.image, ImageFileFormat::PngTrueColour), "PNG");
        EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB32), expected) << row.name;
        EXPECT_EQ(decoded.dotsPerMeterX(), row.image.dotsPerMeterX()) << row.name << ": the resolution";
        EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB32), byQt.convertToFormat(QImage::Format_RGB32))
            << row.name;
    }
    // Pre-filled so the test can show that a failed encoding clears the output and returns its
    // error text.
    std::string png = "left over";
    EXPECT_EQ(EncodeFastPng(QImage(), png), std::string("the picture is empty"));
    EXPECT_TRUE(png.empty());
}

// A 6 x 5 symbol: a ring of ink, as bitmap and as vector form.
const std::vector<std::string> kRingRows = {
    "......", ".####.", ".#..#.", ".####.", "......",
};
// The stroke of width 1 runs at half-pixel coordinates from 1.5 to 4.5 and from 1.5 to 3.5, so it
// covers pixel columns 1 to 4 of rows 1 to 3: the same ring as kRingRows.
constexpr char kRingSvg[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"6\" height=\"5\" viewBox=\"0 0 6 5\">"
    "<path d=\"M1.5 1.5 H4.5 V3.5 H1.5 Z\" fill=\"none\" stroke=\"#000000\" stroke-width=\"1\"/></svg>";

std::string writeTemporary(const QTemporaryDir& dir, const char* name, const std::string& bytes) {
    // The file is closed when it goes out of scope at return, so its bytes are complete when the
    // path is used.
    const std::string path = dir.filePath(QString::fromLatin1(name)).toStdString();
    QFile file(QString::fromStdString(path));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path;
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return path;
}

std::string stamped(SurfaceFormat format, const StampImage& stamp) {
    // A group at (10, 10) with the stamp at (-3, -2) puts the stamp at (7, 8); the ring's corner
    // ink at (1, 1) then lands at (8, 9).
    PaintSurface surface(format, 40, 30, QStringLiteral("t"));
    surface.BeginGroup(QPointF(10, 10), {{"data-station", "1"}});
    surface.Stamp(QPointF(-3, -2), stamp);
    surface.EndGroup();
    const EncodedFile file = surface.Finish();
    EXPECT_TRUE(file.error.empty()) << file.error;
    return file.bytes;
}

// A vector picture draws a stamp's vector form and embeds no picture of it; the raster keeps the bitmap's
// exact pixels; and a stamp whose vector form is missing or unfit is drawn from its bitmap everywhere.
TEST(StampImage, VectorPicturesDrawTheVectorFormTheRasterTheBitmap) {
    const QTemporaryDir dir;
    const std::string good = writeTemporary(dir, "ring.svg", kRingSvg);
    std::string wrongSize = kRingSvg;
    // The lengths 7 and 10 are those of "0 0 6 5" and height="5", which become a 6 × 6 picture
    // that no longer matches the 6 × 5 bitmap.
    wrongSize.replace(wrongSize.find("0 0 6 5"), 7, "0 0 6 6");
    wrongSize.replace(wrongSize.find("height=\"5\""), 10, "height=\"6\"");
    const struct Row {
        const char* name;
        std::string path;
        // vector is true only for the row whose SVG is expected to be taken as the stamp's
        // outline.
        bool vector;
    } rows[] = {
        {"an SVG of the stamp's size", good, true},
        {"no such file", dir.filePath("none.svg").toStdString(), false},
        {"an SVG of another size", writeTemporary(dir, "tall.svg", wrongSize), false},
        {"not an SVG", writeTemporary(dir, "junk.svg", "BM not a picture"), false},
    };
    const TBitmap bitmap = bitmapOf(kRingRows);
    // The reference PNG drawn from a stamp without an outline, which every row must reproduce.
    const std::string bitmapPng = stamped(SurfaceFormat::Png, StampImage(bitmap));
    for (const Row& row : rows) {
        StampImage stamp(bitmap);
        stamp.SetOutlineFile(row.path);
        EXPECT_EQ(stamp.HasOutline(), row.vector) << row.name;

        const std::string svg = stamped(SurfaceFormat::Svg, stamp);
        // With a usable outline, the SVG holds the path and a <use> that places the symbol, and no
        // <image>. Without one, the bitmap is embedded.
        EXPECT_EQ(svg.find("<image") == std::string::npos, row.vector) << row.name;
        EXPECT_EQ(svg.find("d=\"M1.5,1.5") != std::string::npos, row.vector) << row.name << "\n" << svg;
        EXPECT_EQ(svg.find("<use xlink:href=\"#vantrel-symbol-1\" x=\"-3\" y=\"-2\"/>") != std::string::npos,
                  row.vector)
            << row.name << ": placed in its group's coordinates";
        const std::string pdf = stamped(SurfaceFormat::Pdf, stamp);
        // In the PDF likewise, an image object appears only when the bitmap is drawn.
        EXPECT_EQ(pdf.find("/Subtype /Image") == std::string::npos, row.vector) << row.name;

        // At scale 1 the raster ignores the outline, so every row matches the bitmap-only PNG.
        const QImage png = QImage::fromData(QByteArray::fromStdString(stamped(SurfaceFormat::Png, stamp)));
        EXPECT_EQ(png, QImage::fromData(QByteArray::fromStdString(bitmapPng))) << row.name;
        EXPECT_EQ(png.pixel(8, 9), kBlack) << row.name << ": the ring's corner pixel, from the bitmap";
    }
    // Even a valid SVG is refused for an empty stamp.
    StampImage empty{TBitmap()};
    empty.SetOutlineFile(good);
    EXPECT_FALSE(empty.HasOutline()) << "an empty stamp takes no vector form";
}

// A surface enlarged by SetScale draws everything that much larger, and a raster then draws the stamps that
// have a vector form from it (smoothed edges where the enlarged outline falls between pixels), the others
// from their bitmaps (no grey pixel: nearest pixels, no smoothing).
TEST(PaintSurface, AnEnlargedRasterDrawsLargerAndStampsFromTheVectorForm) {
    const QTemporaryDir dir;
    const TBitmap bitmap = bitmapOf(kRingRows);
    StampImage vector(bitmap);
    vector.SetOutlineFile(writeTemporary(dir, "ring.svg", kRingSvg));
    const struct Row {
        const char* name;
        StampImage stamp;
        bool grey;
    } rows[] = {{"with its vector form", vector, true}, {"bitmap only", StampImage(bitmap), false}};
    for (const Row& row : rows) {
        PaintSurface surface(SurfaceFormat::Png, 40, 40, QStringLiteral("t"));
        // At 2.5 the 2 × 2 rectangle at (2, 2) covers pixels 5 to 9, and the stamp at (6, 6)
        // starts at (15, 15) and is 15 × 12.5 pixels in size.
        surface.SetScale(2.5);
        surface.FillRect(QRectF(2, 2, 2, 2), clBlack);
        surface.Stamp(QPointF(6, 6), row.stamp);
        const EncodedFile file = surface.Finish();
        const QImage png =
            QImage::fromData(QByteArray::fromStdString(file.bytes)).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(png.size(), QSize(40, 40)) << row.name;
        EXPECT_EQ(png.pixel(5, 5), kBlack) << row.name << ": the rectangle's first pixel, 2 x 2.5";
        EXPECT_EQ(png.pixel(9, 9), kBlack) << row.name << ": its last";
        EXPECT_EQ(png.pixel(10, 10), kWhite) << row.name << ": past it";
        EXPECT_EQ(png.pixel(4, 4), kWhite) << row.name << ": before it";
        bool grey = false;
        bool ink = false;
        // The region 15 to 29 covers the enlarged ring.
        for (int y = 15; y < 30; ++y) {
            for (int x = 15; x < 30; ++x) {
                const QRgb pixel = png.pixel(x, y);
                ink = ink || pixel == kBlack;
                grey = grey || (pixel != kBlack && pixel != kWhite);
            }
        }
        EXPECT_TRUE(ink) << row.name << ": the ring, at 2.5 times its size from (15, 15)";
        // Grey pixels appear only when the smoothed vector outline is drawn; the enlarged bitmap
        // has none.
        EXPECT_EQ(grey, row.grey) << row.name;
    }
    PaintSurface svg(SurfaceFormat::Svg, 40, 40, QStringLiteral("t"));
    svg.SetScale(2);
    // In SVG the scale becomes a scale() group around the drawing, while the declared width and
    // height stay 40.
    svg.Line(QPointF(1, 1), QPointF(5, 5), LinePen{});
    const std::string bytes = svg.Finish().bytes;
    EXPECT_NE(bytes.find("<g transform=\"scale(2)\">"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("width=\"40\" height=\"40\""), std::string::npos) << "the picture keeps its size";
}

// Hard-edged figures and lines are exact at their own size; enlarged they would show their steps, so a
// raster drawn larger smooths them, and one drawn at its size keeps them hard.
TEST(PaintSurface, AnEnlargedRasterSmoothsFiguresAndLines) {
    // The drawing is the same at both scales; only the scale changes whether grey, smoothed pixels
    // may appear.
    for (const double scale : {1.0, 2.5}) {
        PaintSurface surface(SurfaceFormat::Png, 100, 60, QStringLiteral("t"));
        surface.SetScale(scale);
        // The figures sit near the top and the line from y 20 to 23, both below 15 × scale and
        // above it respectively.
        surface.Text(QPointF(1, 1), QStringLiteral("27"), CanvasFont(), clBlack);
        surface.Line(QPointF(1, 20), QPointF(30, 23), LinePen{clBlack, 1, false, false});
        const QImage png = QImage::fromData(QByteArray::fromStdString(surface.Finish().bytes))
                               .convertToFormat(QImage::Format_RGB32);
        const auto greyIn = [&png](int top, int bottom) {
            for (int y = top; y < bottom; ++y) {
                for (int x = 0; x < png.width(); ++x) {
                    if (png.pixel(x, y) != kBlack && png.pixel(x, y) != kWhite) return true;
                }
            }
            return false;
        };
        // At scale 2.5 the split is row 37; the figures lie above it and the line below.
        const int split = static_cast<int>(15 * scale);
        // At scale 1 neither the figures nor the line may have a single grey pixel.
        EXPECT_EQ(greyIn(0, split), scale != 1) << "the figures at " << scale;
        EXPECT_EQ(greyIn(split, png.height()), scale != 1) << "the line at " << scale;
    }
}

// The document's elements as "name attribute=value ..." for the attributes asked for, in document order.
std::vector<std::string> elements(const std::string& svg, const std::vector<QString>& attributes,
                                  QString* error) {
    // Every start element is listed, with only those of the given attributes it carries, as the
    // reader unescapes them.
    std::vector<std::string> found;
    QXmlStreamReader reader(QByteArray::fromStdString(svg));
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement) continue;
        std::string line = reader.name().toString().toStdString();
        for (const QString& name : attributes) {
            if (reader.attributes().hasAttribute(name)) {
                line +=
                    ' ' + name.toStdString() + '=' + reader.attributes().value(name).toString().toStdString();
            }
        }
        found.push_back(line);
    }
    // error is written only when parsing fails, so callers pass an empty QString and must not pass
    // null.
    if (reader.hasError()) *error = reader.errorString();
    return found;
}

TEST(PaintSurface, SvgGroupsCarryTheirAttributesEscapedAndTheirTranslation) {
    PaintSurface surface(SurfaceFormat::Svg, 400, 300, QStringLiteral("a <title> & more"));
    surface.Line(QPointF(1, 1), QPointF(50, 50), LinePen{});
    surface.BeginGroup(QPointF(120, 80),
                       {{"data-station", "A&B \"<1>\""}, {"data-lat", "21.5"}, {"bad name", "x"}});
    surface.Text(QPointF(0, 0), QStringLiteral("12"), CanvasFont(), clBlack);
    surface.EndGroup();
    surface.BeginGroup(QPointF(200.5, 10), {{"data-station", "78310"}});
    surface.Disc(QPointF(0.5, 0.5), 2, clBlack);
    surface.EndGroup();
    const EncodedFile file = surface.Finish();
    ASSERT_TRUE(file.error.empty()) << file.error;

    QString error;
    std::vector<std::string> groups;
    for (const std::string& element :
         elements(file.bytes, {"data-station", "data-lat", "transform"}, &error)) {
        // Only the groups, which carry data-station, are compared.
        if (element.find("data-station") != std::string::npos) groups.push_back(element);
    }
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    const std::vector<std::string> expected = {
        "g data-station=A&B \"<1>\" data-lat=21.5 transform=translate(120,80)",
        "g data-station=78310 transform=translate(200.5,10)",
    };
    EXPECT_EQ(groups, expected);
    EXPECT_EQ(file.bytes.find("bad name"), std::string::npos);
}

TEST(PaintSurface, ControlCharactersInTextCannotBreakTheSvg) {
    // Most control characters below 0x20 are not allowed in XML 1.0, so they must not reach the
    // document in a form the reader refuses.
    PaintSurface surface(SurfaceFormat::Svg, 100, 100, QString::fromUtf8("title\x01"));
    surface.Text(QPointF(5, 5), QString::fromUtf8("a\x02<b>\x1F"), CanvasFont(), clBlack);
    const EncodedFile file = surface.Finish();
    QString error;
    elements(file.bytes, {}, &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}

// The tool's application object takes the user's locale; a decimal comma there must not reach the SVG.
TEST(PaintSurface, SvgNumbersKeepTheirPointUnderADecimalCommaLocale) {
    std::string svg;
    {
        // The braces limit the comma locale to the drawing, and the search for text happens after
        // it.
        const CommaDecimalLocale comma;
        // Skipped, not failed, where the system has no such locale.
        if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma can be had";
        PaintSurface surface(SurfaceFormat::Svg, 100, 100, QStringLiteral("t"));
        surface.BeginGroup(QPointF(20.5, 0.25), {});
        surface.Disc(QPointF(1, 1), 2, clBlack);
        surface.EndGroup();
        svg = surface.Finish().bytes;
    }
    EXPECT_NE(svg.find("transform=\"translate(20.5,0.25)\""), std::string::npos) << svg;
}

TEST(PaintSurface, EachFormatEncodesTheWholePicture) {
    struct Case {
        SurfaceFormat format;
        const char* name;
        std::string magic;
    };
    const Case rows[] = {
        {SurfaceFormat::Png, "png", "\x89PNG\r\n\x1A\n"},
        {SurfaceFormat::Svg, "svg", "<?xml"},
        {SurfaceFormat::Pdf, "pdf", "%PDF-"},
    };
    for (const Case& row : rows) {
        PaintSurface surface(row.format, 320, 240, QStringLiteral("t"));
        // 0x0000FF decodes as qRgb(255, 0, 0), so this colour value keeps red in its lowest byte.
        surface.FillRect(QRectF(10, 10, 100, 50), 0x0000FF);
        surface.BeginGroup(QPointF(5, 5), {{"data-station", "1"}});
        surface.Line(QPointF(0, 0), QPointF(20, 0), LinePen{clBlack, 1, false, false});
        surface.EndGroup();
        const EncodedFile file = surface.Finish();
        EXPECT_TRUE(file.error.empty()) << row.name;
        EXPECT_EQ(file.bytes.substr(0, row.magic.size()), row.magic) << row.name;
        if (row.format == SurfaceFormat::Png) {
            const QImage image = QImage::fromData(QByteArray::fromStdString(file.bytes), "PNG");
            ASSERT_EQ(image.size(), QSize(320, 240));
            EXPECT_EQ(image.pixel(50, 30), qRgb(255, 0, 0)) << "the filled rectangle";
            // A line of width 1 drawn from its group's origin (5, 5) colours that exact pixel.
            EXPECT_EQ(image.pixel(5, 5), kBlack) << "a crisp line starts on its group's origin pixel";
            EXPECT_EQ(image.pixel(300, 200), kWhite) << "the background";
        }
        // A surface finishes once; a second Finish gives an error.
        EXPECT_FALSE(surface.Finish().error.empty()) << row.name << ": a second finish";
    }
}

// A surface on a caller's painter draws what the PNG's raster shows, in the painter's coordinates (a group's
// origin added to them), and leaves the encoding to the caller.
TEST(PaintSurface, OnAPainterItDrawsAsThePngAndEncodesNothing) {
    // The same drawing for both surfaces, including groups, an outlined circle and text, so the
    // pixels can be compared.
    const auto draw = [](PaintSurface& surface) {
        surface.FillRect(QRectF(10, 10, 100, 50), 0x0000FF);
        surface.BeginGroup(QPointF(5, 5), {{"data-station", "1"}});
        surface.Line(QPointF(0, 0), QPointF(20, 0), LinePen{clBlack, 1, false, false});
        surface.Circle(QPointF(40, 40), 6, LinePen{0x00FF00, 1, false, true});
        surface.EndGroup();
        surface.Text(QPointF(150, 100), QStringLiteral("1012"), CanvasFont(), 0x404040);
    };
    PaintSurface png(SurfaceFormat::Png, 320, 240, QStringLiteral("t"));
    draw(png);
    const EncodedFile file = png.Finish();
    const QImage expected =
        QImage::fromData(QByteArray::fromStdString(file.bytes), "PNG").convertToFormat(QImage::Format_RGB32);

    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    // Where the caller moved its painter, everything moves with it; the group's translation is undone.
    painter.translate(7, 3);
    PaintSurface surface(painter, 320, 240);
    draw(surface);
    // After the groups the painter's transform is back to the caller's translation.
    EXPECT_EQ(painter.transform(), QTransform::fromTranslate(7, 3));
    EXPECT_EQ(surface.Finish().bytes, "");
    painter.end();
    // Shifted by (7, 3), only 320 − 7 by 240 − 3 pixels can be compared, and they must equal the
    // PNG's top-left region.
    EXPECT_TRUE(picture.copy(7, 3, 313, 237) == expected.copy(0, 0, 313, 237));
}

}  // namespace
