/*
 * Writes history rows on the connection that makes a change, using statements built by
 * HistoryStatements. Each record method fills in a Row, or a delete statement, and sends it
 * through write. write turns a failure on a file without a history store into a ReadOnly error. A
 * process-wide switch can skip the update, insert and delete records, but recordEvent and lastId
 * ignore it.
 */
#include "store/changehistory.h"

#include "store/apperror.h"
#include "store/boundquery.h"
#include "store/columnfacts.h"
#include "store/historystore.h"
#include "store/storefault.h"
#include "store/tablenames.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QSysInfo>

namespace {
// On by default; only a build with VELMORA_HISTORY_SWITCH can turn it off.
bool g_enabled = true;

AppError readOnly(const AppError &error)
{
    // The original error's detail is kept in the new message.
    return AppError(StoreFault::readOnlyText(),
                    QStringLiteral("readonly database: no history file can be made here (%1)")
                        .arg(error.detail()),
                    AppError::Kind::ReadOnly);
}

QString machineName()
{
    const QString name = QSysInfo::machineHostName();
    return name.isEmpty() ? QStringLiteral("?") : name;
}

QString userName()
{
    // The first of these variables that is set and non-empty wins; "?" if none is.
    for (const char *variable : {"USER", "USERNAME", "LOGNAME"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("?");
}
} // namespace

ChangeHistory::ChangeHistory(QSqlDatabase db) : m_db(std::move(db)) {}

bool ChangeHistory::isEnabled()
{
    return g_enabled;
}

#ifdef VELMORA_HISTORY_SWITCH
void ChangeHistory::setEnabled(bool enabled)
{
    g_enabled = enabled;
}
#endif

bool ChangeHistory::onServer() const
{
    // Every driver other than SQLite counts as a server.
    return m_db.driverName() != QLatin1String("QSQLITE");
}

QString ChangeHistory::author(bool server)
{
    // Looked up once per process.
    static const QString machine = machineName();
    static const QString user = userName();
    // A file gets "user@host"; a server gets just "host".
    return server ? machine : user + QLatin1Char('@') + machine;
}

QVariant ChangeHistory::valueText(const QVariant &value)
{
    // NULL or invalid gives an invalid QVariant. Bytes become "\x" and lowercase hex, so 0x01 0xAB
    // gives "\x01ab".
    if (value.isNull() || !value.isValid())
        return {};
    if (value.typeId() == QMetaType::QByteArray)
        return QString(QStringLiteral("\\x") + QString::fromLatin1(value.toByteArray().toHex()));
    return value.toString();
}

// A folder that cannot be written has no history file attached: the write fails for that.
void ChangeHistory::write(const SqlStatement &statement)
{
    try {
        // On a file whose history store cannot be used, any failure becomes ReadOnly; every other
        // failure is rethrown unchanged.
        BoundQuery::run(m_db, statement);
    } catch (const AppError &error) {
        if (!onServer() && !HistoryStore::isAvailable(m_db))
            throw readOnly(error);
        throw;
    }
}

void ChangeHistory::recordUpdate(Row row)
{
    row.action = QStringLiteral("update");
    row.oldValue = valueText(row.oldValue);
    row.newValue = valueText(row.newValue);
    // The values are converted even when history is off; only the write is skipped.
    if (g_enabled)
        write(HistoryStatements::insert(onServer(), author(onServer()), row));
}

void ChangeHistory::recordInsert(Row row)
{
    row.action = QStringLiteral("insert");
    row.newValue = valueText(row.newValue);
    if (g_enabled)
        write(HistoryStatements::insert(onServer(), author(onServer()), row));
}

void ChangeHistory::recordDeletion(const QString &bank, const QString &table, const QString &rowKey,
                                   const SqlStatement &deleteStatement)
{
    if (!g_enabled)
        return;
    // Our own DELETE texts: "DELETE FROM <table> WHERE <condition>".
    const QString where = QStringLiteral(" WHERE ");
    // Splits at the first " WHERE ": "DELETE FROM T WHERE x = ?" gives the condition "x = ?",
    // bound to the same values.
    const qsizetype at = deleteStatement.text.indexOf(where);
    if (!deleteStatement.text.startsWith(QStringLiteral("DELETE FROM ")) || at < 0)
        throw AppError(QStringLiteral("Unexpected delete statement: %1").arg(deleteStatement.text));
    // Columns are cached per table for the life of this object; hidden columns are left out.
    auto cached = m_columns.constFind(table);
    if (cached == m_columns.constEnd()) {
        QStringList names;
        for (const ColumnFact &column : ColumnFacts::read(m_db, table)) {
            if (!column.hidden)
                names << column.name;
        }
        cached = m_columns.insert(table, names);
    }
    const QStringList &columns = *cached;
    QString account = QStringLiteral("NULL");
    for (const QString &column : std::as_const(columns)) {
        // The last column named indexID, in any letter case, becomes the account expression;
        // otherwise the SQL literal NULL is used.
        if (column.compare(QLatin1String("indexID"), Qt::CaseInsensitive) == 0)
            account = TableNames::quote(column);
    }
    write(HistoryStatements::insertDeleted(
        onServer(), author(onServer()), bank, table, rowKey, account, columns,
        {deleteStatement.text.mid(at + where.size()), deleteStatement.values}));
}

void ChangeHistory::recordEvent(const QString &action, const QString &note)
{
    Row row;
    row.action = action;
    row.newValue = note;
    // Written even when history is switched off.
    write(HistoryStatements::insert(onServer(), author(onServer()), row));
}

qint64 ChangeHistory::lastId() const
{
    try {
        QSqlQuery query = BoundQuery::run(m_db, HistoryStatements::lastId());
        // A query with no row gives 0.
        return query.next() ? query.value(0).toLongLong() : 0;
    } catch (const AppError &error) {
        // Asked only by a change about to be made, which cannot be made there.
        if (!onServer() && !HistoryStore::isAvailable(m_db))
            throw readOnly(error);
        throw;
    }
}
