/*
 * Reads a report's cells from an item model, mapping each report column to its model section.
 * Cells come back either raw or formatted as the grid shows them.
 */
#include "reports/reporttable.h"

#include "store/valuetext.h"

#include <QAbstractItemModel>

ReportTable::ReportTable(const QAbstractItemModel *model, QList<ReportColumn> columns)
    : m_model(model), m_columns(std::move(columns))
{
}

int ReportTable::rowCount() const
{
    // Without a model the table has no rows, so isEmpty() is true.
    return m_model ? m_model->rowCount() : 0;
}

QVariant ReportTable::value(int row, int column) const
{
    // A report column is turned into the model column it names by its section, so column 0 may
    // read from any model column.
    return m_model->data(m_model->index(row, m_columns.at(column).section));
}

QString ReportTable::text(int row, int column) const
{
    return format(m_columns.at(column).kind, value(row, column));
}

QString ReportTable::format(FieldKind kind, const QVariant &value)
{
    // Non-null Booleans become yes/no text here. Null values fall through to ValueText like every
    // other kind.
    if (kind == FieldKind::Boolean && !value.isNull())
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    return ValueText::format(kind, value);
}

QString ReportTable::oneLine(const QString &text)
{
    // Only the first 512 UTF-16 units are kept. Every code unit below a space, tab and newline
    // included, becomes a blank.
    QString line = text.left(512);
    for (QChar &c : line) {
        if (c < QLatin1Char(' '))
            c = QLatin1Char(' ');
    }
    return line;
}
