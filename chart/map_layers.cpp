#include "chart/map_layers.h"

#include <shapefil.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>

#include "chart/globe_cap.h"

namespace {

// Geographic lines are bent by the projection; a degree per step is finer than a chart shows.
constexpr double kDensifyDegrees = 1.0;
// The data cut the globe along the antimeridian and close Antarctica along the south pole; those edges
// are not coasts.
constexpr double kSeamLongitude = 180.0 - 1e-7;
constexpr double kSeamLatitude = -90.0 + 1e-7;
// A record's header: type (4 bytes) and bounds (4 doubles), after the 8-byte record header.
constexpr std::size_t kRecordHeaderBytes = 8;
constexpr std::size_t kShapeHeaderBytes = 36;

// shapelib reports through a hook that takes no context; the message is kept for the one reading now.
thread_local std::string t_shapelibMessage;
void keepShapelibMessage(const char* message) { t_shapelibMessage = message == nullptr ? "" : message; }

class ShapeFile {
  public:
    explicit ShapeFile(const std::filesystem::path& path) {
        SAHooks hooks;
        SASetupDefaultHooks(&hooks);
        hooks.Error = keepShapelibMessage;
        t_shapelibMessage.clear();
        m_handle = SHPOpenLL(path.c_str(), "rb", &hooks);
    }
    ShapeFile(const ShapeFile&) = delete;
    ShapeFile& operator=(const ShapeFile&) = delete;
    ~ShapeFile() {
        if (m_handle != nullptr) SHPClose(m_handle);
    }
    SHPHandle Handle() const { return m_handle; }

  private:
    SHPHandle m_handle = nullptr;
};

class ShapeObject {
  public:
    explicit ShapeObject(SHPObject* object) : m_object(object) {}
    ShapeObject(const ShapeObject&) = delete;
    ShapeObject& operator=(const ShapeObject&) = delete;
    ~ShapeObject() {
        if (m_object != nullptr) SHPDestroyObject(m_object);
    }
    const SHPObject* Get() const { return m_object; }

  private:
    SHPObject* m_object;
};

double littleEndianDouble(const unsigned char* bytes) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, bytes, sizeof bits);
    if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap64(bits);
    return std::bit_cast<double>(bits);
}

// A shape's bounds from its record's head, without reading its points: the box every polygon and line
// record carries right after its type. Nothing for a null shape or a record too short to hold one.
std::optional<ClipRect> recordBounds(SHPHandle file, int index) {
    if (file->panRecSize[index] < kShapeHeaderBytes) return std::nullopt;
    unsigned char head[kShapeHeaderBytes];
    if (file->sHooks.FSeek(file->fpSHP, file->panRecOffset[index] + kRecordHeaderBytes, SEEK_SET) != 0) {
        return std::nullopt;
    }
    if (file->sHooks.FRead(head, kShapeHeaderBytes, 1, file->fpSHP) != 1) return std::nullopt;
    if (head[0] == SHPT_NULL && head[1] == 0 && head[2] == 0 && head[3] == 0) return std::nullopt;
    const ClipRect bounds{littleEndianDouble(head + 4), littleEndianDouble(head + 12),
                          littleEndianDouble(head + 20), littleEndianDouble(head + 28)};
    if (!(bounds.xMin <= bounds.xMax && bounds.yMin <= bounds.yMax)) return std::nullopt;
    return bounds;
}

// Each part of the shape as its own line of points, moved east by `offset` degrees; parts whose start
// indices do not fit the points are passed over.
std::vector<QPolygonF> partsOf(const SHPObject& shape, double offset) {
    std::vector<QPolygonF> parts;
    const int vertices = shape.nVertices;
    if (vertices <= 0 || shape.padfX == nullptr || shape.padfY == nullptr) return parts;
    const int partCount = shape.nParts > 0 && shape.panPartStart != nullptr ? shape.nParts : 1;
    for (int p = 0; p < partCount; ++p) {
        const int start = shape.nParts > 0 && shape.panPartStart != nullptr ? shape.panPartStart[p] : 0;
        const int end = p + 1 < partCount ? shape.panPartStart[p + 1] : vertices;
        if (start < 0 || end > vertices || end - start < 2) continue;
        QPolygonF part;
        part.reserve(end - start);
        for (int v = start; v < end; ++v) part.append(QPointF(shape.padfX[v] + offset, shape.padfY[v]));
        parts.push_back(std::move(part));
    }
    return parts;
}

bool onSeam(QPointF a, QPointF b, double offset) {
    const auto onMeridian = [offset](QPointF p) { return std::fabs(p.x() - offset) >= kSeamLongitude; };
    return (onMeridian(a) && onMeridian(b)) || (a.y() <= kSeamLatitude && b.y() <= kSeamLatitude);
}

// The ring as open lines, broken where it runs along a seam.
std::vector<QPolygonF> withoutSeams(const QPolygonF& ring, double offset) {
    std::vector<QPolygonF> lines;
    QPolygonF current;
    for (qsizetype i = 0; i < ring.size(); ++i) {
        if (i > 0 && onSeam(ring[i - 1], ring[i], offset)) {
            if (current.size() >= 2) lines.push_back(std::move(current));
            current = QPolygonF();
        }
        current.append(ring[i]);
    }
    if (current.size() >= 2) lines.push_back(std::move(current));
    return lines;
}

void addClippedLines(const QPolygonF& line, const ClipRect& window, std::vector<QPolygonF>& out) {
    for (QPolygonF& part : ClipPolyline(line, window)) out.push_back(Densified(part, kDensifyDegrees));
}

// Visits every shape of the file that meets the window, once for each whole turn that brings it there.
template <typename Visit>
bool forEachShapeInWindow(const std::filesystem::path& path, const ClipRect& window,
                          std::vector<std::string>& errors, Visit visit) {
    const ShapeFile file(path);
    if (file.Handle() == nullptr) {
        std::error_code ignored;
        std::filesystem::path full = std::filesystem::absolute(path, ignored);
        if (full.empty()) full = path;
        const bool missing = !std::filesystem::exists(full, ignored);
        errors.push_back("cannot read map data '" + full.lexically_normal().string() +
                         "': " + (missing ? std::string(std::strerror(ENOENT)) : t_shapelibMessage));
        return false;
    }
    int count = 0;
    SHPGetInfo(file.Handle(), &count, nullptr, nullptr, nullptr);
    for (int i = 0; i < count; ++i) {
        const std::optional<ClipRect> bounds = recordBounds(file.Handle(), i);
        if (!bounds || bounds->yMax < window.yMin || bounds->yMin > window.yMax) continue;
        std::optional<ShapeObject> shape;
        for (const double offset : {-360.0, 0.0, 360.0}) {
            if (bounds->xMax + offset < window.xMin || bounds->xMin + offset > window.xMax) continue;
            if (!shape) shape.emplace(SHPReadObject(file.Handle(), i));
            if (shape->Get() == nullptr) break;
            visit(*shape->Get(), offset);
        }
    }
    return true;
}

}  // namespace

std::string_view ScaleName(MapScale scale) { return scale == MapScale::Medium50m ? "50m" : "110m"; }

MapLayers LoadMapLayers(const std::filesystem::path& folder, MapScale scale, const ClipRect& window,
                        std::vector<std::string>& errors) {
    MapLayers layers;
    const std::string prefix = "ne_" + std::string(ScaleName(scale)) + "_";
    forEachShapeInWindow(folder / (prefix + "land.shp"), window, errors,
                         [&](const SHPObject& shape, double offset) {
                             for (const QPolygonF& ring : partsOf(shape, offset)) {
                                 QPolygonF clipped = ClipRing(ring, window);
                                 if (!clipped.isEmpty())
                                     layers.landRings.push_back(Densified(clipped, kDensifyDegrees));
                                 for (const QPolygonF& coast : withoutSeams(ring, offset))
                                     addClippedLines(coast, window, layers.coastlines);
                             }
                         });
    forEachShapeInWindow(folder / (prefix + "admin_0_boundary_lines_land.shp"), window, errors,
                         [&](const SHPObject& shape, double offset) {
                             for (const QPolygonF& line : partsOf(shape, offset)) {
                                 addClippedLines(line, window, layers.borders);
                             }
                         });
    return layers;
}

MapLayers CutToCap(const MapLayers& layers, const GlobeCap& cap) {
    MapLayers cut;
    for (const QPolygonF& ring : layers.landRings) {
        QPolygonF inside = ClipRingToCap(ring, cap);
        if (!inside.isEmpty()) cut.landRings.push_back(std::move(inside));
    }
    const auto cutLines = [&cap](const std::vector<QPolygonF>& lines, std::vector<QPolygonF>& out) {
        for (const QPolygonF& line : lines) {
            for (QPolygonF& part : ClipPolylineToCap(line, cap)) out.push_back(std::move(part));
        }
    };
    cutLines(layers.coastlines, cut.coastlines);
    cutLines(layers.borders, cut.borders);
    return cut;
}
