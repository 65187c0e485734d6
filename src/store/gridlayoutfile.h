#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One column of the account grid as the layout file records it.
struct GridColumnLayout
{
    QString field;
    int width = 64;
    int sortMarker = 0; // 0 none, 1 down, 2 up
    bool visible = true;
    int sortIndex = 0;
    int dropDownRows = 7;
    int dropDownWidth = 0;
    int linePos = 0;
    int lineHeight = 1;
};

// A bank's layout file, in the format the grid of the earlier Windows program wrote, so that
// files carried over from there keep working. Only position and width are ever read back.
class GridLayoutFile
{
public:
    // Replaces the grid's section with one key per column, in the present visual order, then
    // the row settings; the file is either left as it was or fully rewritten. A column whose
    // field name cannot be a key is left out (it comes back in field order). Throws AppError
    // when the file cannot be written.
    static void save(const QString &path, const QList<GridColumnLayout> &columnsInVisualOrder,
                     int rowHeight, int rowLines);

    struct Restored
    {
        QList<int> order;  // order[i]: input index of the column at visual position i
        QList<int> widths; // per input column; the input width where the file has none
    };
    // Columns in their present order with their present widths. Without a file the input comes
    // back unchanged.
    static Restored restore(const QString &path, const QStringList &fields,
                            const QList<int> &widths);

private:
    static QString keyFor(const QString &field);
    static QString valueFor(int position, const GridColumnLayout &column);
    static void readEntry(const QString &value, int &position, int &width);
    static QList<int> reorder(const QList<int> &storedPositions);
};
