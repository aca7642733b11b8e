#pragma once

#include <QPointF>
#include <QPolygonF>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "chart/chart_area.h"
#include "chart/geo_clip.h"
#include "chart/map_projection.h"
#include "plot/pixel_box.h"

/// Where a projected map sits in the picture: the frame (pixels) and the linear map from projected
/// coordinates to pixels, pixel = frame centre + (map point - centre) * scale, with y turned to point down.
class MapView {
  public:
    /// The view that shows the whole area as large as the frame allows with `margin` pixels to spare on
    /// every side, centred in it, or a message when the projection cannot show the area. The area's bounds
    /// are PROJ's (MapProjection::Bounds); a globe view's are sampled, its horizon within the area included.
    /// The frame is kept, so the map shows more than the area along one side, except where that side would
    /// run off the globe. The projection must outlive the view.
    static std::variant<MapView, std::string> Fit(const MapProjection& projection, const ChartArea& area,
                                                  const PixelBox& frame, double margin = 0);

    const PixelBox& Frame() const { return m_frame; }
    /// Pixels per projected unit.
    double Scale() const { return m_scale; }
    /// The projected point at the frame's centre.
    MapPoint Centre() const { return m_centre; }

    /// The pixel of a projected point.
    QPointF PixelOf(MapPoint point) const;
    /// The projected point of a pixel.
    MapPoint MapPointOf(QPointF pixel) const;
    /// The position of a pixel, or nothing off the map.
    std::optional<GeoPoint> PositionOf(QPointF pixel) const {
        return m_projection->Inverse(MapPointOf(pixel));
    }
    /// The pixel of the position, or nothing where the projection has none.
    std::optional<QPointF> PixelOf(GeoPoint point) const;
    /// The pixels of the positions (x longitude, y latitude), in place; a position the projection cannot
    /// take becomes infinite.
    void ToPixelsInPlace(std::vector<double>& xs, std::vector<double>& ys) const;
    /// The line (x longitude, y latitude) in pixels, broken where the projection has no point.
    std::vector<QPolygonF> LineToPixels(const QPolygonF& line) const;
    /// The ring (x longitude, y latitude) in pixels; points the projection cannot take are left out.
    QPolygonF RingToPixels(const QPolygonF& ring) const;

    /// A window of the globe (x longitude, unwrapped around `centralLongitude` so it may pass +-180; y
    /// latitude) holding everything the frame shows, with a margin: the bounds of the frame's edges
    /// turned back into positions, and a pole when the frame shows it.
    ClipRect VisibleWindow(double centralLongitude) const;

  private:
    MapView(const MapProjection& projection, const PixelBox& frame, double scale, MapPoint centre)
        : m_projection(&projection), m_frame(frame), m_scale(scale), m_centre(centre) {}

    const MapProjection* m_projection;
    PixelBox m_frame;
    double m_scale;
    MapPoint m_centre;
};
