#pragma once

#include <QImage>
#include <QPoint>
#include <QString>
#include <QTransform>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "chart/chart_layout.h"

class QTimer;

/// The chart of one time, laid out by LayOutChart at the widget's size and painted from that layout. Clicking
/// a model selects its station; dragging pans (the map and the models are painted again where the mouse
/// takes them, the chart is laid out again on release), the wheel and +/- zoom (the picture is scaled at
/// once), and each change of view is laid out anew after a short pause, decluttered for the new scale.
/// Symbols and map data are kept between layouts.
class MapWidget : public QWidget {
  public:
    explicit MapWidget(QWidget* parent = nullptr);

    /// The stations to draw, with the counts and title of the request, and the observation index of each.
    /// Keeps the area and projection; draws after the pause.
    void SetStations(ChartRequest request, std::vector<std::size_t> observationOf);
    /// The area to show; nothing fits it to the stations.
    void SetArea(std::optional<ChartArea> area);
    /// A PROJ string or CRS; nothing for the one the area suits.
    void SetProjection(std::optional<std::string> projection);
    const std::optional<std::string>& Projection() const { return m_projection; }
    /// Shows all stations again.
    void Fit();
    /// Shows `factor` times the width and height of the present view (0.5 zooms in), about its centre or
    /// keeping the position under the widget point `anchor` where it is.
    void Zoom(double factor, std::optional<QPointF> anchor = std::nullopt);
    /// Keeps the size of the view and moves its centre to the position.
    void CentreOn(GeoPoint point);
    /// The observation whose model is drawn nearest to the widget point, within a few pixels of its box.
    std::optional<std::size_t> ObservationAt(QPoint point) const;
    /// Marks an observation's model with a frame (nothing: none).
    void SetSelected(std::optional<std::size_t> observation);

    /// Draws now if a drawing is waiting.
    void RenderPending();
    /// Draws now.
    void Render();
    /// The last drawing, its request and its picture. The result holds no bytes: the picture is painted, not
    /// encoded.
    const ChartResult& Result() const { return m_layout.result; }
    /// The last layout, painted as the picture.
    const ChartLayout& Layout() const { return m_layout; }
    const ChartRequest& LastRequest() const { return m_lastRequest; }
    const QImage& Picture() const { return m_picture; }
    /// The observation index of each station of the request, in its order.
    const std::vector<std::size_t>& ChartObservations() const { return m_observationOf; }
    /// The request for the present view at a size (the export's), with the stations.
    ChartRequest RequestAt(int width, int height) const;
    /// The widget point of an observation's model's station pixel, if drawn.
    std::optional<QPoint> PointOf(std::size_t observation) const;

    /// Told of the observation clicked.
    std::function<void(std::size_t)> onStationClicked;
    /// The text shown when the mouse rests on an observation's model.
    std::function<QString(std::size_t)> describe;
    /// Told after each drawing.
    std::function<void()> onRendered;

    QSize sizeHint() const override { return {900, 700}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void schedule();
    std::optional<ChartArea> viewArea() const;
    std::optional<GeoPoint> geoPointOf(QPointF pixel) const;

    ChartRequest m_base;
    std::vector<std::size_t> m_observationOf;
    std::optional<ChartArea> m_area;
    std::optional<std::string> m_projection;
    std::optional<std::size_t> m_selected;
    ChartRequest m_lastRequest;
    std::unique_ptr<ChartCache> m_cache;
    ChartLayout m_layout;
    QImage m_background;  // the picture without its models, for the frames of a pan
    QImage m_picture;
    // How the picture is shown while a zoom waits for its layout: scaled about the zoom's fixed point.
    QTransform m_zoomView;
    QTimer* m_timer = nullptr;
    std::optional<QPoint> m_pressAt;
    QPoint m_dragOffset;
    bool m_dragged = false;
};
