#include "chart/globe_cap.h"

#include <array>
#include <cmath>
#include <numbers>

#include "chart/geo_clip.h"

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180;
// Edges along the cap's rim are drawn a degree a step.
constexpr double kRimStepDegrees = 1.0;
// No clipping bound in the rotated longitude, which a ring round the centre unwraps past a turn.
constexpr double kUnbounded = 1e9;

using Vector = std::array<double, 3>;

double dot(const Vector& a, const Vector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Vector unit(GeoPoint point) {
    const double lon = point.lon * kRadiansPerDegree;
    const double lat = point.lat * kRadiansPerDegree;
    return {std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
}

// Positions as seen from the cap's centre: the centre becomes a pole, its distance the colatitude and the
// bearing from north the longitude, so the cap's rim is a parallel and the cap a band of a rectangle.
class CapFrame {
  public:
    explicit CapFrame(const GlobeCap& cap) : m_centre(unit(cap.centre)) {
        const double lon = cap.centre.lon * kRadiansPerDegree;
        const double lat = cap.centre.lat * kRadiansPerDegree;
        m_east = {-std::sin(lon), std::cos(lon), 0};
        m_north = {-std::sin(lat) * std::cos(lon), -std::sin(lat) * std::sin(lon), std::cos(lat)};
        m_rimLatitude = 90 - cap.radiusDegrees;
    }

    double RimLatitude() const { return m_rimLatitude; }

    QPointF Rotated(QPointF geographic) const {
        const Vector v = unit(GeoPoint{geographic.x(), geographic.y()});
        const double sine = std::fmax(-1.0, std::fmin(1.0, dot(v, m_centre)));
        return {std::atan2(dot(v, m_east), dot(v, m_north)) / kRadiansPerDegree,
                std::asin(sine) / kRadiansPerDegree};
    }

    QPointF Geographic(QPointF rotated) const {
        const double lon = rotated.x() * kRadiansPerDegree;
        const double lat = rotated.y() * kRadiansPerDegree;
        Vector v{};
        for (std::size_t k = 0; k < 3; ++k) {
            v[k] = std::sin(lat) * m_centre[k] +
                   std::cos(lat) * (std::cos(lon) * m_north[k] + std::sin(lon) * m_east[k]);
        }
        return {std::atan2(v[1], v[0]) / kRadiansPerDegree,
                std::asin(std::fmax(-1.0, std::fmin(1.0, v[2]))) / kRadiansPerDegree};
    }

    // The points in the frame, each longitude within half a turn of the one before.
    QPolygonF RotatedUnwrapped(const QPolygonF& points) const {
        QPolygonF out;
        out.reserve(points.size());
        for (const QPointF& p : points) {
            QPointF r = Rotated(p);
            if (!out.isEmpty()) r.setX(out.back().x() + std::remainder(r.x() - out.back().x(), 360.0));
            out.append(r);
        }
        return out;
    }

    QPolygonF GeographicOf(const QPolygonF& rotated) const {
        QPolygonF out;
        out.reserve(rotated.size());
        for (const QPointF& p : rotated) out.append(Geographic(p));
        return out;
    }

  private:
    Vector m_centre;
    Vector m_east;
    Vector m_north;
    double m_rimLatitude;
};

}  // namespace

bool InCap(const GlobeCap& cap, GeoPoint point) {
    return dot(unit(cap.centre), unit(point)) >= std::cos(cap.radiusDegrees * kRadiansPerDegree);
}

QPolygonF CapOutline(const GlobeCap& cap) {
    const CapFrame frame(cap);
    QPolygonF rim;
    for (int degrees = 0; degrees <= 360; degrees += static_cast<int>(kRimStepDegrees))
        rim.append(frame.Geographic(QPointF(degrees, frame.RimLatitude())));
    return rim;
}

QPolygonF ClipRingToCap(const QPolygonF& ring, const GlobeCap& cap) {
    if (ring.size() < 3) return {};
    const CapFrame frame(cap);
    QPolygonF rotated = frame.RotatedUnwrapped(ring);
    // Unwrapped, a ring round the centre (or round the far point) ends a whole turn from where it began.
    const QPointF first = rotated.front();
    const QPointF last = rotated.back();
    const double closing = std::remainder(first.x() - last.x(), 360.0);
    const double winding = last.x() + closing - first.x();
    if (std::fabs(winding) > 180) {
        // It holds whichever pole of the frame leaves it the smaller piece of the sphere: the area between a
        // line and the centre's pole is the integral of (1 - sin latitude) over its longitudes.
        double towardCentre = 0;
        for (qsizetype i = 1; i < rotated.size(); ++i) {
            const double middle = (rotated[i - 1].y() + rotated[i].y()) / 2 * kRadiansPerDegree;
            towardCentre +=
                (rotated[i].x() - rotated[i - 1].x()) * kRadiansPerDegree * (1 - std::sin(middle));
        }
        towardCentre +=
            closing * kRadiansPerDegree * (1 - std::sin((last.y() + first.y()) / 2 * kRadiansPerDegree));
        const double pole = std::fabs(towardCentre) < 2 * std::numbers::pi ? 90.0 : -90.0;
        rotated.append(QPointF(last.x() + closing, first.y()));
        rotated.append(QPointF(last.x() + closing, pole));
        rotated.append(QPointF(first.x(), pole));
    }
    QPolygonF clipped =
        ClipRing(rotated, ClipRect{-kUnbounded, frame.RimLatitude(), kUnbounded, 90.0 + kRimStepDegrees});
    if (clipped.isEmpty()) return {};
    // Closed explicitly, so that an edge from the last point back to the first (along the rim, often) is
    // densified like the others rather than drawn as a chord across the globe.
    clipped.append(clipped.front());
    return frame.GeographicOf(Densified(clipped, kRimStepDegrees));
}

std::vector<QPolygonF> ClipPolylineToCap(const QPolygonF& line, const GlobeCap& cap) {
    const CapFrame frame(cap);
    std::vector<QPolygonF> parts;
    for (const QPolygonF& part :
         ClipPolyline(frame.RotatedUnwrapped(line),
                      ClipRect{-kUnbounded, frame.RimLatitude(), kUnbounded, 90.0 + kRimStepDegrees})) {
        parts.push_back(frame.GeographicOf(part));
    }
    return parts;
}
