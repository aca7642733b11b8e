#include "chart/chart.h"

#include <QFont>
#include <QString>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>
#include <variant>

#include "chart/declutter.h"
#include "chart/geo_clip.h"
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
// Station models keep this far apart, so figures of neighbours never touch; and their stations at least
// this far, about half a model's width, so that the models drawn spread over the map.
constexpr double kModelGap = 1;
constexpr double kStationSpacing = 30;

// Map colours, 0x00BBGGRR: pale sea and land, so the station models stay the strongest ink.
constexpr TColor kSeaColor = 0xF8F2EA;
constexpr TColor kLandColor = 0xE6F0F3;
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

SurfaceFormat surfaceFormatOf(ChartFormat format) {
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
        const PixelBox box{std::round(left), std::round(top), std::round(left) + width,
                           std::round(top) + height};
        if (!picture.Contains(box)) return;
        for (const Label& other : labels) {
            if (other.box.Grown(kLabelGap).Overlaps(box)) return;
        }
        labels.push_back({box, text});
    };

    for (const GraticuleLine& line : GraticuleLines(window, step)) {
        std::vector<EdgeCrossing> atEdges;
        for (const QPolygonF& part : view.LineToPixels(line.points)) {
            for (const QPolygonF& shown : ClipPolyline(part, lineClip)) surface.Polyline(shown, pen);
            const std::vector<EdgeCrossing> found = crossings(part, frame);
            atEdges.insert(atEdges.end(), found.begin(), found.end());
        }
        // Meridians are read along the bottom and top, parallels along the sides; a line that meets none of
        // its own edges (a parallel round a pole) is labelled where it does meet the frame.
        const auto own = [&line](const EdgeCrossing& c) {
            const bool horizontal = c.edge == Edge::Bottom || c.edge == Edge::Top;
            return horizontal == line.meridian;
        };
        const bool anyOwn = std::any_of(atEdges.begin(), atEdges.end(), own);
        const QString text = DegreeLabel(line.degrees, line.meridian);
        for (const EdgeCrossing& crossing : atEdges) {
            if (!anyOwn || own(crossing)) place(crossing, text);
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
        models[i] = LayOutChartStationModel(station, metrics, north);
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

}  // namespace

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
    const MapProjection& projection = std::get<MapProjection>(made);

    const double width = request.width;
    const double height = request.height;
    const PixelBox room{kSideLabelBand, kTitleBand + kLabelBand, width - kSideLabelBand,
                        height - kFooterBand - kLabelBand};
    std::variant<MapView, std::string> fitted = MapView::Fit(projection, result.area, room);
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
        ownSurface.emplace(surfaceFormatOf(format), request.width, request.height, title);
    PaintSurface& surface = request.pdfDocument != nullptr ? *request.pdfDocument : *ownSurface;
    surface.FillRect(rectOf(frame), kSeaColor);
    const ClipRect window = view.VisibleWindow(CentralLongitude(result.area));
    const MapLayers layers =
        LoadMapLayers(request.dataRoot / "data" / "naturalearth",
                      scaleFor(request.coastlines, view, result.area), window, result.errors);
    drawMap(surface, view, layers);
    // The graticule labels, the station models and the footer share one font.
    const QFont font = CanvasFont();
    const TextMetrics metrics(font);
    drawGraticule(surface, view, window, result.area, font, metrics);
    surface.StrokeRect(rectOf(frame), LinePen{kFrameColor, 1, false, false});

    // The models' figures are smaller than the labels', so that the models stay compact.
    QFont modelFont = font;
    modelFont.setPixelSize(kChartModelFontPixels);
    SymbolStore symbols(request.symbolRoot);
    const std::vector<ChartStationModel> models =
        placeModels(request, view, TextMetrics(modelFont), symbols, result);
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
    const int creditWidth = metrics.Advance(credit);
    surface.Text(QPointF(width - kTextInset - creditWidth, footerTop), credit, font, kFooterColor);
    surface.Text(QPointF(kTextInset, footerTop),
                 metrics.Elided(footerText(request, result),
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
