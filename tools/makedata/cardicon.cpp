/*
 * Draws the catalogue's card pictures and stores them in T_Menu. draw() paints a white 126×36
 * image with a rounded gradient card, a white logo in a 26-pixel box on the left and the name to
 * its right. The style number picks both the colour, from eight, and the logo, from six. bmp()
 * turns an image into BMP bytes. fillCatalogue() numbers the distinct names in row order and
 * writes one picture per row.
 */
#include "cardicon.h"

#include "builderror.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <numbers>

namespace {

const QColor Colours[] = {
    QColor(0x00, 0x7a, 0x6e), QColor(0xb2, 0x22, 0x2a), QColor(0x1d, 0x3f, 0x7a),
    QColor(0x2e, 0x7d, 0x32), QColor(0xd3, 0x5f, 0x00), QColor(0x5e, 0x35, 0xb1),
    QColor(0x0e, 0x6f, 0xa8), QColor(0x7a, 0x4e, 0x2d),
};
// Six logos, matching drawLogo's cases 0 to 4 plus its default.
constexpr int ShapeCount = 6;

QPolygonF regularPolygon(const QPointF &centre, qreal radius, int corners, qreal startDegrees)
{
    QPolygonF polygon;
    for (int i = 0; i < corners; ++i) {
        // Corners are spaced evenly from startDegrees. With 4 corners and -90 the first corner
        // points straight up, since y grows downward, which gives a diamond.
        const qreal a = (startDegrees + 360.0 * i / corners) * std::numbers::pi / 180.0;
        polygon << centre + QPointF(radius * std::cos(a), radius * std::sin(a));
    }
    return polygon;
}

QPolygonF star(const QPointF &centre, qreal outer, qreal inner)
{
    QPolygonF polygon;
    // Ten points 36 degrees apart alternate between the outer and inner radius, starting at the
    // top, which makes a five-pointed star.
    for (int i = 0; i < 10; ++i) {
        const qreal a = (-90.0 + 36.0 * i) * std::numbers::pi / 180.0;
        const qreal r = i % 2 ? inner : outer;
        polygon << centre + QPointF(r * std::cos(a), r * std::sin(a));
    }
    return polygon;
}

} // namespace

QImage CardIcon::draw(const QString &name, int style)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Colour and logo cycle separately: style 10 gives colour 10 % 8 = 2 and logo 10 % 6 = 4.
    const QColor colour = Colours[style % std::size(Colours)];
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawCard(painter, colour);
    drawLogo(painter, style % ShapeCount, colour, QRectF(6, 5, 26, 26));
    // The name box starts at x=38, right of the logo, and keeps 4 pixels free on the right, so it
    // is 126 - 42 = 84 pixels wide.
    drawName(painter, name, QRectF(38, 0, Width - 38 - 4, Height));
    return image;
}

QByteArray CardIcon::bmp(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The image is converted to 24 bits per pixel before saving. A failed save stops the build.
    if (!image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP"))
        throw BuildError(QStringLiteral("cannot write a BMP picture"));
    return bytes;
}

void CardIcon::drawCard(QPainter &painter, const QColor &colour)
{
    QLinearGradient gradient(0, 0, Width, Height);
    gradient.setColorAt(0, colour.lighter(125));
    gradient.setColorAt(1, colour.darker(115));
    painter.setPen(colour.darker(140));
    painter.setBrush(gradient);
    // The half-pixel offset and the one pixel less in size keep the 1-pixel outline on whole
    // pixels inside the image.
    painter.drawRoundedRect(QRectF(0.5, 0.5, Width - 1, Height - 1), 5, 5);
    // A faint chip-like stripe keeps the card from looking flat at this size.
    painter.setPen(QPen(QColor(255, 255, 255, 60), 1));
    // This stripe at x=36 falls between the logo box, which ends at x=32, and the name, which
    // starts at x=38.
    painter.drawLine(QPointF(36, 6), QPointF(36, Height - 6));
}

void CardIcon::drawLogo(QPainter &painter, int shape, const QColor &colour, const QRectF &box)
{
    const QPointF c = box.center();
    // Half the box width, so 13 for the 26-pixel box every logo gets.
    const qreal r = box.width() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    switch (shape) {
    case 0: // a coin with its square hole
        painter.drawEllipse(c, r, r);
        painter.setBrush(colour);
        // The square reaches r/3 to each side of the centre and is drawn in the card colour, so it
        // reads as a hole in the white coin.
        painter.drawRect(QRectF(c.x() - r / 3, c.y() - r / 3, 2 * r / 3, 2 * r / 3));
        break;
    case 1: // nested diamonds
        painter.drawPolygon(regularPolygon(c, r, 4, -90));
        painter.setBrush(colour);
        painter.drawPolygon(regularPolygon(c, r / 2, 4, -90));
        break;
    case 2: { // a hall with pillars
        painter.drawPolygon(
            QPolygonF{{box.left(), c.y() - 3}, {c.x(), box.top()}, {box.right(), c.y() - 3}});
        for (int i = 0; i < 4; ++i)
            painter.drawRect(QRectF(box.left() + 2 + i * 6.3, c.y() - 1, 3.5, r - 3));
        painter.drawRect(QRectF(box.left(), box.bottom() - 3, box.width(), 3));
        break;
    }
    case 3: // linked rings
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, 2.6));
        // Two circles of radius r/1.7, shifted r/2.6 to either side, overlap around the centre.
        painter.drawEllipse(c - QPointF(r / 2.6, 0), r / 1.7, r / 1.7);
        painter.drawEllipse(c + QPointF(r / 2.6, 0), r / 1.7, r / 1.7);
        break;
    case 4: // hills under the sun
        painter.drawEllipse(QPointF(c.x() + r / 2, box.top() + 5), 4, 4);
        painter.drawPolygon(QPolygonF{{box.left(), box.bottom()},
                                      {box.left() + 9, box.top() + 9},
                                      {c.x() + 1, c.y() + 3},
                                      {box.right() - 6, box.top() + 12},
                                      {box.right(), box.bottom()}});
        break;
    default: // a star in a ring
        painter.drawPolygon(star(c, r * 0.82, r * 0.36));
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, 1.4));
        painter.drawEllipse(c, r, r);
        break;
    }
}

void CardIcon::drawName(QPainter &painter, const QString &name, const QRectF &box)
{
    // Whatever font stands in when these are missing, the build goes on.
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")});
    font.setBold(true);
    int size = 15;
    // Shrinks from 15 pixels one step at a time until the name fits or 9 is reached. A name still
    // too wide at 9 pixels is cut with an ellipsis below.
    for (;; --size) {
        font.setPixelSize(size);
        if (size <= 9 || QFontMetricsF(font).horizontalAdvance(name) <= box.width())
            break;
    }
    painter.setFont(font);
    painter.setPen(Qt::white);
    const QString shown = QFontMetricsF(font).elidedText(name, Qt::ElideRight, box.width());
    painter.drawText(box, Qt::AlignVCenter | Qt::AlignLeft, shown);
}

void CardIcon::fillCatalogue(QSqlDatabase db)
{
    QSqlQuery rows(db);
    if (!rows.exec(QStringLiteral("SELECT rowid, F_BankName FROM T_Menu ORDER BY rowid")))
        throw BuildError(QStringLiteral("T_Menu: %1").arg(rows.lastError().text()));
    // A name's index here is its style. Rows named A, B, A therefore get styles 0, 1, 0.
    QStringList styles; // distinct names in order of first appearance
    QSqlQuery update(db);
    update.prepare(QStringLiteral("UPDATE T_Menu SET F_Image = ? WHERE rowid = ?"));
    while (rows.next()) {
        const QString name = rows.value(1).toString();
        if (!styles.contains(name))
            styles.append(name);
        // Every row's picture is drawn afresh, so rows with equal names get identical bytes.
        update.addBindValue(bmp(draw(name, int(styles.indexOf(name)))));
        update.addBindValue(rows.value(0));
        if (!update.exec())
            throw BuildError(QStringLiteral("T_Menu: %1").arg(update.lastError().text()));
    }
}
