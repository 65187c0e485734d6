/*
 * Reads an SQLite database's user tables: their columns, plain column indexes, row count and
 * sqlite_sequence value. A Reader reuses one QSqlQuery for every statement and turns a failed exec
 * into a StoreFault naming the file. Each reference it returns is therefore valid only until the
 * next run, so a result is read through before the next statement starts. Table::rowKeyColumn and
 * keyColumns read the primary-key positions that columnsOf records.
 */
#include "store/sqliteschema.h"

#include "store/storefault.h"
#include "store/tablenames.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace {
class Reader
{
public:
    Reader(QSqlDatabase &db, const QString &file) : m_query(db), m_file(file) {}

    // Returns the shared query, so running another statement discards the rows of the previous
    // one.
    QSqlQuery &run(const QString &sql)
    {
        if (!m_query.exec(sql))
            throw StoreFault::fromSql(m_query.lastError(), m_file);
        return m_query;
    }

private:
    QSqlQuery m_query;
    QString m_file;
};

QList<SqliteSchema::Column> columnsOf(Reader &reader, const QString &table)
{
    QList<SqliteSchema::Column> columns;
    QSqlQuery &query =
        reader.run(QStringLiteral("PRAGMA table_info(%1)").arg(TableNames::quote(table)));
    while (query.next()) {
        SqliteSchema::Column column;
        // table_info rows are cid, name, type, notnull, dflt_value, pk.
        column.name = query.value(1).toString();
        column.declaredType = query.value(2).toString();
        column.notNull = query.value(3).toBool();
        // A column without a default gets a null QString.
        column.defaultValue = query.value(4).isNull() ? QString() : query.value(4).toString();
        // 0 for a column outside the primary key, else its 1-based place in that key.
        column.keyPosition = query.value(5).toInt();
        columns << column;
    }
    return columns;
}

QList<SqliteSchema::Index> indexesOf(Reader &reader, const QString &table)
{
    struct Listed
    {
        QString name;
        bool unique;
    };
    // Collected in full first, because index_xinfo below reruns the same query and would end this
    // listing.
    QList<Listed> listed;
    QSqlQuery &list =
        reader.run(QStringLiteral("PRAGMA index_list(%1)").arg(TableNames::quote(table)));
    while (list.next()) {
        // seq, name, unique, origin (c, u, pk), partial
        if (list.value(3).toString() == QStringLiteral("pk") || list.value(4).toBool())
            continue;
        listed.append({list.value(1).toString(), list.value(2).toBool()});
    }
    QList<SqliteSchema::Index> indexes;
    for (const Listed &entry : std::as_const(listed)) {
        SqliteSchema::Index index{entry.name, entry.unique, {}};
        bool expression = false;
        QSqlQuery &info =
            reader.run(QStringLiteral("PRAGMA index_xinfo(%1)").arg(TableNames::quote(entry.name)));
        while (info.next()) {
            // seqno, cid, name, desc, coll, key: only the key columns count.
            if (!info.value(5).toBool())
                continue;
            // A negative column id is no table column, so such an index is dropped below.
            if (info.value(1).toInt() < 0)
                expression = true;
            index.columns.append({info.value(2).toString(), info.value(3).toBool()});
        }
        // Only indexes made wholly of table columns are kept.
        if (!expression && !index.columns.isEmpty())
            indexes << index;
    }
    return indexes;
}
} // namespace

// For a lone primary-key column declared INTEGER, after trimming and in any case, this is the
// column's index. A key of type INT, a key of two columns, or no key at all gives -1.
int SqliteSchema::Table::rowKeyColumn() const
{
    int key = -1;
    for (int i = 0; i < int(columns.size()); ++i) {
        if (columns.at(i).keyPosition == 0)
            continue;
        if (key >= 0)
            return -1; // a key of several columns is no row key
        key = i;
    }
    if (key >= 0 && columns.at(key).declaredType.trimmed().compare(QStringLiteral("INTEGER"),
                                                                   Qt::CaseInsensitive) != 0)
        return -1;
    return key;
}

// Names in primary-key order; empty for a table without a primary key.
QStringList SqliteSchema::Table::keyColumns() const
{
    QList<Column> key;
    for (const Column &column : columns) {
        if (column.keyPosition > 0)
            key << column;
    }
    std::sort(key.begin(), key.end(),
              [](const Column &a, const Column &b) { return a.keyPosition < b.keyPosition; });
    QStringList names;
    for (const Column &column : std::as_const(key))
        names << column.name;
    return names;
}

QList<SqliteSchema::Table> SqliteSchema::read(QSqlDatabase &db, const QString &file)
{
    Reader reader(db, file);
    QStringList names;
    // sqlite_sequence is read only when it was listed, since a database need not have it.
    bool hasSequences = false;
    QSqlQuery &master = reader.run(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    while (master.next()) {
        const QString name = master.value(0).toString();
        if (name == QStringLiteral("sqlite_sequence"))
            hasSequences = true;
        else if (!name.startsWith(QStringLiteral("sqlite_"), Qt::CaseInsensitive))
            names << name;
    }
    QHash<QString, qint64> sequences;
    if (hasSequences) {
        QSqlQuery &query = reader.run(QStringLiteral("SELECT name, seq FROM sqlite_sequence"));
        while (query.next())
            sequences.insert(query.value(0).toString(), query.value(1).toLongLong());
    }
    QList<Table> tables;
    for (const QString &name : std::as_const(names)) {
        Table table;
        table.name = name;
        table.columns = columnsOf(reader, name);
        table.indexes = indexesOf(reader, name);
        QSqlQuery &count =
            reader.run(QStringLiteral("SELECT count(*) FROM %1").arg(TableNames::quote(name)));
        table.rows = count.next() ? count.value(0).toLongLong() : 0;
        // A table with no sqlite_sequence row gets 0.
        table.sequence = sequences.value(name);
        tables << table;
    }
    return tables;
}
