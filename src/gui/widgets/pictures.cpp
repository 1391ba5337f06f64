/*
 * Paints the program's icons and pictures at run time, so none are loaded from files. Each public
 * function fills a transparent pixmap of its own size, turns on antialiasing and combines the
 * helpers in the anonymous namespace. DrawPanel scales every part from the box it is given, so the
 * same door station front serves sizes from 16 pixels up to the splash. DrawPlug uses fixed
 * coordinates inside a 16 by 16 square, so it only fits the status images. The colour constants
 * are shared by the helpers and the public functions.
 */
#include "gui/widgets/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor Green(0x2e, 0xa0, 0x43);
const QColor Red(0xd0, 0x34, 0x2c);
const QColor Grey(0x8a, 0x8f, 0x98);
const QColor Steel(0x4a, 0x55, 0x68);

// A door station front within Box: body, display, keypad dots, card field.
void DrawPanel(QPainter &P, const QRectF &Box, const QColor &Body)
{
    // Every position, size and radius below is a fraction of the box, so the panel keeps its shape
    // at any size.
    const qreal w = Box.width();
    const qreal h = Box.height();
    // The outline grows with the width but never goes under one pixel: for a 9 wide box, 9 / 24 =
    // 0.375, so the pen is 1.0.
    P.setPen(QPen(Body.darker(140), qMax<qreal>(1.0, w / 24)));
    QLinearGradient body(Box.topLeft(), Box.topRight());
    body.setColorAt(0, Body.lighter(125));
    body.setColorAt(1, Body);
    P.setBrush(body);
    P.drawRoundedRect(Box, w * 0.14, w * 0.14);
    // display
    const QRectF screen(Box.left() + w * 0.18, Box.top() + h * 0.08, w * 0.64, h * 0.22);
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(0x9f, 0xd8, 0xf0));
    P.drawRoundedRect(screen, w * 0.04, w * 0.04);
    // keypad, three by three
    if (h >= 24) {
        // The dots are skipped on short panels, where they would blur into one patch. At 16 pixels
        // ProgramIcon's box is 15.04 high and gets none; at 32 it is 30.08 high and gets them.
        P.setBrush(QColor(0xe8, 0xea, 0xee));
        const qreal d = w * 0.13;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                P.drawEllipse(QPointF(Box.left() + w * (0.28 + 0.22 * c), Box.top() + h * (0.42 + 0.11 * r)), d / 2, d / 2);
    }
    // card reader field
    P.setBrush(Body.darker(120));
    P.drawRoundedRect(QRectF(Box.left() + w * 0.22, Box.top() + h * 0.78, w * 0.56, h * 0.13), w * 0.05, w * 0.05);
}

void DrawDot(QPainter &P, const QPointF &Centre, qreal R, const QColor &Color)
{
    // The white rim keeps the dot apart from the panel it overlaps.
    P.setPen(QPen(Qt::white, 1.2));
    P.setBrush(Color);
    P.drawEllipse(Centre, R, R);
}

// A serial plug seen from the front: a trapezoid with two rows of pins.
void DrawPlug(QPainter &P, const QColor &Color)
{
    // The shell is wider at the top than at the bottom, within x 1.5 to 14.5 and y 4.5 to 11.5 of
    // a 16 pixel square.
    QPainterPath shell;
    shell.moveTo(1.5, 4.5);
    shell.lineTo(14.5, 4.5);
    shell.lineTo(12.5, 11.5);
    shell.lineTo(3.5, 11.5);
    shell.closeSubpath();
    P.setPen(QPen(Color.darker(150), 1.0));
    P.setBrush(Color);
    P.drawPath(shell);
    P.setPen(Qt::NoPen);
    P.setBrush(Qt::white);
    // Four pins in the upper row and three in the lower, which is shifted by half the 2.5 pitch so
    // its pins sit between the upper ones.
    for (int i = 0; i < 4; ++i)
        P.drawEllipse(QPointF(4.3 + 2.5 * i, 7.0), 0.8, 0.8);
    for (int i = 0; i < 3; ++i)
        P.drawEllipse(QPointF(5.5 + 2.5 * i, 9.3), 0.8, 0.8);
}

void DrawCross(QPainter &P, const QPointF &Centre, qreal R)
{
    P.setPen(Qt::NoPen);
    P.setBrush(Red);
    P.drawEllipse(Centre, R, R);
    P.setPen(QPen(Qt::white, 1.3, Qt::SolidLine, Qt::RoundCap));
    // Each stroke runs from half the radius on one side to half on the other, so the cross stays
    // inside the red disc.
    const qreal a = R * 0.5;
    P.drawLine(Centre + QPointF(-a, -a), Centre + QPointF(a, a));
    P.drawLine(Centre + QPointF(-a, a), Centre + QPointF(a, -a));
}

} // namespace

QPixmap StatusImage(int Index)
{
    // Index 3 and any other number not handled above get the grey panel with the red cross.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (Index) {
    case 0:
        DrawPlug(p, Green);
        break;
    case 1:
        DrawPlug(p, Grey);
        // The cross reaches from 8.4 to 15.6, so it fits in the bottom right corner of the 16
        // pixel square.
        DrawCross(p, QPointF(12, 12), 3.6);
        break;
    case 2:
        DrawPanel(p, QRectF(3.5, 0.5, 9, 15), Steel);
        DrawDot(p, QPointF(12.2, 12.2), 3.4, Green);
        break;
    default:
        DrawPanel(p, QRectF(3.5, 0.5, 9, 15), Grey);
        DrawCross(p, QPointF(12, 12), 3.6);
        break;
    }
    return pixmap;
}

QIcon PortMarkIcon(bool Exists)
{
    // The circle spans 1.5 to 10.5, leaving room for the pen inside the 12 pixel square.
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (Exists) {
        p.setPen(QPen(Green.darker(130), 1));
        p.setBrush(Green);
    } else {
        p.setPen(QPen(Grey, 1.4));
        p.setBrush(Qt::NoBrush);
    }
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    return QIcon(pixmap);
}

QIcon MonitorStateIcon(int State)
{
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (State) {
    case 0:
        p.setPen(QPen(Green.darker(130), 1));
        p.setBrush(Green);
        p.drawEllipse(QRectF(2, 2, 10, 10));
        break;
    case 1:
        p.setPen(QPen(Grey, 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(2.5, 2.5, 9, 9));
        break;
    default:
        // A radius of 5.5 around 7 spans 1.5 to 12.5 inside the 14 pixel square.
        DrawCross(p, QPointF(7, 7), 5.5);
        break;
    }
    return QIcon(pixmap);
}

QIcon FilterIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Steel, 1.8));
    p.setBrush(Qt::NoBrush);
    // The lens sits at the top left and the handle runs from its rim down to the bottom right
    // corner.
    p.drawEllipse(QPointF(6.5, 6.5), 4.2, 4.2);
    p.setPen(QPen(Steel, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9.8, 9.8), QPointF(14, 14));
    return QIcon(pixmap);
}

QIcon ProgramIcon()
{
    QIcon icon;
    // One pixmap per size, so the icon is drawn at each of these sizes rather than scaled from
    // one.
    for (int size : {16, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        DrawPanel(p, QRectF(size * 0.2, size * 0.03, size * 0.6, size * 0.94), Steel);
        icon.addPixmap(pixmap);
    }
    return icon;
}

QPixmap DoorStationPicture(int Height)
{
    // Integer arithmetic: a height of 100 gives a width of 60, and a height of 7 gives 4.
    const int width = Height * 3 / 5;
    QPixmap pixmap(width, Height);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The box is inset by one pixel on each side so the outline is not cut off at the pixmap's
    // edge.
    DrawPanel(p, QRectF(1, 1, width - 2, Height - 2), Steel);
    return pixmap;
}

QPixmap BuiltInSplashPicture(int Width, int Height)
{
    // No transparent fill: the gradient below covers the whole pixmap.
    QPixmap pixmap(Width, Height);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, Height);
    sky.setColorAt(0, QColor(0xf4, 0xf7, 0xfb));
    sky.setColorAt(1, QColor(0xc9, 0xd6, 0xe6));
    p.fillRect(pixmap.rect(), sky);
    // a band along the bottom for the program's name
    p.fillRect(QRect(0, Height - 34, Width, 34), QColor(0xe6, 0xec, 0xf3));
    p.setPen(QColor(0xa8, 0xb6, 0xc8));
    p.drawLine(0, Height - 34, Width, Height - 34);
    // The panel runs from y 18 down to Height - 44, ten pixels above the band's line at Height -
    // 34.
    DrawPanel(p, QRectF(30, 18, 58, Height - 62), Steel);
    // three arcs: the panel calling the flats
    p.setPen(QPen(QColor(0x2e, 0x7d, 0xc4), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        const qreal r = 10 + 8 * i;
        // Angles are in sixteenths of a degree, counted anticlockwise from three o'clock, so each
        // arc spans 80 degrees from -40 to +40 and opens to the right. The arcs share the centre
        // (150, 48) and have radii 10, 18 and 26.
        p.drawArc(QRectF(150 - r, 48 - r, 2 * r, 2 * r), -40 * 16, 80 * 16);
    }
    return pixmap;
}
