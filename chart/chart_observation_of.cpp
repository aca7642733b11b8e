#include "chart/chart_observation_of.h"

#include <optional>

namespace {

constexpr int kCloudCoverNotReported = 10;  // N '/': the chart model's symbol for a sky not told
constexpr double kCalmDirection = 0;
constexpr int kLeastAutomaticIx = 4;
constexpr int kMostAutomaticIx = 7;

template <class T>
std::optional<T> reported(const Observed<T>& value) {
    return value.isReported() ? std::optional<T>(value.value) : std::nullopt;
}

// ix 4 to 7 (code table 1860) are the automatic stations, whichever tables their 7-group uses.
bool automaticOperation(const SynopReport& report) {
    for (const Element& element : report.elements) {
        if (element.name == "station_operation" && element.state == ValueState::Reported)
            return element.code >= kLeastAutomaticIx && element.code <= kMostAutomaticIx;
    }
    return false;
}

}  // namespace

ChartObservation ChartObservationOf(const SynopReport& report, const StationTable& stations) {
    const CommonValues& v = report.values;
    ChartObservation o;
    o.station = report.stationId;
    // A land report's own position comes from its BUFR message (TakeCarriedPosition), which knows the
    // station better than our table does.
    const bool ownPosition = report.latitudeDeg.isReported() && report.longitudeDeg.isReported();
    if ((report.form == ReportForm::Land || report.form == ReportForm::Unknown) && !ownPosition) {
        const StationPosition* position =
            report.stationNumber.isReported() ? stations.Find(report.stationNumber.value) : nullptr;
        if (position != nullptr) {
            o.latitude = position->latitude;
            o.longitude = position->longitude;
        }
    } else if (ownPosition) {
        o.latitude = report.latitudeDeg.value;
        o.longitude = report.longitudeDeg.value;
    }
    o.airTemperatureC = reported(v.airTemperatureC);
    o.dewPointC = reported(v.dewPointC);
    o.seaLevelPressureHpa = reported(v.seaLevelPressureHpa);
    o.pressureChangeHpa = reported(v.pressureChange3hHpa);
    o.tendency = reported(v.tendencyCharacteristic);
    o.visibilityCode = reported(v.visibilityCode);
    // The chart model draws wawa and Wa through their own table, so it needs to know which tables these are.
    if (v.weatherTables != WeatherTables::Unknown) {
        o.automaticWeather = v.weatherTables == WeatherTables::Automatic;
        o.presentWeather = reported(v.presentWeather);
        o.pastWeather1 = reported(v.pastWeather1);
        o.pastWeather2 = reported(v.pastWeather2);
    }
    o.automaticStation = o.automaticWeather || automaticOperation(report);
    o.snowOnGround =
        v.snowDepthCode.isReported() || v.snowDepthCm.isReported() || v.stateOfGroundWithSnow.isReported();
    o.totalCloudOktas = reported(v.totalCloudOktas);
    if (v.totalCloudOktas.state == ValueState::NotReported) o.totalCloudOktas = kCloudCoverNotReported;
    o.lowCloud = reported(v.lowCloudType);
    o.middleCloud = reported(v.middleCloudType);
    o.highCloud = reported(v.highCloudType);
    o.lowCloudAmount = reported(v.lowCloudAmountOktas);
    o.cloudBaseCode = reported(v.cloudBaseCode);
    if (v.calm) {
        o.windDirectionDegrees = kCalmDirection;
        o.windSpeedKnots = 0.0;
        return o;
    }
    o.windVariable = v.windVariable;
    o.windDirectionDegrees = reported(v.windDirectionDeg);
    // Knots are taken as sent: through m/s and back they come out a hair under, and 49 kt loses its pennant.
    if (report.windUnit == WindUnit::Knots) {
        o.windSpeedKnots = reported(v.windSpeedAsReported);
    } else if (v.windSpeedMs.isReported()) {
        o.windSpeedKnots = v.windSpeedMs.value * kKnotsPerMetrePerSecond;
    }
    return o;
}
