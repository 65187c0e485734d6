/*
 * Reads the history table on the named connection. Each public reader picks a statement from
 * HistoryStatements and passes it to read(), which runs it through BoundQuery and maps the eleven
 * selected columns into HistoryEntry values. Every call opens the connection again by name. Reads
 * that find no history attached or created return an empty list or zero instead of failing.
 * appendEvent is the one writer: it records a standalone event row in its own transaction.
 */
#include "store/historyreader.h"

#include "store/apperror.h"
#include "store/boundquery.h"
#include "store/changehistory.h"
#include "store/connection.h"
#include "store/historystatements.h"
#include "store/historystore.h"
#include "store/transaction.h"

#include <QSqlError>
#include <QSqlQuery>

HistoryReader::HistoryReader(QString connectionName) : m_connection(std::move(connectionName)) {}

QList<HistoryEntry> HistoryReader::account(const QString &bank, qint64 number) const
{
    return read(HistoryStatements::rows(bank, number, true));
}

QList<HistoryEntry> HistoryReader::all(const QString &bank, qint64 number) const
{
    return read(HistoryStatements::rows(bank, number, false));
}

QList<HistoryEntry> HistoryReader::search(const QString &bank, const QDateTime &from,
                                          const QDateTime &to, const QString &who, int limit) const
{
    const QSqlDatabase db = Connection::open(m_connection);
    // Any driver other than SQLite counts as a server, which changes how search() writes the name
    // match.
    const bool server = db.driverName() != QLatin1String("QSQLITE");
    // An invalid from or to becomes an empty string, which search() takes as an open end.
    return read(HistoryStatements::search(
        server, bank, from.isValid() ? HistoryStatements::timeText(from) : QString(),
        to.isValid() ? HistoryStatements::timeText(to) : QString(), who, limit));
}

QStringList HistoryReader::banks() const
{
    QSqlQuery query = BoundQuery::run(m_connection, HistoryStatements::banks());
    QStringList codes;
    while (query.next())
        codes << query.value(0).toString();
    return codes;
}

qint64 HistoryReader::countSince(const QDateTime &time) const
{
    const QSqlDatabase db = Connection::open(m_connection);
    if (!HistoryStore::isAvailable(db))
        return 0;
    QSqlQuery query =
        BoundQuery::run(db, HistoryStatements::countSince(HistoryStatements::timeText(time)));
    // An empty result gives 0, just as a missing history does above.
    return query.next() ? query.value(0).toLongLong() : 0;
}

void HistoryReader::appendEvent(const QString &action, const QString &note) const
{
    QSqlDatabase db = Connection::open(m_connection);
    inTransaction(db, [&] {
        ChangeHistory(db).recordEvent(action, note);
        return true;
    });
}

QString HistoryReader::localTime(const QString &utcText)
{
    // Text that does not parse as ISO time is returned unchanged, so a malformed stored time still
    // shows.
    QDateTime time = QDateTime::fromString(utcText, Qt::ISODateWithMs);
    if (!time.isValid())
        return utcText;
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QList<HistoryEntry> HistoryReader::read(const SqlStatement &statement) const
{
    const QSqlDatabase db = Connection::open(m_connection);
    QList<HistoryEntry> entries;
    // A folder opened for reading where nothing was ever changed has no history yet.
    if (!HistoryStore::isAvailable(db))
        return entries;
    QSqlQuery query = BoundQuery::run(db, statement);
    while (query.next()) {
        HistoryEntry entry;
        // These positions follow the id-then-Columns order that rows() and search() select.
        entry.id = query.value(0).toLongLong();
        entry.time = query.value(1).toString();
        entry.who = query.value(2).toString();
        entry.bank = query.value(3).toString();
        entry.table = query.value(4).toString();
        entry.key = query.value(5);
        entry.account = query.value(6);
        entry.action = query.value(7).toString();
        entry.field = query.value(8).toString();
        entry.oldValue = query.value(9);
        entry.newValue = query.value(10);
        entries << entry;
    }
    // A failed step ends the loop just as the last row does, and only lastError tells the two
    // apart. Checking it keeps a cut-short list from being returned as complete.
    if (query.lastError().isValid())
        throw AppError(QStringLiteral("无法读取修改历史。"), query.lastError().text());
    return entries;
}
