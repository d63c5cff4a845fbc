/*
 * Paints the program's mark with QPainter in fixed 256-unit coordinates, renders it once for each
 * of seven pixel sizes and keeps the resulting QIcon for the process. Painting on a QPixmap needs
 * the application object, so the first call must come after it is created.
 */
#include "programicon.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace {

// The mark on a 256-unit square; the painter scales it to `size`.
QPixmap draw_mark(int size)
{
    QPixmap pixmap(size, size);
    // A new QPixmap has undefined pixels; this keeps the corners outside the rounded tile clear.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // At size 32 the factor is 0.125, so the tile's 8-unit margin becomes one pixel.
    p.scale(size / 256.0, size / 256.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x5f, 0xa8));
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 40, 40);

    const auto face = [&p](const QColor& colour, std::initializer_list<QPointF> points) {
        p.setBrush(colour);
        p.drawPolygon(QPolygonF(QList<QPointF>(points)));
    };
    face(QColor(0xf4, 0xc5, 0x7a), {{128, 52}, {204, 90}, {128, 128}, {52, 90}});
    face(QColor(0xd9, 0x9a, 0x45), {{52, 90}, {128, 128}, {128, 212}, {52, 174}});
    face(QColor(0xb9, 0x7a, 0x2c), {{204, 90}, {128, 128}, {128, 212}, {204, 174}});
    face(QColor(0xff, 0xf3, 0xdc), {{90, 71}, {166, 109}, {166, 136}, {152, 129}, {152, 115}, {76, 78}});

    QPainterPath arrow;
    arrow.moveTo(150, 196);
    arrow.lineTo(196, 196);
    arrow.lineTo(196, 180);
    arrow.lineTo(226, 206);
    arrow.lineTo(196, 232);
    arrow.lineTo(196, 216);
    arrow.lineTo(150, 216);
    arrow.closeSubpath();
    // Set only now, so the white outline goes round the arrow and not the faces.
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(0xe5, 0x39, 0x35));
    p.drawPath(arrow);
    return pixmap;
}

}  // namespace

QIcon program_icon()
{
    static const QIcon icon = [] {
        QIcon made;
        for (int size : {16, 24, 32, 48, 64, 128, 256})
            made.addPixmap(draw_mark(size));
        return made;
    }();
    return icon;
}

void install_program_icon()
{
    QApplication::setWindowIcon(program_icon());
}
