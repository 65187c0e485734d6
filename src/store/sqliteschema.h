#pragma once

#include <QList>
#include <QString>

class QSqlDatabase;

// The tables of a SQLite database as a copy needs them: columns with their declared types,
// defaults and key, and the indexes made with CREATE INDEX or UNIQUE.
class SqliteSchema
{
public:
    struct Column
    {
        QString name;
        QString declaredType;
        bool notNull = false;
        QString defaultValue; // as written in CREATE TABLE; empty when none
        int keyPosition = 0;  // 1-based place in the primary key, 0 when not part of it
    };
    struct IndexColumn
    {
        QString name;
        bool descending = false;
    };
    struct Index
    {
        QString name;
        bool unique = false;
        QList<IndexColumn> columns;
    };
    struct Table
    {
        QString name;
        QList<Column> columns;
        QList<Index> indexes; // without the primary key's and expression or partial ones
        qint64 rows = 0;
        qint64 sequence = 0; // AUTOINCREMENT's highest number ever given, 0 when none

        // The one INTEGER PRIMARY KEY column (SQLite's row key), or -1.
        int rowKeyColumn() const;
        QStringList keyColumns() const; // in key order
    };

    // Throws AppError when the database cannot be read.
    static QList<Table> read(QSqlDatabase &db, const QString &file);
};
