#pragma once

#include <QCache>
#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QSize>
#include <QString>

class QPainter;
class QStyle;
class QStyleOptionViewItem;

// Paints a text cell of a grid as the style paints it, but keeps each text's layout: the style
// lays a cell's text out several times on every paint (to size it, to elide it, to draw it), and
// a repaint of rows that only moved would do all of that again for the same texts.
class CellTextPainter
{
public:
    // Cells with a box, an icon, the focus frame or an open editor are the style's to paint.
    static bool handles(const QStyleOptionViewItem &cell);
    void paint(QPainter *painter, const QStyleOptionViewItem &cell, const QStyle *style) const;

    struct Key
    {
        QString text;
        QSize size;
        int look = 0; // alignment, elide mode, direction and wrapping packed together
        bool operator==(const Key &other) const = default;
    };

private:
    struct Laid
    {
        QList<QGlyphRun> glyphs; // placed from `at`
        QPointF at;              // where the first line goes, from the cell's top left corner
    };

    static Laid *lay(const QStyleOptionViewItem &cell, const QStyle *style);

    static constexpr int KeptLayouts = 2000; // several screens of cells
    mutable QCache<Key, Laid> m_laid{KeptLayouts};
    mutable QFont m_font; // the font the kept layouts were made with
};

size_t qHash(const CellTextPainter::Key &key, size_t seed = 0);
