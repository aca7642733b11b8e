#include "chart/analysis_layer.h"

#include <QFont>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <tuple>
#include <utility>

#include "chart/barnes_analysis.h"
#include "chart/contours.h"
#include "chart/geo_clip.h"
#include "chart/map_view.h"
#include "platform/canvas.h"
#include "platform/paint_surface.h"
#include "platform/text_metrics.h"

namespace {

// The grid step follows the network: half a station spacing resolves all the analysis keeps, but never
// coarser than a few pixels, so that curves stay smooth, nor finer, which would only cost time.
constexpr double kLeastGridPixels = 4;
constexpr double kMostGridPixels = 8;
// On the largest charts the step grows so the grid stays within this many nodes (and its sums in memory).
constexpr double kMostGridNodes = 1'000'000;
// A high or low stands out within this many station spacings, by at least this fraction of the interval:
// less would mark the ripples of a flat field.
constexpr double kCentreReachSpacings = 3;
constexpr double kCentreDepthIntervals = 0.1;
// A network denser than this many stations in reach is averaged into cells of the finest grid step before
// it is analysed: the lines a chart can show are the same, at a fraction of the cost in time and memory.
constexpr std::size_t kMostAnalysedStations = 50'000;
// Stations this far outside the frame, as a fraction of its larger side, still shape the lines inside it.
constexpr double kReachFraction = 0.25;

// Labels keep this clear of models, frame and each other; a label repeats along a line this often.
constexpr double kModelClearance = 2;
constexpr double kMarkClearance = 3;
constexpr double kLabelPadding = 2;
constexpr double kLabelEvery = 320;
constexpr double kLeastLabelledLength = 80;
// How far along its line a label may slide from its ideal place, and the steps it slides by.
constexpr double kLabelSlide = 120;
constexpr double kLabelSlideStep = 10;
// How far an H or L may move from its centre to find room, and the steps of the search: a dense chart has
// a model near most centres, and a letter beside one still reads as that centre's.
constexpr double kCentreShift = 60;
constexpr double kCentreShiftStep = 4;
constexpr int kCentreDirections = 16;
constexpr int kCentreLetterPixels = 20;

// Colours, 0x00BBGGRR: isobars the strongest analysis ink, the other fields dashed and lighter.
constexpr TColor kIsobarColor = 0x8C3214;
constexpr TColor kIsothermColor = 0x2828C8;
constexpr TColor kIsallobarColor = 0x962882;
constexpr TColor kHighColor = 0xC83C00;
constexpr TColor kLowColor = 0x0000C8;

enum class Field { Isobars, Isotherms, Isallobars };

struct FieldStyle {
    AnalysisMarkKind label;
    LinePen pen;
    bool signedLabels;  // "+2" for a rise
};

// The H and L of a centre: bold and larger than the labels.
QFont centreLetterFont() {
    QFont font = CanvasFont();
    font.setPixelSize(kCentreLetterPixels);
    font.setBold(true);
    return font;
}

FieldStyle styleOf(Field field) {
    switch (field) {
        case Field::Isotherms:
            return {AnalysisMarkKind::IsothermLabel, LinePen{kIsothermColor, 1.0, true, true}, false};
        case Field::Isallobars:
            return {AnalysisMarkKind::IsallobarLabel, LinePen{kIsallobarColor, 1.0, true, true}, true};
        case Field::Isobars:
            break;
    }
    return {AnalysisMarkKind::IsobarLabel, LinePen{kIsobarColor, 1.3, false, true}, false};
}

std::optional<double> valueOf(const ChartObservation& station, Field field) {
    switch (field) {
        case Field::Isotherms:
            return station.airTemperatureC;
        case Field::Isallobars:
            return station.pressureChangeHpa;
        case Field::Isobars:
            break;
    }
    return station.seaLevelPressureHpa;
}

// A level as its label reads: whole numbers without decimals, else one decimal (a 2.5 interval).
QString levelText(double level, double interval, bool withSign) {
    const bool whole = interval == std::round(interval);
    double shown = whole ? std::round(level) : std::round(level * 10) / 10;
    if (shown == 0) shown = 0;  // no "-0"
    QString text = QString::number(shown, 'f', whole ? 0 : 1);
    if (withSign && shown > 0) text.prepend(QLatin1Char('+'));
    return text;
}

// The boxes marks must keep clear of, in buckets so a test visits only its neighbourhood.
class Occupancy {
  public:
    explicit Occupancy(const PixelBox& frame) : m_frame(frame) {
        m_columns = std::max(1, static_cast<int>(std::ceil(frame.Width() / kCell)));
        m_rows = std::max(1, static_cast<int>(std::ceil(frame.Height() / kCell)));
        m_cells.resize(static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows));
    }

    void Add(const PixelBox& box) {
        const std::size_t index = m_boxes.size();
        m_boxes.push_back(box);
        forCells(box, [&](std::size_t cell) { m_cells[cell].push_back(index); });
    }

    // Whether the box lies inside the frame and clear of every box added.
    bool Free(const PixelBox& box) const {
        if (!m_frame.Contains(box)) return false;
        bool free = true;
        forCells(box, [&](std::size_t cell) {
            for (const std::size_t i : m_cells[cell]) free = free && !m_boxes[i].Overlaps(box);
        });
        return free;
    }

  private:
    static constexpr double kCell = 64;

    // Calls visit with the index of every bucket the box reaches.
    template <class Visit>
    void forCells(const PixelBox& box, Visit&& visit) const {
        const auto span = [](double low, double high, double origin, int count) {
            const auto cell = [&](double v) {
                return static_cast<int>(std::clamp(std::floor((v - origin) / kCell), 0.0, count - 1.0));
            };
            return std::pair{cell(low), cell(high)};
        };
        const auto [c0, c1] = span(box.left, box.right, m_frame.left, m_columns);
        const auto [r0, r1] = span(box.top, box.bottom, m_frame.top, m_rows);
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c)
                visit(static_cast<std::size_t>(r) * static_cast<std::size_t>(m_columns) +
                      static_cast<std::size_t>(c));
        }
    }

    PixelBox m_frame;
    int m_columns = 1;
    int m_rows = 1;
    std::vector<PixelBox> m_boxes;
    std::vector<std::vector<std::size_t>> m_cells;
};

// The stations averaged over square cells of the side (map units): one station per cell that holds any, at
// their mean position with their mean value, in the order of each cell's first station.
std::vector<AnalysisPoint> averagedInCells(const std::vector<AnalysisPoint>& points, double side) {
    struct Cell {
        std::int64_t column;
        std::int64_t row;
        std::size_t first;
    };
    std::vector<Cell> cells;
    cells.reserve(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        cells.push_back({static_cast<std::int64_t>(std::floor(points[i].x / side)),
                         static_cast<std::int64_t>(std::floor(points[i].y / side)), i});
    }
    std::sort(cells.begin(), cells.end(), [](const Cell& a, const Cell& b) {
        return std::tie(a.column, a.row, a.first) < std::tie(b.column, b.row, b.first);
    });
    std::vector<std::pair<std::size_t, AnalysisPoint>> averaged;
    for (std::size_t from = 0; from < cells.size();) {
        std::size_t to = from;
        AnalysisPoint sum{0, 0, 0};
        while (to < cells.size() && cells[to].column == cells[from].column &&
               cells[to].row == cells[from].row) {
            const AnalysisPoint& p = points[cells[to].first];
            sum.x += p.x;
            sum.y += p.y;
            sum.value += p.value;
            ++to;
        }
        const auto n = static_cast<double>(to - from);
        averaged.push_back({cells[from].first, {sum.x / n, sum.y / n, sum.value / n}});
        from = to;
    }
    std::sort(averaged.begin(), averaged.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<AnalysisPoint> result;
    result.reserve(averaged.size());
    for (const auto& [first, point] : averaged) result.push_back(point);
    return result;
}

// Leaves out (not a number) the nodes outside the Earth's edge, so that no line runs where there is no
// Earth: row by row, a node is inside where an odd number of the edge's crossings of its row lie left of it.
void maskOffTheEarth(ScalarGrid& grid, const MapView& view, const QPolygonF& earth) {
    const GridGeometry& g = grid.geometry;
    std::vector<double> crossings;
    for (int row = 0; row < g.rows; ++row) {
        // The view is a scaling of map units, so a row of nodes is a row of pixels.
        const double y = view.PixelOf(MapPoint{g.X(0), g.Y(row)}).y();
        crossings.clear();
        for (qsizetype i = 0; i < earth.size(); ++i) {
            const QPointF& a = earth[i];
            const QPointF& b = earth[(i + 1) % earth.size()];
            if ((a.y() <= y) == (b.y() <= y)) continue;
            crossings.push_back(a.x() + (y - a.y()) * (b.x() - a.x()) / (b.y() - a.y()));
        }
        std::sort(crossings.begin(), crossings.end());
        for (int column = 0; column < g.columns; ++column) {
            const double x = view.PixelOf(MapPoint{g.X(column), g.Y(row)}).x();
            const auto left = std::lower_bound(crossings.begin(), crossings.end(), x) - crossings.begin();
            if (left % 2 == 0) {
                grid.values[static_cast<std::size_t>(row) * static_cast<std::size_t>(g.columns) +
                            static_cast<std::size_t>(column)] = std::numeric_limits<double>::quiet_NaN();
            }
        }
    }
}

// The stations near enough the frame to be analysed: each one's index in the request and its map point.
struct StationsInReach {
    std::vector<std::size_t> stations;
    std::vector<double> xs;
    std::vector<double> ys;
};

// One field's lines in picture pixels, each with its level, and its centres.
struct FieldLines {
    Field field;
    double interval;
    std::vector<std::pair<double, QPolygonF>> lines;
    std::vector<Extremum> centres;  // in picture pixels
};

// The field analysed and contoured within the frame, or nothing when too few stations report it.
std::optional<FieldLines> analyse(Field field, double interval, const ChartRequest& request,
                                  const StationsInReach& inReach, const MapView& view, const QPolygonF* earth,
                                  int& distinct) {
    // Room for every station up front: what is not filled is never touched, so it takes no memory, and no
    // list is copied as it grows.
    std::vector<AnalysisPoint> points;
    points.reserve(inReach.stations.size());
    std::vector<std::pair<double, double>> positions;
    positions.reserve(inReach.stations.size());
    for (std::size_t k = 0; k < inReach.stations.size(); ++k) {
        const std::optional<double> value = valueOf(request.stations[inReach.stations[k]], field);
        if (!value || !std::isfinite(*value)) continue;
        points.push_back({inReach.xs[k], inReach.ys[k], *value});
        positions.push_back({inReach.xs[k], inReach.ys[k]});
    }
    std::sort(positions.begin(), positions.end());
    distinct = static_cast<int>(std::unique(positions.begin(), positions.end()) - positions.begin());
    positions = {};
    if (points.size() > kMostAnalysedStations)
        points = averagedInCells(points, kLeastGridPixels / view.Scale());
    const std::optional<double> spacing = MeanStationSpacing(points);
    if (!spacing) return std::nullopt;

    const PixelBox& frame = view.Frame();
    const double stepPixels =
        std::max(std::clamp(*spacing * view.Scale() / 2, kLeastGridPixels, kMostGridPixels),
                 std::sqrt(frame.Width() * frame.Height() / kMostGridNodes));
    GridGeometry grid;
    grid.step = stepPixels / view.Scale();
    // One node beyond the frame each way, so the lines run to its edge before they are cut there.
    const MapPoint southWest = view.MapPointOf(QPointF(frame.left, frame.bottom));
    grid.x0 = southWest.x - grid.step;
    grid.y0 = southWest.y - grid.step;
    grid.columns = static_cast<int>(std::ceil(frame.Width() / stepPixels)) + 3;
    grid.rows = static_cast<int>(std::ceil(frame.Height() / stepPixels)) + 3;
    ScalarGrid analysed = BarnesAnalysisWithSpacing(points, grid, *spacing);
    if (earth != nullptr) maskOffTheEarth(analysed, view, *earth);

    FieldLines result{field, interval, {}, {}};
    const ClipRect clip{frame.left, frame.top, frame.right, frame.bottom};
    for (const ContourLine& line : TraceContours(analysed, interval)) {
        QPolygonF pixels;
        pixels.reserve(static_cast<qsizetype>(line.points.size()));
        for (const ContourPoint& p : line.points) pixels.append(view.PixelOf(MapPoint{p.x, p.y}));
        for (QPolygonF& part : ClipPolyline(pixels, clip))
            result.lines.push_back({line.level, std::move(part)});
    }
    if (field == Field::Isobars) {
        const int reach = static_cast<int>(std::lround(kCentreReachSpacings * *spacing / grid.step));
        for (Extremum centre : FindExtrema(analysed, reach, kCentreDepthIntervals * interval)) {
            const QPointF pixel = view.PixelOf(MapPoint{centre.x, centre.y});
            centre.x = pixel.x();
            centre.y = pixel.y();
            result.centres.push_back(centre);
        }
    }
    return result;
}

double lengthOf(const QPolygonF& line) {
    double length = 0;
    for (qsizetype i = 1; i < line.size(); ++i) {
        length += std::hypot(line[i].x() - line[i - 1].x(), line[i].y() - line[i - 1].y());
    }
    return length;
}

// The point `distance` pixels along the line from its start.
QPointF pointAlong(const QPolygonF& line, double distance) {
    for (qsizetype i = 1; i < line.size(); ++i) {
        const double step = std::hypot(line[i].x() - line[i - 1].x(), line[i].y() - line[i - 1].y());
        if (distance <= step && step > 0) return line[i - 1] + (line[i] - line[i - 1]) * (distance / step);
        distance -= step;
    }
    return line.back();
}

PixelBox boxAround(QPointF centre, double width, double height) {
    const double left = std::round(centre.x() - width / 2);
    const double top = std::round(centre.y() - height / 2);
    return {left, top, left + width, top + height};
}

// The parts of the line outside every hole, in order.
std::vector<QPolygonF> cutOut(const QPolygonF& line, const std::vector<PixelBox>& holes) {
    std::vector<PixelBox> near;
    const QRectF bounds = line.boundingRect();
    const PixelBox lineBox{bounds.left() - 1, bounds.top() - 1, bounds.right() + 1, bounds.bottom() + 1};
    for (const PixelBox& hole : holes) {
        if (hole.Overlaps(lineBox)) near.push_back(hole);
    }
    if (near.empty()) return {line};

    std::vector<QPolygonF> parts;
    QPolygonF current;
    const auto finish = [&]() {
        if (current.size() >= 2) parts.push_back(std::move(current));
        current = QPolygonF();
    };
    std::vector<std::pair<double, double>> hidden;
    for (qsizetype i = 1; i < line.size(); ++i) {
        const QPointF a = line[i - 1];
        const QPointF d = line[i] - a;
        hidden.clear();
        for (const PixelBox& hole : near) {
            // Liang-Barsky: the stretch of the segment inside the box.
            double t0 = 0;
            double t1 = 1;
            const double p[4] = {-d.x(), d.x(), -d.y(), d.y()};
            const double q[4] = {a.x() - hole.left, hole.right - a.x(), a.y() - hole.top,
                                 hole.bottom - a.y()};
            bool inside = true;
            for (int k = 0; k < 4 && inside; ++k) {
                if (p[k] == 0) {
                    inside = q[k] >= 0;
                } else if (p[k] < 0) {
                    t0 = std::max(t0, q[k] / p[k]);
                } else {
                    t1 = std::min(t1, q[k] / p[k]);
                }
            }
            if (inside && t0 < t1) hidden.push_back({t0, t1});
        }
        std::sort(hidden.begin(), hidden.end());
        double from = 0;
        const auto show = [&](double to) {
            if (to <= from) return;
            if (current.isEmpty() || from > 0) {
                finish();
                current.append(a + d * from);
            }
            current.append(a + d * to);
        };
        for (const auto& [t0, t1] : hidden) {
            show(t0);
            if (t0 < 1) finish();
            from = std::max(from, t1);
        }
        show(1);
    }
    finish();
    return parts;
}

}  // namespace

std::vector<ChartLine> LayOutAnalysis(const MapView& view, const ChartRequest& request, ChartResult& result,
                                      const PixelBox& taken, const QPolygonF* earth) {
    std::vector<ChartLine> drawn;
    const ChartAnalysis& asked = request.analysis;
    const std::pair<Field, std::optional<double>> fields[] = {
        {Field::Isobars, asked.isobarIntervalHpa},
        {Field::Isotherms, asked.isothermIntervalC},
        {Field::Isallobars, asked.isallobarIntervalHpa}};
    if (std::none_of(std::begin(fields), std::end(fields),
                     [](const auto& f) { return f.second.has_value(); }))
        return drawn;

    // Every station near enough the frame, at its map point: each in-reach station's map point is written
    // over the pixels of the stations before it, so a million stations need no second copy.
    const PixelBox& frame = view.Frame();
    const std::size_t count = request.stations.size();
    StationsInReach inReach;
    inReach.xs.resize(count);
    inReach.ys.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        inReach.xs[i] = request.stations[i].longitude;
        inReach.ys[i] = request.stations[i].latitude;
    }
    view.ToPixelsInPlace(inReach.xs, inReach.ys);
    const PixelBox reach = frame.Grown(kReachFraction * std::max(frame.Width(), frame.Height()));
    inReach.stations.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const ChartObservation& station = request.stations[i];
        const double x = inReach.xs[i];
        const double y = inReach.ys[i];
        if (!IsOnGlobe(GeoPoint{station.longitude, station.latitude}) || !std::isfinite(x) ||
            !std::isfinite(y))
            continue;
        if (x < reach.left || x > reach.right || y < reach.top || y > reach.bottom) continue;
        const MapPoint at = view.MapPointOf(QPointF(x, y));
        const std::size_t k = inReach.stations.size();
        inReach.xs[k] = at.x;
        inReach.ys[k] = at.y;
        inReach.stations.push_back(i);
    }
    inReach.xs.resize(inReach.stations.size());
    inReach.ys.resize(inReach.stations.size());

    std::vector<FieldLines> analysed;
    for (const auto& [field, interval] : fields) {
        if (!interval) continue;
        int distinct = 0;
        std::optional<FieldLines> lines = analyse(field, *interval, request, inReach, view, earth, distinct);
        if (field == Field::Isobars) result.isobarStations = distinct;
        if (lines) analysed.push_back(std::move(*lines));
    }

    Occupancy occupied(frame);
    for (const StationPlacement& placement : result.placements) {
        if (placement.outcome == StationOutcome::Drawn) occupied.Add(placement.Box().Grown(kModelClearance));
    }
    if (!taken.Empty()) occupied.Add(taken.Grown(kModelClearance));
    const QFont font = CanvasFont();
    const TextMetrics metrics(font);
    const QFont letterFont = centreLetterFont();
    const TextMetrics letterMetrics(letterFont);

    // The centres first: an H or L says more than one more label on a line. Where the letter and its value
    // find no room together near the centre, the letter alone may.
    for (const FieldLines& field : analysed) {
        for (const Extremum& centre : field.centres) {
            const QPointF point(centre.x, centre.y);
            if (!(point.x() >= frame.left && point.x() < frame.right && point.y() >= frame.top &&
                  point.y() < frame.bottom))
                continue;
            const QString letter = centre.high ? QStringLiteral("H") : QStringLiteral("L");
            const auto roomFor = [&](double width, double height) -> std::optional<PixelBox> {
                for (double shift = 0; shift <= kCentreShift; shift += kCentreShiftStep) {
                    const int directions = shift == 0 ? 1 : kCentreDirections;
                    for (int k = 0; k < directions; ++k) {
                        const double angle = 2 * k * std::numbers::pi / kCentreDirections;
                        const PixelBox box = boxAround(
                            point + QPointF(shift * std::cos(angle), shift * std::sin(angle)), width, height);
                        if (occupied.Free(box.Grown(kMarkClearance))) return box;
                    }
                }
                return std::nullopt;
            };
            QString value = QString::number(std::lround(centre.value));
            std::optional<PixelBox> placed =
                roomFor(std::max(letterMetrics.Advance(letter), metrics.Advance(value)) + 2 * kLabelPadding,
                        letterMetrics.Height() + metrics.Height());
            if (!placed) {
                value.clear();
                placed = roomFor(letterMetrics.Advance(letter) + 2 * kLabelPadding, letterMetrics.Height());
            }
            if (!placed) continue;
            occupied.Add(*placed);
            result.analysisMarks.push_back({centre.high ? AnalysisMarkKind::High : AnalysisMarkKind::Low,
                                            value.toStdString(), *placed, centre.x, centre.y});
        }
    }
    for (const FieldLines& field : analysed) {
        const FieldStyle style = styleOf(field.field);
        for (const auto& [level, line] : field.lines) {
            const double length = lengthOf(line);
            if (length < kLeastLabelledLength) continue;
            const QString text = levelText(level, field.interval, style.signedLabels);
            const double width = metrics.Advance(text) + 2 * kLabelPadding;
            const double height = metrics.Height();
            const int labels = std::max(1, static_cast<int>(length / kLabelEvery));
            const double slide = std::min(kLabelSlide, length / labels / 2);
            for (int k = 0; k < labels; ++k) {
                const double ideal = (k + 0.5) * length / labels;
                for (double offset = 0; offset <= slide; offset += kLabelSlideStep) {
                    bool done = false;
                    for (const double along : {ideal + offset, ideal - offset}) {
                        if (along < 0 || along > length) continue;
                        const QPointF point = pointAlong(line, along);
                        const PixelBox box = boxAround(point, width, height);
                        if (!occupied.Free(box.Grown(kMarkClearance))) continue;
                        occupied.Add(box);
                        result.analysisMarks.push_back(
                            {style.label, text.toStdString(), box, point.x(), point.y()});
                        done = true;
                        break;
                    }
                    if (done) break;
                }
            }
        }
    }

    // The lines break under every label and centre, whichever field it belongs to; isobars go on top.
    std::vector<PixelBox> holes;
    holes.reserve(result.analysisMarks.size());
    for (const AnalysisMark& mark : result.analysisMarks) holes.push_back(mark.box.Grown(1));
    // And under every figure and symbol of a drawn model, a pixel round it: the models' figures have no
    // background of their own, and a line through one would change how it reads.
    for (const StationPlacement& placement : result.placements) {
        if (placement.outcome != StationOutcome::Drawn || !placement.footprint) continue;
        for (const PixelBox& box : placement.footprint->boxes) holes.push_back(box.Grown(1));
    }
    for (auto field = analysed.rbegin(); field != analysed.rend(); ++field) {
        const FieldStyle style = styleOf(field->field);
        for (const auto& [level, line] : field->lines) {
            for (QPolygonF& part : cutOut(line, holes)) drawn.push_back({std::move(part), style.pen});
        }
        if (field->field == Field::Isobars) result.isobarLines = static_cast<int>(field->lines.size());
    }
    return drawn;
}

void PaintAnalysisMarks(PaintSurface& surface, const std::vector<AnalysisMark>& marks) {
    const QFont font = CanvasFont();
    const TextMetrics metrics(font);
    const QFont letterFont = centreLetterFont();
    const TextMetrics letterMetrics(letterFont);
    for (const AnalysisMark& mark : marks) {
        const QString text = QString::fromStdString(mark.text);
        if (mark.kind == AnalysisMarkKind::High || mark.kind == AnalysisMarkKind::Low) {
            const QString letter =
                mark.kind == AnalysisMarkKind::High ? QStringLiteral("H") : QStringLiteral("L");
            const TColor color = mark.kind == AnalysisMarkKind::High ? kHighColor : kLowColor;
            const double middle = (mark.box.left + mark.box.right) / 2;
            surface.Text(QPointF(std::round(middle - letterMetrics.Advance(letter) / 2.0), mark.box.top),
                         letter, letterFont, color);
            surface.Text(QPointF(std::round(middle - metrics.Advance(text) / 2.0),
                                 mark.box.top + letterMetrics.Height()),
                         text, font, color);
            continue;
        }
        TColor color = kIsobarColor;
        if (mark.kind == AnalysisMarkKind::IsothermLabel) color = kIsothermColor;
        if (mark.kind == AnalysisMarkKind::IsallobarLabel) color = kIsallobarColor;
        surface.Text(QPointF(mark.box.left + kLabelPadding, mark.box.top), text, font, color);
    }
}
