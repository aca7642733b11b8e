#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "chart/chart_area.h"

/// The map projections a chart picks by itself.
enum class ProjectionKind {
    LambertConformalConic,    ///< an area within one hemisphere, up to 75 degrees from the equator
    NorthPolarStereographic,  ///< an area reaching beyond 75 N and not far south of the equator
    SouthPolarStereographic,  ///< the same towards the south pole
    Mercator,                 ///< an area across the equator, within 75 degrees of it
    PlateCarree,              ///< an area across the equator that reaches beyond 75 degrees too
};

/// The projection that suits the area, chosen by the first of these that holds: north of 75 N with nothing
/// south of 15 S: north polar stereographic; the mirror case: south polar stereographic; beyond 75 degrees
/// either way otherwise: plate carree; across the equator: Mercator; else Lambert conformal conic.
ProjectionKind DefaultProjectionKind(const ChartArea& area);

/// A PROJ string for the kind of projection centred on the area: the central meridian halfway across it,
/// the conic's standard parallels a sixth of its height inside its edges, the polar views true at 60
/// degrees; all on the WGS 84 ellipsoid, in metres.
std::string DefaultProjection(const ChartArea& area);

/// Projected coordinates, the projection's own units (usually metres), y north.
struct MapPoint {
    double x = 0.0;
    double y = 0.0;
};

/// A rectangle of projected coordinates.
struct MapBounds {
    double xMin = 0.0;
    double yMin = 0.0;
    double xMax = 0.0;
    double yMax = 0.0;
};

/// The part of the globe a view from space shows: every point within `radiusDegrees` (of arc, on the
/// sphere) of `centre`.
struct GlobeCap {
    GeoPoint centre;
    double radiusDegrees = 90.0;
};

/// A map projection through PROJ, from longitude and latitude in degrees to map coordinates and back. Made
/// from a PROJ string ("+proj=lcc ..."), a pipeline, or a projected CRS ("EPSG:3035", "+proj=... +type=crs",
/// WKT), which is then reached from its own geographic CRS with longitude first. PROJ never goes to the
/// network for it. Not to be shared between threads.
class MapProjection {
  public:
    /// The projection, or a message naming the definition and what PROJ found wrong with it. A projection
    /// without an inverse is refused, since a chart needs both ways, and so are Earth-centred coordinates
    /// (geocent, cart), which are no map.
    ///
    /// With `continuousAround` (a longitude), PROJ does not wrap longitudes into its own half turn either
    /// side of the central meridian: every longitude is taken within half a turn of `continuousAround`, so
    /// that an area across the projection's antimeridian (Mercator's 180 degrees) comes out in one piece.
    static std::variant<MapProjection, std::string> Create(const std::string& definition,
                                                           std::optional<double> continuousAround = {});

    MapProjection(MapProjection&& other) noexcept;
    MapProjection& operator=(MapProjection&& other) noexcept;
    ~MapProjection();

    /// The map point of the position, or nothing where the projection has none (the far pole of a polar
    /// view, a latitude beyond Mercator's reach).
    std::optional<MapPoint> Forward(GeoPoint point) const;
    /// The position of the map point, longitude within -180 to 180, or nothing where no position maps to it
    /// (checked by projecting the position back).
    std::optional<GeoPoint> Inverse(MapPoint point) const;
    /// Projects the positions in place: on return xs and ys hold map coordinates, and infinity where a
    /// position has none. Both vectors must be the same length.
    void ForwardInPlace(std::vector<double>& xs, std::vector<double>& ys) const;

    /// The meridian the map is centred on: the projection's own (+lon_0; 0 when it names none), or the
    /// `continuousAround` it was made with. Geographic data are cut half a turn from it, where the map
    /// tears.
    double CentralMeridian() const;
    /// Whether the definition gave `continuousAround`.
    bool Continuous() const;
    /// For a view of the globe from space (ortho, nsper, tpers, geos), the part of the globe it shows, a
    /// little inside the horizon, where the projection still gives every point; nothing for a map.
    std::optional<GlobeCap> Horizon() const;
    /// The projected bounds of the area (its edges densified by PROJ's proj_trans_bounds), or nothing where
    /// PROJ cannot give them (an area reaching past a globe's horizon).
    std::optional<MapBounds> Bounds(const ChartArea& area) const;

    /// What the map is, for a legend: PROJ's name of the projection ("Lambert Conformal Conic"), or the CRS's
    /// name for a CRS ("ETRS89-extended / LAEA Europe"); empty where PROJ names neither.
    std::string Description() const;
    /// The geodesic distance between the positions in metres: on a CRS's ellipsoid, the sphere of a PROJ
    /// string's +R, else WGS 84 (from which the other ellipsoids differ by under 0.1 %); nothing for a
    /// position off the globe.
    std::optional<double> DistanceMetres(GeoPoint a, GeoPoint b) const;

  private:
    struct State;
    explicit MapProjection(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};
