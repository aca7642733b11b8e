#include "chart/map_projection.h"

#include <geodesic.h>
#include <proj.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <sstream>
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

// The steps of a pipeline that only move axes or units around; the projection is the step that is none.
constexpr std::array<std::string_view, 7> kHelperSteps = {"pipeline", "axisswap", "unitconvert", "noop",
                                                          "push",     "pop",      "set"};
// Views of the globe from space: they show a cap of it and nothing beyond the horizon.
constexpr std::array<std::string_view, 4> kGlobeViews = {"ortho", "nsper", "tpers", "geos"};
// Earth-centred cartesian coordinates: three dimensions, no map.
constexpr std::array<std::string_view, 2> kNotMaps = {"geocent", "cart"};
// Steps that read Earth-centred cartesian coordinates: fed longitude and latitude they give no map either.
constexpr std::array<std::string_view, 1> kCartesianInput = {"topocentric"};
constexpr double kWgs84SemiMajorMetres = 6378137.0;
// The cap a globe view is cut to stays this far inside the horizon (at most), where PROJ still gives every
// point on the ellipsoid.
constexpr double kHorizonInsetDegrees = 0.5;

bool among(std::string_view name, auto names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The parameters of the projection step of a PROJ definition (as proj_pj_info gives it, with or without
// '+'), with those given before any step as defaults; "proj" names it.
std::map<std::string, std::string> projectionParameters(const std::string& definition) {
    std::map<std::string, std::string> global;
    std::map<std::string, std::string> step;
    std::map<std::string, std::string> projection;
    bool inStep = false;
    std::istringstream words(definition);
    const auto endStep = [&] {
        const auto name = step.find("proj");
        if (name != step.end() && !among(std::string_view(name->second), kHelperSteps)) projection = step;
        step.clear();
    };
    for (std::string word; words >> word;) {
        if (word.starts_with('+')) word.erase(0, 1);
        if (word == "step") {
            if (inStep) endStep();
            inStep = true;
            continue;
        }
        const std::size_t equals = word.find('=');
        const std::string key = word.substr(0, equals);
        const std::string value = equals == std::string::npos ? std::string() : word.substr(equals + 1);
        (inStep ? step : global)[key] = value;
    }
    if (inStep) endStep();
    if (projection.empty()) {
        const auto name = global.find("proj");
        if (name != global.end() && !among(std::string_view(name->second), kHelperSteps)) projection = global;
    }
    for (const auto& [key, value] : global) projection.try_emplace(key, value);
    return projection;
}

double numberOr(const std::map<std::string, std::string>& parameters, const char* key, double fallback) {
    const auto found = parameters.find(key);
    if (found == parameters.end()) return fallback;
    double value = fallback;
    const std::string& text = found->second;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
    return read.ec == std::errc() && std::isfinite(value) ? value : fallback;
}

// Into [reference - 180, reference + 180).
double within(double lon, double reference) {
    const double w = std::fmod(lon - reference + 180.0, 360.0);
    return (w < 0 ? w + 360.0 : w) - 180.0 + reference;
}

// PROJ's own name of the projection it knows by `id` ("lcc": "Lambert Conformal Conic"): the first line of
// its description, whose others list its parameters.
std::string projectionDescription(const std::string& id) {
    for (const PJ_OPERATIONS* operation = proj_list_operations();
         operation != nullptr && operation->id != nullptr; ++operation) {
        if (id != operation->id || operation->descr == nullptr || *operation->descr == nullptr) continue;
        const std::string text = *operation->descr;
        return text.substr(0, text.find('\n'));
    }
    return id;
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
    double centralMeridian = 0.0;
    std::optional<double> continuousAround;
    std::optional<GlobeCap> horizon;
    std::string description;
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

std::variant<MapProjection, std::string> MapProjection::Create(const std::string& definition,
                                                               std::optional<double> continuousAround) {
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
    if (proj_is_crs(object) && proj_get_type(object) == PJ_TYPE_GEOCENTRIC_CRS) {
        proj_destroy(object);
        return named + "not a map projection: a geocentric CRS gives Earth-centred X, Y, Z";
    }
    const bool crs = proj_is_crs(object) != 0;
    if (crs) {
        if (const char* name = proj_get_name(object)) state->description = name;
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
    const PJ_PROJ_INFO info = proj_pj_info(state->transform);
    const std::map<std::string, std::string> parameters =
        projectionParameters(info.definition == nullptr ? std::string() : std::string(info.definition));
    const auto name = parameters.find("proj");
    const std::string projectionName = name == parameters.end() ? std::string() : name->second;
    if (among(std::string_view(projectionName), kNotMaps))
        return named + "not a map projection: " + projectionName + " gives Earth-centred X, Y, Z";
    if (among(std::string_view(projectionName), kCartesianInput))
        return named + "not a map projection: " + projectionName + " takes Earth-centred X, Y, Z";
    // One operation that takes no angles (helmert, affine, noop, axisswap, unitconvert ...) would be fed
    // degrees as metres and draw no map. A pipeline may convert degrees itself before its projection.
    const bool pipeline = info.definition != nullptr &&
                          std::string_view(info.definition).find("proj=pipeline") != std::string_view::npos;
    if (!crs && !state->radians && !pipeline)
        return named + "not a map projection: " + projectionName + " does not take longitude and latitude";
    if (info.has_inverse == 0) return named + "it has no inverse";
    if (state->description.empty()) state->description = projectionDescription(projectionName);

    state->centralMeridian = numberOr(parameters, "lon_0", numberOr(parameters, "lonc", 0.0));
    if (among(std::string_view(projectionName), kGlobeViews)) {
        const double semiMajor = numberOr(parameters, "R", numberOr(parameters, "a", kWgs84SemiMajorMetres));
        const double height = numberOr(parameters, "h", 0.0);
        // From a height above the surface the horizon lies acos(R / (R + h)) away; ortho looks from infinity.
        const double radius = projectionName == "ortho" || !(height > 0)
                                  ? 90.0
                                  : std::acos(semiMajor / (semiMajor + height)) * 180 / std::numbers::pi;
        const double latitude = projectionName == "geos" ? 0.0 : numberOr(parameters, "lat_0", 0.0);
        state->horizon = GlobeCap{{within(state->centralMeridian, 0.0), latitude},
                                  radius - std::min(kHorizonInsetDegrees, radius / 20)};
    }
    if (continuousAround && !state->horizon) {
        // PROJ wraps a longitude into its half turn either side of lon_0 unless told "over": a pipeline
        // passes what comes before its first step to every step.
        const char* text = proj_as_proj_string(state->context, state->transform, PJ_PROJ_5, nullptr);
        std::string unwrapped = text == nullptr ? std::string() : std::string(text);
        if (unwrapped.starts_with("+proj=pipeline")) {
            unwrapped.insert(std::string_view("+proj=pipeline").size(), " +over");
        } else if (!unwrapped.empty()) {
            unwrapped += " +over";
        }
        PJ* over = unwrapped.empty() ? nullptr : proj_create(state->context, unwrapped.c_str());
        if (over != nullptr) {
            proj_destroy(state->transform);
            state->transform = over;
            state->radians = proj_angular_input(over, PJ_FWD) != 0;
            state->continuousAround = within(*continuousAround, 0.0);
            state->centralMeridian = *state->continuousAround;
        }
    }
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
    const GeoPoint position{lon, std::fmax(-90.0, std::fmin(90.0, lat))};
    // Some inverses give a position for a point off the map (Robinson's beyond its outline): only one that
    // projects back onto the point is the point's.
    const std::optional<MapPoint> back = Forward(position);
    constexpr double kRoundTripTolerance = 1e-6;
    if (!back || std::hypot(back->x - point.x, back->y - point.y) >
                     kRoundTripTolerance * (1 + std::fabs(point.x) + std::fabs(point.y))) {
        return std::nullopt;
    }
    return position;
}

double MapProjection::CentralMeridian() const { return m_state->centralMeridian; }

bool MapProjection::Continuous() const { return m_state->continuousAround.has_value(); }

std::optional<GlobeCap> MapProjection::Horizon() const { return m_state->horizon; }

std::optional<MapBounds> MapProjection::Bounds(const ChartArea& area) const {
    if (AreaProblem(area)) return std::nullopt;
    double west = area.west;
    double east = area.west + LongitudeSpan(area);
    if (m_state->continuousAround) {
        west = within(west, *m_state->continuousAround);
        east = west + LongitudeSpan(area);
    }
    double south = area.south;
    double north = area.north;
    if (m_state->radians) {
        west = proj_torad(west);
        east = proj_torad(east);
        south = proj_torad(south);
        north = proj_torad(north);
    }
    MapBounds bounds;
#if PROJ_VERSION_MAJOR > 8 || (PROJ_VERSION_MAJOR == 8 && PROJ_VERSION_MINOR >= 2)
    // The points PROJ puts along each edge besides its corners.
    constexpr int kDensifyPoints = 64;
    proj_errno_reset(m_state->transform);
    if (proj_trans_bounds(m_state->context, m_state->transform, PJ_FWD, west, south, east, north,
                          &bounds.xMin, &bounds.yMin, &bounds.xMax, &bounds.yMax, kDensifyPoints) == 0) {
        return std::nullopt;
    }
#else
    // Before PROJ 8.2 the caller samples the area itself.
    static_cast<void>(west + east + south + north);
    return std::nullopt;
#endif
    for (const double v : {bounds.xMin, bounds.yMin, bounds.xMax, bounds.yMax}) {
        if (!std::isfinite(v) || std::fabs(v) > 1e15) return std::nullopt;
    }
    if (!(bounds.xMax > bounds.xMin) || !(bounds.yMax > bounds.yMin)) return std::nullopt;
    return bounds;
}

void MapProjection::ForwardInPlace(std::vector<double>& xs, std::vector<double>& ys) const {
    const std::size_t count = std::min(xs.size(), ys.size());
    if (count == 0) return;
    if (m_state->continuousAround) {
        for (std::size_t i = 0; i < count; ++i) xs[i] = within(xs[i], *m_state->continuousAround);
    }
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

std::string MapProjection::Description() const { return m_state->description; }

std::optional<double> MapProjection::DistanceMetres(GeoPoint a, GeoPoint b) const {
    if (!IsOnGlobe(a) || !IsOnGlobe(b)) return std::nullopt;
    // The ellipsoid of the projection step, where PROJ tells it; a pipeline or a CRS's operation may not.
    double semiMajor = kWgs84SemiMajorMetres;
    double flattening = 1 / 298.257223563;
    PJ_CONTEXT* context = m_state->context;
    if (PJ* crs = proj_get_source_crs(context, m_state->transform)) {
        if (PJ* ellipsoid = proj_get_ellipsoid(context, crs)) {
            double inverseFlattening = 0;
            if (proj_ellipsoid_get_parameters(context, ellipsoid, &semiMajor, nullptr, nullptr,
                                              &inverseFlattening) != 0) {
                flattening = inverseFlattening > 0 ? 1 / inverseFlattening : 0;
            }
            proj_destroy(ellipsoid);
        }
        proj_destroy(crs);
    } else {
        const PJ_PROJ_INFO info = proj_pj_info(m_state->transform);
        const std::map<std::string, std::string> parameters =
            projectionParameters(info.definition == nullptr ? std::string() : std::string(info.definition));
        if (parameters.contains("R")) {
            semiMajor = numberOr(parameters, "R", semiMajor);
            flattening = 0;
        }
    }
    geod_geodesic geodesic;
    geod_init(&geodesic, semiMajor, flattening);
    double metres = 0;
    geod_inverse(&geodesic, a.lat, a.lon, b.lat, b.lon, &metres, nullptr, nullptr);
    if (!std::isfinite(metres)) return std::nullopt;
    return metres;
}
