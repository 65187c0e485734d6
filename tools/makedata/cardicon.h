#pragma once

#include <QByteArray>
#include <QImage>
#include <QSqlDatabase>
#include <QString>

class QPainter;
class QRectF;

// The catalogue pictures: a bank card in the bank's colour with a small logo and its name.
class CardIcon
{
public:
    static constexpr int Width = 126;
    static constexpr int Height = 36;

    // Style n picks colour and logo; equal names should get equal styles.
    static QImage draw(const QString &name, int style);
    // The bytes of a 24-bit BMP file, header included, as the catalogue stores them.
    static QByteArray bmp(const QImage &image);
    // Draws F_Image for every T_Menu row; one style per distinct name, in row order.
    static void fillCatalogue(QSqlDatabase db);

private:
    static void drawCard(QPainter &painter, const QColor &colour);
    static void drawLogo(QPainter &painter, int shape, const QColor &colour, const QRectF &box);
    static void drawName(QPainter &painter, const QString &name, const QRectF &box);
};
