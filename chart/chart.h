#pragma once

// chart/: many stations on one map: station table, projection (PROJ), map data (shapelib), decluttering and
// the chart's picture. Depends on plot/, platform/ and decode/; knows nothing of windows or the command line.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chart/chart_area.h"
#include "chart/declutter.h"
#include "chart/map_projection.h"
#include "plot/chart_observation.h"
#include "plot/pixel_box.h"

class PaintSurface;

/// The file formats a chart is written in.
enum class ChartFormat { Png, Svg, Pdf };

/// The paint surface's format for a chart format (the meteogram's too).
enum class SurfaceFormat;
SurfaceFormat SurfaceFormatOf(ChartFormat format);

/// The format a file name's ending asks for (.png, .svg or .pdf, in any case), or nothing.
std::optional<ChartFormat> ChartFormatOf(const std::filesystem::path& fileName);

/// Which Natural Earth scale the coastlines and borders come from.
enum class CoastlineDetail {
    Automatic,  ///< 1:50 million where the map shows at least kFineCoastPixelsPerDegree, else 1:110 million
    Medium,     ///< 1:50 million
    Coarse,     ///< 1:110 million
};

/// Pixels per degree of latitude from which an automatic chart takes the finer coastlines.
inline constexpr double kFineCoastPixelsPerDegree = 12.0;

inline constexpr int kDefaultChartWidth = 1200;
inline constexpr int kDefaultChartHeight = 900;
/// The smallest and largest chart sides, pixels.
inline constexpr int kLeastChartSide = 320;
inline constexpr int kMostChartSide = 8192;

/// The least and greatest enlargement of a chart's models, texts, symbols and lines (ChartRequest::scale).
inline constexpr double kLeastChartScale = 0.5;
inline constexpr double kMostChartScale = 4.0;

/// Isobars are drawn every this many hPa unless the request says otherwise.
inline constexpr double kDefaultIsobarIntervalHpa = 4.0;
/// The finest and coarsest interval of any analysed field, in its unit (hPa, degrees Celsius).
inline constexpr double kLeastAnalysisInterval = 0.5;
inline constexpr double kMostAnalysisInterval = 100.0;

/// The objective analysis drawn under the station models: each field's contour interval, or nothing for no
/// lines of that field. Each field is analysed from the stations that report it (two-pass Barnes, see
/// chart/barnes_analysis.h) and drawn only near them.
struct ChartAnalysis {
    /// Isobars of the sea-level pressure (4PPPP), hPa, with H and L at the highs and lows.
    std::optional<double> isobarIntervalHpa = kDefaultIsobarIntervalHpa;
    /// Isotherms of the air temperature, degrees Celsius.
    std::optional<double> isothermIntervalC;
    /// Isallobars of the 3-hour pressure change (5appp), hPa.
    std::optional<double> isallobarIntervalHpa;
};

/// What to chart and how.
struct ChartRequest {
    /// The observations, in input order: where two station models would collide, the more complete report
    /// is drawn (of equals, the one with fewer neighbours, then the earlier one).
    std::vector<ChartObservation> stations;
    /// The area to show; without it the area is fitted to the stations (EnclosingArea), with room round it
    /// for the models at its edges.
    std::optional<ChartArea> area;
    /// A PROJ string or CRS for the map; without it DefaultProjection(area).
    std::optional<std::string> projection;
    int width = kDefaultChartWidth;  ///< pixels (SVG user units, PDF points)
    int height = kDefaultChartHeight;
    /// The title line above the map, UTF-8: heading, day and hour of the bulletin, as the caller words it.
    std::string title;
    /// The folder holding res/ with the symbol files; empty for the current directory.
    std::filesystem::path symbolRoot;
    /// The folder holding data/naturalearth/; empty for the current directory.
    std::filesystem::path dataRoot;
    /// Stations the caller could not place (not in the station table); counted in the footer.
    int stationsWithoutPosition = 0;
    CoastlineDetail coastlines = CoastlineDetail::Automatic;
    /// Reports the caller did not draw because they are of other times than the chart's, and versions of
    /// its observations that another version replaces (earlier versions, duplicates); counted in the
    /// footer apart from the models left out for room.
    int reportsOfOtherTimes = 0;
    int replacedVersions = 0;
    /// A PDF surface to draw the chart on as its next page, for a document of many charts (the caller
    /// finishes it); the result then holds no bytes. Null: the chart is a file of its own.
    PaintSurface* pdfDocument = nullptr;
    ChartAnalysis analysis;
    /// Each model with its station's identifier under it (the WMO index, or the call sign of a ship).
    bool stationIds = false;
    /// A legend in a corner of the map (the one where it hides the fewest models; no model is drawn under
    /// it): the units of the models' figures, the wind symbol's parts, the analysis's intervals, the
    /// projection and a scale bar.
    bool legend = false;
    /// How much larger than at the default everything is drawn, kLeastChartScale to kMostChartScale: the
    /// chart is laid out at width / scale by height / scale and drawn enlarged, so a 4800 x 3600 chart at
    /// scale 4 is the 1200 x 900 one at four times the resolution. Both sides / scale must be at least
    /// kLeastChartSide.
    double scale = 1.0;
};

/// What became of one station.
enum class StationOutcome {
    Drawn,
    LeftOut,  ///< decluttering: it would meet a model drawn before it, or reach past the frame; or thinning:
              ///< more complete reports stood within the spacing of it
    OutsideMap,  ///< its point lies outside the map's frame
    NoPosition,  ///< its latitude or longitude is not a number or off the globe
};

/// Where one station went.
struct StationPlacement {
    StationOutcome outcome = StationOutcome::NoPosition;
    /// The station pixel: the model's origin, whose middle (x + 0.5, y + 0.5) is the projected point cut to
    /// its pixel. Set for Drawn and LeftOut.
    int x = 0;
    int y = 0;
    /// What the model's parts cover in picture pixels (symbols by their ink), and its whole box, for Drawn
    /// and LeftOut; null for a station thinned away before its model was laid out, as most are where the
    /// frame holds far more stations than it can show. (Kept apart from the placement, which a million
    /// stations have, so that those never laid out cost no room for it.)
    std::shared_ptr<const ModelFootprint> footprint;

    /// The model's box in picture pixels; empty where no model was laid out.
    PixelBox Box() const { return footprint ? footprint->box : PixelBox{}; }
};

/// What a label or mark of the analysis shows.
enum class AnalysisMarkKind { IsobarLabel, IsothermLabel, IsallobarLabel, High, Low };

/// A label on an analysed line, or an H or L with its value, as placed: never over a drawn station model,
/// another mark or the frame.
struct AnalysisMark {
    AnalysisMarkKind kind = AnalysisMarkKind::IsobarLabel;
    std::string text;  ///< "1012"; for H and L the value under the letter, empty where only the letter fits
    PixelBox box;      ///< the whole mark, picture pixels
    double x = 0.0;    ///< the point it marks: on its line, or the centre of the high or low
    double y = 0.0;
};

/// The chart made, or why it could not be. RenderChart gives its pixels in the picture's pixels; a
/// ChartLayout's result is in layout pixels (the picture's divided by the request's scale).
struct ChartResult {
    /// The encoded file; empty when the chart could not be made at all (see errors).
    std::string bytes;
    int drawn = 0;            ///< station models drawn
    int leftOut = 0;          ///< left out by decluttering
    int outsideMap = 0;       ///< stations whose point lies outside the frame
    int withoutPosition = 0;  ///< the request's count and the stations without a usable position
    /// One per requested station, in the same order.
    std::vector<StationPlacement> placements;
    /// The labels and the highs and lows drawn, in drawing order.
    std::vector<AnalysisMark> analysisMarks;
    int isobarStations = 0;  ///< distinct station positions the isobars were analysed from
    int isobarLines = 0;     ///< isobar lines drawn (a line cut by the frame counts once per piece)
    /// What went wrong, each once, in the order met: a bad request (and then no bytes), or map data or symbol
    /// files that could not be read (the chart is still made, without them). Symbol files give the bitmap
    /// loader's own message.
    std::vector<std::string> errors;

    /// How the map was made: a pixel is frame centre + (projected point - centre) * pixelsPerUnit, y down.
    ChartArea area;
    std::string projection;
    /// The longitude the projection takes longitudes on from (MapProjection::Create), for an area across
    /// the projection's antimeridian.
    std::optional<double> continuousAround;
    PixelBox frame;
    double pixelsPerUnit = 0.0;
    MapPoint centre;
};

/// Draws the surface chart: the map (land, coastlines, country borders, a labelled graticule), the analysed
/// lines with their labels and centres, a station model at each station that has room, the title above and a
/// footer counting what was left out, then encodes it. In the SVG each model is one `<g data-station="..."
/// data-lat="..." data-lon="...">` element translated to its station pixel. Never throws for a bad request;
/// needs the application object. The chart is laid out (LayOutChart) and painted (PaintChart), see
/// chart/chart_layout.h.
ChartResult RenderChart(const ChartRequest& request, ChartFormat format);
