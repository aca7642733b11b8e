#include "chart/map_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "chart/globe_cap.h"

namespace {

// Points along each edge of the area or the frame when their bounds are taken: enough that the bounds of
// a curved edge come within a fraction of a pixel.
constexpr int kEdgeSamples = 128;
// Points across the area's inside as well, for a projection of the user's whose extremes lie within.
constexpr int kInsideSamples = 16;
// How far beyond the frame's positions the window reaches: the data are cut there, out of sight.
constexpr double kWindowMarginDegrees = 2.0;
constexpr double kWindowMarginFraction = 0.05;

// The points' longitudes and latitudes apart, as ToPixelsInPlace takes them.
struct Coordinates {
    std::vector<double> xs;
    std::vector<double> ys;
};

Coordinates coordinatesOf(const QPolygonF& points) {
    Coordinates c{std::vector<double>(static_cast<std::size_t>(points.size())),
                  std::vector<double>(static_cast<std::size_t>(points.size()))};
    for (std::size_t i = 0; i < c.xs.size(); ++i) {
        c.xs[i] = points[static_cast<qsizetype>(i)].x();
        c.ys[i] = points[static_cast<qsizetype>(i)].y();
    }
    return c;
}

}  // namespace

std::variant<MapView, std::string> MapView::Fit(const MapProjection& projection, const ChartArea& area,
                                                const PixelBox& frame, double margin) {
    double xMin = std::numeric_limits<double>::infinity();
    double yMin = xMin;
    double xMax = -xMin;
    double yMax = -xMin;
    const auto include = [&](const std::vector<double>& xs, const std::vector<double>& ys) {
        for (std::size_t i = 0; i < xs.size(); ++i) {
            if (!std::isfinite(xs[i])) continue;
            xMin = std::min(xMin, xs[i]);
            xMax = std::max(xMax, xs[i]);
            yMin = std::min(yMin, ys[i]);
            yMax = std::max(yMax, ys[i]);
        }
    };
    const std::optional<GlobeCap> horizon = projection.Horizon();
    // A globe view gives no point past its horizon, so PROJ's bounds of an area reaching there would hold
    // only the edges' near side: its area is sampled, and the horizon within the area added.
    const std::optional<MapBounds> bounds = horizon ? std::nullopt : projection.Bounds(area);
    if (bounds) {
        xMin = bounds->xMin;
        yMin = bounds->yMin;
        xMax = bounds->xMax;
        yMax = bounds->yMax;
    } else {
        const double span = LongitudeSpan(area);
        std::vector<double> xs;
        std::vector<double> ys;
        const auto add = [&](double lon, double lat) {
            xs.push_back(lon);
            ys.push_back(lat);
        };
        for (int i = 0; i <= kEdgeSamples; ++i) {
            const double t = static_cast<double>(i) / kEdgeSamples;
            add(area.west + t * span, area.south);
            add(area.west + t * span, area.north);
            add(area.west, area.south + t * (area.north - area.south));
            add(area.west + span, area.south + t * (area.north - area.south));
        }
        for (int i = 1; i < kInsideSamples; ++i) {
            for (int j = 1; j < kInsideSamples; ++j) {
                add(area.west + span * i / kInsideSamples,
                    area.south + (area.north - area.south) * j / kInsideSamples);
            }
        }
        if (horizon) {
            const QPolygonF limb = CapOutline(*horizon);
            for (const QPointF& point : limb) {
                if (InArea(area, GeoPoint{point.x(), point.y()})) add(point.x(), point.y());
            }
        }
        projection.ForwardInPlace(xs, ys);
        include(xs, ys);
    }
    if (!(xMax > xMin) || !(yMax > yMin)) return std::string("cannot show the area");
    // The margin keeps a station model at the area's edge inside the frame.
    const double usableWidth = std::max(1.0, frame.Width() - 2 * margin);
    const double usableHeight = std::max(1.0, frame.Height() - 2 * margin);
    const double scale = std::min(usableWidth / (xMax - xMin), usableHeight / (yMax - yMin));
    if (!std::isfinite(scale) || !(scale > 0)) return std::string("cannot show the area");
    const MapPoint centre{(xMin + xMax) / 2, (yMin + yMax) / 2};
    MapView view(projection, frame, scale, centre);

    // Where the frame is wider or taller than the area and its edge then falls off the globe (a whole-world
    // plate carree reaches past the poles, a globe view past its horizon), it shrinks to the area's own
    // extent in that direction.
    const double middleX = (frame.left + frame.right) / 2;
    const double middleY = (frame.top + frame.bottom) / 2;
    const auto offGlobe = [&view, &horizon](double x, double y) {
        const std::optional<GeoPoint> point = view.m_projection->Inverse(view.MapPointOf({x, y}));
        return !point || (horizon && !InCap(*horizon, *point));
    };
    PixelBox cropped = frame;
    if (offGlobe(middleX, frame.top) || offGlobe(middleX, frame.bottom)) {
        const double half = std::min(frame.Height(), (yMax - yMin) * scale + 2 * margin) / 2;
        cropped.top = std::floor(middleY - half);
        cropped.bottom = std::ceil(middleY + half);
    }
    if (offGlobe(frame.left, middleY) || offGlobe(frame.right, middleY)) {
        const double half = std::min(frame.Width(), (xMax - xMin) * scale + 2 * margin) / 2;
        cropped.left = std::floor(middleX - half);
        cropped.right = std::ceil(middleX + half);
    }
    if (cropped.Empty()) return std::string("cannot show the area");
    // The crop keeps the frame's centre, so the same centre and scale still hold.
    return MapView(
        projection, cropped, scale,
        view.MapPointOf(QPointF((cropped.left + cropped.right) / 2, (cropped.top + cropped.bottom) / 2)));
}

QPointF MapView::PixelOf(MapPoint point) const {
    return {(m_frame.left + m_frame.right) / 2 + (point.x - m_centre.x) * m_scale,
            (m_frame.top + m_frame.bottom) / 2 - (point.y - m_centre.y) * m_scale};
}

MapPoint MapView::MapPointOf(QPointF pixel) const {
    return {m_centre.x + (pixel.x() - (m_frame.left + m_frame.right) / 2) / m_scale,
            m_centre.y - (pixel.y() - (m_frame.top + m_frame.bottom) / 2) / m_scale};
}

std::optional<QPointF> MapView::PixelOf(GeoPoint point) const {
    const std::optional<MapPoint> projected = m_projection->Forward(point);
    if (!projected) return std::nullopt;
    return PixelOf(*projected);
}

void MapView::ToPixelsInPlace(std::vector<double>& xs, std::vector<double>& ys) const {
    m_projection->ForwardInPlace(xs, ys);
    const double centreX = (m_frame.left + m_frame.right) / 2;
    const double centreY = (m_frame.top + m_frame.bottom) / 2;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        if (!std::isfinite(xs[i])) continue;
        xs[i] = centreX + (xs[i] - m_centre.x) * m_scale;
        ys[i] = centreY - (ys[i] - m_centre.y) * m_scale;
    }
}

std::vector<QPolygonF> MapView::LineToPixels(const QPolygonF& line) const {
    auto [xs, ys] = coordinatesOf(line);
    ToPixelsInPlace(xs, ys);
    std::vector<QPolygonF> parts;
    QPolygonF current;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        if (!std::isfinite(xs[i])) {
            if (current.size() >= 2) parts.push_back(std::move(current));
            current = QPolygonF();
            continue;
        }
        current.append(QPointF(xs[i], ys[i]));
    }
    if (current.size() >= 2) parts.push_back(std::move(current));
    return parts;
}

QPolygonF MapView::RingToPixels(const QPolygonF& ring) const {
    auto [xs, ys] = coordinatesOf(ring);
    ToPixelsInPlace(xs, ys);
    QPolygonF pixels;
    pixels.reserve(ring.size());
    for (std::size_t i = 0; i < xs.size(); ++i) {
        if (std::isfinite(xs[i])) pixels.append(QPointF(xs[i], ys[i]));
    }
    return pixels;
}

ClipRect MapView::VisibleWindow(double centralLongitude) const {
    double lowest = std::numeric_limits<double>::infinity();  // east of the central meridian, signed
    double highest = -lowest;
    double south = lowest;
    double north = -lowest;
    const auto include = [&](GeoPoint point) {
        const double east = std::remainder(point.lon - centralLongitude, 360.0);
        lowest = std::min(lowest, east);
        highest = std::max(highest, east);
        south = std::min(south, point.lat);
        north = std::max(north, point.lat);
    };
    bool everyEdgePoint = true;
    for (int i = 0; i <= kEdgeSamples; ++i) {
        const double t = static_cast<double>(i) / kEdgeSamples;
        const double x = m_frame.left + t * m_frame.Width();
        const double y = m_frame.top + t * m_frame.Height();
        for (const QPointF pixel : {QPointF(x, m_frame.top), QPointF(x, m_frame.bottom),
                                    QPointF(m_frame.left, y), QPointF(m_frame.right, y)}) {
            if (const std::optional<GeoPoint> point = m_projection->Inverse(MapPointOf(pixel))) {
                include(*point);
            } else {
                everyEdgePoint = false;
            }
        }
    }
    bool wholeCircle = !everyEdgePoint || !(highest >= lowest);
    for (const double poleLatitude : {90.0, -90.0}) {
        const std::optional<QPointF> pole = PixelOf(GeoPoint{centralLongitude, poleLatitude});
        if (pole && pole->x() >= m_frame.left && pole->x() <= m_frame.right && pole->y() >= m_frame.top &&
            pole->y() <= m_frame.bottom) {
            (poleLatitude > 0 ? north : south) = poleLatitude;
            wholeCircle = true;
        }
    }
    if (!(north >= south)) {
        south = -90;
        north = 90;
    }
    // Where the frame reaches past what the projection can turn back, the edges cannot bound the window: it
    // takes every latitude from pole to pole and the whole circle of longitudes; the cut data are then
    // bounded by the projection.
    if (!everyEdgePoint) {
        south = -90;
        north = 90;
    }
    const double latMargin = kWindowMarginDegrees + kWindowMarginFraction * (north - south);
    south = std::max(-90.0, south - latMargin);
    north = std::min(90.0, north + latMargin);
    // Just short of the far meridian, where a projection cannot tell east from west.
    constexpr double kShortOfFarMeridian = 1e-6;
    double west = centralLongitude - 180 + kShortOfFarMeridian;
    double east = centralLongitude + 180 - kShortOfFarMeridian;
    if (!wholeCircle) {
        const double lonMargin = kWindowMarginDegrees + kWindowMarginFraction * (highest - lowest);
        west = std::max(west, centralLongitude + lowest - lonMargin);
        east = std::min(east, centralLongitude + highest + lonMargin);
    }
    return {west, south, east, north};
}
