#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>

// Catalogue pictures for fixtures.
class TestPicture
{
public:
    // A BMP file of one colour, by default the size of a catalogue cell.
    static QByteArray bmp(const QColor &colour, QSize size = {126, 36});
    // The same as an SQL blob literal, X'…'.
    static QString blob(const QByteArray &bytes);
};
