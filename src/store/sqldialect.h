#pragma once

#include "store/columnfacts.h"
#include "store/fieldkind.h"
#include "store/sqlstatement.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class QSqlDatabase;
class QSqlQuery;

// The pieces of statement text and the catalogue questions that differ between database
// engines: how a row is keyed, how a page is cut, how a text is searched for, what a table's
// columns are. One dialect per engine, chosen by the connection's driver; everything above the
// store asks these, never the engine.
class SqlDialect
{
public:
    virtual ~SqlDialect() = default;

    // The dialect of the connection's driver. Throws AppError for a driver without one.
    static const SqlDialect &of(const QSqlDatabase &db);
    static const SqlDialect &of(const QString &connectionName); // opens it when needed
    static const SqlDialect &forDriver(const QString &driverName);

    // Sets up a newly opened connection for the statements below. Throws AppError.
    static void prepare(QSqlDatabase &db);
    virtual void setUp(QSqlDatabase &db) const = 0;

    // One of the program's own fixed names (T_Menu, indexID...) as a statement writes it.
    virtual QString name(const QString &identifier) const = 0;

    // What starts a transaction that will write.
    virtual QString beginTransaction() const = 0;
    // Taken first in a transaction that numbers rows of the table by MAX+1, so that two clerks
    // never hand out one number; nothing where beginTransaction() already serializes writers.
    virtual std::optional<SqlStatement> lockNumbering(const QString &table) const = 0;
    // Appended to a SELECT of rows the transaction goes on to copy or delete, so that no other
    // transaction changes or deletes them before it ends.
    virtual QString lockForShare() const = 0;
    virtual QString lockForUpdate() const = 0;

    // The expression naming a row's key in the table: whole numbers, ascending with storage
    // order. Throws AppError when the table has no such key.
    virtual QString rowKey(const QSqlDatabase &db, const QString &table) const = 0;
    // Appended to an INSERT so that inserted() can tell the new rows' keys; key as rowKey().
    virtual QString returningKey(const QString &key) const = 0;
    // What the INSERT just run added: how many rows, and the key of the last one (nothing when
    // it tells none).
    struct Inserted
    {
        int rows = 0;
        std::optional<qint64> key;
    };
    virtual Inserted inserted(QSqlQuery &query) const = 0;
    // A condition true for one row of the table, the same one each time (the first stored).
    virtual QString isFirstRow(const QString &quotedTable) const = 0;

    // A condition true where the column holds the bound value, NULL matching NULL.
    virtual QString sameValue(const QString &quotedField) const = 0;

    // " LIMIT n".
    QString limit(int count) const;
    // One ORDER BY term; rows without a value come first going up, last going down.
    virtual QString orderTerm(const QString &quotedField, bool descending) const = 0;
    // A bound whole number where its type cannot be told from the statement (a select list).
    virtual QString numberMark() const = 0;
    // The expression with the characters of the bound text trimmed from both ends.
    virtual QString trimmed(const QString &expression) const = 0;
    // A condition keeping only whole numbers of the column, " WHERE ..." or nothing when the
    // column can hold nothing else.
    virtual QString wholeNumbersOnly(const QString &quotedField) const = 0;

    // A condition, with '?' marks, and what to bind to them, in order.
    struct Condition
    {
        QString text;
        QVariantList values;
    };
    // True where one of the quoted fields holds the text (ASCII letters in any case).
    virtual Condition anyContains(const QStringList &quotedFields, const QString &text) const = 0;
    // Whether a column of the kind can hold the text as a search reads the column, so that a
    // search may leave out the columns that cannot.
    virtual bool mayContain(FieldKind kind, const QString &text) const = 0;
    // True where the key is one of the keys; any number of them is one bound value.
    virtual Condition keyIn(const QString &key, const QList<qint64> &keys) const = 0;

    // What a statement binds for a money value (exact decimal text) and for a yes/no, so that
    // the column holds it as the engine keeps such values.
    virtual QVariant money(const QString &decimal) const = 0;
    virtual QVariant yesNo(bool value) const = 0;

    // One row when a table or view of that name exists.
    virtual SqlStatement tableExists(const QString &table) const = 0;
    // Whether the name is a plain table (not a view). False when it cannot be told.
    virtual bool isPlainTable(const QSqlDatabase &db, const QString &table) const = 0;
    // The table's columns in table order; none for a table that does not exist. Throws AppError.
    virtual QList<ColumnFact> columns(const QSqlDatabase &db, const QString &table) const = 0;
};
