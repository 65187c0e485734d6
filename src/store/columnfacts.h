#pragma once

#include <QList>
#include <QString>

class QSqlDatabase;

// What the database says about one column of a table.
struct ColumnFact
{
    QString name;
    QString declaredType;   // as written in the table's definition, "CURRENCY(19,4)" say
    bool hidden = false;    // a hidden column of a virtual table: not part of SELECT *
    bool generated = false; // computed by the table: read, never written

    bool insertable() const { return !hidden && !generated; }
};

// The one reader of a table's columns, in table order. Throws AppError when the table's
// columns cannot be read; a table that does not exist has none.
class ColumnFacts
{
public:
    static QList<ColumnFact> read(const QSqlDatabase &db, const QString &table);
    static QList<ColumnFact> read(const QString &connectionName, const QString &table);

    // The keys of account and statement-line tables, never shown: ID, indexID and OrderID in
    // any letter case, spelt exactly (no blanks trimmed), and velmora_key, the key a server
    // copy gives a table that had none.
    static bool isKeyColumn(const QString &field);
};
