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
    // Where a grid's keys go: the account grid's in [TDBGridEh] as DBGridEh1.<field>, as the
    // Windows program wrote them; the statement-line grid's in a section of its own, which that
    // program's erase-and-rewrite of [TDBGridEh] leaves alone.
    struct Grid
    {
        QString section;
        QString keyPrefix;
    };
    static Grid accountGrid();
    static Grid statementGrid();

    // Replaces the grid's section with one key per column, in the present visual order, then
    // the row settings; the file is either left as it was or fully rewritten. A column whose
    // field name cannot be a key is left out (it comes back in field order). Throws AppError
    // when the file cannot be written.
    static void save(const QString &path, const QList<GridColumnLayout> &columnsInVisualOrder,
                     int rowHeight, int rowLines, const Grid &grid = accountGrid());

    struct Restored
    {
        QList<int> order;  // order[i]: input index of the column at visual position i
        QList<int> widths; // per input column; the input width where the file has none
    };
    // Columns in their present order with their present widths. Without a file the input comes
    // back unchanged.
    static Restored restore(const QString &path, const QStringList &fields,
                            const QList<int> &widths, const Grid &grid = accountGrid());

    // Pane sizes of the window in pixels, in [Window] as key=a,b,...; empty when the file has
    // none or they are damaged. saveSizes() throws AppError when the file cannot be written.
    static void saveSizes(const QString &path, const QString &key, const QList<int> &sizes);
    static QList<int> sizes(const QString &path, const QString &key);

private:
    static QString valueFor(int position, const GridColumnLayout &column);
    static void readEntry(const QString &value, int &position, int &width);
    static QList<int> reorder(const QList<int> &storedPositions);
};
