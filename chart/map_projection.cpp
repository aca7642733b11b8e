#include "chart/map_projection.h"

#include <proj.h>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace {

constexpr double kPolarReach = 75.0;      // beyond this latitude an area counts as polar
constexpr double kPolarOverreach = 15.0;  // how far a polar view may reach into the other hemisphere
constexpr double kPolarTrueScaleLatitude = 60.0;

// Standard parallels a sixth of the area's height in from its edges keep the scale error small across it.
constexpr double kConicParallelInset = 1.0 / 6.0;

// PROJ reads a point as the decimal sign whatever the C locale says; printf would follow the locale, which
// QGuiApplication takes from the environment ("12,5" under de_DE, and PROJ silently reads 12).
std::string degrees(double value) {
    char text[32];
    const std::to_chars_result written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
    std::string s(text, written.ptr);
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

// PROJ reports an error through its log before returning null; the last message names it. The prefix of
// the call that failed tells the user nothing.
void keepLastMessage(void* data, int /*level*/, const char* message) {
    std::string text = message == nullptr ? "" : message;
    for (const std::string_view prefix : {"proj_create: ", "proj_create_crs_to_crs: "}) {
        if (text.starts_with(prefix)) text.erase(0, prefix.size());
    }
    // "Error 1027 (Invalid value for an argument): lcc: ..." keeps only what follows the code.
    if (text.starts_with("Error ")) {
        const std::size_t colon = text.find("): ");
        if (colon != std::string::npos) text.erase(0, colon + 3);
    }
    *static_cast<std::string*>(data) = text;
}

}  // namespace

ProjectionKind DefaultProjectionKind(const ChartArea& area) {
    if (area.north > kPolarReach && area.south >= -kPolarOverreach)
        return ProjectionKind::NorthPolarStereographic;
    if (area.south < -kPolarReach && area.north <= kPolarOverreach)
        return ProjectionKind::SouthPolarStereographic;
    if (area.north > kPolarReach || area.south < -kPolarReach) return ProjectionKind::PlateCarree;
    if (area.south < 0 && area.north > 0) return ProjectionKind::Mercator;
    return ProjectionKind::LambertConformalConic;
}

std::string DefaultProjection(const ChartArea& area) {
    const std::string lon0 = " +lon_0=" + degrees(CentralLongitude(area));
    const std::string ellipsoid = " +ellps=WGS84 +units=m";
    switch (DefaultProjectionKind(area)) {
        case ProjectionKind::NorthPolarStereographic:
            return "+proj=stere +lat_0=90 +lat_ts=" + degrees(kPolarTrueScaleLatitude) + lon0 + ellipsoid;
        case ProjectionKind::SouthPolarStereographic:
            return "+proj=stere +lat_0=-90 +lat_ts=" + degrees(-kPolarTrueScaleLatitude) + lon0 + ellipsoid;
        case ProjectionKind::PlateCarree:
            return "+proj=eqc" + lon0 + ellipsoid;
        case ProjectionKind::Mercator:
            return "+proj=merc" + lon0 + ellipsoid;
        case ProjectionKind::LambertConformalConic:
            break;
    }
    const double height = area.north - area.south;
    return "+proj=lcc +lat_1=" + degrees(area.south + kConicParallelInset * height) +
           " +lat_2=" + degrees(area.north - kConicParallelInset * height) +
           " +lat_0=" + degrees((area.south + area.north) / 2) + lon0 + ellipsoid;
}

struct MapProjection::State {
    PJ_CONTEXT* context = nullptr;
    PJ* transform = nullptr;
    bool radians = false;  // whether the transform takes and gives angles in radians
    // PROJ's last error message; the context logs into it for as long as it lives, so it lives here too.
    std::string lastMessage;

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() {
        if (transform != nullptr) proj_destroy(transform);
        if (context != nullptr) proj_context_destroy(context);
    }
};

std::variant<MapProjection, std::string> MapProjection::Create(const std::string& definition) {
    const std::string named = "projection \"" + definition + "\": ";
    if (definition.find_first_not_of(" \t") == std::string::npos) return named + "empty";

    auto state = std::make_unique<State>();
    state->context = proj_context_create();
    if (state->context == nullptr) return named + "PROJ could not start";
    const std::string& lastMessage = state->lastMessage;
    proj_log_func(state->context, &state->lastMessage, keepLastMessage);
    proj_log_level(state->context, PJ_LOG_ERROR);
    proj_context_set_enable_network(state->context, 0);
    const auto failure = [&](const char* fallback) {
        return named + (lastMessage.empty() ? std::string(fallback) : lastMessage);
    };

    PJ* object = proj_create(state->context, definition.c_str());
    if (object == nullptr) return failure("PROJ cannot read it");
    if (proj_is_crs(object)) {
        PJ* geographic = proj_crs_get_geodetic_crs(state->context, object);
        PJ* operation = geographic == nullptr ? nullptr
                                              : proj_create_crs_to_crs_from_pj(state->context, geographic,
                                                                               object, nullptr, nullptr);
        PJ* normalised =
            operation == nullptr ? nullptr : proj_normalize_for_visualization(state->context, operation);
        for (PJ* made : {geographic, operation, object}) {
            if (made != nullptr) proj_destroy(made);
        }
        if (normalised == nullptr) return failure("no way from longitude and latitude to this CRS");
        state->transform = normalised;
    } else {
        state->transform = object;
        state->radians = proj_angular_input(object, PJ_FWD) != 0;
    }
    if (proj_pj_info(state->transform).has_inverse == 0) return named + "it has no inverse";
    return MapProjection(std::move(state));
}

MapProjection::MapProjection(std::unique_ptr<State> state) : m_state(std::move(state)) {}
MapProjection::MapProjection(MapProjection&& other) noexcept = default;
MapProjection& MapProjection::operator=(MapProjection&& other) noexcept = default;
MapProjection::~MapProjection() = default;

std::optional<MapPoint> MapProjection::Forward(GeoPoint point) const {
    std::vector<double> xs{point.lon};
    std::vector<double> ys{point.lat};
    ForwardInPlace(xs, ys);
    if (!std::isfinite(xs[0]) || !std::isfinite(ys[0])) return std::nullopt;
    return MapPoint{xs[0], ys[0]};
}

std::optional<GeoPoint> MapProjection::Inverse(MapPoint point) const {
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return std::nullopt;
    proj_errno_reset(m_state->transform);
    const PJ_COORD result = proj_trans(m_state->transform, PJ_INV, proj_coord(point.x, point.y, 0, 0));
    double lon = result.v[0];
    double lat = result.v[1];
    if (m_state->radians) {
        lon = proj_todeg(lon);
        lat = proj_todeg(lat);
    }
    if (proj_errno(m_state->transform) != 0 || !std::isfinite(lon) || !std::isfinite(lat) ||
        std::fabs(lat) > 90.0 + 1e-9) {
        return std::nullopt;
    }
    lon = std::remainder(lon, 360.0);
    return GeoPoint{lon, std::fmax(-90.0, std::fmin(90.0, lat))};
}

void MapProjection::ForwardInPlace(std::vector<double>& xs, std::vector<double>& ys) const {
    const std::size_t count = std::min(xs.size(), ys.size());
    if (count == 0) return;
    if (m_state->radians) {
        for (std::size_t i = 0; i < count; ++i) {
            xs[i] = proj_torad(xs[i]);
            ys[i] = proj_torad(ys[i]);
        }
    }
    proj_errno_reset(m_state->transform);
    proj_trans_generic(m_state->transform, PJ_FWD, xs.data(), sizeof(double), count, ys.data(),
                       sizeof(double), count, nullptr, 0, 0, nullptr, 0, 0);
    for (std::size_t i = 0; i < count; ++i) {
        // PROJ marks a point it cannot project with HUGE_VAL; some projections give a number far off instead.
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i]) || std::fabs(xs[i]) > 1e15 ||
            std::fabs(ys[i]) > 1e15) {
            xs[i] = std::numeric_limits<double>::infinity();
            ys[i] = std::numeric_limits<double>::infinity();
        }
    }
}
