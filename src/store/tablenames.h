#pragma once

#include <QString>
#include <QStringList>

// Per-bank table names and identifier quoting.
class TableNames
{
public:
    // SQLite's identifier quoting. Written out here because the driver's own splits names at '.'.
    static QString quote(const QString &identifier);
    static QString quotedList(const QStringList &identifiers); // quoted, joined by ','

    // The code must have passed BankCode::check(); these check again and throw AppError.
    static QString accountTable(const QString &bankCode);       // 帐户_<code>
    static QString statementLineTable(const QString &bankCode); // 帐户明细_<code>
    // The bank code of an account or statement-line table's name; empty for other tables.
    static QString bankOfTable(const QString &table);
};
