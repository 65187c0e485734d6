#include "store/gridlayoutfile.h"

#include "store/inifile.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {
const QString gridSection = QStringLiteral("TDBGridEh");
const QString defaultKey = QStringLiteral("(Default)");
} // namespace

QString GridLayoutFile::keyFor(const QString &field)
{
    return QStringLiteral("DBGridEh1.") + field;
}

QString GridLayoutFile::valueFor(int position, const GridColumnLayout &column)
{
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
                          int rowHeight, int rowLines)
{
    IniFile ini(path);
    ini.eraseSection(gridSection);
    for (int position = 0; position < columnsInVisualOrder.size(); ++position) {
        const GridColumnLayout &column = columnsInVisualOrder.at(position);
        const QString key = keyFor(column.field);
        // A name with '=' or a line break would write a key that reads back as another one.
        if (IniFile::isWritableKey(key))
            ini.setValue(gridSection, key, valueFor(position, column));
    }
    ini.setValue(gridSection, defaultKey,
                 QString::number(rowHeight) + u',' + QString::number(rowLines));
    ini.save();
}

GridLayoutFile::Restored GridLayoutFile::restore(const QString &path, const QStringList &fields,
                                                 const QList<int> &widths)
{
    Restored restored;
    restored.widths = widths;
    QList<int> positions;
    for (int i = 0; i < fields.size(); ++i)
        positions.append(i);
    if (QFileInfo(path).isFile()) {
        const IniFile ini(path);
        for (int i = 0; i < fields.size() && i < widths.size(); ++i)
            readEntry(ini.value(gridSection, keyFor(fields.at(i))), positions[i],
                      restored.widths[i]);
    }
    restored.order = reorder(positions);
    return restored;
}

void GridLayoutFile::readEntry(const QString &value, int &position, int &width)
{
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
        if (column >= 0)
            order.move(order.indexOf(column), p);
    }
    return order;
}
