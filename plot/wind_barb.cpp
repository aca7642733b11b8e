#include "plot/wind_barb.h"

#include <cmath>

#include "platform/image.h"
#include "plot/truncation.h"

namespace {

// Pi is taken as 3.14 and every point is truncated toward zero where it is formed: both deliberate, the
// drawn barbs depend on them pixel by pixel (a staff pointing down ends at 159, not 160).
constexpr double kPi = 3.14;
constexpr double kPerHalfTurn = 1.0 / 180.0;  // degrees to radians is kPi * kPerHalfTurn

constexpr double kStaffLength = 60.0;
constexpr double kPennantKnots = 50.0;
constexpr double kFullBarbKnots = 10.0;
constexpr double kLeastDrawnKnots = 2.5;
constexpr double kPennantSpacing = 8.0;
constexpr double kPennantHalfBase = 4.0;
constexpr double kFullBarbSpacing = 4.0;
constexpr double kFullBarbLean = 5.0;
constexpr double kHalfBarbLean = 2.5;
// Where a half barb drawn alone sits: one full-barb step in from the staff's end.
constexpr double kLoneHalfBarbAt = 56.0;
constexpr double kLoneHalfBarbTipAt = 58.5;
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
    Barb(TCanvas& canvas, int angle, int x, int y) : m_canvas(canvas), m_x(x), m_y(y) {
        const double phi = (static_cast<double>(angle) + 90.0) * kPi * kPerHalfTurn;
        m_short = {TruncToInt32(x + 7.0 * std::cos(phi)), TruncToInt32(y + 7.0 * std::sin(phi))};
        m_long = {TruncToInt32(x + 14.0 * std::cos(phi)), TruncToInt32(y + 14.0 * std::sin(phi))};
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

    void line(Point from, Point to) {
        m_canvas.MoveTo(from.x, from.y);
        m_canvas.LineTo(to.x, to.y);
    }

  private:
    Point along(int x, int y, double t) const {
        return {TruncToInt32(x + t * m_cos), TruncToInt32(y + t * m_sin)};
    }

    TCanvas& m_canvas;
    int m_x;
    int m_y;
    Point m_short{};
    Point m_long{};
    double m_cos = 0.0;
    double m_sin = 0.0;
};

}  // namespace

void DrawWindBarb(double speedKnots, int angle, int x, int y, TImage& image) {
    if (!(speedKnots >= kLeastDrawnKnots)) return;  // calm, a negative speed, or not a number
    if (!(speedKnots < kMostDrawnKnots)) return;

    TCanvas& canvas = image.Canvas();
    Barb barb(canvas, angle, x, y);
    // The staff is drawn in whatever pen the canvas holds (the plot leaves it black); only the elements
    // after it are set to black explicitly.
    barb.line({x, y}, barb.staff(kStaffLength));
    canvas.SetPenColor(clBlack);

    double elementAt = kStaffLength;  // distance of the next element's root from the station point
    double knotsLeft = speedKnots;
    while (knotsLeft >= kLeastDrawnKnots) {
        // The thresholds are written as the products they were first checked with: a pennant from 49 kt,
        // a full barb from 7.5 kt.
        if (0.02 * knotsLeft >= 0.98) {
            barb.line(barb.staff(elementAt + kPennantHalfBase), barb.longTip(elementAt));
            barb.line(barb.staff(elementAt - kPennantHalfBase), barb.longTip(elementAt));
            barb.line(barb.staff(elementAt + kPennantHalfBase), barb.staff(elementAt - kPennantHalfBase));
            knotsLeft -= kPennantKnots;
            elementAt -= kPennantSpacing;
        } else if (0.1 * knotsLeft >= 0.75) {
            barb.line(barb.staff(elementAt), barb.longTip(elementAt + kFullBarbLean));
            knotsLeft -= kFullBarbKnots;
            elementAt -= kFullBarbSpacing;
        } else {
            if (speedKnots < kLeastFullBarbKnots) {
                barb.line(barb.staff(kLoneHalfBarbAt), barb.shortTip(kLoneHalfBarbTipAt));
            } else {
                barb.line(barb.staff(elementAt), barb.shortTip(elementAt + kHalfBarbLean));
            }
            break;
        }
    }
}
