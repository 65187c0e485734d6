#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

// The pictures of one category load that were left in the catalogue: read a slice of entries at
// a time, when the first entry of the slice not yet read is painted, so that the program holds
// picture bytes only for what has come into view. An entry's row is found again by its place in
// the category and must still carry its name; a picture that cannot be read or made then (the
// catalogue changed or fails) leaves its entry without one, noted in the log.
class LatePictures
{
public:
    // first: the place of the first entry left, the entries before it have their pictures;
    // sliceSize: entries read together, about a screenful.
    LatePictures(int category, int first, int sliceSize);

    // The next entry left, in the category's order.
    void add(const QString &name);
    // The picture of the entry at that place in the category; null when there is none to show.
    // Once only.
    QPixmap take(int position);

private:
    void readSlice(int index);

    int m_category;
    int m_first;
    int m_sliceSize;
    QList<QString> m_names;
    QList<bool> m_read;             // its slice has been read (or tried)
    QHash<int, QByteArray> m_bytes; // read and not yet taken, by index in m_names
};
