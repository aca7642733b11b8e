#pragma once

#include <QByteArray>

#include "tools/symbols/pixel_canvas.h"

/// The symbol's marks as an SVG document of width x height user units, one unit per pixel of its bitmap:
/// the vector form that SVG and PDF charts draw instead of the bitmap, sharp at any scale.
/// - Lines and arcs are strokes one unit wide through the centres of the pixels the bitmap fills, with square
///   ends, so that they cover the same pixels; a sector is filled out to its box's edges.
/// - A glyph of pixel rows is drawn from its outline marks, or as its squares when it has none.
/// - The white a symbol encloses stays white, as on its stamp: a white fill under the marks covers what their
///   strokes close in. Everything else is left transparent.
/// Every call gives the same bytes.
QByteArray VectorSymbol(const Drawing& drawing, int width, int height);
