#pragma once

#include <QPixmap>
#include <QString>

// What a catalogue entry shows when its picture cannot be read: a framed cell with the entry's
// caption, so the entry can still be found and opened.
class PlaceholderPicture
{
public:
    static QPixmap make(const QString &caption);
};
