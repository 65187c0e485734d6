#pragma once

#include "store/fieldkind.h"

#include <QList>
#include <QString>
#include <QVariant>

class QAbstractItemModel;

// One column of a printed or exported table: the model's column, its title, its field's kind.
struct ReportColumn
{
    int section = 0;
    QString title;
    FieldKind kind = FieldKind::Other;
};

// What a grid shows, as reports read it: the model's rows in order (read one by one through the
// model, so a paged model need not hold them all) and the grid's visible columns in grid order.
// The model's display role must give the values as stored.
class ReportTable
{
public:
    ReportTable() = default;
    ReportTable(const QAbstractItemModel *model, QList<ReportColumn> columns);

    const QAbstractItemModel *model() const { return m_model; }
    int rowCount() const;
    int columnCount() const { return int(m_columns.size()); }
    const ReportColumn &column(int column) const { return m_columns.at(column); }
    const QList<ReportColumn> &columns() const { return m_columns; }
    bool isEmpty() const { return rowCount() == 0 || m_columns.isEmpty(); }

    QVariant value(int row, int column) const; // as stored
    QString text(int row, int column) const;   // as the grid shows it
    // A value in the grid's format: money grouped with two decimals, date-times without the 'T'.
    static QString format(FieldKind kind, const QVariant &value);
    // A cell printed on one line: control characters as blanks, no more than a page can hold.
    static QString oneLine(const QString &text);

private:
    const QAbstractItemModel *m_model = nullptr;
    QList<ReportColumn> m_columns;
};
