#pragma once

#include "store/fieldkind.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSqlDatabase;

// The statement lines of one bank's accounts, one line at a time: what the statement-line grid
// adds, deletes and sums past its model. Throws AppError when the table refuses.
class StatementLineRecords
{
public:
    StatementLineRecords(QString connectionName, QString bankCode);

    // A new line of the account; gives its row key.
    qint64 addLine(qint64 accountNumber);
    // The lines by row key, all or none; only lines of that account go.
    void deleteLines(const QList<qint64> &rowKeys, qint64 accountNumber);
    // The history rows the last deleteLines() wrote, which hold the lines whole.
    struct DeletedHistory
    {
        qint64 first = 0;
        qint64 last = -1;
    };
    DeletedHistory lastDeleted() const { return m_deleted; }

    struct Totals
    {
        qint64 count = 0;
        QList<QVariant> sums; // one per field asked for, as stored money; 0 without lines
    };
    Totals totals(qint64 accountNumber, const QStringList &sumFields) const;
    // The given columns of the account's last line by date, then key; nulls without lines.
    QList<QVariant> closing(qint64 accountNumber, const QStringList &fields) const;

    // The account's lines whole, in key order (of two lines of one day the later one is the
    // later row), every column with its kind, for a printout.
    struct Lines
    {
        QStringList fields;
        QList<FieldKind> kinds;
        QList<QList<QVariant>> rows; // raw, as the table holds them
    };
    Lines allLines(qint64 accountNumber) const;

private:
    QString rowKey(const QSqlDatabase &db) const;

    QString m_connection;
    QString m_bankCode;
    DeletedHistory m_deleted;
};
