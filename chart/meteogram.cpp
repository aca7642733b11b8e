#include "chart/meteogram.h"

#include <QFont>
#include <QString>
#include <algorithm>
#include <cmath>
#include <functional>

#include "chart/meteogram_axes.h"
#include "chart/meteogram_painter.h"
#include "platform/paint_surface.h"
#include "platform/text_metrics.h"
#include "plot/chart_station_model.h"
#include "plot/model_colors.h"
#include "plot/pixel_box.h"
#include "plot/symbol_store.h"

namespace {

using Minutes = std::chrono::minutes;

// The bands of the picture, pixels.
constexpr double kLeftMargin = 66;
constexpr double kRightMargin = 18;
constexpr double kTitleBand = 50;
constexpr double kWeatherRow = 30;
constexpr double kCloudRow = 24;
constexpr double kTendencyRow = 20;
constexpr double kWindRow = 82;
constexpr double kAxisBand = 42;
constexpr double kPanelGap = 6;
// The value panels share what is left in these proportions: temperature, pressure, precipitation.
constexpr double kTemperatureShare = 3.0;
constexpr double kPressureShare = 2.4;
constexpr double kPrecipitationShare = 1.4;
// Value labels keep this far apart on a scale.
constexpr double kLeastTickPixels = 26;

// Pressures beyond these are no observation; they would only squash the scale.
constexpr double kLeastPressureHpa = 850;
constexpr double kLeastStationPressureHpa = 300;
constexpr double kMostPressureHpa = 1100;

// How far the fitted time axis reaches past the first and last points.
constexpr Minutes kLeastAxisMargin{60};
constexpr Minutes kLoneAxisMargin{180};

QString qs(const std::string& text) { return QString::fromStdString(text); }

template <class T>
std::optional<T> reported(const Observed<T>& value) {
    return value.isReported() ? std::optional<T>(value.value) : std::nullopt;
}

// The points to draw: in time order, one per time (the first given), within the axis when one is asked.
std::vector<MeteogramPoint> orderedPoints(const MeteogramRequest& request) {
    std::vector<MeteogramPoint> points;
    for (const MeteogramPoint& point : request.points) {
        if (request.from && point.time < *request.from) continue;
        if (request.to && point.time > *request.to) continue;
        points.push_back(point);
    }
    std::stable_sort(points.begin(), points.end(),
                     [](const MeteogramPoint& a, const MeteogramPoint& b) { return a.time < b.time; });
    points.erase(
        std::unique(points.begin(), points.end(),
                    [](const MeteogramPoint& a, const MeteogramPoint& b) { return a.time == b.time; }),
        points.end());
    return points;
}

std::optional<UtcTime> precipitationStart(const MeteogramPoint& point) {
    const auto hours = Within(point.precipitationHours, 0, kMeteogramMostPrecipitationHours);
    if (!hours || !Within(point.precipitationMm, 0, kMeteogramMostPrecipitationMm)) return std::nullopt;
    return point.time - Minutes(std::lround(*hours * 60));
}

MeteogramLayout layOut(const MeteogramRequest& request, UtcTime from, UtcTime to) {
    MeteogramLayout layout;
    layout.from = from;
    layout.to = to;
    layout.left = kLeftMargin;
    layout.right = request.width - kRightMargin;
    const auto row = [&layout](double top, double height) {
        return PixelBox{layout.left, top, layout.right, top + height};
    };
    const double fixed = kTitleBand + kWeatherRow + kCloudRow + 4 * kMeteogramHeadingBand + kTendencyRow +
                         kWindRow + kAxisBand + 4 * kPanelGap;
    const double share =
        (request.height - fixed) / (kTemperatureShare + kPressureShare + kPrecipitationShare);
    double top = kTitleBand;
    layout.weather = row(top, kWeatherRow);
    layout.cloud = row(layout.weather.bottom, kCloudRow);
    top = layout.cloud.bottom + kPanelGap + kMeteogramHeadingBand;
    layout.temperature = row(top, std::floor(share * kTemperatureShare));
    top = layout.temperature.bottom + kPanelGap + kMeteogramHeadingBand;
    layout.pressure = row(top, std::floor(share * kPressureShare));
    layout.tendency = row(layout.pressure.bottom, kTendencyRow);
    layout.wind = row(layout.tendency.bottom + kPanelGap + kMeteogramHeadingBand, kWindRow);
    top = layout.wind.bottom + kPanelGap + kMeteogramHeadingBand;
    layout.precipitation = row(top, std::floor(share * kPrecipitationShare));
    layout.axisTop = layout.precipitation.bottom;
    return layout;
}

// The range of the values the getters give over the points, or nothing when none has a value.
std::optional<std::pair<double, double>> rangeOf(
    const std::vector<MeteogramPoint>& points,
    const std::vector<std::function<std::optional<double>(const MeteogramPoint&)>>& values) {
    std::optional<std::pair<double, double>> range;
    for (const MeteogramPoint& point : points) {
        for (const auto& value : values) {
            const std::optional<double> v = value(point);
            if (!v) continue;
            if (!range) range = std::pair{*v, *v};
            range->first = std::min(range->first, *v);
            range->second = std::max(range->second, *v);
        }
    }
    return range;
}

int maxTicksFor(const PixelBox& box) {
    return std::max(2, static_cast<int>(box.Height() / kLeastTickPixels));
}

int decimalsFor(const ValueScale& scale) { return scale.step < 1 - 1e-9 ? 1 : 0; }

std::string titleText(const MeteogramRequest& request) {
    std::string title = request.station;
    if (!request.stationName.empty()) title += "  " + request.stationName;
    return title;
}

std::string subtitleText(const MeteogramRequest& request, const std::vector<MeteogramPoint>& points,
                         int gaps) {
    std::string text = FullTimeLabel(points.front().time);
    if (points.size() > 1) text += "  to  " + FullTimeLabel(points.back().time);
    text += "   \u00b7   " + std::to_string(points.size()) +
            (points.size() == 1 ? " observation time" : " observation times");
    if (gaps > 0) text += ", " + std::to_string(gaps) + (gaps == 1 ? " gap" : " gaps");
    if (request.latitude && request.longitude) {
        const auto degrees = [](double v, char positive, char negative) {
            return QString::number(std::fabs(v), 'f', 2).toStdString() + "\u00b0" +
                   (v < 0 ? negative : positive);
        };
        text += "   \u00b7   " + degrees(*request.latitude, 'N', 'S') + " " +
                degrees(*request.longitude, 'E', 'W');
        if (request.elevationMetres)
            text += ", " + std::to_string(std::lround(*request.elevationMetres)) + " m";
    }
    return text;
}

std::function<void(QPointF)> lineSample(PaintSurface& surface, TColor color) {
    return [&surface, color](QPointF at) {
        surface.Line(at + QPointF(-2, 0), at + QPointF(16, 0), LinePen{color, 1.8, false, true});
        surface.Disc(at + QPointF(7, 0), 2.6, color);
    };
}

}  // namespace

MeteogramPoint MeteogramPointOf(const SynopReport& report, UtcTime time) {
    const CommonValues& v = report.values;
    MeteogramPoint point;
    point.time = time;
    point.airTemperatureC = reported(v.airTemperatureC);
    point.dewPointC = reported(v.dewPointC);
    point.maxTemperatureC = reported(v.maxTemperatureC);
    point.minTemperatureC = reported(v.minTemperatureC);
    point.seaLevelPressureHpa = reported(v.seaLevelPressureHpa);
    point.stationPressureHpa = reported(v.stationPressureHpa);
    point.pressureChangeHpa = reported(v.pressureChange3hHpa);
    point.tendency = reported(v.tendencyCharacteristic);
    if (v.weatherTables == WeatherTables::Manned) point.presentWeather = reported(v.presentWeather);
    point.totalCloudOktas = reported(v.totalCloudOktas);
    if (v.totalCloudOktas.state == ValueState::NotReported) point.totalCloudOktas = 10;
    if (v.precipitationMm.isReported()) {
        point.precipitationMm = v.precipitationMm.value;
        point.precipitationHours = reported(v.precipitationPeriodH);
    } else if (v.precipitationSection3Mm.isReported()) {
        point.precipitationMm = v.precipitationSection3Mm.value;
        point.precipitationHours = reported(v.precipitationSection3PeriodH);
    }
    if (v.calm) {
        point.windDirectionDegrees = 0.0;
        point.windSpeedKnots = 0.0;
        return point;
    }
    point.windVariable = v.windVariable;
    point.windDirectionDegrees = reported(v.windDirectionDeg);
    // Knots as sent: through m/s and back they come out a hair under, and 49 kt loses its pennant.
    if (report.windUnit == WindUnit::Knots) {
        point.windSpeedKnots = reported(v.windSpeedAsReported);
    } else if (v.windSpeedMs.isReported()) {
        point.windSpeedKnots = v.windSpeedMs.value * kKnotsPerMetrePerSecond;
    }
    return point;
}

std::vector<std::size_t> SeriesBreaks(const std::vector<UtcTime>& times) {
    std::vector<std::size_t> breaks;
    if (times.size() < 3) return breaks;
    std::vector<Minutes::rep> intervals;
    intervals.reserve(times.size() - 1);
    for (std::size_t i = 1; i < times.size(); ++i) intervals.push_back((times[i] - times[i - 1]).count());
    std::vector<Minutes::rep> sorted = intervals;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t middle = sorted.size() / 2;
    const double median = sorted.size() % 2 == 1
                              ? static_cast<double>(sorted[middle])
                              : static_cast<double>(sorted[middle - 1] + sorted[middle]) / 2;
    for (std::size_t i = 0; i < intervals.size(); ++i) {
        if (static_cast<double>(intervals[i]) > 1.5 * median) breaks.push_back(i + 1);
    }
    return breaks;
}

MeteogramResult RenderMeteogram(const MeteogramRequest& request, ChartFormat format) {
    MeteogramResult result;
    if (request.width < kLeastMeteogramWidth || request.width > kMostMeteogramSide ||
        request.height < kLeastMeteogramHeight || request.height > kMostMeteogramSide) {
        result.errors.push_back("the meteogram's size must be " + std::to_string(kLeastMeteogramWidth) +
                                " to " + std::to_string(kMostMeteogramSide) + " pixels wide and " +
                                std::to_string(kLeastMeteogramHeight) + " to " +
                                std::to_string(kMostMeteogramSide) + " high");
        return result;
    }
    if (request.from && request.to && *request.to <= *request.from) {
        result.errors.push_back("the meteogram's period must end after it begins");
        return result;
    }
    const std::vector<MeteogramPoint> points = orderedPoints(request);
    if (points.empty()) {
        result.errors.push_back("no observation of station " + request.station + " to draw");
        return result;
    }

    std::vector<UtcTime> times;
    for (const MeteogramPoint& point : points) times.push_back(point.time);
    std::vector<bool> breakBefore(points.size(), false);
    for (const std::size_t i : SeriesBreaks(times)) breakBefore[i] = true;
    result.times = static_cast<int>(points.size());
    result.gaps = static_cast<int>(std::count(breakBefore.begin(), breakBefore.end(), true));

    // The axis: as asked, or the points and their precipitation periods with a margin.
    UtcTime first = times.front();
    for (const MeteogramPoint& point : points) {
        if (const auto start = precipitationStart(point)) first = std::min(first, *start);
    }
    Minutes margin = kLoneAxisMargin;
    if (times.size() > 1) {
        margin = std::max(kLeastAxisMargin,
                          (times.back() - times.front()) / static_cast<long>(times.size() - 1) / 2);
    }
    const UtcTime from = request.from.value_or(first - margin);
    const UtcTime to = request.to.value_or(std::max(times.back(), from) + margin);
    const MeteogramLayout layout = layOut(request, from, to);

    const QString title = qs(titleText(request));
    PaintSurface surface(SurfaceFormatOf(format), request.width, request.height, title);
    SymbolStore symbols(request.symbolRoot);
    MeteogramPainter painter(surface, layout, points, breakBefore, symbols);

    const auto temperature = [](const MeteogramPoint& p) {
        return Within(p.airTemperatureC, -kMeteogramMostDegreesC, kMeteogramMostDegreesC);
    };
    const auto dewPoint = [](const MeteogramPoint& p) {
        return Within(p.dewPointC, -kMeteogramMostDegreesC, kMeteogramMostDegreesC);
    };
    const auto maximum = [](const MeteogramPoint& p) {
        return Within(p.maxTemperatureC, -kMeteogramMostDegreesC, kMeteogramMostDegreesC);
    };
    const auto minimum = [](const MeteogramPoint& p) {
        return Within(p.minTemperatureC, -kMeteogramMostDegreesC, kMeteogramMostDegreesC);
    };
    const std::function<std::optional<double>(const MeteogramPoint&)> seaLevelPressure =
        [](const MeteogramPoint& p) {
            return Within(p.seaLevelPressureHpa, kLeastPressureHpa, kMostPressureHpa);
        };
    // A mountain station that reports no sea-level pressure still has its own pressure to show.
    const bool atSeaLevel = rangeOf(points, {seaLevelPressure}).has_value();
    const std::function<std::optional<double>(const MeteogramPoint&)> pressure =
        atSeaLevel ? seaLevelPressure
                   : std::function<std::optional<double>(const MeteogramPoint&)>([](const MeteogramPoint& p) {
                         return Within(p.stationPressureHpa, kLeastStationPressureHpa, kMostPressureHpa);
                     });
    const auto precipitation = [](const MeteogramPoint& p) {
        return Within(p.precipitationMm, 0, kMeteogramMostPrecipitationMm);
    };

    const auto temperatureRange = rangeOf(points, {temperature, dewPoint, maximum, minimum});
    const ValueScale temperatureScale =
        temperatureRange ? NiceScale(temperatureRange->first - 0.5, temperatureRange->second + 0.5, 4,
                                     maxTicksFor(layout.temperature), false)
                         : ValueScale{0, 10, 5};
    const auto pressureRange = rangeOf(points, {pressure});
    const ValueScale pressureScale = pressureRange
                                         ? NiceScale(pressureRange->first - 0.5, pressureRange->second + 0.5,
                                                     4, maxTicksFor(layout.pressure), false)
                                         : ValueScale{1000, 1020, 10};
    const auto precipitationRange = rangeOf(points, {precipitation});
    const ValueScale precipitationScale =
        NiceScale(0, precipitationRange ? precipitationRange->second * 1.15 : 1, 1,
                  std::min(5, maxTicksFor(layout.precipitation)), true);

    for (const PixelBox* box : {&layout.weather, &layout.cloud, &layout.temperature, &layout.pressure,
                                &layout.tendency, &layout.wind, &layout.precipitation}) {
        painter.Backdrop(*box);
    }
    painter.ValueGrid(layout.temperature, temperatureScale, decimalsFor(temperatureScale));
    painter.ValueGrid(layout.pressure, pressureScale, decimalsFor(pressureScale));
    painter.ValueGrid(layout.precipitation, precipitationScale, decimalsFor(precipitationScale));

    const int weatherSymbols =
        painter.Symbols(layout.weather, sfWeather, [](const MeteogramPoint& p) -> std::optional<int> {
            if (!p.presentWeather || *p.presentWeather < kLeastPlottedPresentWeather ||
                *p.presentWeather > 99) {
                return std::nullopt;
            }
            return p.presentWeather;
        });
    if (weatherSymbols == 0) {
        painter.Message(layout.weather, QStringLiteral("no present weather of note reported (ww 04-99)"));
    }
    painter.CloudCover(layout.cloud);
    if (!temperatureRange) painter.Message(layout.temperature, QStringLiteral("no temperature reported"));
    painter.Series("dew-point", kDewPointColor, layout.temperature, temperatureScale, dewPoint);
    painter.Series("temperature", kTemperatureColor, layout.temperature, temperatureScale, temperature);
    painter.Extremes(layout.temperature, temperatureScale);
    if (!pressureRange) painter.Message(layout.pressure, QStringLiteral("no pressure reported"));
    painter.Series("pressure", kPressureColor, layout.pressure, pressureScale, pressure);
    painter.Tendencies(layout.tendency);
    painter.Winds(layout.wind, request.latitude.value_or(0) < 0);
    if (!precipitationRange) {
        painter.Message(layout.precipitation, QStringLiteral("no precipitation amount reported"));
    } else if (precipitationRange->second == 0) {
        painter.Message(layout.precipitation, QStringLiteral("0 mm in every period reported"));
    }
    painter.Precipitation(layout.precipitation, precipitationScale);

    for (const PixelBox* box : {&layout.weather, &layout.cloud, &layout.temperature, &layout.pressure,
                                &layout.tendency, &layout.wind, &layout.precipitation}) {
        painter.Frame(*box);
    }
    painter.RowLabel(layout.weather, QStringLiteral("Weather"));
    painter.RowLabel(layout.cloud, QStringLiteral("Cloud"));
    painter.RowLabel(layout.tendency, QStringLiteral("Tendency"));
    painter.Heading(
        layout.temperature, QStringLiteral("Temperature (\u00b0C)"),
        {{lineSample(surface, kTemperatureColor), QStringLiteral("air")},
         {lineSample(surface, kDewPointColor), QStringLiteral("dew point")},
         {[&painter](QPointF at) { painter.Extreme(at + QPointF(7, 1), true, kMaxTemperatureColor); },
          QStringLiteral("maximum")},
         {[&painter](QPointF at) { painter.Extreme(at + QPointF(7, 0), false, kMinTemperatureColor); },
          QStringLiteral("minimum")}});
    painter.Heading(layout.pressure,
                    atSeaLevel || !pressureRange
                        ? QStringLiteral("Pressure at sea level (hPa)")
                        : QStringLiteral("Pressure at the station (hPa), no sea-level pressure reported"),
                    {{lineSample(surface, kPressureColor), QStringLiteral("pressure")},
                     {[](QPointF) {}, QStringLiteral("under it: the 3-hour tendency and change (hPa)")}});
    painter.Heading(
        layout.wind, QStringLiteral("Wind (kt)"),
        {{[](QPointF) {}, QStringLiteral("the staff points to where the wind comes from, north up; "
                                         "half barb 5 kt, barb 10 kt, pennant 50 kt; circle: calm")}});
    painter.Heading(layout.precipitation, QStringLiteral("Precipitation (mm)"),
                    {{[&surface](QPointF at) {
                          surface.FillRect(QRectF(at.x(), at.y() - 5, 16, 10), kShortPrecipitationColor);
                      },
                      QStringLiteral("periods under 12 h")},
                     {[&surface](QPointF at) {
                          surface.FillRect(QRectF(at.x(), at.y() - 5, 16, 10), kLongPrecipitationColor);
                      },
                      QStringLiteral("12 h and longer; each bar spans its period up to the observation")}});
    painter.TimeAxis();
    result.errors.insert(result.errors.end(), symbols.Errors().begin(), symbols.Errors().end());

    const QFont heading = MeteogramFont(17, true);
    const QFont subtitle = MeteogramFont(13, false);
    surface.Text(QPointF(kLeftMargin, 6),
                 TextMetrics(heading).Elided(title, request.width - 2 * static_cast<int>(kLeftMargin)),
                 heading, kMeteogramTextColor);
    surface.Text(QPointF(kLeftMargin, 28),
                 TextMetrics(subtitle).Elided(qs(subtitleText(request, points, result.gaps)),
                                              request.width - static_cast<int>(kLeftMargin + kRightMargin)),
                 subtitle, kMeteogramLabelColor);

    EncodedFile file = surface.Finish();
    if (!file.error.empty()) {
        result.errors.push_back(file.error);
    } else {
        result.bytes = std::move(file.bytes);
    }
    return result;
}
