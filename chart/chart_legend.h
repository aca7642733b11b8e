#pragma once

#include <QLineF>
#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <vector>

#include "plot/pixel_box.h"

struct ChartAnalysis;
struct ChartObservation;
class MapProjection;
class MapView;
class PaintSurface;
class TextMetrics;

/// A text of the legend: its cell's top-left corner, layout pixels.
struct LegendText {
    QPointF topLeft;
    QString text;
};

/// A wind symbol's pennant as filled: the triangle of its corners moved onto the middles of the pixels its
/// unsmoothed outline covers, so that the fill meets the outline.
QPolygonF PennantPolygon(double x1, double y1, double x2, double y2, double x3, double y3);

/// The chart's legend as placed, in layout pixels: a white box on the map with what the models' figures
/// mean, the wind symbol's parts, the analysis's intervals, the projection and a scale bar.
struct ChartLegend {
    PixelBox box;                   ///< the whole legend, its frame included; no drawn model meets it
    std::vector<LegendText> texts;  ///< top to bottom
    /// The wind samples (a half barb, a barb and a pennant, each on its staff), 1 pixel wide.
    std::vector<QLineF> windLines;
    /// The pennant's triangle, filled under its lines.
    std::vector<QPolygonF> windPennants;
    /// The scale bar from its 0 to its far end, horizontal; null where the map has no scale at the legend
    /// (a corner off the globe). Its length in pixels stands for scaleBarKm along the map at that place.
    QLineF scaleBar;
    double scaleBarKm = 0.0;
};

/// The corners the legend may take, in the order one is chosen among those that hide equally many models.
enum class LegendCorner { BottomLeft, BottomRight, TopLeft, TopRight };

/// The legend's lines of text, top to bottom, before the wind samples, after them, and the scale bar's
/// label: what each figure of a model means, the intervals of the fields analysed, and the projection.
struct LegendWording {
    std::vector<QString> figures;
    QString wind;
    std::vector<QString> analysis;
    QString projection;
};
LegendWording WordLegend(const ChartAnalysis& analysis, const MapProjection& projection);

/// A round distance for a scale bar, km: the longest of 1, 2 or 5 times a power of ten that is no more than
/// `mostKm`; 0 for no positive finite distance.
double RoundScaleKm(double mostKm);

/// Lays out the legend in the corner of the frame where the fewest stations have their point within
/// `modelReach` pixels of it (so the fewest models are lost under it), kept a few pixels inside the frame,
/// with a scale bar measured where it is drawn: the bar's ends turned back into positions and their
/// geodesic distance. Texts are measured in the wider of `metrics` (CanvasFont's) and its SVG fallback.
/// Nothing (an empty box) where the legend does not fit in the frame.
ChartLegend LayOutLegend(const LegendWording& wording, const MapView& view, const MapProjection& projection,
                         const std::vector<ChartObservation>& stations, double modelReach,
                         const TextMetrics& metrics);

/// Paints the legend as laid out, its texts in the chart's label font (CanvasFont), which LayOutLegend must
/// have been given the metrics of.
void PaintLegend(PaintSurface& surface, const ChartLegend& legend);
