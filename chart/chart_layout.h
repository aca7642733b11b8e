#pragma once

#include <QPointF>
#include <QPolygonF>
#include <QString>
#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "chart/chart.h"
#include "chart/chart_legend.h"
#include "chart/geo_clip.h"
#include "chart/map_layers.h"
#include "platform/paint_surface.h"
#include "plot/chart_station_model.h"

class QPainter;
class SymbolStore;

/// A text of the chart as placed: its cell's top-left corner, picture pixels.
struct ChartText {
    QPointF topLeft;
    QString text;
};

/// A line of the analysis as drawn: cut to the frame and broken under the marks.
struct ChartLine {
    QPolygonF points;
    LinePen pen;
};

/// A station model that is drawn, at its station pixel.
struct ChartPlacedModel {
    std::size_t station = 0;  ///< index into the request's stations (and the result's placements)
    std::string name;         ///< the station, as the SVG names its group
    double latitude = 0.0;
    double longitude = 0.0;
    QPointF origin;  ///< the station pixel, the model's (0, 0)
    ChartStationModel model;
};

/// A chart laid out and not yet painted: every line, fill, text and model in layout pixels (the picture's
/// pixels divided by `scale`), with what became of each station. A plain value: painting it again gives the
/// same picture, on any surface.
struct ChartLayout {
    /// Counts, placements, marks, the map's geometry and the errors, in layout pixels; its bytes are empty.
    ChartResult result;
    int width = 0;  ///< the picture, pixels
    int height = 0;
    double scale = 1.0;  ///< picture pixels per layout pixel: the surface is scaled so before painting
    QString title;       ///< the request's title as the document names it (not elided)
    /// A globe view's horizon, or the whole Earth's edge on a map whose frame reaches off it, cut a pixel
    /// outside the frame: the sea inside it, a coast-coloured line round.
    std::optional<QPolygonF> limb;
    std::vector<QPolygonF> land;        ///< rings, filled together with the odd-even rule
    std::vector<QPolygonF> borders;     ///< cut to the frame
    std::vector<QPolygonF> coastlines;  ///< cut to the frame
    std::vector<QPolygonF> graticule;   ///< cut to the frame
    std::vector<ChartText> graticuleLabels;
    std::vector<ChartLine> analysisLines;  ///< in drawing order, isobars last
    std::vector<ChartPlacedModel> models;  ///< the drawn models, in the request's order
    ChartText titleLine;                   ///< elided to the width
    ChartText credit;
    ChartText footer;  ///< the counts, elided to the room the credit leaves
    /// Where asked for and where it fits in the frame.
    std::optional<ChartLegend> legend;
    /// The symbols the models are drawn with, loaded while laying them out (their ink decides how close
    /// neighbours may come).
    std::shared_ptr<SymbolStore> symbols;

    /// Whether there is anything to paint: false when the request could not be charted (see result.errors).
    bool Valid() const { return width > 0 && height > 0; }
};

/// What a window keeps between the charts of one session, so that a new view of the same stations does not
/// read files again: the symbol files, and the map data of the windows asked for lately.
class ChartCache {
  public:
    ChartCache();
    ~ChartCache();
    ChartCache(const ChartCache&) = delete;
    ChartCache& operator=(const ChartCache&) = delete;

    /// The symbols under the root, one store per root for the cache's life.
    std::shared_ptr<SymbolStore> Symbols(const std::filesystem::path& root);
    /// The map data of the folder and scale in the window, read once; the messages of a file that could not
    /// be read are added to `errors` each time.
    const MapLayers& Layers(const std::filesystem::path& folder, MapScale scale, const ClipRect& window,
                            std::vector<std::string>& errors);

  private:
    struct Read {
        MapLayers layers;
        std::vector<std::string> errors;
    };
    using LayersKey = std::tuple<std::string, int, double, double, double, double>;

    std::map<std::string, std::shared_ptr<SymbolStore>> m_symbols;
    std::map<LayersKey, Read> m_layers;
};

/// Lays out the surface chart RenderChart draws: projection, map layers in pixels, graticule and its labels,
/// the analysis with its marks, the station models placed and decluttered, title and footer. Paints nothing
/// and never throws for a bad request (result.errors says why, and the layout is not Valid()). With a cache,
/// symbols and map data come from it and go into it. Needs the application object (fonts).
ChartLayout LayOutChart(const ChartRequest& request, ChartCache* cache = nullptr);

/// Paints the whole chart onto the surface, as RenderChart does.
void PaintChart(PaintSurface& surface, const ChartLayout& layout);
/// Paints all but the station models: sea, land, lines, graticule, frame, analysis, title and footer.
void PaintChartBackground(PaintSurface& surface, const ChartLayout& layout);
/// Paints the drawn station models alone.
void PaintChartModels(PaintSurface& surface, const ChartLayout& layout);
