// Draws the application icon, a station circle with half its cloud cover filled and a wind barb on a sky
// tile, as app/icons/vantrel-<size>.png in every size the desktop asks for. Run it again after changing the
// drawing and commit the pictures: make_icons <output folder>.
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "platform/image_file.h"

namespace {

constexpr std::array kSizes{16, 24, 32, 48, 64, 96, 128, 192, 256};
// The drawing is made on a 256-unit square and scaled; below this size a line would blur into the tile.
constexpr double kMinLinePixels = 1.25;

const QColor kInk(0x1b, 0x2f, 0x5e);
const QColor kTileBorder(0x4f, 0x7d, 0xa8);

QPen inkPen(double units, double scale) {
    QPen pen(kInk, std::max(units * scale, kMinLinePixels) / scale);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QImage drawIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double scale = size / 256.0;
    painter.scale(scale, scale);

    QLinearGradient sky(0, 8, 0, 248);
    sky.setColorAt(0, QColor(0xe8, 0xf4, 0xfd));
    sky.setColorAt(1, QColor(0xb9, 0xd8, 0xf0));
    painter.setPen(QPen(kTileBorder, std::max(6 * scale, 1.0) / scale));
    painter.setBrush(sky);
    painter.drawRoundedRect(QRectF(10, 10, 236, 236), 44, 44);

    // The staff points into the wind, towards the upper right; the feathers lean back from its end.
    const QPointF station(84, 170);
    const QPointF along(0.6, -0.8);
    const QPointF across(0.8, 0.6);
    const double radius = 50;
    const bool small = size <= 24;
    painter.setPen(inkPen(small ? 18 : 13, scale));
    painter.drawLine(QLineF(station + along * radius, station + along * 140));
    struct Feather {
        double at;
        double length;
    };
    const std::array<Feather, 3> feathers{{{140, 60}, {110, 60}, {80, 32}}};
    for (std::size_t i = 0; i < (small ? 1u : feathers.size()); ++i) {
        const QPointF root = station + along * feathers[i].at;
        painter.drawLine(QLineF(root, root + across * feathers[i].length + along * (feathers[i].length / 4)));
    }

    // Four oktas: the circle's right half filled.
    const QRectF circle(station.x() - radius, station.y() - radius, 2 * radius, 2 * radius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(circle);
    QPainterPath half;
    half.moveTo(station);
    half.arcTo(circle, 90, -180);
    half.closeSubpath();
    painter.setBrush(kInk);
    painter.drawPath(half);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(inkPen(small ? 18 : 12, scale));
    painter.drawEllipse(circle);
    painter.end();
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icons <output folder>\n");
        return 2;
    }
    for (const int size : kSizes) {
        const std::string path = std::string(argv[1]) + "/vantrel-" + std::to_string(size) + ".png";
        if (const auto reason = WriteImageFile(path, drawIcon(size), ImageFileFormat::PngTrueColour)) {
            std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), reason->c_str());
            return 1;
        }
    }
    return 0;
}
