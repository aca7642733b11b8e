#pragma once

#include <QPolygonF>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "chart/geo_clip.h"
#include "chart/map_projection.h"

/// The Natural Earth scales the chart ships: 1:50 million for regions, 1:110 million for continents.
enum class MapScale { Medium50m, Coarse110m };

/// The file name part of a scale: "50m" or "110m".
std::string_view ScaleName(MapScale scale);

/// Land and country borders cut to a window of the globe, x longitude and y latitude in degrees. The
/// window's longitudes may run past 180 or below -180 (a window across the antimeridian); the data are
/// moved by whole turns to meet it.
struct MapLayers {
    std::vector<QPolygonF> landRings;   ///< closed rings, to be filled together with the odd-even rule
    std::vector<QPolygonF> coastlines;  ///< the same rings as open lines, without the seams the data cut
    std::vector<QPolygonF> borders;     ///< land boundaries between countries
};

/// Reads ne_<scale>_land.shp and ne_<scale>_admin_0_boundary_lines_land.shp from `folder` and keeps what
/// lies in `window` (x longitude, may reach beyond -180 or 180; y latitude), densified to a degree per step.
/// Only shapes whose bounds meet the window are read whole. A file that cannot be read adds its message to
/// `errors` and leaves its layer empty.
MapLayers LoadMapLayers(const std::filesystem::path& folder, MapScale scale, const ClipRect& window,
                        std::vector<std::string>& errors);

/// The layers cut to what a view of the globe from space shows: land closed along the horizon, lines cut
/// there.
MapLayers CutToCap(const MapLayers& layers, const GlobeCap& cap);
