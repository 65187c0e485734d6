#pragma once

#include <QString>

// The Fusion style draws a group box's frame from a picture in Qt's resources, loaded by file
// name. Loaded that way, the image reader first loads every image format plugin to ask whether
// one of them reads PNG; the main window's first paint waited for that. The picture put into
// the pixmap cache beforehand, read as the PNG it is, spares it.
class GroupBoxFrame
{
public:
    // Does nothing under another style, or when the picture is not where Fusion looks for it.
    static void preload();

    static QString picturePath();
    // The name under which QPixmap(picturePath()) looks itself up in the pixmap cache.
    static QString cacheKey();
};
