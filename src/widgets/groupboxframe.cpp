/*
 * Puts Fusion's group box picture into QPixmapCache under the key QPixmap computes for that file,
 * so the load by file name finds it cached. cacheKey rebuilds the key from path, modification
 * time, size and pixmap type. preload reads the file as PNG with format detection off, and must
 * run before the first paint.
 */
#include "widgets/groupboxframe.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>

namespace {
// As the pixmap cache key spells a number: each byte in memory order, low hex digit first.
template <typename T> QString hexBytes(T value)
{
    static const char digits[] = "0123456789abcdef";
    QString text;
    // On a little-endian machine, uint 0x12 has bytes 12 00 00 00 and gives "21000000".
    const auto *byte = reinterpret_cast<const uchar *>(&value);
    for (size_t i = 0; i < sizeof(T); ++i) {
        text += QLatin1Char(digits[byte[i] & 0xf]);
        text += QLatin1Char(digits[byte[i] >> 4]);
    }
    return text;
}
} // namespace

QString GroupBoxFrame::picturePath()
{
    return QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");
}

QString GroupBoxFrame::cacheKey()
{
    const QFileInfo info(picturePath());
    const uint pixmapType = 0; // a pixmap, not a bitmap
    // "qt_pixmap", the absolute path, modification seconds as 32 bits, size as 64 bits, then type
    // 0.
    return QStringLiteral("qt_pixmap") + info.absoluteFilePath() +
           hexBytes(uint(info.lastModified().toSecsSinceEpoch())) + hexBytes(quint64(info.size())) +
           hexBytes(pixmapType);
}

void GroupBoxFrame::preload()
{
    // Other styles do not draw this picture.
    if (QApplication::style()->name() != QLatin1String("fusion"))
        return;
    QImageReader reader(picturePath(), "png");
    reader.setAutoDetectImageFormat(false);
    const QImage picture = reader.read();
    // An unreadable picture leaves the cache untouched.
    if (!picture.isNull())
        QPixmapCache::insert(cacheKey(), QPixmap::fromImage(picture));
}
