#include <gtest/gtest.h>

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QRegularExpression>
#include <QString>
#include <cmath>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "chart/chart.h"
#include "chart/chart_area.h"
#include "chart/map_projection.h"
#include "platform/canvas.h"
#include "platform/text_metrics.h"
#include "plot/chart_observation.h"

namespace {

constexpr ChartArea kCuba{-85.5, -73.5, 19, 24};

ChartObservation station(const char* id, double lat, double lon) {
    ChartObservation observation;
    observation.station = id;
    observation.latitude = lat;
    observation.longitude = lon;
    return observation;
}

// A drawn chart as a picture, with the way back from positions to its pixels.
struct Picture {
    ChartResult result;
    QImage image;

    // The pixel of the position, as the chart placed it, or nothing off the map.
    std::optional<QPointF> PixelOf(double lon, double lat) const {
        auto made = MapProjection::Create(result.projection);
        if (!std::holds_alternative<MapProjection>(made)) return std::nullopt;
        const std::optional<MapPoint> point = std::get<MapProjection>(made).Forward({lon, lat});
        if (!point) return std::nullopt;
        const PixelBox& frame = result.frame;
        return QPointF((frame.left + frame.right) / 2 + (point->x - result.centre.x) * result.pixelsPerUnit,
                       (frame.top + frame.bottom) / 2 - (point->y - result.centre.y) * result.pixelsPerUnit);
    }
    int GreyAt(QPointF pixel) const { return qGray(image.pixel(pixel.toPoint())); }
};

Picture draw(const ChartRequest& request) {
    Picture picture{RenderChart(request, ChartFormat::Png), {}};
    picture.image = QImage::fromData(QByteArray::fromStdString(picture.result.bytes), "PNG");
    return picture;
}

// In grey print land and sea still differ: central Cuba against the Gulf of Mexico.
TEST(ChartColours, LandAndSeaDifferInGrey) {
    ChartRequest request;
    request.area = kCuba;
    request.stations = {station("78310", 21.87, -84.95)};
    const Picture picture = draw(request);
    ASSERT_FALSE(picture.image.isNull());
    const std::optional<QPointF> land = picture.PixelOf(-79.3, 21.75);
    const std::optional<QPointF> sea = picture.PixelOf(-83.5, 23.3);
    ASSERT_TRUE(land && sea);
    EXPECT_GE(picture.GreyAt(*sea) - picture.GreyAt(*land), 12)
        << "sea " << picture.GreyAt(*sea) << ", land " << picture.GreyAt(*land);
}

// A viewer without Tahoma falls back to a face of like widths, and the footer, measured in the widest of
// them, is not cut at the picture's edge.
TEST(ChartSvg, FontsHaveFallbacksAndTheFooterFitsInEach) {
    ChartRequest request;
    request.area = kCuba;
    request.width = kLeastChartSide;
    request.stations = {station("78310", 21.87, -84.95)};
    request.stationsWithoutPosition = 123456;
    request.reportsOfOtherTimes = 654321;
    request.replacedVersions = 111111;
    const ChartResult result = RenderChart(request, ChartFormat::Svg);
    ASSERT_TRUE(result.errors.empty()) << result.errors.front();
    const QString svg = QString::fromStdString(result.bytes);
    const QRegularExpression family(QStringLiteral("font-family=\"([^\"]*)\""));
    int families = 0;
    for (auto it = family.globalMatch(svg); it.hasNext(); ++families) {
        EXPECT_TRUE(it.next().captured(1).endsWith(QStringLiteral(", 'DejaVu Sans', Verdana, sans-serif")));
    }
    EXPECT_GT(families, 0);

    const QRegularExpression footer(QStringLiteral(">([^<]*station model[^<]*)</text>"));
    const QRegularExpressionMatch match = footer.match(svg);
    ASSERT_TRUE(match.hasMatch());
    for (const char* face : {"Tahoma", "DejaVu Sans"}) {
        QFont font = CanvasFont();
        font.setFamily(QString::fromLatin1(face));
        const TextMetrics metrics(font);
        const int used = 6 + metrics.Advance(match.captured(1)) + 6 +
                         metrics.Advance(QStringLiteral("Map data: Natural Earth")) + 6;
        EXPECT_LE(used, kLeastChartSide) << face;
    }
}

}  // namespace
