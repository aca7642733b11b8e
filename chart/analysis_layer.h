#pragma once

#include <QPolygonF>
#include <vector>

#include "chart/chart.h"
#include "chart/chart_layout.h"

class MapView;
class PaintSurface;

/// Lays out the request's analysed fields over the map and under the station models: each field analysed on
/// a grid over the frame from the stations that report it (those within a quarter of the frame's size of
/// it), its contour lines cut to the frame, labelled along the lines, and for the isobars H and L at the
/// highs and lows. Labels and centres go only where no drawn station model is (result.placements must be
/// filled) and not in `taken` (the legend's box; empty for none), and are left out where no such place is
/// near; lines break under them. Where the frame reaches off the Earth, `earth` is the Earth's edge in
/// pixels (not cut to the frame), and nothing is analysed outside it. Fills the result's marks and counts;
/// gives the lines to draw, in drawing order.
std::vector<ChartLine> LayOutAnalysis(const MapView& view, const ChartRequest& request, ChartResult& result,
                                      const PixelBox& taken = {}, const QPolygonF* earth = nullptr);

/// Paints the labels and the highs and lows as placed.
void PaintAnalysisMarks(PaintSurface& surface, const std::vector<AnalysisMark>& marks);
