#pragma once

#include <QPolygonF>
#include <vector>

/// An axis-aligned rectangle to cut geometry to, in the units of the points: x from xMin to xMax, y from
/// yMin to yMax (longitude and latitude, or pixels).
struct ClipRect {
    double xMin = 0.0;
    double yMin = 0.0;
    double xMax = 0.0;
    double yMax = 0.0;
};

/// The closed ring cut to the rectangle (Sutherland-Hodgman): what lies outside is replaced by stretches
/// of the rectangle's edges, so the result fills the same area within it. Empty when fewer than three
/// points remain. Edges along the rectangle may run back over each other; filled with the odd-even rule
/// they add no area.
QPolygonF ClipRing(const QPolygonF& ring, const ClipRect& rect);

/// The parts of the open line that lie in the rectangle, each with at least two points, in order.
std::vector<QPolygonF> ClipPolyline(const QPolygonF& line, const ClipRect& rect);

/// The line with points added on every step longer than `maxStep` in x or y, evenly along it, so that a
/// projection bends it as it bends the globe. A step of 0 or less, or not a number, leaves the line as is.
QPolygonF Densified(const QPolygonF& line, double maxStep);
