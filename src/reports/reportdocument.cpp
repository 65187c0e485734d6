/*
 * Builds the printable content of a report from tables and works out the totals line that goes
 * under statement lines. list copies the bank name, the date and the table. account builds on
 * list, turns one row of the account table into title/value fields and switches totals on.
 * columnTotals adds up the money columns as decimal text, but for a balance column it takes the
 * value from the row that closingRow picks. isEmpty decides whether anything is left to print.
 */
#include "reports/reportdocument.h"

#include "store/balancecolumn.h"
#include "store/decimaltext.h"

ReportDocument ReportDocument::list(const QString &bankName, const QDate &date,
                                    const ReportTable &rows)
{
    ReportDocument document;
    document.m_bankName = bankName;
    document.m_date = date;
    document.m_table = rows;
    return document;
}

ReportDocument ReportDocument::account(const QString &bankName, const QDate &date,
                                       const ReportTable &accounts, int accountRow,
                                       const ReportTable &lines)
{
    // The statement lines become the table, and the account row is read only into fields. An
    // out-of-range accountRow (for example -1) leaves the fields empty, yet totals stay on, so
    // isEmpty is false whenever the lines table has columns.
    ReportDocument document = list(bankName, date, lines);
    document.m_totals = true;
    // Guards both ends, so a stale or negative row index adds no fields instead of reading outside
    // the table.
    if (accountRow >= 0 && accountRow < accounts.rowCount()) {
        for (int column = 0; column < accounts.columnCount(); ++column)
            document.m_fields.append(
                {accounts.column(column).title, accounts.text(accountRow, column)});
    }
    return document;
}

QString ReportDocument::heading() const
{
    return m_bankName + QStringLiteral("  ") + m_date.toString(QStringLiteral("yyyy-MM-dd"));
}

int ReportDocument::closingRow() const
{
    int dateColumn = -1;
    // The `dateColumn < 0` test stops the scan at the first Date or DateTime column, so a later
    // date column is never used.
    for (int column = 0; column < m_table.columnCount() && dateColumn < 0; ++column) {
        const FieldKind kind = m_table.column(column).kind;
        if (kind == FieldKind::DateTime || kind == FieldKind::Date)
            dateColumn = column;
    }
    const int rows = m_table.rowCount();
    // Without a date column the last row closes. With zero rows this is -1, which callers take to
    // mean no closing row.
    if (dateColumn < 0)
        return rows - 1;
    // Rows come in key order: of equal dates the later row wins. ISO text sorts as it reads;
    // a line without a date counts as the earliest.
    int closing = -1;
    QString latest;
    for (int row = 0; row < rows; ++row) {
        const QVariant value = m_table.value(row, dateColumn);
        const QString date = value.isNull() ? QString() : value.toString();
        // `>=` lets a later row with an equal date replace an earlier one. A null date is an empty
        // string and sorts below any date, so it wins only while every row so far is also undated.
        if (closing < 0 || date >= latest) {
            closing = row;
            latest = date;
        }
    }
    return closing;
}

QStringList ReportDocument::columnTotals() const
{
    // Added as exact decimals: a server's numeric money has more digits than a double holds.
    QStringList sums(m_table.columnCount(), QStringLiteral("0"));
    const int rows = m_table.rowCount();
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < m_table.columnCount(); ++column) {
            if (m_table.column(column).kind != FieldKind::Currency)
                continue;
            // A cell that DecimalText cannot read is skipped, leaving the running sum as it was. A
            // column with no readable value stays "0".
            if (const auto value = DecimalText::fromValue(m_table.value(row, column)))
                sums[column] = DecimalText::sum(sums.at(column), *value);
        }
    }
    // Worked out once here, not once per balance column.
    const int closing = closingRow();
    QStringList cells;
    for (int column = 0; column < m_table.columnCount(); ++column) {
        const ReportColumn &shown = m_table.column(column);
        if (shown.kind != FieldKind::Currency) {
            cells.append(QString());
        } else if (!BalanceColumn::is(shown.title)) {
            cells.append(ReportTable::format(FieldKind::Currency, sums.at(column)));
        } else if (closing >= 0 && !m_table.value(closing, column).isNull()) {
            // A balance is a state: the last line's, never a sum of them.
            cells.append(BalanceColumn::closingLabel(shown.title) + QStringLiteral("：") +
                         m_table.text(closing, column));
        } else {
            // A balance column with no rows, or with a null value on the closing row, prints blank
            // rather than a zero.
            cells.append(QString());
        }
    }
    return cells;
}

QString ReportDocument::countText() const
{
    return QStringLiteral("合计：共 %1 笔").arg(m_table.rowCount());
}

bool ReportDocument::isEmpty() const
{
    // With no columns and no fields, nothing at all would be drawn, even for an account.
    if (m_table.columnCount() == 0 && m_fields.isEmpty())
        return true;
    // An account document (totals on) still prints with zero lines; a list with zero rows does
    // not.
    return !m_totals && m_table.rowCount() == 0;
}
