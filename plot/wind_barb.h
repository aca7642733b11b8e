#pragma once

class TImage;

/// Draws the wind symbol from the station point (x, y): a 60-pixel staff at `angle` degrees (clockwise on
/// screen from +x: 0 right, 90 down, -90 up), with pennants (50 kt), full barbs (10 kt) and a half barb
/// (5 kt) from the free end inwards, on the clockwise side. `speedKnots` below 2.5, or not a number, draws
/// nothing. Coordinates are pixels of the picture.
void DrawWindBarb(double speedKnots, int angle, int x, int y, TImage& image);
