#include "chart/chart.h"

#include <QFont>
#include <QString>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>
#include <variant>

#include "chart/analysis_layer.h"
#include "chart/declutter.h"
#include "chart/geo_clip.h"
#include "chart/globe_cap.h"
#include "chart/graticule.h"
#include "chart/map_layers.h"
#include "chart/map_view.h"
#include "platform/canvas.h"
#include "platform/paint_surface.h"
#include "platform/stamp_image.h"
#include "platform/text_metrics.h"
#include "plot/chart_station_model.h"
#include "plot/symbol_store.h"

namespace {

// The picture around the frame, pixels: a title band, a band for the graticule labels on every side, and a
// footer band.
constexpr double kTitleBand = 24;
constexpr double kLabelBand = 16;
constexpr double kSideLabelBand = 46;
constexpr double kFooterBand = 18;
constexpr double kTextInset = 6;
constexpr double kLabelGap = 3;
// Meridians end 2 degrees short of the poles; an end beyond this latitude is one of those.
constexpr double kPoleLabelLatitude = 87;
// Station models keep this far apart, so figures of neighbours never touch; and their stations at least
// this far, about half a model's width, so that the models drawn spread over the map.
constexpr double kModelGap = 1;
constexpr double kStationSpacing = 30;

// Map colours, 0x00BBGGRR: pale sea and land, so the station models stay the strongest ink. Land is a
// beige some 16 grey levels darker than the blue sea, so the two still differ printed in grey.
constexpr TColor kSeaColor = 0xFCF2E8;
constexpr TColor kLandColor = 0xC8E0E8;
constexpr TColor kCoastColor = 0x8C8278;
constexpr TColor kBorderColor = 0x8C8C9B;
constexpr TColor kGraticuleColor = 0xD4C8BE;
constexpr TColor kFrameColor = 0x000000;
constexpr TColor kLabelColor = 0x404040;
constexpr TColor kTitleColor = 0x000000;
constexpr TColor kFooterColor = 0x303030;

constexpr double kTitlePixels = 15;
constexpr char kMapCredit[] = "Map data: Natural Earth";

QFont titleFont() {
    QFont font = CanvasFont();
    font.setPixelSize(static_cast<int>(kTitlePixels));
    font.setBold(true);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// The metrics of the font or of its SVG fallback, whichever sets the sample wider.
TextMetrics widestMetrics(const QFont& font, const TextMetrics& metrics, const QString& sample) {
    QFont wide = font;
    wide.setFamily(QStringLiteral("DejaVu Sans"));
    const TextMetrics fallback(wide);
    return fallback.Advance(sample) > metrics.Advance(sample) ? fallback : metrics;
}

// The shortest text that reads back as the same double.
std::string shortest(double v) {
    char text[32];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, v);
    return std::string(text, written.ptr);
}

QRectF rectOf(const PixelBox& box) { return QRectF(box.left, box.top, box.Width(), box.Height()); }

ClipRect clipOf(const PixelBox& box) { return {box.left, box.top, box.right, box.bottom}; }

MapScale scaleFor(CoastlineDetail detail, const MapView& view, const ChartArea& area) {
    if (detail == CoastlineDetail::Medium) return MapScale::Medium50m;
    if (detail == CoastlineDetail::Coarse) return MapScale::Coarse110m;
    // The scale along a meridian at the area's middle decides: it is what the coast's detail is seen at.
    const double lon = CentralLongitude(area);
    const double middle = (area.south + area.north) / 2;
    const std::optional<QPointF> a = view.PixelOf(GeoPoint{lon, std::max(-90.0, middle - 0.5)});
    const std::optional<QPointF> b = view.PixelOf(GeoPoint{lon, std::min(90.0, middle + 0.5)});
    if (!a || !b) return MapScale::Coarse110m;
    const double pixelsPerDegree = std::hypot(a->x() - b->x(), a->y() - b->y());
    return pixelsPerDegree >= kFineCoastPixelsPerDegree ? MapScale::Medium50m : MapScale::Coarse110m;
}

// Where the map would tear inside the area, the longitude to take the area's longitudes on from; nothing
// where it does not, or for a globe view, or an area of more than a half turn.
std::optional<double> continuityFor(const MapProjection& projection, const ChartArea& area) {
    constexpr double kMostContinuousSpan = 180;
    const double span = LongitudeSpan(area);
    if (projection.Horizon() || span > kMostContinuousSpan) return std::nullopt;
    const double tear = std::remainder(projection.CentralMeridian() + 180 - area.west, 360.0);
    const double east = tear < 0 ? tear + 360 : tear;
    if (east <= 0 || east >= span) return std::nullopt;
    return CentralLongitude(area);
}

// How far a station model reaches from its station pixel, the most of any side and any station: the map
// keeps that much room inside its frame round the area, so no station in the area is left out for the
// frame's edge.
double modelReach(const std::vector<ChartObservation>& stations, const TextMetrics& metrics,
                  SymbolStore& symbols, bool stationIds) {
    double reach = 0;
    for (const ChartObservation& station : stations) {
        const PixelBox box = LayOutChartStationModel(station, metrics, -90, &symbols, stationIds).box;
        reach = std::max({reach, -box.left, box.right, -box.top, box.bottom});
    }
    return std::ceil(reach) + 1;
}

// The horizon of a globe view in pixels, cut a pixel outside the frame.
QPolygonF limbOf(const MapView& view, const GlobeCap& cap) {
    return ClipRing(view.RingToPixels(CapOutline(cap)), clipOf(view.Frame().Grown(1)));
}

void drawMap(PaintSurface& surface, const MapView& view, const MapLayers& layers) {
    // The fill is cut a pixel outside the frame, so its edge never shows; lines are cut at the frame.
    const ClipRect fillClip = clipOf(view.Frame().Grown(1));
    const ClipRect lineClip = clipOf(view.Frame());
    std::vector<QPolygonF> land;
    land.reserve(layers.landRings.size());
    for (const QPolygonF& ring : layers.landRings) {
        QPolygonF pixels = ClipRing(view.RingToPixels(ring), fillClip);
        if (!pixels.isEmpty()) land.push_back(std::move(pixels));
    }
    surface.FillRings(land, kLandColor);

    const auto strokeAll = [&](const std::vector<QPolygonF>& lines, const LinePen& pen) {
        for (const QPolygonF& line : lines) {
            for (const QPolygonF& part : view.LineToPixels(line)) {
                for (const QPolygonF& shown : ClipPolyline(part, lineClip)) surface.Polyline(shown, pen);
            }
        }
    };
    strokeAll(layers.borders, LinePen{kBorderColor, 0.8, true, true});
    strokeAll(layers.coastlines, LinePen{kCoastColor, 0.8, false, true});
}

enum class Edge { Bottom, Top, Left, Right };

struct EdgeCrossing {
    Edge edge;
    double at;  // x on the top or bottom edge, y on a side
};

// A line that ends on an edge (a parallel across the whole globe, cut at the far meridian) counts as
// crossing it there.
constexpr double kOnEdgePixels = 0.5;

// Where a pixel line crosses the frame's edges.
std::vector<EdgeCrossing> crossings(const QPolygonF& line, const PixelBox& frame) {
    std::vector<EdgeCrossing> found;
    if (line.size() < 2) return found;
    for (const QPointF end : {line.front(), line.back()}) {
        const bool acrossX = end.x() >= frame.left && end.x() <= frame.right;
        const bool acrossY = end.y() >= frame.top && end.y() <= frame.bottom;
        if (acrossX && std::fabs(end.y() - frame.bottom) <= kOnEdgePixels)
            found.push_back({Edge::Bottom, end.x()});
        if (acrossX && std::fabs(end.y() - frame.top) <= kOnEdgePixels) found.push_back({Edge::Top, end.x()});
        if (acrossY && std::fabs(end.x() - frame.left) <= kOnEdgePixels)
            found.push_back({Edge::Left, end.y()});
        if (acrossY && std::fabs(end.x() - frame.right) <= kOnEdgePixels)
            found.push_back({Edge::Right, end.y()});
    }
    for (qsizetype i = 1; i < line.size(); ++i) {
        const QPointF a = line[i - 1];
        const QPointF b = line[i];
        for (const Edge edge : {Edge::Bottom, Edge::Top}) {
            const double y = edge == Edge::Bottom ? frame.bottom : frame.top;
            if ((a.y() < y) == (b.y() < y) || a.y() == b.y()) continue;
            const double x = a.x() + (y - a.y()) / (b.y() - a.y()) * (b.x() - a.x());
            if (x >= frame.left && x <= frame.right) found.push_back({edge, x});
        }
        for (const Edge edge : {Edge::Left, Edge::Right}) {
            const double x = edge == Edge::Left ? frame.left : frame.right;
            if ((a.x() < x) == (b.x() < x) || a.x() == b.x()) continue;
            const double y = a.y() + (x - a.x()) / (b.x() - a.x()) * (b.y() - a.y());
            if (y >= frame.top && y <= frame.bottom) found.push_back({edge, y});
        }
    }
    return found;
}

void drawGraticule(PaintSurface& surface, const MapView& view, const ClipRect& window, const ChartArea& area,
                   const QFont& font, const TextMetrics& metrics) {
    const PixelBox& frame = view.Frame();
    // The spacing suits the area asked for; the window only adds the margin the data are cut with.
    const double middle = (area.south + area.north) / 2;
    const double extent =
        std::max(area.north - area.south, LongitudeSpan(area) * std::cos(middle * std::numbers::pi / 180));
    const double step = GraticuleStep(extent);
    const LinePen pen{kGraticuleColor, 0.7, false, true};
    const ClipRect lineClip = clipOf(frame);

    struct Label {
        PixelBox box;
        QString text;
    };
    std::vector<Label> labels;
    const PixelBox picture{0, 0, static_cast<double>(surface.Width()), static_cast<double>(surface.Height())};
    // A label goes where it fits in the picture and keeps a blank's width from every other.
    const double spacing = metrics.Advance(QStringLiteral(" "));
    const auto placeAt = [&](double left, double top, const QString& text) {
        const PixelBox box{std::round(left), std::round(top), std::round(left) + metrics.Advance(text),
                           std::round(top) + metrics.Height()};
        if (!picture.Contains(box)) return;
        for (const Label& other : labels) {
            if (other.box.Grown(std::max(kLabelGap, spacing)).Overlaps(box)) return;
        }
        labels.push_back({box, text});
    };
    const auto place = [&](const EdgeCrossing& crossing, const QString& text) {
        const double width = metrics.Advance(text);
        const double height = metrics.Height();
        double left = 0;
        double top = 0;
        switch (crossing.edge) {
            case Edge::Bottom:
                left = crossing.at - width / 2;
                top = frame.bottom + 1;
                break;
            case Edge::Top:
                left = crossing.at - width / 2;
                top = frame.top - 1 - height;
                break;
            case Edge::Left:
                left = frame.left - kLabelGap - width;
                top = crossing.at - height / 2;
                break;
            case Edge::Right:
                left = frame.right + kLabelGap;
                top = crossing.at - height / 2;
                break;
        }
        placeAt(left, top, text);
    };

    std::array<bool, 2> poleIsPoint{};  // north, south
    for (std::size_t i = 0; i < poleIsPoint.size(); ++i) {
        const double lat = i == 0 ? 90 : -90;
        const std::optional<QPointF> a = view.PixelOf(GeoPoint{0, lat});
        const std::optional<QPointF> b = view.PixelOf(GeoPoint{90, lat});
        poleIsPoint[i] = a && b && std::hypot(a->x() - b->x(), a->y() - b->y()) < 1;
    }
    for (const GraticuleLine& line : GraticuleLines(window, step)) {
        std::vector<EdgeCrossing> atEdges;
        std::vector<QPolygonF> shownParts;
        for (const QPolygonF& part : view.LineToPixels(line.points)) {
            for (QPolygonF& shown : ClipPolyline(part, lineClip)) {
                surface.Polyline(shown, pen);
                shownParts.push_back(std::move(shown));
            }
            const std::vector<EdgeCrossing> found = crossings(part, frame);
            atEdges.insert(atEdges.end(), found.begin(), found.end());
        }
        // Longitudes are read along the bottom and top, latitudes along the sides, never the other way, so
        // that a corner's two labels never run together.
        const auto own = [&line](const EdgeCrossing& c) {
            const bool horizontal = c.edge == Edge::Bottom || c.edge == Edge::Top;
            return horizontal == line.meridian;
        };
        const QString text = DegreeLabel(line.degrees, line.meridian);
        for (const EdgeCrossing& crossing : atEdges) {
            if (own(crossing)) place(crossing, text);
        }
        if (!atEdges.empty() || shownParts.empty()) continue;
        // A line that meets no edge (a parallel round a pole, a world map smaller than its frame) is labelled
        // at its own end: a meridian below its lowest point, a parallel left of its leftmost, where a
        // parallel round a pole ends on the meridian opposite the map's centre.
        // A meridian's end by a pole where all of them meet (a polar or globe view) is no place for its
        // label; where the pole is a line (Robinson), the ends along it are.
        const auto byThePole = [&view, &line, &poleIsPoint](QPointF point) {
            const std::optional<GeoPoint> position = view.PositionOf(point);
            if (!line.meridian || !position || std::fabs(position->lat) <= kPoleLabelLatitude) return false;
            return poleIsPoint[position->lat > 0 ? 0 : 1];
        };
        std::optional<QPointF> end;
        for (const QPolygonF& part : shownParts) {
            for (const QPointF point : {part.front(), part.back()}) {
                if (byThePole(point)) continue;
                if (!end || (line.meridian ? point.y() > end->y() : point.x() < end->x())) end = point;
            }
        }
        if (!end) continue;
        const double width = metrics.Advance(text);
        if (line.meridian) {
            placeAt(end->x() - width / 2, end->y() + 1, text);
        } else {
            placeAt(end->x() - kLabelGap - width, end->y() - metrics.Height() / 2.0, text);
        }
    }
    for (const Label& label : labels) {
        surface.Text(QPointF(label.box.left, label.box.top), label.text, font, kLabelColor);
    }
}

QString footerText(const ChartRequest& request, const ChartResult& result) {
    QString text = QStringLiteral("%1 station models drawn").arg(result.drawn);
    if (result.drawn == 1) text = QStringLiteral("1 station model drawn");
    text += QStringLiteral("; %1 left out for lack of room").arg(result.leftOut);
    if (result.outsideMap > 0) text += QStringLiteral("; %1 outside the map").arg(result.outsideMap);
    text += QStringLiteral("; %1 without a known position").arg(result.withoutPosition);
    if (request.reportsOfOtherTimes > 0)
        text += QStringLiteral("; %1 reports of other times").arg(request.reportsOfOtherTimes);
    if (request.replacedVersions > 0)
        text += QStringLiteral("; %1 earlier versions and duplicates").arg(request.replacedVersions);
    return text;
}

void drawModel(PaintSurface& surface, const ChartStationModel& model, SymbolStore& symbols,
               const QFont& font) {
    for (const ModelItem& item : model.items) {
        switch (item.shape) {
            case ModelShape::Text:
                surface.Text(QPointF(item.x1, item.y1), item.text, font, item.color);
                break;
            case ModelShape::Stamp:
                if (const StampImage* stamp = symbols.Stamp(item.family, item.code)) {
                    surface.Stamp(QPointF(item.x1, item.y1), *stamp);
                }
                break;
            case ModelShape::Line:
                surface.Line(QPointF(item.x1, item.y1), QPointF(item.x2, item.y2),
                             LinePen{item.color, 1, false, false});
                break;
            case ModelShape::Circle:
                surface.Circle(QPointF(item.x1, item.y1), item.r, LinePen{item.color, 1, false, true});
                break;
            case ModelShape::Disc:
                surface.Disc(QPointF(item.x1, item.y1), item.r, item.color);
                break;
        }
    }
}

// The model as decluttering sees it, at its station pixel: a symbol covers its ink, not its whole bitmap, so
// that neighbours may come as close as the symbols' white margins allow.
DeclutterModel footprintOf(const ChartStationModel& model, const StationPlacement& placement,
                           SymbolStore& symbols) {
    const double x = placement.x;
    const double y = placement.y;
    DeclutterModel placed{x, y, placement.box, {}, ShownElements(model)};
    for (const ModelItem& item : model.items) {
        if (item.shape == ModelShape::Line && item.element == ModelElement::Wind) {
            placed.footprint.lines.push_back({item.x1 + x, item.y1 + y, item.x2 + x, item.y2 + y});
            continue;
        }
        PixelBox box = item.box;
        if (item.shape == ModelShape::Stamp) {
            const StampImage* stamp = symbols.Stamp(item.family, item.code);
            if (stamp == nullptr || stamp->InkBounds().isNull()) continue;
            const QRect ink = stamp->InkBounds();
            box = {item.x1 + ink.left(), item.y1 + ink.top(), item.x1 + ink.left() + ink.width(),
                   item.y1 + ink.top() + ink.height()};
        }
        placed.footprint.boxes.push_back(box.Moved(x, y));
    }
    return placed;
}

// The models of the stations inside the frame, placed and decluttered; fills the placements and counts.
std::vector<ChartStationModel> placeModels(const ChartRequest& request, const MapView& view,
                                           const TextMetrics& metrics, SymbolStore& symbols,
                                           ChartResult& result) {
    const std::size_t count = request.stations.size();
    std::vector<double> xs(count);
    std::vector<double> ys(count);
    std::vector<double> northXs(count);
    std::vector<double> northYs(count);
    for (std::size_t i = 0; i < count; ++i) {
        const ChartObservation& station = request.stations[i];
        xs[i] = northXs[i] = station.longitude;
        ys[i] = station.latitude;
        northYs[i] = station.latitude + (station.latitude > 89 ? -0.01 : 0.01);
    }
    view.ToPixelsInPlace(xs, ys);
    view.ToPixelsInPlace(northXs, northYs);

    const PixelBox& frame = view.Frame();
    std::vector<ChartStationModel> models(count);
    std::vector<std::optional<DeclutterModel>> placed(count);
    for (std::size_t i = 0; i < count; ++i) {
        const ChartObservation& station = request.stations[i];
        StationPlacement& placement = result.placements[i];
        if (!IsOnGlobe(GeoPoint{station.longitude, station.latitude})) {
            placement.outcome = StationOutcome::NoPosition;
            continue;
        }
        if (!std::isfinite(xs[i]) ||
            !(xs[i] >= frame.left && xs[i] < frame.right && ys[i] >= frame.top && ys[i] < frame.bottom)) {
            placement.outcome = StationOutcome::OutsideMap;
            continue;
        }
        placement.x = static_cast<int>(std::floor(xs[i]));
        placement.y = static_cast<int>(std::floor(ys[i]));
        double north = -90;
        if (std::isfinite(northXs[i]) && (northXs[i] != xs[i] || northYs[i] != ys[i])) {
            north = std::atan2(northYs[i] - ys[i], northXs[i] - xs[i]) * 180 / std::numbers::pi;
            if (station.latitude > 89) north = std::remainder(north + 180, 360.0);
        }
        models[i] = LayOutChartStationModel(station, metrics, north, &symbols, request.stationIds);
        placement.box = models[i].box.Moved(placement.x, placement.y);
        placed[i] = footprintOf(models[i], placement, symbols);
        placement.footprint = placed[i]->footprint;
    }

    const std::vector<DeclutterOutcome> outcomes = Declutter(placed, frame, kModelGap, kStationSpacing);
    for (std::size_t i = 0; i < count; ++i) {
        StationPlacement& placement = result.placements[i];
        switch (outcomes[i]) {
            case DeclutterOutcome::Kept:
                placement.outcome = StationOutcome::Drawn;
                ++result.drawn;
                break;
            case DeclutterOutcome::Overlapping:
            case DeclutterOutcome::CrossingFrame:
                placement.outcome = StationOutcome::LeftOut;
                ++result.leftOut;
                break;
            case DeclutterOutcome::NoModel:
                if (placement.outcome == StationOutcome::NoPosition) ++result.withoutPosition;
                if (placement.outcome == StationOutcome::OutsideMap) ++result.outsideMap;
                break;
        }
    }
    return models;
}

// Why an interval of the analysis cannot be drawn, or nothing when all can.
std::optional<std::string> analysisProblem(const ChartAnalysis& analysis) {
    const std::pair<const char*, std::optional<double>> intervals[] = {
        {"isobar interval (hPa)", analysis.isobarIntervalHpa},
        {"isotherm interval (degrees Celsius)", analysis.isothermIntervalC},
        {"isallobar interval (hPa)", analysis.isallobarIntervalHpa}};
    for (const auto& [name, interval] : intervals) {
        if (interval && !(*interval >= kLeastAnalysisInterval && *interval <= kMostAnalysisInterval)) {
            return std::string("the ") + name + " must be " + shortest(kLeastAnalysisInterval) + " to " +
                   shortest(kMostAnalysisInterval);
        }
    }
    return std::nullopt;
}

}  // namespace

SurfaceFormat SurfaceFormatOf(ChartFormat format) {
    switch (format) {
        case ChartFormat::Svg:
            return SurfaceFormat::Svg;
        case ChartFormat::Pdf:
            return SurfaceFormat::Pdf;
        case ChartFormat::Png:
            break;
    }
    return SurfaceFormat::Png;
}

std::optional<ChartFormat> ChartFormatOf(const std::filesystem::path& fileName) {
    std::string ending = fileName.extension().string();
    std::transform(ending.begin(), ending.end(), ending.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    if (ending == ".png") return ChartFormat::Png;
    if (ending == ".svg") return ChartFormat::Svg;
    if (ending == ".pdf") return ChartFormat::Pdf;
    return std::nullopt;
}

ChartResult RenderChart(const ChartRequest& request, ChartFormat format) {
    ChartResult result;
    result.placements.resize(request.stations.size());
    result.withoutPosition = std::max(0, request.stationsWithoutPosition);
    if (request.width < kLeastChartSide || request.width > kMostChartSide ||
        request.height < kLeastChartSide || request.height > kMostChartSide) {
        result.errors.push_back("the chart size must be " + std::to_string(kLeastChartSide) + " to " +
                                std::to_string(kMostChartSide) + " pixels each way");
        return result;
    }

    if (std::optional<std::string> problem = analysisProblem(request.analysis)) {
        result.errors.push_back(*problem);
        return result;
    }

    if (request.area) {
        if (std::optional<std::string> problem = AreaProblem(*request.area)) {
            result.errors.push_back(*problem);
            return result;
        }
        result.area = *request.area;
    } else {
        std::vector<GeoPoint> positions;
        positions.reserve(request.stations.size());
        for (const ChartObservation& station : request.stations)
            positions.push_back({station.longitude, station.latitude});
        const std::optional<ChartArea> fitted = FitArea(positions);
        if (!fitted) {
            result.errors.push_back("no station has a known position, so the chart needs an area");
            return result;
        }
        result.area = *fitted;
    }

    result.projection = request.projection.value_or(DefaultProjection(result.area));
    std::variant<MapProjection, std::string> made = MapProjection::Create(result.projection);
    if (std::holds_alternative<std::string>(made)) {
        result.errors.push_back(std::get<std::string>(made));
        return result;
    }
    // An area across the projection's antimeridian (Mercator's 180 degrees) would be torn in two: its
    // longitudes are taken on from its middle instead. A map of more than a half turn shows the whole
    // projection and is cut at its antimeridian.
    const std::optional<double> continuousAround = continuityFor(std::get<MapProjection>(made), result.area);
    if (continuousAround) made = MapProjection::Create(result.projection, continuousAround);
    result.continuousAround = continuousAround;
    if (std::holds_alternative<std::string>(made)) {
        result.errors.push_back(std::get<std::string>(made));
        return result;
    }
    const MapProjection& projection = std::get<MapProjection>(made);
    // The graticule labels, the station models and the footer share one font.
    const QFont font = CanvasFont();
    const TextMetrics metrics(font);

    // The models' figures are smaller than the labels', so that the models stay compact.
    QFont modelFont = font;
    modelFont.setPixelSize(kChartModelFontPixels);
    const TextMetrics modelMetrics(modelFont);
    SymbolStore symbols(request.symbolRoot);

    const double width = request.width;
    const double height = request.height;
    const PixelBox room{kSideLabelBand, kTitleBand + kLabelBand, width - kSideLabelBand,
                        height - kFooterBand - kLabelBand};
    std::variant<MapView, std::string> fitted =
        MapView::Fit(projection, result.area, room,
                     modelReach(request.stations, modelMetrics, symbols, request.stationIds));
    if (std::holds_alternative<std::string>(fitted)) {
        result.errors.push_back("projection \"" + result.projection + "\" " + std::get<std::string>(fitted));
        return result;
    }
    const MapView& view = std::get<MapView>(fitted);
    const PixelBox& frame = view.Frame();
    result.frame = frame;
    result.pixelsPerUnit = view.Scale();
    result.centre = view.Centre();

    const QString title = QString::fromStdString(request.title);
    std::optional<PaintSurface> ownSurface;
    if (request.pdfDocument == nullptr)
        ownSurface.emplace(SurfaceFormatOf(format), request.width, request.height, title);
    PaintSurface& surface = request.pdfDocument != nullptr ? *request.pdfDocument : *ownSurface;
    const std::optional<GlobeCap> horizon = projection.Horizon();
    const std::optional<QPolygonF> limb = horizon ? std::optional(limbOf(view, *horizon)) : std::nullopt;
    if (limb) {
        surface.FillRings({*limb}, kSeaColor);
    } else {
        surface.FillRect(rectOf(frame), kSeaColor);
    }
    // Data are cut where the map tears: half a turn from its central meridian.
    const ClipRect window = view.VisibleWindow(projection.CentralMeridian());
    MapLayers layers = LoadMapLayers(request.dataRoot / "data" / "naturalearth",
                                     scaleFor(request.coastlines, view, result.area), window, result.errors);
    if (horizon) layers = CutToCap(layers, *horizon);
    drawMap(surface, view, layers);
    if (limb) surface.Polyline(*limb, LinePen{kCoastColor, 1, false, true});
    drawGraticule(surface, view, window, result.area, font, metrics);
    surface.StrokeRect(rectOf(frame), LinePen{kFrameColor, 1, false, false});

    const std::vector<ChartStationModel> models = placeModels(request, view, modelMetrics, symbols, result);
    // The analysis goes under the models, and its labels where no model is.
    DrawAnalysis(surface, view, request, result);
    for (std::size_t i = 0; i < models.size(); ++i) {
        const StationPlacement& placement = result.placements[i];
        if (placement.outcome != StationOutcome::Drawn) continue;
        const ChartObservation& station = request.stations[i];
        surface.BeginGroup(QPointF(placement.x, placement.y), {{"data-station", station.station},
                                                               {"data-lat", shortest(station.latitude)},
                                                               {"data-lon", shortest(station.longitude)}});
        drawModel(surface, models[i], symbols, modelFont);
        surface.EndGroup();
    }
    result.errors.insert(result.errors.end(), symbols.Errors().begin(), symbols.Errors().end());

    const QFont heading = titleFont();
    surface.Text(QPointF(kTextInset, 4),
                 TextMetrics(heading).Elided(title, request.width - 2 * static_cast<int>(kTextInset)),
                 heading, kTitleColor);
    const double footerTop = height - kFooterBand + 2;
    const QString credit = QString::fromLatin1(kMapCredit);
    // An SVG viewer without the font takes a fallback; the footer is measured in the widest of them, so
    // that it fits in any.
    const TextMetrics footerMetrics = widestMetrics(font, metrics, credit);
    const int creditWidth = footerMetrics.Advance(credit);
    surface.Text(QPointF(width - kTextInset - creditWidth, footerTop), credit, font, kFooterColor);
    surface.Text(QPointF(kTextInset, footerTop),
                 footerMetrics.Elided(footerText(request, result),
                                      request.width - 3 * static_cast<int>(kTextInset) - creditWidth),
                 font, kFooterColor);

    if (!ownSurface) return result;
    EncodedFile file = surface.Finish();
    if (!file.error.empty()) {
        result.errors.push_back(file.error);
    } else {
        result.bytes = std::move(file.bytes);
    }
    return result;
}
