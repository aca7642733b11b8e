#include <gtest/gtest.h>

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "chart/chart.h"
#include "chart/chart_area.h"
#include "chart/chart_layout.h"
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
        auto made = MapProjection::Create(result.projection, result.continuousAround);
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

constexpr QRgb kLand = qRgb(232, 224, 200);
constexpr QRgb kSea = qRgb(232, 242, 252);
constexpr QRgb kPaper = qRgb(255, 255, 255);

struct MapCase {
    const char* name;
    const char* projection;
    ChartArea area;
    struct Spot {
        const char* where;
        double lon, lat;
        QRgb colour;
    };
    std::vector<Spot> spots;
};

// Each projection draws land as land and sea as sea: no stripe where land crosses the projection's
// antimeridian, no sea painted over land cut by a horizon.
TEST(ChartProjections, LandAndSeaWhereTheyAre) {
    const std::vector<MapCase> cases = {
        // The world fitted off Greenwich: Chukotka, across 180, once drew a band of land round the globe.
        {"Robinson of the world, centred off its central meridian",
         "+proj=robin",
         {-170, 175, -60, 80},
         {{"Norwegian Sea", -3, 68, kSea},
          {"Bering Strait's south", -172, 62, kSea},
          {"Chukotka", 176, 66.5, kLand},
          {"Siberia", 100, 62, kLand}}},
        {"Mercator (EPSG:3857) across 180",
         "EPSG:3857",
         {160, -160, 40, 70},
         {{"Kamchatka", 159, 56, kLand},
          {"Bering Sea", -178, 57, kSea},
          {"Chukotka", 176, 66.5, kLand},
          {"Alaska", -162, 66, kLand}}},
        {"orthographic view from over the Urals",
         "+proj=ortho +lon_0=60 +lat_0=50",
         {-180, 180, -90, 90},
         {{"Russia", 60, 55, kLand},
          {"Siberia", 100, 62, kLand},
          {"Eastern Siberia near the horizon", 130, 65, kLand},
          {"Arabian Sea", 64, 15, kSea},
          {"Indian Ocean", 70, -5, kSea}}},
        // The Americas leave and re-enter this view's horizon: the rim between must follow the horizon.
        {"geostationary view",
         "+proj=geos +h=35785831 +lon_0=0",
         {-180, 180, -90, 90},
         {{"Atlantic off the Carolinas", -72, 32, kSea},
          {"Atlantic off Labrador", -50, 50, kSea},
          {"Brazil", -50, -10, kLand},
          {"Sahara", 10, 22, kLand}}},
        {"south polar stereographic",
         "+proj=stere +lat_0=-90 +lat_ts=-71 +ellps=WGS84",
         {-180, 180, -90, -50},
         {{"the pole", 0, -89, kLand}, {"Weddell Sea", -40, -70, kSea}, {"Ross Sea", -175, -76, kSea}}},
    };
    for (const MapCase& c : cases) {
        ChartRequest request;
        request.area = c.area;
        request.projection = c.projection;
        const Picture picture = draw(request);
        ASSERT_FALSE(picture.image.isNull()) << c.name << ": " << picture.result.errors.front();
        for (const MapCase::Spot& spot : c.spots) {
            const std::optional<QPointF> pixel = picture.PixelOf(spot.lon, spot.lat);
            ASSERT_TRUE(pixel) << c.name << ": " << spot.where;
            ASSERT_TRUE(picture.image.rect().contains(pixel->toPoint())) << c.name << ": " << spot.where;
            EXPECT_EQ(picture.image.pixel(pixel->toPoint()) & 0xFFFFFF, spot.colour & 0xFFFFFF)
                << c.name << ": " << spot.where << " at " << pixel->x() << "," << pixel->y();
        }
    }
}

// The frame's top-left and bottom-right corners, a little inside, are paper: no sea painted there.
void expectPaperInTheCorners(const Picture& picture) {
    const PixelBox& frame = picture.result.frame;
    for (const QPoint& corner : {QPoint(int(frame.left) + 3, int(frame.top) + 3),
                                 QPoint(int(frame.right) - 3, int(frame.bottom) - 3)}) {
        EXPECT_EQ(picture.image.pixel(corner) & 0xFFFFFF, kPaper & 0xFFFFFF)
            << corner.x() << "," << corner.y();
    }
}

// A view from space shows no sea beyond the Earth's edge: the frame's corners stay paper.
TEST(ChartProjections, AGlobeViewIsPaperBeyondItsHorizon) {
    ChartRequest request;
    request.area = ChartArea{-180, 180, -90, 90};
    request.projection = "+proj=ortho +lon_0=60 +lat_0=50";
    const Picture picture = draw(request);
    ASSERT_FALSE(picture.image.isNull());
    const PixelBox& frame = picture.result.frame;
    expectPaperInTheCorners(picture);
    // The disc fills the frame's height but for the room kept for station models.
    EXPECT_LT(frame.Width(), picture.image.width() * 0.8);
}

// A world map whose frame reaches past the Earth (Robinson's corners) shows paper there, not sea, with the
// Earth's outline; and the analysis draws no isobar off the Earth, though stations stand near its edge.
TEST(ChartProjections, AWorldMapIsPaperBeyondTheEarthAndAnalysesNothingThere) {
    ChartRequest request;
    request.area = ChartArea{-180, 180, -90, 90};
    request.projection = "+proj=robin";
    const double positions[][2] = {{-170, 60}, {-165, 20}, {-160, -20}, {-150, -50}, {170, 60}, {165, 20},
                                   {160, -20}, {150, -50}, {0, 60},     {0, -40},    {-90, 40}, {90, 40},
                                   {-60, -10}, {120, -10}, {30, 10},    {-120, 0},   {60, 70},  {-30, -60}};
    for (std::size_t i = 0; i < std::size(positions); ++i) {
        ChartObservation s = station("s", positions[i][1], positions[i][0]);
        s.seaLevelPressureHpa = 990 + 3.0 * static_cast<double>(i % 9) + positions[i][1] / 10;
        request.stations.push_back(s);
    }
    const Picture picture = draw(request);
    ASSERT_FALSE(picture.image.isNull());
    const PixelBox& frame = picture.result.frame;
    expectPaperInTheCorners(picture);
    const ChartLayout layout = LayOutChart(request);
    ASSERT_TRUE(layout.limb.has_value());
    ASSERT_FALSE(layout.analysisLines.empty());
    auto made = MapProjection::Create(layout.result.projection, layout.result.continuousAround);
    ASSERT_TRUE(std::holds_alternative<MapProjection>(made));
    const MapProjection& projection = std::get<MapProjection>(made);
    const ChartResult& result = layout.result;
    int offTheEarth = 0;
    for (const ChartLine& line : layout.analysisLines) {
        for (const QPointF& pixel : line.points) {
            const MapPoint point{
                result.centre.x + (pixel.x() - (frame.left + frame.right) / 2) / result.pixelsPerUnit,
                result.centre.y - (pixel.y() - (frame.top + frame.bottom) / 2) / result.pixelsPerUnit};
            // A grid step's slack: lines end between the last node on the Earth and the first off it.
            bool near = false;
            for (const double dx : {-8.0, 0.0, 8.0}) {
                for (const double dy : {-8.0, 0.0, 8.0}) {
                    near = near || projection
                                       .Inverse({point.x + dx / result.pixelsPerUnit,
                                                 point.y + dy / result.pixelsPerUnit})
                                       .has_value();
                }
            }
            if (!near) ++offTheEarth;
        }
    }
    EXPECT_EQ(offTheEarth, 0);
}

// Over 180 degrees of longitude, Mercator across its antimeridian is one piece, east to the right.
TEST(ChartProjections, AnAreaAcrossTheProjectionsAntimeridianIsOnePiece) {
    ChartRequest request;
    request.area = ChartArea{160, -160, 40, 70};
    request.projection = "EPSG:3857";
    request.stations = {station("west", 55, 165), station("east", 55, -165)};
    const Picture picture = draw(request);
    ASSERT_FALSE(picture.image.isNull());
    EXPECT_EQ(picture.result.drawn, 2);
    const PixelBox& frame = picture.result.frame;
    const int west = picture.result.placements[0].x;
    const int east = picture.result.placements[1].x;
    EXPECT_LT(west, east);
    // 30 degrees of the 40 across the map: not a whole world's width apart.
    EXPECT_LT(east - west, frame.Width() * 0.9);
}

struct GraticuleLabel {
    QString text;
    PixelBox box;
};

// The graticule's labels of a chart's SVG: texts of a number of degrees.
std::vector<GraticuleLabel> graticuleLabels(const std::string& svg) {
    const TextMetrics metrics(CanvasFont());
    std::vector<GraticuleLabel> labels;
    const QRegularExpression text(
        QStringLiteral("<text[^>]*\\sx=\"([-0-9.]+)\" y=\"([-0-9.]+)\"[^>]*>([-0-9.]+\u00B0[NSEW]?)</text>"));
    for (auto it = text.globalMatch(QString::fromStdString(svg)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const double left = m.captured(1).toDouble();
        const double top = m.captured(2).toDouble() - metrics.Ascent();
        labels.push_back(
            {m.captured(3), {left, top, left + metrics.Advance(m.captured(3)), top + metrics.Height()}});
    }
    return labels;
}

// Labels never run together; longitudes stand above or below the frame and latitudes beside it, and a
// parallel that meets no edge (round a pole) is labelled all the same.
TEST(ChartGraticule, LabelsKeepApartEachKindToItsEdges) {
    struct Case {
        const char* name;
        const char* projection;
        ChartArea area;
        bool besideTheFrame;         // else some may stand inside it, where their line ends
        const char* parallelInside;  // a parallel that meets no edge, labelled all the same; or none
    };
    const std::vector<Case> cases = {
        {"Lambert azimuthal equal-area of Europe", "EPSG:3035", {-10, 40, 35, 70}, true, nullptr},
        {"Lambert conformal conic by default", nullptr, {-10, 40, 35, 70}, true, nullptr},
        {"south polar stereographic",
         "+proj=stere +lat_0=-90 +lat_ts=-71",
         {-180, 180, -90, -50},
         false,
         "60\u00B0S"},
        {"north polar stereographic",
         "+proj=stere +lat_0=90 +lat_ts=60",
         {-180, 180, 50, 90},
         false,
         "60\u00B0N"},
        {"Robinson of the world, smaller than its frame",
         "+proj=robin",
         {-180, 180, -90, 90},
         false,
         "45\u00B0S"},
    };
    for (const Case& c : cases) {
        ChartRequest request;
        request.area = c.area;
        if (c.projection != nullptr) request.projection = c.projection;
        const ChartResult result = RenderChart(request, ChartFormat::Svg);
        ASSERT_FALSE(result.bytes.empty()) << c.name;
        const std::vector<GraticuleLabel> labels = graticuleLabels(result.bytes);
        const PixelBox& frame = result.frame;
        int latitudes = 0;
        int longitudes = 0;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const GraticuleLabel& label = labels[i];
            const std::string text = label.text.toStdString();
            for (std::size_t j = i + 1; j < labels.size(); ++j) {
                EXPECT_FALSE(label.box.Grown(2).Overlaps(labels[j].box))
                    << c.name << ": " << text << " and " << labels[j].text.toStdString();
            }
            const QChar hemisphere = label.text.back();
            if (hemisphere == QLatin1Char('N') || hemisphere == QLatin1Char('S')) {
                ++latitudes;
                if (c.besideTheFrame) {
                    EXPECT_TRUE(label.box.right <= frame.left || label.box.left >= frame.right)
                        << c.name << ": " << text;
                }
            } else if (hemisphere == QLatin1Char('E') || hemisphere == QLatin1Char('W')) {
                ++longitudes;
                if (c.besideTheFrame) {
                    EXPECT_TRUE(label.box.bottom <= frame.top + 1 || label.box.top >= frame.bottom - 1)
                        << c.name << ": " << text;
                }
            }
        }
        EXPECT_GE(latitudes, 1) << c.name;
        if (c.parallelInside != nullptr) {
            EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&c](const GraticuleLabel& label) {
                return label.text == QString::fromUtf8(c.parallelInside);
            })) << c.name;
        }
        EXPECT_GE(longitudes, 2) << c.name;
    }
}

// A station inside the area is never left out for the frame's edge, even in its corner.
TEST(ChartArea, StationsInItsCornersAreDrawn) {
    ChartRequest request;
    request.area = kCuba;
    request.stations = {station("sw", kCuba.south, kCuba.west), station("ne", kCuba.north, kCuba.east),
                        station("nw", kCuba.north, kCuba.west), station("se", kCuba.south, kCuba.east)};
    for (ChartObservation& s : request.stations) {
        s.airTemperatureC = -12.5;
        s.dewPointC = -20.1;
        s.seaLevelPressureHpa = 1012.3;
        s.windDirectionDegrees = 225;
        s.windSpeedKnots = 35;
        s.totalCloudOktas = 8;
    }
    for (const auto& size : {std::pair{1200, 900}, std::pair{400, 900}, std::pair{1600, 400}}) {
        request.width = size.first;
        request.height = size.second;
        const ChartResult result = RenderChart(request, ChartFormat::Png);
        EXPECT_EQ(result.drawn, 4) << size.first << "x" << size.second;
    }
}

}  // namespace
