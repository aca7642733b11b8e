#include "plot/wind_barb.h"

#include <cmath>

#include "platform/image.h"
#include "plot/truncation.h"

namespace {

// Pi is taken as 3.14 and every point is truncated toward zero where it is formed: both deliberate, the
// drawn barbs depend on them pixel by pixel (a staff pointing down ends at 159, not 160).
constexpr double kPi = 3.14;
constexpr double kPerHalfTurn = 1.0 / 180.0;  // degrees to radians is kPi * kPerHalfTurn

constexpr double kPennantKnots = 50.0;
constexpr double kFullBarbKnots = 10.0;
// Below this a half barb is the only element.
constexpr double kLeastFullBarbKnots = 7.5;
// No decoded report comes near this (ff and fff give at most 999 m/s); at infinity, or wherever
// subtracting 50 would leave the speed unchanged, the element loop could not end, so such speeds draw
// nothing at all.
constexpr double kMostDrawnKnots = 1e6;

struct Point {
    int x;
    int y;
};

class Barb {
  public:
    Barb(const WindBarbGeometry& geometry, int angle, int x, int y) : m_x(x), m_y(y) {
        const double side = geometry.counterClockwise ? -90.0 : 90.0;
        const double phi = (static_cast<double>(angle) + side) * kPi * kPerHalfTurn;
        m_short = {TruncToInt32(x + geometry.halfBarbReach * std::cos(phi)),
                   TruncToInt32(y + geometry.halfBarbReach * std::sin(phi))};
        m_long = {TruncToInt32(x + geometry.fullBarbReach * std::cos(phi)),
                  TruncToInt32(y + geometry.fullBarbReach * std::sin(phi))};
        const double theta = static_cast<double>(angle) * kPi * kPerHalfTurn;
        m_cos = std::cos(theta);
        m_sin = std::sin(theta);
    }

    // On the staff line, t pixels out from the station point.
    Point staff(double t) const { return along(m_x, m_y, t); }
    // The tip of a full barb or a pennant's apex rooted at t.
    Point longTip(double t) const { return along(m_long.x, m_long.y, t); }
    // The tip of a half barb rooted at t.
    Point shortTip(double t) const { return along(m_short.x, m_short.y, t); }

    void line(Point from, Point to) { m_lines.push_back({from.x, from.y, to.x, to.y}); }
    void pennant(Point baseOut, Point baseIn, Point apex) {
        line(baseOut, apex);
        line(baseIn, apex);
        line(baseOut, baseIn);
        m_pennants.push_back({{baseOut.x, baseOut.y, baseIn.x, baseIn.y}, apex.x, apex.y});
    }
    WindBarbDrawing drawing() && { return {std::move(m_lines), std::move(m_pennants)}; }

  private:
    Point along(int x, int y, double t) const {
        return {TruncToInt32(x + t * m_cos), TruncToInt32(y + t * m_sin)};
    }

    int m_x;
    int m_y;
    Point m_short{};
    Point m_long{};
    double m_cos = 0.0;
    double m_sin = 0.0;
    std::vector<BarbLine> m_lines;
    std::vector<BarbTriangle> m_pennants;
};

// The wind symbol's lines and pennants; nothing for a speed that has no symbol.
Barb windBarb(double speedKnots, int angle, int x, int y, const WindBarbGeometry& geometry) {
    Barb barb(geometry, angle, x, y);
    if (!(speedKnots >= kLeastDrawnKnots)) return barb;  // calm, a negative speed, or not a number
    if (!(speedKnots < kMostDrawnKnots)) return barb;

    barb.line(barb.staff(geometry.staffStart), barb.staff(geometry.staffLength));

    double elementAt = geometry.staffLength;  // distance of the next element's root from the station point
    double knotsLeft = speedKnots;
    while (knotsLeft >= kLeastDrawnKnots) {
        // The thresholds are written as the products they were first checked with: a pennant from 49 kt,
        // a full barb from 7.5 kt.
        if (0.02 * knotsLeft >= 0.98) {
            barb.pennant(barb.staff(elementAt + geometry.pennantHalfBase),
                         barb.staff(elementAt - geometry.pennantHalfBase), barb.longTip(elementAt));
            knotsLeft -= kPennantKnots;
            elementAt -= geometry.pennantSpacing;
        } else if (0.1 * knotsLeft >= 0.75) {
            barb.line(barb.staff(elementAt), barb.longTip(elementAt + geometry.fullBarbLean));
            knotsLeft -= kFullBarbKnots;
            elementAt -= geometry.fullBarbSpacing;
        } else {
            if (speedKnots < kLeastFullBarbKnots) {
                const double loneAt = geometry.staffLength - geometry.fullBarbSpacing;
                barb.line(barb.staff(loneAt), barb.shortTip(loneAt + geometry.halfBarbLean));
            } else {
                barb.line(barb.staff(elementAt), barb.shortTip(elementAt + geometry.halfBarbLean));
            }
            break;
        }
    }
    return barb;
}

}  // namespace

std::vector<BarbLine> WindBarbLines(double speedKnots, int angle, int x, int y,
                                    const WindBarbGeometry& geometry) {
    return WindBarbOf(speedKnots, angle, x, y, geometry).lines;
}

WindBarbDrawing WindBarbOf(double speedKnots, int angle, int x, int y, const WindBarbGeometry& geometry) {
    return windBarb(speedKnots, angle, x, y, geometry).drawing();
}

void DrawWindBarb(double speedKnots, int angle, int x, int y, TImage& image) {
    const std::vector<BarbLine> lines = WindBarbLines(speedKnots, angle, x, y, kStationModelBarb);
    if (lines.empty()) return;
    TCanvas& canvas = image.Canvas();
    // The staff is drawn in whatever pen the canvas holds (the plot leaves it black); only the elements
    // after it are set to black explicitly.
    const auto draw = [&canvas](const BarbLine& line) {
        canvas.MoveTo(line.x1, line.y1);
        canvas.LineTo(line.x2, line.y2);
    };
    draw(lines.front());
    canvas.SetPenColor(clBlack);
    for (std::size_t i = 1; i < lines.size(); ++i) draw(lines[i]);
}
