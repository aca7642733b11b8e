#include "chart/geo_clip.h"

#include <algorithm>
#include <cmath>

namespace {

// The four half-planes of the rectangle, one pass of Sutherland-Hodgman each.
enum class Side { Left, Right, Bottom, Top };

bool inside(QPointF p, Side side, const ClipRect& rect) {
    switch (side) {
        case Side::Left:
            return p.x() >= rect.xMin;
        case Side::Right:
            return p.x() <= rect.xMax;
        case Side::Bottom:
            return p.y() >= rect.yMin;
        case Side::Top:
            return p.y() <= rect.yMax;
    }
    return false;
}

QPointF crossing(QPointF a, QPointF b, Side side, const ClipRect& rect) {
    const bool vertical = side == Side::Left || side == Side::Right;
    const double edge = side == Side::Left     ? rect.xMin
                        : side == Side::Right  ? rect.xMax
                        : side == Side::Bottom ? rect.yMin
                                               : rect.yMax;
    if (vertical) {
        const double t = (edge - a.x()) / (b.x() - a.x());
        return {edge, a.y() + t * (b.y() - a.y())};
    }
    const double t = (edge - a.y()) / (b.y() - a.y());
    return {a.x() + t * (b.x() - a.x()), edge};
}

QPolygonF clipAgainst(const QPolygonF& ring, Side side, const ClipRect& rect) {
    QPolygonF out;
    if (ring.isEmpty()) return out;
    out.reserve(ring.size() + 4);
    QPointF previous = ring.back();
    bool previousInside = inside(previous, side, rect);
    for (const QPointF& current : ring) {
        const bool currentInside = inside(current, side, rect);
        if (currentInside != previousInside) out.append(crossing(previous, current, side, rect));
        if (currentInside) out.append(current);
        previous = current;
        previousInside = currentInside;
    }
    return out;
}

}  // namespace

QPolygonF ClipRing(const QPolygonF& ring, const ClipRect& rect) {
    QPolygonF result = ring;
    // A closed ring repeats its first point last; the passes treat the ring as closed anyway.
    if (result.size() > 1 && result.front() == result.back()) result.removeLast();
    for (const Side side : {Side::Left, Side::Right, Side::Bottom, Side::Top}) {
        result = clipAgainst(result, side, rect);
        if (result.size() < 3) return {};
    }
    return result;
}

std::vector<QPolygonF> ClipPolyline(const QPolygonF& line, const ClipRect& rect) {
    std::vector<QPolygonF> parts;
    bool continuing = false;  // whether the last segment left its end inside, so the next one goes on from it
    for (qsizetype i = 1; i < line.size(); ++i) {
        const QPointF a = line[i - 1];
        const QPointF b = line[i];
        // Liang-Barsky: the segment a + t (b - a), t in [enter, leave], within all four edges.
        double enter = 0.0;
        double leave = 1.0;
        const double dx = b.x() - a.x();
        const double dy = b.y() - a.y();
        bool visible = true;
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {a.x() - rect.xMin, rect.xMax - a.x(), a.y() - rect.yMin, rect.yMax - a.y()};
        for (int k = 0; k < 4 && visible; ++k) {
            if (p[k] == 0.0) {
                if (q[k] < 0.0) visible = false;
                continue;
            }
            const double t = q[k] / p[k];
            if (p[k] < 0.0) {
                enter = std::max(enter, t);
            } else {
                leave = std::min(leave, t);
            }
            if (enter > leave) visible = false;
        }
        if (!visible || !std::isfinite(enter) || !std::isfinite(leave)) {
            continuing = false;
            continue;
        }
        const QPointF from = enter == 0.0 ? a : QPointF(a.x() + enter * dx, a.y() + enter * dy);
        const QPointF to = leave == 1.0 ? b : QPointF(a.x() + leave * dx, a.y() + leave * dy);
        if (continuing && enter == 0.0) {
            parts.back().append(to);
        } else {
            parts.push_back(QPolygonF({from, to}));
        }
        continuing = leave == 1.0;
    }
    return parts;
}

QPolygonF Densified(const QPolygonF& line, double maxStep) {
    if (!(maxStep > 0.0) || line.size() < 2) return line;
    QPolygonF out;
    out.reserve(line.size());
    out.append(line.front());
    for (qsizetype i = 1; i < line.size(); ++i) {
        const QPointF a = line[i - 1];
        const QPointF b = line[i];
        const double longest = std::max(std::fabs(b.x() - a.x()), std::fabs(b.y() - a.y()));
        // Bounded: the steps of one segment never exceed what a trip round the globe needs at the finest step
        // a chart asks for, so a wild coordinate cannot make the loop long.
        const double pieces = std::min(std::ceil(longest / maxStep), 4096.0);
        if (pieces > 1) {
            const int count = static_cast<int>(pieces);
            for (int k = 1; k < count; ++k) {
                const double t = static_cast<double>(k) / pieces;
                out.append(QPointF(a.x() + t * (b.x() - a.x()), a.y() + t * (b.y() - a.y())));
            }
        }
        out.append(b);
    }
    return out;
}
