#include "store/readonlystatement.h"

#include "store/apperror.h"
#include "store/calldispatcher.h"
#include "store/connectionhandle.h"
#include "store/storefault.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {
// What a bank list may do on SQLite: read tables and views, call functions, recurse in a CTE.
// Anything else (PRAGMA, ATTACH, writes, transactions) is denied while the text is prepared.
int allowReading(void *denied, int action, const char *, const char *name, const char *,
                 const char *)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_FUNCTION:
        if (name && sqlite3_stricmp(name, "load_extension") != 0)
            return SQLITE_OK;
        break;
    default:
        break;
    }
    *static_cast<int *>(denied) = action;
    return SQLITE_DENY;
}

// The authorizer stays on while the statement runs: SQLite prepares it again by itself when the
// schema changed in between.
class ReadingOnly
{
public:
    explicit ReadingOnly(sqlite3 *db) : m_db(db)
    {
        sqlite3_set_authorizer(m_db, allowReading, &m_denied);
    }
    ~ReadingOnly() { sqlite3_set_authorizer(m_db, nullptr, nullptr); }
    ReadingOnly(const ReadingOnly &) = delete;
    ReadingOnly &operator=(const ReadingOnly &) = delete;
    int denied() const { return m_denied; }

private:
    sqlite3 *m_db;
    int m_denied = 0;
};

QString deniedText(int action)
{
    return QStringLiteral("语句要做读取以外的事（SQLite 授权动作 %1）").arg(action);
}

AppError refused(const QString &why)
{
    return AppError(ReadOnlyStatement::refusalText(), why, AppError::Kind::Refused);
}

template <typename Handle> Handle *handleOf(const QVariant &handle, const char *typeName)
{
    if (!handle.isValid() || qstrcmp(handle.typeName(), typeName) != 0)
        return nullptr;
    return *static_cast<Handle *const *>(handle.data());
}

ReadOnlyStatement::Rows readRows(QSqlQuery &query, const QString &file)
{
    ReadOnlyStatement::Rows result;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i)
        result.fields << record.fieldName(i);
    while (query.next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            row << query.value(i);
        result.rows << row;
    }
    if (query.lastError().isValid())
        throw StoreFault::fromSql(query.lastError(), file);
    return result;
}

// The server's text form of a value, as Qt's driver hands the same value over.
QVariant serverValue(const PGresult *result, int row, int column)
{
    const Oid type = PQftype(result, column);
    if (PQgetisnull(result, row, column))
        return {};
    const QByteArray text(PQgetvalue(result, row, column), PQgetlength(result, row, column));
    switch (type) {
    case 16: // bool
        return text == "t";
    case 20: // int8
        return text.toLongLong();
    case 21: // int2
    case 23: // int4
        return text.toInt();
    case 700: // float4
    case 701: // float8
        return text.toDouble();
    case 1082: // date
        return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
    case 1114: // timestamp
        return QDateTime::fromString(
            QString::fromLatin1(text).replace(QLatin1Char(' '), QLatin1Char('T')),
            Qt::ISODateWithMs);
    case 17: { // bytea
        size_t length = 0;
        unsigned char *bytes =
            PQunescapeBytea(reinterpret_cast<const unsigned char *>(text.constData()), &length);
        const QByteArray value(reinterpret_cast<const char *>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return value;
    }
    default: // text, and numeric as its exact text
        return QString::fromUtf8(text);
    }
}

QString serverText(const PGresult *result, PGconn *conn)
{
    const char *text = result ? PQresultErrorMessage(result) : PQerrorMessage(conn);
    return QString::fromUtf8(text).trimmed();
}

// Every string of a plan, walked through objects and arrays.
void collectStrings(const QJsonValue &value, QStringList &out)
{
    if (value.isString()) {
        out << value.toString();
    } else if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            collectStrings(item, out);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            collectStrings(it.value(), out);
    }
}

// The functions the server's own plan calls, as it spells them in its expressions (views
// included), with the string constants taken out first.
QStringList plannedFunctions(const QByteArray &plan)
{
    QStringList texts;
    collectStrings(QJsonDocument::fromJson(plan).array(), texts);
    static const QRegularExpression literal(QStringLiteral("'(?:[^']|'')*'"));
    static const QRegularExpression call(
        QStringLiteral("(\"(?:[^\"]|\"\")+\"|[A-Za-z_][A-Za-z0-9_$]*)\\s*\\("));
    QStringList names;
    for (QString text : std::as_const(texts)) {
        text.remove(literal);
        for (auto it = call.globalMatch(text); it.hasNext();) {
            QString name = it.next().captured(1);
            if (name.startsWith(QLatin1Char('"')))
                name = name.mid(1, name.size() - 2)
                           .replace(QStringLiteral("\"\""), QStringLiteral("\""));
            if (!names.contains(name))
                names << name;
        }
    }
    return names;
}

// A function the server marks volatile may act beyond the transaction (end another session,
// take a lock that outlives it): such a statement is not run. The plan is made, not run.
QString volatileCall(PGconn *conn, const QString &statement)
{
    const QByteArray explain = "EXPLAIN (VERBOSE, FORMAT JSON) " + statement.toUtf8();
    PGresult *plan =
        PQexecParams(conn, explain.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    const auto clearPlan = qScopeGuard([plan] { PQclear(plan); });
    if (PQresultStatus(plan) != PGRES_TUPLES_OK || PQntuples(plan) < 1)
        return serverText(plan, conn);
    const QStringList names = plannedFunctions(QByteArray(PQgetvalue(plan, 0, 0)));
    if (names.isEmpty())
        return {};
    const QByteArray list = names.join(QChar(0x1f)).toUtf8();
    const char *values[] = {list.constData()};
    PGresult *found = PQexecParams(conn,
                                   "SELECT string_agg(DISTINCT proname, ', ') FROM pg_proc "
                                   "WHERE provolatile = 'v' "
                                   "AND proname = ANY (string_to_array($1, chr(31)))",
                                   1, nullptr, values, nullptr, nullptr, 0);
    const auto clearFound = qScopeGuard([found] { PQclear(found); });
    if (PQresultStatus(found) != PGRES_TUPLES_OK)
        return serverText(found, conn);
    if (PQntuples(found) < 1 || PQgetisnull(found, 0, 0))
        return {};
    return QStringLiteral("语句调用了会改变数据库状态的函数：%1")
        .arg(QString::fromUtf8(PQgetvalue(found, 0, 0)));
}
} // namespace

QString ReadOnlyStatement::refusalText()
{
    return QStringLiteral("栏目的查询语句不是单条只读查询，没有执行。");
}

ReadOnlyStatement::Rows ReadOnlyStatement::read(const QSqlDatabase &db, const QString &statement)
{
    // The whole check and read is one call to the dispatcher; what it throws comes back here.
    Rows rows;
    std::exception_ptr failure;
    CallDispatcher::instance().run(db, [&] {
        try {
            rows = db.driverName() == QLatin1String("QPSQL") ? readOnServer(db, statement)
                                                             : readOnSqlite(db, statement);
        } catch (...) {
            failure = std::current_exception();
        }
        return true;
    });
    if (failure && ConnectionHandle::isBroken(db))
        throw AppError(StoreFault::connectionLostText(), {}, AppError::Kind::ConnectionLost);
    if (failure)
        std::rethrow_exception(failure);
    return rows;
}

sqlite3_stmt *ReadOnlyStatement::prepareOnSqlite(sqlite3 *db, const QString &statement,
                                                 QString *refusal, QString *error,
                                                 qsizetype *length)
{
    ReadingOnly guard(db);
    sqlite3_stmt *first = nullptr;
    const void *tail = nullptr;
    const int bytes = int(statement.size() * qsizetype(sizeof(QChar)));
    if (sqlite3_prepare16_v2(db, statement.utf16(), bytes, &first, &tail) != SQLITE_OK) {
        if (guard.denied())
            *refusal = deniedText(guard.denied());
        else
            *error = QString::fromUtf8(sqlite3_errmsg(db));
        return nullptr;
    }
    if (!first) {
        *error = QStringLiteral("空语句");
        return nullptr;
    }
    const qsizetype used =
        tail ? static_cast<const QChar *>(tail) - statement.constData() : statement.size();
    // After the statement only blanks, comments and semicolons may follow.
    QString rest = statement.mid(used);
    while (!rest.trimmed().isEmpty()) {
        sqlite3_stmt *next = nullptr;
        const void *nextTail = nullptr;
        const int restBytes = int(rest.size() * qsizetype(sizeof(QChar)));
        const int rc = sqlite3_prepare16_v2(db, rest.utf16(), restBytes, &next, &nextTail);
        sqlite3_finalize(next);
        const qsizetype step =
            nextTail ? static_cast<const QChar *>(nextTail) - rest.constData() : rest.size();
        if (rc != SQLITE_OK || next || step <= 0) {
            sqlite3_finalize(first);
            *refusal = QStringLiteral("不止一条语句");
            return nullptr;
        }
        rest = rest.mid(step);
    }
    if (!sqlite3_stmt_readonly(first)) {
        sqlite3_finalize(first);
        *refusal = QStringLiteral("语句会写入数据库");
        return nullptr;
    }
    if (length)
        *length = used;
    return first;
}

ReadOnlyStatement::Rows ReadOnlyStatement::readOnSqlite(const QSqlDatabase &db,
                                                        const QString &statement)
{
    sqlite3 *raw = handleOf<sqlite3>(db.driver()->handle(), "sqlite3*");
    if (!raw)
        throw refused(QStringLiteral("连接不是 SQLite 连接"));
    QString refusal;
    QString error;
    qsizetype length = statement.size();
    sqlite3_finalize(prepareOnSqlite(raw, statement, &refusal, &error, &length));
    if (!refusal.isEmpty())
        throw refused(refusal);

    // What runs is the one statement just checked, and its own handle is checked again.
    ReadingOnly guard(raw);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(statement.left(length))) {
        if (guard.denied())
            throw refused(deniedText(guard.denied()));
        throw StoreFault::fromSql(query.lastError(), db.databaseName());
    }
    auto *prepared = handleOf<sqlite3_stmt>(query.result()->handle(), "sqlite3_stmt*");
    if (!prepared || !sqlite3_stmt_readonly(prepared))
        throw refused(QStringLiteral("语句会写入数据库"));
    if (!query.exec())
        throw StoreFault::fromSql(query.lastError(), db.databaseName());
    return readRows(query, db.databaseName());
}

ReadOnlyStatement::Rows ReadOnlyStatement::readOnServer(const QSqlDatabase &db,
                                                        const QString &statement)
{
    // Qt's driver names the type as libpq's header spells its struct.
    PGconn *conn = handleOf<PGconn>(db.driver()->handle(), "pg_conn*");
    if (!conn)
        throw refused(QStringLiteral("连接不是 PostgreSQL 连接"));
    // A transaction already open would swallow BEGIN READ ONLY: run nothing then.
    if (PQtransactionStatus(conn) != PQTRANS_IDLE)
        throw refused(QStringLiteral("连接正处于事务中"));
    PGresult *begin = PQexec(conn, "BEGIN READ ONLY");
    const bool began = PQresultStatus(begin) == PGRES_COMMAND_OK;
    const QString beginError = serverText(begin, conn);
    PQclear(begin);
    if (!began)
        throw refused(beginError);
    // Rolled back whatever happened: settings a function changed go with it.
    const auto rollback = qScopeGuard([conn] { PQclear(PQexec(conn, "ROLLBACK")); });

    if (const QString call = volatileCall(conn, statement); !call.isEmpty())
        throw refused(call);
    // Parse of the extended protocol takes exactly one statement; nothing runs yet.
    PGresult *parsed = PQprepare(conn, "", statement.toUtf8().constData(), 0, nullptr);
    const bool single = PQresultStatus(parsed) == PGRES_COMMAND_OK;
    const QString parseError = serverText(parsed, conn);
    PQclear(parsed);
    if (!single)
        throw refused(parseError);

    // A statement that hands back no rows is not a list (SET, LISTEN, COPY …): not run.
    PGresult *described = PQdescribePrepared(conn, "");
    const bool describes = PQresultStatus(described) == PGRES_COMMAND_OK;
    const int columns = describes ? PQnfields(described) : 0;
    const QString describeError = serverText(described, conn);
    PQclear(described);
    if (!describes)
        throw refused(describeError);
    if (columns == 0)
        throw refused(QStringLiteral("语句不返回行"));

    PGresult *ran = PQexecPrepared(conn, "", 0, nullptr, nullptr, nullptr, 0);
    const auto clear = qScopeGuard([ran] { PQclear(ran); });
    if (PQresultStatus(ran) != PGRES_TUPLES_OK) {
        const QString why = serverText(ran, conn);
        // 25006: read_only_sql_transaction, the statement tried to write.
        if (QByteArray(PQresultErrorField(ran, PG_DIAG_SQLSTATE)) == "25006")
            throw refused(why);
        throw AppError(StoreFault::otherText(), why);
    }
    Rows result;
    const int fields = PQnfields(ran);
    for (int column = 0; column < fields; ++column)
        result.fields << QString::fromUtf8(PQfname(ran, column));
    const int rows = PQntuples(ran);
    result.rows.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        QVariantList values;
        values.reserve(fields);
        for (int column = 0; column < fields; ++column)
            values << serverValue(ran, row, column);
        result.rows << values;
    }
    return result;
}
