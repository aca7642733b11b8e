#pragma once

#include <QPolygonF>
#include <QString>
#include <array>
#include <vector>

#include "chart/geo_clip.h"

/// The spacings the graticule may take, degrees, finest first.
inline constexpr std::array<double, 9> kGraticuleSteps = {0.25, 0.5, 1, 2, 5, 10, 15, 30, 45};
/// The most lines a graticule puts across the larger side of a window.
inline constexpr int kMostGraticuleLines = 6;

/// The finest spacing of kGraticuleSteps that puts at most kMostGraticuleLines lines across `extentDegrees`.
double GraticuleStep(double extentDegrees);

/// A meridian or a parallel through a window, as a geographic line (x longitude, y latitude).
struct GraticuleLine {
    bool meridian = false;
    double degrees = 0.0;  ///< the line's longitude (as unwrapped in the window) or latitude
    QPolygonF points;
};

/// Every meridian and parallel at a multiple of `step` within the window, densified so a projection bends
/// them; meridians stop short of the poles, where they all meet. Bounded: a step finer than the window
/// allows for the lines to be counted gives none.
std::vector<GraticuleLine> GraticuleLines(const ClipRect& window, double step);

/// The label of a line: "82°W", "22.5°N", "0°", "180°"; longitudes are wrapped into -180 to 180 first.
QString DegreeLabel(double degrees, bool meridian);
