#include "chart/graticule.h"

#include <cmath>

namespace {

// Lines are drawn in steps of this many degrees of their own length.
constexpr double kLineStepDegrees = 0.5;
// Meridians end this far from the poles: near there they crowd into one blot.
constexpr double kMeridianPoleGap = 2.0;
// No window needs more lines each way; a finer request is refused rather than looped through.
constexpr double kMostLinesEachWay = 2000;

}  // namespace

double GraticuleStep(double extentDegrees) {
    for (const double step : kGraticuleSteps) {
        if (extentDegrees / step <= kMostGraticuleLines) return step;
    }
    return kGraticuleSteps.back();
}

std::vector<GraticuleLine> GraticuleLines(const ClipRect& window, double step) {
    std::vector<GraticuleLine> lines;
    if (!(step > 0) || (window.xMax - window.xMin) / step > kMostLinesEachWay ||
        (window.yMax - window.yMin) / step > kMostLinesEachWay) {
        return lines;
    }
    const double south = std::max(window.yMin, -90 + kMeridianPoleGap);
    const double north = std::min(window.yMax, 90 - kMeridianPoleGap);
    // A window of the whole circle stops a hair short of its far meridian, which is drawn all the same.
    constexpr double kFarMeridianTolerance = 1e-5;
    for (double k = std::ceil((window.xMin - kFarMeridianTolerance) / step);
         k * step <= window.xMax + kFarMeridianTolerance; ++k) {
        if (south >= north) break;
        GraticuleLine line{true, k * step, QPolygonF({QPointF(k * step, south), QPointF(k * step, north)})};
        line.points = Densified(line.points, kLineStepDegrees);
        lines.push_back(std::move(line));
    }
    for (double k = std::ceil(window.yMin / step); k * step <= window.yMax; ++k) {
        const double lat = k * step;
        if (std::fabs(lat) >= 90) continue;
        GraticuleLine line{false, lat, QPolygonF({QPointF(window.xMin, lat), QPointF(window.xMax, lat)})};
        line.points = Densified(line.points, kLineStepDegrees);
        lines.push_back(std::move(line));
    }
    return lines;
}

QString DegreeLabel(double degrees, bool meridian) {
    double value = meridian ? std::remainder(degrees, 360.0) : degrees;
    if (std::fabs(value) < 1e-9) value = 0;
    // Whole steps show no decimals; quarter and half degrees show what they need.
    QString number = QString::number(std::fabs(value), 'f', 2);
    while (number.endsWith(QLatin1Char('0'))) number.chop(1);
    if (number.endsWith(QLatin1Char('.'))) number.chop(1);
    QString label = number + QChar(0x00B0);
    if (value == 0 || (meridian && std::fabs(value) == 180)) return label;
    if (meridian) return label + (value > 0 ? QLatin1Char('E') : QLatin1Char('W'));
    return label + (value > 0 ? QLatin1Char('N') : QLatin1Char('S'));
}
