#pragma once

#include <vector>

class TImage;

/// The proportions of a wind symbol, pixels along and across its staff.
struct WindBarbGeometry {
    double staffStart;       ///< where the staff begins, out from the station point
    double staffLength;      ///< where it ends, the free end, out from the station point
    double pennantSpacing;   ///< from one pennant's middle to the next one's
    double pennantHalfBase;  ///< half a pennant's base on the staff
    double fullBarbSpacing;  ///< from one barb's root to the next one's
    double fullBarbLean;     ///< how far a full barb's tip lies outward of its root, along the staff
    double halfBarbLean;     ///< the same for a half barb
    double fullBarbReach;    ///< how far a full barb's tip (and a pennant's apex) stands off the staff
    double halfBarbReach;    ///< the same for a half barb
    bool counterClockwise;   ///< elements on the anticlockwise side of the staff instead of the clockwise one
};

/// The 200 x 200 station model's wind symbol: a 60-pixel staff from the station point.
inline constexpr WindBarbGeometry kStationModelBarb = {0.0, 60.0, 8.0, 4.0, 4.0, 5.0, 2.5, 14.0, 7.0, false};

/// The lightest wind, knots, that has a wind symbol: below it WindBarbLines gives no lines, the staff
/// included.
inline constexpr double kLeastDrawnKnots = 2.5;

/// A line of a wind symbol, in whole pixels.
struct BarbLine {
    int x1;
    int y1;
    int x2;
    int y2;
};

/// The lines of the wind symbol from the station point (x, y), in drawing order: the staff at `angle`
/// degrees (clockwise on screen from +x: 0 right, 90 down, -90 up), then pennants (50 kt), full barbs
/// (10 kt) and a half barb (5 kt) from the free end inwards; a half barb alone sits one full-barb step in
/// from the end. Every point is cut toward zero where it is formed. `speedKnots` below 2.5, not a number, or
/// 1e6 and beyond gives no lines.
std::vector<BarbLine> WindBarbLines(double speedKnots, int angle, int x, int y,
                                    const WindBarbGeometry& geometry);

/// A pennant's triangle: the base's ends on the staff, then the apex.
struct BarbTriangle {
    BarbLine base;
    int apexX;
    int apexY;
};

/// A wind symbol: its lines, as WindBarbLines gives them, and the triangles of the pennants they outline, in
/// the same order. WMO draws a pennant solid, so charts fill them.
struct WindBarbDrawing {
    std::vector<BarbLine> lines;
    std::vector<BarbTriangle> pennants;
};

/// The wind symbol of WindBarbLines for the same arguments, with its pennants' triangles.
WindBarbDrawing WindBarbOf(double speedKnots, int angle, int x, int y, const WindBarbGeometry& geometry);

/// Draws the wind symbol from the station point (x, y): a 60-pixel staff at `angle` degrees (clockwise on
/// screen from +x: 0 right, 90 down, -90 up), with pennants (50 kt), full barbs (10 kt) and a half barb
/// (5 kt) from the free end inwards, on the clockwise side. `speedKnots` below 2.5, or not a number, draws
/// nothing. Coordinates are pixels of the picture.
void DrawWindBarb(double speedKnots, int angle, int x, int y, TImage& image);
