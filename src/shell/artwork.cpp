/*
 * Draws the program's pictures in code. Each menu picture is a 32-by-32 pixmap drawn in 32-unit
 * coordinates. The window icon is designed in 64 units, scaled to the size asked for, and cached
 * per size. The banner paints a gradient, rings, the icon and a two-line title. bannerTitleRight
 * reports where that title ends, using the same fonts and offsets as paintBanner.
 */
#include "shell/artwork.h"

#include "widgets/fonts.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

namespace {
const QColor Teal(0, 128, 128);
const QColor DeepTeal(0, 92, 96);
const QColor Gold(232, 176, 48);
const QColor Ink(52, 64, 84);

// Left offsets of the banner's two title lines, in pixels from the band's left edge. paintBanner
// and bannerTitleRight share them.
const int BannerNameLeft = 100;
const int BannerSubtitleLeft = 102;
const QString BannerName = QStringLiteral("Velmora");
const QString BannerSubtitle = QStringLiteral("流水账管理系统");

QFont bannerNameFont()
{
    return Fonts::font(QStringLiteral("Tahoma"), 30, true);
}

QFont bannerSubtitleFont()
{
    return Fonts::font(QStringLiteral("宋体"), 18);
}

QPen pen(const QColor &colour, qreal width)
{
    // Round caps and joins keep the thick strokes soft at their ends and corners.
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void drawClock(QPainter &p)
{
    p.setPen(pen(QColor(196, 40, 40), 2.5));
    p.setBrush(QColor(255, 236, 236));
    p.drawEllipse(QPointF(16, 16), 12, 12);
    p.drawLine(QPointF(16, 16), QPointF(16, 8.5));
    p.drawLine(QPointF(16, 16), QPointF(21.5, 19));
}

void drawPerson(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 110, 190));
    p.drawEllipse(QPointF(16, 10), 6, 6);
    QPainterPath body;
    body.moveTo(4, 29);
    body.cubicTo(4, 19, 10, 17.5, 16, 17.5);
    body.cubicTo(22, 17.5, 28, 19, 28, 29);
    body.closeSubpath();
    p.drawPath(body);
}

void drawBuilding(QPainter &p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Teal);
    QPolygonF roof({QPointF(3, 11), QPointF(16, 3), QPointF(29, 11)});
    p.drawPolygon(roof);
    p.drawRect(QRectF(3, 26, 26, 3));
    p.drawRect(QRectF(5, 12.5, 22, 2));
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(6.5 + i * 5.5, 15, 3, 10));
    p.setBrush(Gold);
    p.drawEllipse(QPointF(16, 8), 1.8, 1.8);
}

void drawImport(QPainter &p)
{
    p.setPen(pen(QColor(56, 142, 60), 2));
    p.setBrush(QColor(236, 248, 236));
    QPainterPath sheet;
    sheet.moveTo(7, 3);
    sheet.lineTo(19, 3);
    sheet.lineTo(25, 9);
    sheet.lineTo(25, 29);
    sheet.lineTo(7, 29);
    sheet.closeSubpath();
    p.drawPath(sheet);
    p.drawLine(QPointF(16, 10), QPointF(16, 23));
    p.drawPolyline(QPolygonF({QPointF(11, 18), QPointF(16, 23), QPointF(21, 18)}));
}

void drawEnvelope(QPainter &p)
{
    p.setPen(pen(QColor(214, 120, 24), 2));
    p.setBrush(QColor(255, 244, 226));
    p.drawRoundedRect(QRectF(3, 8, 26, 17), 2, 2);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(4, 9), QPointF(16, 18), QPointF(28, 9)}));
}

void drawDatabase(QPainter &p)
{
    p.setPen(pen(Ink, 2));
    p.setBrush(QColor(220, 228, 240));
    // Body outline first, then the bottom ellipse. The pen-less rectangle that follows covers the
    // bottom ellipse's upper half and the body's inside, leaving the side lines and the lower
    // curve.
    p.drawRect(QRectF(6, 8, 20, 16));
    p.drawEllipse(QRectF(6, 20, 20, 8));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(7, 9, 18, 15));
    p.setPen(pen(Ink, 2));
    p.drawEllipse(QRectF(6, 4, 20, 8));
    p.setBrush(Qt::NoBrush);
    // The lower half of an ellipse marks a band across the middle. Qt's arc angles are in
    // sixteenths of a degree.
    p.drawArc(QRectF(6, 12, 20, 8), 180 * 16, 180 * 16);
}

// An arrow turning back round a small database: the way back to an earlier state.
void drawBackup(QPainter &p)
{
    const QColor blue(40, 110, 190);
    p.setPen(pen(blue, 2.5));
    p.setBrush(Qt::NoBrush);
    // Round from the top, counter-clockwise, leaving a gap before the arrow's head.
    p.drawArc(QRectF(4, 4, 24, 24), 150 * 16, 300 * 16);
    QPainterPath head;
    head.moveTo(9, 4);
    head.lineTo(16, 0);
    head.lineTo(16, 8);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    p.drawPath(head);
    p.setPen(pen(Ink, 1.5));
    p.setBrush(QColor(220, 228, 240));
    p.drawRect(QRectF(11, 14, 10, 7));
    p.drawEllipse(QRectF(11, 11, 10, 5));
    p.drawArc(QRectF(11, 18.5, 10, 5), 180 * 16, 180 * 16);
}

void drawHelp(QPainter &p)
{
    p.setPen(pen(Qt::white, 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(16, 16), 12, 12);
    QPainterPath hook;
    hook.moveTo(12, 12.5);
    hook.cubicTo(12, 7.5, 20.5, 7.5, 20.5, 12.5);
    hook.cubicTo(20.5, 16, 16, 16, 16, 19.5);
    p.drawPath(hook);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(16, 23.5), 1.7, 1.7);
}

void drawPhone(QPainter &p)
{
    p.setPen(pen(Qt::white, 5));
    p.setBrush(Qt::NoBrush);
    // A thick 120° arc forms the handset, and the rounded rectangles below it form the ear pieces
    // and the base.
    p.drawArc(QRectF(7, 6, 18, 20), 30 * 16, 120 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(5, 10, 8, 6), 2, 2);
    p.drawRoundedRect(QRectF(19, 10, 8, 6), 2, 2);
    p.drawRoundedRect(QRectF(9, 19, 14, 8), 2, 2);
}

void drawPower(QPainter &p)
{
    p.setPen(pen(Qt::white, 3));
    p.setBrush(Qt::NoBrush);
    // The 250° arc runs clockwise from 125°, which leaves a gap at the top for the upright line.
    p.drawArc(QRectF(5, 6, 22, 22), 125 * 16, -250 * 16);
    p.drawLine(QPointF(16, 3.5), QPointF(16, 15));
}
} // namespace

QPixmap Artwork::picture(Picture which)
{
    // The pixmap starts transparent, so only the strokes show on any background.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (which) {
    case Picture::LastUse:
        drawClock(p);
        break;
    case Picture::PrivateAccounts:
        drawPerson(p);
        break;
    case Picture::PublicAccounts:
        drawBuilding(p);
        break;
    case Picture::Import:
        drawImport(p);
        break;
    case Picture::ContactUs:
        drawEnvelope(p);
        break;
    case Picture::Database:
        drawDatabase(p);
        break;
    case Picture::Backup:
        drawBackup(p);
        break;
    case Picture::Help:
        drawHelp(p);
        break;
    case Picture::Phone:
        drawPhone(p);
        break;
    case Picture::Exit:
        drawPower(p);
        break;
    }
    return pixmap;
}

QPixmap Artwork::windowIcon(int size)
{
    // Drawn once per size: the band shows it again on every repaint.
    const QString key = QStringLiteral("velmora/window-icon/%1").arg(size);
    QPixmap pixmap;
    // The cache may have dropped the pixmap, so a miss just redraws it and stores it again.
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = drawWindowIcon(size);
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

QPixmap Artwork::drawWindowIcon(int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Scaling lets the 64-unit design be drawn at any size. Example: size 32 halves every
    // coordinate.
    p.scale(size / 64.0, size / 64.0);
    QLinearGradient ground(0, 0, 0, 64);
    ground.setColorAt(0, Teal.lighter(125));
    ground.setColorAt(1, DeepTeal);
    p.setPen(Qt::NoPen);
    p.setBrush(ground);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

    // An open ledger with ruled lines and a coin on it.
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(11, 15, 20, 34), 2, 2);
    p.drawRoundedRect(QRectF(33, 15, 20, 34), 2, 2);
    p.setPen(pen(Teal.lighter(150), 1.5));
    // Five ruled lines, at y 23, 28, 33, 38 and 43, on each page.
    for (int y = 23; y <= 43; y += 5) {
        p.drawLine(QPointF(14, y), QPointF(28, y));
        p.drawLine(QPointF(36, y), QPointF(50, y));
    }
    p.setPen(pen(Gold.darker(130), 2));
    p.setBrush(Gold);
    p.drawEllipse(QPointF(46, 46), 9, 9);
    p.setPen(Qt::white);
    p.setFont(Fonts::font(QStringLiteral("Tahoma"), 13, true));
    p.drawText(QRectF(37, 37, 18, 18), Qt::AlignCenter, QStringLiteral("¥"));
    return pixmap;
}

int Artwork::bannerTitleRight()
{
    // The title ends where the wider of its two lines ends. Example: a name 120 px wide ends at
    // 220 and a subtitle 130 px wide ends at 232, so the result is 232.
    return qMax(BannerNameLeft + QFontMetrics(bannerNameFont()).horizontalAdvance(BannerName),
                BannerSubtitleLeft +
                    QFontMetrics(bannerSubtitleFont()).horizontalAdvance(BannerSubtitle));
}

void Artwork::paintBanner(QPainter &painter, const QRect &rect)
{
    // save() and restore() return the caller's painter unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient ground(rect.topLeft(), rect.bottomRight());
    ground.setColorAt(0, DeepTeal);
    ground.setColorAt(0.6, Teal);
    ground.setColorAt(1, Teal.lighter(120));
    painter.fillRect(rect, ground);

    // Soft rings towards the right keep the band from looking empty on wide screens.
    painter.setBrush(Qt::NoBrush);
    // The rings are centred 260 px left of the right edge and 30 px below the bottom. Their radii
    // are 70, 115, 160 and 205, and their alpha falls from 28 to 13.
    for (int i = 0; i < 4; ++i) {
        painter.setPen(QPen(QColor(255, 255, 255, 28 - i * 5), 10));
        const int r = 70 + i * 45;
        painter.drawEllipse(QPoint(rect.right() - 260, rect.bottom() + 30), r, r);
    }

    painter.drawPixmap(rect.left() + 22, rect.top() + 17, windowIcon());
    painter.setPen(Qt::white);
    painter.setFont(bannerNameFont());
    // The name fills the top part down to 6 px below the middle and sits on its bottom edge.
    // Example: with height 80 its box ends 34 px above the bottom.
    const QRect text = rect.adjusted(BannerNameLeft, 12, 0, -rect.height() / 2 + 6);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignBottom, BannerName);
    painter.setFont(bannerSubtitleFont());
    painter.setPen(QColor(224, 244, 244));
    // The subtitle starts 8 px below the middle, just under the name.
    painter.drawText(rect.adjusted(BannerSubtitleLeft, rect.height() / 2 + 8, 0, 0),
                     Qt::AlignLeft | Qt::AlignTop, BannerSubtitle);
    painter.restore();
}
