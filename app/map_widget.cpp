#include "app/map_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "chart/map_projection.h"
#include "platform/paint_surface.h"

namespace {

// A pause long enough to gather a burst of wheel steps or a resize into one drawing.
constexpr int kRenderDelayMs = 100;
// The smallest view, degrees: a few stations' worth.
constexpr double kLeastSpanDegrees = 0.5;
// How far outside a model's box a click still picks it, pixels.
constexpr double kPickMargin = 4.0;
constexpr double kWheelZoom = 0.8;
constexpr double kKeyZoom = 0.5;
// Arrow keys move the view by this share of its size.
constexpr double kKeyPanShare = 0.25;

double wrapLongitude(double lon) {
    double wrapped = std::fmod(lon + 180.0, 360.0);
    if (wrapped < 0) wrapped += 360.0;
    return wrapped - 180.0;
}

// The area of that centre and size, held on the globe: latitudes kept within the poles by moving the area,
// longitudes wrapped (across the antimeridian when it reaches past it).
ChartArea areaAround(double centreLon, double centreLat, double spanLon, double spanLat) {
    spanLat = std::clamp(spanLat, kLeastSpanDegrees, 180.0);
    spanLon = std::max(spanLon, kLeastSpanDegrees);
    double south = centreLat - spanLat / 2;
    double north = centreLat + spanLat / 2;
    if (south < -90) {
        north += -90 - south;
        south = -90;
    }
    if (north > 90) {
        south -= north - 90;
        north = 90;
    }
    ChartArea area{-180.0, 180.0, std::max(south, -90.0), std::min(north, 90.0)};
    if (spanLon < 360.0) {
        area.west = wrapLongitude(centreLon - spanLon / 2);
        area.east = wrapLongitude(centreLon + spanLon / 2);
    }
    return area;
}

double latitudeCentre(const ChartArea& area) { return (area.south + area.north) / 2; }

}  // namespace

MapWidget::MapWidget(QWidget* parent) : QWidget(parent), m_cache(std::make_unique<ChartCache>()) {
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(kLeastChartSide, kLeastChartSide);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::OpenHandCursor);
    setMouseTracking(true);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(kRenderDelayMs);
    connect(m_timer, &QTimer::timeout, this, [this] { Render(); });
}

void MapWidget::SetStations(ChartRequest request, std::vector<std::size_t> observationOf) {
    m_base = std::move(request);
    m_observationOf = std::move(observationOf);
    schedule();
}

void MapWidget::SetArea(std::optional<ChartArea> area) {
    m_area = area;
    schedule();
}

void MapWidget::SetProjection(std::optional<std::string> projection) {
    m_projection = std::move(projection);
    schedule();
}

void MapWidget::Fit() { SetArea(std::nullopt); }

std::optional<ChartArea> MapWidget::viewArea() const {
    if (m_area) return m_area;
    if (m_layout.Valid()) return m_layout.result.area;
    return std::nullopt;
}

void MapWidget::Zoom(double factor, std::optional<QPointF> anchor) {
    const std::optional<ChartArea> area = viewArea();
    if (!area) return;
    double centreLon = CentralLongitude(*area);
    double centreLat = latitudeCentre(*area);
    if (anchor) {
        // The anchor's position stays under it: the centre moves towards it by the share the view shrinks.
        if (const auto fixed = geoPointOf(*anchor)) {
            double dLon = wrapLongitude(centreLon - fixed->lon);
            centreLon = wrapLongitude(fixed->lon + dLon * factor);
            centreLat = fixed->lat + (centreLat - fixed->lat) * factor;
        }
    }
    m_area =
        areaAround(centreLon, centreLat, LongitudeSpan(*area) * factor, (area->north - area->south) * factor);
    // The picture grows about the point that stays (the frame's middle without an anchor) until the new
    // layout is ready.
    if (factor > 0 && m_layout.Valid()) {
        const PixelBox& frame = m_layout.result.frame;
        const QPointF fixed =
            anchor.value_or(QPointF((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2));
        QTransform step;
        step.translate(fixed.x(), fixed.y());
        step.scale(1 / factor, 1 / factor);
        step.translate(-fixed.x(), -fixed.y());
        m_zoomView *= step;
        update();
    }
    schedule();
}

void MapWidget::CentreOn(GeoPoint point) {
    const std::optional<ChartArea> area = viewArea();
    if (!area || !IsOnGlobe(point)) return;
    m_area = areaAround(point.lon, point.lat, LongitudeSpan(*area), area->north - area->south);
    schedule();
}

std::optional<GeoPoint> MapWidget::geoPointOf(QPointF pixel) const {
    if (!m_layout.Valid() || Result().pixelsPerUnit <= 0) return std::nullopt;
    auto projection = MapProjection::Create(Result().projection);
    if (!std::holds_alternative<MapProjection>(projection)) return std::nullopt;
    const double frameX = (Result().frame.left + Result().frame.right) / 2;
    const double frameY = (Result().frame.top + Result().frame.bottom) / 2;
    const MapPoint map{Result().centre.x + (pixel.x() - frameX) / Result().pixelsPerUnit,
                       Result().centre.y - (pixel.y() - frameY) / Result().pixelsPerUnit};
    return std::get<MapProjection>(projection).Inverse(map);
}

std::optional<std::size_t> MapWidget::ObservationAt(QPoint point) const {
    std::optional<std::size_t> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    const double x = point.x();
    const double y = point.y();
    for (std::size_t i = 0; i < Result().placements.size() && i < m_observationOf.size(); ++i) {
        const StationPlacement& placement = Result().placements[i];
        if (placement.outcome != StationOutcome::Drawn) continue;
        const PixelBox box = placement.Box().Grown(kPickMargin);
        if (x < box.left || x >= box.right || y < box.top || y >= box.bottom) continue;
        const double distance = std::hypot(x - (placement.x + 0.5), y - (placement.y + 0.5));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = m_observationOf[i];
        }
    }
    return best;
}

std::optional<QPoint> MapWidget::PointOf(std::size_t observation) const {
    for (std::size_t i = 0; i < Result().placements.size() && i < m_observationOf.size(); ++i) {
        if (m_observationOf[i] == observation && Result().placements[i].outcome == StationOutcome::Drawn)
            return QPoint(Result().placements[i].x, Result().placements[i].y);
    }
    return std::nullopt;
}

void MapWidget::SetSelected(std::optional<std::size_t> observation) {
    m_selected = observation;
    update();
}

void MapWidget::schedule() { m_timer->start(); }

void MapWidget::RenderPending() {
    if (m_timer->isActive()) {
        m_timer->stop();
        Render();
    }
}

ChartRequest MapWidget::RequestAt(int width, int height) const {
    ChartRequest request = m_base;
    request.width = std::clamp(width, kLeastChartSide, kMostChartSide);
    request.height = std::clamp(height, kLeastChartSide, kMostChartSide);
    request.area = m_area;
    request.projection = m_projection;
    return request;
}

void MapWidget::Render() {
    m_timer->stop();
    m_lastRequest = RequestAt(width(), height());
    m_layout = ChartLayout{};
    m_background = QImage();
    m_picture = QImage();
    if (!m_lastRequest.stations.empty() || m_lastRequest.area) {
        m_layout = LayOutChart(m_lastRequest, m_cache.get());
    }
    if (m_layout.Valid()) {
        // The same raster as the chart's PNG: white, then the map, then the models over it.
        m_background = QImage(m_layout.width, m_layout.height, QImage::Format_RGB32);
        m_background.fill(Qt::white);
        {
            QPainter painter(&m_background);
            PaintSurface surface(painter, m_layout.width, m_layout.height);
            PaintChartBackground(surface, m_layout);
        }
        m_picture = m_background.copy();
        QPainter painter(&m_picture);
        PaintSurface surface(painter, m_layout.width, m_layout.height);
        PaintChartModels(surface, m_layout);
    }
    m_dragOffset = {};
    m_zoomView = QTransform();
    update();
    if (onRendered) onRendered();
}

void MapWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Mid));
    if (m_picture.isNull()) {
        painter.setPen(palette().color(QPalette::Text));
        QString text = tr("Drawing the chart...");
        if (!Result().errors.empty()) {
            // A request the chart refuses (a projection PROJ does not know, an area it cannot show).
            text = tr("The chart cannot be drawn:\n%1").arg(QString::fromStdString(Result().errors.front()));
        } else if (m_base.stations.empty()) {
            text = tr("Open bulletins with File > Open (Ctrl+O) or drop them here");
        }
        painter.drawText(rect().adjusted(20, 20, -20, -20), Qt::AlignCenter | Qt::TextWordWrap, text);
        return;
    }
    if (!m_dragOffset.isNull()) {
        // A frame of a pan: the map and the models painted again where the mouse took them, without a new
        // layout.
        painter.drawImage(m_dragOffset, m_background);
        painter.save();
        painter.translate(m_dragOffset);
        PaintSurface surface(painter, width(), height());
        PaintChartModels(surface, m_layout);
        painter.restore();
    } else if (!m_zoomView.isIdentity()) {
        painter.save();
        painter.setTransform(m_zoomView);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QPointF(0, 0), m_picture);
        painter.restore();
    } else {
        painter.drawImage(QPointF(0, 0), m_picture);
    }
    if (!m_selected) return;
    for (std::size_t i = 0; i < Result().placements.size() && i < m_observationOf.size(); ++i) {
        if (m_observationOf[i] != *m_selected) continue;
        const StationPlacement& placement = Result().placements[i];
        if (placement.outcome != StationOutcome::Drawn && placement.outcome != StationOutcome::LeftOut) break;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setTransform(m_zoomView);
        painter.translate(m_dragOffset);
        QPen pen(QColor(0x15, 0x65, 0xc0), 2.0);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        if (placement.outcome == StationOutcome::Drawn) {
            const PixelBox box = placement.Box().Grown(3);
            painter.drawRoundedRect(QRectF(box.left, box.top, box.Width(), box.Height()), 4, 4);
        } else {
            // Left out for room: a ring where it stands.
            painter.drawEllipse(QPointF(placement.x + 0.5, placement.y + 0.5), 9, 9);
        }
        break;
    }
}

void MapWidget::resizeEvent(QResizeEvent*) { schedule(); }

void MapWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_pressAt = event->position().toPoint();
    m_dragged = false;
}

void MapWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressAt) {
        // Resting on a model names its station.
        const auto observation = ObservationAt(event->position().toPoint());
        const QString text = observation && describe ? describe(*observation) : QString();
        if (text != toolTip()) {
            setToolTip(text);
            if (text.isEmpty()) QToolTip::hideText();
        }
        return;
    }
    const QPoint offset = event->position().toPoint() - *m_pressAt;
    if (!m_dragged && offset.manhattanLength() < 4) return;
    if (!m_dragged) setCursor(Qt::ClosedHandCursor);
    m_dragged = true;
    m_dragOffset = offset;
    update();
}

void MapWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressAt) return;
    const QPoint offset = event->position().toPoint() - *m_pressAt;
    m_pressAt.reset();
    if (m_dragged) {
        setCursor(Qt::OpenHandCursor);
        // The view's centre moves against the drag: the map follows the mouse.
        const double frameX = (Result().frame.left + Result().frame.right) / 2;
        const double frameY = (Result().frame.top + Result().frame.bottom) / 2;
        if (const auto centre = geoPointOf(QPointF(frameX - offset.x(), frameY - offset.y()))) {
            CentreOn(*centre);
        } else {
            m_dragOffset = {};
            update();
        }
        m_dragged = false;
        return;
    }
    if (const auto observation = ObservationAt(event->position().toPoint())) {
        SetSelected(observation);
        if (onStationClicked) onStationClicked(*observation);
    }
}

void MapWidget::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) return;
    Zoom(std::pow(kWheelZoom, steps), event->position());
}

void MapWidget::keyPressEvent(QKeyEvent* event) {
    const auto pan = [this](double shareX, double shareY) {
        const double frameX = (Result().frame.left + Result().frame.right) / 2;
        const double frameY = (Result().frame.top + Result().frame.bottom) / 2;
        const auto centre = geoPointOf(
            QPointF(frameX + shareX * Result().frame.Width(), frameY + shareY * Result().frame.Height()));
        if (centre) CentreOn(*centre);
    };
    switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            Zoom(kKeyZoom);
            break;
        case Qt::Key_Minus:
            Zoom(1 / kKeyZoom);
            break;
        case Qt::Key_Left:
            pan(-kKeyPanShare, 0);
            break;
        case Qt::Key_Right:
            pan(kKeyPanShare, 0);
            break;
        case Qt::Key_Up:
            pan(0, -kKeyPanShare);
            break;
        case Qt::Key_Down:
            pan(0, kKeyPanShare);
            break;
        default:
            QWidget::keyPressEvent(event);
            return;
    }
    event->accept();
}
