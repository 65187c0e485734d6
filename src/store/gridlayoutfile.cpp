/*
 * Reads and writes grid layouts and window pane sizes in an ini file through IniFile. save()
 * writes one comma-separated value per column, keyed by field name, with the visual position first
 * and the width second. restore() reads back only those two values per field, and reorder() turns
 * the stored positions into a visual order.
 */
#include "store/gridlayoutfile.h"

#include "store/inifile.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {
// Key holding the row height and row lines, written after the columns.
const QString defaultKey = QStringLiteral("(Default)");
const QString windowSection = QStringLiteral("Window");
} // namespace

GridLayoutFile::Grid GridLayoutFile::accountGrid()
{
    return {QStringLiteral("TDBGridEh"), QStringLiteral("DBGridEh1.")};
}

GridLayoutFile::Grid GridLayoutFile::statementGrid()
{
    return {QStringLiteral("StatementGrid"), QStringLiteral("DBGridEh2.")};
}

QString GridLayoutFile::valueFor(int position, const GridColumnLayout &column)
{
    // The order is fixed by the file format; readEntry() relies on position and width coming
    // first.
    const QList<int> numbers{
        position,         column.width,        column.sortMarker,    column.visible ? 1 : 0,
        column.sortIndex, column.dropDownRows, column.dropDownWidth, column.linePos,
        column.lineHeight};
    QStringList parts;
    for (int n : numbers)
        parts.append(QString::number(n));
    return parts.join(u',');
}

void GridLayoutFile::save(const QString &path, const QList<GridColumnLayout> &columnsInVisualOrder,
                          int rowHeight, int rowLines, const Grid &grid)
{
    IniFile ini(path);
    // Erasing first drops keys of columns that no longer exist.
    ini.eraseSection(grid.section);
    for (int position = 0; position < columnsInVisualOrder.size(); ++position) {
        const GridColumnLayout &column = columnsInVisualOrder.at(position);
        const QString key = grid.keyPrefix + column.field;
        // A name with '=' or a line break would write a key that reads back as another one.
        if (IniFile::isWritableKey(key))
            ini.setValue(grid.section, key, valueFor(position, column));
    }
    ini.setValue(grid.section, defaultKey,
                 QString::number(rowHeight) + u',' + QString::number(rowLines));
    ini.save();
}

GridLayoutFile::Restored GridLayoutFile::restore(const QString &path, const QStringList &fields,
                                                 const QList<int> &widths, const Grid &grid)
{
    Restored restored;
    restored.widths = widths;
    QList<int> positions;
    // Identity positions, so a field the file lacks keeps its input index.
    for (int i = 0; i < fields.size(); ++i)
        positions.append(i);
    if (QFileInfo(path).isFile()) {
        const IniFile ini(path);
        for (int i = 0; i < fields.size() && i < widths.size(); ++i)
            readEntry(ini.value(grid.section, grid.keyPrefix + fields.at(i)), positions[i],
                      restored.widths[i]);
    }
    restored.order = reorder(positions);
    return restored;
}

void GridLayoutFile::readEntry(const QString &value, int &position, int &width)
{
    // Commas or whitespace, so "2, 80" and "2 80" read alike; empty pieces are skipped.
    static const QRegularExpression separators(QStringLiteral("[,\\s]"));
    const QStringList parts = value.split(separators, Qt::SkipEmptyParts);
    bool ok = false;
    if (parts.size() > 0) {
        const int stored = parts.at(0).toInt(&ok);
        if (ok)
            position = stored;
    }
    if (parts.size() > 1) {
        const int stored = parts.at(1).toInt(&ok);
        // A negative width is damage, not a size.
        if (ok && stored >= 0)
            width = stored;
    }
}

// For each position p in turn, the first column (in the order before any move) stored at p is
// moved to p, one move at a time as the grid does it. Moves only permute, so duplicate, missing
// or out-of-range positions never lose or repeat a column.
QList<int> GridLayoutFile::reorder(const QList<int> &storedPositions)
{
    QList<int> order;
    for (int i = 0; i < storedPositions.size(); ++i)
        order.append(i);
    for (int p = 0; p < storedPositions.size(); ++p) {
        const int column = storedPositions.indexOf(p);
        // Stored positions {1,0,0} give order {1,0,2}: p=0 moves column 1 first, p=1 finds column
        // 0 already there, and column 2, a duplicate of position 0, keeps its place.
        if (column >= 0)
            order.move(order.indexOf(column), p);
    }
    return order;
}

void GridLayoutFile::saveSizes(const QString &path, const QString &key, const QList<int> &sizes)
{
    QStringList parts;
    for (int size : sizes)
        parts << QString::number(size);
    IniFile ini(path);
    ini.setValue(windowSection, key, parts.join(u','));
    ini.save();
}

QList<int> GridLayoutFile::sizes(const QString &path, const QString &key)
{
    if (!QFileInfo(path).isFile())
        return {};
    QList<int> sizes;
    for (const QString &part : IniFile(path).value(windowSection, key).split(u',')) {
        bool ok = false;
        const int size = part.trimmed().toInt(&ok);
        // An empty value gives one empty part, which fails to parse; any bad or negative part
        // returns empty rather than a partial list.
        if (!ok || size < 0)
            return {};
        sizes << size;
    }
    return sizes;
}
