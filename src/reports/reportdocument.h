#pragma once

#include "reports/reporttable.h"

#include <QDate>
#include <QList>
#include <QString>

// What a report prints: a heading (the bank's name and a date), optionally one record shown as
// title/value pairs (an account), then a table (the account list, or the account's statement
// lines with a totals line under them).
class ReportDocument
{
public:
    // The account list as the grid shows it.
    static ReportDocument list(const QString &bankName, const QDate &date, const ReportTable &rows);
    // One account (row `accountRow` of `accounts`) with its statement lines and their totals.
    static ReportDocument account(const QString &bankName, const QDate &date,
                                  const ReportTable &accounts, int accountRow,
                                  const ReportTable &lines);

    QString heading() const; // "<bank>  <yyyy-MM-dd>"
    QString bankName() const { return m_bankName; }
    QDate date() const { return m_date; }

    struct Field
    {
        QString title;
        QString text;
    };
    const QList<Field> &fields() const { return m_fields; }
    const ReportTable &table() const { return m_table; }
    bool hasTotals() const { return m_totals; }
    // Under each money column its sum, in the currency format; under a balance column its
    // closing value, labelled; empty under the others. Reads every row once.
    QStringList columnTotals() const;
    // The last line by the first date column, then by row; -1 without rows.
    int closingRow() const;
    QString countText() const; // "合计：共 N 笔"

    // Nothing to print: no columns, or a list without rows. An account prints even without
    // statement lines.
    bool isEmpty() const;

private:
    QString m_bankName;
    QDate m_date;
    QList<Field> m_fields;
    ReportTable m_table;
    bool m_totals = false;
};
