#pragma once

#include <QPolygonF>
#include <vector>

#include "chart/map_projection.h"

/// Whether the position lies in the cap (within its radius of its centre, along the sphere).
bool InCap(const GlobeCap& cap, GeoPoint point);

/// The cap's edge as a closed ring of positions (x longitude, y latitude), a degree of its circle apart.
QPolygonF CapOutline(const GlobeCap& cap);

/// The part of the closed ring (x longitude, y latitude; a piece of land smaller than a hemisphere) that
/// lies in the cap, as one ring; empty when none does. Where the ring leaves the cap it is closed along the
/// cap's edge, a degree a step, so that a projection draws it along the horizon. A ring round the cap's
/// centre (a continent under a view from space) is closed over the centre.
QPolygonF ClipRingToCap(const QPolygonF& ring, const GlobeCap& cap);

/// The parts of the open line (x longitude, y latitude) that lie in the cap, in order.
std::vector<QPolygonF> ClipPolylineToCap(const QPolygonF& line, const GlobeCap& cap);
