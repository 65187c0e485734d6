#include "reports/reportdocument.h"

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
    ReportDocument document = list(bankName, date, lines);
    document.m_totals = true;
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

QStringList ReportDocument::columnTotals() const
{
    // Added as exact decimals: a server's numeric money has more digits than a double holds.
    QStringList sums(m_table.columnCount(), QStringLiteral("0"));
    const int rows = m_table.rowCount();
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < m_table.columnCount(); ++column) {
            if (m_table.column(column).kind != FieldKind::Currency)
                continue;
            if (const auto value = DecimalText::fromValue(m_table.value(row, column)))
                sums[column] = DecimalText::sum(sums.at(column), *value);
        }
    }
    QStringList cells;
    for (int column = 0; column < m_table.columnCount(); ++column) {
        cells.append(m_table.column(column).kind == FieldKind::Currency
                         ? ReportTable::format(FieldKind::Currency, sums.at(column))
                         : QString());
    }
    return cells;
}

QString ReportDocument::countText() const
{
    return QStringLiteral("合计：共 %1 笔").arg(m_table.rowCount());
}

bool ReportDocument::isEmpty() const
{
    if (m_table.columnCount() == 0 && m_fields.isEmpty())
        return true;
    return !m_totals && m_table.rowCount() == 0;
}
