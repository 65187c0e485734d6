#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>

// Turns a catalogue entry's BMP bytes into the picture its item shows. One loader serves a
// whole category load, reusing its image.
class CataloguePicture
{
public:
    static QSize cellSize(); // 126 × 36

    // Throws AppError when the bytes do not begin as a BMP picture of some size. Reads no
    // pixels: the loads that would fail here are the ones that fail in load().
    static void check(const QByteArray &bmp);

    // Throws AppError when the bytes are not a BMP picture. A picture of another size is
    // scaled to fit the cell, centred, so that each entry still shows exactly its own picture.
    QPixmap load(const QByteArray &bmp);

private:
    QImage m_image;
};
