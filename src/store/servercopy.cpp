/*
 * Copies one or two SQLite files into an empty PostgreSQL database and returns a summary of what
 * went across. run reads every file's schema first, refusing over-long names, and refuses a server
 * that already holds tables in either schema. Inside one transaction it creates each schema and,
 * table by table, the table, its rows (streamed through ServerCopyIn), its indexes and its
 * numbering. A failure rolls the whole transaction back. Only after the commit are the rewritten
 * menu statements tried, and their failures are listed rather than thrown. The members m_server,
 * m_done, m_total, m_summary and m_indexNames are state shared by these steps for one run.
 */
#include "store/servercopy.h"

#include "store/apperror.h"
#include "store/historystore.h"
#include "store/jetsql.h"
#include "store/readonlystatement.h"
#include "store/serverconnection.h"
#include "store/servercopyin.h"
#include "store/servertypes.h"
#include "store/storefault.h"
#include "store/tablenames.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace {
// The menu table and its two columns are matched case-insensitively, and only in the catalogue
// schema.
const QString AccountsSchema = QStringLiteral("accounts");
const QString CatalogueSchema = QStringLiteral("catalogue");
const QString MenuTable = QStringLiteral("T_Menu");
const QString StatementColumn = QStringLiteral("F_BankSQL");
const QString EntryColumn = QStringLiteral("F_BankName");
// The server cuts longer names short, which could make two names one.
constexpr int LongestName = 63;
// Counted over all tables together through m_done, not per table.
constexpr int ProgressEvery = 2000;

// Schema and table are each quoted by TableNames::quote and joined with a dot, so mixed-case names
// keep their spelling on the server.
QString qualified(const QString &schema, const QString &table)
{
    return TableNames::quote(schema) + QLatin1Char('.') + TableNames::quote(table);
}

// A file opened for reading on a connection of its own, closed with the object.
class SourceFile
{
public:
    // A fresh UUID in the connection name keeps apart the connections opened for reading the
    // schema and for each table's rows, since every SourceFile registers a Qt connection of its
    // own.
    explicit SourceFile(const QString &path)
        : m_name(QStringLiteral("velmora-copy-") +
                 QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        // A missing path is reported with the MissingFile kind instead of as whatever error the
        // driver gives.
        if (!QFileInfo(path).isFile())
            throw AppError(StoreFault::missingFileText(path), {}, AppError::Kind::MissingFile);
        if (!db.open())
            throw StoreFault::fromSql(db.lastError(), path);
    }
    // The inner block lets the local handle go before removeDatabase; Qt warns about a connection
    // removed while a handle on it still exists.
    ~SourceFile()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    // Passing false fetches the connection without opening it again.
    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

// The server's error text becomes the detail and decides the kind; what goes first is the short
// statement of the step that failed.
AppError copyFailed(const QString &what, const QSqlError &error)
{
    return AppError(QStringLiteral("复制到服务器失败：%1。服务器上什么也没有留下。").arg(what),
                    error.text(), StoreFault::kindOf(error));
}

} // namespace

ServerCopy::ServerCopy(const QString &accountsFile, const QString &catalogueFile)
    : m_accountsFile(accountsFile), m_catalogueFile(catalogueFile)
{
}

QString ServerCopy::velmoraKey()
{
    return QStringLiteral("velmora_key");
}

// The ServerConnection is destroyed after run returns, so its connection outlives every use of the
// handle taken here.
ServerCopySummary ServerCopy::run(const ServerSettings &server, const QString &password)
{
    ServerConnection connection(server, password);
    QSqlDatabase db = connection.database();
    return run(db);
}

ServerCopySummary ServerCopy::run(QSqlDatabase &server)
{
    m_server = server;
    // No handle on the connection outlives the run.
    const auto release = qScopeGuard([this] { m_server = QSqlDatabase(); });
    // The counters and the summary are reset, so one ServerCopy can run more than once.
    m_summary = {};
    m_done = 0;
    m_indexNames.clear();
    // Both files are read and their names checked before the server is touched, so a refusal here
    // leaves nothing written.
    readSources();
    refuseUnlessEmpty();
    if (!m_server.transaction())
        throw copyFailed(QStringLiteral("无法开始事务"), m_server.lastError());
    try {
        for (const Source &source : std::as_const(m_sources)) {
            exec(QStringLiteral("CREATE SCHEMA IF NOT EXISTS ") + TableNames::quote(source.schema));
            copySource(source);
        }
        // The history table is created in the same transaction, so it too appears only when the
        // copy does.
        HistoryStore::createOnServer(m_server);
        if (!m_server.commit())
            throw copyFailed(QStringLiteral("无法提交事务"), m_server.lastError());
    } catch (...) {
        // By this point any ServerCopyIn has already been destroyed during unwinding and has ended
        // its COPY, so the connection is free to take the rollback.
        m_server.rollback();
        throw;
    }
    // Only once the copy stands, each statement in a read-only transaction of its own.
    checkStatements();
    // A last report with an empty table name and done equal to total marks the end.
    if (m_progress)
        m_progress({}, m_total, m_total);
    return m_summary;
}

// Every table's row count is added to m_total, which progress reports out of. A name is limited in
// UTF-8 bytes, not in characters: 22 characters of 3 bytes each make 66 bytes and are refused.
void ServerCopy::readSources()
{
    m_sources.clear();
    // An empty path leaves that file out altogether.
    if (!m_accountsFile.isEmpty())
        m_sources.append({m_accountsFile, AccountsSchema, {}});
    if (!m_catalogueFile.isEmpty())
        m_sources.append({m_catalogueFile, CatalogueSchema, {}});
    m_total = 0;
    m_catalogueNames.clear();
    for (Source &source : m_sources) {
        SourceFile file(source.file);
        QSqlDatabase db = file.database();
        source.tables = SqliteSchema::read(db, source.file);
        for (const SqliteSchema::Table &table : std::as_const(source.tables)) {
            m_total += table.rows;
            QStringList names{table.name};
            for (const SqliteSchema::Column &column : table.columns)
                names << column.name;
            for (const QString &name : std::as_const(names)) {
                if (name.toUtf8().size() > LongestName)
                    throw AppError(QStringLiteral("名称“%1”（表 %2）超过服务器允许的 %3 字节，"
                                                  "无法复制。服务器上什么也没有写。")
                                       .arg(name, table.name)
                                       .arg(LongestName),
                                   {}, AppError::Kind::Refused);
                // When two catalogue names differ only in case, the later one read takes the entry
                // for the lower-case form.
                if (source.schema == CatalogueSchema)
                    m_catalogueNames.insert(name.toLower(), name);
            }
        }
    }
}

// Only tables listed in pg_tables count, so other objects in the two schemas do not stop the copy.
// The message names at most five: with seven found, the first five in schema and name order
// appear, followed by an ellipsis.
void ServerCopy::refuseUnlessEmpty()
{
    QSqlQuery query(m_server);
    if (!query.exec(QStringLiteral("SELECT schemaname, tablename FROM pg_catalog.pg_tables "
                                   "WHERE schemaname IN ('accounts', 'catalogue') "
                                   "ORDER BY 1, 2")))
        throw copyFailed(QStringLiteral("无法读取服务器数据库的表"), query.lastError());
    QStringList found;
    while (query.next())
        found << query.value(0).toString() + QLatin1Char('.') + query.value(1).toString();
    if (!found.isEmpty())
        throw AppError(QStringLiteral("服务器数据库 %1 里已经有表（%2），只能复制到空的数据库。"
                                      "什么也没有复制。")
                           .arg(m_server.databaseName(),
                                found.mid(0, 5).join(QStringLiteral("，")) +
                                    (found.size() > 5 ? QStringLiteral("……") : QString())),
                       {}, AppError::Kind::Refused);
}

// The failing SQL itself is what the message says could not be done.
void ServerCopy::exec(const QString &sql)
{
    QSqlQuery query(m_server);
    if (!query.exec(sql))
        throw copyFailed(sql, query.lastError());
}

// Rows go in before the indexes, so each unique index is checked once against the full table.
// Numbering comes after the rows, so MAX sees them.
void ServerCopy::copySource(const Source &source)
{
    for (const SqliteSchema::Table &table : source.tables) {
        if (m_progress)
            m_progress(table.name, m_done, m_total);
        createTable(source.schema, table);
        copyRows(source, table);
        createIndexes(source.schema, table);
        continueNumbering(source.schema, table);
        m_summary.tables.append({source.schema, table.name, table.rows});
    }
}

// A row-key column becomes an identity BY DEFAULT, so the copied numbers can be inserted as they
// are and later rows numbered by the server. Without a row key, the key columns form the primary
// key. A table with neither gets velmora_key, ALWAYS identity and left out of the COPY column
// list, unless a column by that name, in any case, already exists, in which case no key is added.
void ServerCopy::createTable(const QString &schema, const SqliteSchema::Table &table)
{
    const int rowKey = table.rowKeyColumn();
    const QStringList key = table.keyColumns();
    QStringList definitions;
    bool hasVelmoraKey = false;
    for (int i = 0; i < int(table.columns.size()); ++i) {
        const SqliteSchema::Column &column = table.columns.at(i);
        hasVelmoraKey |= column.name.compare(velmoraKey(), Qt::CaseInsensitive) == 0;
        if (i == rowKey) {
            definitions << TableNames::quote(column.name) +
                               QStringLiteral(
                                   " bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
            continue;
        }
        const ServerTypes::Type type = ServerTypes::of(column.declaredType);
        QString definition =
            TableNames::quote(column.name) + QLatin1Char(' ') + ServerTypes::name(type);
        if (column.notNull)
            definition += QStringLiteral(" NOT NULL");
        // An empty result from defaultValue means the column gets no DEFAULT clause.
        const QString fallback = ServerTypes::defaultValue(type, column.defaultValue);
        if (!fallback.isEmpty())
            definition += QStringLiteral(" DEFAULT ") + fallback;
        definitions << definition;
    }
    if (rowKey < 0 && !key.isEmpty())
        definitions << QStringLiteral("PRIMARY KEY (%1)").arg(TableNames::quotedList(key));
    else if (key.isEmpty() && !hasVelmoraKey)
        // Rows on the server are found by their key; numbered in the file's order.
        definitions << TableNames::quote(velmoraKey()) +
                           QStringLiteral(" bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY");
    exec(QStringLiteral("CREATE TABLE %1 (%2)")
             .arg(qualified(schema, table.name), definitions.join(QStringLiteral(", "))));
}

// The statement and entry columns are located only for the catalogue's menu table; anywhere else
// both stay -1 and no value is rewritten.
void ServerCopy::copyRows(const Source &source, const SqliteSchema::Table &table)
{
    QStringList names;
    QList<ServerTypes::Type> types;
    int statementColumn = -1;
    int entryColumn = -1;
    const bool menu =
        source.schema == CatalogueSchema && table.name.compare(MenuTable, Qt::CaseInsensitive) == 0;
    for (const SqliteSchema::Column &column : table.columns) {
        if (menu && column.name.compare(StatementColumn, Qt::CaseInsensitive) == 0)
            statementColumn = int(names.size());
        if (menu && column.name.compare(EntryColumn, Qt::CaseInsensitive) == 0)
            entryColumn = int(names.size());
        names << column.name;
        types << ServerTypes::of(column.declaredType);
    }
    // The row key is converted as BigInt whatever its declared type, to match its bigint column on
    // the server.
    if (table.rowKeyColumn() >= 0)
        types[table.rowKeyColumn()] = ServerTypes::Type::BigInt;

    SourceFile file(source.file);
    QSqlQuery read(file.database());
    read.setForwardOnly(true);
    const QString select = QStringLiteral("SELECT %1 FROM %2")
                               .arg(TableNames::quotedList(names), TableNames::quote(table.name));
    // The file's order, which tables without a key of their own keep as their numbering.
    if (!read.exec(select + QStringLiteral(" ORDER BY rowid")) && !read.exec(select))
        throw StoreFault::fromSql(read.lastError(), source.file);

    ServerCopyIn rows(m_server, table.name, qualified(source.schema, table.name), names);
    // One list is reused for every row; every slot is written before each add.
    QVariantList values(names.size());
    // Counted from 1, so messages give the row's place in the file.
    qint64 row = 0;
    while (read.next()) {
        ++row;
        for (int i = 0; i < int(names.size()); ++i) {
            QVariant value;
            const QVariant stored = read.value(i);
            if (!ServerTypes::convert(types.at(i), stored, &value))
                throw AppError(QStringLiteral("复制到服务器失败：表 %1 第 %2 行的 %3 值“%4”不是 %5 "
                                              "类型的值。服务器上什么也没有留下。")
                                   .arg(table.name)
                                   .arg(row)
                                   .arg(names.at(i), stored.toString().left(80),
                                        ServerTypes::name(types.at(i))),
                               {}, AppError::Kind::Refused);
            // Each non-empty byte value in any Bytes column counts as one picture.
            if (types.at(i) == ServerTypes::Type::Bytes && !value.toByteArray().isEmpty())
                ++m_summary.pictures;
            // The entry name is read from the stored value as it is, not converted. The error
            // field stays empty until checkStatements fills it.
            if (i == statementColumn && !value.isNull()) {
                const QString before = value.toString();
                const QString after = JetSql::forServer(before, m_catalogueNames);
                const QString entry =
                    entryColumn >= 0 ? read.value(entryColumn).toString() : QString();
                m_summary.statementsRewritten.append({entry, before, after, {}});
                value = after;
            }
            values[i] = value;
        }
        rows.add(values, row);
        // With ProgressEvery at 2000, a report goes out when the running total over all tables
        // reaches 2000, 4000 and so on, whichever table is being copied.
        if (++m_done % ProgressEvery == 0 && m_progress)
            m_progress(table.name, m_done, m_total);
    }
    // next() also returns false on a read error, so the end of the rows is confirmed here.
    if (read.lastError().isValid())
        throw StoreFault::fromSql(read.lastError(), source.file);
    // finish must come before createIndexes, because the connection can run nothing else while the
    // COPY is open.
    rows.finish();
}

// Names are cut to 59 bytes so a suffix such as _2 or _99 still fits in 63. Names are compared in
// lower case within the schema: if idx_a is taken, the next one becomes idx_a_2, then idx_a_3.
QString ServerCopy::indexName(const QString &schema, const QString &name)
{
    QString base = name;
    while (base.toUtf8().size() > LongestName - 4)
        base.chop(1);
    QString candidate = base;
    const auto key = [&schema](const QString &index) {
        return schema + QLatin1Char('.') + index.toLower();
    };
    for (int n = 2; m_indexNames.contains(key(candidate)); ++n)
        candidate = base + QLatin1Char('_') + QString::number(n);
    m_indexNames.insert(key(candidate));
    return candidate;
}

// Each column keeps its DESC, and a unique index stays UNIQUE.
void ServerCopy::createIndexes(const QString &schema, const SqliteSchema::Table &table)
{
    for (const SqliteSchema::Index &index : table.indexes) {
        QStringList parts;
        for (const SqliteSchema::IndexColumn &column : index.columns)
            parts << TableNames::quote(column.name) +
                         (column.descending ? QStringLiteral(" DESC") : QString());
        exec(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                 .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(),
                      TableNames::quote(indexName(schema, index.name)),
                      qualified(schema, table.name), parts.join(QStringLiteral(", "))));
    }
}

// Only tables with a row key have an identity sequence to move; velmora_key is numbered from 1 by
// the server as the rows arrive.
void ServerCopy::continueNumbering(const QString &schema, const SqliteSchema::Table &table)
{
    const int rowKey = table.rowKeyColumn();
    if (rowKey < 0)
        return;
    const QString column = table.columns.at(rowKey).name;
    // setval with false makes its value the next one given. MAX 120 and sequence 150 give 151; MAX
    // 120 and sequence 0 give 121; an empty table with sequence 0 gives 1.
    QSqlQuery query(m_server);
    // The next number is past every number the file ever gave, as AUTOINCREMENT would have it.
    query.prepare(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), "
                                 "GREATEST(COALESCE(MAX(%1), 0), ?) + 1, false) FROM %2")
                      .arg(TableNames::quote(column), qualified(schema, table.name)));
    // pg_get_serial_sequence parses the table argument as a possibly quoted name but takes the
    // column as written, so only the table is passed qualified.
    query.addBindValue(qualified(schema, table.name));
    query.addBindValue(column);
    query.addBindValue(table.sequence);
    if (!query.exec())
        throw copyFailed(QStringLiteral("无法设置表 %1 的编号").arg(table.name), query.lastError());
}

// Each rewritten statement is tried once on the copy, as the catalogue connection runs it: only
// as one statement that reads. What fails or is refused is listed, and the copy stands.
void ServerCopy::checkStatements()
{
    if (m_summary.statementsRewritten.isEmpty())
        return;
    // Unqualified names in the statements resolve to the catalogue schema, as they would for the
    // catalogue connection. The guard resets it even when an error other than AppError leaves the
    // loop.
    exec(QStringLiteral("SET search_path TO ") + CatalogueSchema);
    const auto reset =
        qScopeGuard([this] { QSqlQuery(m_server).exec(QStringLiteral("RESET search_path")); });
    QList<ServerCopySummary::Statement> rewritten;
    // Each statement is taken by value, so the error is set on the copy that goes into the failing
    // list.
    for (ServerCopySummary::Statement statement : std::as_const(m_summary.statementsRewritten)) {
        try {
            ReadOnlyStatement::read(m_server, statement.after);
        } catch (const AppError &error) {
            // For a refusal the text says why the statement was refused, so it goes in along with
            // the detail; any other error has only its detail kept.
            statement.error = error.kind() == AppError::Kind::Refused
                                  ? error.text() + QLatin1Char(' ') + error.detail()
                                  : error.detail();
            m_summary.statementsFailing.append(statement);
        }
        // The failing list keeps unchanged statements too, while the rewritten list keeps only
        // those JetSql actually changed.
        if (statement.before != statement.after)
            rewritten.append(statement);
    }
    m_summary.statementsRewritten = rewritten;
}
