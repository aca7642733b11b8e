#include "plot/chart_station_model.h"

#include <QRect>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <numbers>
#include <optional>
#include <span>
#include <utility>

#include "platform/stamp_image.h"
#include "platform/text_metrics.h"
#include "plot/model_colors.h"
#include "plot/symbol_store.h"
#include "plot/truncation.h"
#include "plot/weather_symbols.h"

namespace {

// Which point of a part's box a slot gives.
enum class Anchor {
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    MiddleLeft,
    MiddleRight,
    TopCentre,
    BottomCentre
};

struct Slot {
    ModelElement element;
    double x;  // pixels from the station point, y down
    double y;
    Anchor anchor;
    TColor color;  // of a text; stamps keep their own
};

// The arrangement around the station circle, whose 11 x 11 stamp covers -5 to 5 on both axes. The columns
// left and right of it keep 2 pixels clear of it (a pixel more round a calm's circle, kCalmClearance), so
// that they read apart from it and the model stays narrow enough for its neighbours; texts are placed by
// their figures, which are the font's cap height tall, and symbols by their ink when the symbol files are at
// hand (by their whole bitmap otherwise). The cloud symbols are centred on the circle's middle column.
constexpr std::array<Slot, 16> kSlots = {{
    {ModelElement::CloudCover, -5, -5, Anchor::TopLeft, kCloudColor},
    {ModelElement::AutomaticMark, 0.5, 6, Anchor::TopCentre, kCloudColor},
    // Where CH goes without CM; with CM it stands on CM (kFollowers).
    {ModelElement::HighCloud, 0.5, -21, Anchor::BottomCentre, kCloudColor},
    {ModelElement::MiddleCloud, 0.5, -6, Anchor::BottomCentre, kCloudColor},
    {ModelElement::LowCloud, 0.5, 6, Anchor::TopCentre, kCloudColor},
    // Where h goes without CL; with CL it hangs under CL.
    {ModelElement::CloudBase, 0.5, 21, Anchor::TopCentre, kCloudColor},
    {ModelElement::LowCloudAmount, 8, 6, Anchor::TopLeft, kCloudColor},
    {ModelElement::PresentWeather, -7, 0, Anchor::MiddleRight, kWeatherColor},
    // Where VV goes without ww: a narrow symbol's width clear of the column of TT and TdTd, so that the three
    // figures do not read as one column; with ww it stands just left of it.
    {ModelElement::Visibility, -15, 0, Anchor::MiddleRight, kWeatherColor},
    // The rows above and below the middle one: beside the circle's top and bottom edges when nothing in the
    // middle row (ww, VV, ppp, a) reaches higher or lower, else clear of it (kRowGap).
    {ModelElement::AirTemperature, -7, -5, Anchor::BottomRight, kTemperatureColor},
    {ModelElement::DewPoint, -7, 6, Anchor::TopRight, kDewPointColor},
    {ModelElement::SeaLevelPressure, 8, -5, Anchor::BottomLeft, kPressureColor},
    {ModelElement::PressureChange, 8, 0, Anchor::MiddleLeft, kPressureColor},
    // Where the tendency goes without ppp; with ppp it follows ppp's figures.
    {ModelElement::Tendency, 8, 0, Anchor::MiddleLeft, kPressureColor},
    // W1 is centred on Nh's row, and kept clear of the middle row.
    {ModelElement::PastWeather1, 13, 9, Anchor::MiddleLeft, kWeatherColor},
    // Where W2 goes without W1 (never: W1 is drawn whenever W2 is); with W1 it follows W1.
    {ModelElement::PastWeather2, 27, 9, Anchor::MiddleLeft, kWeatherColor},
}};

// Parts read with a neighbour, placed against it when it is drawn, a pixel apart, so that no blank of a
// missing or narrow symbol is carried into the model: the side of the neighbour each goes to.
enum class Side { Left, Right, Above, Below };
struct Follower {
    ModelElement element;
    ModelElement neighbour;
    Side side;
};
constexpr std::array<Follower, 5> kFollowers = {{
    {ModelElement::Tendency, ModelElement::PressureChange, Side::Right},
    {ModelElement::Visibility, ModelElement::PresentWeather, Side::Left},
    {ModelElement::PastWeather2, ModelElement::PastWeather1, Side::Right},
    {ModelElement::HighCloud, ModelElement::MiddleCloud, Side::Above},
    {ModelElement::CloudBase, ModelElement::LowCloud, Side::Below},
}};
constexpr double kFollowerGap = 1;
// The station's identifier: grey, to read as a label and not as a value.
constexpr TColor kStationIdColor = 0x707070;
// Between a row of figures and the middle row's figures or symbols, so that two rows of figures do not read
// as one number.
constexpr double kRowGap = 2;
constexpr double kStationMarkRadius = 2;
// The circle drawn for a calm, just outside the station circle.
constexpr double kCalmRadius = 7.5;
constexpr double kCircleCentre = 0.5;  // the middle of the station pixel
// The automatic station's triangle under the circle, and how far CL and h move down for it.
constexpr double kMarkHalfWidth = 3;
constexpr double kMarkHeight = 3;
constexpr double kBelowMarkShift = 5;
// The circle drawn for a calm reaches 3 pixels past the station circle's sides: the columns beside it step a
// pixel further out, each side its own way, so that the ring keeps a blank pixel from them.
constexpr double kCalmClearance = 1;
constexpr double kCircleLeft = -5;
constexpr double kCircleRight = 6;

// Parts that keep their places together when the wind symbol moves one of them: the figure and what it is
// read with.
struct Partners {
    ModelElement element;
    ModelElement movesWith;
};
constexpr std::array<Partners, 5> kPartners = {{
    {ModelElement::Visibility, ModelElement::PresentWeather},
    {ModelElement::Tendency, ModelElement::PressureChange},
    {ModelElement::PastWeather2, ModelElement::PastWeather1},
    {ModelElement::HighCloud, ModelElement::MiddleCloud},
    {ModelElement::CloudBase, ModelElement::LowCloud},
}};

// The station's own symbol: the wind symbol starts at it by design, and the other parts keep clear of it.
bool isStationSymbol(ModelElement element) {
    return element == ModelElement::CloudCover || element == ModelElement::StationMark ||
           element == ModelElement::Calm;
}

// A part the wind symbol must not cross.
bool isFigure(ModelElement element) { return element != ModelElement::Wind && !isStationSymbol(element); }

// A reading beyond these is no observation; it draws nothing rather than overflow a conversion.
constexpr double kMostDegreesC = 1000;
constexpr double kMostPressureHpa = 10000;
constexpr double kMostPressureChangeHpa = 1000;
constexpr double kMostWindKnots = 1e6;
// Below this a wind is calm; below the barbs' kLeastDrawnKnots it is a bare staff.
constexpr double kLeastWindKnots = 0.5;
constexpr double kCalmDirection = 0;

ModelElement leaderOf(ModelElement element) {
    for (const Partners& partners : kPartners) {
        if (partners.element == element) return partners.movesWith;
    }
    return element;
}

const Slot& slotOf(ModelElement element) {
    for (const Slot& slot : kSlots) {
        if (slot.element == element) return slot;
    }
    return kSlots.front();  // every placed element has its row
}

PixelBox boxAt(double x, double y, Anchor anchor, double width, double height) {
    double left = x;
    double top = y;
    switch (anchor) {
        case Anchor::TopLeft:
            break;
        case Anchor::TopRight:
            left = x - width;
            break;
        case Anchor::BottomLeft:
            top = y - height;
            break;
        case Anchor::BottomRight:
            left = x - width;
            top = y - height;
            break;
        case Anchor::MiddleLeft:
            top = y - std::floor(height / 2);
            break;
        case Anchor::MiddleRight:
            left = x - width;
            top = y - std::floor(height / 2);
            break;
        case Anchor::TopCentre:
            left = std::round(x - width / 2);
            break;
        case Anchor::BottomCentre:
            left = std::round(x - width / 2);
            top = y - height;
            break;
    }
    return {left, top, left + width, top + height};
}

bool inRange(const std::optional<int>& code, int least, int most) {
    return code.has_value() && *code >= least && *code <= most;
}

std::optional<double> bounded(const std::optional<double>& value, double most) {
    if (!value.has_value() || !std::isfinite(*value) || std::fabs(*value) >= most) return std::nullopt;
    return value;
}

QString zeroPadded(long long value, int digits) {
    return QString::number(value).rightJustified(digits, QLatin1Char('0'));
}

// Whole degrees, halves away from zero; -0.4 gives "0", not "-0".
QString wholeDegrees(double celsius) { return QString::number(std::lround(celsius)); }

// PPP: the pressure in tenths of hPa without its thousands and hundreds, 1015.5 -> "155", 998.2 -> "982".
QString pressureFigures(double hpa) { return zeroPadded(std::llround(hpa * 10) % 1000, 3); }

// ppp: the change in tenths of hPa, at least two figures, with the sign of the change: "+12", "-05", "00".
QString pressureChangeFigures(double hpa) {
    const long long tenths = std::llround(std::fabs(hpa) * 10);
    if (tenths == 0) return QStringLiteral("00");
    return (hpa < 0 ? QStringLiteral("-") : QStringLiteral("+")) + zeroPadded(tenths, 2);
}

ModelItem makeItem(ModelElement element, ModelShape shape, const PixelBox& box) {
    ModelItem item;
    item.element = element;
    item.shape = shape;
    item.box = box;
    return item;
}

class ModelBuilder {
  public:
    ModelBuilder(const TextMetrics& metrics, SymbolStore* symbols, double belowShift)
        : m_metrics(metrics), m_symbols(symbols), m_belowShift(belowShift) {}

    // `y` replaces the slot's own; the figures go down as far as they must to keep their top at `leastTop`.
    void text(ModelElement element, const QString& text, std::optional<double> y = std::nullopt,
              double leastTop = -std::numeric_limits<double>::infinity()) {
        Slot slot = placeOf(element);
        if (y) slot.y = *y;
        const double width = m_metrics.Advance(text);
        const double capHeight = m_metrics.CapHeight();
        PixelBox box = boxAt(slot.x, slot.y, slot.anchor, width, capHeight);
        if (box.top < leastTop) box = box.Moved(0, leastTop - box.top);
        ModelItem item = makeItem(slot.element, ModelShape::Text, box);
        item.color = slot.color;
        item.text = text;
        item.x1 = item.box.left;
        item.y1 = item.box.top - (m_metrics.Ascent() - capHeight);
        add(std::move(item));
    }

    // `y` replaces the slot's own; the stamp goes down as far as it must to keep its top at `leastTop`.
    void stamp(ModelElement element, TSymbolFamily family, int code, std::optional<double> y = std::nullopt,
               double leastTop = -std::numeric_limits<double>::infinity()) {
        Slot slot = placeOf(element);
        if (y) slot.y = *y;
        const SymbolFamilyFiles& files = FilesOf(family);
        // The ink is what is placed, where the file can be read; the bitmap's top-left follows from it.
        QRect ink(0, 0, files.width, files.height);
        if (m_symbols != nullptr) {
            if (const StampImage* image = m_symbols->Stamp(family, code);
                image != nullptr && !image->InkBounds().isNull()) {
                ink = image->InkBounds();
            }
        }
        PixelBox box = boxAt(slot.x, slot.y, slot.anchor, ink.width(), ink.height());
        if (box.top < leastTop) box = box.Moved(0, leastTop - box.top);
        ModelItem item = makeItem(slot.element, ModelShape::Stamp, box);
        item.family = family;
        item.code = code;
        item.x1 = item.box.left - ink.left();
        item.y1 = item.box.top - ink.top();
        add(std::move(item));
    }

    void line(ModelElement element, const BarbLine& line, TColor color) {
        // A 1-pixel line covers the pixels from one end to the other, both included.
        ModelItem item = makeItem(
            element, ModelShape::Line,
            {static_cast<double>(std::min(line.x1, line.x2)), static_cast<double>(std::min(line.y1, line.y2)),
             static_cast<double>(std::max(line.x1, line.x2)) + 1,
             static_cast<double>(std::max(line.y1, line.y2)) + 1});
        item.color = color;
        item.x1 = line.x1;
        item.y1 = line.y1;
        item.x2 = line.x2;
        item.y2 = line.y2;
        add(std::move(item));
    }

    // A filled triangle whose edges the lines already drawn outline, so that it covers their pixels.
    void triangle(ModelElement element, const BarbTriangle& corners, TColor color) {
        const BarbLine& base = corners.base;
        ModelItem item = makeItem(element, ModelShape::Triangle,
                                  {static_cast<double>(std::min({base.x1, base.x2, corners.apexX})),
                                   static_cast<double>(std::min({base.y1, base.y2, corners.apexY})),
                                   static_cast<double>(std::max({base.x1, base.x2, corners.apexX})) + 1,
                                   static_cast<double>(std::max({base.y1, base.y2, corners.apexY})) + 1});
        item.color = color;
        item.x1 = base.x1;
        item.y1 = base.y1;
        item.x2 = base.x2;
        item.y2 = base.y2;
        item.x3 = corners.apexX;
        item.y3 = corners.apexY;
        add(std::move(item));
    }

    void round(ModelElement element, ModelShape shape, double centre, double radius, TColor color) {
        // The outline's pen is a pixel wide, half of it outside the radius.
        const double reach = shape == ModelShape::Circle ? radius + 0.5 : radius;
        ModelItem item = makeItem(element, shape,
                                  {std::floor(centre - reach), std::floor(centre - reach),
                                   std::ceil(centre + reach), std::ceil(centre + reach)});
        item.color = color;
        item.x1 = centre;
        item.y1 = centre;
        item.r = radius;
        if (element == ModelElement::Calm) m_calm = true;
        add(std::move(item));
    }

    // The automatic station's mark: an open triangle, apex up, under the station circle.
    void automaticMark() {
        const Slot& slot = slotOf(ModelElement::AutomaticMark);
        const int apexX = TruncToInt32(slot.x);
        const int apexY = TruncToInt32(slot.y);
        const int baseY = apexY + TruncToInt32(kMarkHeight);
        const int half = TruncToInt32(kMarkHalfWidth);
        const BarbLine sides[] = {{apexX, apexY, apexX - half, baseY},
                                  {apexX, apexY, apexX + half, baseY},
                                  {apexX - half, baseY, apexX + half, baseY}};
        for (const BarbLine& side : sides) line(ModelElement::AutomaticMark, side, slot.color);
    }

    // Moves the figures the wind symbol crosses, each with its partners, by the least shift that clears them
    // of the wind symbol and of every part already settled; one that finds no such place stays put.
    void clearOfWind() {
        std::vector<PixelSegment> wind;
        for (const ModelItem& item : m_model.items) {
            if (item.element == ModelElement::Wind) wind.push_back({item.x1, item.y1, item.x2, item.y2});
        }
        std::vector<PixelBox> settled;
        for (const ModelItem& item : m_model.items) {
            if (isStationSymbol(item.element) && item.element != ModelElement::Calm)
                settled.push_back(item.box);
        }
        std::vector<bool> done(m_model.items.size(), false);
        for (std::size_t i = 0; i < m_model.items.size(); ++i) {
            if (done[i] || !isFigure(m_model.items[i].element)) continue;
            const ModelElement leader = leaderOf(m_model.items[i].element);
            std::vector<std::size_t> group;
            for (std::size_t j = i; j < m_model.items.size(); ++j) {
                if (isFigure(m_model.items[j].element) && leaderOf(m_model.items[j].element) == leader) {
                    group.push_back(j);
                    done[j] = true;
                }
            }
            const auto clear = [&](double dx, double dy) {
                for (const std::size_t j : group) {
                    const PixelBox box = m_model.items[j].box.Moved(dx, dy);
                    for (const PixelSegment& line : wind) {
                        if (SegmentReaches(line, box)) return false;
                    }
                    for (const PixelBox& other : settled) {
                        if (other.Overlaps(box)) return false;
                    }
                }
                return true;
            };
            const std::optional<std::pair<double, double>> shift = leastShift(clear);
            for (const std::size_t j : group) {
                if (shift) move(m_model.items[j], shift->first, shift->second);
                settled.push_back(m_model.items[j].box);
            }
        }
        m_model.box = {};
        for (const ModelItem& item : m_model.items) m_model.box = m_model.box.United(item.box);
    }

    // The identifier centred under the whole model, a figure's gap below it.
    void stationId(const QString& id) {
        const double width = m_metrics.Advance(id);
        const double capHeight = m_metrics.CapHeight();
        ModelItem item =
            makeItem(ModelElement::StationId, ModelShape::Text,
                     boxAt(kCircleCentre, m_model.box.bottom + kRowGap, Anchor::TopCentre, width, capHeight));
        item.color = kStationIdColor;
        item.text = id;
        item.x1 = item.box.left;
        item.y1 = item.box.top - (m_metrics.Ascent() - capHeight);
        add(std::move(item));
    }

    // What the parts of these elements placed so far cover; empty when none is.
    PixelBox extentOf(std::initializer_list<ModelElement> elements) const {
        PixelBox extent;
        for (const ModelItem& item : m_model.items) {
            if (std::find(elements.begin(), elements.end(), item.element) != elements.end())
                extent = extent.United(item.box);
        }
        return extent;
    }

    ChartStationModel take() && { return std::move(m_model); }

  private:
    // The element's slot: against its neighbour when that is drawn, else its own, moved down under an
    // automatic station's mark for CL and h.
    Slot placeOf(ModelElement element) const {
        Slot slot = slotOf(element);
        for (const Follower& follower : kFollowers) {
            if (follower.element != element) continue;
            for (const ModelItem& item : m_model.items) {
                if (item.element != follower.neighbour) continue;
                switch (follower.side) {
                    case Side::Left:
                        slot.x = item.box.left - kFollowerGap;
                        break;
                    case Side::Right:
                        slot.x = item.box.right + kFollowerGap;
                        break;
                    case Side::Above:
                        slot.y = item.box.top - kFollowerGap;
                        break;
                    case Side::Below:
                        slot.y = item.box.bottom + kFollowerGap;
                        break;
                }
                return slot;
            }
        }
        if (element == ModelElement::LowCloud || element == ModelElement::CloudBase) slot.y += m_belowShift;
        if (m_calm && slot.x < kCircleLeft) slot.x -= kCalmClearance;
        if (m_calm && slot.x > kCircleRight) slot.x += kCalmClearance;
        return slot;
    }

    // The shifts by whole pixels, nearest first (then up before down, left before right), to the first that
    // the test passes; nothing when none within kMostFigureShift does.
    template <typename Clear>
    static std::optional<std::pair<double, double>> leastShift(Clear clear) {
        if (clear(0, 0)) return std::pair{0.0, 0.0};
        const int most = static_cast<int>(kMostFigureShift);
        for (int ring = 1; ring <= most; ++ring) {
            // Within a ring of equal Chebyshev distance, the straight shifts before the slanting ones.
            for (int along = 0; along <= ring; ++along) {
                const std::pair<int, int> tries[] = {{along, -ring}, {-along, -ring}, {along, ring},
                                                     {-along, ring}, {-ring, along},  {-ring, -along},
                                                     {ring, along},  {ring, -along}};
                for (const auto& [dx, dy] : tries) {
                    if (clear(dx, dy)) return std::pair{static_cast<double>(dx), static_cast<double>(dy)};
                }
            }
        }
        return std::nullopt;
    }

    static void move(ModelItem& item, double dx, double dy) {
        item.box = item.box.Moved(dx, dy);
        item.x1 += dx;
        item.y1 += dy;
        item.x2 += dx;
        item.y2 += dy;
        item.x3 += dx;
        item.y3 += dy;
    }

    void add(ModelItem item) {
        m_model.box = m_model.box.United(item.box);
        m_model.items.push_back(std::move(item));
    }

    const TextMetrics& m_metrics;
    SymbolStore* m_symbols;
    double m_belowShift;
    bool m_calm = false;  // a calm's circle is drawn round the station
    ChartStationModel m_model;
};

void addWind(ModelBuilder& builder, const ChartObservation& observation, double northAngleDegrees) {
    const std::optional<double> speed = bounded(observation.windSpeedKnots, kMostWindKnots);
    const std::optional<double> direction = observation.windDirectionDegrees;
    const bool calmByDirection = direction.has_value() && *direction == kCalmDirection;
    if (speed.has_value() ? *speed < kLeastWindKnots : calmByDirection) {
        builder.round(ModelElement::Calm, ModelShape::Circle, kCircleCentre, kCalmRadius, kWindColor);
        return;
    }
    // A variable or missing direction, or an impossible one, leaves nothing to point the staff at.
    if (!speed.has_value() || observation.windVariable || !direction.has_value() ||
        !(*direction > 0 && *direction <= 360)) {
        return;
    }
    const double angle = northAngleDegrees + *direction;
    if (!std::isfinite(angle)) return;
    WindBarbGeometry geometry = kChartBarb;
    // South of the equator the barbs go on the other side of the staff.
    geometry.counterClockwise = observation.latitude < 0;
    const int screenAngle = TruncToInt32(std::round(std::remainder(angle, 360.0)));
    if (*speed < kLeastDrawnKnots) {
        // Too light for a barb, but a staff still shows where the wind comes from.
        const double radians = screenAngle * std::numbers::pi / 180;
        const BarbLine staff = {TruncToInt32(geometry.staffStart * std::cos(radians)),
                                TruncToInt32(geometry.staffStart * std::sin(radians)),
                                TruncToInt32(geometry.staffLength * std::cos(radians)),
                                TruncToInt32(geometry.staffLength * std::sin(radians))};
        builder.line(ModelElement::Wind, staff, kWindColor);
        return;
    }
    const WindBarbDrawing barb = WindBarbOf(*speed, screenAngle, 0, 0, geometry);
    for (const BarbLine& line : barb.lines) builder.line(ModelElement::Wind, line, kWindColor);
    // WMO's pennant is solid; its outline alone would read as a barb's hook at this size.
    for (const BarbTriangle& pennant : barb.pennants) {
        builder.triangle(ModelElement::Wind, pennant, kWindColor);
    }
}

bool inRanges(int figure, std::span<const FigureRange> ranges) {
    return std::any_of(ranges.begin(), ranges.end(), [figure](const FigureRange& range) {
        return figure >= range.least && figure <= range.most;
    });
}

// The ww file for the present weather figure, or nothing.
std::optional<int> presentWeatherFile(const ChartObservation& observation) {
    if (!observation.automaticWeather) {
        if (!inRange(observation.presentWeather, kLeastPlottedPresentWeather, 99)) return std::nullopt;
        return *observation.presentWeather;
    }
    if (!inRange(observation.presentWeather, 0, 99)) return std::nullopt;
    for (const AutomaticWeatherRow& row : kAutomaticPresentWeather) {
        if (row.wawa == *observation.presentWeather)
            return SnowIndicated(observation) ? row.wwWhenSnow : row.ww;
    }
    return std::nullopt;
}

// The manned station's W for a past weather figure (an automatic station's Wa through its table), or -1.
int pastWeatherAsW(const ChartObservation& observation, const std::optional<int>& figure) {
    if (!inRange(figure, 0, 9)) return -1;
    const auto index = static_cast<std::size_t>(*figure);
    return observation.automaticWeather ? kAutomaticPastWeatherAsW[index] : static_cast<int>(index);
}

// The past-weather file for W, or -1.
int pastWeatherFile(int w, bool snow) {
    if (w < 0 || w > 9) return -1;
    const int file = kPastWeatherFile[static_cast<std::size_t>(w)];
    return file == 3 && snow ? kBlowingSnowPastWeatherFile : file;
}

}  // namespace

bool SnowIndicated(const ChartObservation& observation) {
    if (const auto t = bounded(observation.airTemperatureC, kMostDegreesC); t && *t <= 0) return true;
    if (observation.snowOnGround) return true;
    if (observation.presentWeather &&
        inRanges(*observation.presentWeather, observation.automaticWeather
                                                  ? std::span<const FigureRange>(kSnowAutomaticWeather)
                                                  : std::span<const FigureRange>(kSnowPresentWeather))) {
        return true;
    }
    // W 7 and Wa 7 are both snow.
    constexpr int kSnowPastWeather = 7;
    return observation.pastWeather1 == kSnowPastWeather || observation.pastWeather2 == kSnowPastWeather;
}

ChartStationModel LayOutChartStationModel(const ChartObservation& observation, const TextMetrics& metrics,
                                          double northAngleDegrees, SymbolStore* symbols,
                                          bool withStationId) {
    ModelBuilder builder(metrics, symbols, observation.automaticStation ? kBelowMarkShift : 0);
    // The wind goes first, so that the station circle and the figures are drawn over its staff.
    addWind(builder, observation, northAngleDegrees);

    if (inRange(observation.totalCloudOktas, 0, 10)) {
        builder.stamp(ModelElement::CloudCover, sfCloudCover, *observation.totalCloudOktas);
    } else {
        builder.round(ModelElement::StationMark, ModelShape::Disc, kCircleCentre, kStationMarkRadius,
                      kCloudColor);
    }
    if (observation.automaticStation) builder.automaticMark();
    // CM before CH, which stands on it.
    if (inRange(observation.middleCloud, 1, 9)) {
        builder.stamp(ModelElement::MiddleCloud, sfMiddleCloud, *observation.middleCloud);
    }
    if (inRange(observation.highCloud, 1, 9))
        builder.stamp(ModelElement::HighCloud, sfHighCloud, *observation.highCloud);
    if (inRange(observation.lowCloud, 1, 9))
        builder.stamp(ModelElement::LowCloud, sfLowCloud, *observation.lowCloud);
    if (const std::optional<int> ww = presentWeatherFile(observation)) {
        builder.stamp(ModelElement::PresentWeather, sfWeather, *ww);
    }
    if (const auto change = bounded(observation.pressureChangeHpa, kMostPressureChangeHpa)) {
        builder.text(ModelElement::PressureChange, pressureChangeFigures(*change));
    }
    if (inRange(observation.tendency, 0, 8))
        builder.stamp(ModelElement::Tendency, sfTendency, *observation.tendency);
    // VV is plotted as its code figure, the customary way; 51-55 are not in the table.
    if (inRange(observation.visibilityCode, 0, 99) && !inRange(observation.visibilityCode, 51, 55)) {
        builder.text(ModelElement::Visibility, zeroPadded(*observation.visibilityCode, 2));
    }

    // The rows above and below close up on the middle row, each side on its own, so that the model's corners
    // stay small and a neighbour's can come in beside its cloud column.
    const PixelBox left = builder.extentOf({ModelElement::PresentWeather, ModelElement::Visibility});
    const PixelBox right = builder.extentOf({ModelElement::PressureChange, ModelElement::Tendency});
    const double leftAbove = left.Empty()
                                 ? slotOf(ModelElement::AirTemperature).y
                                 : std::min(slotOf(ModelElement::AirTemperature).y, left.top - kRowGap);
    const double leftBelow = left.Empty() ? slotOf(ModelElement::DewPoint).y
                                          : std::max(slotOf(ModelElement::DewPoint).y, left.bottom + kRowGap);
    const double rightAbove = right.Empty()
                                  ? slotOf(ModelElement::SeaLevelPressure).y
                                  : std::min(slotOf(ModelElement::SeaLevelPressure).y, right.top - kRowGap);
    const double rightBelow = right.Empty()
                                  ? slotOf(ModelElement::LowCloudAmount).y
                                  : std::max(slotOf(ModelElement::LowCloudAmount).y, right.bottom + kRowGap);
    if (const auto t = bounded(observation.airTemperatureC, kMostDegreesC)) {
        builder.text(ModelElement::AirTemperature, wholeDegrees(*t), leftAbove);
    }
    if (const auto td = bounded(observation.dewPointC, kMostDegreesC)) {
        builder.text(ModelElement::DewPoint, wholeDegrees(*td), leftBelow);
    }
    if (const auto p = bounded(observation.seaLevelPressureHpa, kMostPressureHpa); p && *p > 0) {
        builder.text(ModelElement::SeaLevelPressure, pressureFigures(*p), rightAbove);
    }
    if (inRange(observation.lowCloudAmount, 0, 9)) {
        builder.text(ModelElement::LowCloudAmount, QString::number(*observation.lowCloudAmount), rightBelow);
    }
    const double pastMiddle =
        rightBelow + slotOf(ModelElement::PastWeather1).y - slotOf(ModelElement::LowCloudAmount).y;
    const double pastTop =
        right.Empty() ? -std::numeric_limits<double>::infinity() : right.bottom + kFollowerGap;
    const bool snow = SnowIndicated(observation);
    const int w1 = pastWeatherAsW(observation, observation.pastWeather1);
    const int w2 = pastWeatherAsW(observation, observation.pastWeather2);
    const int pastFile1 = pastWeatherFile(w1, snow);
    const int pastFile2 = pastWeatherFile(w2, snow);
    if (pastFile1 >= 0)
        builder.stamp(ModelElement::PastWeather1, sfPastWeather, pastFile1, pastMiddle, pastTop);
    // W2 repeats W1 whenever one kind of weather filled the period; it is then plotted once.
    if (pastFile2 >= 0 && pastFile2 != pastFile1) {
        builder.stamp(ModelElement::PastWeather2, sfPastWeather, pastFile2, pastMiddle, pastTop);
    }
    // h stays under the row of TdTd and Nh, however flat CL is, so that it never reads as one number with
    // either of them.
    if (inRange(observation.cloudBaseCode, 0, 9)) {
        builder.text(ModelElement::CloudBase, QString::number(*observation.cloudBaseCode), std::nullopt,
                     std::max(leftBelow, rightBelow) + metrics.CapHeight() + kRowGap);
    }
    builder.clearOfWind();
    // Under everything, the wind symbol too, so that no part of the model needs to make way for it.
    if (withStationId && !observation.station.empty())
        builder.stationId(QString::fromStdString(observation.station));
    return std::move(builder).take();
}

int ShownElements(const ChartStationModel& model) {
    // The main element each part stands for; the parts that stand for none map to nothing.
    const auto mainElementOf = [](ModelElement element) -> std::optional<ModelElement> {
        switch (element) {
            case ModelElement::CloudCover:
            case ModelElement::AirTemperature:
            case ModelElement::DewPoint:
            case ModelElement::SeaLevelPressure:
                return element;
            case ModelElement::Wind:
            case ModelElement::Calm:
                return ModelElement::Wind;
            case ModelElement::PressureChange:
            case ModelElement::Tendency:
                return ModelElement::PressureChange;
            case ModelElement::PresentWeather:
            case ModelElement::PastWeather1:
            case ModelElement::PastWeather2:
                return ModelElement::PresentWeather;
            case ModelElement::LowCloud:
            case ModelElement::MiddleCloud:
            case ModelElement::HighCloud:
            case ModelElement::LowCloudAmount:
            case ModelElement::CloudBase:
                return ModelElement::LowCloud;
            case ModelElement::Visibility:
            case ModelElement::StationMark:
            case ModelElement::AutomaticMark:
            case ModelElement::StationId:
                break;
        }
        return std::nullopt;
    };
    std::vector<ModelElement> seen;
    for (const ModelItem& item : model.items) {
        const std::optional<ModelElement> main = mainElementOf(item.element);
        if (main && std::find(seen.begin(), seen.end(), *main) == seen.end()) seen.push_back(*main);
    }
    return static_cast<int>(seen.size());
}
