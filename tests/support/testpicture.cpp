/*
 * Makes fixture pictures: a one-colour image saved as BMP bytes into an in-memory buffer, and such
 * bytes as an SQL blob literal.
 */
#include "testpicture.h"

#include <QBuffer>
#include <QImage>
#include <QString>

QByteArray TestPicture::bmp(const QColor &colour, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

QString TestPicture::blob(const QByteArray &bytes)
{
    // Each byte becomes two lowercase hex digits, so bytes 0x01 0xFF give X'01ff'.
    return QStringLiteral("X'%1'").arg(QString::fromLatin1(bytes.toHex()));
}
