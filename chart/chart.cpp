#include "chart/chart.h"

#include <QFont>
#include <QString>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <optional>
#include <variant>

#include "chart/analysis_layer.h"
#include "chart/chart_layout.h"
#include "chart/chart_legend.h"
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
// footer band. The side bands hold latitudes alone, at most "88°N" and their gap: no wider, since every pixel
// of width is room for the models.
constexpr double kTitleBand = 24;
constexpr double kLabelBand = 16;
constexpr double kSideLabelBand = 36;
constexpr double kFooterBand = 18;
constexpr double kTextInset = 6;
constexpr double kLabelGap = 3;
// Meridians end 2 degrees short of the poles; an end beyond this latitude is one of those.
constexpr double kPoleLabelLatitude = 87;
// Station models keep this far apart, so figures of neighbours never touch; and their stations at least
// this far, about half a model's width, so that the models drawn spread over the map.
constexpr double kModelGap = 1;
constexpr double kStationSpacing = 30;
// Laying out a model costs some 27 microseconds and 2.4 KiB: where a frame holds more stations than can be
// drawn, only the few of each small cell that thinning leaves are laid out.
constexpr std::size_t kCandidatesPerCell = 8;
// How far models reach is measured on every station up to this many, beyond on an even sample of as many.
constexpr std::size_t kReachSample = 5'000;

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

// The window a cache reads map data for: the view's, widened to whole steps of kCachedWindowDegrees, so
// that the views of a pan or a zoom share their data; never past the tear half a turn from the central
// meridian, nor past the poles.
constexpr double kCachedWindowDegrees = 20;

ClipRect cachedWindow(const ClipRect& window, const MapProjection& projection) {
    const double central = projection.CentralMeridian();
    const auto down = [](double v) { return std::floor(v / kCachedWindowDegrees) * kCachedWindowDegrees; };
    const auto up = [](double v) { return std::ceil(v / kCachedWindowDegrees) * kCachedWindowDegrees; };
    return {std::max(down(window.xMin), std::min(window.xMin, central - 180)),
            std::max(down(window.yMin), -90.0),
            std::min(up(window.xMax), std::max(window.xMax, central + 180)), std::min(up(window.yMax), 90.0)};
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
// frame's edge. Of more than kReachSample stations, an even sample of about as many decides.
double modelReach(const std::vector<ChartObservation>& stations, const TextMetrics& metrics,
                  SymbolStore& symbols, bool stationIds) {
    double reach = 0;
    const std::size_t step = stations.size() <= kReachSample ? 1 : stations.size() / kReachSample + 1;
    for (std::size_t i = 0; i < stations.size(); i += step) {
        const ChartObservation& station = stations[i];
        const PixelBox box = LayOutChartStationModel(station, metrics, -90, &symbols, stationIds).box;
        reach = std::max({reach, -box.left, box.right, -box.top, box.bottom});
    }
    return std::ceil(reach) + 1;
}

// The horizon of a globe view in pixels, cut a pixel outside the frame.

// The edge of the whole Earth on a map that shows it all within the frame (a world map in Robinson, say),
// where part of the frame lies off the Earth: the meridian half a turn from the central one, both ways,
// joined along the poles, in pixels, not cut to the frame. Nothing where every corner and edge of the frame
// is on the Earth, or where the projection cannot take the edge.
std::optional<QPolygonF> worldEdgeOf(const MapView& view, double centralMeridian) {
    const PixelBox& frame = view.Frame();
    const double middleX = (frame.left + frame.right) / 2;
    const double middleY = (frame.top + frame.bottom) / 2;
    const QPointF edgePoints[] = {{frame.left, frame.top},     {middleX, frame.top},
                                  {frame.right, frame.top},    {frame.right, middleY},
                                  {frame.right, frame.bottom}, {middleX, frame.bottom},
                                  {frame.left, frame.bottom},  {frame.left, middleY}};
    if (std::all_of(std::begin(edgePoints), std::end(edgePoints),
                    [&view](QPointF point) { return view.PositionOf(point).has_value(); })) {
        return std::nullopt;
    }
    // A hair inside the tear, so that the edge is not cut there; a degree a step, as the graticule bends.
    constexpr double kInside = 1e-7;
    const double west = centralMeridian - 180 + kInside;
    const double east = centralMeridian + 180 - kInside;
    QPolygonF ring;
    for (int lat = -90; lat <= 90; ++lat) ring.append(QPointF(west, lat));
    for (double lon = std::ceil(west); lon < east; ++lon) ring.append(QPointF(lon, 90));
    for (int lat = 90; lat >= -90; --lat) ring.append(QPointF(east, lat));
    for (double lon = std::floor(east); lon > west; --lon) ring.append(QPointF(lon, -90));
    QPolygonF pixels = view.RingToPixels(ring);
    if (pixels.size() != ring.size()) return std::nullopt;
    for (const QPointF& point : pixels) {
        if (!std::isfinite(point.x()) || !std::isfinite(point.y())) return std::nullopt;
    }
    return pixels;
}

void layOutMap(ChartLayout& layout, const MapView& view, const MapLayers& layers) {
    // The fill is cut a pixel outside the frame, so its edge never shows; lines are cut at the frame.
    const ClipRect fillClip = clipOf(view.Frame().Grown(1));
    const ClipRect lineClip = clipOf(view.Frame());
    std::vector<QPolygonF>& land = layout.land;
    land.reserve(layers.landRings.size());
    for (const QPolygonF& ring : layers.landRings) {
        QPolygonF pixels = ClipRing(view.RingToPixels(ring), fillClip);
        if (!pixels.isEmpty()) land.push_back(std::move(pixels));
    }

    const auto strokeAll = [&](const std::vector<QPolygonF>& lines, std::vector<QPolygonF>& drawn) {
        for (const QPolygonF& line : lines) {
            for (const QPolygonF& part : view.LineToPixels(line)) {
                for (QPolygonF& shown : ClipPolyline(part, lineClip)) drawn.push_back(std::move(shown));
            }
        }
    };
    strokeAll(layers.borders, layout.borders);
    strokeAll(layers.coastlines, layout.coastlines);
}

void paintMap(PaintSurface& surface, const ChartLayout& layout) {
    surface.FillRings(layout.land, kLandColor);
    for (const QPolygonF& line : layout.borders)
        surface.Polyline(line, LinePen{kBorderColor, 0.8, true, true});
    for (const QPolygonF& line : layout.coastlines)
        surface.Polyline(line, LinePen{kCoastColor, 0.8, false, true});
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

void layOutGraticule(ChartLayout& layout, const MapView& view, const ClipRect& window, const ChartArea& area,
                     const TextMetrics& metrics, const PixelBox& picture) {
    const PixelBox& frame = view.Frame();
    // The spacing suits the area asked for; the window only adds the margin the data are cut with.
    const double middle = (area.south + area.north) / 2;
    const double extent =
        std::max(area.north - area.south, LongitudeSpan(area) * std::cos(middle * std::numbers::pi / 180));
    const double step = GraticuleStep(extent);
    const ClipRect lineClip = clipOf(frame);

    struct Label {
        PixelBox box;
        QString text;
    };
    std::vector<Label> labels;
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
                layout.graticule.push_back(shown);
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
    for (const Label& label : labels)
        layout.graticuleLabels.push_back({QPointF(label.box.left, label.box.top), label.text});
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
            case ModelShape::Triangle:
                surface.FillRings({PennantPolygon(item.x1, item.y1, item.x2, item.y2, item.x3, item.y3)},
                                  item.color);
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
    const PixelBox whole = model.box.Moved(x, y);
    DeclutterModel placed{x, y, whole, {}, ShownElements(model)};
    placed.footprint.box = whole;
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

// How complete a report is, counted from its values alone, without laying out its model: how thinning ranks
// the stations of a cell. Its main elements count, each once, as ShownElements counts them on the model.
int valuesReported(const ChartObservation& station) {
    const auto any = [](std::initializer_list<bool> present) {
        return std::any_of(present.begin(), present.end(), [](bool p) { return p; }) ? 1 : 0;
    };
    return any({station.totalCloudOktas.has_value()}) +
           any({station.windDirectionDegrees.has_value(), station.windSpeedKnots.has_value()}) +
           any({station.airTemperatureC.has_value()}) + any({station.dewPointC.has_value()}) +
           any({station.seaLevelPressureHpa.has_value()}) +
           any({station.pressureChangeHpa.has_value(), station.tendency.has_value()}) +
           any({station.presentWeather.has_value(), station.pastWeather1.has_value(),
                station.pastWeather2.has_value()}) +
           any({station.lowCloud.has_value(), station.middleCloud.has_value(), station.highCloud.has_value(),
                station.lowCloudAmount.has_value(), station.cloudBaseCode.has_value()});
}

// Which of the stations inside the frame (by index, ascending) get a model laid out. Two stations in one
// cell of a grid whose cells' diagonal is the station spacing stand closer than the spacing, so at most one
// model of a cell is drawn: each cell keeps its kCandidatesPerCell most complete reports (the earlier of
// equals), which leaves decluttering a choice where the best of a cell collides with its neighbours. Where
// the frame holds no more stations than that keeps, all are laid out, and decluttering chooses among all.
std::vector<std::size_t> thinned(const ChartRequest& request, const std::vector<std::size_t>& inFrame,
                                 const std::vector<double>& xs, const std::vector<double>& ys,
                                 const PixelBox& frame) {
    const double cell = kStationSpacing / std::numbers::sqrt2;
    const auto columns = static_cast<std::size_t>(std::ceil(frame.Width() / cell)) + 1;
    const auto rows = static_cast<std::size_t>(std::ceil(frame.Height() / cell)) + 1;
    if (inFrame.size() <= columns * rows * kCandidatesPerCell) return inFrame;
    struct Candidate {
        int completeness;
        std::size_t station;
    };
    std::vector<std::array<Candidate, kCandidatesPerCell>> best(columns * rows);
    std::vector<std::uint8_t> held(columns * rows, 0);
    for (const std::size_t i : inFrame) {
        // By the station pixel, which decluttering measures the spacing between.
        const auto column = static_cast<std::size_t>((std::floor(xs[i]) - std::floor(frame.left)) / cell);
        const auto row = static_cast<std::size_t>((std::floor(ys[i]) - std::floor(frame.top)) / cell);
        const std::size_t at = std::min(row, rows - 1) * columns + std::min(column, columns - 1);
        std::array<Candidate, kCandidatesPerCell>& kept = best[at];
        const Candidate candidate{valuesReported(request.stations[i]), i};
        // Kept in rank order: more complete first; stations come in input order, so an equal one goes after.
        std::size_t place = held[at];
        while (place > 0 && kept[place - 1].completeness < candidate.completeness) --place;
        if (place >= kCandidatesPerCell) continue;
        const std::size_t last = std::min<std::size_t>(held[at], kCandidatesPerCell - 1);
        for (std::size_t k = last; k > place; --k) kept[k] = kept[k - 1];
        kept[place] = candidate;
        held[at] = static_cast<std::uint8_t>(std::min<std::size_t>(held[at] + 1u, kCandidatesPerCell));
    }
    std::vector<std::size_t> chosen;
    for (std::size_t c = 0; c < best.size(); ++c) {
        for (std::size_t k = 0; k < held[c]; ++k) chosen.push_back(best[c][k].station);
    }
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

// The drawn models, each with its station's index.
struct PlacedModels {
    std::vector<std::size_t> stations;
    std::vector<ChartStationModel> models;
};

// The models of the stations inside the frame, placed and decluttered; fills the placements and counts.
// Only the models that can survive thinning are laid out; a station left out before its model was laid out
// has no box or footprint. No model is drawn that meets `taken` (the legend's box; empty for none).
PlacedModels placeModels(const ChartRequest& request, const MapView& view, const TextMetrics& metrics,
                         SymbolStore& symbols, ChartResult& result, const PixelBox& taken) {
    const std::size_t count = request.stations.size();
    std::vector<double> xs(count);
    std::vector<double> ys(count);
    for (std::size_t i = 0; i < count; ++i) {
        const ChartObservation& station = request.stations[i];
        xs[i] = station.longitude;
        ys[i] = station.latitude;
    }
    view.ToPixelsInPlace(xs, ys);

    const PixelBox& frame = view.Frame();
    std::vector<std::size_t> inFrame;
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
        placement.outcome = StationOutcome::LeftOut;
        inFrame.push_back(i);
    }
    const std::vector<std::size_t> laidOut = thinned(request, inFrame, xs, ys, frame);

    const std::size_t models = laidOut.size();
    std::vector<double> northXs(models);
    std::vector<double> northYs(models);
    for (std::size_t k = 0; k < models; ++k) {
        const ChartObservation& station = request.stations[laidOut[k]];
        northXs[k] = station.longitude;
        northYs[k] = station.latitude + (station.latitude > 89 ? -0.01 : 0.01);
    }
    view.ToPixelsInPlace(northXs, northYs);

    std::vector<ChartStationModel> laid(models);
    std::vector<std::optional<DeclutterModel>> placed(models);
    std::vector<bool> underTaken(models, false);
    for (std::size_t k = 0; k < models; ++k) {
        const std::size_t i = laidOut[k];
        const ChartObservation& station = request.stations[i];
        StationPlacement& placement = result.placements[i];
        double north = -90;
        if (std::isfinite(northXs[k]) && (northXs[k] != xs[i] || northYs[k] != ys[i])) {
            north = std::atan2(northYs[k] - ys[i], northXs[k] - xs[i]) * 180 / std::numbers::pi;
            if (station.latitude > 89) north = std::remainder(north + 180, 360.0);
        }
        laid[k] = LayOutChartStationModel(station, metrics, north, &symbols, request.stationIds);
        placed[k] = footprintOf(laid[k], placement, symbols);
        placement.footprint = std::make_shared<const ModelFootprint>(placed[k]->footprint);
        // A model that would meet the taken box is left out before decluttering, so that a neighbour it would
        // have kept out may have the room.
        if (!taken.Empty() &&
            FootprintsMeet(*placement.footprint, ModelFootprint{{taken}, {}, taken}, kModelGap)) {
            placed[k].reset();
            underTaken[k] = true;
        }
    }

    PlacedModels drawn;
    const std::vector<DeclutterOutcome> outcomes = Declutter(placed, frame, kModelGap, kStationSpacing);
    for (std::size_t k = 0; k < models; ++k) {
        StationPlacement& placement = result.placements[laidOut[k]];
        switch (outcomes[k]) {
            case DeclutterOutcome::Kept:
                placement.outcome = StationOutcome::Drawn;
                drawn.stations.push_back(laidOut[k]);
                drawn.models.push_back(std::move(laid[k]));
                break;
            case DeclutterOutcome::Overlapping:
            case DeclutterOutcome::CrossingFrame:
                break;
            case DeclutterOutcome::NoModel:
                if (underTaken[k]) break;
                // A model that covers nothing has no place to keep: counted as a station without one.
                placement.outcome = StationOutcome::NoPosition;
                break;
        }
    }
    for (const StationPlacement& placement : result.placements) {
        switch (placement.outcome) {
            case StationOutcome::Drawn:
                ++result.drawn;
                break;
            case StationOutcome::LeftOut:
                ++result.leftOut;
                break;
            case StationOutcome::OutsideMap:
                ++result.outsideMap;
                break;
            case StationOutcome::NoPosition:
                ++result.withoutPosition;
                break;
        }
    }
    return drawn;
}

// The result's pixels, laid out at 1 / scale of the picture, as the picture's.
void inPicturePixels(ChartResult& result, double scale) {
    const auto scaled = [scale](const PixelBox& box) {
        return PixelBox{box.left * scale, box.top * scale, box.right * scale, box.bottom * scale};
    };
    for (StationPlacement& placement : result.placements) {
        // The picture pixel that holds the middle of the layout's station pixel.
        placement.x = static_cast<int>(std::floor((placement.x + 0.5) * scale));
        placement.y = static_cast<int>(std::floor((placement.y + 0.5) * scale));
        if (!placement.footprint) continue;
        // A copy: the footprint may be shared with a copy of the result.
        ModelFootprint footprint = *placement.footprint;
        for (PixelBox& box : footprint.boxes) box = scaled(box);
        footprint.box = scaled(footprint.box);
        for (PixelSegment& line : footprint.lines)
            line = {line.x1 * scale, line.y1 * scale, line.x2 * scale, line.y2 * scale};
        placement.footprint = std::make_shared<const ModelFootprint>(std::move(footprint));
    }
    for (AnalysisMark& mark : result.analysisMarks) {
        mark.box = scaled(mark.box);
        mark.x *= scale;
        mark.y *= scale;
    }
    result.frame = scaled(result.frame);
    result.pixelsPerUnit *= scale;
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

ChartCache::ChartCache() = default;
ChartCache::~ChartCache() = default;

std::shared_ptr<SymbolStore> ChartCache::Symbols(const std::filesystem::path& root) {
    std::shared_ptr<SymbolStore>& store = m_symbols[root.string()];
    if (store == nullptr) store = std::make_shared<SymbolStore>(root);
    return store;
}

const MapLayers& ChartCache::Layers(const std::filesystem::path& folder, MapScale scale,
                                    const ClipRect& window, std::vector<std::string>& errors) {
    // A few windows are kept: those of the scales and areas a session moves between.
    constexpr std::size_t kMostWindowsKept = 4;
    const LayersKey key{folder.string(), static_cast<int>(scale), window.xMin, window.yMin, window.xMax,
                        window.yMax};
    auto found = m_layers.find(key);
    if (found == m_layers.end()) {
        if (m_layers.size() >= kMostWindowsKept) m_layers.clear();
        Read read;
        read.layers = LoadMapLayers(folder, scale, window, read.errors);
        found = m_layers.emplace(key, std::move(read)).first;
    }
    errors.insert(errors.end(), found->second.errors.begin(), found->second.errors.end());
    return found->second.layers;
}

ChartLayout LayOutChart(const ChartRequest& request, ChartCache* cache) {
    ChartLayout layout;
    ChartResult& result = layout.result;
    result.placements.resize(request.stations.size());
    result.withoutPosition = std::max(0, request.stationsWithoutPosition);
    if (request.width < kLeastChartSide || request.width > kMostChartSide ||
        request.height < kLeastChartSide || request.height > kMostChartSide) {
        result.errors.push_back("the chart size must be " + std::to_string(kLeastChartSide) + " to " +
                                std::to_string(kMostChartSide) + " pixels each way");
        return layout;
    }

    if (!(request.scale >= kLeastChartScale && request.scale <= kMostChartScale)) {
        result.errors.push_back("the chart's scale must be " + shortest(kLeastChartScale) + " to " +
                                shortest(kMostChartScale));
        return layout;
    }
    // Everything is laid out at the size the picture has at scale 1, and drawn enlarged.
    const double width = request.width / request.scale;
    const double height = request.height / request.scale;
    if (width < kLeastChartSide || height < kLeastChartSide) {
        result.errors.push_back("the chart size divided by its scale must be at least " +
                                std::to_string(kLeastChartSide) + " pixels each way");
        return layout;
    }

    if (std::optional<std::string> problem = analysisProblem(request.analysis)) {
        result.errors.push_back(*problem);
        return layout;
    }

    if (request.area) {
        if (std::optional<std::string> problem = AreaProblem(*request.area)) {
            result.errors.push_back(*problem);
            return layout;
        }
        result.area = *request.area;
    } else {
        std::vector<GeoPoint> positions;
        positions.reserve(request.stations.size());
        for (const ChartObservation& station : request.stations)
            positions.push_back({station.longitude, station.latitude});
        // The map is fitted to the stations alone: the view keeps the room the models at its edges need.
        const std::optional<ChartArea> fitted = EnclosingArea(positions);
        if (!fitted) {
            result.errors.push_back("no station has a known position, so the chart needs an area");
            return layout;
        }
        result.area = *fitted;
    }

    result.projection = request.projection.value_or(DefaultProjection(result.area));
    std::variant<MapProjection, std::string> made = MapProjection::Create(result.projection);
    if (std::holds_alternative<std::string>(made)) {
        result.errors.push_back(std::get<std::string>(made));
        return layout;
    }
    // An area across the projection's antimeridian (Mercator's 180 degrees) would be torn in two: its
    // longitudes are taken on from its middle instead. A map of more than a half turn shows the whole
    // projection and is cut at its antimeridian.
    const std::optional<double> continuousAround = continuityFor(std::get<MapProjection>(made), result.area);
    if (continuousAround) made = MapProjection::Create(result.projection, continuousAround);
    result.continuousAround = continuousAround;
    if (std::holds_alternative<std::string>(made)) {
        result.errors.push_back(std::get<std::string>(made));
        return layout;
    }
    const MapProjection& projection = std::get<MapProjection>(made);
    // The graticule labels, the station models and the footer share one font.
    const QFont font = CanvasFont();
    const TextMetrics metrics(font);

    // The models' figures are smaller than the labels', so that the models stay compact.
    QFont modelFont = font;
    modelFont.setPixelSize(kChartModelFontPixels);
    const TextMetrics modelMetrics(modelFont);
    layout.symbols = cache != nullptr ? cache->Symbols(request.symbolRoot)
                                      : std::make_shared<SymbolStore>(request.symbolRoot);
    SymbolStore& symbols = *layout.symbols;

    const PixelBox room{kSideLabelBand, kTitleBand + kLabelBand, width - kSideLabelBand,
                        height - kFooterBand - kLabelBand};
    const double reach = modelReach(request.stations, modelMetrics, symbols, request.stationIds);
    std::variant<MapView, std::string> fitted = MapView::Fit(projection, result.area, room, reach);
    if (std::holds_alternative<std::string>(fitted)) {
        result.errors.push_back("projection \"" + result.projection + "\" " + std::get<std::string>(fitted));
        return layout;
    }
    const MapView& view = std::get<MapView>(fitted);
    const PixelBox& frame = view.Frame();
    result.frame = frame;
    result.pixelsPerUnit = view.Scale();
    result.centre = view.Centre();

    layout.width = request.width;
    layout.height = request.height;
    layout.scale = request.scale;
    layout.title = QString::fromStdString(request.title);
    const std::optional<GlobeCap> horizon = projection.Horizon();
    // The Earth's edge where the frame reaches past it: a globe view's horizon, or a world map's outline.
    const std::optional<QPolygonF> earth =
        horizon ? std::optional<QPolygonF>(view.RingToPixels(CapOutline(*horizon)))
                : worldEdgeOf(view, projection.CentralMeridian());
    if (earth) layout.limb = ClipRing(*earth, clipOf(frame.Grown(1)));
    // Data are cut where the map tears: half a turn from its central meridian.
    const ClipRect window = view.VisibleWindow(projection.CentralMeridian());
    const MapScale scale = scaleFor(request.coastlines, view, result.area);
    const std::filesystem::path mapFolder = request.dataRoot / "data" / "naturalearth";
    MapLayers layers = cache != nullptr
                           ? cache->Layers(mapFolder, scale, cachedWindow(window, projection), result.errors)
                           : LoadMapLayers(mapFolder, scale, window, result.errors);
    if (horizon) layers = CutToCap(layers, *horizon);
    layOutMap(layout, view, layers);
    layOutGraticule(layout, view, window, result.area, metrics, PixelBox{0, 0, width, height});

    PixelBox legendBox;
    if (request.legend) {
        ChartLegend legend = LayOutLegend(WordLegend(request.analysis, projection), view, projection,
                                          request.stations, reach, metrics);
        if (legend.box.Empty()) {
            result.errors.push_back("the legend does not fit in the map");
        } else {
            legendBox = legend.box;
            layout.legend = std::move(legend);
        }
    }
    PlacedModels placed = placeModels(request, view, modelMetrics, symbols, result, legendBox);
    // The analysis goes under the models, and its labels where no model (nor the legend) is.
    layout.analysisLines = LayOutAnalysis(view, request, result, legendBox, earth ? &*earth : nullptr);
    layout.models.reserve(placed.models.size());
    for (std::size_t k = 0; k < placed.models.size(); ++k) {
        const std::size_t i = placed.stations[k];
        const StationPlacement& placement = result.placements[i];
        const ChartObservation& station = request.stations[i];
        layout.models.push_back({i, station.station, station.latitude, station.longitude,
                                 QPointF(placement.x, placement.y), std::move(placed.models[k])});
    }
    result.errors.insert(result.errors.end(), symbols.Errors().begin(), symbols.Errors().end());

    const QFont heading = titleFont();
    layout.titleLine = {QPointF(kTextInset, 4),
                        TextMetrics(heading).Elided(
                            layout.title, static_cast<int>(width) - 2 * static_cast<int>(kTextInset))};
    const double footerTop = height - kFooterBand + 2;
    const QString credit = QString::fromLatin1(kMapCredit);
    // An SVG viewer without the font takes a fallback; the footer is measured in the widest of them, so
    // that it fits in any.
    const TextMetrics footerMetrics = widestMetrics(font, metrics, credit);
    const int creditWidth = footerMetrics.Advance(credit);
    layout.credit = {QPointF(width - kTextInset - creditWidth, footerTop), credit};
    layout.footer = {
        QPointF(kTextInset, footerTop),
        footerMetrics.Elided(footerText(request, result),
                             static_cast<int>(width) - 3 * static_cast<int>(kTextInset) - creditWidth)};
    return layout;
}

namespace {

// Sea, land, map lines, graticule and frame: what lies under the analysis.
void paintMapPart(PaintSurface& surface, const ChartLayout& layout) {
    const QFont font = CanvasFont();
    const PixelBox& frame = layout.result.frame;
    if (layout.limb) {
        surface.FillRings({*layout.limb}, kSeaColor);
    } else {
        surface.FillRect(rectOf(frame), kSeaColor);
    }
    paintMap(surface, layout);
    if (layout.limb) surface.Polyline(*layout.limb, LinePen{kCoastColor, 1, false, true});
    const LinePen graticulePen{kGraticuleColor, 0.7, false, true};
    for (const QPolygonF& line : layout.graticule) surface.Polyline(line, graticulePen);
    for (const ChartText& label : layout.graticuleLabels)
        surface.Text(label.topLeft, label.text, font, kLabelColor);
    surface.StrokeRect(rectOf(frame), LinePen{kFrameColor, 1, false, false});
    for (const ChartLine& line : layout.analysisLines) surface.Polyline(line.points, line.pen);
    PaintAnalysisMarks(surface, layout.result.analysisMarks);
    if (layout.legend) PaintLegend(surface, *layout.legend);
}

void paintTexts(PaintSurface& surface, const ChartLayout& layout) {
    const QFont font = CanvasFont();
    surface.Text(layout.titleLine.topLeft, layout.titleLine.text, titleFont(), kTitleColor);
    surface.Text(layout.credit.topLeft, layout.credit.text, font, kFooterColor);
    surface.Text(layout.footer.topLeft, layout.footer.text, font, kFooterColor);
}

}  // namespace

void PaintChartModels(PaintSurface& surface, const ChartLayout& layout) {
    if (!layout.Valid() || layout.symbols == nullptr) return;
    surface.SetScale(layout.scale);
    QFont modelFont = CanvasFont();
    modelFont.setPixelSize(kChartModelFontPixels);
    for (const ChartPlacedModel& placed : layout.models) {
        surface.BeginGroup(placed.origin, {{"data-station", placed.name},
                                           {"data-lat", shortest(placed.latitude)},
                                           {"data-lon", shortest(placed.longitude)}});
        drawModel(surface, placed.model, *layout.symbols, modelFont);
        surface.EndGroup();
    }
}

void PaintChartBackground(PaintSurface& surface, const ChartLayout& layout) {
    if (!layout.Valid()) return;
    surface.SetScale(layout.scale);
    paintMapPart(surface, layout);
    paintTexts(surface, layout);
}

void PaintChart(PaintSurface& surface, const ChartLayout& layout) {
    if (!layout.Valid()) return;
    surface.SetScale(layout.scale);
    paintMapPart(surface, layout);
    PaintChartModels(surface, layout);
    paintTexts(surface, layout);
}

ChartResult RenderChart(const ChartRequest& request, ChartFormat format) {
    ChartLayout layout = LayOutChart(request);
    if (!layout.Valid()) return std::move(layout.result);
    ChartResult& result = layout.result;
    std::optional<PaintSurface> ownSurface;
    if (request.pdfDocument == nullptr)
        ownSurface.emplace(SurfaceFormatOf(format), layout.width, layout.height, layout.title);
    PaintSurface& surface = request.pdfDocument != nullptr ? *request.pdfDocument : *ownSurface;
    PaintChart(surface, layout);
    // The next page of a document starts unscaled, as any other chart's would.
    surface.SetScale(1);
    if (layout.scale != 1) inPicturePixels(result, layout.scale);
    if (!ownSurface) return std::move(result);
    EncodedFile file = surface.Finish();
    if (!file.error.empty()) {
        result.errors.push_back(file.error);
    } else {
        result.bytes = std::move(file.bytes);
    }
    return std::move(result);
}
